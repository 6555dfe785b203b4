/*
 * Runs a bulk delete of sales through the undo guard on a live shop file and checks what success
 * and failure leave behind. SetUp stores one sale with a payment linked to it, and guardedWipe
 * starts the wipe inside the guard. The tests then compare the live rows, the undo entries in the
 * settings and the copy on disk, which have to agree with each other.
 */
#include "services/backup/backup_files.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/app_error.h"
#include "tavlo/db/health/health_db.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/wipe/wipe_types.h"
#include "tavlo/services/delete_undo.h"

namespace tavlo::test {
namespace {

// A bulk delete run inside its undo point, as the delete-documents page runs it.
class WipeGuardTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        makeShopFile(live(), QStringLiteral("before"));
        database = std::make_unique<db::AppDatabase>(live());
        // A sale with a receipt against it, both of an hour ago.
        await(database->run([](db::DbContext& c) {
            // An hour back puts both rows clearly before the undo point, so the later count of
            // documents changed since that point cannot pick them up through a near tie in time.
            const QDateTime earlier = QDateTime::currentDateTime().addSecs(-3600);
            c.execute(
                QStringLiteral("INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, CreatedAt, UpdatedAt) "
                               "VALUES ('sale', 22, 1, ?1, ?1, ?1)"),
                { earlier }, { QStringLiteral("tblSaleInvoice") });
            c.execute(QStringLiteral(
                          "INSERT INTO tblTakePayment (Guid, Ptype, Pnum, Pdate, Total, InvGuid, CreatedAt, "
                          "UpdatedAt) VALUES (?2, 7, 1, ?1, 10, 'sale', ?1, ?1)"),
                { earlier, db::newGuid() }, { QStringLiteral("tblTakePayment") });
        }));
    }
    void TearDown() override
    {
        await(database->close());
        BackupTest::TearDown();
    }

    static qint64 salesIn(db::AppDatabase& d)
    {
        return await(d.run([](db::DbContext& c) {
            return c.scalar(QStringLiteral("SELECT COUNT(*) FROM tblSaleInvoice")).toInt();
        }));
    }
    QFuture<qint64> guardedWipe()
    {
        // The delete goes in as a callable, so the guard decides when it starts. The callable
        // captures this, so the fixture has to outlive the future; both tests await it within
        // their body.
        return DeleteUndo::guard<qint64>(*database, *settings, db::WipeKind::sales, [this] {
            return database->health().wipe(db::WipeKind::sales).then([](const db::WipeCounts& n) {
                return db::wipeRowTotal(n, db::WipeKind::sales);
            });
        });
    }

    std::unique_ptr<db::AppDatabase> database;
};

TEST_F(WipeGuardTest, ASuccessRecordsThePointWithTheRowsBeforeTheDelete)
{
    // The total is 1 for the one sale; the payment that was linked to it is not counted.
    EXPECT_EQ(await(guardedWipe()), 1);
    EXPECT_EQ(salesIn(*database), 0);
    const QString point = file(DeleteUndo::fileName());
    EXPECT_EQ(settings->deleteUndoPath(), point);
    EXPECT_EQ(settings->deleteUndoKind(), QStringLiteral("sales"));
    EXPECT_EQ(await(DeleteUndo::pending(*settings)), db::WipeKind::sales);
    // The copy holds the sale; the receipt that lost its link is no later work of the user's.
    db::AppDatabase copy(point);
    EXPECT_EQ(salesIn(copy), 1);
    await(copy.close());
    // A fatal check, because the next line dereferences the optional.
    ASSERT_TRUE(settings->deleteUndoAt().has_value());
    EXPECT_EQ(await(database->health().documentsChangedSince(*settings->deleteUndoAt())), 0);
}

TEST_F(WipeGuardTest, AFailureLeavesNoPointAndNoCopy)
{
    await(database->run([](db::DbContext& c) {
        // A temporary trigger belongs to the connection that made it, so the wipe must run on that
        // same connection for the trigger to fire. ABORT backs out the delete statement and
        // reports an error, which is how the failure is forced.
        c.execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE DELETE ON main.tblSaleInvoice "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }));
    // The error has to come through both the continuation on the wipe and the guard with its type
    // unchanged.
    EXPECT_THROW(await(guardedWipe()), SqliteError);
    EXPECT_EQ(salesIn(*database), 1);
    EXPECT_TRUE(settings->deleteUndoPath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file(DeleteUndo::fileName())));
    EXPECT_FALSE(await(DeleteUndo::pending(*settings)).has_value());
}

} // namespace
} // namespace tavlo::test
