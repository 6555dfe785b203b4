/*
 * Opens the opening stock page on a seeded database and checks how quantities travel between its
 * fields, its Save button and the stored openings. An edit or an import changes just the page,
 * which keeps the item in its list of changes; a save then writes it. The tests therefore read
 * both sides: _controller gives the text of an item's field, openingsIn what the database holds.
 * The page works asynchronously, so the helpers read its counter of ended actions before they
 * start something and wait until it has moved before anything is checked.
 */
#include "ui/page_fixture.h"

#include "quv_ui/src/look.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/schema/stocks_table.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/ui/controls/store_widgets.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/stock_docs/opening_import_dialog.h"
#include "tavlo/ui/stock_docs/opening_rows.h"
#include "tavlo/ui/stock_docs/opening_stock_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace tavlo::test {

namespace {

// Items and stores go straight into the database, past the page, so a test decides what the page
// finds when it loads. A test that runs several cases deletes its page at the end of each round
// and opens a fresh one.
class OpeningStockPageTest : public PageTest {
protected:
    // Returns the id of the new row, which the page knows as the item's mid. The default isMat of
    // 1 makes goods that the page lists; the tests pass 11 for a service, which it leaves out.
    qint64 addItem(const QString& code, const QString& aNa, int isMat = 1, const QString& eNa = {})
    {
        return await(database->run([=](db::DbContext& c) {
            return c.insert(
                QStringLiteral("INSERT INTO tblMats (GUID, Code, ANa, ENa, IsMat) VALUES (?, ?, ?, ?, ?)"),
                { db::newGuid(), code, aNa, eNa, isMat }, { QStringLiteral("tblMats") });
        }));
    }
    // Sets just the name and leaves the other columns to saveStore. The returned id is the one
    // that setOpenings, setStockStore and _switchStore take.
    qint64 addStore(const QString& name)
    {
        db::StocksCompanion row;
        row.aNa = name;
        return await(database->stock().saveStore(row));
    }
    qint64 mainStore() { return await(database->stock().mainStoreId()); }

    // Returns after the first load has ended, so items and fields can be read at once. Settings
    // and openings that a test wants to see in the page have to be stored before this call.
    OpeningStockPage* start()
    {
        auto* page = add<OpeningStockPage>();
        // The height limits how many rows get painted, which the test with 3000 items depends on.
        page->resize(700, 700);
        page->show();
        EXPECT_TRUE(spinUntil([&] { return !page->loading(); }));
        return page;
    }
    // Runs `fn` and waits until the page has ended one more action.
    template <typename F> void acted(OpeningStockPage* page, F fn)
    {
        // Read before fn runs: an action that ends within fn would otherwise be counted already,
        // and the wait would look for one more that never comes.
        const int before = page->actionsDone();
        fn();
        // A fatal assertion leaves just the function it stands in, not the calling test, and needs
        // that function to return void. That is why the helpers that use one hand back no value.
        ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
    }
    void answerConfirm(bool ok)
    {
        // The question opens some time after the action that causes it, so the dialog has to be
        // there before a button in it can be pressed.
        ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("confirmDialog")) != nullptr; }));
        QDialog* question = dialog(QStringLiteral("confirmDialog"));
        press(question, ok ? QStringLiteral("okButton") : QStringLiteral("cancelButton"));
    }
    // Reads the database and not the page. An item without an opening has no key, and value()
    // would give 0 for it, so the tests ask contains() where a missing row matters.
    db::StockDb::StockMap openingsIn(qint64 wid) { return await(database->stock().openingsIn(wid)); }

    // The page's import fed with `bytes`; the summary is answered with `merge` (none: Cancel).
    void importWith(OpeningStockPage* page, const QByteArray& bytes, std::optional<CountMerge> merge,
        const std::function<void(OpeningImportDialog*)>& look = {})
    {
        // Replaces the file choice with a future that is already finished. The bytes are wrapped
        // in an optional, so an empty array still counts as a chosen file and gets as far as the
        // reader.
        page->pickFile = [bytes](const ControlContext&) {
            return QtFuture::makeReadyFuture(std::optional<QByteArray>(bytes));
        };
        // Both numbers are taken before _import because an import can go two ways: it opens a
        // summary and waits for the answer, or it ends without one. The wait below accepts
        // whichever comes first.
        const int dialogs = host.dialogs.size();
        const int before = page->actionsDone();
        page->_import();
        ASSERT_TRUE(spinUntil([&] { return host.dialogs.size() > dialogs || page->actionsDone() > before; }));
        // No new dialog means that the action has ended by itself, so there is nothing to answer
        // and neither merge nor look is used.
        if (host.dialogs.size() == dialogs)
            return;
        auto* summary = qobject_cast<OpeningImportDialog*>(host.last());
        ASSERT_NE(summary, nullptr);
        // The caller's checks run while the summary is still open and unanswered, so they see its
        // labels and buttons as the user would.
        if (look)
            look(summary);
        if (merge) {
            summary->setMerge(*merge);
            summary->importButton()->click();
        } else {
            press(summary, QStringLiteral("cancelButton"));
        }
        // The counter moves when the whole import is over, after the summary's answer, so the
        // caller may read the fields and the snack right away.
        ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
    }
};

