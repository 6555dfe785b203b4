/*
 * Runs the bulk delete one kind of record at a time on a real database file, and checks its
 * result, its counters, its notices and its rollback. makeFixture() writes live, returned,
 * logically deleted, parked and headless rows side by side with raw SQL, and the numbers expected
 * in the tests are tallies of those rows, so a row added there shifts figures further down. The
 * table-driven tests start each case with reopenEmpty(), fill the file if they need data, and
 * compare content() from before and after the delete. The last test covers the query that counts
 * documents changed after a given time.
 */
#include "db/app_database/app_database_fixture.h"
#include "tavlo/db/app_error.h"
#include "tavlo/db/health/health_db.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/db/wipe/wipe_types.h"

#include <QFile>
#include <QRegularExpression>

#include <map>

namespace tavlo::db::test {
namespace {

// Every row of the fixture carries this time, so that a later UpdatedAt is the delete's own.
const QDateTime kWipeFixtureTime = QDateTime::fromSecsSinceEpoch(1700000000);

// One database holding every kind of record the bulk delete knows.
class WipeTest : public AppDatabaseTest {
protected:
    // The database is open before a test body starts, so a test that needs one file can call
    // makeFixture() at once. Tests that loop over cases replace the file through reopenEmpty().
    void SetUp() override
    {
        AppDatabaseTest::SetUp();
        openDb();
    }

    // A fresh file for each case of a table.
    void reopenEmpty()
    {
        // The connection has to be closed before the files go, since SQLite still works on them
        // while it is open.
        closeDb();
        // The write-ahead log and its shared-memory index belong to the old database, and a log
        // left behind could be taken for the new file's. QFile::remove only returns false for a
        // file that does not exist, so a missing side file does no harm.
        for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
            QFile::remove(file() + suffix);
        openDb();
    }

    // Runs one INSERT through db().run() and waits for it. The lambda captures by copy, so it
    // holds its own SQL and arguments. The result serves as the row's id wherever the fixture
    // links rows by MID, CSid or CDID; callers that insert several rows at once ignore it.
    qint64 ins(const QString& sql, const SqlArgs& args)
    {
        return await(db().run([=](DbContext& c) { return c.insert(sql, args); }));
    }
    // The guid doubles as the name, so one short label identifies the row in the checks and in
    // failure output. fBalance is the overall opening quantity; an opening in a single store goes
    // to tblMatBalance instead.
    qint64 item(const QString& guid, double fBalance = 0, int isDelete = 0)
    {
        return ins(QStringLiteral("INSERT INTO tblMats (GUID, ANa, FBalance, IsDelete) VALUES (?, ?, ?, ?)"),
            { guid, guid, fBalance, isDelete });
    }
    // An mType of 2 makes a supplier and other values a customer. fBalance is the opening balance
    // and may be negative, as for sFree with -40.
    qint64 party(const QString& guid, int mType, double fBalance = 0, int isDelete = 0)
    {
        return ins(
            QStringLiteral(
                "INSERT INTO tblCustSupp (GUID, MType, ANa, FBalance, IsDelete) VALUES (?, ?, ?, ?, ?)"),
            { guid, mType, guid, fBalance, isDelete });
    }
    // The table name is pasted in with arg() because SQL cannot bind an identifier; the values
    // stay bound. With std::nullopt the invoice names no party, so it keeps none in use.
    void invoice(const QString& table, const QString& guid, int type, int num, std::optional<qint64> party,
        int isDelete = 0)
    {
        ins(QStringLiteral(
                "INSERT INTO %1 (Guid, IType, INum, IDate, CSid, IsDelete) VALUES (?, ?, ?, ?, ?, ?)")
                .arg(table),
            { guid, type, num, kWipeFixtureTime, party, isDelete });
    }
    // Adds one stock line. doc is the guid of the head it belongs to, while the line gets a fresh
    // guid of its own. quant stays positive and mode carries the direction: -1 for a sale or a
    // purchase return, 1 for a purchase or a sale return. The store is mainStore, so makeFixture()
    // must have set that first.
    void move(const QString& doc, int type, qint64 mid, double quant, int mode, int isDelete = 0)
    {
        ins(QStringLiteral(
                "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Vdate, Quant, Price, Mode, "
                "IsDelete, WID) VALUES (?, ?, ?, ?, ?, ?, 10, ?, ?, ?)"),
            { newGuid(), doc, type, mid, kWipeFixtureTime, quant, mode, isDelete, mainStore });
    }
    // Type 7 is counted as a receipt and type 8 as a payment. invGuid is the link that deleting
    // the invoices has to clear while the voucher itself stays.
    void voucher(const QString& guid, int type, qint64 party, const QString& invGuid, int isDelete = 0)
    {
        ins(QStringLiteral(
                "INSERT INTO tblTakePayment (Guid, Ptype, Pnum, Pdate, CSid, Total, InvGuid, IsDelete) "
                "VALUES (?, ?, 1, ?, ?, 25, ?, ?)"),
            { guid, type, kWipeFixtureTime, party, invGuid, isDelete });
    }
    // A parked ticket names its party and items only inside the JSON text. No column refers to
    // them, so an item is found to be in use here only by reading the text.
    void held(int type, const QString& json)
    {
        ins(QStringLiteral("INSERT INTO tblTavloHeld (IType, Json) VALUES (?, ?)"), { type, json });
    }

