/*
 * Tests the item card from its pure helpers up to the page a user sees. The first tests call
 * itemCardRow, KeptNumber, itemUsesText and UnitRow directly. The rest use a fixture that pushes
 * ItemEditPage onto a Navigator, sets its fields, triggers a save or delete, and compares the
 * page's future with what the database then holds. Page loads and saves finish asynchronously, so
 * the tests let pending work arrive before they read the page, and wait for a dialog before they
 * press its buttons. Several tests change settings or stored rows first, and those changes have to
 * come before the card is opened.
 */
#include "support/screen_input.h"
#include "support/text_order.h"
#include "tavlo/core/text_limits.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/item_card_row.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/controls/short_body.h"
#include "tavlo/ui/invoice/invoice_lines.h"
#include "tavlo/ui/items/item_edit_page.h"
#include "tavlo/ui/items/unit_row.h"
#include "tavlo/ui/pictures/item_picture_strip.h"
#include "tavlo/ui/shell/navigator.h"
#include "ui/page_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWindow>

namespace tavlo::test {
namespace {

// Runs a table of inputs through itemCardRow without a page or a database. Each case starts from
// the same small valid input, changes the fields it is about and checks the columns it names, so a
// failure points at one rule of the mapping.
TEST(ItemCardRow, ColumnsFromInputs)
{
    // One row of the table: set edits the prepared input, tax is handed to itemCardRow beside it,
    // and check looks at the returned companion. The text in what appears in the failure trace.
    struct Case {
        const char* what;
        std::function<void(ItemCardInput&)> set;
        ItemCardTax tax;
        std::function<void(const db::MatsCompanion&)> check;
    };
    const Case cases[] = {
        { "unit 2 without factor is dropped, unit 3 pair kept",
            [](ItemCardInput& in) {
                // The two extra units are judged separately. Unit 2 has id 7 but no factor, so its
                // pair becomes null and 0, while unit 3 with id 8 and factor 12 comes through
                // unchanged.
                in.uid2 = 7;
                in.uid3 = 8;
                in.cu3 = 12;
            },
            {},
            [](const db::MatsCompanion& r) {
                EXPECT_TRUE(r.uid2.isNull());
                EXPECT_EQ(r.cu2.value(), 0.0);
                EXPECT_EQ(r.uid3.value(), 8);
                EXPECT_EQ(r.cu3.value(), 12.0);
            } },
        { "factor without unit is written as no unit and 0", [](ItemCardInput& in) { in.cu2 = 6; }, {},
            [](const db::MatsCompanion& r) {
                EXPECT_TRUE(r.uid2.isNull());
                EXPECT_EQ(r.cu2.value(), 0.0);
            } },
        { "empty tax fields take the settings' rates when tax is on", [](ItemCardInput&) {}, { true, 15, 5 },
            [](const db::MatsCompanion& r) {
                // With { true, 15, 5 } the first rate lands in taxRate and the second in taxRate2.
                // They stand in for fields that were left empty, not for fields that hold a
                // number.
                EXPECT_EQ(r.taxRate.value(), 15.0);
                EXPECT_EQ(r.taxRate2.value(), 5.0);
            } },
        { "empty tax fields are 0 when tax is off", [](ItemCardInput&) {}, { false, 15, 5 },
            [](const db::MatsCompanion& r) {
                EXPECT_EQ(r.taxRate.value(), 0.0);
                EXPECT_EQ(r.taxRate2.value(), 0.0);
            } },
        { "a tax field holding 0 keeps 0",
            [](ItemCardInput& in) {
                // A typed 0 is a value of its own and must not be mistaken for an empty field:
                // even with tax on and rates of 15 and 5, both columns stay 0.
                in.taxSale = 0;
                in.taxBuy = 0;
            },
            { true, 15, 5 },
            [](const db::MatsCompanion& r) {
                EXPECT_EQ(r.taxRate.value(), 0.0);
                EXPECT_EQ(r.taxRate2.value(), 0.0);
            } },
        { "ScaleDigits 7 is clamped to 4", [](ItemCardInput& in) { in.digits = QStringLiteral(" 7 "); }, {},
            [](const db::MatsCompanion& r) { EXPECT_EQ(r.scaleDigits.value(), 4); } },
        { "unreadable decimals are 3", [](ItemCardInput& in) { in.digits = QStringLiteral("x"); }, {},
            [](const db::MatsCompanion& r) { EXPECT_EQ(r.scaleDigits.value(), 3); } },
        { "negative decimals are 0", [](ItemCardInput& in) { in.digits = QStringLiteral("-2"); }, {},
            [](const db::MatsCompanion& r) { EXPECT_EQ(r.scaleDigits.value(), 0); } },
        { "a service is saved with IsMat 11, no scale and no opening",
            [](ItemCardInput& in) {
                // The service flag overrides the two inputs set after it: scale is true and
                // opening is 9, yet the row gets 0 for both. The decimals are not reset and keep
                // the 2 that was entered.
                in.service = true;
                in.scale = true;
                in.opening = 9;
                in.digits = QStringLiteral("2");
            },
            {},
            [](const db::MatsCompanion& r) {
                EXPECT_EQ(r.isMat.value(), 11);
                EXPECT_EQ(r.scaleItem.value(), 0);
                EXPECT_EQ(r.fBalance.value(), 0.0);
                EXPECT_EQ(r.scaleDigits.value(), 2);
            } },
        { "goods with an opening, weighed",
            [](ItemCardInput& in) {
                in.scale = true;
                in.opening = 9;
            },
            {},
            [](const db::MatsCompanion& r) {
                EXPECT_EQ(r.isMat.value(), 1);
                EXPECT_EQ(r.scaleItem.value(), 1);
                EXPECT_EQ(r.fBalance.value(), 9.0);
            } },
        { "per-store openings leave FBalance absent",
            [](ItemCardInput& in) {
                // With openings kept per store, the column is left absent rather than set to 0, so
                // the 9 given here does not reach the row. A test for 0 would miss that
                // difference.
                in.perStore = true;
                in.opening = 9;
            },
            {}, [](const db::MatsCompanion& r) { EXPECT_TRUE(r.fBalance.isAbsent()); } },
        { "names trimmed, attributes ascending, new item without id",
            [](ItemCardInput& in) {
                in.aNa = QStringLiteral("  شاي ");
                in.code = QStringLiteral(" 12 ");
                // The ids arrive as 5, 2 and are compared with the JSON built from 2, 5, so the
                // stored list does not depend on the order in which attributes were picked.
                in.xIds = { 5, 2 };
            },
            {},
            [](const db::MatsCompanion& r) {
                EXPECT_EQ(r.aNa.value(), QStringLiteral("شاي"));
                EXPECT_EQ(r.code.value(), QStringLiteral("12"));
                EXPECT_EQ(r.xCenterList.value(), db::CatalogueDb::xCenterListJson({ 2, 5 }));
                // Absent differs from null here: the row makes no statement about these columns,
                // which the input left unset.
                EXPECT_TRUE(r.mid.isAbsent());
                EXPECT_TRUE(r.guid.isAbsent());
                EXPECT_TRUE(r.unit.isAbsent());
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemCardInput in;
        // The name and decimals are filled before c.set runs, so a case may replace them, as the
        // trimming case does with the name.
        in.aNa = QStringLiteral("a");
        in.digits = QStringLiteral("3");
        c.set(in);
        c.check(itemCardRow(in, c.tax));
    }
}

// KeptNumber remembers both the exact number and the text shown for it. Reading back the same text
// returns the exact number, and other text is parsed. So 1000 / 12 shows as 83.3333 but reads as
// the full quotient, while 83.5 reads as 83.5.
TEST(ItemCardRow, AFieldLeftAloneGivesItsExactValue)
{
    const double price = 1000.0 / 12;
    const KeptNumber kept = KeptNumber::of(price);
    EXPECT_EQ(kept.initialText, QStringLiteral("83.3333"));
    EXPECT_EQ(kept.read(kept.initialText), price);
    EXPECT_EQ(kept.read(QStringLiteral("83.3333")), price);
    EXPECT_EQ(kept.read(QStringLiteral("83.5")), 83.5);
    EXPECT_EQ(kept.read(QString()), std::nullopt);
    // 0.00125 is shown with four decimals as 0.0013. Reading that text must give 0.00125 again, or
    // opening and saving a card would round the stored price.
    EXPECT_EQ(KeptNumber::of(0.00125).read(QStringLiteral("0.0013")), 0.00125);
    // With the second argument true, a zero is shown as an empty field, and that empty field reads
    // as no value rather than as 0.
    const KeptNumber blank = KeptNumber::of(0, true);
    EXPECT_EQ(blank.initialText, QString());
    EXPECT_EQ(blank.read(QString()), std::nullopt);
}

// The uses are listed in a fixed order, whatever the order in the braces: parked is written first
// in the set but comes last in the sentence. The Arabic text joins its parts with the Arabic
// comma.
TEST(ItemCardRow, UsesTextInBothLanguages)
{
    const std::unique_ptr<L> enL = lookupL(QStringLiteral("en"));
    const std::unique_ptr<L> arL = lookupL(QStringLiteral("ar"));
    const L* en = enL.get();
    const L* ar = arL.get();
    const db::ItemUseSet all { db::ItemUse::parked, db::ItemUse::documents, db::ItemUse::opening,
        db::ItemUse::countDraft };
    EXPECT_EQ(itemUsesText(en, all),
        QStringLiteral("it has documents, it has an opening quantity, it is in an open count draft, it is "
                       "on a parked invoice"));
    EXPECT_EQ(itemUsesText(ar, { db::ItemUse::opening, db::ItemUse::parked }),
        QStringLiteral("لها كمية أول المدة، في فاتورة معلّقة"));
}

// The limit is inclusive on the wide side: at 479 the row is broken, at 480 it is on one line.
// Events are processed after each size change so that the layout has caught up before oneLine is
// read.
TEST(UnitRowLayout, BreaksBelow480)
{
    QWidget a, b, c;
    UnitRow row(&a, &b, &c);
    row.resize(479, 80);
    row.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(row.oneLine());
    row.resize(480, 80);
    QCoreApplication::processEvents();
    EXPECT_TRUE(row.oneLine());
    row.setParent(nullptr);
    // The three widgets live on the stack and the row is destroyed before them. A QWidget deletes
    // its children, so they are detached first; otherwise the row would delete objects that were
    // not allocated with new.
    a.setParent(nullptr);
    b.setParent(nullptr);
    c.setParent(nullptr);
}

// Fixture for the page tests. It puts a Navigator with an empty home page into the fixture's root
// window and adds helpers to open a card, to store an item and to read the question of a confirm
// dialog.
class ItemCardTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        home = new QWidget;
        nav = new Navigator(home, root());
        nav->resize(800, 600);
        nav->show();
    }

    // Lets the card's chained loads arrive.
    void settle()
    {
        // Each round waits for an empty database job and then runs the event loop. A load that
        // starts another one when it arrives needs more than one round, hence the repetition.
        for (int i = 0; i < 6; ++i) {
            await(database->run([](db::DbContext&) {}));
            QCoreApplication::processEvents();
        }
    }

    // Opens a card and returns it once its loads have had time to arrive. Pass result to follow
    // how the card ends: it yields the saved item, or no value after a delete. The returned
    // pointer is null if the top page is not an ItemEditPage.
    ItemEditPage* card(ItemEditArgs args, QFuture<std::optional<db::ItemView>>* result = nullptr)
    {
        auto future = ItemEditPage::open(nav, std::move(args));
        if (result)
            *result = future;
        auto* page = qobject_cast<ItemEditPage*>(nav->top());
        settle();
        return page;
    }

    // Stores an item through the catalogue and reads it back by id, so tests start from what the
    // database really holds. The sale price comes back as price4 and the purchase price as price3.
    db::ItemView item(const QString& aNa, const QString& code, double sale, double buy, double opening = 0)
    {
        db::MatsCompanion row;
        row.aNa = aNa;
        row.code = code;
        row.fBalance = opening;
        const qint64 mid = await(database->catalogue().saveItem(std::move(row), sale, buy));
        return *await(database->catalogue().itemById(mid));
    }

    // Gives an empty string when no confirm dialog is found, so a comparison fails with readable
    // text instead of a crash.
    QString confirmText()
    {
        QDialog* asked = dialog(QStringLiteral("confirmDialog"));
        return asked ? asked->findChild<ShortBody*>()->hint()->text() : QString();
    }

    // The bottom page of nav. When it is on top again, the pages pushed by a test are gone.
    QWidget* home = nullptr;
    Navigator* nav = nullptr;
};

// Drives the scan dialog with real clicks and keys. Escape must leave the barcode field as it was;
// Return must put the typed code there without its surrounding spaces.
TEST_F(ItemCardTest, TheBarcodeScanButtonTakesTheCodeTypedIntoTheCodePage)
{
    ItemEditPage* page = card({ std::nullopt, {}, {} });
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(nav->window()));
    auto* code = page->findChild<QLineEdit*>(QStringLiteral("item.code"));
    auto* scan = page->findChild<QToolButton*>(QStringLiteral("item.scan"));
    ASSERT_NE(code, nullptr);
    ASSERT_NE(scan, nullptr);
    code->setText(QStringLiteral("old"));
    struct Case {
        const char* typed;
        Qt::Key end;
        const char* code;
    };
    // The order matters: the Escape case relies on the field still holding "old", which the Return
    // case replaces.
    for (const Case& c : { Case { "6281000000007", Qt::Key_Escape, "old" },
             Case { " 6281000000007 ", Qt::Key_Return, "6281000000007" } }) {
        SCOPED_TRACE(c.typed);
        // Forgets the dialog of the previous round, so that the wait below looks for the one this
        // click opens.
        host.dialogs.clear();
        ASSERT_TRUE(clickAt(scan)) << coveredBy(scan).toStdString();
        ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("scanDialog")) != nullptr; }));
        // The dialog may be deleted when it closes, so a guarded pointer is used, and the wait
        // below accepts either a deleted or a hidden dialog.
        QPointer<QDialog> asked = dialog(QStringLiteral("scanDialog"));
        auto* field = asked->findChild<QLineEdit*>(QStringLiteral("scanField"));
        FakeUiHost::type(field, QString::fromLatin1(c.typed));
        QTest::keyClick(field, c.end);
        ASSERT_TRUE(spinUntil([&] { return asked.isNull() || !asked->isVisible(); }));
        settle();
        EXPECT_EQ(code->text(), QString::fromLatin1(c.code));
    }
}

