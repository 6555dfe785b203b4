/*
 * Tests how lines get onto an invoice, by tile, typed code, scale label, search and weighing, and
 * how the state works out prices, tax and stock for them. A case calls `open` for a fresh state
 * and then `lines()`, which builds the line operations over that state at first use, so the order
 * matters. Adding a line reads the database and returns a future, which most cases await before
 * they look at `state`. The `openers` hooks are replaced where a window would otherwise have to
 * answer.
 */
#include "devices/device_fakes.h"
#include "invoice_fixture.h"

#include "tavlo/core/format.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/l10n/app_localizations.h"

#include <QLabel>

namespace tavlo::test {
namespace {

// Holds the item, label and weighing helpers. `asked` records what each faked weighing was given,
// so a case can also tell that none took place.
class InvoiceLinesTest : public InvoiceTest {
protected:
    // An item with a second unit of `factor` base units, its sale price, cost and second-unit price.
    db::ItemView packedItem(double price4, double price3, double factor, double unit2Price)
    {
        db::MatsCompanion row;
        row.aNa = QStringLiteral("علبة");
        row.code = QStringLiteral("box");
        row.uid = await(database->catalogue().unitIdByName(QStringLiteral("قطعة")));
        row.uid2 = await(database->catalogue().unitIdByName(QStringLiteral("كرتونة")));
        row.cu2 = factor;
        // The sale price goes before the cost here. A `unit2Price` of 0 means the second unit has
        // no price of its own.
        return saveItem(std::move(row), price4, price3, unit2Price);
    }

    // Mode 1 reads the value as a weight with three decimals, any other argument as a whole price.
    // In 2012345012504 the code is 12345 and the value 01250, which is 1.250 as a weight; the last
    // digit belongs to neither.
    void labelMode(int mode)
    {
        settings->setScaleMode(QStringLiteral("label"));
        // The two ready-made layouts: prefix 2, code 5 digits from 2, value 5 digits from 7.
        settings->setScalePatterns(mode == 1 ? QStringLiteral(R"([{"prefix":"2","mode":1,"decimals":3}])")
                                             : QStringLiteral(R"([{"prefix":"2","mode":2,"decimals":0}])"));
    }

    // The weights the fake weighing hands out, in turn; none once they are used up.
    void weighWith(std::vector<double> weights)
    {
        // Shared because the hook outlives this call and must use up the same list each time it
        // runs.
        auto left = std::make_shared<std::vector<double>>(std::move(weights));
        lines().openers.weightFor = [this, left](const ControlContext&, const db::ItemView&,
                                        const QString& sym, const QString& unit, double price, double rate) {
            asked.push_back({ sym, unit, price, rate });
            // An empty answer stands for a weighing the user cancelled.
            if (left->empty())
                return QtFuture::makeReadyFuture(std::optional<Weighed>());
            const double w = left->front();
            left->erase(left->begin());
            // Hands the asked price back unchanged, so a price on the line still comes from the
            // line operations.
            return QtFuture::makeReadyFuture(std::optional<Weighed>(Weighed { w, price }));
        };
    }

    // The symbol, unit name, price and rate that one weighing was called with.
    struct Asked {
        QString sym;
        QString unit;
        double price;
        double rate;
    };
    std::vector<Asked> asked;
};

// A tap raises an existing line only when the item is counted and that line is in the base unit.
// Weighed items get a line per weighing, since each pack has its own weight, and a line in packs
// cannot absorb single pieces.
TEST_F(InvoiceLinesTest, RepeatedCountedItemsMergeWeighedItemsAndOtherUnitsDoNot)
{
    settings->setTaxEnabled(true);
    InvoiceState& s = open(22);
    db::MatsCompanion taxed;
    taxed.aNa = QStringLiteral("صابون");
    taxed.code = QStringLiteral("111");
    taxed.uid = await(database->catalogue().unitIdByName(QStringLiteral("قطعة")));
    taxed.taxRate = 15.0;
    // The second rate differs from the first so that the check below can tell the sale side from
    // the purchase side.
    taxed.taxRate2 = 5.0;
    const db::ItemView soap = saveItem(std::move(taxed), 10);
    const db::ItemView cheese = saveItem(QStringLiteral("جبنة"), QStringLiteral("222"), 2500, true);

    for (int i = 0; i < 3; ++i)
        await(lines().tapTile(soap));
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].qty, 3.0);
    EXPECT_EQ(s.lines[0].unitNo, 1);
    EXPECT_EQ(s.lines[0].cu, 1.0);
    EXPECT_EQ(s.lines[0].unitName, QStringLiteral("قطعة"));
    EXPECT_EQ(s.lines[0].price, 10.0);
    EXPECT_EQ(s.lines[0].taxRate, 15.0) << "the sale rate";
    EXPECT_FALSE(s.lines[0].disPct);
    EXPECT_EQ(s.lines[0].disAmt, 0.0);
    EXPECT_FALSE(s.lines[0].lnGuid);
    // Each tap sends the focus back to the code field, including the two that only raised the
    // quantity.
    EXPECT_EQ(focusRequests, 3);

