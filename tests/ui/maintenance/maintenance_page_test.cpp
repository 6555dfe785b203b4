/*
 * Drives the maintenance page as a user would, over a database on disk, and checks what it shows,
 * repairs, undoes and copies. A test spoils the data or leaves it healthy, opens the page through
 * the fixture and waits for the background check to end. It then presses buttons or taps rows and
 * compares the sections, questions, snack texts, settings and stored rows. The page may swap the
 * database during an undo, so the fixture's `database` and the scope must move together, with the
 * replaced objects kept until tear-down. Most steps run asynchronously, so a result is read after
 * waiting for the page to go idle.
 */
#include "services/maintenance/everything_wrong.h"
#include "support/screen_input.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/maintenance_undo.h"
#include "tavlo/ui/controls/doc_type_name.h"
#include "tavlo/ui/controls/text_share.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/invoice/invoice_editor.h"
#include "tavlo/ui/invoice/invoice_page.h"
#include "tavlo/ui/maintenance/finding_list.h"
#include "tavlo/ui/maintenance/maintenance_page.h"
#include "tavlo/ui/maintenance/maintenance_texts.h"
#include "tavlo/ui/repair/data_repair_dialog.h"
#include "tavlo/ui/shell/navigator.h"
#include "ui/page_fixture.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <sqlite3.h>

namespace tavlo::test::mnt {
namespace {

// Takes the place of the current text share and keeps each shared text in order, so a test can
// read what the copy button sent.
struct SharedText : TextShare {
    void share(QWidget*, const QString& text) override { texts << text; }
    QStringList texts;
};

// Owns the navigator, the recorded shares and the replaced databases. Tests reach the page through
// `open()`, and the helpers below wait for the page's state instead of assuming that a press has
// already taken effect.
class MaintenancePageTest : public MntShop<PageTest> {
protected:
    void SetUp() override
    {
        MntShop<PageTest>::SetUp();
        // With no animation time a toggled section need not be waited on through a slide before
        // its rows are measured and clicked.
        FoldSection::setAnimationMs(0);
        nav = new Navigator(new QWidget, root());
        nav->resize(root()->size());
        nav->show();
        // The share keeps a pointer to a member of this fixture, so `TearDown` has to clear it
        // before the fixture is destroyed.
        TextShare::setCurrent(&shared);
    }
    void TearDown() override
    {
        // Clearing the share comes first: from here on nothing can reach `shared` through the
        // global pointer.
        TextShare::setCurrent(nullptr);
        // `answer()` deletes the questions it handles itself, so their entries must read as null
        // by now; deleting null does nothing.
        for (auto& d : host.dialogs)
            delete d.data();
        // The navigator goes before the base tears down, because the pages it holds carry steps
        // that use this fixture's database and scope.
        delete nav;
        MntShop<PageTest>::TearDown();
        // The replaced databases are destroyed last, once the pages and the base fixture that
        // could still refer to them are gone.
        for (auto& old : retired)
            old.reset();
    }

    // Closes and opens the file again, as the next start of the program would: what the open
    // itself puts right (the store openings) is then part of the data.
    void restart()
    {
        // The close is awaited before the file is opened again. The old object is moved to
        // `retired` rather than destroyed, and the scope is pointed at the new one so that later
        // reads do not go to the closed database.
        await(database->close());
        retired.push_back(std::move(database));
        database = db::AppDatabase::open();
        scope->setDb(database.get());
    }