// The fields show rounded prices, and a save that touches just the name must not write the
// rounding back. The comparisons are exact: price4 has to equal 1000.0 / 12, not 83.3333.
TEST_F(ItemCardTest, ANameChangeKeepsExactPrices)
{
    const db::ItemView stored = item(QStringLiteral("شاي"), QStringLiteral("1"), 1000.0 / 12, 0.00125);
    QFuture<std::optional<db::ItemView>> result;
    ItemEditPage* page = card({ stored, {}, {} }, &result);
    EXPECT_EQ(page->_sale->text(), QStringLiteral("83.3333"));
    page->_aNa->setText(QStringLiteral("شاي أخضر"));
    page->_save();
    const std::optional<db::ItemView> saved = await(result);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->mat.aNa, QStringLiteral("شاي أخضر"));
    EXPECT_EQ(saved->price.price4, 1000.0 / 12);
    EXPECT_EQ(saved->price.price3, 0.00125);
    EXPECT_EQ(saved->price.price1, stored.price.price1);
    EXPECT_EQ(snack(), QStringLiteral("Saved"));
}

// Price1 can differ from the typed purchase price. Saving a new sale price leaves it at 3.5, while
// changing the purchase price from 4 to 6 moves price3 and price1 to 6 together.
TEST_F(ItemCardTest, Price1FollowsOnlyAChangedPurchasePrice)
{
    const db::ItemView stored = item(QStringLiteral("شاي"), QStringLiteral("1"), 10, 4);
    // The cost basis a purchase left behind differs from the typed purchase price.
    await(database->run([mid = stored.mat.mid](db::DbContext& c) {
        c.execute(QStringLiteral("UPDATE tblMatPrices SET Price1 = 3.5 WHERE MID = ?"), { db::SqlValue(mid) },
            { QStringLiteral("tblMatPrices") });
    }));
    // Read again because stored was taken before the update and does not know the 3.5. The card
    // has to start from the current row.
    const db::ItemView before = *await(database->catalogue().itemById(stored.mat.mid));
    ASSERT_EQ(before.price.price1, 3.5);

    QFuture<std::optional<db::ItemView>> first;
    ItemEditPage* page = card({ before, {}, {} }, &first);
    page->_sale->setText(QStringLiteral("12"));
    page->_save();
    std::optional<db::ItemView> saved = await(first);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->price.price4, 12.0);
    EXPECT_EQ(saved->price.price1, 3.5);

    QFuture<std::optional<db::ItemView>> second;
    // Opened from the result of the first save, so the purchase field starts at the unchanged 4
    // and the edit to 6 counts as a change.
    page = card({ *saved, {}, {} }, &second);
    page->_buy->setText(QStringLiteral("6"));
    page->_save();
    saved = await(second);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->price.price3, 6.0);
    EXPECT_EQ(saved->price.price1, 6.0);
}

