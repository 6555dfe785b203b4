/*
 * Tests the page that lists one type of document by day, from the database up to its rows, and the
 * ways from there into the editors. Documents are posted straight into the database or rung up in
 * the invoice editor; the page's streams bring them in, and rebuildNow() turns the answers into
 * model rows that the tests read as plain text. Since streams answer later, nearly every check
 * first waits with a rebuild on each turn. The fixture's list pointer has to be cleared once a
 * popped page is gone, because the helpers work on it.
 */
#include "ui/invoice/editor_fixture.h"

#include "devices/serial_pty.h"
#include "support/screen_input.h"

#include "quv_ui/src/look.h"
#include "tavlo/core/format.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/devices/cash_drawer.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/device_worker.h"
#include "tavlo/devices/pole_display.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/ui/controls/doc_type_name.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/doc_list/doc_list_delegate.h"
#include "tavlo/ui/doc_list/doc_list_model.h"
#include "tavlo/ui/doc_list/doc_list_page.h"
#include "tavlo/ui/doc_list/held_strip.h"
#include "tavlo/ui/fold.h"
#include "tavlo/ui/invoice/invoice_page.h"
#include "tavlo/ui/invoice/paid_rows.h"
#include "tavlo/ui/invoice/totals_panel.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/vouchers/voucher_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <future>