TEST_F(OpeningStockPageTest, OpensOnTheConfiguredStoreWithGoodsOnlyAndMakesFieldsOnlyForRowsAskedFor)
{
    const qint64 second = addStore(QStringLiteral("الفرع"));
    const qint64 soap = addItem(QStringLiteral("100"), QStringLiteral("صابون"));
    const qint64 rice = addItem(QStringLiteral("200"), QStringLiteral("أرز"));
    const qint64 repair = addItem(QStringLiteral("300"), QStringLiteral("تصليح"), 11);
    // Each store gets an opening for a different item: soap 4 in the second store, rice 2.5 in the
    // main one. The texts of the fields then show which store's openings were loaded.
    await(database->stock().setOpenings(second, { { soap, 4 } }));
    await(database->stock().setOpenings(mainStore(), { { rice, 2.5 } }));

    // Two settings lead to the main store: 0 and an id that no store has. An existing id is taken
    // as it is.
    const struct {
        qint64 stockStore;
        qint64 expected;
    } cases[] = {
        { 0, mainStore() }, { second, second }, { 9999, mainStore() }, // no such store
    };
    for (const auto& c : cases) {
        settings->setStockStore(c.stockStore);
        OpeningStockPage* page = start();
        EXPECT_EQ(page->store(), c.expected) << c.stockStore;
        EXPECT_EQ(page->storeField()->shownValue(), c.expected);
        EXPECT_FALSE(page->storeField()->isHidden()) << "two stores: the field shows";
        std::vector<qint64> listed;
        for (const db::ItemView& item : page->items())
            listed.push_back(item.mat.mid);
        // Soap was added first and has the lower code, so rice in front shows that the list is
        // sorted by name and not by id or code.
        EXPECT_EQ(listed, (std::vector<qint64> { rice, soap })) << "by name, without the service";
        EXPECT_EQ(std::count(listed.begin(), listed.end(), repair), 0);
        // With the second store open soap shows 4 and rice is empty; with the main store it is the
        // other way round, rice 2.5 and soap empty.
        EXPECT_EQ(page->_controller(soap), c.expected == second ? QStringLiteral("4") : QString());
        EXPECT_EQ(page->_controller(rice), c.expected == second ? QString() : QStringLiteral("2.5"));
        EXPECT_EQ(page->saveButton()->text(), QStringLiteral("Save"));
        EXPECT_EQ(page->appBar()->title(), QStringLiteral("Opening stock"));
        delete page;
    }

    // A missing quantity and 0 both give an empty text, so a field without an opening looks the
    // same as one set to zero. Thousands get a comma, and decimals are rounded to four places:
    // 0.12345 becomes 0.1235.
    const struct {
        std::optional<double> quantity;
        const char* text;
    } texts[]
        = { { std::nullopt, "" }, { 0.0, "" }, { 7.0, "7" }, { 1500.0, "1,500" }, { 0.12345, "0.1235" } };
    for (const auto& t : texts)
        EXPECT_EQ(OpeningStockPage::_text(t.quantity), QString::fromUtf8(t.text));
}