    // Items, parties, sales (3 live, 1 return, 2 logically deleted, 1 parked), purchases, vouchers
    // pointing at invoices, a count, damaged goods, a transfer, openings, a count draft and the
    // sample registry.
    void makeFixture()
    {
        // Must come before the first move(), which writes this id into each stock line.
        mainStore = await(db().stock().mainStoreId());
        const qint64 otherStore = addStore(QStringLiteral("فرع"));
        id["itSold"] = item(QStringLiteral("itSold"));
        id["itBought"] = item(QStringLiteral("itBought"));
        id["itOpening"] = item(QStringLiteral("itOpening"), 5);
        id["itStoreOpening"] = item(QStringLiteral("itStoreOpening"));
        id["itDraft"] = item(QStringLiteral("itDraft"));
        id["itParked"] = item(QStringLiteral("itParked"));
        id["itFree"] = item(QStringLiteral("itFree"));
        id["itCounted"] = item(QStringLiteral("itCounted"));
        id["itGone"] = item(QStringLiteral("itGone"), 3, 1);
        // itOpening now has 5 overall and 5 in the main store, itStoreOpening only 2 in the other
        // store. An item counts once however many openings it has, so these give 2 opening items
        // and not 3.
        ins(QStringLiteral("INSERT INTO tblMatBalance (MID, WID, FBalance) VALUES (?, ?, 5), (?, ?, 2)"),
            { id["itOpening"], mainStore, id["itStoreOpening"], otherStore });

        id["cSale"] = party(QStringLiteral("cSale"), 1);
        // Referred to only by the deleted invoice d1 and the deleted voucher v7d, so it shows that
        // logically deleted documents do not keep a party in use.
        id["cOnlyDeleted"] = party(QStringLiteral("cOnlyDeleted"), 1);
        id["cParked"] = party(QStringLiteral("cParked"), 1);
        id["cVoucher"] = party(QStringLiteral("cVoucher"), 1);
        // Neither 1 nor 2: a customer as the ERP import reads it.
        id["cOther"] = party(QStringLiteral("cOther"), 0);
        id["cOpening"] = party(QStringLiteral("cOpening"), 1, 100);
        id["sBuy"] = party(QStringLiteral("sBuy"), 2);
        id["sFree"] = party(QStringLiteral("sFree"), 2, -40);
        id["pGone"] = party(QStringLiteral("pGone"), 1, 50, 1);

        const QString sale = QStringLiteral("tblSaleInvoice");
        invoice(sale, QStringLiteral("s1"), 22, 1, id["cSale"]);
        invoice(sale, QStringLiteral("s2"), 22, 2, std::nullopt);
        invoice(sale, QStringLiteral("s3"), 22, 3, std::nullopt);
        invoice(sale, QStringLiteral("r1"), 23, 1, std::nullopt);
        invoice(sale, QStringLiteral("d1"), 22, 4, id["cOnlyDeleted"], 1);
        invoice(sale, QStringLiteral("d2"), 22, 5, std::nullopt, 1);
        for (const char* doc : { "s1", "s2", "s3" })
            move(QString::fromLatin1(doc), 22, id["itSold"], 1, -1);
        move(QStringLiteral("r1"), 23, id["itSold"], 1, 1);
        move(QStringLiteral("d1"), 22, id["itSold"], 1, -1, 1);
        move(QStringLiteral("d2"), 22, id["itSold"], 1, -1, 1);
        // A line whose head is gone still goes with its type.
        move(QStringLiteral("no head"), 22, id["itSold"], 1, -1);
        // Makes itParked an item in use but leaves cParked free to be deleted: the ticket protects
        // its items, not its customer.
        held(22,
            QStringLiteral(R"({"csid":%1,"lines":[{"mid":%2,"qty":1}]})")
                .arg(id["cParked"])
                .arg(id["itParked"]));

        const QString buy = QStringLiteral("tblBayInvoice");
        invoice(buy, QStringLiteral("p1"), 20, 7, id["sBuy"]);
        invoice(buy, QStringLiteral("pr1"), 21, 2, std::nullopt);
        move(QStringLiteral("p1"), 20, id["itBought"], 10, 1);
        move(QStringLiteral("pr1"), 21, id["itBought"], 1, -1);
        // A ticket without lines still counts as one parked purchase.
        held(20, QStringLiteral(R"({"lines":[]})"));

        // The voucher's party is cVoucher although s1 belongs to cSale. Each of the two customers
        // is thus held by one kind of document only, and a check that ignored vouchers would lose
        // cVoucher.
        voucher(QStringLiteral("v7"), 7, id["cVoucher"], QStringLiteral("s1"));
        voucher(QStringLiteral("v8"), 8, id["sBuy"], QStringLiteral("p1"));
        voucher(QStringLiteral("v7d"), 7, id["cOnlyDeleted"], QStringLiteral("d1"), 1);

        // SetKind 0 is tallied as a count and 1 as damaged goods. st0d is deleted, so it is
        // missing from the counters, yet the warehouse delete must remove its row too. The single
        // ?1 supplies the date of all three rows.
        ins(QStringLiteral("INSERT INTO tblMatSettlement (Guid, SNum, SDate, SetKind, IsDelete) VALUES "
                           "('st0', 1, ?1, 0, 0), ('st1', 2, ?1, 1, 0), ('st0d', 3, ?1, 0, 1)"),
            { kWipeFixtureTime });
        move(QStringLiteral("st0"), 120, id["itCounted"], 2, 1);
        move(QStringLiteral("st1"), 122, id["itCounted"], 1, -1);
        ins(QStringLiteral(
                "INSERT INTO tblMatTransfer (Guid, RNo, Rdate, Wid, Wid2) VALUES ('tr1', 1, ?, ?, ?)"),
            { kWipeFixtureTime, mainStore, otherStore });
        move(QStringLiteral("tr1"), 31, id["itCounted"], 1, -1);
        move(QStringLiteral("tr1"), 32, id["itCounted"], 1, 1);

        // The draft's line is the only thing that refers to itDraft, so that item is in use
        // through the draft alone.
        const qint64 draft = ins(QStringLiteral("INSERT INTO tblTavloCount (Num) VALUES (1)"), {});
        ins(QStringLiteral(
                "INSERT INTO tblTavloCountLine (CDID, MID, BookQty, CountQty) VALUES (?, ?, 0, 4)"),
            { draft, id["itDraft"] });

        // One document of each group and one item are registered as samples. Deleting a document
        // must drop its entry, so the warehouse delete takes st0 and tr1 and leaves 4 of 6. The
        // entry of itFree stays, because items are only marked as deleted.
        ins(QStringLiteral(
                "INSERT INTO tblTavloSample (Guid) VALUES ('s1'), ('p1'), ('v7'), ('st0'), ('tr1'), "
                "('itFree')"),
            {});
        // The inserts above set neither column, so both are forced to the fixture time here, after
        // the last of them. Checks such as UpdatedAt > 1700000000 then match only rows that the
        // delete touched.
        for (const char* table : { "tblSaleInvoice", "tblBayInvoice", "tblTakePayment", "tblMatSettlement",
                 "tblMatTransfer", "tblMats", "tblCustSupp" })
            exec(QStringLiteral("UPDATE %1 SET UpdatedAt = ?1, CreatedAt = ?1").arg(QLatin1String(table)),
                { kWipeFixtureTime });
    }