namespace tavlo::test {
namespace {

using Kind = DocListEntry::Kind;

// A local time in March 2025, the month most of these tests share; midnight, as in at(9, 0, 0),
// stands for a document without a time of day.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute));
}

class DocListTest : public EditorTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, as it provides the settings, the root widget and the
        // database used below. The tea saved last has the code 6201 and a price of 10, which the
        // editor tests type in and count on.
        EditorTest::SetUp();
        settings->setCurrency(QStringLiteral("$"));
        root()->resize(900, 700);
        home = new QWidget;
        nav = new Navigator(home, root());
        nav->resize(900, 700);
        nav->show();
        item = saveItem(QStringLiteral("شاي"), QStringLiteral("6201"), 10);
    }

    // A document of one line straight through the database, on the given date.
    db::InvoiceHead postOn(int type, const QDateTime& date, double total, std::optional<qint64> partyId = {},
        int howBill = 1, db::AppDatabase* into = nullptr)
    {
        // The number and the document both go to the chosen database, but the line's item id is
        // taken from the fixture's item. A test that posts into another database must first point
        // item at a row of that database.
        db::AppDatabase& target = into ? *into : *database;
        // The number is asked for just before the save, so documents of one type are numbered in
        // the order of the calls and not by date.
        db::InvoiceHead h(db::newGuid(), date, await(target.posting().nextInvoiceNumber(type)), type);
        h.howBill = howBill;
        h.csId = partyId;
        h.total = total;
        h.matTotal = total;
        db::MatMovesCompanion m;
        m.mid = item.mat.mid;
        // A single piece at the full price makes the line add up to the document's total.
        m.quant = 1;
        m.price = total;
        return await(target.posting().saveInvoice(h, { m }));
    }

    QString voucherOn(int type, const QDateTime& date, double total, std::optional<qint64> partyId = {})
    {
        const QString guid = db::newGuid();
        db::TakePaymentsCompanion v;
        v.guid = guid;
        v.pType = type;
        v.pNum = await(database->posting().nextVoucherNumber(type));
        v.pDate = date;
        // Without a party the field is set to null in so many words and not merely left alone.
        if (partyId)
            v.csId = *partyId;
        else
            v.csId = nullptr;
        v.total = total;
        await(database->posting().saveVoucher(std::move(v)));
        return guid;
    }

    // The list of the type pushed over home and built once its first answers are in.
    DocListPage* openList(int type)
    {
        // The pointer is set before the push so that settle() rebuilds the new page and not the
        // one before it.
        list = new DocListPage(type, nav);
        nav->push(list);
        settle();
        return list;
    }

    // Lets every stream answer, then builds the rows.
    void settle()
    {
        // One answer can lead to a further read, as the open day's documents are read once the
        // days are known, so the loop is run three times for about 30 ms each.
        for (int i = 0; i < 3; ++i) {
            spinUntil([] { return false; }, 30);
            QCoreApplication::processEvents();
        }
        if (list)
            list->rebuildNow();
    }

    bool waitFor(const std::function<bool()>& done)
    {
        // The page is rebuilt on each turn, so the condition sees the rows of the latest answers.
        // The list pointer must be set, as there is no check for null here.
        const bool ok = spinUntil([&] {
            list->rebuildNow();
            return done();
        });
        return ok;
    }

    // The rows as "H day count total" / "D number title | subtitle | amount" / "W day".
    QStringList rows() const
    {
        QStringList out;
        const DocListModel* m = list->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex i = m->index(r);
            switch (Kind(i.data(DocListModel::KindRole).toInt())) {
            case Kind::Header:
                out << QStringLiteral("H %1 %2 %3 %4")
                           .arg(i.data(DocListModel::DateRole).toString(),
                               i.data(DocListModel::CountRole).toString(),
                               i.data(DocListModel::TotalRole).toString(),
                               i.data(DocListModel::OpenRole).toBool() ? QStringLiteral("open")
                                                                       : QStringLiteral("closed"));
                break;
            case Kind::Doc:
                out << QStringLiteral("D %1 %2 | %3 | %4")
                           .arg(i.data(DocListModel::NumberRole).toString(),
                               i.data(DocListModel::TitleRole).toString(),
                               i.data(DocListModel::SubtitleRole).toString(),
                               i.data(DocListModel::AmountRole).toString());
                break;
            case Kind::Waiting:
                out << QStringLiteral("W");
                break;
            }
        }
        return out;
    }

    int kindCount(Kind kind) const
    {
        int n = 0;
        // Each comparison adds 1 or 0, which makes n the number of entries of that kind.
        for (const DocListEntry& e : list->model()->entries())
            n += e.kind() == kind;
        return n;
    }

    // Holds the scope's device worker, where the drawer's pulse goes, until released (at the
    // latest when the hold goes).
    struct WorkerHold {
        // The task blocks the worker until the gate opens, so all work queued behind it waits too.
        // The future is shared because a shared future can be copied along with the lambda.
        explicit WorkerHold(DeviceWorker& worker)
            : done(worker.run([open = gate.get_future().share()] { open.wait(); }))
        {
        }
        // A test that stops at a failed ASSERT still lets the worker go; otherwise it would stay
        // blocked on the gate.
        ~WorkerHold() { release(); }
        void release()
        {
            // A promise may be set only once and throws the second time, and the destructor calls
            // this again after a release by hand.
            if (!released)
                gate.set_value();
            released = true;
        }
        // Must stay above done: members are built in the order they are declared, and the task
        // that fills done takes its future from this gate.
        std::promise<void> gate;
        QFuture<void> done;
        bool released = false;
    };

    // A new cash sale of one tea from the list's add button and Paid typed, the focus in Paid
    // (Enter there saves): all as the hand and the keys do it. Returns the editor.
    InvoicePage* saleUpToPaid(const QString& paid)
    {
        // On the screen, where the window system finds what the hand touches.
        root()->move(0, 0);
        root()->resize(800, 600);
        nav->resize(800, 600);
        EXPECT_TRUE(clickAt(list->addButton())) << coveredBy(list->addButton()).toStdString();
        auto* editorPage = qobject_cast<InvoicePage*>(nav->top());
        // Each step that does not come about returns null and leaves the failing to the caller,
        // because a fatal ASSERT cannot be used in a function that returns a value.
        if (!editorPage || !spinUntil([&] { return !editorPage->state().loading; }))
            return nullptr;
        if (!spinUntil([&] { return QApplication::focusWidget() == editorPage->codeField(); }))
            return nullptr;
        // The keys go to whatever has the focus, just as with a real keyboard, and not to a field
        // picked by the test.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6201"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (!spinUntil([&] { return editorPage->state().lines.size() == 1; }))
            return nullptr;
        editorPage->rebuildNow();
        InvoiceTotalsPanel* totals = editorPage->totalsPanel();
        QWidget* amount = totals->paidRows()->rows().value(0).amount->input();
        EXPECT_TRUE(clickAt(amount)) << coveredBy(amount).toStdString();
        // The amount must have taken the focus by the click itself; typing into it without that
        // would hide a broken click.
        if (QApplication::focusWidget() != amount)
            return nullptr;
        QTest::keyClicks(amount, paid);
        return editorPage;
    }

    QWidget* home = nullptr;
    Navigator* nav = nullptr;
    // The page under test. Tests set it to null after a pop, when the page has been destroyed.
    DocListPage* list = nullptr;
    db::ItemView item;
};

const QString nbsp = QString(QChar(0x00A0));

