// Writes, syncs and truncates failing under SQLite (the fault seam): each operation reports the
// error's sentence, leaves the file whole and loses no document acknowledged before it.
#include "services/backup/backup_files.h"
#include "support/faulty_vfs.h"
#include "tavlo/core/doc_types.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/invoice_head.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/db/stock_doc_types.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/backup_service.h"
#include "tavlo/services/data_repair.h"
#include "tavlo/services/error_text.h"

#include <sqlite3.h>

namespace tavlo::test {
namespace {

using Op = FaultyVfs::Op;

// The first two write through the open database, backupTo writes a second file, and the last three
// put the prepared copy in place of the live file, which is why they need the database closed and
// reopened around them.
enum class Action { saveInvoice, postCount, backupTo, restore, swap, repair };

const char* actionName(Action a)
{
    switch (a) {
    case Action::saveInvoice:
        return "saveInvoice";
    case Action::postCount:
        return "postCount";
    case Action::backupTo:
        return "backupTo";
    case Action::restore:
        return "restore";
    case Action::swap:
        return "swap";
    case Action::repair:
        return "repair";
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler that
    // warns on unhandled enumerators can point out a new action left out here.
    return "?";
}

// Holds the database behind a pointer because restore, swap and repair close it and go on with a
// new object on the same path; helpers go through the pointer at each call and so use the current
// one.
class FaultSeamTest : public BackupTest {
protected:
    void open()
    {
        // The new object is built before the assignment destroys the old one, so callers close the
        // old database first.
        database = std::make_unique<db::AppDatabase>(live());
        await(db::probeOpen(*database));
    }
    // Closes without resetting the pointer: the closed object stays there until open() replaces
    // it.
    QFuture<void> closeDb() { return database->close(); }
    QFuture<void> reopen()
    {
        open();
        // The work is already done when this future is returned; a failed open leaves reopen() as
        // an exception, not through the future.
        return QtFuture::makeReadyFuture();
    }

    qint64 addItem()
    {
        return await(database->run([](db::DbContext& c) {
            return c.insert(
                QStringLiteral("INSERT INTO tblMats (GUID, ANa, FBalance, IsMat) VALUES (?, 'صنف', 0, 1)"),
                { db::newGuid() }, { QStringLiteral("tblMats") });
        }));
    }
    // Saves a sale of two lines for one item. The totals have to agree with the lines: 2 lines x
    // quantity 1 x price 10 = 20. Each call takes a new GUID, so rowsOf() can count one sale apart
    // from the others.
    QFuture<db::InvoiceHead> sale(qint64 mid, int number)
    {
        db::InvoiceHead head(
            db::newGuid(), QDateTime(QDate(2026, 3, 1), QTime(10, 0)), number, DocCode::Sale);
        head.matTotal = head.total = 20;
        std::vector<db::MatMovesCompanion> lines(2);
        for (auto& l : lines) {
            l.mid = mid;
            l.quant = 1;
            l.price = 10;
        }
        return database->posting().saveInvoice(std::move(head), std::move(lines));
    }
    // The rows of a sale in the file: its head and its lines.
    std::pair<qint64, qint64> rowsOf(const QString& guid)
    {
        // A sale saved whole gives {1, 2}, one head and two lines; a head without its lines would
        // give {1, 0}.
        return await(database->run([guid](db::DbContext& c) {
            return std::pair<qint64, qint64> {
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM tblSaleInvoice WHERE Guid = ?"), { guid })
                    .toInt(),
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM tblMatMoves WHERE GUID_Mat = ?"), { guid })
                    .toInt()
            };
        }));
    }

    std::unique_ptr<db::AppDatabase> database;
};

// Each case starts from a new live file with one acknowledged sale, arms one fault, runs one
// action and keeps whatever it throws. The fault is then healed, the database closed and the file
// checked on disk, and the marker read after reopening tells which file is live: the original,
// which must still hold the acknowledged sale, or the copy.
TEST_F(FaultSeamTest, FailingWritesAndSyncsLeaveTheFileWholeAndKeepWhatWasAcknowledged)
{
    const QString refused = QStringLiteral("The database refused the operation.");
    const QString full = QStringLiteral("Storage is full: free some space, try again");
    const struct {
        Action action;
        Op op;
        int nth;
        int code;
        bool mustFail; // the action certainly reaches the failing call
        // Compared only when the action throws; a case with mustFail false may also finish without
        // an error.
        QString sentence;
    } cases[] = {
        { Action::saveInvoice, Op::write, 1, 0, true, refused },
        { Action::saveInvoice, Op::write, 3, 0, true, refused },
        { Action::saveInvoice, Op::write, 1, SQLITE_FULL, true, full },
        { Action::saveInvoice, Op::sync, 1, 0, true, refused },
        { Action::postCount, Op::write, 1, 0, true, refused },
        { Action::postCount, Op::sync, 1, 0, true, refused },
        { Action::backupTo, Op::write, 1, 0, true, refused },
        { Action::backupTo, Op::write, 1, SQLITE_FULL, true, full },
        { Action::backupTo, Op::sync, 1, 0, false, refused },
        { Action::restore, Op::write, 1, 0, false, refused },
        { Action::restore, Op::sync, 1, 0, false, refused },
        { Action::swap, Op::write, 1, 0, false, refused },
        { Action::swap, Op::truncate, 1, 0, false, refused },
        { Action::repair, Op::write, 1, 0, false, refused },
        { Action::repair, Op::sync, 1, 0, false, refused },
    };
    const auto en = lookupL(QStringLiteral("en"));
    const QString copy = file(QStringLiteral("copy.sqlite"));
    // Made once, before any faulty VFS exists. Its name does not match the pattern cleared for
    // each case, so all cases share it, and its marker "copy" tells it from the live file.
    makeShopFile(copy, QStringLiteral("copy"));
    for (const auto& c : cases) {
        const std::string what = std::string(actionName(c.action)) + " with " + std::to_string(int(c.op))
            + " failing from call " + std::to_string(c.nth);
        // The trailing wildcard also takes files SQLite keeps beside the database, such as a -wal,
        // so a log from the previous case cannot meet the new file.
        for (const QString& name :
            QDir(dir.path()).entryList({ QStringLiteral("tavlo.sqlite*") }, QDir::Files))
            QFile::remove(file(name));
        // In place before the first connection opens: a connection keeps the VFS it opened with.
        FaultyVfs vfs;
        makeShopFile(live(), QStringLiteral("live"));
        open();
        const qint64 mid = addItem();
        // Awaited before the fault is armed, so this sale counts as acknowledged; its GUID is
        // looked up again at the end.
        const QString acknowledged = await(sale(mid, 1)).guid;
        const QString backupTarget = file(QStringLiteral("backup.sqlite"));
        // Not a database at all, only known bytes, so a change to the target shows in a plain
        // comparison.
        writeBytes(backupTarget, "older backup");

        std::exception_ptr error;
        {
            // Armed only now, so that creating the shop file, the item and the first sale cannot
            // fail by it.
            vfs.failFrom(c.op, c.nth, c.code);
            try {
                switch (c.action) {
                case Action::saveInvoice: {
                    QFuture<db::InvoiceHead> saved = sale(mid, 2);
                    await(saved);
                    break;
                }
                case Action::postCount:
                    await(database->stock().postCount(std::nullopt, QDateTime(QDate(2026, 3, 2), QTime(9, 0)),
                        QStringLiteral("جرد"), { { mid, { 5.0, 3.0 } } }, std::nullopt));
                    break;
                case Action::backupTo:
                    await(database->backupTo(backupTarget));
                    break;
                case Action::restore:
                    await(database->close());
                    try {
                        await(DataRepair::restore(copy));
                    } catch (...) {
                        // Reopened on the failing path too, since the steps after the switch use
                        // and close the database; the rethrow then hands the restore's own error
                        // to the outer catch.
                        open();
                        throw;
                    }
                    open();
                    break;
                case Action::swap:
                    await(BackupService::swapDatabase(
                        copy, [this] { return closeDb(); }, [this] { return reopen(); }));
                    break;
                case Action::repair:
                    await(DataRepair::restoreFromFile(
                        copy, settings.get(), [this] { return closeDb(); }, [this] { return reopen(); }));
                    break;
                }
            } catch (...) {
                error = std::current_exception();
            }
            // Without this check a case could pass although its fault never struck.
            EXPECT_TRUE(!c.mustFail || vfs.failed() > 0) << what << ": the seam was not reached";
            if (c.mustFail) {
                EXPECT_TRUE(error) << what << ": reported as done";
            }
            if (error) {
                EXPECT_EQ(ErrorText::explain(*en, error), c.sentence)
                    << what << ": " << ErrorText::details(error).toStdString();
            }
            // The same object goes on working once the fault is gone (the editor stays usable).
            vfs.heal();
            if (c.action == Action::saveInvoice || c.action == Action::postCount) {
                // A new sale with its own GUID, so the {1, 2} below cannot come from rows of the
                // failed attempt.
                const QString retried = await(sale(mid, 3)).guid;
                EXPECT_EQ(rowsOf(retried), (std::pair<qint64, qint64> { 1, 2 })) << what;
            }
        }
        // Closed before the check, so that the file is judged as it stands on disk with no
        // connection open on it.
        await(database->close());

        // Whole on disk, and nothing acknowledged is gone.
        EXPECT_EQ(DataRepair::checkFile(live(), true).health, DbHealth::ok) << what;
        open();
        // A missing marker becomes an empty string, which matches neither "live" nor "copy" and so
        // fails the test.
        const QString marker = await(database->metaGet(QStringLiteral("marker"))).value_or(QString());
        if (marker == QStringLiteral("live")) {
            EXPECT_EQ(rowsOf(acknowledged), (std::pair<qint64, qint64> { 1, 2 })) << what;
        } else {
            // The copy went in; a failure after that was the reopen's, which the caller was told.
            EXPECT_EQ(marker, QStringLiteral("copy")) << what;
        }
        if (c.action == Action::backupTo) {
            // A failed copy leaves the older backup as it was and no working file beside it.
            EXPECT_EQ(readBytes(backupTarget), "older backup") << what;
            EXPECT_FALSE(QFileInfo::exists(backupTarget + QStringLiteral(".part"))) << what;
            // SQLite names a rollback journal after its database file plus "-journal", so the
            // working file's journal needs a check of its own.
            EXPECT_FALSE(QFileInfo::exists(backupTarget + QStringLiteral(".part-journal"))) << what;
        }
        // The connection must be closed before this round's VFS goes out of scope and the next
        // round deletes the files.
        await(database->close());
    }
}

} // namespace
} // namespace tavlo::test