    // The page over the navigator, its first check done; the swap steps replace the test's
    // database as the application's root would.
    MaintenancePage* open()
    {
        auto* page = new MaintenancePage(nav);
        // Returns the future of the close, so the page can wait for it before it touches the file.
        page->closeStep = [this] { return database->close(); };
        page->reopenStep = [this] {
            // The same swap as in `restart()`, but without the close, which `closeStep` has
            // already done. The scope is set before the ready future is returned, so whatever the
            // page does next finds the new database.
            retired.push_back(std::move(database));
            database = db::AppDatabase::open();
            scope->setDb(database.get());
            return QtFuture::makeReadyFuture();
        };
        // Pushing the page is enough to start the first check; no button is pressed. The wait is
        // an EXPECT, so on a timeout the page is still returned and callers that need the report
        // should assert it.
        nav->push(page);
        EXPECT_TRUE(idleWithReport(page));
        return page;
    }
    static bool idleWithReport(MaintenancePage* page)
    {
        // Being idle is not enough: after an undo the page is idle with no report, so both
        // conditions are needed when a check's result is about to be read.
        return spinUntil([page] { return !page->busy() && page->report().has_value(); }, 30000);
    }
    static bool idle(MaintenancePage* page)
    {
        return spinUntil([page] { return !page->busy(); }, 30000);
    }
    // Presses "OK" on the question shown now; its text is kept.
    bool answer(bool ok)
    {
        // Returns false when no question appears in time, leaving `asked` with the text of the
        // previous question.
        if (!spinUntil([this] { return dialog(QStringLiteral("confirmDialog")) != nullptr; }, 10000))
            return false;
        QDialog* question = dialog(QStringLiteral("confirmDialog"));
        // The question is the first text; a "Details" toggle may follow it.
        const QList<QLabel*> labels = question->findChildren<QLabel*>();
        asked = labels.isEmpty() ? QString() : labels.front()->text();
        // Despite the wording above, false rejects the question, which lets a test read its text
        // without starting the action.
        ok ? question->accept() : question->reject();
        spinFor(10);
        // Deleted at once, so that the next lookup of `confirmDialog` cannot find this answered
        // question again.
        delete question;
        return true;
    }
    QStringList sections(MaintenancePage* page) const
    {
        QStringList out;
        for (auto* s : page->findChildren<FoldSection*>()) {
            // The first four characters are the prefix, so `mnt-nameSpaces` gives `nameSpaces`.
            // The filter leaves out other fold sections, and the order is that of Qt's object
            // tree.
            if (s->objectName().startsWith(QStringLiteral("mnt-")))
                out << s->objectName().mid(4);
        }
        return out;
    }
    FoldSection* section(MaintenancePage* page, MntKind kind) const
    {
        // Null when the page has no section for the kind, which is how tests see that a repair
        // removed its findings.
        return page->findChild<FoldSection*>(QStringLiteral("mnt-") + mntKindName(kind));
    }
    QStringList rowTexts(MaintenancePage* page, MntKind kind) const
    {
        QStringList out;
        FindingList* list = page->findingList(kind);
        if (!list)
            return out;
        // Reads the accessible text, which holds the stored place text without the direction marks
        // of the displayed one. The model counts its shown rows, so a long list gives its first 30
        // until it is expanded.
        for (int r = 0; r < list->model()->rowCount(); ++r)
            out << list->model()->index(r, 0).data(Qt::AccessibleTextRole).toString();
        return out;
    }
    // Taps the row as a finger would, on the shown list.
    bool tapRow(MaintenancePage* page, MntKind kind, int row)
    {
        FindingList* list = page->findingList(kind);
        if (!list)
            return false;
        // A row in a closed section cannot take a click, so the section is opened first. A section
        // that is already open is left alone, since `toggle()` would close it.
        if (FoldSection* s = section(page, kind)) {
            s->decide();
            if (!s->shownOpen())
                s->toggle();
        }
        spinFor(20);
        // The rectangle is taken after the events have run, when the list has its laid-out size.
        const QRect at = list->visualRect(list->model()->index(row, 0));
        reveal(page, list->viewport(), at.center());
        const bool hit = clickAt(list->viewport(), at.center());
        return hit;
    }
    // The back of the page on top: it goes, as in the program's event loop.
    void closeTop()
    {
        nav->pop();
        // Deferred deletions are not handled by an ordinary pass over the events, so they are sent
        // by hand; the null receiver covers all objects. Without this the popped page would stay
        // alive, and a check that waits for its end would not start.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Closes the editor a finding opened and sees the data checked again: the check starts once
    // the editor is gone, and a row tapped before it ends would be refused.
    bool closeAndCheckAgain(MaintenancePage* page)
    {
        // Holding the worker keeps the new check from finishing between two polls, so the busy
        // state and its label can be read reliably. It is released before the expectations, so a
        // failure there does not leave it held.
        holdWorker();
        closeTop();
        const bool started = spinUntil([page] { return page->busy(); }, 10000);
        const QString label = page->busyLabel();
        releaseWorker();
        EXPECT_TRUE(started) << "no new check";
        EXPECT_EQ(label, QStringLiteral("Check data"));
        // True when the check was seen to start, the maintenance page is on top again and a report
        // is ready, so the next row can be tapped.
        return started && nav->currentWidget() == page && idleWithReport(page);
    }
    // Scrolls the page until `local` in `widget` is in view, once the page's layout has taken in
    // what was just shown.
    static void reveal(MaintenancePage* page, QWidget* widget, QPoint local)
    {
        auto* area = page->findChild<QScrollArea*>(QStringLiteral("mntScroll"));
        QScrollBar* bar = area->verticalScrollBar();
        // Puts the point in the middle of the viewport: at y 900 in a viewport 600 high the bar
        // goes to 600. It is a function because the position can move while the layout settles, so
        // it is worked out afresh on each call.
        const auto wanted
            = [&] { return widget->mapTo(area->widget(), local).y() - area->viewport()->height() / 2; };
        // The bar's range grows only when the layout has run. A point in the last half viewport
        // never meets this condition; the wait then runs out and `setValue` clamps to the end,
        // where the point is still in view.
        spinUntil([&] { return bar->maximum() >= wanted(); }, 5000);
        bar->setValue(wanted());
        spinFor(20);
    }
    int rowOf(MaintenancePage* page, MntKind kind, const QString& text) const
    {
        // Gives -1 when the text is not among the rows shown, so callers check it before tapping.
        return int(rowTexts(page, kind).indexOf(text));
    }

    Navigator* nav = nullptr;
    SharedText shared;
    QString asked;
    // Databases replaced by a restart or an undo, kept alive because objects made earlier may
    // still refer to them.
    std::vector<std::unique_ptr<db::AppDatabase>> retired;
};

TEST_F(MaintenancePageTest, SectionsInKindOrderWithTitlesHintsPlacesAndCounts)
{
    makeEverythingWrong();
    MaintenancePage* page = open();
    ASSERT_TRUE(page->report());

    // Sections follow the kinds' order, not the order of first finding.
    QStringList expected;
    // Builds the expected order by walking the kinds by number and keeping those with at least one
    // finding, independently of how the page sorts them.
    for (int k = 0; k < kMntKindCount; ++k) {
        const MntKind kind = MntKind(k);
        if (std::any_of(page->report()->issues.begin(), page->report()->issues.end(),
                [kind](const MntIssue& i) { return i.kind == kind; }))
            expected << mntKindName(kind);
    }
    EXPECT_EQ(sections(page), expected);
    QStringList found;
    for (const auto& [kind, findings] : page->report()->byKind())
        found << mntKindName(kind);
    // Guards the test itself: if the findings already came in kind order, the comparison above
    // would pass even on a page that did no sorting.
    EXPECT_NE(found, expected) << "the fixture finds kinds out of their order";

    const auto enL = lookupL(QStringLiteral("en"));
    const L& en = *enL;
    FoldSection* names = section(page, MntKind::nameSpaces);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->count(), 2);
    EXPECT_NE(names->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(
        mntKindTitle(en, MntKind::nameSpaces), QStringLiteral("Names with extra spaces or hidden marks"));
    EXPECT_EQ(mntKindHint(en, MntKind::nameSpaces),
        QStringLiteral("The repair removes them; the visible name stays"));
    EXPECT_EQ(mntKindHint(en, MntKind::voucherBad), QStringLiteral("Open the row and correct it by hand"));
    // The counts: FIFO's lines and the picture rows, else the findings.
    EXPECT_EQ(section(page, MntKind::fifoCost)->count(), fifoLines);
    EXPECT_EQ(section(page, MntKind::pictureBig)->count(), 1);
    EXPECT_EQ(section(page, MntKind::priceBad)->count(),
        std::count_if(page->report()->issues.begin(), page->report()->issues.end(),
            [](const MntIssue& i) { return i.kind == MntKind::priceBad; }));

    // Place texts of every shape.
    EXPECT_EQ(rowTexts(page, MntKind::codeSpaces),
        (QStringList { QStringLiteral("أرز (12 34)"), QStringLiteral("تمر (55 66)") }));
    EXPECT_EQ(rowTexts(page, MntKind::scalePattern),
        QStringList { QStringLiteral("Settings › scale label pattern «مكسور»") });
    // `value(0)` gives an empty string when there are no rows, so a missing finding fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(rowTexts(page, MntKind::voucherBad).value(0), QStringLiteral("Receipt Voucher No. 3"));
    EXPECT_TRUE(
        rowTexts(page, MntKind::lineOrphan).contains(QStringLiteral("Sale Invoice No. 0 · line 1 (سكر)")))
        << rowTexts(page, MntKind::lineOrphan).join(u'|').toStdString();
    // The single whole-data finding lists no row, but keeps its repair.
    EXPECT_EQ(page->findingList(MntKind::pictureBig), nullptr);
    EXPECT_NE(page->findChild<QPushButton*>(QStringLiteral("mntFix-pictureBig")), nullptr);
    // Kinds repaired by hand have no repair button.
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("mntFix-voucherBad")), nullptr);
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("mntFix-dateBad")), nullptr);

    MntPlace unnamed;
    // An empty pattern name still makes this a pattern place, shown with the general word
    // "Pattern", unlike the place of the whole data below.
    unnamed.pattern = QString();
    EXPECT_EQ(mntPlaceText(en, unnamed), QStringLiteral("Settings › scale label pattern «Pattern»"));
    EXPECT_EQ(mntPlaceText(en, MntPlace::whole()), QStringLiteral("the whole data"));
    const auto arL = lookupL(QStringLiteral("ar"));
    const L& ar = *arL;
    EXPECT_EQ(mntPlaceText(ar, MntPlace::whole()), QStringLiteral("البيانات كلها"));
    EXPECT_EQ(mntPlaceText(ar, lineAt(5, QStringLiteral("سكر"), 22, QStringLiteral("g"), 9, 2)),
        docTypeName(ar, 22) + QStringLiteral(" الرقم 9 · السطر 2 (سكر)"));
    EXPECT_EQ(mntKindTitle(ar, MntKind::fifoCost), QStringLiteral("أسطر لم تُحتسب كلفتها بـ FIFO"));

    // The summary: findings and kinds.
    auto* summary = page->findChild<QLabel*>(QStringLiteral("mntSummaryText"));
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->text(),
        QStringLiteral("%1 problems of %2 kinds").arg(page->report()->issues.size()).arg(expected.size()));
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("mntCopy"))->isVisible());
}