TEST_F(DocListTest, DaysComeNewestFirstWithTheirCountsAndTotalsAndTheNewestDayOpen)
{
    const qint64 ali = party(QStringLiteral("علي"));
    // Posted out of date order on purpose: the numbers 1 to 4 follow the posting, while the list
    // has to sort by day and, within a day, by time.
    postOn(22, at(8, 9), 5);
    postOn(22, at(10, 9, 15), 12.5, ali, 2);
    postOn(22, at(10, 14, 30), 7.25);
    postOn(22, at(9, 0, 0), 20);
    postOn(20, at(11, 10), 99); // another type stays out

    openList(22);
    ASSERT_TRUE(waitFor([&] { return kindCount(Kind::Doc) == 2; })) << rows().join(u'\n').toStdString();
    // The open day adds up 12.50 and 7.25 to 19.75. Its 14:30 sale, number 3, stands above number
    // 2 from 09:15, and the closed days show a header only.
    EXPECT_EQ(rows(),
        (QStringList { QStringLiteral("H 2025-03-10 2 19.75") + nbsp + QStringLiteral("$ open"),
            QStringLiteral("D 3 Cash customer | 14:30  ·  Cash | 7.25 $"),
            QStringLiteral("D 2 علي | 09:15  ·  Credit | 12.50 $"),
            QStringLiteral("H 2025-03-09 1 20.00") + nbsp + QStringLiteral("$ closed"),
            QStringLiteral("H 2025-03-08 1 5.00") + nbsp + QStringLiteral("$ closed") }));
    const QModelIndex first = list->model()->index(0);
    EXPECT_EQ(first.data(DocListModel::KeyRole).toString(), QStringLiteral("day:2025-03-10"));
    EXPECT_EQ(list->appBar()->title(), docTypeName(scope->l(), 22));
    EXPECT_EQ(list->docSubs.size(), 1u) << "only the open day is watched";

    // The pieces of the cards: an open day's header on top, its last document closing it.
    const auto piece = [&](int row) {
        return DocListPiece(list->model()->index(row).data(DocListModel::PieceRole).toInt());
    };
    EXPECT_EQ(piece(0), DocListPiece::Top);
    EXPECT_EQ(piece(1), DocListPiece::Middle);
    EXPECT_EQ(piece(2), DocListPiece::Bottom);
    // A closed day has no documents under it, so its header is a whole card by itself.
    EXPECT_EQ(piece(3), DocListPiece::Whole);
    EXPECT_FALSE(list->grab().isNull());
}

TEST_F(DocListTest, FoldAllDecidesEveryDayUntilADayIsToggledAndANewDayWaitsForItsDocuments)
{
    postOn(22, at(10, 9), 1);
    postOn(22, at(9, 9), 2);
    postOn(22, at(8, 9), 3);
    openList(22);
    ASSERT_TRUE(waitFor([&] { return kindCount(Kind::Doc) == 1; }));
    // Three day headers and the one document of the newest day, which is open from the start.
    EXPECT_EQ(list->model()->rowCount(), 4);

    // Opening a day never read: one waiting row, then its documents.
    const db::DocDay second = (*list->days)[1];
    // The rows become header, document, header, waiting, header, so the waiting row of the second
    // day is at index 3.
    list->_toggle(1, second);
    list->rebuildNow();
    EXPECT_EQ(rows().value(3), QStringLiteral("W"));
    ASSERT_TRUE(waitFor([&] { return kindCount(Kind::Doc) == 2 && kindCount(Kind::Waiting) == 0; }));
    EXPECT_TRUE(rows().value(3).startsWith(QStringLiteral("D 2 "))) << rows().value(3).toStdString();

    // The page starts folded, so the first fold-all opens every day, the second closes them.
    auto* all = list->findChild<FoldAllButton*>();
    ASSERT_NE(all, nullptr);
    all->press();
    list->rebuildNow();
    for (size_t i = 0; i < list->days->size(); ++i)
        EXPECT_TRUE(list->_isOpen(int(i), (*list->days)[i])) << i;
    ASSERT_TRUE(waitFor([&] { return kindCount(Kind::Doc) == 3; })) << rows().join(u'\n').toStdString();
    // Opening a day starts a watch on its documents, so with every day open there is one for each
    // of the three.
    EXPECT_EQ(list->docSubs.size(), 3u);
    all->press();
    list->rebuildNow();
    EXPECT_EQ(list->model()->rowCount(), 3) << "every day is closed";

    // A day opened by hand stays open; a tap on its header folds it again.
    const db::DocDay third = (*list->days)[2];
    list->_toggle(2, third);
    list->rebuildNow();
    // Fold-all had closed every day, and the toggle speaks for this day alone: the newest one
    // stays closed.
    EXPECT_TRUE(list->_isOpen(2, third));
    EXPECT_FALSE(list->_isOpen(0, (*list->days)[0]));
    EXPECT_EQ(kindCount(Kind::Doc), 1) << "shown at once: its documents were read before";
    const int row = list->model()->headerRow(third.day);
    ASSERT_GE(row, 0);
    // visualRect gives viewport coordinates, which is why the click is sent to the viewport and
    // not to the view.
    const QRect r = list->view()->visualRect(list->model()->index(row));
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, r.center());
    list->rebuildNow();
    EXPECT_FALSE(list->_isOpen(2, third));
    EXPECT_EQ(kindCount(Kind::Doc), 0);
}

