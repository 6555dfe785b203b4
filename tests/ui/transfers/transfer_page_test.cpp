/*
 * Checks moving stock between two stores, from the plain calculation rules up to the page that
 * edits one transfer. The first tests need no fixture: they feed hand-built rows and lines to the
 * status, need and quantity functions. The page tests open a transfer page on a navigator, call
 * its underscored methods directly and await the futures these return. They then read the outcome
 * from the snack text, the number of dialogs, the navigator depth or the stock in the database.
 * Several of them count on 10 pieces of an item in the main store at the start.
 */
#include "ui/transfers/transfer_fixture.h"

#include "quv_ui/src/look.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/documents/transfer_line.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/short_body.h"
#include "tavlo/ui/controls/store_widgets.h"
#include "tavlo/ui/transfers/transfer_sheet.h"
#include "tavlo/ui/transfers/transfer_status.h"

#include <QComboBox>
#include <QLabel>

namespace tavlo::test {

namespace {

// Sets just the two fields that the status depends on in these cases; the others keep the defaults
// of db::Transfer.
db::Transfer transferRow(qint64 twoStage, qint64 isPending)
{
    db::Transfer t;
    t.twoStage = twoStage;
    t.isPending = isPending;
    return t;
}

TEST(TransferStatus, TextAndBackgroundFollowTheModeAndThePendingFlag)
{
    const std::unique_ptr<L> en = lookupL(QStringLiteral("en"));
    const std::unique_ptr<L> ar = lookupL(QStringLiteral("ar"));
    struct Case {
        qint64 twoStage, isPending;
        const char16_t* english;
        const char16_t* arabic;
        bool highlighted;
    };
    // The mode outranks the flag: at twoStage 0 a pending 1 still reads "Done". A twoStage of 2
    // behaves like 1, while isPending counts as pending at 1 but not at 2.
    const Case cases[] = {
        { 0, 0, u"Done", u"تمت", false },
        { 0, 1, u"Done", u"تمت", false },
        { 1, 1, u"On the way", u"في الطريق", true },
        { 1, 0, u"Received", u"مستلمة", false },
        { 2, 1, u"On the way", u"في الطريق", true },
        { 1, 2, u"Received", u"مستلمة", false },
    };
    // The colour of a finished one-stage row is the baseline, so the test proves that pending rows
    // stand out from it without pinning any colour value.
    const QColor neutral = transferStatusColour(transferRow(0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.twoStage << "/" << c.isPending);
        const db::Transfer t = transferRow(c.twoStage, c.isPending);
        EXPECT_EQ(transferStatus(*en, t), QString::fromUtf16(c.english));
        EXPECT_EQ(transferStatus(*ar, t), QString::fromUtf16(c.arabic));
        EXPECT_EQ(transferStatusColour(t) != neutral, c.highlighted);
    }
}

// Lines of one item merge into one need in base units: 2 pieces plus 1 box of 12 give 14 for item
// 7. Needs keep the order in which the items first appear, so item 7 comes before item 3 despite
// the larger id.
TEST(TransferLines, NeedsSumPerItemInFirstLineOrderAndTheCheckAllowsLessThanABillionth)
{
    db::ItemView x;
    x.mat.mid = 7;
    x.mat.aNa = QStringLiteral("x");
    db::ItemView y;
    y.mat.mid = 3;
    y.mat.aNa = QStringLiteral("y");
    const db::UnitOption base { 1, std::nullopt, QStringLiteral("قطعة"), 1.0, 0 };
    const db::UnitOption box { 2, std::nullopt, QStringLiteral("علبة"), 12.0, 0 };
    // The first line names no unit and its "2" counts as 2 base units; the last one passes box, so
    // its "1" counts as 12.
    std::vector<TransferLine> lines {
        TransferLine(x, { base, box }, QStringLiteral("2")),
        TransferLine(y, { base }, QStringLiteral("1.5")),
        TransferLine(x, { base, box }, QStringLiteral("1"), box),
    };
    const std::vector<TransferNeed> needs = transferNeeds(lines);
    ASSERT_EQ(needs.size(), 2u);
    EXPECT_EQ(needs[0].mid, 7);
    EXPECT_EQ(needs[0].needed, 14.0);
    EXPECT_EQ(needs[0].name, QStringLiteral("x"));
    EXPECT_EQ(needs[1].mid, 3);
    EXPECT_EQ(needs[1].needed, 1.5);
    // input() hands over the quantity already in base units, 1 × 12 = 12, with unit 2 and factor
    // 12 beside it. Whoever reads it must not multiply by the factor again.
    EXPECT_EQ(lines[2].input().qty, 12.0);
    EXPECT_EQ(lines[2].input().unit, 2);
    EXPECT_EQ(lines[2].input().factor, 12.0);

    struct Case {
        double available, needed;
        bool negative;
    };
    // The tolerance absorbs rounding in summed quantities: 5e-10 too much passes, 2e-9 too much
    // does not. A stock already at -1 is reported even when nothing is needed, because what would
    // remain is still below zero.
    const Case checks[] = {
        { 10, 10, false },
        { 10, 10 + 5e-10, false },
        { 10, 10 + 2e-9, true },
        { 0, 0.5, true },
        { -1, 0, true },
    };
    for (const Case& c : checks)
        EXPECT_EQ(transferGoesNegative(c.available, c.needed), c.negative) << c.available << " " << c.needed;

    // Text that does not parse counts as 0.
    EXPECT_EQ(TransferLine(x, { base }, QStringLiteral("abc")).baseQty(), 0.0);
}

// The text of a quantity holds four decimals, so 1.23454 is shown as 1.2345. keep() stores the
// exact value beside that text, and baseQty() returns it as long as text and unit are the kept
// ones; otherwise it parses the text and multiplies by the factor of the unit.
TEST(TransferLines, AKeptQuantityStaysExactUntilItsTextOrUnitChanges)
{
    db::ItemView x;
    x.mat.mid = 1;
    const db::UnitOption base { 1, std::nullopt, QString(), 1.0, 0 };
    const db::UnitOption box { 2, std::nullopt, QString(), 12.0, 0 };
    TransferLine line(x, { base, box }, QString(), base);
    line.keep(transferQtyText(1.23454, 1.0), 1.23454);
    EXPECT_EQ(line.qty, QStringLiteral("1.2345"));
    EXPECT_EQ(line.baseQty(), 1.23454);
    line.qty = QStringLiteral("1.2346");
    EXPECT_EQ(line.baseQty(), 1.2346);
    // Typing the shown text back brings the exact value back too: what counts is whether the text
    // matches, not whether it was ever edited.
    line.qty = QStringLiteral("1.2345");
    EXPECT_EQ(line.baseQty(), 1.23454);
    // The kept value belongs to the base unit. Under box the text is parsed afresh, giving 1.2345
    // × 12 = 14.814 and not 1.23454 × 12.
    line.unit = box;
    EXPECT_DOUBLE_EQ(line.baseQty(), 1.2345 * 12);
}

class TransferPageTest : public TransferTest { };

// No GUID and a GUID that matches no transfer lead to the same page: unsaved, editable, with the
// delete action hidden.
TEST_F(TransferPageTest, ANewTransferStartsFromTheMainStoreToTheNextStore)
{
    for (const std::optional<QString>& guid :
        { std::optional<QString>(), std::optional<QString>(QStringLiteral("nope")) }) {
        TransferPage* page = open(guid);
        EXPECT_FALSE(page->_saved);
        EXPECT_EQ(page->_from, main);
        EXPECT_EQ(page->_to, branch);
        EXPECT_TRUE(page->_editable());
        EXPECT_EQ(page->appBar()->title(), QStringLiteral("New transfer"));
        EXPECT_EQ(page->deleteAction()->isVisibleTo(page), false);
        ASSERT_NE(page->saveButton(), nullptr);
        EXPECT_TRUE(page->saveButton()->isEnabled());
        EXPECT_EQ(page->twoStoresHint(), nullptr);
        nav->pop();
    }
    // "stockStore" naming a live store is the source.
    settings->setStockStore(branch);
    TransferPage* page = open();
    EXPECT_EQ(page->_from, branch);
    // With branch as the source the target becomes main, so the page still starts with two
    // different stores.
    EXPECT_EQ(page->_to, main);
}

// Marking branch as deleted leaves main as the one live store. The page then shows main on both
// sides, and the disabled button rather than a message after the press keeps such a transfer from
// being saved.
TEST_F(TransferPageTest, WithOneStoreTheHintShowsAndSaveIsOff)
{
    await(database->transaction([this](db::DbContext& c) {
        c.execute(QStringLiteral("UPDATE tblStocks SET IsDelete = 1 WHERE WID = ?"), { branch },
            { QStringLiteral("tblStocks") });
    }));
    TransferPage* page = open();
    ASSERT_NE(page->twoStoresHint(), nullptr);
    EXPECT_EQ(
        page->twoStoresHint()->text(), QStringLiteral("A transfer needs two stores: Settings → Stores"));
    EXPECT_FALSE(page->saveButton()->isEnabled());
    EXPECT_EQ(page->fromField()->shownValue(), main);
    EXPECT_EQ(page->toField()->shownValue(), main);
}

// Picking an item is refused, raises an existing line by 1 or appends a new line. The line raised
// has to be in the base unit, since 1 more in a line of boxes would mean a whole box and not one
// piece.
TEST_F(TransferPageTest, AddingRefusesServicesAndRaisesABaseUnitLine)
{
    // The value 11 in isMat is what makes _addItem treat this item as a service.
    const qint64 service = addItem(QStringLiteral("خدمة"), [](db::MatsCompanion& row) { row.isMat = 11; });
    TransferPage* page = open();
    await(page->_addItem(item(service)));
    EXPECT_EQ(snack(), QStringLiteral("A service has no stock to move"));
    EXPECT_TRUE(page->_lines.empty());

    await(page->_addItem(item(a)));
    ASSERT_EQ(page->_lines.size(), 1u);
    EXPECT_EQ(page->_lines[0].qty, QStringLiteral("1"));
    EXPECT_EQ(page->_lines[0].unit.index, 1);
    ASSERT_EQ(page->_lines[0].options.size(), 2u);
    EXPECT_EQ(page->lineTexts(), QStringList { stockText(&scope->l(), 10, false, 3) });

    await(page->_addItem(item(a)));
    ASSERT_EQ(page->_lines.size(), 1u);
    EXPECT_EQ(page->_lines[0].qty, QStringLiteral("2"));

    // A line in the larger unit is not raised: picking again while it is the only one adds a line.
    page->_setUnit(0, 2);
    // Text that is no number marks this line: it still reads "abc" at the end, which shows that
    // both later picks left it alone while the new line went from 1 to 2.
    page->_setQty(0, QStringLiteral("abc"));
    await(page->_addItem(item(a)));
    ASSERT_EQ(page->_lines.size(), 2u);
    EXPECT_EQ(page->_lines[1].unit.index, 1);
    await(page->_addItem(item(a)));
    ASSERT_EQ(page->_lines.size(), 2u);
    EXPECT_EQ(page->_lines[1].qty, QStringLiteral("2"));
    EXPECT_EQ(page->_lines[0].qty, QStringLiteral("abc"));
}

TEST_F(TransferPageTest, SaveChecksTheStoresAndTheLines)
{
    TransferPage* page = open();
    // The page has no lines yet, so getting the store message also proves that the stores are
    // checked before the lines. A target equal to the source and a missing target are answered
    // alike.
    page->_to = main;
    await(page->_save());
    EXPECT_EQ(snack(), QStringLiteral("Choose two different stores"));
    page->_to.reset();
    await(page->_save());
    EXPECT_EQ(snack(), QStringLiteral("Choose two different stores"));

    page->_to = branch;
    await(page->_addItem(item(a)));
    await(page->_addItem(item(b)));
    // Zero, a negative number, a non-number and an empty text all leave the first line without a
    // usable quantity. The second line is at 0 as well, so nothing remains to be saved.
    for (const char* text : { "0", "-2", "x", "" }) {
        page->_setQty(0, QString::fromLatin1(text));
        page->_setQty(1, QStringLiteral("0"));
        await(page->_save());
        EXPECT_EQ(snack(), QStringLiteral("Add at least one line")) << text;
    }
    EXPECT_EQ(await(database->stock().transferLines(QStringLiteral("x"))).size(), 0u);
    // Depth 2 is the root with the transfer page on it: a refused save leaves the page open.
    EXPECT_EQ(nav->depth(), 2);

    // A line left at 0 is dropped; the others are saved in order.
    page->_setQty(0, QStringLiteral("3"));
    page->_note = QStringLiteral("  للفرع  ");
    await(page->_save());
    ASSERT_TRUE(closed());
    // Sending 3 of 10 leaves 7 in main and puts 3 in branch. The second item keeps its 10 because
    // its line stayed at 0.
    EXPECT_EQ(stock(a, main), 7.0);
    EXPECT_EQ(stock(a, branch), 3.0);
    EXPECT_EQ(stock(b, main), 10.0);
}

// The question depends on the sum of both lines in base units: 1 + 12 = 13 against a stock of 10
// asks, while 10.0000000005 is over by 5e-10 and stays within the tolerance. Answering Cancel must
// leave both the stock and the page as they were.
TEST_F(TransferPageTest, TwoLinesOfOneItemAreSummedForTheStockQuestion)
{
    struct Case {
        const char* what;
        QString base;
        QString boxes;
        bool asks;
    };
    // 10 in stock: 10 exactly asks nothing; 1 piece and 1 box of 12 together do.
    const Case cases[] = {
        { "short together", QStringLiteral("1"), QStringLiteral("1"), true },
        { "short by less than a billionth", QStringLiteral("10.0000000005"), QStringLiteral("0"), false },
        { "equal to the stock", QStringLiteral("10"), QStringLiteral("0"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each saving case starts from 10 in the main store.
        const double opening = await(database->stock().openingsIn(main)).value(a);
        // Raises the opening by whatever is missing from 10. After a round that sent everything
        // the stock is about 0, so the opening grows by about 10; after the cancelled round it
        // stays the same.
        await(database->stock().setOpenings(main, { { a, opening + 10.0 - stock(a, main) } }));
        ASSERT_NEAR(stock(a, main), 10.0, 1e-12);
        TransferPage* page = open();
        await(page->_addItem(item(a)));
        page->_setQty(0, c.base);
        // The line is copied because a second _addItem would raise the existing base-unit line
        // instead of adding another one.
        page->_lines.push_back(page->_lines[0]);
        page->_setUnit(1, 2);
        page->_setQty(1, c.boxes);
        const qsizetype shown = host.dialogs.size();
        // The future is kept and awaited only after the answer: the save waits for the dialog, so
        // awaiting it here would not return in the asking case.
        QFuture<void> saving = page->_save();
        if (c.asks) {
            QDialog* question = dialogAfter(shown);
            ASSERT_NE(question, nullptr);
            ASSERT_NE(question->findChild<ShortBody*>(), nullptr);
            EXPECT_EQ(question->findChild<ShortBody*>()->hint()->text(),
                QStringLiteral("Stock will go negative for: مادة أ"));
            answer(question, false);
            await(saving);
            EXPECT_EQ(nav->depth(), 2) << "nothing saved after Cancel";
            EXPECT_EQ(stock(a, main), 10.0);
            // The cancelled save left its page open, so it is popped by hand; the saving rounds
            // close theirs.
            nav->pop();
        } else {
            await(saving);
            EXPECT_EQ(host.dialogs.size(), shown);
            ASSERT_TRUE(closed());
            // Not an exact comparison, since the second case sends 5e-10 more than there is and
            // ends slightly below zero.
            EXPECT_NEAR(stock(a, main), 0.0, 1e-9);
        }
    }
}

// A stored transfer has already taken its quantity out of the source store. While it can be
// edited, the page adds that quantity back, 0 + 10 = 10, so that saving it unchanged does not look
// like a shortage. This applies to the store it was sent from, not to another one chosen later.
TEST_F(TransferPageTest, TheSentQuantityIsAddedBackOnlyWhenEditableFromTheSameSource)
{
    const qint64 third = addStore(QStringLiteral("الثالث"));
    const QString oneStage = send({ { .mid = a, .qty = 10.0 } }, false, main, branch);
    ASSERT_EQ(stock(a, main), 0.0);

    TransferPage* page = open(oneStage);
    EXPECT_EQ(page->_stock.at(a), 10.0);
    EXPECT_EQ(page->lineTexts(), QStringList { stockText(&scope->l(), 10, false, 3) });
    // A refresh must start again from the database figure: the result stays 10 and does not grow
    // to 20.
    await(page->_refreshStock());
    EXPECT_EQ(page->_stock.at(a), 10.0);
    // The third store was not the source, so its stock shows as a plain 0; going back to main
    // gives 10 again. _setFrom hands back nothing to await here, so the test spins until the new
    // figure arrives.
    page->_setFrom(third);
    ASSERT_TRUE(spinUntil([&] { return page->_stock.count(a) && page->_stock.at(a) == 0.0; }));
    page->_setFrom(main);
    ASSERT_TRUE(spinUntil([&] { return page->_stock.at(a) == 10.0; }));
    // Saving the same 10 again asks nothing.
    const qsizetype shown = host.dialogs.size();
    await(page->_save());
    EXPECT_EQ(host.dialogs.size(), shown);
    ASSERT_TRUE(closed());
    // The save replaces the earlier movement instead of adding to it: main stays at 0 and does not
    // fall to -10, and branch holds 10, not 20.
    EXPECT_EQ(stock(a, main), 0.0);
    EXPECT_EQ(stock(a, branch), 10.0);

    // A two-stage transfer partly received is no longer editable: nothing is added back.
    await(database->stock().setOpenings(main, { { b, 10.0 } }));
    const QString twoStage = send({ { .mid = b, .qty = 10.0 } }, true, main, branch);
    await(database->stock().receiveTransfer(twoStage, { { 0, 4.0 } }, QDateTime::currentDateTime()));
    page = open(twoStage);
    EXPECT_FALSE(page->_editable());
    EXPECT_EQ(page->_stock.at(b), 0.0);
    EXPECT_EQ(page->saveButton(), nullptr);
    EXPECT_TRUE(page->deleteAction()->isVisibleTo(page));
}

// The receipt arrives after the page was loaded, so the page still takes itself for editable and
// the refusal has to come out of the save. The quantity typed in between must survive it.
TEST_F(TransferPageTest, ASaveRefusedAfterAReceiptKeepsTheEdits)
{
    const QString guid = send({ { .mid = a, .qty = 5.0 } }, true, main, branch);
    TransferPage* page = open(guid);
    ASSERT_TRUE(page->_editable());
    EXPECT_EQ(page->saveButton()->text(), QStringLiteral("Save"));
    EXPECT_EQ(page->_lines[0].qty, QStringLiteral("5"));
    await(database->stock().receiveTransfer(guid, { { 0, 1.0 } }, QDateTime::currentDateTime()));
    page->_setQty(0, QStringLiteral("4"));
    await(page->_save());
    EXPECT_EQ(snack(), QStringLiteral("Partly received: cannot be changed, only deleted"));
    EXPECT_EQ(nav->depth(), 2);
    // A refusal has to release the page again: _busy is off and the button can be pressed.
    EXPECT_FALSE(page->_busy);
    EXPECT_EQ(page->_lines[0].qty, QStringLiteral("4"));
    ASSERT_NE(page->saveButton(), nullptr);
    EXPECT_TRUE(page->saveButton()->isEnabled());
}

// Opening and saving without an edit must not round the stored quantity to its text: 1.23454 is
// shown as 1.2345 and written back whole. The two-stage transfer also stays pending.
TEST_F(TransferPageTest, AReopenedQuantityLeftAloneSavesItsExactValue)
{
    await(database->stock().setOpenings(main, { { a, 10.0 } }));
    const QString guid = send({ { .mid = a, .qty = 1.23454 } }, true, main, branch);
    TransferPage* page = open(guid);
    EXPECT_EQ(page->_lines[0].qty, QStringLiteral("1.2345"));
    await(page->_save());
    ASSERT_TRUE(closed());
    EXPECT_EQ(lines(guid)[0].sent, 1.23454);
    EXPECT_EQ(head(guid).isPending, 1);
}

TEST_F(TransferPageTest, ASavedTransferFromADeletedStoreStillShowsItsName)
{
    const qint64 gone = addStore(QStringLiteral("المحذوف"));
    await(database->stock().setOpenings(gone, { { a, 5.0 } }));
    const QString guid = send({ { .mid = a, .qty = 5.0 } }, false, gone, branch);
    await(database->transaction([gone](db::DbContext& c) {
        c.execute(QStringLiteral("UPDATE tblStocks SET IsDelete = 1 WHERE WID = ?"), { gone },
            { QStringLiteral("tblStocks") });
    }));
    TransferPage* page = open(guid);
    EXPECT_EQ(page->fromField()->shownValue(), gone);
    EXPECT_EQ(page->fromField()->combo()->currentText(), QStringLiteral("المحذوف"));
    // The deleted store is the last entry of the page's list, which is how the source field can
    // still show its name.
    EXPECT_EQ(page->_stores.back().wid, gone);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Transfer #") + QString::number(head(guid).rNo));
}

// The same transfer is tried twice, so the cancelled round must leave it undeleted for the second
// one. Deleting undoes the movement: main goes from 6 back to 10.
TEST_F(TransferPageTest, DeleteAsksThenRemovesTheTransferAndCloses)
{
    const QString guid = send({ { .mid = a, .qty = 4.0 } }, false, main, branch);
    for (const bool ok : { false, true }) {
        TransferPage* page = open(guid);
        const qsizetype shown = host.dialogs.size();
        QFuture<void> deleting = page->_delete();
        answer(dialogAfter(shown), ok);
        await(deleting);
        if (!ok) {
            EXPECT_EQ(head(guid).isDelete, 0);
            nav->pop();
            continue;
        }
        ASSERT_TRUE(closed());
        EXPECT_EQ(head(guid).isDelete, 1);
        EXPECT_EQ(stock(a, main), 10.0);
    }
}

// The sheet prints quantities in the unit of each line: 24 sent at a factor of 12 prints as 2, and
// the 12 received as 1. The received column belongs to two-stage transfers.
TEST_F(TransferPageTest, ThePrintedSheetListsTheSavedLines)
{
    const QString two
        = send({ { .mid = a, .qty = 24.0, .unit = 2, .factor = 12.0 }, { .mid = b, .qty = 3.0 } }, true, main,
            branch);
    await(database->stock().receiveTransfer(two, { { 0, 12.0 } }, QDateTime::currentDateTime()));
    const QString one = send({ { .mid = b, .qty = 2.0 } }, false, main, branch);
    const std::map<qint64, db::Store> stores = await(database->stock().storeMap());
    const std::unique_ptr<L> ar = lookupL(QStringLiteral("ar"));

    const ReportTable sheet = transferTable(scope->l(), head(two), lines(two), stores);
    EXPECT_EQ(sheet.title, QStringLiteral("Transfer #") + QString::number(head(two).rNo));
    EXPECT_EQ(sheet.subtitle,
        QStringLiteral("2024-03-10  ·  ") + stores.at(main).aNa + QStringLiteral(" → ")
            + stores.at(branch).aNa);
    EXPECT_EQ(sheet.headers, (QStringList { "Barcode", "Name", "Sent", "Received" }));
    // Widths and the numeric flags run parallel to the headers, one entry per column; a new column
    // needs an entry in all three.
    EXPECT_EQ(sheet.widths, (QList<double> { 2, 5, 1.5, 1.5 }));
    EXPECT_EQ(sheet.numeric, (QList<bool> { false, false, true, true }));
    ASSERT_EQ(sheet.rows.size(), 2);
    EXPECT_EQ(
        sheet.rows[0], (QStringList { QStringLiteral("C-مادة أ"), QStringLiteral("مادة أ"), "2", "1" }));
    EXPECT_EQ(
        sheet.rows[1], (QStringList { QStringLiteral("C-مادة ب"), QStringLiteral("مادة ب"), "3", "0" }));
    EXPECT_EQ(sheet.csvRows, sheet.rows);
    EXPECT_FALSE(sheet.footer);

    // The note is set on a copy in memory, which is enough because transferTable works from the
    // row it is given. The note ends the subtitle, and in Arabic the arrow points the other way.
    db::Transfer noted = head(one);
    noted.rDoc = QStringLiteral("ملاحظة");
    const ReportTable oneStage = transferTable(*ar, noted, lines(one), stores);
    EXPECT_EQ(oneStage.headers.size(), 3);
    EXPECT_EQ(oneStage.title, QStringLiteral("مناقلة #") + QString::number(noted.rNo));
    EXPECT_TRUE(oneStage.subtitle.endsWith(
        QStringLiteral(" ← ") + stores.at(branch).aNa + QStringLiteral("  ·  ملاحظة")));

    TransferPage* page = open(two);
    // The page builds its table from what it loaded itself; it must equal the sheet made straight
    // from the database rows.
    ASSERT_TRUE(page->_table());
    EXPECT_EQ(page->_table()->rows, sheet.rows);
}

} // namespace

} // namespace tavlo::test