// Two stored items already share code 555 when a third is saved with it. The question names both.
// Cancelling keeps the card open and writes nothing; confirming on a second attempt stores the
// third item.
TEST_F(ItemCardTest, ASharedBarcodeIsAskedWithTheOtherNames)
{
    item(QStringLiteral("أول"), QStringLiteral("555"), 1, 0);
    item(QStringLiteral("ثان"), QStringLiteral("555"), 1, 0);
    ItemEditArgs args;
    args.code = QStringLiteral("555");
    QFuture<std::optional<db::ItemView>> result;
    ItemEditPage* page = card(args, &result);
    EXPECT_EQ(page->_code->text(), QStringLiteral("555"));
    page->_aNa->setText(QStringLiteral("ثالث"));
    page->_save();
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("confirmDialog")) != nullptr; }));
    EXPECT_EQ(confirmText(), QStringLiteral("Barcode already on: أول، ثان. Save anyway?"));
    press(dialog(QStringLiteral("confirmDialog")), QStringLiteral("cancelButton"));
    settle();
    // Still two items with the code, and the future is unfinished: a cancelled question ends
    // neither the card nor the caller's wait.
    EXPECT_EQ(await(database->catalogue().itemsByCode(QStringLiteral("555"))).size(), 2u);
    EXPECT_FALSE(result.isFinished());

    // Drops the cancelled dialog so that the wait below is for the question raised by the second
    // save.
    host.dialogs.clear();
    page->_save();
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("confirmDialog")) != nullptr; }));
    press(dialog(QStringLiteral("confirmDialog")), QStringLiteral("okButton"));
    ASSERT_TRUE(await(result));
    EXPECT_EQ(await(database->catalogue().itemsByCode(QStringLiteral("555"))).size(), 3u);
}