TEST_F(DocListTest, ARebuildKeepsTheListWhereItWasScrolled)
{
    // The day number is also the total. Twenty-eight days with one open give enough rows to
    // scroll.
    for (int d = 1; d <= 28; ++d)
        postOn(22, at(d, 9), d);
    openList(22);
    ASSERT_TRUE(waitFor([&] { return kindCount(Kind::Doc) == 1; }));
    QScrollBar* bar = list->view()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200);
    // Stops 100 short of the end: closing the newest day shortens the range, and a bar standing at
    // its maximum would be pushed back by that alone.
    bar->setValue(bar->maximum() - 100);
    const int scrolled = bar->value();
    list->_toggle(0, (*list->days)[0]); // the newest day, out of view, closes
    list->rebuildNow();
    EXPECT_EQ(bar->value(), scrolled);
}

TEST_F(DocListTest, ASaleSavedInTheEditorShowsInTheOpenListAndADeleteTakesItAway)
{
    settings->setInvoiceTiles(false);
    // Posted before the list opens; being of type 20, it stays out of a list of type 22, which is
    // still empty below.
    post(20, item, 10, 4); // stock for the sale
    openList(22);
    ASSERT_TRUE(waitFor([&] { return list->days != nullptr; }));
    EXPECT_EQ(list->emptyText(), QStringLiteral("Nothing found"));

    QTest::mouseClick(list->addButton(), Qt::LeftButton);
    auto* editorPage = qobject_cast<InvoicePage*>(nav->top());
    ASSERT_NE(editorPage, nullptr);
    EXPECT_EQ(editorPage->state().iType, 22);
    // No guid means a new document, not a stored one opened for editing.
    EXPECT_FALSE(editorPage->state().guid);
    ASSERT_TRUE(spinUntil([&] { return !editorPage->state().loading; }));
    QTest::keyClicks(editorPage->codeField(), QStringLiteral("6201"));
    QTest::keyClick(editorPage->codeField(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !editorPage->state().lines.empty(); }));
    editorPage->rebuildNow();
    QTest::mouseClick(editorPage->totalsPanel()->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return nav->top() == list; })) << snack().toStdString();

    // Taken once the list is back on top, so the check below proves that the saved sale led to a
    // further build.
    const int builds = list->builds();
    ASSERT_TRUE(waitFor([&] { return kindCount(Kind::Doc) == 1; })) << rows().join(u'\n').toStdString();
    EXPECT_GT(list->builds(), builds);
    EXPECT_TRUE(list->emptyText().isEmpty());
    EXPECT_TRUE(rows().value(1).endsWith(QStringLiteral("| 10.00 $"))) << rows().value(1).toStdString();

    // A second one of the same day, then the first deleted.
    const db::InvoiceHead other = postOn(22, QDateTime::currentDateTime(), 3);
    ASSERT_TRUE(waitFor([&] { return kindCount(Kind::Doc) == 2; }));
    // Row 0 is the day's header and row 1 the later document, so the sale made in the editor is at
    // row 2.
    const QString first = list->model()->index(2).data(DocListModel::GuidRole).toString();
    ASSERT_NE(first, other.guid);
    await(database->posting().deleteInvoice(first));
    ASSERT_TRUE(waitFor([&] { return kindCount(Kind::Doc) == 1; }));
    EXPECT_EQ(list->model()->index(1).data(DocListModel::GuidRole).toString(), other.guid);
    // The header is counted anew after the delete: one document, 3.00 in all.
    EXPECT_TRUE(rows().value(0).contains(QStringLiteral(" 1 3.00"))) << rows().value(0).toStdString();
    await(database->posting().deleteInvoice(other.guid));
    // Once the last document is gone the page goes back to its empty text, so the day's header
    // must not stay behind.
    ASSERT_TRUE(waitFor([&] { return !list->emptyText().isEmpty(); }));
}