    // Every row of every table of the file, as text, sorted: the content without the page layout.
    QStringList content()
    {
        QStringList rows;
        // Reading main.sqlite_master leaves out temporary objects, so the trigger of the rollback
        // test never shows up in a snapshot.
        for (const SqlRow& t : select(
                 QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table' ORDER BY name"))) {
            const QString name = t.at(0).toText();
            for (const SqlRow& r : select(QStringLiteral("SELECT * FROM main.\"%1\"").arg(name))) {
                QStringList cells;
                for (int i = 0; i < r.size(); ++i)
                    cells << r.at(i).debugText();
                // The table name and colon in front let a test pick out the rows of one table
                // again.
                rows << name + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
        }
        // Sorting makes two snapshots equal whenever they hold the same rows, whatever order
        // SQLite returned them in.
        rows.sort();
        return rows;
    }

    // Set by makeFixture() and 0 until then.
    qint64 mainStore = 0;
    // Row ids by fixture label. A misspelt label does not fail: operator[] adds it with 0, and the
    // row then points at no record. reopenEmpty() leaves old entries in place, and the next
    // makeFixture() overwrites them.
    std::map<std::string, qint64> id;
};

TEST_F(WipeTest, CountsEveryKindOnTheFixture)
{
    makeFixture();
    WipeCounts want;
    want.sales = 3;
    want.saleReturns = 1;
    want.parkedSales = 1;
    want.purchases = 1;
    want.purchaseReturns = 1;
    want.parkedPurchases = 1;
    want.counts = 1;
    want.damaged = 1;
    want.transfers = 1;
    want.openingItems = 2; // one overall, one in a store only; the deleted item's does not count
    want.countDrafts = 1;
    want.receipts = 1;
    want.payments = 1;
    // cOpening with 100 and sFree with -40. The 50 of the deleted pGone does not count.
    want.partyOpenings = 2;
    want.suppliers = 2;
    // sBuy, through purchase p1 and payment v8.
    want.suppliersInUse = 1;
    // The party of MType 0 is a customer here as in the delete.
    want.customers = 6;
    want.customersInUse = 2; // on a live invoice and on a live voucher
    want.items = 8;
    want.itemsInUse = 7; // all but itFree: moves, openings, the draft and the parked ticket
    const WipeCounts got = await(db().health().wipeCounts());
    // As a vector the counters are printed one by one when they differ, in the order listed here,
    // which shows at once which of them is off.
    const auto fields = [](const WipeCounts& n) {
        return std::vector<qint64> { n.sales, n.saleReturns, n.parkedSales, n.purchases, n.purchaseReturns,
            n.parkedPurchases, n.counts, n.damaged, n.transfers, n.openingItems, n.countDrafts, n.receipts,
            n.payments, n.partyOpenings, n.suppliers, n.suppliersInUse, n.customers, n.customersInUse,
            n.items, n.itemsInUse };
    };
    EXPECT_EQ(fields(got), fields(want));

    reopenEmpty();
    EXPECT_EQ(await(db().health().wipeCounts()), WipeCounts {});
}

TEST_F(WipeTest, EachKindRemovesItsRowsAndNothingElse)
{
    // Each check is a COUNT and the number it must give afterwards.
    struct Check {
        // Must yield a single number, since only one scalar is read from it.
        const char* sql;
        qint64 want;
    };
    const struct {
        WipeKind kind;
        // The total the delete reports, which covers live records and parked tickets only. For
        // sales it is 3 + 1 + 1 = 5, although all 6 invoice rows leave the table, the deleted d1
        // and d2 among them.
        int returned;
        std::vector<Check> checks;
        // Tables that must appear in the change notices. Further tables in the notices do not fail
        // the case.
        std::vector<const char*> announced;
        // Tables whose rows must be identical before and after, cell by cell.
        std::vector<const char*> untouched;
    } cases[] = {
        { WipeKind::sales, 5,
            { { "SELECT COUNT(*) FROM tblSaleInvoice", 0 },
                { "SELECT COUNT(*) FROM tblMatMoves WHERE IType IN (22, 23)", 0 },
                { "SELECT COUNT(*) FROM tblMatMoves", 6 },
                { "SELECT COUNT(*) FROM tblTavloHeld WHERE IType = 20", 1 },
                { "SELECT COUNT(*) FROM tblTavloHeld", 1 },
                // The receipt that pointed at s1 and the deleted one at d1 lose their link; the
                // payment keeps its purchase.
                { "SELECT COUNT(*) FROM tblTakePayment", 3 },
                { "SELECT COUNT(*) FROM tblTakePayment WHERE InvGuid IS NOT NULL", 1 },
                { "SELECT COUNT(*) FROM tblTakePayment WHERE InvGuid = 'p1'", 1 },
                { "SELECT COUNT(*) FROM tblTavloSample", 5 },
                { "SELECT COUNT(*) FROM tblTavloSample WHERE Guid = 's1'", 0 },
                { "SELECT COUNT(*) FROM tblBayInvoice", 2 },
                { "SELECT COUNT(*) FROM tblTavloMeta WHERE Key = 'fifo.applied'", 1 },
                { "SELECT COUNT(*) FROM tblCustSupp WHERE IsDelete = 0", 8 },
                { "SELECT COUNT(*) FROM tblMats WHERE IsDelete = 0", 8 } },
            { "tblSaleInvoice", "tblMatMoves", "tblTakePayment", "tblTavloSample", "tblTavloHeld" },
            { "tblBayInvoice", "tblMatSettlement", "tblMatTransfer", "tblTavloCount", "tblTavloCountLine",
                "tblMatBalance", "tblMats", "tblCustSupp" } },
        { WipeKind::purchases, 3,
            { { "SELECT COUNT(*) FROM tblBayInvoice", 0 },
                { "SELECT COUNT(*) FROM tblMatMoves WHERE IType IN (20, 21)", 0 },
                { "SELECT COUNT(*) FROM tblMatMoves", 11 },
                { "SELECT COUNT(*) FROM tblTavloHeld WHERE IType = 22", 1 },
                { "SELECT COUNT(*) FROM tblTavloHeld", 1 },
                { "SELECT COUNT(*) FROM tblTakePayment WHERE InvGuid IS NOT NULL", 2 },
                { "SELECT COUNT(*) FROM tblTakePayment WHERE InvGuid = 'p1'", 0 },
                { "SELECT COUNT(*) FROM tblTavloSample WHERE Guid = 'p1'", 0 },
                { "SELECT COUNT(*) FROM tblSaleInvoice", 6 },
                { "SELECT COUNT(*) FROM tblTavloMeta WHERE Key = 'fifo.applied'", 1 } },
            { "tblBayInvoice", "tblMatMoves", "tblTakePayment", "tblTavloSample", "tblTavloHeld" },
            { "tblSaleInvoice", "tblMatSettlement", "tblMatTransfer", "tblMats", "tblCustSupp" } },
        { WipeKind::warehouse, 6,
            { { "SELECT COUNT(*) FROM tblMatSettlement", 0 }, { "SELECT COUNT(*) FROM tblMatTransfer", 0 },
                { "SELECT COUNT(*) FROM tblTavloCount", 0 }, { "SELECT COUNT(*) FROM tblTavloCountLine", 0 },
                { "SELECT COUNT(*) FROM tblMatBalance", 0 },
                { "SELECT COUNT(*) FROM tblMatMoves WHERE IType IN (120, 122, 31, 32, 33)", 0 },
                { "SELECT COUNT(*) FROM tblMatMoves", 9 },
                // Live and deleted items lose their opening, under one time.
                { "SELECT COUNT(*) FROM tblMats WHERE FBalance <> 0", 0 },
                { "SELECT COUNT(*) FROM tblMats WHERE UpdatedAt > 1700000000", 2 },
                { "SELECT COUNT(DISTINCT UpdatedAt) FROM tblMats WHERE UpdatedAt > 1700000000", 1 },
                { "SELECT COUNT(*) FROM tblMats WHERE IsDelete = 0", 8 },
                { "SELECT COUNT(*) FROM tblTavloSample", 4 }, { "SELECT COUNT(*) FROM tblSaleInvoice", 6 },
                { "SELECT COUNT(*) FROM tblBayInvoice", 2 },
                { "SELECT COUNT(*) FROM tblTavloMeta WHERE Key = 'fifo.applied'", 1 } },
            { "tblMatSettlement", "tblMatTransfer", "tblTavloCount", "tblTavloCountLine", "tblMatBalance",
                "tblMatMoves", "tblMats", "tblTavloSample" },
            { "tblSaleInvoice", "tblBayInvoice", "tblTakePayment", "tblTavloHeld", "tblCustSupp" } },
        { WipeKind::accounting, 4,
            { { "SELECT COUNT(*) FROM tblTakePayment", 0 },
                { "SELECT COUNT(*) FROM tblCustSupp WHERE FBalance <> 0", 0 },
                { "SELECT COUNT(*) FROM tblCustSupp WHERE UpdatedAt > 1700000000", 3 },
                { "SELECT COUNT(DISTINCT UpdatedAt) FROM tblCustSupp WHERE UpdatedAt > 1700000000", 1 },
                { "SELECT COUNT(*) FROM tblCustSupp WHERE IsDelete = 0", 8 },
                { "SELECT COUNT(*) FROM tblTavloSample", 5 },
                { "SELECT COUNT(*) FROM tblTavloSample WHERE Guid = 'v7'", 0 },
                { "SELECT COUNT(*) FROM tblMatMoves", 13 },
                { "SELECT COUNT(*) FROM tblTavloMeta WHERE Key = 'fifo.applied'", 0 } },
            { "tblTakePayment", "tblCustSupp", "tblTavloSample" },
            { "tblSaleInvoice", "tblBayInvoice", "tblMatMoves", "tblMats" } },
        { WipeKind::suppliers, 1,
            { { "SELECT COUNT(*) FROM tblCustSupp WHERE IsDelete = 0 AND MType = 2", 1 },
                { "SELECT COUNT(*) FROM tblCustSupp WHERE IsDelete = 0 AND GUID = 'sBuy'", 1 },
                { "SELECT COUNT(*) FROM tblCustSupp WHERE IsDelete = 0", 7 },
                { "SELECT COUNT(*) FROM tblCustSupp WHERE UpdatedAt > 1700000000", 1 },
                { "SELECT COUNT(*) FROM tblCustSupp WHERE FBalance <> 0", 3 } },
            { "tblCustSupp" },
            { "tblSaleInvoice", "tblBayInvoice", "tblTakePayment", "tblMatMoves", "tblMats" } },
        // Left: the customers of a live invoice and of a live voucher. Gone: the one whose only
        // invoice was deleted, the one on a parked ticket only, the one of MType 0, the unused one.
        { WipeKind::customers, 4,
            { { "SELECT COUNT(*) FROM tblCustSupp WHERE IsDelete = 0 AND MType <> 2", 2 },
                { "SELECT COUNT(*) FROM tblCustSupp WHERE IsDelete = 0 AND GUID IN ('cSale', 'cVoucher')",
                    2 },
                { "SELECT COUNT(*) FROM tblCustSupp WHERE IsDelete = 1 AND GUID IN ('cOnlyDeleted', "
                  "'cParked', "
                  "'cOther', 'cOpening')",
                    4 },
                { "SELECT COUNT(*) FROM tblCustSupp WHERE IsDelete = 0 AND MType = 2", 2 },
                { "SELECT COUNT(*) FROM tblCustSupp WHERE UpdatedAt > 1700000000", 4 },
                { "SELECT COUNT(DISTINCT UpdatedAt) FROM tblCustSupp WHERE UpdatedAt > 1700000000", 1 },
                { "SELECT COUNT(*) FROM tblTavloHeld", 2 } },
            { "tblCustSupp" }, { "tblSaleInvoice", "tblTakePayment", "tblTavloHeld", "tblMats" } },
        // Only itFree goes: the parked ticket's and the draft's items stay.
        { WipeKind::items, 1,
            { { "SELECT COUNT(*) FROM tblMats WHERE IsDelete = 0", 7 },
                { "SELECT COUNT(*) FROM tblMats WHERE IsDelete = 1 AND GUID IN ('itFree', 'itGone')", 2 },
                { "SELECT COUNT(*) FROM tblMats WHERE IsDelete = 0 AND GUID IN ('itParked', 'itDraft')", 2 },
                { "SELECT COUNT(*) FROM tblTavloSample WHERE Guid = 'itFree'", 1 } },
            { "tblMats" }, { "tblMatMoves", "tblCustSupp", "tblTavloHeld", "tblTavloCountLine" } },
    };
    for (const auto& k : cases) {
        const QString name = wipeKindName(k.kind);
        // Each kind gets a full fixture of its own, so the numbers of a case do not depend on the
        // cases before it.
        reopenEmpty();
        makeFixture();
        const QStringList before = content();
        const qint64 nextSale = await(db().posting().nextInvoiceNumber(22));
        const qint64 nextBuy = await(db().posting().nextInvoiceNumber(20));
        recordNotices();
        // Throws away what has been announced so far, so that notices caused by the fixture are
        // not credited to the delete.
        settleNotices();

        const WipeCounts removed = await(db().health().wipe(k.kind));
        EXPECT_EQ(wipeRowTotal(removed, k.kind), k.returned) << name.toStdString();

        QSet<QString> announced;
        // One delete may announce its tables in several notices, so they are merged before the
        // check.
        for (const QSet<QString>& n : settleNotices())
            announced += n;
        for (const char* table : k.announced)
            EXPECT_TRUE(announced.contains(QString::fromLatin1(table))) << name.toStdString() << " " << table;
        for (const Check& check : k.checks)
            EXPECT_EQ(scalar(QString::fromLatin1(check.sql)).toInt(), check.want)
                << name.toStdString() << ": " << check.sql;
        const QStringList after = content();
        for (const char* table : k.untouched) {
            // The colon ends the table name. Without it, tblTavloCount would also select the rows
            // of tblTavloCountLine.
            const QString prefix = QString::fromLatin1(table) + QLatin1Char(':');
            const auto rowsOf = [&](const QStringList& all) {
                return all.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix)));
            };
            EXPECT_EQ(rowsOf(after), rowsOf(before)) << name.toStdString() << " changed " << table;
        }
        // A type whose documents are gone numbers from 1 again; the other keeps its sequence.
        EXPECT_EQ(await(db().posting().nextInvoiceNumber(22)), k.kind == WipeKind::sales ? 1 : nextSale)
            << name.toStdString();
        EXPECT_EQ(await(db().posting().nextInvoiceNumber(20)), k.kind == WipeKind::purchases ? 1 : nextBuy)
            << name.toStdString();
    }
}

// The counts name what the delete removes: after each kind, its own counters are 0 and a second
// run removes nothing.
TEST_F(WipeTest, AfterADeleteItsCountersAreZero)
{
    makeFixture();
    // The order matters, as all kinds run on one fixture. Documents, drafts, tickets and openings
    // go first, which releases the parties and items they held; with items first, 7 of the 8 would
    // stay and the final comparison with zero would fail.
    for (WipeKind kind : { WipeKind::sales, WipeKind::purchases, WipeKind::warehouse, WipeKind::accounting,
             WipeKind::suppliers, WipeKind::customers, WipeKind::items }) {
        await(db().health().wipe(kind));
        const WipeCounts n = await(db().health().wipeCounts());
        const QString name = wipeKindName(kind);
        switch (kind) {
        case WipeKind::sales:
            EXPECT_EQ(n.sales + n.saleReturns + n.parkedSales, 0);
            break;
        case WipeKind::purchases:
            EXPECT_EQ(n.purchases + n.purchaseReturns + n.parkedPurchases, 0);
            break;
        case WipeKind::warehouse:
            EXPECT_EQ(n.counts + n.damaged + n.transfers + n.openingItems + n.countDrafts, 0);
            break;
        case WipeKind::accounting:
            EXPECT_EQ(n.receipts + n.payments + n.partyOpenings, 0);
            break;
        case WipeKind::suppliers:
            // What remains may only be suppliers in use. By this point p1 and v8 are gone, so both
            // sides are 0.
            EXPECT_EQ(n.suppliers, n.suppliersInUse);
            break;
        case WipeKind::customers:
            // Every party counted as a customer and not in use is gone, whatever its MType.
            EXPECT_EQ(n.customers, n.customersInUse);
            EXPECT_EQ(n.customers, 0) << "the documents naming them are gone by now";
            break;
        case WipeKind::items:
            EXPECT_EQ(n.items, n.itemsInUse);
            break;
        }
        // The second run happens before the next kind, so nothing else could have removed the rows
        // in between.
        EXPECT_EQ(wipeRowTotal(await(db().health().wipe(kind)), kind), 0) << name.toStdString() << " again";
    }
    EXPECT_EQ(await(db().health().wipeCounts()), WipeCounts {});
}

TEST_F(WipeTest, NothingToRemoveStillReCostsTheDocumentKinds)
{
    for (WipeKind kind : { WipeKind::sales, WipeKind::purchases, WipeKind::warehouse, WipeKind::accounting,
             WipeKind::suppliers, WipeKind::customers, WipeKind::items }) {
        reopenEmpty();
        const QStringList before = content();
        EXPECT_EQ(await(db().health().wipe(kind)), WipeCounts {}) << wipeKindName(kind).toStdString();
        // These three kinds change stock lines, so the re-cost runs and leaves its mark even on an
        // empty file. The other four must not set it.
        const bool document
            = kind == WipeKind::sales || kind == WipeKind::purchases || kind == WipeKind::warehouse;
        EXPECT_EQ(await(db().posting().fifoApplied()), document) << wipeKindName(kind).toStdString();
        QStringList after = content();
        // Takes out the one row the re-cost may add, so the rest can be compared with the snapshot
        // of the new file. The quotes in the pattern are those debugText() puts around text.
        after.removeIf([](const QString& row) { return row.contains(QStringLiteral("'fifo.applied'")); });
        EXPECT_EQ(after, before) << wipeKindName(kind).toStdString();
    }
}

// A statement that fails anywhere, the re-cost included, leaves the content as it was, reaches the
// caller with its error and sends no notice.
TEST_F(WipeTest, AFailureRollsEverythingBack)
{
    const struct {
        WipeKind kind;
        // The timing, event and table of a trigger, placed into the CREATE TEMP TRIGGER statement
        // below. It has to hit a row the fixture provides, since a row trigger does not fire when
        // no row is affected.
        const char* trigger;
    } cases[] = {
        { WipeKind::sales, "BEFORE DELETE ON main.tblTavloHeld" }, // the last delete
        { WipeKind::sales,
            "BEFORE INSERT ON main.tblTavloMeta WHEN NEW.Key = 'fifo.applied'" }, // re-cost's end
        { WipeKind::purchases, "BEFORE UPDATE ON main.tblTakePayment" },
        { WipeKind::warehouse, "BEFORE UPDATE ON main.tblMats" },
        { WipeKind::accounting, "BEFORE UPDATE ON main.tblCustSupp" },
        { WipeKind::customers, "BEFORE UPDATE ON main.tblCustSupp" },
        { WipeKind::items, "BEFORE UPDATE ON main.tblMats" },
    };
    for (const auto& k : cases) {
        const std::string what = wipeKindName(k.kind).toStdString() + " / " + k.trigger;
        // Closing the connection also drops the previous case's temporary trigger, so the name
        // refuse is free again.
        reopenEmpty();
        // Has to run before the trigger exists: its closing UPDATE touches tblMats, tblCustSupp
        // and tblTakePayment and would itself be refused.
        makeFixture();
        // On this connection only: the file holds no trace of it.
        exec(QStringLiteral("CREATE TEMP TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                 .arg(QLatin1String(k.trigger)));
        const QStringList before = content();
        recordNotices();
        settleNotices();
        try {
            // RAISE(ABORT) undoes only the statement that hit the trigger and leaves the
            // transaction open. Undoing the earlier statements is therefore up to the delete,
            // which is what the comparison of content() proves.
            await(db().health().wipe(k.kind));
            // ADD_FAILURE does not leave the test, so the notices and the content are still
            // checked for this case.
            ADD_FAILURE() << what << ": no error";
        } catch (const SqliteError& e) {
            EXPECT_TRUE(e.sqliteMessage().contains(QStringLiteral("refused"))) << what;
        }
        EXPECT_TRUE(settleNotices().empty()) << what;
        EXPECT_EQ(content(), before) << what;
    }
}

TEST_F(WipeTest, DocumentsChangedSinceCountsWholeSecondsAfterTheTime)
{
    makeFixture();
    // The document rows of kWipeFixtureTime: 6 sales, 2 purchases, 3 vouchers, 3 settlements, 1 transfer.
    const QDateTime sameSecond = kWipeFixtureTime.addMSecs(600);
    // The rows lie in the same second as the cutoff, and a row counts only if its second is later.
    EXPECT_EQ(await(db().health().documentsChangedSince(sameSecond)), 0);
    EXPECT_EQ(await(db().health().documentsChangedSince(kWipeFixtureTime)), 0);
    // 6 + 2 + 3 + 3 + 1 = 15. Both time columns of each row lie after this cutoff, yet a row
    // counts once.
    EXPECT_EQ(await(db().health().documentsChangedSince(kWipeFixtureTime.addSecs(-1))), 15);

    // One row of each table changed a second later, deleted rows too, and one created later;
    // parties, items, parked tickets and drafts never count.
    const QDateTime later = kWipeFixtureTime.addSecs(1);
    exec(QStringLiteral("UPDATE tblSaleInvoice SET UpdatedAt = ? WHERE Guid = 'd1'"), { later });
    // Only CreatedAt moves here, so this row shows that either column is enough.
    exec(QStringLiteral("UPDATE tblBayInvoice SET CreatedAt = ? WHERE Guid = 'p1'"), { later });
    exec(QStringLiteral("UPDATE tblTakePayment SET UpdatedAt = ? WHERE Guid = 'v7d'"), { later });
    exec(QStringLiteral("UPDATE tblMatSettlement SET UpdatedAt = ? WHERE Guid = 'st0d'"), { later });
    exec(QStringLiteral("UPDATE tblMatTransfer SET UpdatedAt = ? WHERE Guid = 'tr1'"), { later });
    // Items and parties are set a minute past the documents. If they counted, the cutoffs at later
    // would no longer give 0.
    exec(QStringLiteral("UPDATE tblMats SET UpdatedAt = ?"), { later.addSecs(60) });
    exec(QStringLiteral("UPDATE tblCustSupp SET UpdatedAt = ?"), { later.addSecs(60) });
    EXPECT_EQ(await(db().health().documentsChangedSince(later)), 0);
    EXPECT_EQ(await(db().health().documentsChangedSince(later.addMSecs(999))), 0);
    // The cutoff drops to the fixture's whole second, so the five rows stamped one second after it
    // count, though only 1 ms separates them from the time passed in.
    EXPECT_EQ(await(db().health().documentsChangedSince(kWipeFixtureTime.addMSecs(999))), 5);
    EXPECT_EQ(await(db().health().documentsChangedSince(kWipeFixtureTime)), 5);
    EXPECT_EQ(await(db().health().documentsChangedSince(kWipeFixtureTime.addSecs(-1))), 15);
}

} // namespace
} // namespace tavlo::db::test
