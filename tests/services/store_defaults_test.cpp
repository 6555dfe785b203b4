/*
 * Checks which store a document type starts with, against a real database that holds the main
 * store, the transit store and three added ones, one of them deleted. Each case writes the five
 * store settings and asks defaultStoreFor; the closing lines give returnStoreFor the live stores
 * directly.
 */
#include "shop_fixture.h"

#include "tavlo/db/schema/stocks_table.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/services/store_defaults.h"

namespace tavlo::test {
namespace {

class StoreDefaultsTest : public ShopTest {
protected:
    qint64 addStore(const QString& name, int isTransit = 0)
    {
        db::StocksCompanion s;
        s.aNa = name;
        s.isTransit = isTransit;
        return await(database->stock().saveStore(s));
    }
};

TEST_F(StoreDefaultsTest, ConfiguredStoreCountsOnlyWhenItIsALiveListedStore)
{
    const qint64 main = await(database->stock().mainStoreId());
    const qint64 sale = addStore(QStringLiteral("صالة"));
    const qint64 back = addStore(QStringLiteral("مستودع"));
    const qint64 gone = addStore(QStringLiteral("قديم"));
    ASSERT_TRUE(await(database->stock().deleteStore(gone)));
    const qint64 transit = await(database->stock().transitStoreId());

    struct Case {
        const char* name;
        int type;
        qint64 purchase, saleSide, stock, saleReturn, purchaseReturn;
        qint64 expected;
    };
    // A setting of 0 means no choice. Type 23 tries the return store first, then the sale side,
    // then the main store: with the return store deleted the answer is the sale store, and with no
    // sale store either it is the main one.
    const std::vector<Case> cases = {
        { "nothing set", 22, 0, 0, 0, 0, 0, main },
        { "sale store", 22, 0, sale, 0, 0, 0, sale },
        { "sale store for a sale return", 23, 0, sale, 0, 0, 0, sale },
        { "return store wins", 23, 0, sale, 0, back, 0, back },
        { "purchase return store", 21, back, 0, 0, 0, sale, sale },
        { "purchase store", 20, back, sale, 0, 0, sale, back },
        { "stock store for a count", 120, back, sale, sale, 0, 0, sale },
        { "stock store for a transfer", 0, back, sale, sale, back, back, sale },
        { "stock store for damaged goods", 122, 0, 0, back, 0, 0, back },
        { "deleted return store and no side store", 23, 0, 0, 0, gone, 0, main },
        { "deleted store", 22, 0, gone, 0, 0, 0, main },
        { "transit store", 22, 0, transit, 0, 0, 0, main },
        { "missing store", 22, 0, 9999, 0, 0, 0, main },
        { "deleted return store falls to the side", 23, 0, sale, 0, gone, 0, sale },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings object is shared by all cases, so each pass writes all five values, zeros
        // included; otherwise a store from the case before would leak in.
        settings->setPurchaseStore(c.purchase);
        settings->setSaleStore(c.saleSide);
        settings->setStockStore(c.stock);
        settings->setSaleReturnStore(c.saleReturn);
        settings->setPurchaseReturnStore(c.purchaseReturn);
        EXPECT_EQ(await(defaultStoreFor(*database, *settings, c.type)), c.expected);
    }

    const std::vector<db::Store> live = await(database->stock().stores());
    settings->setSaleReturnStore(back);
    EXPECT_EQ(returnStoreFor(*settings, 23, live), back);
    EXPECT_EQ(returnStoreFor(*settings, 22, live), std::nullopt);
    // Here a refused id gives no answer at all, while defaultStoreFor goes on to the main store.
    settings->setSaleReturnStore(transit);
    EXPECT_EQ(returnStoreFor(*settings, 23, live), std::nullopt);
}

} // namespace
} // namespace tavlo::test