TEST_F(OpeningStockPageTest, AShopOfManyItemsOpensWithFieldsOnlyForTheRowsOnScreen)
{
    // One transaction spares a commit for each of the 3000 rows. IsMat is left to the column's
    // default, which the page takes as goods, as the item count below shows.
    await(database->transaction([](db::DbContext& c) {
        for (int i = 0; i < 3000; ++i) {
            c.insert(QStringLiteral("INSERT INTO tblMats (GUID, Code, ANa) VALUES (?, ?, ?)"),
                { db::newGuid(), QString::number(10000 + i), QStringLiteral("مادة %1").arg(i) },
                { QStringLiteral("tblMats") });
        }
    }));
    OpeningStockPage* page = start();
    ASSERT_EQ(page->itemCount(), 3000);
    EXPECT_EQ(page->rows()->rowCount(), 3000);
    // Painting happens in the event loop, so pending events are handled before the counter is
    // read. A count above 0 proves that rows were painted, without which the upper bound would say
    // nothing.
    QCoreApplication::processEvents();
    EXPECT_GT(page->fieldsMade(), 0);
    EXPECT_LT(page->fieldsMade(), 100) << "only the rows painted ask for their text";
    EXPECT_TRUE(page->list()->findChildren<QLineEdit*>(QStringLiteral("opening.editor")).isEmpty());

    // The row being edited gets the one editor; typing into it is an edit of its item.
    const QModelIndex third = page->rows()->index(2);
    // Making a row current is enough to open its editor; before this the list holds none, however
    // many rows it has.
    page->list()->setCurrentIndex(third);
    const auto editors = page->list()->findChildren<QLineEdit*>(QStringLiteral("opening.editor"));
    ASSERT_EQ(editors.size(), 1);
    // The editor drops characters that cannot belong to a quantity: of 12-a.5 the minus and the
    // letter go, and 12.5 is left.
    FakeUiHost::type(editors.front(), QStringLiteral("12-a.5"));
    EXPECT_EQ(editors.front()->text(), QStringLiteral("12.5")) << "no minus, no letters";
    // The rows are sorted by name, so the model is asked which item sits in the third row instead
    // of counting on the order of the inserts.
    const qint64 mid = page->rows()->index(2).data(OpeningRows::midRole).toLongLong();
    EXPECT_EQ(page->changed(), (std::vector<qint64> { mid }));
    EXPECT_EQ(page->_controller(mid), QStringLiteral("12.5"));
    EXPECT_EQ(page->saveButton()->text(), QStringLiteral("Save (1)"));
}

TEST_F(OpeningStockPageTest, SaveWritesOnlyReadableChangedValuesThatDiffer)
{
    const qint64 soap = addItem(QStringLiteral("100"), QStringLiteral("صابون"));
    const qint64 rice = addItem(QStringLiteral("200"), QStringLiteral("أرز"));
    const qint64 wid = mainStore();
    await(database->stock().setOpenings(wid, { { soap, 7 }, { rice, 3 } }));

    // The outcomes fall into three groups. An empty text or 0 removes the opening row. A readable
    // new number replaces the 7. Text that cannot be read, or the same number again, writes
    // nothing and leaves the item among the changes. A comma is read as a thousands separator, so
    // 1,500 gives 1500, while 1,5 has no full group of three digits and is refused.
    const struct {
        const char* name;
        const char* soapText;
        const char* snack;
        std::optional<double> soapAfter; // none: no opening row
        bool changesKept;
    } cases[] = {
        { "cleared field deletes the opening", "", "Opening stock saved for 1 item", std::nullopt, false },
        { "the same value again", "7", "Nothing changed", 7.0, true },
        { "a thousands group", "1,500", "Opening stock saved for 1 item", 1500.0, false },
        { "a decimal comma", "1,5", "Invalid number", 7.0, true },
        { "not a number", "abc", "Invalid number", 7.0, true },
        { "below zero", "-2", "Invalid number", 7.0, true },
        { "zero deletes too", "0", "Opening stock saved for 1 item", std::nullopt, false },
        { "Arabic digits", "١٢", "Opening stock saved for 1 item", 12.0, false },
    };
    for (const auto& c : cases) {
        // An earlier case may have deleted or replaced soap's opening, so both are written again
        // before the page loads them.
        await(database->stock().setOpenings(wid, { { soap, 7 }, { rice, 3 } }));
        OpeningStockPage* page = start();
        // Calls the page directly and not through the row's editor, whose filter would remove
        // letters and the minus. This way abc and -2 reach the save and its own check.
        page->_edit(soap, QString::fromUtf8(c.soapText));
        // Even the text 7, equal to the stored value, counts as a change here; the comparison with
        // the stored value comes with the save.
        EXPECT_EQ(page->saveButton()->text(), QStringLiteral("Save (1)")) << c.name;
        acted(page, [&] { page->_save(); });
        EXPECT_FALSE(page->saving()) << c.name;
        EXPECT_EQ(snack(), QString::fromUtf8(c.snack)) << c.name;
        const auto stored = openingsIn(wid);
        // The optional keeps a missing row apart from a stored 0, which value() alone would not
        // do.
        EXPECT_EQ(
            stored.contains(soap) ? std::optional<double>(stored.value(soap)) : std::nullopt, c.soapAfter)
            << c.name;
        EXPECT_EQ(stored.value(rice), 3.0) << c.name << ": the other item is left alone";
        EXPECT_EQ(page->changed().size(), c.changesKept ? 1u : 0u) << c.name;
        EXPECT_EQ(
            page->saveButton()->text(), c.changesKept ? QStringLiteral("Save (1)") : QStringLiteral("Save"))
            << c.name;
        // After a successful save the field shows the stored number in the page's own format,
        // whatever was typed: Arabic digits for twelve come back as 12, and a typed 0 leaves the
        // field empty.
        if (!c.changesKept) {
            EXPECT_EQ(page->_controller(soap), OpeningStockPage::_text(c.soapAfter)) << c.name;
        }
        delete page;
    }
}

