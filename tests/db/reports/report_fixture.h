/*
 * Gives the report tests a fresh database in a temporary directory and short helpers that write
 * documents into its tables with plain SQL. SetUp opens the database and reads the main store's
 * id, and TearDown closes it again. In between, a test adds its items and heads, hands the GUID of
 * a head to its lines as doc, and then runs a report. The adding helpers wait for their write, so
 * the rows are in place when the next call starts, while the report calls return a future that the
 * test has to await.
 */
#pragma once

#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/reports/reports.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stock/stock.h"
#include "tavlo/db/stock/stock_db.h"

#include "db/local_time_at.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavlo::db::test {

using tavlo::test::await;

// Documents written straight with SQL, so the queries are checked apart from the postings.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_dir.isValid());
        // Set before databaseFile() is asked for the path, so that the database is made in the
        // temporary directory.
        AppDirs::setSupportDir(_dir.path());
        _db = std::make_unique<AppDatabase>(AppDirs::databaseFile());
        mainStore = await(_db->stock().mainStoreId());
    }
    void TearDown() override
    {
        // The close is awaited before the object goes, and the support directory is put back last,
        // when nothing uses the database any longer.
        await(_db->close());
        _db.reset();
        AppDirs::setSupportDir({});
    }
    AppDatabase& db() { return *_db; }

    // The gross profit of the sale lines whose head is dated between start and end.
    QFuture<double> profit(const QDateTime& start, const QDateTime& end)
    {
        // The dates are captured by copy because the work may run after this function has returned
        // its future.
        return db().run([=](DbContext& c) { return reports::profit(c, start, end); });
    }
    // The period summary computed afresh, past the memo.
    QFuture<PeriodSummary> freshSummary(const QDateTime& from, const QDateTime& to)
    {
        return db().run([=](DbContext& c) { return reports::periodSummary(c, from, to); });
    }

    // Waits for the write and returns what c.insert gives, which addItem and addParty hand on as
    // the key of the new row.
    qint64 insert(const QString& sql, const SqlArgs& args, const QString& table)
    {
        return await(db().run([=](DbContext& c) { return c.insert(sql, args, { table }); }));
    }
    void exec(const QString& sql, const SqlArgs& args, const QStringList& writes)
    {
        await(db().run([=](DbContext& c) { c.execute(sql, args, writes); }));
    }

    // The defaults make an undeleted item with a zero FBalance, so a test names just the fields it
    // is about. Designated initialisers must follow the order of the fields here, so moving a
    // field breaks the callers.
    struct ItemSpec {
        QString name = QStringLiteral("صنف");
        double fBalance = 0;
        int isMat = 1;
        std::optional<qint64> catId {};
        std::optional<qint64> uid {};
        QString unit {};
        int isDelete = 0;
    };
    qint64 addItem(const ItemSpec& s)
    {
        return insert(
            QStringLiteral("INSERT INTO tblMats (GUID, ANa, FBalance, IsMat, CATID, UID, Unit, IsDelete) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            { newGuid(), s.name, s.fBalance, s.isMat, s.catId, s.uid, s.unit, s.isDelete }, "tblMats");
    }
    qint64 addItem(const QString& name = QStringLiteral("صنف")) { return addItem(ItemSpec { name }); }
    // Call it once for an item: MID is the primary key of tblMatPrices, so a second row for the
    // same item is refused.
    void setPrices(qint64 mid, double price1, double price3, double price4)
    {
        exec(QStringLiteral("INSERT INTO tblMatPrices (MID, Price1, Price3, Price4) VALUES (?, ?, ?, ?)"),
            { mid, price1, price3, price4 }, { "tblMatPrices" });
    }

    // The default date is the same as in LineSpec, so a head and its lines agree unless a test
    // sets them apart.
    struct HeadSpec {
        int type = 22;
        QDateTime date = at(2024, 5, 5);
        double lTotal = 0;
        int howBill = 1;
        std::optional<qint64> party {};
        double dis = 0;
        double matTotal = 0;
        double taxTotal = 0;
        int przWithTax = 0;
        double rate = 1;
        int isDelete = 0;
    };
    // A sale (22, 23) or purchase (20, 21) head; returns its GUID.
    QString addInvoice(const HeadSpec& h)
    {
        const QString guid = newGuid();
        // Types from 22 up go to the sale table and lower ones to the purchase table: 23 lands in
        // tblSaleInvoice, 21 in tblBayInvoice.
        const QString table
            = h.type >= 22 ? QStringLiteral("tblSaleInvoice") : QStringLiteral("tblBayInvoice");
        // The totals are stored as given and not worked out from lines or rate; lTotal fills both
        // LTotal and Total.
        insert(QStringLiteral(
                   "INSERT INTO %1 (Guid, IType, INum, IDate, HowBill, CSid, Dis, MatTotal, TaxTotal, "
                   "PrzWithTax, Rate, LTotal, Total, IsDelete) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                   "?, ?)")
                   .arg(table),
            { guid, h.type, ++_number, h.date, h.howBill, h.party, h.dis, h.matTotal, h.taxTotal,
                h.przWithTax, h.rate, h.lTotal, h.lTotal, h.isDelete },
            table);
        return guid;
    }

    // mid has to be set, since the table refuses a move whose item does not exist. doc is not
    // checked that way, so a line may name a head that is not there.
    struct LineSpec {
        QString doc = QStringLiteral("doc");
        int type = 22;
        qint64 mid = 0;
        double quant = 1;
        double price = 0;
        double dis = 0;
        double taxTotal = 0;
        double price1 = 0;
        std::optional<int> mode {}; // the type's stock sign when absent
        std::optional<QDateTime> date = at(2024, 5, 5);
        std::optional<qint64> wid {}; // the main store when absent
        std::optional<QString> xCenter {};
        int isDelete = 0;
    };
    // Gives 1 for types that bring goods in and -1 for those that take them out: a sale (22) gives
    // -1 and its return (23) gives 1. A type not listed gives 0.
    static int signOf(int type)
    {
        switch (type) {
        case 20:
        case 23:
        case 32:
        case 120:
            return 1;
        case 21:
        case 22:
        case 33:
        case 122:
            return -1;
        default:
            return 0;
        }
    }
    // Only an absent mode or wid is replaced here; an explicit mode of 0 is kept. An absent date
    // or xCenter is passed on as absent.
    void addLine(const LineSpec& l)
    {
        insert(QStringLiteral(
                   "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Price, Dis, TaxTotal, "
                   "Price1, Mode, Vdate, WID, XCenter, IsDelete) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                   "?, ?, ?)"),
            { newGuid(), l.doc, l.type, l.mid, l.quant, l.price, l.dis, l.taxTotal, l.price1,
                l.mode.value_or(signOf(l.type)), l.date, l.wid.value_or(mainStore), l.xCenter, l.isDelete },
            "tblMatMoves");
    }

    qint64 addParty(int mType, double fBalance = 0)
    {
        return insert(
            QStringLiteral("INSERT INTO tblCustSupp (GUID, MType, ANa, FBalance) VALUES (?, ?, ?, ?)"),
            { newGuid(), mType, QStringLiteral("طرف"), fBalance }, "tblCustSupp");
    }
    // The amount goes into both Total and LTotal. A party that is given must exist, because the
    // table refuses a voucher that names a missing one.
    void addVoucher(int pType, const QDateTime& date, double lTotal,
        std::optional<qint64> expId = std::nullopt, std::optional<qint64> party = std::nullopt,
        int isDelete = 0)
    {
        insert(QStringLiteral(
                   "INSERT INTO tblTakePayment (Guid, Ptype, Pnum, Pdate, CSid, ExpID, Total, LTotal, "
                   "IsDelete) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            { newGuid(), pType, ++_number, date, party, expId, lTotal, lTotal, isDelete }, "tblTakePayment");
    }
    // A stock count (0) or damaged-goods write-off (1) head; returns its GUID.
    QString addSettlement(int kind, const QDateTime& date, int isDelete = 0)
    {
        const QString guid = newGuid();
        insert(QStringLiteral(
                   "INSERT INTO tblMatSettlement (Guid, SNum, SDate, SetKind, IsDelete) VALUES (?, ?, ?, ?, "
                   "?)"),
            { guid, ++_number, date, kind, isDelete }, "tblMatSettlement");
        return guid;
    }

    // Declared before _db, so it is destroyed after it and the directory outlives the database.
    QTemporaryDir _dir;
    std::unique_ptr<AppDatabase> _db;
    qint64 mainStore = 0;
    // Raised before each use, so the first number is 1. Invoices, vouchers and settlements draw
    // from the same count, and no number comes twice within a test.
    qint64 _number = 0;
};

} // namespace tavlo::db::test