TEST_F(MaintenancePageTest, ThirtyRowsUntilShowAllAndAgainAfterANewCheck)
{
    mainStore = await(database->stock().mainStoreId());
    // 31 items are one more than the 30 rows a list shows at first. The two leading spaces give
    // each a finding of the `nameSpaces` kind.
    for (int i = 0; i < 31; ++i)
        item(QStringLiteral("  مادة %1").arg(i));
    MaintenancePage* page = open();
    FindingList* list = page->findingList(MntKind::nameSpaces);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), 30);
    auto* more = page->findChild<QPushButton*>(QStringLiteral("mntShowAll-nameSpaces"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), QStringLiteral("Show all (31)"));
    // 31 findings: the section starts closed.
    FoldSection* s = section(page, MntKind::nameSpaces);
    EXPECT_FALSE(s->shownOpen());
    s->toggle();
    // The button lies inside the section, so it becomes visible only after the section has opened.
    ASSERT_TRUE(spinUntil([more] { return more->isVisible(); }));
    spinFor(50);
    reveal(page, more, more->rect().center());
    ASSERT_TRUE(clickAt(more)) << coveredBy(more).toStdString();
    EXPECT_EQ(list->model()->rowCount(), 31);
    // The list is as tall as all its rows and does not scroll itself; the page's scroll area does
    // that.
    EXPECT_EQ(list->height(), 31 * FindingList::rowHeight);
    EXPECT_FALSE(more->isVisible());
    EXPECT_TRUE(page->expanded().count(MntKind::nameSpaces));

    press(page, QStringLiteral("mntScan"));
    ASSERT_TRUE(idle(page));
    // A new check forgets which kinds were expanded, so the list is back to 30 rows. It is looked
    // up again because the earlier pointer may belong to a list the check replaced.
    EXPECT_TRUE(page->expanded().empty());
    ASSERT_NE(page->findingList(MntKind::nameSpaces), nullptr);
    EXPECT_EQ(page->findingList(MntKind::nameSpaces)->model()->rowCount(), 30);
}

