/*
 * Checks the re-cost that walks an item's moves first in, first out and stores each move's unit
 * cost in Price1. Saving a document already costs its lines, so most tests then overwrite Price1
 * with a wrong value, run fifoRecost, and compare the number of changed moves and the stored
 * costs. Opening costs live in tblTavloMeta under fifoOpen: and the item's id, the mark of a full
 * run under fifo.applied, and what a walk keeps for each item in TavloFifoTail. A run can be
 * limited to some items or to moves from a date on, or be dry, which counts changes without
 * writing.
 */
#include "posting_fixture.h"

#include "tavlo/core/doc_types.h"
#include "tavlo/db/posting/posting_db.h"

namespace tavlo::db::test {
namespace {

using FifoRecost = PostingTest;

// Setting mids limits the run to those items, so an empty list walks none. Options left at their
// defaults walk every item, and only that kind of run sets the marker.
FifoRecostOptions forItems(
    std::vector<qint64> mids, std::optional<QDateTime> since = std::nullopt, bool dry = false)
{
    FifoRecostOptions o;
    o.mids = std::move(mids);
    o.since = since;
    o.dryRun = dry;
    return o;
}

TEST_F(FifoRecost, PurchaseUnitCostFollowsTheHead)
{
    struct Case {
        double rate;
        double unit;
    };
    // 10 x 11.5 - 5, less the included tax 10, times 1 - 22 / 220, times the rate, per unit.
    for (const Case& c : { Case { 2, 18 }, Case { 0, 9 } }) {
        // A new item for each rate, so no stock from the previous case is left to sell. Its cost
        // basis of 1 differs from both expected costs, so a sale that fell back to it would fail.
        const qint64 a = item(1);
        InvoiceHead h = head(DocCode::Purchase, at(3, 1), 0, c.rate);
        h.przWithTax = 1;
        h.dis = 22;
        // The discount is spread over 200 + 20 = 220. The line comes to 115 - 5 - 10 = 100, times
        // 0.9 is 90; at rate 2 that is 180, or 18 for each of the 10 units. A rate of 0 counts as
        // 1 and gives 9.
        h.matTotal = 200;
        h.taxTotal = 20;
        MatMovesCompanion l = line(a, 10, 11.5);
        l.dis = 5.0;
        l.taxTotal = 10.0;
        save(h, { l });
        EXPECT_DOUBLE_EQ(lines(h.guid)[0].price1, c.unit) << c.rate;
        // The sale takes its unit from the purchase, so it must show the same cost.
        const InvoiceHead sale = save(head(DocCode::Sale, at(3, 2)), { line(a, 1, 50) });
        EXPECT_DOUBLE_EQ(lines(sale.guid)[0].price1, c.unit) << c.rate;
    }
}

TEST_F(FifoRecost, SinceLeavesEarlierMovesAlone)
{
    const qint64 a = item(5);
    const InvoiceHead early = save(head(DocCode::Sale, at(3, 1)), { line(a, 1, 9) });
    const InvoiceHead late = save(head(DocCode::Sale, at(3, 20)), { line(a, 1, 9) });
    const qint64 earlyVid = lines(early.guid)[0].vid, lateVid = lines(late.guid)[0].vid;
    // Both stored costs are made wrong, so the returned count tells which of them the run reached.
    setPrice1(earlyVid, 50);
    setPrice1(lateVid, 50);
    // An undated move is never rewritten by a dated re-cost.
    exec("UPDATE tblMatMoves SET Vdate = NULL WHERE VID = ?", { earlyVid });

    // The late sale is dated exactly at the limit and is rewritten, so the start date is
    // inclusive.
    EXPECT_EQ(await(db().posting().fifoRecost(forItems({ a }, at(3, 20)))), 1);
    EXPECT_DOUBLE_EQ(scalar("SELECT Price1 FROM tblMatMoves WHERE VID = ?", { earlyVid }).toReal(), 50);
    EXPECT_DOUBLE_EQ(scalar("SELECT Price1 FROM tblMatMoves WHERE VID = ?", { lateVid }).toReal(), 5);
    // Without a start date the undated move is walked as well. It is the only one still wrong,
    // hence 1.
    EXPECT_EQ(await(db().posting().fifoRecost(forItems({ a }))), 1);
    EXPECT_DOUBLE_EQ(scalar("SELECT Price1 FROM tblMatMoves WHERE VID = ?", { earlyVid }).toReal(), 5);
}

TEST_F(FifoRecost, RewriteThreshold)
{
    struct Case {
        double cost; // the item's cost basis, which the sale takes
        double stored;
        bool rewritten;
    };
    // The allowed difference is 1e-7 times the cost, but at least 1e-7. A cost of 5 allows 5e-7,
    // so 4e-7 is left alone and 6e-7 is rewritten; a cost of 0.5 allows 1e-7.
    const Case cases[] = {
        { 5, 5 + 4e-7, false }, // within 1e-7 x 5
        { 5, 5 + 6e-7, true },
        { 0.5, 0.5 + 0.9e-7, false }, // below 1 the threshold is absolute
        { 0.5, 0.5 + 1.1e-7, true },
    };
    for (const Case& c : cases) {
        const qint64 a = item(c.cost);
        const InvoiceHead sale = save(head(DocCode::Sale, at(3, 1)), { line(a, 1, 9) });
        const qint64 vid = lines(sale.guid)[0].vid;
        setPrice1(vid, c.stored);
        // The dry run comes first and must report the same count as the real one, while the stored
        // value stays as it was.
        EXPECT_EQ(await(db().posting().fifoRecost(forItems({ a }, std::nullopt, true))), c.rewritten ? 1 : 0)
            << c.stored;
        EXPECT_DOUBLE_EQ(scalar("SELECT Price1 FROM tblMatMoves WHERE VID = ?", { vid }).toReal(), c.stored);
        EXPECT_EQ(await(db().posting().fifoRecost(forItems({ a }))), c.rewritten ? 1 : 0) << c.stored;
        // A rewritten move gets the exact cost; one within the limit keeps its slightly different
        // value.
        EXPECT_DOUBLE_EQ(scalar("SELECT Price1 FROM tblMatMoves WHERE VID = ?", { vid }).toReal(),
            c.rewritten ? c.cost : c.stored);
    }
}

TEST_F(FifoRecost, NoChangeAnnouncesNoMoves)
{
    const qint64 a = item(5);
    save(head(DocCode::Sale, at(3, 1)), { line(a, 1, 9) });
    // Recording starts after the save, whose own notices do name tblMatMoves and would spoil the
    // check.
    recordNotices();
    // The save already stored the right cost, so nothing changes and whoever watches the moves is
    // not woken.
    EXPECT_EQ(await(db().posting().fifoRecost(forItems({ a }))), 0);
    for (const auto& n : settleNotices())
        EXPECT_FALSE(n.contains("tblMatMoves"));
}

TEST_F(FifoRecost, MarkerOnlyAfterAFullRealRun)
{
    // An empty list of items is a limited run, not a full one, so it leaves no marker.
    EXPECT_EQ(await(db().posting().fifoRecost(forItems({}))), 0);
    EXPECT_FALSE(await(db().posting().fifoApplied()));
    FifoRecostOptions dry;
    dry.dryRun = true;
    EXPECT_EQ(await(db().posting().fifoRecost(dry)), 0);
    EXPECT_FALSE(await(db().posting().fifoApplied()));
    // An empty item table still records the full run.
    EXPECT_EQ(await(db().posting().fifoRecost()), 0);
    EXPECT_TRUE(await(db().posting().fifoApplied()));
    // The marker's value is the time of the run in ISO format with milliseconds.
    EXPECT_TRUE(QDateTime::fromString(*meta("fifo.applied"), Qt::ISODateWithMs).isValid());
}

TEST_F(FifoRecost, DryRunWritesNothing)
{
    const qint64 a = item(5, 0);
    const InvoiceHead sale = save(head(DocCode::Sale, at(3, 1)), { line(a, 1, 9) });
    const qint64 vid = lines(sale.guid)[0].vid;
    // Removes the recorded opening cost, so a real run would have to write it again. The dry run
    // must not.
    exec("DELETE FROM tblTavloMeta WHERE Key LIKE 'fifoOpen:%'");
    setPrice1(vid, 1);
    FifoRecostOptions dry;
    dry.dryRun = true;
    // The count is of moves that would change; the stored 1 must still be there afterwards.
    EXPECT_EQ(await(db().posting().fifoRecost(dry)), 1);
    EXPECT_DOUBLE_EQ(scalar("SELECT Price1 FROM tblMatMoves WHERE VID = ?", { vid }).toReal(), 1);
    EXPECT_FALSE(meta(QStringLiteral("fifoOpen:%1").arg(a)));
    EXPECT_FALSE(await(db().posting().fifoApplied()));
}

TEST_F(FifoRecost, ChunksOf400ReportProgress)
{
    await(db().run([](DbContext& c) {
        // 401 items make one full chunk of 400 and a second chunk of one. The highest id is in the
        // second, so a run that stopped after the first would miss its sale.
        c.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 401) "
                  "INSERT INTO tblMats (GUID, ANa) SELECT 'g' || i, 'صنف' FROM n",
            {}, { "tblMats" });
    }));
    const qint64 last = scalar("SELECT MAX(MID) FROM tblMats").toInt();
    save(head(DocCode::Sale, at(3, 1)), { line(last, 1, 9) });
    // The save has already costed the sale, so it is given a wrong value for the run to correct.
    exec("UPDATE tblMatMoves SET Price1 = 77");
    std::vector<std::pair<int, int>> steps;
    FifoRecostOptions all;
    all.progress = [&](int done, int total) { steps.emplace_back(done, total); };
    // The item on the last chunk is re-costed to its cost basis 0.
    EXPECT_EQ(await(db().posting().fifoRecost(all)), 1);
    // Progress is reported after each chunk as items done so far out of all items, including those
    // without moves.
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>> { { 400, 401 }, { 401, 401 } }));
    EXPECT_TRUE(await(db().posting().fifoApplied()));

    // The in-transaction form gives the same steps.
    exec("UPDATE tblMatMoves SET Price1 = 77");
    steps.clear();
    // The options are copied into the transaction's work, and a shared list lets each copy of the
    // callback add to the same steps.
    auto progress = std::make_shared<std::vector<std::pair<int, int>>>();
    FifoRecostOptions inside;
    inside.progress = [progress](int done, int total) { progress->emplace_back(done, total); };
    EXPECT_EQ(await(db().transaction([inside](DbContext& c) { return posting::fifoRecost(c, inside); })), 1);
    EXPECT_EQ(*progress, (std::vector<std::pair<int, int>> { { 400, 401 }, { 401, 401 } }));
}