    // Two weights for three taps: the third tap finds the list empty and acts as a cancelled
    // weighing.
    weighWith({ 0.75, 1.2 });
    await(lines().tapTile(cheese));
    await(lines().tapTile(cheese));
    ASSERT_EQ(s.lines.size(), 3u);
    EXPECT_EQ(s.lines[1].qty, 0.75);
    EXPECT_EQ(s.lines[2].qty, 1.2);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].unit, QStringLiteral("كغ"));
    EXPECT_EQ(asked[0].price, 2500.0);
    EXPECT_EQ(asked[0].sym, QStringLiteral("ل.س"));
    // A cancelled weighing adds nothing, and the focus still goes back.
    await(lines().tapTile(cheese));
    EXPECT_EQ(s.lines.size(), 3u);
    // Three taps on the counted item and three on the weighed one, the cancelled tap included.
    EXPECT_EQ(focusRequests, 6);

    // The only line of an item in its second unit is not merged into.
    const db::ItemView box = packedItem(2, 1, 12, 20);
    // Put in by hand as one pack of 12 at 20, so that the item's only line is not in its base
    // unit.
    s.lines.emplace_back(box, 2, 12.0, box.mat.uid2, QStringLiteral("كرتونة"), 1, 20, 0);
    await(lines()._addItem(box));
    // The order is now soap, two weighed lines, the pack line and the new base-unit line at index
    // 4.
    ASSERT_EQ(s.lines.size(), 5u);
    EXPECT_EQ(s.lines[4].unitNo, 1);
    EXPECT_EQ(s.lines[4].qty, 1.0);
    // From then on the base-unit line takes the repeats.
    await(lines()._addItem(box));
    EXPECT_EQ(s.lines.size(), 5u);
    EXPECT_EQ(s.lines[4].qty, 2.0);
    EXPECT_EQ(s.lines[3].qty, 1.0);

    // A given quantity always starts a line of its own, at the given price.
    await(lines()._addItem(soap, 9.5, 2.0));
    ASSERT_EQ(s.lines.size(), 6u);
    EXPECT_EQ(s.lines[5].qty, 2.0);
    EXPECT_EQ(s.lines[5].price, 9.5);
    // A later tap raises the first base-unit line of the item, not the newest.
    await(lines().tapTile(soap));
    // The first line goes from 3 to 4, while the one with a given quantity keeps its 2.
    EXPECT_EQ(s.lines[0].qty, 4.0);
    EXPECT_EQ(s.lines[5].qty, 2.0);
    EXPECT_EQ(s.unitCache.count(soap.mat.mid), 1u);
}

// The field may hold a half-typed search when a tile is tapped. It is cleared so that this text is
// not taken as the start of the next code.
TEST_F(InvoiceLinesTest, TapOnATileEmptiesTheCodeField)
{
    InvoiceState& s = open(22);
    const db::ItemView soap = saveItem(QStringLiteral("صابون"), QStringLiteral("111"), 10);
    s.codeCtl = QStringLiteral("صا");
    const int before = changes;
    await(lines().tapTile(soap));
    EXPECT_EQ(s.codeCtl, QString());
    EXPECT_EQ(changes, before + 2) << "the new line, then the emptied field";
    EXPECT_EQ(focusRequests, 1);
}