TEST_F(MaintenancePageTest, ARepairLowersTheFindingsAndCanBeUndoneCountingLaterDocuments)
{
    makeEverythingWrong();
    // An undo opens the file again, and opening puts some things right by itself. Doing that once
    // beforehand makes those corrections part of the starting data, so the findings counted here
    // can match those after the undo.
    restart();
    MaintenancePage* page = open();
    EXPECT_FALSE(page->undoPending());
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("mntUndo"))->isVisible());
    const size_t before = page->report()->issues.size();
    // Copied, because the page replaces its report with each check.
    const std::vector<MntIssue> first = page->report()->issues;

    press(page, QStringLiteral("mntFix-nameSpaces"));
    ASSERT_TRUE(answer(true));
    EXPECT_EQ(asked, QStringLiteral("Repair «Names with extra spaces or hidden marks» (2)?"));
    // The undo point appears before the check that follows the repair has ended, so the idle wait
    // comes second; the counts below belong to the new report.
    ASSERT_TRUE(spinUntil([page] { return page->undoPending(); }, 30000));
    ASSERT_TRUE(idle(page));
    EXPECT_EQ(snack(), QStringLiteral("Repaired: 2"));
    EXPECT_EQ(page->report()->issues.size(), before - 2);
    EXPECT_EQ(section(page, MntKind::nameSpaces), nullptr);
    EXPECT_FALSE(settings->maintUndoPath().isEmpty());
    EXPECT_TRUE(QFile::exists(settings->maintUndoPath()));
    EXPECT_TRUE(page->findChild<QPushButton*>(QStringLiteral("mntUndo"))->isVisible());
    EXPECT_EQ(value(QStringLiteral("SELECT ANa FROM tblMats WHERE MID = ?"), { id["spaces"] }).toText(),
        QStringLiteral("شاي أخضر"));

    // A sale saved after the repair is counted in the question.
    const QDateTime later = settings->maintUndoAt()->addSecs(5);
    // Dated five seconds after the undo point, the sale counts as later than the repair without
    // the test having to wait.
    exec(QStringLiteral(
             "INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, CID, CreatedAt) VALUES ('late', 22, "
             "99, ?, ?, ?)"),
        { later, mainCid, later });
    // Kept now, because the undo clears the path in the settings and the file's removal is checked
    // afterwards.
    const QString point = settings->maintUndoPath();
    press(page, QStringLiteral("mntUndo"));
    ASSERT_TRUE(answer(true));
    EXPECT_EQ(asked, QStringLiteral("Undo the last repair? 1 later document lost"));
    // Waits for idle without a report, since an undo drops the report and does not check again by
    // itself; `idleWithReport` would time out here.
    ASSERT_TRUE(spinUntil([page] { return !page->undoPending() && !page->busy(); }, 30000));
    EXPECT_EQ(snack(), QStringLiteral("The last repair was undone"));
    EXPECT_FALSE(page->report());
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("mntUndo"))->isVisible());
    EXPECT_TRUE(settings->maintUndoPath().isEmpty());
    EXPECT_FALSE(QFile::exists(point));
    // The data as it was, read through the database now in the scope.
    EXPECT_EQ(&scope->db(), database.get());
    EXPECT_EQ(value(QStringLiteral("SELECT ANa FROM tblMats WHERE MID = ?"), { id["spaces"] }).toText(),
        QStringLiteral("  شاي  أخضر"));
    // Undo puts the whole file back, not just the repaired rows, so the later sale is lost as the
    // question warned.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM tblSaleInvoice WHERE Guid = 'late'")).toInt(), 0);
    press(page, QStringLiteral("mntScan"));
    ASSERT_TRUE(idleWithReport(page));
    EXPECT_EQ(page->report()->issues.size(), before);
    // An equal count could hide one finding replaced by another, so each finding of the first
    // report is looked for in the new one.
    for (const MntIssue& i : first) {
        if (std::find(page->report()->issues.begin(), page->report()->issues.end(), i)
            == page->report()->issues.end())
            ADD_FAILURE() << mntKindName(i.kind).toStdString() << " " << i.detail.toStdString();
    }
}