TEST_F(ItemCardTest, TheArabicBarcodeQuestionAndOwnCodeAsksNothing)
{
    // Set before the card is opened, because both its layout direction and the wording of its
    // question are checked in Arabic.
    settings->setLocale(QStringLiteral("ar"));
    const db::ItemView own = item(QStringLiteral("أول"), QStringLiteral("77"), 1, 0);
    item(QStringLiteral("ثان"), QStringLiteral("78"), 1, 0);
    QFuture<std::optional<db::ItemView>> result;
    ItemEditPage* page = card({ own, {}, {} }, &result);
    EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
    // Its own row is not counted.
    page->_save();
    ASSERT_TRUE(await(result));
    EXPECT_TRUE(host.dialogs.isEmpty());

    // The item is loaded afresh after the save. Changing its code from 77 to 78 now collides with
    // the other item, so this time the question appears and names that item.
    page = card({ *await(database->catalogue().itemById(own.mat.mid)), {}, {} });
    page->_code->setText(QStringLiteral("78"));
    page->_save();
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("confirmDialog")) != nullptr; }));
    EXPECT_EQ(confirmText(), QStringLiteral("الباركود موجود على: ثان. تحفظ رغم ذلك؟"));
}

// A save without a name is refused on the page itself: the message becomes visible and the card
// stays on top.
TEST_F(ItemCardTest, AnEmptyNameStopsTheSave)
{
    ItemEditPage* page = card({});
    page->_save();
    settle();
    EXPECT_EQ(page->nameError()->text(), QStringLiteral("Required"));
    EXPECT_FALSE(page->nameError()->isHidden());
    EXPECT_EQ(nav->top(), page);
}

// An error line under one price field must not push it out of line with its neighbour. The height
// of both inputs is measured before and after a refused save, once with the sale price wrong and
// once with the purchase price.
TEST_F(ItemCardTest, APriceMessageLeavesBothPriceFieldsOnOneLine)
{
    ItemEditPage* page = card({});
    // Positions are mapped to the page, since the inputs may sit in different parent widgets and
    // their own coordinates could not be compared.
    auto top = [page](NumField* field) { return field->input()->mapTo(page, QPoint(0, 0)).y(); };
    ASSERT_EQ(top(page->_sale), top(page->_buy));
    for (NumField* wrong : { page->_sale, page->_buy }) {
        SCOPED_TRACE(wrong->objectName().toStdString());
        const int before = top(wrong);
        wrong->input()->setText(QStringLiteral("1.2.3"));
        // The name is filled in so that the unreadable price is what is wrong with the card.
        page->_aNa->setText(QStringLiteral("شاي"));
        page->_save();
        settle();
        ASSERT_FALSE(wrong->errorLine().isEmpty());
        EXPECT_EQ(top(page->_sale), before);
        EXPECT_EQ(top(page->_buy), before);
        // Emptied so that the next round has just its own field in error.
        wrong->input()->clear();
    }
}

// The key press goes to the sale price input, not to the page, so this proves that the shortcut
// works while a field has the keyboard.
TEST_F(ItemCardTest, CtrlSSavesFromAField)
{
    QFuture<std::optional<db::ItemView>> result;
    ItemEditPage* page = card({}, &result);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(nav->window()));
    page->_aNa->setText(QStringLiteral("شاي"));
    page->_sale->input()->setFocus();
    QTest::keyClick(page->_sale->input(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&result] { return result.isFinished(); }));
    const std::optional<db::ItemView> saved = await(result);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->mat.aNa, QStringLiteral("شاي"));
}

