/*
 * Tests how money amounts, rates and currency symbols are computed and shown, and how a document
 * gets its currency. The first cases call plain functions with fixed values; CurrencyBook is then
 * tested on rows built in memory, and the last group uses a real shop database with its settings.
 * There the currencies are saved and deleted through the ledger, and the money functions are asked
 * again after each change.
 */
#include "tavlo/services/money.h"

#include "services/shop_fixture.h"
#include "support/test_support.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/services/currency_book.h"
#include "tavlo/services/settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using test::await;

// The rounding of every document amount: round(x * 100) / 100 on the double as computed.
TEST(MoneyRounding, Round2DecidesOnTheDoubleProductWithHalvesAwayFromZero)
{
    struct Case {
        double x, rounded;
    };
    // Each amount is scaled to hundredths, rounded and scaled back. For 0.125 the product is
    // exactly 12.5, a half, which goes away from zero to 13 and gives 0.13; the negative value
    // mirrors it.
    const Case cases[] = {
        // 2.345 x 100 is 234.50000000000003.
        { 2.345, 2.35 },
        // 1.005 x 100 is 100.49999999999999: no decimal correction, so it goes down.
        { 1.005, 1.0 },
        { 2.675, 2.68 },
        { -0.125, -0.13 },
        { 0.125, 0.13 },
        { 2.5, 2.5 },
        { 0.005, 0.01 },
        { -0.005, -0.01 },
        { 0, 0 },
        { 1234567.891, 1234567.89 },
        { -2.675, -2.68 },
    };
    // Compared exactly, not within a tolerance, so the result has to be the very double that the
    // literal stands for.
    for (const Case& c : cases)
        EXPECT_EQ(round2(c.x), c.rounded) << c.x;
}