TEST_F(MaintenancePageTest, AFailingRepairShowsItsErrorAndLeavesNoPoint)
{
    makeEverythingWrong();
    MaintenancePage* page = open();
    // The trigger aborts the update of one item's name, so the repair fails on its way. It is made
    // after the page has opened, so the first check has already run on the same data.
    exec(QStringLiteral("CREATE TRIGGER refuseEnglish BEFORE UPDATE OF ANa ON tblMats WHEN NEW.MID = %1 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")
             .arg(id["english"]));
    const size_t before = page->report()->issues.size();
    press(page, QStringLiteral("mntFix-nameSpaces"));
    ASSERT_TRUE(answer(true));
    // Waits for the error text, because a failed repair never sets the undo state that the
    // successful one is waited on by.
    ASSERT_TRUE(spinUntil([this] { return !snack().isEmpty(); }, 30000));
    ASSERT_TRUE(idle(page));
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Names with extra spaces or hidden marks: ")))
        << snack().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("refused")));
    EXPECT_FALSE(page->undoPending());
    EXPECT_TRUE(settings->maintUndoPath().isEmpty());
    // The settings hold no path here, so the place where the undo file would be is put together
    // from the folder and the file name.
    EXPECT_FALSE(QFile::exists(MntUndo::folder() + QStringLiteral("/") + MntUndo::fileName()));
    // The same count as before means that no name stayed repaired, including those the trigger did
    // not refuse.
    EXPECT_EQ(page->report()->issues.size(), before);
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("mntUndo"))->isVisible());
}