TEST_F(ItemCardTest, ATextBeyondTheLimitIsRefusedAndALongOneIsKeptWhole)
{
    // Ten megabytes pasted into the name of a new item, of one the editor creates for an unknown
    // code, into the English name and into the barcode: the save is refused and says why; back
    // within the limit, the text is saved whole.
    const QString hostile = QString(10 << 20, QChar(0x0628));
    // 3,000 characters are long but within the 4000 named in the messages, whereas 10 << 20 gives
    // 10,485,760.
    const QString longName = QString(3'000, QChar(0x0628));
    enum class Way { Typed, Pasted };
    // fromEditor chooses between a card opened directly and one reached through the invoice lines.
    // field and message are object names of the input and its error label, and text is the wording
    // expected there.
    struct Case {
        const char* what;
        bool fromEditor;
        Way way;
        const char* field;
        const char* message;
        const char* text;
    };
    const Case cases[] = {
        { "pasted into a new card", false, Way::Pasted, "item.aNa", "item.aNa.error",
            "A name holds at most 4000 characters" },
        { "typed past the limit in a new card", false, Way::Typed, "item.aNa", "item.aNa.error",
            "A name holds at most 4000 characters" },
        { "pasted into the editor's new item", true, Way::Pasted, "item.aNa", "item.aNa.error",
            "A name holds at most 4000 characters" },
        { "pasted into the English name", false, Way::Pasted, "item.eNa", "item.eNa.error",
            "A name holds at most 4000 characters" },
        { "pasted into the barcode", false, Way::Pasted, "item.code", "item.code.error",
            "A barcode holds at most 4000 characters" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round uses its own code, L1 to L5, so an item saved earlier does not make the code
        // known to the editor or raise the shared barcode question.
        const QString code = QStringLiteral("L%1").arg(++n);
        InvoiceState state(22);
        state.settings = settings.get();
        state.loading = false;
        // One of these two futures is used per round: result belongs to a card opened directly,
        // added to the invoice lines waiting for their new line.
        QFuture<std::optional<db::ItemView>> result;
        QFuture<void> added;
        ItemEditPage* page = nullptr;
        if (c.fromEditor) {
            auto* screen = new QWidget;
            nav->push(screen);
            auto* lines = new InvoiceLines(state, screen);
            // An unknown code makes the lines ask what to do. Pressing the create button in that
            // dialog pushes the edit page, which carries the code along.
            added = lines->_addByCode(code);
            ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("noItemDialog")) != nullptr; }));
            press(dialog(QStringLiteral("noItemDialog")), QStringLiteral("createItemButton"));
            ASSERT_TRUE(spinUntil([&] { return qobject_cast<ItemEditPage*>(nav->top()) != nullptr; }));
            page = qobject_cast<ItemEditPage*>(nav->top());
            settle();
            host.dialogs.clear();
        } else {
            page = card({ std::nullopt, code, std::nullopt }, &result);
        }
        ASSERT_NE(page, nullptr);
        auto* field = page->findChild<QLineEdit*>(QLatin1String(c.field));
        auto* message = page->findChild<QLabel*>(QLatin1String(c.message));
        ASSERT_NE(field, nullptr);
        ASSERT_NE(message, nullptr);
        if (QLatin1String(c.field) != QLatin1String("item.aNa"))
            page->_aNa->setText(QStringLiteral("اسم"));
        field->setFocus();
        // Selecting everything makes the paste replace what the field holds, such as the barcode
        // the card was opened with.
        field->selectAll();
        if (c.way == Way::Typed) {
            // Fills the field to exactly textFieldMax, which is still allowed, so no message may
            // show yet. The single character typed afterwards is the one that goes over.
            QApplication::clipboard()->setText(QString(textFieldMax, QChar(0x0628)));
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            EXPECT_FALSE(message->isVisibleTo(page)) << "at the limit";
            FakeUiHost::type(field, QStringLiteral("ب"));
        } else {
            QApplication::clipboard()->setText(hostile);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        }
        // The field keeps the overlong text instead of cutting it, which is why the limit has to
        // be checked on saving too.
        EXPECT_TRUE(textTooLong(field->text()));
        EXPECT_TRUE(message->isVisibleTo(page));
        EXPECT_EQ(message->text(), QLatin1String(c.text));

        // Counted before the save, so that a refused save can be shown to have stored no new item.
        const int items = int(await(database->catalogue().allItems()).size());
        page->_save();
        settle();
        EXPECT_EQ(nav->top(), page) << "the save is refused";
        EXPECT_EQ(int(await(database->catalogue().allItems()).size()), items);
        EXPECT_TRUE(message->isVisibleTo(page));

        // Back within the limit, the message goes and the long text is saved whole.
        const QString kept
            = QLatin1String(c.field) == QLatin1String("item.code") ? code + longName : longName;
        // For the barcode the kept text is the round's code plus 3,000 characters, 3,002 in all,
        // which leaves it both unique and within the limit.
        field->setText(kept);
        EXPECT_FALSE(message->isVisibleTo(page));
        page->_save();
        std::optional<db::ItemView> saved;
        if (c.fromEditor) {
            // Here the saved item is read from the invoice line it was added to, since the edit
            // page was opened by the lines and its own future is not at hand.
            await(added);
            ASSERT_EQ(state.lines.size(), 1u);
            saved = state.lines[0].item;
        } else {
            saved = await(result);
        }
        ASSERT_TRUE(saved);
        const QString stored = QLatin1String(c.field) == QLatin1String("item.aNa")
            ? saved->mat.aNa
            : (QLatin1String(c.field) == QLatin1String("item.eNa") ? saved->mat.eNa : saved->mat.code);
        EXPECT_EQ(stored, kept);
        // Waits for the card to close before popping. In the editor round the invoice screen is
        // still on the stack, and the loop below removes it so that the next round starts at home.
        ASSERT_TRUE(
            spinUntil([&] { return nav->top() == home || !qobject_cast<ItemEditPage*>(nav->top()); }));
        while (nav->top() != home)
            nav->pop();
    }
}

TEST_F(ItemCardTest, TheNewUnitDialogRefusesANameBeyondTheTextLimitAndKeepsALongOneWhole)
{
    ItemEditPage* page = card({});
    // The number of units before the dialog is used. It must be unchanged after the refused save
    // and one higher after the accepted one.
    const size_t units = await(database->catalogue().unitsList()).size();
    page->_newUnit(2);
    QDialog* d = dialog(QStringLiteral("newUnitDialog"));
    ASSERT_NE(d, nullptr);
    fill(d, QStringLiteral("newUnitName"), QString(10 << 20, QChar(0x0643)));
    auto* message = d->findChild<QLabel*>(QStringLiteral("newUnitName.error"));
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->isHidden());
    EXPECT_EQ(message->text(), QStringLiteral("A name holds at most 4000 characters"));
    press(d, QStringLiteral("saveButton"));
    settle();
    EXPECT_EQ(d->result(), 0) << "the dialog stays open";
    EXPECT_EQ(await(database->catalogue().unitsList()).size(), units);

    const QString longName(3'000, QChar(0x0643));
    fill(d, QStringLiteral("newUnitName"), longName);
    EXPECT_TRUE(message->isHidden());
    press(d, QStringLiteral("saveButton"));
    // The dialog saves through the database, so the count is polled instead of being read once
    // after the press.
    ASSERT_TRUE(spinUntil([&] { return await(database->catalogue().unitsList()).size() == units + 1; }));
    bool found = false;
    // Compares the whole 3,000 characters, so a name shortened on its way to the database would
    // not be found.
    for (const db::Unit& unit : await(database->catalogue().unitsList()))
        found = found || unit.aNa == longName;
    EXPECT_TRUE(found);
}