TEST_F(OpeningStockPageTest, SwitchingTheStoreOrLeavingWithChangesAsksFirst)
{
    const qint64 soap = addItem(QStringLiteral("100"), QStringLiteral("صابون"));
    const qint64 second = addStore(QStringLiteral("الفرع"));
    const qint64 wid = mainStore();
    await(database->stock().setOpenings(second, { { soap, 9 } }));
    // The page sits in a navigator here, because leaving it has to bring the page below back to
    // the top.
    auto* home = new QWidget;
    auto* nav = new Navigator(home, root());
    nav->resize(700, 700);
    nav->show();
    auto* page = new OpeningStockPage(nav);
    nav->push(page);
    ASSERT_TRUE(spinUntil([&] { return !page->loading(); }));

    // Without changes the switch needs no question.
    acted(page, [&] { page->_switchStore(second); });
    EXPECT_EQ(page->store(), second);
    // Soap has an opening of 9 in the second store and none in the main one, so the 9, and the
    // empty field after the switch back, show that each switch loads the openings of its store.
    EXPECT_EQ(page->_controller(soap), QStringLiteral("9"));
    acted(page, [&] { page->_switchStore(wid); });
    EXPECT_EQ(page->_controller(soap), QString());

    page->_edit(soap, QStringLiteral("5"));
    const int asked = host.dialogs.size();
    // Chosen in the store field, cancelled: the edits and the store stay, and so does the field.
    QComboBox* combo = page->storeField()->combo();
    acted(page, [&] {
        const int at = combo->findData(QVariant::fromValue(second));
        // Qt sends activated just for a choice made by the user, not for setCurrentIndex, so the
        // signal is emitted by hand to act as a pick in the list.
        combo->setCurrentIndex(at);
        emit combo->activated(at);
        // The labels have to be read while the question is open, hence a wait of its own before
        // answerConfirm, which closes the dialog.
        ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("confirmDialog")) != nullptr; }));
        QStringList asking;
        for (auto* label : dialog(QStringLiteral("confirmDialog"))->findChildren<QLabel*>())
            asking << label->text();
        EXPECT_TRUE(asking.contains(QStringLiteral("Leave without saving the changes?")))
            << asking.join(u'|').toStdString();
        answerConfirm(false);
    });
    // Exactly one question: setting the field back to the main store after the cancel must not
    // count as another switch and ask again.
    EXPECT_EQ(host.dialogs.size(), asked + 1);
    EXPECT_EQ(page->store(), wid);
    EXPECT_EQ(page->storeField()->shownValue(), wid);
    EXPECT_EQ(page->_controller(soap), QStringLiteral("5"));
    EXPECT_EQ(page->changed().size(), 1u);

    // The back action, cancelled, stays; confirmed, leaves.
    acted(page, [&] {
        page->appBar()->backPressed();
        answerConfirm(false);
    });
    EXPECT_EQ(nav->top(), page);
    // Once the leave is confirmed the page is destroyed, so its action counter can no longer be
    // read. The QPointer turns null at that moment and gives the wait something to look at.
    QPointer<OpeningStockPage> alive(page);
    page->appBar()->backPressed();
    answerConfirm(true);
    ASSERT_TRUE(spinUntil([&] { return alive.isNull(); }));
    EXPECT_EQ(nav->top(), home);
    EXPECT_EQ(openingsIn(wid).contains(soap), false) << "nothing was written";

    // Without changes the back action leaves at once.
    auto* again = new OpeningStockPage(nav);
    nav->push(again);
    ASSERT_TRUE(spinUntil([&] { return !again->loading(); }));
    const int before = host.dialogs.size();
    // There is no wait after this call: without changes the page has to be gone from the top by
    // the time backPressed returns.
    again->appBar()->backPressed();
    EXPECT_EQ(nav->top(), home);
    EXPECT_EQ(host.dialogs.size(), before);
    delete nav;
}