// A rate below 1 is turned over and shown as a fraction: 0.0004 becomes 1 / 0.0004 = 2,500 under a
// 1. Zero, negative and NaN rates have no text. Other rates keep at most four decimals.
TEST(MoneyTexts, RateTextReadsOneUnitInTheDearerDirection)
{
    struct Case {
        double rate;
        const char* text;
    };
    const Case cases[] = {
        { 1, "1" },
        { 0.5, "1/2" },
        { 0, "" },
        { -3, "" },
        { std::nan(""), "" },
        { 13000, "13,000" },
        { 0.0004, "1/2,500" },
        { 1.23456, "1.2346" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Money::rateText(c.rate), QString::fromUtf8(c.text)) << c.rate;
}

TEST(MoneyTexts, RateQuoteIsolatesTheEquationAndKeepsTheSymbolOnANoBreakSpace)
{
    const QString lira = QStringLiteral("ل.س");
    struct Case {
        double rate;
        QString quote, doc;
    };
    // The isolate marks keep the equation in one piece inside right-to-left text, and the no-break
    // space holds the last symbol to it. For 0.0004 the two currencies change sides. The document
    // text then starts with the document's own symbol, which the equation no longer leads with,
    // and that start remains even at rate 0, where there is no quote.
    const Case cases[] = {
        { 15000, QStringLiteral("\u20681 $ = 15,000\u2069\u00A0ل.س"),
            QStringLiteral("\u20681 $ = 15,000\u2069\u00A0ل.س") },
        { 1, QStringLiteral("\u20681 $ = 1\u2069\u00A0ل.س"), QStringLiteral("\u20681 $ = 1\u2069\u00A0ل.س") },
        { 0.0004, QStringLiteral("\u20681 ل.س = 2,500\u2069\u00A0$"),
            QStringLiteral("$ · \u20681 ل.س = 2,500\u2069\u00A0$") },
        { 0, QString(), QStringLiteral("$ · ") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Money::rateQuote(QStringLiteral("$"), lira, c.rate), c.quote) << c.rate;
        EXPECT_EQ(Money::docRateText(QStringLiteral("$"), lira, c.rate), c.doc) << c.rate;
    }
}

TEST(MoneyTexts, AmountsCarryTheirSymbolAndRate)
{
    EXPECT_EQ(Money::withSym(QStringLiteral("$"), 1234.5), QStringLiteral("$ 1,234.50"));
    EXPECT_EQ(Money::atRate(QStringLiteral("$"), 120, 13000), QStringLiteral("$ 120.00 @ 13,000"));
    EXPECT_EQ(Money::atRate(QStringLiteral("€"), 3, 0.5), QStringLiteral("€ 3.00 @ 1/2"));
}

// Builds a row in memory without a database; the two flags are 0 or 1, and by default the currency
// is neither main nor deleted.
db::Currency currencyRow(
    qint64 cid, const QString& aNa, const QString& code, double price, int isMain = 0, int isDelete = 0)
{
    db::Currency c;
    c.cid = cid;
    c.aNa = aNa;
    c.code = code;
    c.price = price;
    c.isMain = isMain;
    c.isDelete = isDelete;
    return c;
}

TEST(MoneyTexts, SymbolIsTheCodeElseTheArabicName)
{
    EXPECT_EQ(
        Money::symbol(currencyRow(2, QStringLiteral("دولار"), QStringLiteral("$"), 1), QStringLiteral("x")),
        QStringLiteral("$"));
    EXPECT_EQ(Money::symbol(currencyRow(2, QStringLiteral("دولار"), QString(), 1), QStringLiteral("x")),
        QStringLiteral("دولار"));
    // The given fallback is used only when there is no currency at all.
    EXPECT_EQ(Money::symbol(std::nullopt, QStringLiteral("ل.س")), QStringLiteral("ل.س"));
}

TEST(CurrencyBookTest, ForeignnessSymbolsAndDocumentTexts)
{
    const CurrencyBook book({
        currencyRow(3, QStringLiteral("ليرة"), QStringLiteral("ل.س"), 1, 1),
        currencyRow(7, QStringLiteral("دولار"), QStringLiteral("$"), 13000),
        currencyRow(8, QStringLiteral("يورو قديم"), QString(), 14000, 0, 1),
        // A later row with the same id replaces the earlier one.
        currencyRow(7, QStringLiteral("دولار"), QStringLiteral("USD"), 13000),
        // Deleted main rows do not count as the main currency.
        currencyRow(9, QStringLiteral("قديمة"), QStringLiteral("old"), 1, 1, 1),
    });
    EXPECT_EQ(book.mainId(), 3);
    // Five rows, but the id 7 occurs twice, which leaves four entries; the deleted ones are among
    // them.
    EXPECT_EQ(book.byCid().size(), 4);
    // With the id 0 the rate alone decides. With a known id it is the currency that counts, so 7
    // is foreign even at rate 1, and a deviation of 1e-10 does not make the main currency foreign.
    EXPECT_FALSE(book.isForeign(0, 1));
    EXPECT_TRUE(book.isForeign(0, 1.5));
    EXPECT_TRUE(book.isForeign(7, 1));
    EXPECT_FALSE(book.isForeign(3, 1 + 1e-10));
    EXPECT_FALSE(CurrencyBook::empty().isForeign(7, 1)) << "no main currency known";
    EXPECT_EQ(CurrencyBook::empty().mainId(), 0);

    const QString fallback = QStringLiteral("ل.س");
    EXPECT_EQ(book.sym(7, fallback), QStringLiteral("USD"));
    EXPECT_EQ(book.sym(8, fallback), QStringLiteral("يورو قديم")) << "deleted rows keep their symbol";
    // The main currency takes the symbol passed in, not the code of its own row. Ids that are 0 or
    // unknown do the same.
    EXPECT_EQ(book.sym(3, QStringLiteral("main")), QStringLiteral("main"));
    EXPECT_EQ(book.sym(0, fallback), fallback);
    EXPECT_EQ(book.sym(42, fallback), fallback);

    EXPECT_EQ(book.docText(7, fallback, 120, 13000), QStringLiteral("USD 120.00 @ 13,000"));
    // An amount in the main currency at rate 1 needs no extra text, so the result is empty.
    EXPECT_EQ(book.docText(3, fallback, 120, 1), QString());
    EXPECT_EQ(book.docText(0, fallback, 5, 0.5), QStringLiteral("ل.س 5.00 @ 1/2"));
}

// A real shop database and settings store.
class MoneyDbTest : public test::ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // The id of the seeded main currency is looked up rather than assumed; the tests compare
        // against it.
        mainId = await(database->ledger().mainCurrency())->cid;
    }

    // The row carries no id, so saving it adds a currency, and the new id is returned.
    qint64 addCurrency(const QString& aNa, const QString& code, double price)
    {
        db::CListCompanion row;
        row.aNa = aNa;
        row.code = code;
        row.price = price;
        return await(database->ledger().saveCurrency(row));
    }

    qint64 mainId = 0;
};