// Loading and saving an untouched long name must neither shorten it nor raise the limit message.
TEST_F(ItemCardTest, AStoredLongNameShowsAndSavesWhole)
{
    const QString longName = QString(3'000, QChar(0x0628));
    const db::ItemView stored = item(longName, QStringLiteral("1"), 5, 2);
    QFuture<std::optional<db::ItemView>> result;
    ItemEditPage* page = card({ stored, {}, {} }, &result);
    EXPECT_EQ(page->_aNa->text(), longName);
    EXPECT_FALSE(page->nameError()->isVisibleTo(page));
    page->_save();
    const std::optional<db::ItemView> saved = await(result);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->mat.aNa, longName);
}

// The opening quantity of 5 counts as a use of the item. The delete question is still asked first,
// and the refusal with its reason comes after it is confirmed. The card stays open and the row
// stays unmarked.
TEST_F(ItemCardTest, ARefusedDeleteSaysWhy)
{
    const db::ItemView stored = item(QStringLiteral("شاي"), QStringLiteral("1"), 1, 0, 5);
    ItemEditPage* page = card({ stored, {}, {} });
    page->_delete();
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("confirmDialog")) != nullptr; }));
    EXPECT_EQ(confirmText(), QStringLiteral("Delete this record?"));
    press(dialog(QStringLiteral("confirmDialog")), QStringLiteral("okButton"));
    ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("Cannot delete: it has an opening quantity"));
    EXPECT_EQ(nav->top(), page);
    EXPECT_EQ(await(database->catalogue().itemById(stored.mat.mid))->mat.isDelete, 0);
}

// A successful delete ends the card with no value. The row is marked with isDelete rather than
// removed, so itemById still finds it afterwards.
TEST_F(ItemCardTest, AnUnusedItemIsDeletedAndTheCardCloses)
{
    const db::ItemView stored = item(QStringLiteral("شاي"), QStringLiteral("1"), 1, 0);
    QFuture<std::optional<db::ItemView>> result;
    ItemEditPage* page = card({ stored, {}, {} }, &result);
    page->_delete();
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("confirmDialog")) != nullptr; }));
    press(dialog(QStringLiteral("confirmDialog")), QStringLiteral("okButton"));
    EXPECT_FALSE(await(result).has_value());
    EXPECT_EQ(await(database->catalogue().itemById(stored.mat.mid))->mat.isDelete, 1);
}

// Guards against overwriting stored pictures with a list built before they were known. Until the
// load has answered, changes are refused; afterwards a new list is accepted and saved in its given
// order.
TEST_F(ItemCardTest, PicturesWaitForTheStoredOnes)
{
    const db::ItemView stored = item(QStringLiteral("شاي"), QStringLiteral("1"), 1, 0);
    await(database->catalogue().saveItemPictures(
        stored.mat.mid, { QStringLiteral("QUJD"), QStringLiteral("REVG") }));
    holdWorker();
    // Opened directly instead of through card(), whose settle() waits for a database job and would
    // not return while the worker is held.
    auto future = ItemEditPage::open(nav, { stored, {}, {} });
    auto* page = qobject_cast<ItemEditPage*>(nav->top());
    QCoreApplication::processEvents();
    // The stored pictures have not answered: a change is refused and the area is disabled.
    EXPECT_FALSE(page->_pictureArea->isEnabled());
    EXPECT_FALSE(page->_changePictures({ QStringLiteral("WFla") }));
    releaseWorker();
    settle();
    EXPECT_TRUE(page->_pictureArea->isEnabled());
    // The list equals the stored one, so the change refused above has left nothing behind.
    EXPECT_EQ(page->_pictures, (QStringList { QStringLiteral("QUJD"), QStringLiteral("REVG") }));

    // Drops the first picture, keeps the second and adds a new one, so the check after the save
    // covers removal, order and addition together.
    EXPECT_TRUE(page->_changePictures({ QStringLiteral("REVG"), QStringLiteral("WFla") }));
    page->_save();
    ASSERT_TRUE(await(future));
    EXPECT_EQ(await(database->catalogue().itemPictures(stored.mat.mid)),
        (QStringList { QStringLiteral("REVG"), QStringLiteral("WFla") }));
}

// Both settings are checked on cards opened after the change. A new item takes the default unit if
// the page knows it, and the first unit of its list otherwise. The tax row is shown or hidden with
// the tax setting.
TEST_F(ItemCardTest, NewItemTakesTheDefaultUnitAndTaxRowFollowsTheSetting)
{
    const qint64 box = await(database->catalogue().unitIdByName(QStringLiteral("علبة")));
    settings->setDefaultUnit(box);
    settings->setTaxEnabled(false);
    ItemEditPage* page = card({});
    EXPECT_EQ(page->_uid, box);
    EXPECT_TRUE(page->taxRow()->isHidden());

    // Stands for a default that matches no unit, so the card has to fall back to the front of its
    // unit list.
    settings->setDefaultUnit(999999);
    settings->setTaxEnabled(true);
    page = card({});
    ASSERT_FALSE(page->_units.empty());
    EXPECT_EQ(page->_uid, page->_units.front().uid);
    EXPECT_FALSE(page->taxRow()->isHidden());
}