TEST_F(MaintenancePageTest, FifoAppliedThenUndone)
{
    makeEverythingWrong();
    MaintenancePage* page = open();
    ASSERT_NE(section(page, MntKind::fifoCost), nullptr);
    // The FIFO kind's own repair counts the report's lines.
    press(page, QStringLiteral("mntFix-fifoCost"));
    ASSERT_TRUE(answer(false));
    // The number is of lines to be costed again, not of findings, and matches the count on the
    // section.
    EXPECT_EQ(asked, QStringLiteral("Repair «Lines not costed by FIFO» (%1)?").arg(fifoLines));
    // As does the pictures' count of one finding.
    press(page, QStringLiteral("mntFix-pictureBig"));
    ASSERT_TRUE(answer(false));
    EXPECT_EQ(asked, QStringLiteral("Repair «Pictures larger than needed» (1)?"));
    EXPECT_FALSE(page->busy());

    press(page, QStringLiteral("mntFifo"));
    ASSERT_TRUE(answer(true));
    EXPECT_EQ(asked, QStringLiteral("Cost every line again by FIFO?"));
    ASSERT_TRUE(spinUntil([page] { return page->undoPending() && !page->busy(); }, 30000));
    EXPECT_TRUE(snack().startsWith(QStringLiteral("FIFO applied: %1 lines changed (").arg(fifoLines)))
        << snack().toStdString();
    EXPECT_TRUE(snack().endsWith(QStringLiteral(" s)")));
    EXPECT_EQ(section(page, MntKind::fifoCost), nullptr) << "checked again";

    press(page, QStringLiteral("mntUndo"));
    ASSERT_TRUE(answer(true));
    // No document was saved since the repair, so the question leaves out the part about lost
    // documents.
    EXPECT_EQ(asked, QStringLiteral("Undo the last repair?"));
    ASSERT_TRUE(spinUntil([page] { return !page->undoPending() && !page->busy(); }, 30000));
    press(page, QStringLiteral("mntScan"));
    ASSERT_TRUE(idleWithReport(page));
    ASSERT_NE(section(page, MntKind::fifoCost), nullptr);
    EXPECT_EQ(page->report()->fifoLines, fifoLines);
}