// A cash sale's Save closes onto the list at once with every device on: the drawer's pulse, the
// pole's thank-you and the display's end of sale follow it. The drawer's worker is held here, so
// the list shows while its pulse still waits; each device then gets what it always got, and the
// drawer one pulse a sale.
TEST_F(DocListTest, ACashSaleClosesOntoTheListWhileTheDrawerStillWaits)
{
    SerialPty drawer;
    SerialPty pole;
    ASSERT_TRUE(drawer.ok() && pole.ok());
    settings->setInvoiceTiles(false);
    settings->setDrawerMode(QStringLiteral("serial"));
    settings->setDrawerPort(drawer.path());
    settings->setPoleEnabled(true);
    settings->setPolePort(pole.path());
    settings->setCustDispEnabled(true);
    post(20, item, 10, 4); // stock for the sales
    openList(22);
    ASSERT_TRUE(waitFor([&] { return list->days != nullptr; }));
    root()->activateWindow();
    // The keys follow the focus, and a window that is not active would give it to none of its
    // fields.
    ASSERT_TRUE(QTest::qWaitForWindowActive(root()));
    DeviceWorker& worker = scope->devices().worker();
    // The display is one object for the whole process, so sales are counted from where it stands
    // now and not from zero.
    const int salesDone = CustDisplay::instance().salesDone();

    for (int sale = 1; sale <= 2; ++sale) {
        SCOPED_TRACE(sale);
        InvoicePage* editorPage = saleUpToPaid(QStringLiteral("25"));
        ASSERT_NE(editorPage, nullptr) << QApplication::focusWidget();
        // Throws away what the pole received while the sale was rung up, so that only what follows
        // Enter is searched for the thanks.
        pole.drain();
        // The worker is blocked before Enter is pressed, so the pulse cannot slip out ahead of the
        // checks.
        WorkerHold hold(worker);
        // Sent to the window and not to a widget, so the key takes the whole way through the
        // window and the focus.
        QTest::keyClick(root()->windowHandle(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return nav->top() == list && list->isVisible(); }))
            << snack().toStdString();
        // Still blocked at this point, which shows that the page came back without waiting for the
        // worker.
        EXPECT_FALSE(hold.done.isFinished());
        EXPECT_TRUE(drawer.drain().isEmpty()) << "the list shows before the drawer has its pulse";
        EXPECT_EQ(snack(), QStringLiteral("Saved"));

        // The pole thanks with the change, in the bytes of that screen.
        const QString thanks = PoleDisplay::centred(QStringLiteral("THANK YOU"), 20);
        // 25.00 paid on a price of 10.00 leaves 15.00. Six letters, nine spaces and five digits
        // and point fill the line of 20.
        const QString change = QStringLiteral("CHANGE") + QString(9, u' ') + QStringLiteral("15.00");
        QByteArray onPole;
        EXPECT_TRUE(spinUntil([&] {
            // The bytes can arrive in pieces, so they are gathered over the turns and the whole is
            // searched each time.
            onPole += pole.drain();
            return onPole.contains(PoleDisplay::instance().encode(thanks, change, false));
        })) << onPole.toHex().toStdString();
        EXPECT_EQ(PoleDisplay::instance().line1(), thanks);
        EXPECT_EQ(PoleDisplay::instance().line2(), change);
        // The display's cart ends empty, once a sale.
        EXPECT_EQ(CustDisplay::instance().salesDone(), salesDone + sale);
        EXPECT_EQ(CustDisplay::instance().lastCart(), CartSnapshot().toJsonText());

        hold.release();
        EXPECT_EQ(drawer.receive(5), CashDrawer::pulse(0));
        ASSERT_TRUE(spinUntil([&] { return worker.pending() == 0; }));
        // Checked only after the worker has nothing pending, when a second pulse would already
        // have been written.
        EXPECT_TRUE(drawer.drain().isEmpty()) << "one pulse a sale";
        EXPECT_TRUE(snack().isEmpty() || snack() == QStringLiteral("Saved")) << snack().toStdString();
    }
    // Two sales were stored and the next number is 3, so neither Enter saved twice.
    EXPECT_EQ(await(database->posting().nextInvoiceNumber(22)), 3);
}

// The drawer's failure comes after the editor closed, and is shown all the same.
TEST_F(DocListTest, ADrawerThatFailsAfterTheEditorClosedIsStillShown)
{
    settings->setInvoiceTiles(false);
    settings->setDrawerMode(QStringLiteral("serial"));
    // A fresh guid in the name makes a path that no device has, so the opening is bound to fail.
    settings->setDrawerPort(QDir::temp().filePath(QStringLiteral("tavlo-no-such-port-") + db::newGuid()));
    post(20, item, 10, 4);
    openList(22);
    ASSERT_TRUE(waitFor([&] { return list->days != nullptr; }));
    root()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root()));
    InvoicePage* editorPage = saleUpToPaid(QStringLiteral("10"));
    ASSERT_NE(editorPage, nullptr) << QApplication::focusWidget();
    // Turns null when the page is destroyed. The wait below asks for that too, since a page off
    // the top could still be alive to show the message itself.
    QPointer<InvoicePage> gone(editorPage);
    WorkerHold hold(scope->devices().worker());
    QTest::keyClick(root()->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return nav->top() == list && !gone; })) << snack().toStdString();
    hold.release();
    ASSERT_TRUE(spinUntil([&] { return snack().startsWith(QStringLiteral("Could not open the drawer: ")); }))
        << snack().toStdString();
    // A drawer that does not open must not undo the sale: number 1 is used and 2 comes next.
    EXPECT_EQ(await(database->posting().nextInvoiceNumber(22)), 2) << "the sale counts";
}