// With more than one store the single opening field is hidden and _storeOpen holds a field for
// each store, keyed by wid. A store without an opening shows an empty field, not 0.
TEST_F(ItemCardTest, TwoStoresGetOneOpeningFieldEach)
{
    db::StocksCompanion second;
    second.aNa = QStringLiteral("الثاني");
    const qint64 wid = await(database->stock().saveStore(second));
    const db::ItemView stored = item(QStringLiteral("شاي"), QStringLiteral("1"), 1, 0);
    await(database->stock().saveOpenings(stored.mat.mid, { { wid, 2.5 } }));
    QFuture<std::optional<db::ItemView>> result;
    ItemEditPage* page = card({ *await(database->catalogue().itemById(stored.mat.mid)), {}, {} }, &result);
    ASSERT_EQ(page->_stores.size(), 2u);
    EXPECT_TRUE(page->_open->isHidden());
    ASSERT_EQ(page->_storeOpen.size(), 2u);
    EXPECT_EQ(page->_storeOpen.at(wid)->text(), QStringLiteral("2.5"));
    EXPECT_EQ(page->_storeOpen.at(page->_stores.front().wid)->text(), QString());

    // Moves the opening from the second store to the first. Emptying a field removes that store's
    // entry instead of storing 0, and fBalance ends as the new total of 4, not 6.5.
    page->_storeOpen.at(wid)->setText(QString());
    page->_storeOpen.at(page->_stores.front().wid)->setText(QStringLiteral("4"));
    page->_save();
    const std::optional<db::ItemView> saved = await(result);
    ASSERT_TRUE(saved);
    const auto openings = await(database->stock().openingsOf(stored.mat.mid));
    EXPECT_FALSE(openings.contains(wid));
    EXPECT_EQ(saved->mat.fBalance, 4.0);
}

// Follows the whole path from an unknown code in the invoice lines to the finished line: the code
// is already in the card, the save closes it, the item lands in state.lines, and the invoice
// screen is on top again.
TEST_F(ItemCardTest, TheEditorsCreateItemOpensTheRealCard)
{
    InvoiceState state(22);
    state.settings = settings.get();
    state.loading = false;
    auto* screen = new QWidget;
    nav->push(screen);
    auto* lines = new InvoiceLines(state, screen);

    QFuture<void> added = lines->_addByCode(QStringLiteral("555"));
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("noItemDialog")) != nullptr; }));
    press(dialog(QStringLiteral("noItemDialog")), QStringLiteral("createItemButton"));
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<ItemEditPage*>(nav->top()) != nullptr; }));
    auto* page = qobject_cast<ItemEditPage*>(nav->top());
    settle();
    EXPECT_EQ(page->_code->text(), QStringLiteral("555"));
    page->_aNa->setText(QStringLiteral("جديد"));
    page->_sale->setText(QStringLiteral("7"));
    page->_save();
    // Awaited before state.lines is read, because the line is added after the card has returned
    // its item.
    await(added);
    ASSERT_EQ(state.lines.size(), 1u);
    EXPECT_EQ(state.lines[0].item.mat.code, QStringLiteral("555"));
    EXPECT_EQ(nav->top(), screen);
}

// Typing straight after opening must reach the barcode field. For the stored item, 6201 is added
// behind the existing 11 and gives 116201, so focusing the field must not select its text for
// replacement.
TEST_F(ItemCardTest, TheCardOpensWithItsFirstFieldFocusedSoThatTypingFillsIt)
{
    const db::ItemView water = item(QStringLiteral("ماء"), QStringLiteral("11"), 2, 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root()));
    root()->activateWindow();
    // QApplication::focusWidget() reports nothing unless a window of the application has the
    // focus, so the window must be active before the checks below mean anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(root()));
    const struct {
        const char* what;
        ItemEditArgs args;
        QString typed;
    } cases[] = {
        { "a new item", {}, QStringLiteral("6201") },
        { "a stored item", { water, std::nullopt, std::nullopt }, QStringLiteral("116201") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened from a list whose button had the keyboard.
        auto* list = new QPushButton(QStringLiteral("Add"));
        nav->push(list);
        list->setFocus();
        QCoreApplication::processEvents();
        ItemEditPage* page = card(c.args);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), page->_code);
        // A scanner types into whatever has the keyboard: the window's.
        for (const char key : { '6', '2', '0', '1' })
            QTest::keyClick(root()->windowHandle(), key);
        EXPECT_EQ(page->_code->text(), c.typed);
        // Two pops, one for the card and one for the button that stood in for the list.
        nav->pop();
        nav->pop();
        // Carries out pending deleteLater calls now, so that widgets of this round do not linger
        // into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// "Add pictures" is tapped with the barcode field at work: once the file dialog is gone, typing
// (or a scanner) fills the barcode field again, as before the tap.
TEST_F(ItemCardTest, TheKeyboardComesBackToTheFieldThatHadItAfterAddingPictures)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root()));
    root()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root()));
    ItemEditPage* page = card({});
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), page->_code);
    // The page holds the strip under a more general type. The cast gives access to picksDone() and
    // busy(), which tell when the file dialog has been dealt with.
    auto* strip = static_cast<ItemPictureStrip*>(page->_pictureArea);
    auto* add = page->findChild<QPushButton*>(QStringLiteral("pictures.add"));
    ASSERT_NE(add, nullptr);
    // The button is scrolled into view first, since a click at its position would otherwise land
    // outside the visible part of the card.
    page->findChild<QScrollArea*>()->ensureWidgetVisible(add);
    QCoreApplication::processEvents();
    // Remembered so that the wait below needs a dialog opened by this click, not one that was
    // there before.
    const qsizetype before = host.dialogs.size();
    ASSERT_TRUE(clickAt(add)) << coveredBy(add).toStdString();
    ASSERT_TRUE(
        spinUntil([&] { return host.dialogs.size() > before && host.last() && host.last()->isVisible(); }));
    EXPECT_EQ(host.last()->objectName(), QStringLiteral("pictureFilesDialog"));
    QTest::keyClick(host.last(), Qt::Key_Escape);
    // A pick cancelled with Escape counts as done too. Waiting for the strip to be idle makes sure
    // its handling is over before the focus is checked.
    ASSERT_TRUE(spinUntil([&] { return strip->picksDone() == 1 && !strip->busy(); }));
    // The file dialog was a window of its own, so the card's window is made active again before
    // keys are sent to it.
    root()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root()));
    EXPECT_EQ(root()->focusWidget(), page->_code)
        << "the card's window gives the keyboard to the barcode field";
    for (const char key : { '6', '2', '0', '1' })
        QTest::keyClick(root()->windowHandle(), key);
    EXPECT_EQ(page->_code->text(), QStringLiteral("6201"));
}