// What a re-cost writes: every move's cost, the opening costs and the kept tails.
struct RecostState {
    std::map<qint64, double> costs;
    std::map<std::string, std::string> openings;
    std::map<qint64, std::string> tails;
    // Costs are compared without tolerance: the ways of running must agree on the exact numbers.
    bool operator==(const RecostState&) const = default;
};

// Lets several runs start from the same stored state. keep() copies the costs and opening costs
// into tables of the same database, restore() puts them back, and state() reads what a run left
// for comparison.
class FifoFullRun : public FifoRecost {
protected:
    RecostState state()
    {
        RecostState s;
        // Takes in every move, deleted ones and transfer legs included, so an unwanted write to
        // those shows up as well.
        for (const SqlRow& r : select("SELECT VID, Price1 FROM tblMatMoves"))
            s.costs[r.at(0).toInt()] = r.at(1).toReal();
        for (const SqlRow& r : select("SELECT Key, Value FROM tblTavloMeta WHERE Key LIKE 'fifoOpen:%'"))
            s.openings[r.at(0).toText().toStdString()] = r.at(1).toText().toStdString();
        for (const SqlRow& r :
            select("SELECT MID, LastDate || ' ' || TailOk || ' ' || Layers FROM TavloFifoTail"))
            s.tails[r.at(0).toInt()] = r.at(1).toText().toStdString();
        return s;
    }
    // Call it once for a database, after the costs have been made wrong: creating the tables a
    // second time would fail.
    void keep()
    {
        exec("CREATE TABLE keptCosts AS SELECT VID, Price1 FROM tblMatMoves");
        exec("CREATE TABLE keptOpenings AS SELECT Key, Value FROM tblTavloMeta WHERE Key LIKE 'fifoOpen:%'");
    }
    void restore()
    {
        exec("UPDATE tblMatMoves SET Price1 = (SELECT Price1 FROM keptCosts k WHERE k.VID = tblMatMoves.VID)",
            {}, { "tblMatMoves" });
        exec("DELETE FROM tblTavloMeta WHERE Key LIKE 'fifoOpen:%'");
        exec("INSERT INTO tblTavloMeta (Key, Value) SELECT Key, Value FROM keptOpenings");
        // Tails are removed instead of copied back, because the starting state has none.
        exec("DELETE FROM TavloFifoTail");
    }
};