// Purchase types 20 and 21 start from the cost, sale types 22 and 23 from the sale price, and both
// are divided by the document's rate and rounded to two decimals.
TEST_F(InvoiceLinesTest, PricesFollowTheDocumentTypeAndRate)
{
    // The pack price of 110000 is not 12 * 10000 = 120000, so a price derived from the factor
    // would show up as wrong.
    const db::ItemView box = packedItem(10000, 4.5, 12, 110000);
    const std::vector<db::UnitOption> units = await(database->catalogue().unitOptions(box));
    ASSERT_EQ(units.size(), 2u);
    struct Case {
        int type;
        double rate;
        int unit;
        double price;
    };
    // Worked through: 4.5 * 12 = 54 for a purchased pack, and 54 / 2 = 27 at rate 2. For a sale,
    // 10000 / 1500 = 6.666..., which rounds to 6.67.
    const std::vector<Case> cases = {
        { 20, 1, 1, 4.5 }, { 20, 1, 2, 54 }, // the cost times the factor
        { 21, 1, 2, 54 }, { 22, 1, 1, 10000 }, { 22, 1, 2, 110000 }, // the unit's own sale price
        { 23, 1, 2, 110000 }, { 22, 1500, 1, 6.67 }, // 10000 / 1500 rounded
        { 20, 2, 2, 27 }, { 22, 0, 1, 10000 }, // a rate that is not above 0 counts as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " rate " << c.rate << " unit " << c.unit);
        InvoiceState& s = open(c.type);
        s.rate = c.rate;
        // Unit numbers start at 1 and the options at 0, hence the subtraction.
        EXPECT_DOUBLE_EQ(s.priceFor(box, units[size_t(c.unit - 1)]), c.price);
    }
    // A second unit without its own price is the sale price times the factor.
    const db::ItemView plain = packedItem(3, 1, 6, 0);
    InvoiceState& sale = open(22);
    // With no pack price, 3 * 6 = 18.
    EXPECT_DOUBLE_EQ(sale.priceFor(plain, await(database->catalogue().unitOptions(plain))[1]), 18);

    // Tiles show the sale price over the rate whatever the type.
    InvoiceState& purchase = open(20);
    purchase.rate = 1500;
    // A purchase line would start from the cost of 4.5; the tile still shows 10000 / 1500.
    EXPECT_DOUBLE_EQ(purchase.tilePrice(box), 6.67);
}

// With tax switched off the item's own rates are ignored. Switched on, returns use the rate of
// their side: 21 goes with 20, and 23 with 22.
TEST_F(InvoiceLinesTest, TaxRateOfANewLineFollowsTheSettingAndTheSide)
{
    db::ItemView item = handItem(1, QStringLiteral("مادة"), 10);
    item.mat.taxRate = 15;
    item.mat.taxRate2 = 5;
    for (int type : { 20, 21, 22, 23 })
        EXPECT_EQ(open(type).rateFor(item), 0.0) << "tax off, type " << type;
    settings->setTaxEnabled(true);
    EXPECT_EQ(open(20).rateFor(item), 5.0);
    EXPECT_EQ(open(21).rateFor(item), 5.0);
    EXPECT_EQ(open(22).rateFor(item), 15.0);
    EXPECT_EQ(open(23).rateFor(item), 15.0);
}