// A person scrolling the card with the wheel passes over the weight decimals: the card moves and
// the decimals stay, until they have the keyboard.
TEST_F(ItemCardTest, TheWheelScrollsTheCardAndLeavesTheWeightDecimalsAlone)
{
    const db::ItemView cheese = item(QStringLiteral("جبنة"), QStringLiteral("2101"), 12, 9);
    // The low height makes the card taller than its viewport; without a scroll range the wheel
    // could not move anything.
    nav->resize(800, 360);
    ItemEditPage* page = card({ cheese, std::nullopt, std::nullopt });
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(nav->window()));
    // The decimals box is shown for weighed items. The click toggles, so it is made only when the
    // option is still off.
    if (!page->_scale->isChecked())
        page->_scale->click();
    ASSERT_TRUE(spinUntil([&] { return page->_digitsBox->isVisible(); }));
    const int digits = page->_digitsBox->currentIndex();
    ASSERT_EQ(page->_digits, QStringLiteral("3"));

    QScrollArea* area = nullptr;
    // Walks up from the box to the nearest enclosing scroll area, the one that has to move when
    // the box passes the wheel on.
    for (QWidget* w = page->_digitsBox->parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea*>(w);
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the card scrolls at this height";
    // Scrolls the box into view and repeats until it can be reached by the pointer, as the
    // position may still change while the layout settles.
    const auto underPointer = [&] {
        return spinUntil([&] {
            area->ensureWidgetVisible(page->_digitsBox, 0, 0);
            QCoreApplication::processEvents();
            return reachable(page->_digitsBox);
        });
    };
    ASSERT_TRUE(underPointer()) << coveredBy(page->_digitsBox).toStdString();
    // Down the card and back, or up first when the box sits at its end.
    const std::vector<int> turns
        = bar->value() < bar->maximum() ? std::vector<int> { -1, 1 } : std::vector<int> { 1, -1 };
    // A turn of -1 moves the card down and raises the bar's value; 1 moves it up. The first turn
    // is chosen so that there is room to move, and the second goes back.
    for (const int notches : turns) {
        SCOPED_TRACE(notches);
        ASSERT_TRUE(underPointer()) << coveredBy(page->_digitsBox).toStdString();
        const int before = bar->value();
        ASSERT_TRUE(wheelAt(page->_digitsBox, notches));
        EXPECT_EQ(page->_digitsBox->currentIndex(), digits);
        EXPECT_EQ(page->_digits, QStringLiteral("3"));
        EXPECT_FALSE(page->_digitsBox->hasFocus()) << "the wheel does not hand it the keyboard";
        EXPECT_EQ(bar->value() > before, notches < 0)
            << "the card moved: " << before << " -> " << bar->value();
        // Needed beside the check above, which for an upward turn would also pass if the bar had
        // not moved at all.
        EXPECT_NE(bar->value(), before);
    }

    // Given the keyboard (by Tab or a click), the box takes the wheel as its own.
    page->_digitsBox->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(underPointer());
    // With the keyboard in the box the roles swap: one notch down takes the decimals from 3 to 4,
    // and the scroll bar must stay where it was.
    const int held = bar->value();
    ASSERT_TRUE(wheelAt(page->_digitsBox, -1));
    EXPECT_EQ(page->_digitsBox->currentIndex(), digits + 1);
    EXPECT_EQ(page->_digits, QStringLiteral("4"));
    EXPECT_EQ(bar->value(), held);
}

// The entries of the weight decimals read as the digit and a sample of that many decimals, left to
// right in Arabic too: "0  (1.)", not "(.1)".
TEST_F(ItemCardTest, TheWeightDecimalsReadAsTheDigitAndItsSampleInBothDirections)
{
    ItemEditPage* page = card({ std::nullopt, {}, {} });
    ASSERT_NE(page, nullptr);
    const QStringList shown { QStringLiteral("0  (1.)"), QStringLiteral("1  (1.0)"),
        QStringLiteral("2  (1.00)"), QStringLiteral("3  (1.000)"), QStringLiteral("4  (1.0000)") };
    ASSERT_EQ(page->_digitsBox->count(), shown.size());
    for (int d = 0; d < shown.size(); ++d) {
        const QString text = page->_digitsBox->itemText(d);
        SCOPED_TRACE(shown[d].toStdString());
        // The entries contain the invisible marks U+2066 and U+2069, which isolate a left-to-right
        // run. They are removed from a copy for this comparison, since the text with its marks is
        // still needed to measure the drawing.
        EXPECT_EQ(QString(text).remove(QChar(0x2066)).remove(QChar(0x2069)), shown[d]);
        // Index and stored number agree for each entry, so entry 3 stands for three decimals.
        EXPECT_EQ(page->_digitsBox->itemData(d).toInt(), d);
        for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
            const std::vector<double> at = characterCentres(text, direction);
            std::vector<double> drawn;
            // Negative positions are left out as characters without a place in the drawing. The
            // remaining centres must not decrease in string order, which means the entry reads
            // left to right under both layout directions.
            for (const double x : at) {
                if (x >= 0)
                    drawn.push_back(x);
            }
            EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end())) << "reads left to right";
        }
    }
}

} // namespace
} // namespace tavlo::test
