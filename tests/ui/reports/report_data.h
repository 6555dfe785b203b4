/*
 * Base fixture for report tests: it puts a navigator on the test's root widget and offers helpers
 * that write items, stores, parties and documents straight into the tables. The add helpers go
 * through insert(), which waits for the database, so a row is in place when the call returns.
 * SetUp() reads the main store's id, which addMove() uses when no store is named. Nothing ties a
 * move to its document but the GUID that addInvoice() returns and addMove() takes.
 */
#pragma once

#include "ui/page_fixture.h"

#include "tavlo/db/schema/guid.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/ui/fold.h"
#include "tavlo/ui/shell/navigator.h"

#include <QDateTime>

#include <optional>

namespace tavlo::test {

// A report page test: documents written straight with SQL, and a navigator over the page so
// that what a row opens can be seen.
class ReportDataTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The duration is static and so outlives the fixture; TearDown() sets it to 160 again for
        // tests that run later in the same process.
        FoldSection::setAnimationMs(0);
        // Has to follow PageTest::SetUp(), which prepares the database used here and the root
        // widget used below.
        mainStore = await(database->stock().mainStoreId());
        nav = new Navigator(new QWidget, root());
        nav->resize(1000, 760);
        nav->show();
    }
    void TearDown() override
    {
        // The navigator and what it owns go first, while the root widget and the database of the
        // base fixture still exist.
        delete nav;
        nav = nullptr;
        FoldSection::setAnimationMs(160);
        PageTest::TearDown();
    }

    // Pushes a page made on the navigator and waits until it is on screen.
    template <typename P> P* push(P* page)
    {
        nav->push(page);
        return page;
    }

    // Noon is the default, which keeps a document well inside its day; the start of a period
    // passes hour 0.
    static QDateTime at(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

    qint64 insert(const QString& sql, const db::SqlArgs& args, const QString& table)
    {
        // The lambda holds copies of the statement and its arguments, so it does not depend on the
        // caller's temporaries while the database runs it. The table name goes along as the one
        // written to.
        return await(database->run([=](db::DbContext& c) { return c.insert(sql, args, { table }); }));
    }
    // With the default for `writes`, the statement names no table as changed.
    void exec(const QString& sql, const db::SqlArgs& args = {}, const QStringList& writes = {})
    {
        await(database->run([=](db::DbContext& c) { c.execute(sql, args, writes); }));
    }

    qint64 addItem(const QString& name, double opening = 0, std::optional<qint64> group = std::nullopt)
    {
        // The code is derived from the name, so "soap" gets "C-soap" and items with different
        // names have different codes.
        return insert(
            QStringLiteral("INSERT INTO tblMats (GUID, ANa, Code, FBalance, CATID) VALUES (?, ?, ?, ?, ?)"),
            { db::newGuid(), name, QStringLiteral("C-") + name, opening, group }, QStringLiteral("tblMats"));
    }
    qint64 addGroup(const QString& name)
    {
        return insert(QStringLiteral("INSERT INTO tblMatCategory (GUID, ANa) VALUES (?, ?)"),
            { db::newGuid(), name }, QStringLiteral("tblMatCategory"));
    }
    qint64 addStore(const QString& name)
    {
        return insert(QStringLiteral("INSERT INTO tblStocks (GUID, ANa) VALUES (?, ?)"),
            { db::newGuid(), name }, QStringLiteral("tblStocks"));
    }
    // A stock move of the document `doc`; the quantity's sign is the mode.
    void addMove(const QString& doc, int type, qint64 mid, double signedQty, const QDateTime& date,
        std::optional<qint64> wid = std::nullopt, double price = 10, double cost = 6)
    {
        // Quant holds the size and Mode the direction: -2 becomes 2 with mode -1, and 0 gets mode
        // 1. `price` goes to Price and `cost` to Price1.
        insert(QStringLiteral(
                   "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Price, Price1, Mode, "
                   "Vdate, WID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            { db::newGuid(), doc, type, mid, std::abs(signedQty), price, cost, signedQty < 0 ? -1 : 1, date,
                wid.value_or(mainStore) },
            QStringLiteral("tblMatMoves"));
    }
    // A sale (22, 23) or purchase (20, 21) head; returns its GUID.
    QString addInvoice(int type, qint64 number, const QDateTime& date, double total, int howBill = 1,
        std::optional<qint64> party = std::nullopt, qint64 cid = 0, double rate = 1)
    {
        const QString guid = db::newGuid();
        // SQL parameters can stand for values but not for a table name, so the name is put into
        // the text through %1.
        const QString table = type >= 22 ? QStringLiteral("tblSaleInvoice") : QStringLiteral("tblBayInvoice");
        insert(QStringLiteral(
                   "INSERT INTO %1 (Guid, IType, INum, IDate, HowBill, CSid, MatTotal, Total, LTotal, "
                   "CID, Rate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(table),
            { guid, type, number, date, howBill, party, total * rate, total, total * rate, cid, rate },
            table);
        return guid;
    }
    // A voucher has no rate here, so Total and LTotal get the same amount.
    QString addVoucher(
        int type, qint64 number, const QDateTime& date, double total, std::optional<qint64> party)
    {
        const QString guid = db::newGuid();
        insert(QStringLiteral(
                   "INSERT INTO tblTakePayment (Guid, Ptype, Pnum, Pdate, CSid, Total, LTotal) VALUES "
                   "(?, ?, ?, ?, ?, ?, ?)"),
            { guid, type, number, date, party, total, total }, QStringLiteral("tblTakePayment"));
        return guid;
    }
    qint64 addParty(
        int kind, const QString& name, double opening = 0, double limit = 0, const QString& tel = {})
    {
        // `kind` is stored as MType, `opening` as FBalance and `limit` as MaxBalance.
        return insert(
            QStringLiteral("INSERT INTO tblCustSupp (GUID, MType, ANa, FBalance, MaxBalance, Tel) VALUES "
                           "(?, ?, ?, ?, ?, ?)"),
            { db::newGuid(), kind, name, opening, limit, tel }, QStringLiteral("tblCustSupp"));
    }

    // The text without the isolates that keep numbers left to right.
    static QString plain(QString text) { return text.remove(QChar(0x2066)).remove(QChar(0x2069)); }

    qint64 mainStore = 0;
    Navigator* nav = nullptr;
};

} // namespace tavlo::test