// A run over every item walks only those with costed moves; its writes are those of a walk of
// every item, on three chunks with moves in the first and last only.
TEST_F(FifoFullRun, WritesWhatAWalkOfEveryItemWrites)
{
    await(db().run([](DbContext& c) {
        // Opening quantities run from 0 to 6.
        c.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 900) "
                  "INSERT INTO tblMats (GUID, ANa, FBalance) SELECT 'g' || i, 'صنف', i % 7 FROM n",
            {}, { "tblMats" });
        // Price1 runs from 1 to 13, and Price3 is 0 for every odd id, so the items differ in which
        // price gives their opening cost.
        c.execute("INSERT INTO tblMatPrices (MID, Price1, Price3) "
                  "SELECT MID, MID % 13 + 1, CASE WHEN MID % 2 = 0 THEN MID % 5 ELSE 0 END FROM tblMats",
            {}, { "tblMatPrices" });
    }));
    std::vector<qint64> ids;
    for (const SqlRow& r : select("SELECT MID FROM tblMats ORDER BY MID"))
        ids.push_back(r.at(0).toInt());
    // With chunks of 400, the positions 3, 150 and 399 are in the first and 810 and 899 in the
    // last. The middle chunk, 400 to 799, gets no costed move; 399 and 899 are the last places of
    // their chunks.
    const std::vector<qint64> bought { ids[3], ids[150], ids[399], ids[810], ids[899] };
    for (size_t k = 0; k < bought.size(); ++k) {
        // Each item buys 5 and sells 3 and then 2, which makes 15 costed moves over the five
        // items.
        save(head(DocCode::Purchase, at(3, 1)), { line(bought[k], 5, 10.0 + double(k)) });
        save(head(DocCode::Sale, at(3, 2)), { line(bought[k], 3, 20) });
        save(head(DocCode::Sale, at(3, 3)), { line(bought[k], 2, 20) });
    }
    // The middle chunk: a transfer leg and a deleted sale, neither of them costed.
    exec("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode, Price1, Vdate) "
         "VALUES ('t1', 't', 33, ?, 2, -1, 1.5, ?)",
        { ids[500], at(3, 2) }, { "tblMatMoves" });
    exec("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode, Price1, Vdate, IsDelete) "
         "VALUES ('d1', 'd', 22, ?, 2, -1, 1.5, ?, 1)",
        { ids[600], at(3, 2) }, { "tblMatMoves" });
    // Costs gone stale, two opening costs and every tail missing.
    exec("UPDATE tblMatMoves SET Price1 = 77", {}, { "tblMatMoves" });
    for (const qint64 mid : { bought[1], bought[4] })
        exec("DELETE FROM tblTavloMeta WHERE Key = ?", { QStringLiteral("fifoOpen:%1").arg(mid) });
    exec("DELETE FROM TavloFifoTail");
    keep();
    const RecostState before = state();

    // Naming every id makes the run walk every item. Its result is the reference for the shorter
    // full run.
    const int changed = await(db().posting().fifoRecost(forItems(ids)));
    const RecostState walked = state();
    EXPECT_GT(changed, 10);
    // Only the five items with costed moves get a tail, although all 900 were walked. The two
    // removed opening costs are recorded again.
    EXPECT_EQ(walked.tails.size(), bought.size());
    EXPECT_EQ(walked.openings.size(), bought.size());

    restore();
    FifoRecostOptions dry;
    dry.dryRun = true;
    EXPECT_EQ(await(db().posting().fifoRecost(dry)), changed);
    // The dry run counts the same changes but leaves costs, opening costs and tails as they were.
    EXPECT_EQ(state(), before);

    restore();
    EXPECT_EQ(await(db().posting().fifoRecost()), changed);
    EXPECT_EQ(state(), walked);
    // Still the wrong value set above, so the transfer leg was not costed.
    EXPECT_DOUBLE_EQ(scalar("SELECT Price1 FROM tblMatMoves WHERE LnGuid = 't1'").toReal(), 77);

    restore();
    // The form that runs inside a caller's transaction must write the same state.
    EXPECT_EQ(
        await(db().transaction([](DbContext& c) { return posting::fifoRecost(c, FifoRecostOptions {}); })),
        changed);
    EXPECT_EQ(state(), walked);
}