TEST_F(MaintenancePageTest, AFindingOpensItsEditorAndTheDataIsCheckedAgainAfter)
{
    makeEverythingWrong();
    MaintenancePage* page = open();

    // A voucher finding opens the voucher editor.
    ASSERT_TRUE(tapRow(page, MntKind::voucherBad, 0));
    ASSERT_TRUE(spinUntil([this, page] { return nav->currentWidget() != page; }, 10000));
    // Compared by Qt's class name, so the test does not need the type of the page itself.
    EXPECT_STREQ(nav->currentWidget()->metaObject()->className(), "tavlo::VoucherPage");
    ASSERT_TRUE(closeAndCheckAgain(page));

    // An item finding opens its card.
    ASSERT_TRUE(tapRow(page, MntKind::codeSpaces, 0));
    ASSERT_TRUE(spinUntil([this, page] { return nav->currentWidget() != page; }, 10000));
    EXPECT_STREQ(nav->currentWidget()->metaObject()->className(), "tavlo::ItemEditPage");
    ASSERT_TRUE(closeAndCheckAgain(page));

    // A deleted sale's line opens the sale, to be read only.
    const int deleted = rowOf(page, MntKind::lineOrphan, QStringLiteral("Sale Invoice No. 0 · line 1 (سكر)"));
    ASSERT_GE(deleted, 0);
    ASSERT_TRUE(tapRow(page, MntKind::lineOrphan, deleted));
    ASSERT_TRUE(spinUntil([this, page] { return nav->currentWidget() != page; }, 10000));
    auto* sale = qobject_cast<InvoicePage*>(nav->currentWidget());
    ASSERT_NE(sale, nullptr) << nav->currentWidget()->metaObject()->className();
    // The editor turns read-only some time after the page is shown, so the state is waited for.
    ASSERT_TRUE(spinUntil([sale] { return sale->editor().readOnly(); }, 10000));
    ASSERT_TRUE(closeAndCheckAgain(page));

    // A transfer line shows a chevron but opens nothing.
    FindingList* bad = page->findingList(MntKind::lineBadNumber);
    ASSERT_NE(bad, nullptr);
    // Takes the last row of this kind to be the transfer line, which relies on the order in which
    // the fixture's findings are listed.
    const int transfer = rowTexts(page, MntKind::lineBadNumber).size() - 1;
    EXPECT_TRUE(bad->model()->index(transfer, 0).data(FindingModel::chevronRole).toBool());
    ASSERT_TRUE(tapRow(page, MntKind::lineBadNumber, transfer));
    // Leaves time for an editor to open, so that its absence afterwards means something.
    spinFor(100);
    EXPECT_EQ(nav->currentWidget(), page);
    EXPECT_FALSE(page->busy());
}

TEST_F(MaintenancePageTest, TheReportTextInEachLanguageGoesToTheClipboard)
{
    const struct {
        const char* locale;
        const char* heading;
        const char* names;
        const char* snack;
    } cases[] = {
        { "en", "Maintenance · ", "Names with extra spaces or hidden marks (2)", "Report copied" },
        { "ar", "الصيانة · ", "أسماء فيها فراغات زائدة أو رموز مخفية (2)", "تم نسخ التقرير" },
    };
    makeEverythingWrong();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // Set before the page is opened, so its texts are built in the language under test.
        settings->setLocale(QString::fromLatin1(c.locale));
        MaintenancePage* page = open();
        // The recorder outlives each round, and the count of one below must be of this round's
        // copy alone.
        shared.texts.clear();
        press(page, QStringLiteral("mntCopy"));
        ASSERT_EQ(shared.texts.size(), 1);
        const QStringList lines = shared.texts[0].split(u'\n');
        EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8(c.heading))) << lines[0].toStdString();
        EXPECT_EQ(lines[1], QString());
        // Kinds in the order of their first finding.
        EXPECT_EQ(lines[2], QString::fromUtf8(c.names));
        // A row gives the tidied name first and then the stored one in quotes, where the extra
        // spaces can be seen.
        EXPECT_EQ(lines[3], QStringLiteral("- شاي أخضر · «  شاي  أخضر»"));
        EXPECT_EQ(lines[4], QStringLiteral("- قهوة · «قهوة»"));
        EXPECT_TRUE(shared.texts[0].endsWith(u'\n'));
        // One heading, then a blank line and a title for each kind, then a line for each finding:
        // two kinds with three findings make 1 + 4 + 3 = 8 lines. The closing newline makes
        // `split` return one empty entry more, which is subtracted.
        EXPECT_EQ(lines.size() - 1,
            1 + 2 * int(page->report()->byKind().size()) + int(page->report()->issues.size()));
        EXPECT_EQ(snack(), QString::fromUtf8(c.snack));
        closeTop();
    }
}