// Quantities are multiplied by the line's factor before they are added or compared with stock, so
// lines in different units can be summed.
TEST_F(InvoiceLinesTest, StockFiguresAreInBaseUnits)
{
    for (int type : { 21, 22, 33, 122 })
        EXPECT_TRUE(InvoiceState::takesOut(type)) << type;
    for (int type : { 20, 23, 0, 7 })
        EXPECT_FALSE(InvoiceState::takesOut(type)) << type;
    EXPECT_TRUE(open(22).takesOutStock());
    EXPECT_FALSE(open(23).takesOutStock());

    InvoiceState& s = open(22);
    db::ItemView a = handItem(1, QStringLiteral("أ"), 1);
    a.stock = 40;
    db::ItemView b = handItem(2, QStringLiteral("ب"), 1);
    s.lines.emplace_back(a, 2, 12.0, std::nullopt, QStringLiteral("كرتونة"), 2, 1, 0);
    s.lines.emplace_back(a, 1, 1.0, std::nullopt, QStringLiteral("قطعة"), 3, 1, 0);
    s.lines.emplace_back(b, 1, 1.0, std::nullopt, QStringLiteral("قطعة"), 1.5, 1, 0);
    // Two packs of 12 and three pieces: 2 * 12 + 3 * 1 = 27.
    EXPECT_EQ(s.inInvoice(a), 27.0);
    EXPECT_EQ(s.inInvoice(handItem(3, QStringLiteral("ج"), 1)), 0.0);
    // Keyed by item id, with both lines of the first item in one sum.
    EXPECT_EQ(s.takenByItem(), (std::map<qint64, double> { { 1, 27.0 }, { 2, 1.5 } }));

    // One store: the stock over all stores.
    db::Store main;
    main.wid = 1;
    main.isMain = 1;
    db::Store second;
    second.wid = 2;
    s.stores = { main };
    EXPECT_EQ(s.stockOf(a), 40.0);
    db::ItemView service = a;
    // An item of this kind has no stock figure at all, which differs from a stock of 0.
    service.mat.isMat = 11;
    EXPECT_EQ(s.stockOf(service), std::nullopt);

    // Two stores: nothing until the document's store is read.
    s.stores = { main, second };
    EXPECT_EQ(s.stockOf(a), std::nullopt);
    s.storeStock = QMap<qint64, double> { { 1, 7.0 } };
    // The figures are valid only together with the store they were read for, so both fields are
    // set. A mismatch yields no figure instead of one from the wrong store.
    s.storeStockWid = 2;
    EXPECT_EQ(s.stockOf(a), std::nullopt) << "read for another store";
    s.storeStockWid = 1;
    EXPECT_EQ(s.stockOf(a), 7.0) << "a document without a store shows the main store";
    // An item missing from a valid reading counts as 0, since the store holds none of it.
    EXPECT_EQ(s.stockOf(b), 0.0);
    s.wid = 2;
    // The document moved to store 2 while the figures are still those of store 1, so there is no
    // answer until they are read again.
    EXPECT_EQ(s.stockOf(a), std::nullopt);
    s.storeStockWid = 2;
    EXPECT_EQ(s.stockOf(a), 7.0);
}

// The figure is in base units, so the unit's name is added when the flag is false and left out
// when it is true. The name comes from the units already cached; `stockLine` returns at once and
// does not wait for a reading.
TEST_F(InvoiceLinesTest, StockLineNamesTheBaseUnitForALargerUnit)
{
    open(22);
    const db::ItemView box = packedItem(2, 1, 12, 20);
    db::ItemView cheese = saveItem(QStringLiteral("جبنة"), QStringLiteral("222"), 2500, true);
    const auto en = lookupL(QLocale(QStringLiteral("en")));
    // Unicode isolate marks around the number. They keep its digits in left-to-right order inside
    // Arabic text, and the expected strings must contain them.
    const QString lri = QChar(0x2066);
    const QString pdi = QChar(0x2069);
    EXPECT_EQ(lines().stockLine(*en, box, false, 5), QStringLiteral("In stock: ") + lri + "5" + pdi)
        << "no units read yet";
    // Fills the unit cache, after which the same call can name the unit.
    await(lines().unitsOf(box));
    EXPECT_EQ(
        lines().stockLine(*en, box, false, 5), QStringLiteral("In stock: ") + lri + "5" + pdi + " قطعة");
    EXPECT_EQ(lines().stockLine(*en, box, true, 5), QStringLiteral("In stock: ") + lri + "5" + pdi);
    cheese.mat.scaleDigits = 2;
    const auto ar = lookupL(QLocale(QStringLiteral("ar")));
    // Two scale digits show 1.5 as 1.50.
    EXPECT_EQ(lines().stockLine(*ar, cheese, true, 1.5), QStringLiteral("المتوفر: ") + lri + "1.50" + pdi);
}