TEST_F(FifoRecost, OpeningCosts)
{
    // The four items cover each source of the opening cost: Price3 if there is one, otherwise
    // Price1, otherwise 0. The last has no opening quantity and so gets no record.
    const qint64 withPrice3 = item(4, 6, 10), withPrice1 = item(4, 0, 10),
                 noPrices = item(0, 0, 10, 1, false), noOpening = item(4, 6, 0);
    await(db().posting().ensureOpeningCosts({ withPrice3, withPrice1, noPrices, noOpening }));
    EXPECT_EQ(meta(QStringLiteral("fifoOpen:%1").arg(withPrice3)), QStringLiteral("6.0"));
    EXPECT_EQ(meta(QStringLiteral("fifoOpen:%1").arg(withPrice1)), QStringLiteral("4.0"));
    EXPECT_EQ(meta(QStringLiteral("fifoOpen:%1").arg(noPrices)), QStringLiteral("0.0"));
    EXPECT_FALSE(meta(QStringLiteral("fifoOpen:%1").arg(noOpening)));

    // Once written, only setOpeningCost replaces a cost.
    exec("UPDATE tblMatPrices SET Price3 = 9 WHERE MID = ?", { withPrice3 });
    await(db().posting().ensureOpeningCosts({ withPrice3 }));
    EXPECT_EQ(meta(QStringLiteral("fifoOpen:%1").arg(withPrice3)), QStringLiteral("6.0"));
    await(db().posting().setOpeningCost(withPrice3, 0.1 + 0.2));
    // The text keeps 17 significant digits, enough to read back exactly the same double, which the
    // next checks rely on.
    EXPECT_EQ(meta(QStringLiteral("fifoOpen:%1").arg(withPrice3)), QStringLiteral("0.30000000000000004"));

    // Entries that cannot be read as numbers do not fail the whole read: a key without a numeric
    // id is returned under -1, and the value abc as 0.
    await(db().metaSet(QStringLiteral("fifoOpen:x"), QStringLiteral("2")));
    await(db().metaSet(QStringLiteral("fifoOpen:%1").arg(withPrice1), QStringLiteral("abc")));
    const auto costs = await(db().posting().fifoOpeningCosts());
    EXPECT_DOUBLE_EQ(costs.at(withPrice3), 0.1 + 0.2);
    EXPECT_DOUBLE_EQ(costs.at(withPrice1), 0);
    EXPECT_DOUBLE_EQ(costs.at(noPrices), 0);
    EXPECT_DOUBLE_EQ(costs.at(-1), 2);
    // Three items and the entry under -1; the item without an opening quantity is not listed.
    EXPECT_EQ(costs.size(), 4u);
}