TEST_F(MaintenancePageTest, ADamagedFileLeadsToTheRepairDialog)
{
    // The file is changed through a separate SQLite connection, so the program's own is closed
    // first.
    await(database->close());
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db::AppDirs::databaseFile().toUtf8().constData(), &h), SQLITE_OK);
    // A null is stored while the column allows it, and then the schema text is rewritten to forbid
    // it. The file still opens, but its content breaks its own schema, which an integrity check
    // reports.
    const char* script
        = "CREATE TABLE tblJunk (a TEXT); INSERT INTO tblJunk VALUES (NULL);"
          "PRAGMA writable_schema = ON;"
          "UPDATE sqlite_schema SET sql = 'CREATE TABLE tblJunk (a TEXT NOT NULL)' WHERE name = 'tblJunk';";
    ASSERT_EQ(sqlite3_exec(h, script, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
    retired.push_back(std::move(database));
    // A new connection reads the rewritten schema from the file.
    database = db::AppDatabase::open();
    scope->setDb(database.get());

    MaintenancePage* page = open();
    ASSERT_NE(section(page, MntKind::dbDamaged), nullptr);
    EXPECT_EQ(page->findingList(MntKind::dbDamaged), nullptr) << "one finding of the whole data";
    auto* repair = page->findChild<QPushButton*>(QStringLiteral("mntRepair-dbDamaged"));
    ASSERT_NE(repair, nullptr);
    reveal(page, repair, repair->rect().center());
    ASSERT_TRUE(clickAt(repair));
    ASSERT_TRUE(spinUntil([this] { return dialog(QStringLiteral("dataRepair")) != nullptr; }, 10000));
    auto* shown = qobject_cast<DataRepairDialog*>(dialog(QStringLiteral("dataRepair")));
    ASSERT_NE(shown, nullptr);
    // The dialog starts work when shown, so it is left to finish before being closed.
    ASSERT_TRUE(spinUntil([shown] { return !shown->busy(); }, 30000));
    shown->reject();
    spinFor(10);
    // The report stays as it was.
    ASSERT_TRUE(page->report());
    EXPECT_EQ(page->report()->issues.front().kind, MntKind::dbDamaged);
}

TEST_F(MaintenancePageTest, NoCallbackOnceThePageIsGoneDuringACheck)
{
    makeEverythingWrong();
    // Held before the page is pushed, so its first check is sure to be still running when the page
    // is deleted. That is why `open()`, which waits for the check to end, is not used.
    holdWorker();
    auto* page = new MaintenancePage(nav);
    nav->push(page);
    ASSERT_TRUE(spinUntil([page] { return page->busy(); }));
    EXPECT_EQ(page->busyLabel(), QStringLiteral("Check data"));
    // Every action is refused while one runs.
    press(page, QStringLiteral("mntFifo"));
    spinFor(20);
    EXPECT_EQ(dialog(QStringLiteral("confirmDialog")), nullptr);
    delete page;
    // The check can end only now, with the page gone. The wait that follows gives a late callback
    // the chance to show itself as a snack or a logged error.
    releaseWorker();
    spinFor(100);
    EXPECT_TRUE(snack().isEmpty());
    EXPECT_FALSE(log().contains(QStringLiteral("error")));
}

TEST_F(MaintenancePageTest, HealthyDataShowsTheClearCardAndNoCopy)
{
    // Costs the fresh data by FIFO first, so that no uncosted line is left to be reported as a
    // finding.
    await(database->posting().fifoRecost());
    MaintenancePage* page = open();
    EXPECT_TRUE(page->report()->issues.empty());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("mntSummaryText"))->text(),
        QStringLiteral("No problems found"));
    EXPECT_TRUE(sections(page).isEmpty());
    // The button exists but is hidden, since there are no findings to copy.
    EXPECT_FALSE(page->findChild<QToolButton*>(QStringLiteral("mntCopy"))->isVisible());
}

} // namespace
} // namespace tavlo::test::mnt