TEST_F(DocListTest, AReopenedListShowsItsKeptAnswersAtOnce)
{
    postOn(23, at(10, 9), 4);
    postOn(23, at(10, 11), 6);
    postOn(23, at(7, 9), 1);
    openList(23);
    ASSERT_TRUE(waitFor([&] { return kindCount(Kind::Doc) == 2; }));
    const QStringList seen = rows();
    nav->pop();
    // Lets the popped page be destroyed before the pointer is dropped, so the second page cannot
    // borrow anything from the first.
    QCoreApplication::processEvents();
    list = nullptr;

    // The first build, before any stream answered: the kept days and the kept first day.
    holdWorker();
    list = new DocListPage(23, nav);
    nav->push(list);
    list->rebuildNow();
    EXPECT_EQ(rows(), seen);
    EXPECT_EQ(kindCount(Kind::Waiting), 0);
    // Plain addresses, taken while the answers are held, to tell later whether the page kept the
    // same lists or swapped them for equal copies.
    const auto* keptDays = list->days.get();
    const auto* keptDocs = list->docs.begin()->second.get();
    releaseWorker();
    settle();
    EXPECT_EQ(rows(), seen);
    // The live answers equal the kept ones: the shown lists stay the very same.
    EXPECT_EQ(list->days.get(), keptDays);
    EXPECT_EQ(list->docs.begin()->second.get(), keptDocs);
}

TEST_F(DocListTest, ANewDatabaseObjectIsWatchedInsteadOfTheOldOne)
{
    postOn(22, at(10, 9), 4);
    openList(22);
    ASSERT_TRUE(waitFor([&] { return kindCount(Kind::Doc) == 1; }));
    const QStringList before = rows();

    // Declared before the database, so the folder is removed only after the database object is
    // gone.
    QTemporaryDir dir;
    db::AppDatabase other(dir.filePath(QStringLiteral("other.sqlite")));
    await(db::probeOpen(other));
    db::MatsCompanion row;
    row.aNa = QStringLiteral("شاي");
    row.uid = await(other.catalogue().unitIdByName(QStringLiteral("قطعة")));
    const qint64 mid = await(other.catalogue().saveItem(std::move(row), 10, 0, 0));
    // The fixture's item is set aside and replaced by the one in the other file, because postOn()
    // takes the line's item id from it.
    const db::ItemView mine = item;
    item = *await(other.catalogue().itemById(mid));
    const QDateTime day = QDateTime(QDate(2025, 4, 2), QTime(8, 5));
    postOn(22, day, 8, std::nullopt, 1, &other);
    postOn(22, day.addSecs(60), 9, std::nullopt, 1, &other);

    const auto subsBefore = list->docSubs.size();
    scope->setDb(&other);
    // Checked with no wait: the page changes over inside setDb, before any answer from the new
    // file.
    EXPECT_EQ(list->dbObject, &other);
    EXPECT_TRUE(list->docs.empty() || list->docSubs.size() <= subsBefore);
    ASSERT_TRUE(waitFor([&] { return kindCount(Kind::Doc) == 2; })) << rows().join(u'\n').toStdString();
    // The two sales of 8 and 9 add up to 17.00 under a single header.
    EXPECT_TRUE(rows().value(0).startsWith(QStringLiteral("H 2025-04-02 2 17.00")));

    // Writes to the new file show; writes to the old one no longer do.
    postOn(22, day.addSecs(120), 1, std::nullopt, 1, &other);
    ASSERT_TRUE(waitFor([&] { return kindCount(Kind::Doc) == 3; }));
    // The next sale goes to the first database again, so its own item has to be back in place.
    item = mine;
    postOn(22, at(12, 9), 100);
    // There is no event to wait for when nothing should happen, so the page gets time to react and
    // must still show one day.
    settle();
    EXPECT_EQ(kindCount(Kind::Header), 1);

    scope->setDb(database.get());
    // Both days of the first file are back, the 10th and the 12th written meanwhile, and only the
    // newest is open, hence two headers and one document.
    ASSERT_TRUE(waitFor([&] { return kindCount(Kind::Header) == 2 && kindCount(Kind::Doc) == 1; }))
        << rows().join(u'\n').toStdString();
    EXPECT_TRUE(rows().value(0).startsWith(QStringLiteral("H 2025-03-12 1 100.00")));
    nav->pop();
    QCoreApplication::processEvents();
    list = nullptr;
    // Closed last, when the scope points elsewhere and the page that watched it is gone.
    await(other.close());
}

