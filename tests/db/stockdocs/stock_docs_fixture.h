#pragma once

#include "db/app_database/app_database_fixture.h"
#include "tavlo/db/stock/stock_db.h"

namespace tavlo::db::test {

// A database with the main store, a second store and two items with 10 each in the main store;
// item `a` costs 4, item `b` has no price row.
class StockDocsTest : public AppDatabaseTest {
protected:
    void SetUp() override
    {
        AppDatabaseTest::SetUp();
        openDb();
        main = await(db().stock().mainStoreId());
        branch = addStore("فرع");
        a = addItem("a");
        b = addItem("b");
        exec(QStringLiteral("INSERT INTO tblMatPrices (MID, Price1) VALUES (?, 4.0)"), { a },
            { QStringLiteral("tblMatPrices") });
        await(db().stock().setOpenings(main, { { a, 10.0 }, { b, 10.0 } }));
    }

    double stock(qint64 mid, qint64 wid) { return await(db().stock().stockOfIn(mid, wid)); }

    // The live moves of a document in VID order.
    std::vector<MatMove> movesOf(const QString& guid, bool liveOnly = true)
    {
        return await(db().run([guid, liveOnly](DbContext& c) {
            return selectRows<MatMovesTable>(c,
                QStringLiteral("SELECT * FROM tblMatMoves WHERE GUID_Mat = ?")
                    + (liveOnly ? QStringLiteral(" AND IsDelete = 0") : QString())
                    + QStringLiteral(" ORDER BY VID"),
                { guid });
        }));
    }

    // A stream destroyed while its query runs trips an assertion in Qt's continuations: let it finish.
    template <typename T> static void settle(const std::unique_ptr<QueryStream<T>>& stream)
    {
        EXPECT_TRUE(tavlo::test::spinUntil([&] { return !stream->isRunning(); }));
    }

    const QDateTime day { QDate(2024, 3, 10), QTime(9, 30) };
    qint64 main = 0;
    qint64 branch = 0;
    qint64 a = 0;
    qint64 b = 0;
};

} // namespace tavlo::db::test