TEST_F(FifoRecost, FirstWalkRecordsTheCostBasisAndLaterWalksUseIt)
{
    const qint64 a = item(4, 6);
    const InvoiceHead sale = save(head(DocCode::Sale, at(3, 1)), { line(a, 1, 9) });
    // The save itself walked the item and recorded the cost, taking Price3 over Price1. The walk
    // writes 6 where ensureOpeningCosts writes 6.0, and the test compares the exact text.
    EXPECT_EQ(meta(QStringLiteral("fifoOpen:%1").arg(a)), QStringLiteral("6"));
    EXPECT_DOUBLE_EQ(lines(sale.guid)[0].price1, 6);
    // A changed price does not move the recorded opening cost.
    exec("UPDATE tblMatPrices SET Price3 = 8 WHERE MID = ?", { a });
    // The walk reads the recorded 6, not the new price of 8, so the sale keeps its cost.
    await(db().posting().fifoRecost(forItems({ a })));
    EXPECT_DOUBLE_EQ(lines(sale.guid)[0].price1, 6);
    await(db().posting().setOpeningCost(a, 8));
    // An item named twice is counted once, and an id without an item is passed over.
    EXPECT_EQ(await(db().posting().fifoRecost(forItems({ a, a, 999999 }))), 1);
    EXPECT_DOUBLE_EQ(lines(sale.guid)[0].price1, 8);
}