TEST_F(DocListTest, RowsSayWhoAndHowInBothLanguages)
{
    struct Case {
        int type;
        QString locale;
        QDateTime date;
        int howBill;
        QString title;
        QString subtitle;
    };
    // A time of 00:00 is left out of the subtitle: type 20 then reads "Cash" alone, and type 8, a
    // voucher without a way of paying, has nothing to show at all.
    const std::vector<Case> cases {
        { 22, "en", at(10, 9, 5), 1, "Cash customer", "09:05  ·  Cash" },
        { 23, "ar", at(10, 9, 5), 2, "زبون نقدي", "09:05  ·  آجل" },
        { 20, "en", at(10, 0, 0), 1, "Cash supplier", "Cash" },
        { 21, "ar", at(10, 0, 0), 1, "مورد نقدي", "نقدي" },
        { 7, "en", at(10, 16, 45), 0, "Cash supplier", "16:45" },
        { 8, "ar", at(10, 0, 0), 0, "مورد نقدي", "" },
    };
    settings->setLocale(QStringLiteral("ar"));
    // Opened before anything is posted, so the empty text and the button are seen in Arabic first.
    openList(21);
    ASSERT_TRUE(waitFor([&] { return list->days != nullptr; }));
    EXPECT_EQ(list->emptyText(), QStringLiteral("لا نتائج"));
    EXPECT_EQ(list->addButton()->text(), QStringLiteral("إضافة"));
    nav->pop();
    QCoreApplication::processEvents();
    list = nullptr;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The language is set before the page is made, so each case sees a page built in its own
        // language.
        settings->setLocale(c.locale);
        if (c.type == 7 || c.type == 8)
            voucherOn(c.type, c.date, 5);
        else
            postOn(c.type, c.date, 5, std::nullopt, c.howBill);
        openList(c.type);
        ASSERT_TRUE(waitFor([&] { return kindCount(Kind::Doc) == 1; }));
        const QModelIndex doc = list->model()->index(1);
        EXPECT_EQ(doc.data(DocListModel::TitleRole).toString(), c.title);
        EXPECT_EQ(doc.data(DocListModel::SubtitleRole).toString(), c.subtitle);
        EXPECT_EQ(list->layoutDirection(), c.locale == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(list->heldStrip() != nullptr, c.type != 7 && c.type != 8) << "vouchers have no strip";
        EXPECT_FALSE(list->grab().isNull());
        nav->pop();
        QCoreApplication::processEvents();
        list = nullptr;
    }
}