TEST_F(InvoiceLinesTest, UnitsAndAttributesAreReadOncePerItem)
{
    InvoiceState& s = open(22);
    const db::ItemView box = packedItem(2, 1, 12, 20);
    const std::vector<db::UnitOption> units = await(lines().unitsOf(box));
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].index, 1);
    EXPECT_EQ(s.unitCache.at(box.mat.mid), units);
    // The cache answers from then on, even when the item changed meanwhile.
    s.unitCache[box.mat.mid].pop_back();
    // One option was removed from the cached list, so getting one back instead of two proves that
    // the database was not asked again.
    EXPECT_EQ(await(lines().unitsOf(box)).size(), 1u);

    EXPECT_TRUE(await(lines().xdefs(box)).empty()) << "an item without attributes";
    // The empty answer is cached as well; otherwise items without attributes would be read again
    // each time.
    EXPECT_EQ(s.xdefCache.count(box.mat.mid), 1u);
}

// Spaces around the code are dropped before the search and the field is emptied afterwards. The
// same code entered again raises the line, as a tap on a tile does.
TEST_F(InvoiceLinesTest, SubmittedCodesAddTheirItem)
{
    InvoiceState& s = open(22);
    const db::ItemView soap = saveItem(QStringLiteral("صابون"), QStringLiteral("111"), 10);
    s.codeCtl = QStringLiteral("  111 ");
    await(lines().submitCode());
    EXPECT_EQ(s.codeCtl, QString());
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].item.mat.mid, soap.mat.mid);
    EXPECT_EQ(focusRequests, 1);
    s.codeCtl = QStringLiteral("111");
    await(lines().submitCode());
    EXPECT_EQ(s.lines[0].qty, 2.0);

    // A blank code only empties the field.
    s.codeCtl = QStringLiteral("   ");
    await(lines().submitCode());
    EXPECT_EQ(s.codeCtl, QString());
    EXPECT_EQ(s.lines.size(), 1u);
    // Still 2 from the two real codes: a blank entry does not ask for the focus.
    EXPECT_EQ(focusRequests, 2);
    // Blank text is not an unknown code, so the offer to create an item must not appear.
    EXPECT_TRUE(host.dialogs.isEmpty());
}

// An unknown code asks first, and the item card opens only after "Create item". The added line
// comes from the item the card returns, not from a second search by code.
TEST_F(InvoiceLinesTest, UnknownCodeOffersToCreateTheItem)
{
    InvoiceState& s = open(22);
    std::vector<QString> opened;
    // Saved under another code than the one asked for, so a repeated search for 555 could not find
    // it.
    const db::ItemView made = saveItem(QStringLiteral("جديد"), QStringLiteral("999"), 4);
    lines().openers.itemCard = [&](const ControlContext&, const QString& code) {
        opened.push_back(code);
        return QtFuture::makeReadyFuture(std::optional<db::ItemView>(made));
    };

    // Cancel adds nothing and opens nothing.
    QFuture<void> first = lines()._addByCode(QStringLiteral("555"));
    // Stops the test here if the question does not appear, since the lines below use the dialog
    // without checking for null.
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("noItemDialog")) != nullptr; }));
    QDialog* question = dialog(QStringLiteral("noItemDialog"));
    EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("noItemText"))->text(),
        QStringLiteral("No item with this barcode\n555"));
    EXPECT_EQ(question->windowTitle(), QString());
    press(question, QStringLiteral("cancelButton"));
    await(first);
    EXPECT_TRUE(s.lines.empty());
    EXPECT_TRUE(opened.empty());

    // "Create item" opens the item card with the code and adds the saved item.
    host.dialogs.clear();
    QFuture<void> second = lines()._addByCode(QStringLiteral("555"));
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("noItemDialog")) != nullptr; }));
    press(dialog(QStringLiteral("noItemDialog")), QStringLiteral("createItemButton"));
    await(second);
    EXPECT_EQ(opened, std::vector<QString> { QStringLiteral("555") });
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].item.mat.mid, made.mat.mid);

    // A card left without saving adds nothing.
    lines().openers.itemCard = [](const ControlContext&, const QString&) {
        return QtFuture::makeReadyFuture(std::optional<db::ItemView>());
    };
    // Forgets the earlier dialogs, so that the wait below is met by the new question and not by an
    // old one of the same name.
    host.dialogs.clear();
    QFuture<void> third = lines()._addByCode(QStringLiteral("556"));
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("noItemDialog")) != nullptr; }));
    press(dialog(QStringLiteral("noItemDialog")), QStringLiteral("createItemButton"));
    await(third);
    EXPECT_EQ(s.lines.size(), 1u);
}