TEST_F(OpeningStockPageTest, AnImportFillsTheFieldsFromTheFileAloneAndWritesNothing)
{
    const qint64 soap = addItem(QStringLiteral("100"), QStringLiteral("صابون"));
    const qint64 rice = addItem(QStringLiteral("200"), QStringLiteral("أرز"));
    addItem(QStringLiteral("300"), QStringLiteral("تصليح"), 11);
    const qint64 wid = mainStore();
    await(database->stock().setOpenings(wid, { { soap, 10 } }));
    // The header is row 1, so 300 stands in row 5 and 999 in row 6. Of the five data rows the two
    // for 100 and the one for 200 make two ready items; the service 300 and the unknown 999 are
    // skipped.
    const QByteArray file("Barcode,Quantity\n100,2\n200,0.33333\n100,3\n300,4\n999,1\n");

    // Code 100 stands in the file with 2 and then with 3: sum gives 5, last gives 3. The stored 10
    // is replaced and not added to, otherwise the fields would show 15 and 13.
    const struct {
        CountMerge merge;
        const char* soap;
    } cases[] = { { CountMerge::sum, "5" }, { CountMerge::last, "3" } };
    for (const auto& c : cases) {
        OpeningStockPage* page = start();
        importWith(page, file, c.merge, [](OpeningImportDialog* summary) {
            EXPECT_NE(summary->findChild<QPushButton*>(QStringLiteral("openingImport.sum")), nullptr);
            EXPECT_EQ(summary->findChild<QLabel*>(QStringLiteral("openingImport.summary"))->text(),
                QStringLiteral("5 rows · 2 ready · 2 skipped"));
            QStringList issues;
            for (auto* label : summary->findChildren<QLabel*>(QStringLiteral("openingImport.issue")))
                issues << label->text();
            EXPECT_EQ(issues,
                (QStringList { QStringLiteral("Row 5: 300 no item has this barcode"),
                    QStringLiteral("Row 6: 999 no item has this barcode") }))
                << "a service is not among the page's items";
            EXPECT_TRUE(summary->importButton()->isEnabled());
        });
        EXPECT_EQ(page->_controller(soap), QString::fromUtf8(c.soap)) << "the field's 10 takes no part";
        // The file's 0.33333 is cut to the four decimals that the fields show.
        EXPECT_EQ(page->_controller(rice), QStringLiteral("0.3333"));
        EXPECT_EQ(page->changed(), (std::vector<qint64> { soap, rice }));
        EXPECT_EQ(snack(), QStringLiteral("Quantities of 2 items filled in. Review, save"));
        EXPECT_EQ(openingsIn(wid).value(soap), 10.0) << "nothing is written before Save";
        delete page;
    }

    // Without repeats there is no choice; a cancelled summary, an unreadable or empty file change
    // nothing.
    OpeningStockPage* page = start();
    // An edit by hand comes first, so that the cancelled and the failed imports below have
    // something they could wrongly overwrite or drop.
    page->_edit(rice, QStringLiteral("8"));
    // One line, so no code repeats and none is skipped: the summary offers neither the choice
    // between sum and last nor a list of skipped rows.
    importWith(page, QByteArray("100,6\n"), std::nullopt, [](OpeningImportDialog* summary) {
        EXPECT_EQ(summary->findChild<QPushButton*>(QStringLiteral("openingImport.sum")), nullptr);
        EXPECT_EQ(summary->findChild<QLabel*>(QStringLiteral("openingImport.skipped")), nullptr);
    });
    const struct {
        QByteArray bytes;
        const char* snack;
    } failures[] = {
        { QByteArray::fromHex("D035018740FC383C"), "Old .xls or password-protected: resave as .xlsx" },
        { QByteArray("PK\x03\x04garbage"), "Can't read this file: choose .xlsx or .csv" },
        { QByteArray(""), "No rows found in this file" },
    };
    for (const auto& f : failures) {
        importWith(page, f.bytes, CountMerge::sum);
        EXPECT_EQ(snack(), QString::fromUtf8(f.snack));
    }
    // Soap still shows its stored 10 and not the 6 of the cancelled file, and rice is still the
    // one change.
    EXPECT_EQ(page->_controller(soap), QStringLiteral("10"));
    EXPECT_EQ(page->_controller(rice), QStringLiteral("8"));
    EXPECT_EQ(page->changed(), (std::vector<qint64> { rice }));

    // Only lines make Import possible.
    importWith(page, QByteArray("999,1\n"), std::nullopt,
        [](OpeningImportDialog* summary) { EXPECT_FALSE(summary->importButton()->isEnabled()); });
}