TEST_F(DocListTest, TheStripListsWaitingCartsAndEveryRowOpensItsEditor)
{
    const qint64 t1 = await(database->posting().holdInvoice(22, QString(), QStringLiteral("{}")));
    await(database->posting().holdInvoice(22, QStringLiteral("طاولة 4"), QStringLiteral("{}")));
    await(database->posting().holdInvoice(22, QString(), QStringLiteral("{}")));
    // A held cart of type 20, which must not appear among the three chips of the sales list.
    const qint64 p1 = await(database->posting().holdInvoice(20, QString(), QStringLiteral("{}")));
    const db::InvoiceHead sale = postOn(22, at(10, 9), 4);

    openList(22);
    ASSERT_TRUE(waitFor([&] { return list->heldStrip()->isVisible() && kindCount(Kind::Doc) == 1; }));
    EXPECT_EQ(list->heldStrip()->labelText(), QStringLiteral("Tickets:"));
    // A cart with a label shows it; one without shows a number sign and a number, in a list of
    // sales.
    EXPECT_EQ(list->heldStrip()->chipTexts(),
        (QStringList { QStringLiteral("#1"), QStringLiteral("طاولة 4"), QStringLiteral("#3") }));

    // A chip opens the editor on the cart, a row on its document.
    QTest::mouseClick(list->heldStrip()->chip(t1), Qt::LeftButton);
    auto* editorPage = qobject_cast<InvoicePage*>(nav->top());
    ASSERT_NE(editorPage, nullptr);
    // The editor has taken up the held cart itself, not merely opened as an empty sale.
    EXPECT_EQ(editorPage->state().heldId, t1);
    nav->pop();
    QCoreApplication::processEvents();
    // Rebuilt after coming back, so that the rectangle below is measured on the rows as they stand
    // now.
    list->rebuildNow();
    const QRect r = list->view()->visualRect(list->model()->index(1));
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, r.center());
    editorPage = qobject_cast<InvoicePage*>(nav->top());
    ASSERT_NE(editorPage, nullptr);
    EXPECT_EQ(editorPage->state().guid, sale.guid);
    nav->pop();
    QCoreApplication::processEvents();
    // The first pop closed the editor and this one closes the list, leaving home alone for the
    // next list.
    nav->pop();
    QCoreApplication::processEvents();

    // A held purchase without a label shows when it was made.
    openList(20);
    ASSERT_TRUE(waitFor([&] { return list->heldStrip()->isVisible(); }));
    EXPECT_EQ(list->heldStrip()->labelText(), QStringLiteral("Held:"));
    // Read back from the database, because the expected chip text is the time at which the cart
    // was stored.
    const db::HeldInvoice held = *await(database->posting().heldById(p1));
    EXPECT_EQ(list->heldStrip()->chipTexts(), QStringList { Fmt::dateTime(held.createdAt) });
    nav->pop();
    QCoreApplication::processEvents();

    // Vouchers open the voucher editor on the stored voucher, and a list without carts has no strip.
    const QString voucher = voucherOn(7, at(10, 9), 3);
    openList(7);
    ASSERT_TRUE(waitFor([&] { return kindCount(Kind::Doc) == 1; }));
    list->_editor(voucher);
    auto* voucherPage = qobject_cast<VoucherPage*>(nav->top());
    ASSERT_NE(voucherPage, nullptr);
    // The voucher is loaded after the page opens, so its guid can be compared only once it is
    // there.
    ASSERT_TRUE(waitFor([&] { return voucherPage->state().voucher.has_value(); }));
    EXPECT_EQ(voucherPage->state().voucher->guid, voucher);
    nav->pop();
    QCoreApplication::processEvents();
    nav->pop();
    QCoreApplication::processEvents();
    openList(21);
    ASSERT_TRUE(waitFor([&] { return list->days != nullptr; }));
    // The strip exists for this type but stays hidden, as no cart of type 21 was held.
    EXPECT_FALSE(list->heldStrip()->isVisible());
}

TEST_F(DocListTest, AClosedPageOrOneDestroyedWhileReadingCallsNothing)
{
    postOn(22, at(10, 9), 4);
    // Held before the page is made, so its first reads are surely still out when it is closed.
    holdWorker();
    list = new DocListPage(22, nav);
    nav->push(list);
    QCoreApplication::processEvents();
    nav->pop();
    QCoreApplication::processEvents();
    list = nullptr;
    // The late answers come in now, with nobody left to take them; five turns of the loop give
    // them the chance to do harm.
    releaseWorker();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(snack().isEmpty());
}

TEST_F(DocListTest, ScreenshotsInBothLanguages)
{
    const qint64 ali = party(QStringLiteral("علي الأحمد"));
    // The 9th is the newest day and gets six documents, the others two each. Odd k makes a credit
    // sale to the customer and even k a cash sale, so both kinds of row are in the picture.
    for (int d = 1; d <= 9; ++d)
        for (int k = 0; k < (d == 9 ? 6 : 2); ++k)
            postOn(22, at(d, 8 + k, 5 * k), 10 + d + k, k % 2 ? std::optional<qint64>(ali) : std::nullopt,
                1 + k % 2);
    await(database->posting().holdInvoice(22, QString(), QStringLiteral("{}")));
    await(database->posting().holdInvoice(22, QStringLiteral("طاولة 4"), QStringLiteral("{}")));
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    for (const QString& locale : { QStringLiteral("ar"), QStringLiteral("en") }) {
        settings->setLocale(locale);
        // The direction belongs to the whole application and is set along with the language,
        // before the page is built.
        QGuiApplication::setLayoutDirection(locale == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        for (const QSize size : { QSize(1024, 768), QSize(1920, 1080) }) {
            root()->resize(size);
            nav->resize(size);
            openList(22);
            // Six is the count of the open 9th; waiting for it keeps a half-read list out of the
            // picture.
            ASSERT_TRUE(waitFor([&] { return kindCount(Kind::Doc) == 6; }));
            const QString name = QStringLiteral("%1/doclist-%2-%3x%4.png")
                                     .arg(folder, locale)
                                     .arg(size.width())
                                     .arg(size.height());
            EXPECT_TRUE(list->grab().save(name));
            nav->pop();
            QCoreApplication::processEvents();
            list = nullptr;
        }
    }
    // Put back for the tests that run later in the same process. An ASSERT that fails above would
    // skip this line.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace
} // namespace tavlo::test