TEST_F(FifoRecost, TransferLegsAndDeletedMovesTakeNoPart)
{
    const qint64 a = item(5);
    save(head(DocCode::Purchase, at(3, 1)), { line(a, 2, 7) });
    // Both rows lie between purchase and sale, and each is for the full 2 units bought. Their
    // stored cost of 1.5 matches neither the item nor the purchase, so any rewrite would be seen.
    await(db().run([a](DbContext& c) {
        c.execute("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode, Price1, Vdate) "
                  "VALUES ('t1', 't', 33, ?, 2, -1, 1.5, ?)",
            { a, at(3, 2) }, { "tblMatMoves" });
        c.execute(
            "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode, Price1, Vdate, IsDelete) "
            "VALUES ('d1', 'd', 22, ?, 2, -1, 1.5, ?, 1)",
            { a, at(3, 2) }, { "tblMatMoves" });
    }));
    // Saving the sale re-costs the item with both rows present.
    const InvoiceHead sale = save(head(DocCode::Sale, at(3, 3)), { line(a, 2, 9) });
    EXPECT_DOUBLE_EQ(lines(sale.guid)[0].price1, 7);
    EXPECT_DOUBLE_EQ(scalar("SELECT Price1 FROM tblMatMoves WHERE LnGuid = 't1'").toReal(), 1.5);
    EXPECT_DOUBLE_EQ(scalar("SELECT Price1 FROM tblMatMoves WHERE LnGuid = 'd1'").toReal(), 1.5);
}

// A sale return costs what the sale it names took, whatever that sale's document is called, among
// sales no return names; an empty name meets only the sale whose document has none.
TEST_F(FifoRecost, SaleReturnCostsWhatTheSaleItNamesTook)
{
    // The null name leaves the documents as saved. The other two rename the sale, once to an empty
    // text and once to one outside ASCII.
    for (const QString name : { QString(), QStringLiteral(""), QStringLiteral("فاتورة-٧") }) {
        const qint64 a = item(1);
        // Two purchases of 10, at 2 and at 5. The first sale takes 8 at 2, the second the last 2
        // at 2 and 4 at 5, which is 24 / 6 = 4, and the third 3 at 5.
        save(head(DocCode::Purchase, at(3, 1)), { line(a, 10, 2) });
        save(head(DocCode::Purchase, at(3, 2)), { line(a, 10, 5) });
        const InvoiceHead named = save(head(DocCode::Sale, at(3, 3)), { line(a, 8, 9) });
        const InvoiceHead mixed = save(head(DocCode::Sale, at(3, 4)), { line(a, 6, 9) });
        const InvoiceHead later = save(head(DocCode::Sale, at(3, 5)), { line(a, 3, 9) });
        InvoiceHead back = head(DocCode::SaleReturn, at(3, 6));
        // Only units bought at 5 are left when the return comes, so a cost of 2 can come only from
        // the sale it names.
        back.retGuid = named.guid;
        const InvoiceHead returned = save(back, { line(a, 2, 9) });
        QString document = named.guid;
        if (!name.isNull()) {
            // The documents renamed as a file from elsewhere may hold them.
            document = name;
            // The new name must go into the invoice, its moves and the return's reference alike,
            // or the return would no longer point to the sale.
            exec("UPDATE tblSaleInvoice SET Guid = ? WHERE Guid = ?", { name, named.guid },
                { "tblSaleInvoice" });
            exec("UPDATE tblMatMoves SET GUID_Mat = ? WHERE GUID_Mat = ?", { name, named.guid },
                { "tblMatMoves" });
            exec("UPDATE tblSaleInvoice SET Ret_Guid = ? WHERE Guid = ?", { name, returned.guid },
                { "tblSaleInvoice" });
            // Clears the costs set by the saves, so the values checked below come from the re-cost
            // over the renamed documents.
            exec("UPDATE tblMatMoves SET Price1 = 0 WHERE MID = ?", { a }, { "tblMatMoves" });
            await(db().posting().fifoRecost(forItems({ a })));
        }
        // Each document here has one line, so its name is enough to find one cost.
        const auto costOf = [&](const QString& guid) {
            return scalar("SELECT Price1 FROM tblMatMoves WHERE GUID_Mat = ?", { guid }).toReal();
        };
        EXPECT_DOUBLE_EQ(costOf(document), 2) << name.toStdString();
        EXPECT_DOUBLE_EQ(costOf(mixed.guid), (2 * 2 + 4 * 5) / 6.0) << name.toStdString();
        EXPECT_DOUBLE_EQ(costOf(later.guid), 5) << name.toStdString();
        EXPECT_DOUBLE_EQ(costOf(returned.guid), 2) << name.toStdString();
    }
}

} // namespace
} // namespace tavlo::db::test