TEST_F(OpeningStockPageTest, AFailedWriteReachesTheErrorBarAndKeepsTheChangesForAnotherSave)
{
    const qint64 soap = addItem(QStringLiteral("100"), QStringLiteral("صابون"));
    const qint64 wid = mainStore();
    OpeningStockPage* page = start();
    // The text 6 is valid, so the save gets as far as the database and fails there. Soap has no
    // opening yet, so saving it needs an insert, which is what the trigger refuses. A TEMP trigger
    // lives in its own connection and leaves the schema of the database file alone.
    await(database->run([](db::DbContext& c) {
        c.execute(QStringLiteral("CREATE TEMP TRIGGER refuseOpenings BEFORE INSERT ON tblMatBalance "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }));
    page->_edit(soap, QStringLiteral("6"));
    acted(page, [&] { page->_save(); });
    // A failed save has to end the saving state and enable the button again, or the user could not
    // try a second time.
    EXPECT_FALSE(page->saving());
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_EQ(ErrorReport::problems().size(), 1);
    EXPECT_EQ(page->changed(), (std::vector<qint64> { soap }));
    EXPECT_EQ(page->_controller(soap), QStringLiteral("6"));
    EXPECT_FALSE(openingsIn(wid).contains(soap));

    await(database->run([](db::DbContext& c) { c.execute(QStringLiteral("DROP TRIGGER refuseOpenings")); }));
    // The same edit is saved again without being typed anew, which works because the failure left
    // it among the changes.
    acted(page, [&] { page->_save(); });
    EXPECT_EQ(openingsIn(wid).value(soap), 6.0);
    EXPECT_TRUE(page->changed().empty());
}

TEST_F(OpeningStockPageTest, APageClosedWhileItsReadsWaitChangesNothing)
{
    addItem(QStringLiteral("100"), QStringLiteral("صابون"));
    // Holding comes before the page is made, so its reads are still waiting when it is deleted.
    // Their results then arrive for a page that no longer exists, which must cause no error.
    holdWorker();
    auto* page = add<OpeningStockPage>();
    page->show();
    delete page;
    releaseWorker();
    // Success here means that nothing happens, so there is no condition to wait for; the event
    // loop just runs for a short fixed time.
    spinFor(50);
    EXPECT_TRUE(ErrorReport::problems().isEmpty());
}

TEST_F(OpeningStockPageTest, TheSearchListsItemsByNameEnglishNameOrCodeInAnyCase)
{
    addItem(QStringLiteral("AB-100"), QStringLiteral("صابون"), 1, QStringLiteral("Soap"));
    addItem(QStringLiteral("200"), QStringLiteral("أرز"), 1, QStringLiteral("Rice"));
    OpeningStockPage* page = start();
    // Spaces around the search are ignored, as is the case of letters, and a match may lie
    // anywhere in the text: o finds Soap but not Rice, and ab-1 finds the code AB-100.
    const struct {
        const char* search;
        int rows;
    } cases[] = { { "", 2 }, { "  soAP ", 1 }, { "ab-1", 1 }, { "أرز", 1 }, { "o", 1 }, { "zzz", 0 } };
    for (const auto& c : cases) {
        page->searchField()->setText(QString::fromUtf8(c.search));
        EXPECT_EQ(page->rows()->rowCount(), c.rows) << c.search;
    }
}

TEST_F(OpeningStockPageTest, TheSettingsPageOpensIt)
{
    // The settings page is the bottom page of the navigator, so the page it opens comes on top and
    // can be recognised by its objectName.
    auto* settingsPage = new SettingsPage(LockLevel::admin, root());
    auto* nav = new Navigator(settingsPage, root());
    nav->show();
    press(settingsPage, QStringLiteral("settings.openingStock"));
    ASSERT_TRUE(spinUntil([&] { return nav->top()->objectName() == QLatin1String("openingStockPage"); }));
    delete nav;
}

} // namespace

} // namespace tavlo::test
