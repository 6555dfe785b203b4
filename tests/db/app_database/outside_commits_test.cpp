// Two copies of the program on one file: what one commits, the other's kept stock and catalogue
// answer from then on, though its worker sent no notice of it.
#include "app_database_fixture.h"

#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/db_worker.h"

#include <map>

namespace tavlo::db::test {
namespace {

class OutsideCommitsTest : public AppDatabaseTest {
protected:
    void SetUp() override
    {
        AppDatabaseTest::SetUp();
        openDb();
        main = await(db().stock().mainStoreId());
    }
    qint64 main = 0;
};

std::map<qint64, double> catalogueStock(AppDatabase& database)
{
    std::map<qint64, double> stock;
    for (const ItemView& v : *await(database.catalogue().catalog()))
        stock[v.mat.mid] = v.stock;
    return stock;
}

TEST_F(OutsideCommitsTest, ASaleOnOneConnectionIsSeenByTheOthersKeptStockAndCatalogue)
{
    const qint64 item = await(db().run([](DbContext& c) {
        return c.insert(QStringLiteral("INSERT INTO tblMats (GUID, ANa, Code) VALUES ('m-1', 'سكر', '111')"),
            {}, { QStringLiteral("tblMats") });
    }));
    addMove(item, main, 20, 20, 1);

    AppDatabase other(file());
    ASSERT_EQ(await(other.stock().stockLevels())->value(item), 20.0);
    ASSERT_EQ(catalogueStock(other), (std::map<qint64, double> { { item, 20.0 } }));
    ASSERT_EQ(await(other.catalogue().itemsByCode(QStringLiteral("111"))).front().stock, 20.0);
    // Kept: asked again with nothing written, the answers come at once.
    EXPECT_TRUE(other.stock().stockLevels().isFinished());
    EXPECT_TRUE(other.catalogue().catalog().isFinished());
    EXPECT_TRUE(other.worker()->outsideCommitsSeen().has_value());

    // Each step writes on one connection and reads on the other; `sold` is the stock after it.
    const struct {
        const char* what;
        bool onOther; // the write is the other connection's own (its notice reaches its caches)
        double quantity;
        int mode;
        double stock;
    } steps[] = {
        { "a sale on the first", false, 3, -1, 17 },
        { "another sale on the first", false, 2, -1, 15 },
        { "a purchase on the other itself", true, 5, 1, 20 },
        { "a sale on the first after the other's own write", false, 1, -1, 19 },
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        AppDatabase& writer = s.onOther ? other : db();
        await(writer.run([=, main = main](DbContext& c) {
            c.execute(QStringLiteral(
                          "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode, IsDelete, "
                          "WID) VALUES (?, 'doc', 22, ?, ?, ?, 0, ?)"),
                { newGuid(), item, s.quantity, s.mode, main }, { QStringLiteral("tblMatMoves") });
        }));
        EXPECT_EQ(await(other.stock().stockLevels())->value(item), s.stock);
        EXPECT_EQ(catalogueStock(other), (std::map<qint64, double> { { item, s.stock } }));
        const ItemViews byCode = await(other.catalogue().itemsByCode(QStringLiteral("111")));
        ASSERT_EQ(byCode.size(), 1u);
        EXPECT_EQ(byCode.front().stock, s.stock);
        // The first's own answers carry it too.
        EXPECT_EQ(await(db().stock().stockLevels())->value(item), s.stock);
        EXPECT_EQ(catalogueStock(db()), (std::map<qint64, double> { { item, s.stock } }));
    }
    // An item the first adds shows in the other's catalogue.
    const qint64 added = await(db().run([](DbContext& c) {
        return c.insert(QStringLiteral("INSERT INTO tblMats (GUID, ANa, Code) VALUES ('m-2', 'ملح', '222')"),
            {}, { QStringLiteral("tblMats") });
    }));
    EXPECT_EQ(catalogueStock(other), (std::map<qint64, double> { { item, 19.0 }, { added, 0.0 } }));
    await(other.close());
}

} // namespace
} // namespace tavlo::db::test