TEST_F(MoneyDbTest, SyncSymbolWritesTheMainSymbolOnlyWhenItDiffers)
{
    QSignalSpy notices(settings.get(), &Settings::changed);
    await(Money::syncSymbol(*database, *settings));
    EXPECT_EQ(settings->currency(), QStringLiteral("ل.س"));
    EXPECT_EQ(notices.count(), 0) << "the seeded code equals the unset default";

    // Only the id and the code are set, so the save changes the existing row and leaves its Arabic
    // name, which the symbol then falls back to.
    db::CListCompanion main;
    main.cid = mainId;
    main.code = QString();
    await(database->ledger().saveCurrency(main));
    await(Money::syncSymbol(*database, *settings));
    EXPECT_EQ(settings->currency(), QStringLiteral("ليرة سورية")) << "an empty code gives the Arabic name";
    EXPECT_EQ(notices.count(), 1);
}

TEST_F(MoneyDbTest, DefaultForTriesThePartyThenTheTypeThenTheMainCurrency)
{
    // Each default is taken away in turn: the party's dollar first, then the type's euro, until
    // only the main currency is left.
    const qint64 dollar = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000);
    const qint64 euro = addCurrency(QStringLiteral("يورو"), QStringLiteral("€"), 14000);
    db::Party party;
    party.cid = dollar;

    EXPECT_EQ(await(Money::defaultFor(*database, *settings, 22))->cid, mainId);
    EXPECT_EQ(await(Money::defaultFor(*database, *settings, 22, party))->cid, dollar);
    // Stored for type 22 alone, so type 20 still gets the main currency below.
    settings->setDefaultCurrency(22, euro);
    EXPECT_EQ(await(Money::defaultFor(*database, *settings, 22))->cid, euro);
    EXPECT_EQ(await(Money::defaultFor(*database, *settings, 20))->cid, mainId) << "per document type";

    ASSERT_TRUE(await(database->ledger().deleteCurrency(dollar)));
    EXPECT_EQ(await(Money::defaultFor(*database, *settings, 22, party))->cid, euro)
        << "a deleted party currency falls through to the type's default";
    ASSERT_TRUE(await(database->ledger().deleteCurrency(euro)));
    EXPECT_EQ(await(Money::defaultFor(*database, *settings, 22, party))->cid, mainId);
    // An id that no currency has is passed over in the same way as a deleted one.
    settings->setDefaultCurrency(22, 4242);
    EXPECT_EQ(await(Money::defaultFor(*database, *settings, 22))->cid, mainId) << "an unknown id";
}

// Deleting a currency keeps its row readable, so documents that use it can still show its symbol.
TEST_F(MoneyDbTest, TheBookLoadsDeletedCurrenciesToo)
{
    const qint64 dollar = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000);
    ASSERT_TRUE(await(database->ledger().deleteCurrency(dollar)));
    const CurrencyBook book = await(CurrencyBook::load(*database));
    EXPECT_EQ(book.mainId(), mainId);
    EXPECT_EQ(book.sym(dollar, QStringLiteral("?")), QStringLiteral("$"));
}

} // namespace
} // namespace tavlo