// The question's text and both buttons must follow the language setting, which is in place before
// the screen is built.
TEST_F(InvoiceLinesTest, TheArabicQuestionReadsInArabic)
{
    settings->setLocale(QStringLiteral("ar"));
    open(22);
    QFuture<void> asked = lines()._addByCode(QStringLiteral("42"));
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("noItemDialog")) != nullptr; }));
    QDialog* question = dialog(QStringLiteral("noItemDialog"));
    EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("noItemText"))->text(),
        QStringLiteral("لا مادة بهذا الباركود\n42"));
    EXPECT_EQ(question->findChild<QAbstractButton*>(QStringLiteral("createItemButton"))->text(),
        QStringLiteral("إنشاء مادة"));
    EXPECT_EQ(question->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->text(),
        QStringLiteral("إلغاء"));
    // Ends the question, without which the future awaited next would not finish.
    question->reject();
    await(asked);
}

// Each label stands for one physical pack, so two equal labels give two lines and are not merged.
// True means the text was dealt with as a label, even if it was refused; false lets the caller try
// it as an item code.
TEST_F(InvoiceLinesTest, WeighingLabelsAddANewLineEachTime)
{
    InvoiceState& s = open(22);
    const db::ItemView cheese = saveItem(QStringLiteral("جبنة"), QStringLiteral("12345"), 2500, true);
    labelMode(1);
    EXPECT_TRUE(await(lines()._addByLabel(QStringLiteral("2012345012504"))));
    EXPECT_TRUE(await(lines()._addByLabel(QStringLiteral("2012345012504"))));
    ASSERT_EQ(s.lines.size(), 2u);
    for (const InvoiceLine& line : s.lines) {
        EXPECT_EQ(line.item.mat.mid, cheese.mat.mid);
        // The label value 01250 with three decimals is 1.25.
        EXPECT_DOUBLE_EQ(line.qty, 1.25);
        EXPECT_EQ(line.price, 2500.0);
    }
    EXPECT_TRUE(asked.empty()) << "a label needs no weighing";

    // A label whose item is missing is no label; a text that fits no pattern neither.
    EXPECT_FALSE(await(lines()._addByLabel(QStringLiteral("2099999012504"))));
    EXPECT_FALSE(await(lines()._addByLabel(QStringLiteral("12345"))));

    // A label without weight is refused with a message.
    EXPECT_TRUE(await(lines()._addByLabel(QStringLiteral("2012345000003"))));
    // Refused labels return true but leave the two earlier lines as they were.
    EXPECT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(snack(), QStringLiteral("The label carries no weight"));
}

// The label patterns count only in label mode. The two items make the difference visible: read as
// a label the text would give item 12345, read as a plain code it gives the item stored under all
// thirteen digits.
TEST_F(InvoiceLinesTest, OutsideLabelModeALabelIsAnItemCode)
{
    InvoiceState& s = open(22);
    saveItem(QStringLiteral("جبنة"), QStringLiteral("12345"), 2500, true);
    const db::ItemView coded = saveItem(QStringLiteral("مادة"), QStringLiteral("2012345012504"), 3);
    for (const char* mode : { "manual", "device" }) {
        SCOPED_TRACE(mode);
        settings->setScaleMode(QString::fromLatin1(mode));
        // A pattern is still configured, so it is the mode that keeps the text from being read as
        // a label.
        settings->setScalePatterns(QStringLiteral(R"([{"prefix":"2"}])"));
        // Both modes run on one document, so the line of the first must go before the second is
        // counted.
        s.lines.clear();
        EXPECT_FALSE(await(lines()._addByLabel(QStringLiteral("2012345012504"))));
        await(lines()._addByCode(QStringLiteral("2012345012504")));
        ASSERT_EQ(s.lines.size(), 1u);
        EXPECT_EQ(s.lines[0].item.mat.mid, coded.mat.mid);
    }
}

