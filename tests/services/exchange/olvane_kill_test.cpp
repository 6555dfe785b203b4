// An ERP import cut off by a kill inside the re-cost that follows its commit: the next open
// finishes the re-cost, and until then the data check names it.
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/db/stop_point.h"
#include "tavlo/services/maintenance.h"
#include "tavlo/services/olvane_import.h"
#include "tests/services/shop_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <csignal>

namespace tavlo {
namespace {

using Json = OlvaneImport::Json;
using test::await;

// Set for the child: the support folder of the shop it imports into, and the moment it dies.
constexpr char kChildDir[] = "TAVLO_OLVANE_KILL_DIR";
constexpr char kChildMoment[] = "TAVLO_OLVANE_KILL_AT";

// One item with an opening of 10 at the given cost price.
Json erpFile(double cost)
{
    Json file = Json::parse(R"({
      "app": "olvane", "schemaVersion": 4, "asOf": "2026-03-01T08:00:00.000",
      "link": { "key": "store-A", "company": "Olvane Trading", "storeName": "Olvane Store",
                "branchName": "", "asOf": "x", "importedAt": "", "boxGuid": "" },
      "tblCList": [ { "GUID": "cur-main", "ANa": "ليرة", "ENa": "Pound", "Code": "SYP", "IsMain": 1 } ],
      "tblUnits": [ { "GUID": "u-piece", "UNo": "1", "ANa": "قطعة", "ENa": "Piece" } ],
      "tblMats": [ { "GUID": "M-1", "Code": "100", "ANa": "سكر", "UnitGuid": "u-piece", "FBalance": 10 } ],
      "tblCustSupp": []
    })");
    file["tblMats"][0]["Price1"] = cost;
    return file;
}

OlvaneImportResult import(db::AppDatabase& database, Settings& settings, const Json& file)
{
    OlvaneImportPlan plan = await(OlvaneImport::plan(database, std::make_shared<const Json>(file)));
    return await(OlvaneImport::apply(database, settings, std::move(plan)));
}

double saleCost(db::AppDatabase& database)
{
    return await(database.run([](db::DbContext& c) {
        return c.scalar(QStringLiteral("SELECT Price1 FROM tblMatMoves WHERE IType = 22")).toReal();
    }));
}

bool fifoCostNamed(db::AppDatabase& database, Settings& settings)
{
    const MntReport report = await(Maintenance(database).scan(settings));
    for (const MntIssue& issue : report.issues) {
        if (issue.kind == MntKind::fifoCost)
            return true;
    }
    return false;
}

class OlvaneKillTest : public test::ShopTest { };

// The child: the catalogue refresh that raises the item's cost, killed at the moment it is told.
TEST_F(OlvaneKillTest, ChildRefreshesUntilKilledInTheRecost)
{
    const QString dir = qEnvironmentVariable(kChildDir);
    if (dir.isEmpty())
        GTEST_SKIP() << "runs as the child of the kill test only";
    await(database->close());
    db::AppDirs::setSupportDir(dir);
    database = std::make_unique<db::AppDatabase>(db::AppDirs::databaseFile());
    static const QByteArray moment = qgetenv(kChildMoment);
    db::stop_point::setHandler([](const char* name) {
        if (moment == name)
            std::raise(SIGKILL);
    });
    import(*database, *settings, erpFile(300));
    ADD_FAILURE() << "the re-cost never began";
}

TEST_F(OlvaneKillTest, AnImportKilledInItsRecostHasTheRecostFinishedAtTheNextOpen)
{
    import(*database, *settings, erpFile(100));
    // A sale of the item, costed from its opening at 100.
    await(database->run([](db::DbContext& c) {
        c.execute(QStringLiteral(
            "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, MID, IType, Mode, Quant, Price, Price1, "
            "Vdate, IsDelete) SELECT 'line-1', 'sale-1', MID, 22, -1, 2, 150, 0, 1767225600, 0 "
            "FROM tblMats WHERE GUID = 'M-1'"));
    }));
    await(database->posting().fifoRecost());
    ASSERT_EQ(saleCost(*database), 100.0);
    await(database->close());

    // Killed right after the import's commit, and inside the re-cost's chunks.
    for (const char* moment : { "fifo.recost.start", "fifo.recost.chunk" }) {
        SCOPED_TRACE(moment);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildDir), db::AppDirs::supportDir());
        env.insert(QString::fromLatin1(kChildMoment), QString::fromLatin1(moment));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=OlvaneKillTest.ChildRefreshesUntilKilledInTheRecost") });
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();

        // The refresh committed (the new cost is the item's), its re-cost did not run.
        database = std::make_unique<db::AppDatabase>(db::AppDirs::databaseFile());
        EXPECT_EQ(await(database->posting().fifoOpeningCosts()).begin()->second, 300.0);
        EXPECT_EQ(saleCost(*database), 100.0);
        EXPECT_TRUE(await(database->posting().fifoApplied()));
        EXPECT_TRUE(await(database->posting().recostOwed()));
        EXPECT_TRUE(fifoCostNamed(*database, *settings)) << "the data check counts what the re-cost owes";

        // The start's open finishes it.
        await(database->close());
        database = std::make_unique<db::AppDatabase>(db::AppDirs::databaseFile());
        await(db::probeOpen(*database));
        EXPECT_EQ(saleCost(*database), 300.0);
        EXPECT_FALSE(await(database->posting().recostOwed()));
        EXPECT_FALSE(fifoCostNamed(*database, *settings));

        // Back to the old cost for the next moment.
        import(*database, *settings, erpFile(100));
        ASSERT_EQ(saleCost(*database), 100.0);
        await(database->close());
    }
    database = std::make_unique<db::AppDatabase>(db::AppDirs::databaseFile());
}

} // namespace
} // namespace tavlo