// A total-price label holds the pack's price in the main currency: on a document in another
// currency the label value is brought to the document currency before it meets the unit price.
TEST_F(InvoiceLinesTest, PriceLabelOnAForeignCurrencyDocument)
{
    const db::ItemView cheese = saveItem(QStringLiteral("جبنة"), QStringLiteral("12345"), 2500, true);
    labelMode(2);
    // The quantity is derived from the label: the pack price over the unit price, both in the
    // document's currency. At rate 1000 that is 7.5 / 2.5 = 3, the same as 7500 / 2500 at rate 1.
    struct Case {
        double rate;
        QString label;
        double qty;
        double price;
    };
    const std::vector<Case> cases = {
        { 1, QStringLiteral("2012345075001"), 3, 2500 },
        { 1000, QStringLiteral("2012345075001"), 3, 2.5 },
        // The unit price is 2500 / 13000 = 0.19 to the cent; 7500 / 13000 / 0.19 = 3.036, not 39,473.684.
        { 13000, QStringLiteral("2012345075001"), 3.036, 0.19 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate);
        InvoiceState& s = open(22);
        s.rate = c.rate;
        EXPECT_TRUE(await(lines()._addByLabel(c.label)));
        ASSERT_EQ(s.lines.size(), 1u);
        EXPECT_DOUBLE_EQ(s.lines[0].qty, c.qty);
        EXPECT_DOUBLE_EQ(s.lines[0].price, c.price);
        EXPECT_EQ(s.lines[0].item.mat.mid, cheese.mat.mid);
        // Deleted while its state still exists, because the next round's `open` replaces that
        // state.
        delete screen;
        // Each case on a fresh screen over its own document.
        resetLines();
    }

    // A weight label is not a price and stays as it is.
    labelMode(1);
    InvoiceState& s = open(22);
    s.rate = 13000;
    EXPECT_TRUE(await(lines()._addByLabel(QStringLiteral("2012345012504"))));
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(s.lines[0].qty, 1.25);
    // Only the unit price is converted, 2500 / 13000 = 0.19 to the cent; the weight of 1.25 does
    // not depend on the rate.
    EXPECT_DOUBLE_EQ(s.lines[0].price, 0.19);
}

// With a unit price of 0 the quantity cannot be found by dividing. The line becomes one pack at
// the label's price brought to the document's currency: 7500 / 1000 = 7.5.
TEST_F(InvoiceLinesTest, PriceLabelWithoutAUnitPriceSellsOnePackAtTheLabelPrice)
{
    saveItem(QStringLiteral("جبنة"), QStringLiteral("12345"), 0, true);
    labelMode(2);
    InvoiceState& s = open(22);
    s.rate = 1000;
    EXPECT_TRUE(await(lines()._addByLabel(QStringLiteral("2012345075001"))));
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(s.lines[0].qty, 1);
    EXPECT_DOUBLE_EQ(s.lines[0].price, 7.5) << "the label's price in the document currency";
}

// With tiles switched on, the window width decides: at 600 the search opens the tile sheet, at
// 1200 the item sheet.
TEST_F(InvoiceLinesTest, SearchOpensTheTileSheetOnANarrowTileWindowElseTheItemSheet)
{
    settings->setInvoiceTiles(true);
    InvoiceState& s = open(22);
    s.windowWidth = 600;
    // The document uses the second currency at rate 1000, so the sheet's price and title have to
    // be converted.
    s.currencies = { currency(1, QStringLiteral("ل.س"), 1, true), currency(2, QStringLiteral("$"), 1000) };
    s.cur = s.currencies[1];
    s.rate = 1000;
    const db::ItemView soap = saveItem(QStringLiteral("صابون"), QStringLiteral("111"), 10000);
    QString title;
    bool takesOut = false;
    // Takes the place of the sheet and uses its callbacks as an open sheet would: it asks for
    // price and stock, adds an item, then reads the quantity and the title.
    lines().openers.tileSheet = [&](const ControlContext&, std::function<double(const db::ItemView&)> qtyOf,
                                    std::function<QFuture<void>(const db::ItemView&)> onAdd,
                                    std::function<double(const db::ItemView&)> priceOf,
                                    std::function<std::optional<double>(const db::ItemView&)> stockOf,
                                    std::function<QString()> titleOf, bool out) {
        takesOut = out;
        // 10000 / 1000 = 10 in the document's currency.
        EXPECT_EQ(priceOf(soap), 10.0);
        EXPECT_EQ(stockOf(soap), 0.0);
        onAdd(soap);
        // `onAdd` returns before the line exists, so the quantity is polled until the addition
        // went through.
        EXPECT_TRUE(spinUntil([&] { return qtyOf(soap) == 1.0; }));
        // Read after the addition, so the text has to reflect the new line and not the state at
        // opening.
        title = titleOf();
        return QtFuture::makeReadyFuture();
    };
    await(lines().search());
    EXPECT_TRUE(takesOut);
    EXPECT_EQ(title, QStringLiteral("Lines: 1  ·  Net 10.00 $"));
    EXPECT_TRUE(host.dialogs.isEmpty());

    // A wide window shows the tiles beside the lines: the search is the item sheet.
    s.windowWidth = 1200;
    QFuture<void> searched = lines().search();
    ASSERT_TRUE(spinUntil([&] { return !host.dialogs.isEmpty(); }));
    // Closing the item sheet without a choice adds nothing, which the line count below confirms.
    host.last()->reject();
    await(searched);
    EXPECT_EQ(s.lines.size(), 1u);
}

// The screen is deleted while the item's units are still being read. The state outlives it, so a
// late answer could still write a line or a cache entry there; both must stay empty.
TEST_F(InvoiceLinesTest, ScreenGoneWhileReadingAddsNothing)
{
    InvoiceState& s = open(22);
    const db::ItemView soap = saveItem(QStringLiteral("صابون"), QStringLiteral("111"), 10);
    // Keeps the reading from finishing until the screen is gone.
    holdWorker();
    QFuture<void> adding = lines()._addItem(soap);
    delete screen;
    releaseWorker();
    spinUntil([&] { return adding.isFinished(); });
    // The addition still has to end, or whoever awaits it would wait forever.
    EXPECT_TRUE(adding.isFinished());
    EXPECT_TRUE(s.lines.empty());
    EXPECT_TRUE(s.unitCache.empty());
}

// A steady reading from the connected scale answers the weighing directly, so no dialog opens and
// the line takes the weight as soon as the tile is tapped.
TEST_F(InvoiceLinesTest, AWeighedItemTakesTheLiveScalesStableWeight)
{
    auto* live = new FakeScaleLive([this] { return timers.now; });
    // Ownership passes to the devices here. `live` stays usable only while they keep this scale.
    scope->devices().setScaleLive(std::unique_ptr<ScaleLive>(live));
    ScaleLive& scale = *live;
    // Cleared before the tap and again after it, so that a remembered weight neither affects this
    // case nor leaks into another.
    lastWeighed().reset();
    settings->setScaleMode(QStringLiteral("device"));
    InvoiceState& s = open(22);
    const db::ItemView cheese = saveItem(QStringLiteral("جبنة"), QStringLiteral("222"), 2500, true);
    scale.onReady();
    // The reading arrives before the tap, so a weight is already there when the item asks for it.
    scale.onReading(scaleReading(true, 0.5004, true));
    await(lines().tapTile(cheese));
    lastWeighed().reset();
    ASSERT_EQ(s.lines.size(), 1u);
    // 0.5004 is rounded to 0.5 for the line.
    EXPECT_EQ(s.lines[0].qty, 0.5);
    EXPECT_EQ(s.lines[0].price, 2500.0);
    EXPECT_TRUE(host.dialogs.isEmpty());
}

} // namespace
} // namespace tavlo::test
