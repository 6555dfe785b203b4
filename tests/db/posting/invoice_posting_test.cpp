/*
 * Checks what saving, re-saving and deleting an invoice does to its head, its lines, the stock and
 * the item costs. A typical test creates items, saves invoices at chosen dates and reads the rows
 * back by GUID, since the cost of a sale depends on the moves dated before it. A later save or
 * delete can change the cost of lines already stored in another invoice, so several tests keep one
 * invoice and reread it after touching a second one. The last test needs no database and looks
 * only at the companions built from a head.
 */
#include "posting_fixture.h"

#include "tavlo/core/doc_types.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/stock/stock_db.h"

namespace tavlo::db::test {
namespace {

using InvoicePosting = PostingTest;

TEST_F(InvoicePosting, NewSaleGetsOrderSignsDateStoreAndLocalTotal)
{
    const qint64 a = item(4), b = item(6);
    // Total 100 at rate 2.5 makes the local total 250. No store is given here, yet the main store
    // is expected in the result.
    InvoiceHead h = head(DocCode::Sale, at(3, 10), 100, 2.5);
    const InvoiceHead saved = save(h, { line(a, 2, 10), line(b, 1, 80) });
    EXPECT_EQ(saved.wid, mainStore);
    EXPECT_DOUBLE_EQ(saved.lTotal, 250);
    ASSERT_TRUE(saved.iid);

    // The second read goes to the table, so values filled only into the returned head would not be
    // enough.
    const auto stored = await(db().posting().invoiceByGuid(h.guid));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->wid, mainStore);
    EXPECT_DOUBLE_EQ(stored->lTotal, 250);
    EXPECT_EQ(stored->iid, saved.iid);

    const auto ls = lines(h.guid);
    ASSERT_EQ(ls.size(), 2u);
    for (size_t j = 0; j < ls.size(); ++j) {
        // The order starts at 0 and follows the vector passed to save. Date, store and type are
        // repeated from the head on each line.
        EXPECT_EQ(ls[j].ord, qint64(j));
        EXPECT_EQ(ls[j].mode, -1);
        EXPECT_EQ(ls[j].vDate, h.iDate);
        EXPECT_EQ(ls[j].wid, mainStore);
        EXPECT_EQ(ls[j].iType, DocCode::Sale);
        // A GUID in text form without braces is 32 hex digits and 4 hyphens.
        EXPECT_EQ(ls[j].lnGuid.size(), 36);
    }
    EXPECT_EQ(ls[0].mid, a);
    EXPECT_EQ(ls[1].mid, b);
    // No stock at all: each line leaves at the item's cost basis.
    EXPECT_DOUBLE_EQ(ls[0].price1, 4);
    EXPECT_DOUBLE_EQ(ls[1].price1, 6);
    // Selling more than is there is allowed: with no opening stock, a sale of 2 leaves -2.
    EXPECT_DOUBLE_EQ(await(db().stock().stockOf(a)), -2);
}

// The mode is the sign with which a line's quantity counts in stock: purchases and sale returns
// add, sales and purchase returns take away.
TEST_F(InvoicePosting, StockSignPerType)
{
    const qint64 a = item(1);
    for (const auto& [type, mode] : std::vector<std::pair<int, int>> { { DocCode::Purchase, 1 },
             { DocCode::PurchaseReturn, -1 }, { DocCode::Sale, -1 }, { DocCode::SaleReturn, 1 } }) {
        const InvoiceHead h = head(type, at(3, 10));
        save(h, { line(a, 1, 1) });
        const auto ls = lines(h.guid);
        ASSERT_EQ(ls.size(), 1u);
        EXPECT_EQ(ls[0].mode, mode) << type;
    }
}

// A rate of 0 counts as 1, so total 30 and price 7 stay as they are. Rate 2 doubles them to 60 and
// 14.
TEST_F(InvoicePosting, PurchaseSetsLocalTotalAndPurchasePricesByRate)
{
    struct Case {
        double rate;
        double lTotal;
        double price;
    };
    for (const Case c : { Case { 0, 30, 7 }, Case { 2, 60, 14 } }) {
        // A new item for each rate keeps the prices written in the first round out of the second.
        const qint64 a = item(1, 1);
        const InvoiceHead saved = save(head(DocCode::Purchase, at(3, 10), 30, c.rate), { line(a, 3, 7) });
        EXPECT_DOUBLE_EQ(saved.lTotal, c.lTotal) << c.rate;
        EXPECT_EQ(prices(a), std::make_pair(c.price, c.price)) << c.rate;
        const auto ls = lines(saved.guid);
        // The purchase line's own cost is the converted price too, which is what later sales draw
        // on.
        EXPECT_DOUBLE_EQ(ls[0].price1, c.price) << c.rate;
    }
}

TEST_F(InvoicePosting, LastLineOfAnItemSetsItsPurchasePrice)
{
    const qint64 a = item(1, 1);
    const qint64 noPrices = item(0, 0, 0, 1, false);
    // The same item comes twice, at 5 and then at 8, with another item between. Line order
    // decides, so 8 stays.
    save(head(DocCode::Purchase, at(3, 10)), { line(a, 1, 5), line(noPrices, 1, 3), line(a, 1, 8) });
    EXPECT_EQ(prices(a), std::make_pair(8.0, 8.0));
    // An item without a price row gets none.
    EXPECT_EQ(count("tblMatPrices", QStringLiteral("MID = %1").arg(noPrices)), 0);
}

TEST_F(InvoicePosting, PurchaseReturnLeavesPurchasePrices)
{
    // The two prices differ, and neither is 9, so a write to just one of them would show.
    const qint64 a = item(3, 4);
    save(head(DocCode::PurchaseReturn, at(3, 10)), { line(a, 1, 9) });
    EXPECT_EQ(prices(a), std::make_pair(3.0, 4.0));
}

TEST_F(InvoicePosting, ServiceLineHasNoStockSignAndKeepsItsPostedCost)
{
    // The last argument, 11, makes this a service item. Its cost basis of 12 is what the sale line
    // should store.
    const qint64 service = item(12, 0, 0, 11);
    const InvoiceHead h = head(DocCode::Sale, at(3, 10));
    save(h, { line(service, 2, 30) });
    // Moving the price to 99 after posting tells a kept cost from one read again: a re-cost that
    // touched service lines would turn 12 into 99.
    exec("UPDATE tblMatPrices SET Price1 = 99 WHERE MID = ?", { service });
    EXPECT_EQ(await(db().posting().fifoRecost()), 0);
    const auto ls = lines(h.guid);
    ASSERT_EQ(ls.size(), 1u);
    EXPECT_EQ(ls[0].mode, 0);
    EXPECT_DOUBLE_EQ(price1Of(ls[0]), 12);
    EXPECT_DOUBLE_EQ(await(db().stock().stockOf(service)), 0);
}

TEST_F(InvoicePosting, PostingCostsTheSaleByFifo)
{
    const qint64 a = item(5, 5);
    await(db().stock().saveOpenings(a, { { mainStore, 10 } }));
    save(head(DocCode::Purchase, at(3, 1)), { line(a, 10, 7) });
    const InvoiceHead sale = save(head(DocCode::Sale, at(3, 2)), { line(a, 15, 9) });
    // The oldest stock leaves first: 10 opening units at 5 and 5 purchased units at 7 make 85 for
    // the 15 sold.
    EXPECT_DOUBLE_EQ(lines(sale.guid)[0].price1, 85.0 / 15);
    const auto value = await(db().posting().fifoStockValue(a, at(12, 31)));
    ASSERT_TRUE(value.contains(a));
    // Of the 20 units in, 5 from the purchase at 7 remain, worth 35.
    EXPECT_DOUBLE_EQ(value[a].first, 5);
    EXPECT_NEAR(value[a].second, 35, 1e-9);
}

TEST_F(InvoicePosting, ResaveReplacesLinesAndRecostsARemovedItem)
{
    const qint64 a = item(1), b = item(1);
    save(head(DocCode::Purchase, at(3, 1)), { line(b, 5, 4) });
    save(head(DocCode::Purchase, at(3, 2)), { line(b, 5, 8) });
    // X is dated before Y, so X takes the layer of 5 at cost 4 and leaves Y the layer at 8.
    InvoiceHead x = save(head(DocCode::Sale, at(3, 3)), { line(a, 1, 2), line(b, 5, 10) });
    const InvoiceHead y = save(head(DocCode::Sale, at(3, 4)), { line(b, 5, 10) });
    EXPECT_DOUBLE_EQ(lines(y.guid)[0].price1, 8);

    // X now has no line for b. The re-cost must therefore cover the items of the old lines as well
    // as those of the new ones, or Y would stay at 8.
    save(x, { line(a, 3, 2) });
    const auto ls = lines(x.guid);
    ASSERT_EQ(ls.size(), 1u);
    EXPECT_EQ(ls[0].mid, a);
    EXPECT_DOUBLE_EQ(ls[0].quant, 3);
    // Gone for real, not flagged.
    EXPECT_EQ(count("tblMatMoves", QStringLiteral("GUID_Mat = '%1'").arg(x.guid)), 1);
    // B's sale in Y now takes the older layer that X no longer used.
    EXPECT_DOUBLE_EQ(lines(y.guid)[0].price1, 4);
    // The re-save updated X's head row; a second insert would make this 3.
    EXPECT_EQ(count("tblSaleInvoice"), 2);
}

TEST_F(InvoicePosting, ResaveRecostsFromTheEarlierOfOldAndNewDate)
{
    struct Case {
        QDateTime first;
        QDateTime second;
    };
    // In the first case the old date is the earlier one, in the second the new date. Re-costing
    // from just one of the two would miss the move of 15 March in one case.
    for (const Case& c : { Case { at(3, 10), at(3, 20) }, Case { at(3, 20), at(3, 10) } }) {
        const qint64 a = item(5);
        // A move in between whose stored cost is off: only a re-cost from 10 March reaches it.
        const InvoiceHead between = save(head(DocCode::Sale, at(3, 15)), { line(a, 1, 9) });
        const qint64 vid = lines(between.guid)[0].vid;
        InvoiceHead h = save(head(DocCode::Sale, c.first), { line(a, 1, 9) });
        // Set after the first save of h, because that save may re-cost the item itself and would
        // put the wrong value right too early. Only the re-save below is left to bring back 5, the
        // cost basis.
        setPrice1(vid, 123);
        h.iDate = c.second;
        save(h, { line(a, 1, 9) });
        EXPECT_DOUBLE_EQ(scalar("SELECT Price1 FROM tblMatMoves WHERE VID = ?", { vid }).toReal(), 5)
            << c.first.toString().toStdString();
    }
}

TEST_F(InvoicePosting, ResaveKeepsAGivenLineGuid)
{
    const qint64 a = item(1);
    InvoiceHead h = save(head(DocCode::Sale, at(3, 10)), { line(a, 1, 2), line(a, 2, 2) });
    const auto before = lines(h.guid);
    MatMovesCompanion kept = line(a, 5, 2);
    // The GUID of the old second line is given to the new first line, so a match by position would
    // fail the check.
    kept.lnGuid = before[1].lnGuid;
    save(h, { kept, line(a, 1, 2) });
    const auto after = lines(h.guid);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].lnGuid, before[1].lnGuid);
    // The line without a GUID gets a new one and does not inherit that of the line it replaces.
    EXPECT_NE(after[1].lnGuid, before[0].lnGuid);
}

TEST_F(InvoicePosting, NumberingCountsDeletedInvoicesPerType)
{
    const qint64 a = item(1);
    std::vector<QString> guids;
    for (int i = 0; i < 3; ++i)
        guids.push_back(save(head(DocCode::Sale, at(3, 10)), { line(a, 1, 1) }).guid);
    await(db().posting().deleteInvoice(guids[2]));
    // Number 3 belongs to a deleted invoice but stays used, so 4 is next. Types with no invoices
    // start at 1.
    EXPECT_EQ(await(db().posting().nextInvoiceNumber(DocCode::Sale)), 4);
    EXPECT_EQ(await(db().posting().nextInvoiceNumber(DocCode::SaleReturn)), 1);
    EXPECT_EQ(await(db().posting().nextInvoiceNumber(DocCode::Purchase)), 1);
}

TEST_F(InvoicePosting, InvoicesNumberedBeforeEitherIsSavedGetDifferentNumbers)
{
    const qint64 a = item(1);
    const InvoiceHead first = head(DocCode::Sale, at(3, 10));
    const InvoiceHead second = head(DocCode::Sale, at(3, 10));
    // Nothing is saved between the two heads, so both propose number 1. The clash has to be
    // settled when the second one is saved.
    ASSERT_EQ(first.iNum, second.iNum);
    const InvoiceHead savedFirst = save(first, { line(a, 1, 1) });
    const InvoiceHead savedSecond = save(second, { line(a, 1, 1) });
    EXPECT_EQ(savedFirst.iNum, 1);
    EXPECT_EQ(savedSecond.iNum, 2);
    EXPECT_EQ(await(db().posting().invoiceByGuid(second.guid))->iNum, 2);

    // A re-save keeps the number, although a live invoice of the type holds it (itself).
    InvoiceHead edited = savedSecond;
    edited.total = 5;
    EXPECT_EQ(save(edited, { line(a, 2, 1) }).iNum, 2);
    // The next free number counts deleted invoices; another type's numbers do not clash.
    await(db().posting().deleteInvoice(savedSecond.guid));
    // Number 1 is held by the live first sale. Number 2 was deleted but still counts, so the save
    // moves on to 3.
    EXPECT_EQ(save(InvoiceHead(newGuid(), at(3, 11), 1, DocCode::Sale), { line(a, 1, 1) }).iNum, 3);
    EXPECT_EQ(save(InvoiceHead(newGuid(), at(3, 11), 1, DocCode::SaleReturn), { line(a, 1, 1) }).iNum, 1);
    // 22 is the sale type. Just one sale may hold number 1, whatever the return above was given.
    EXPECT_EQ(count("tblSaleInvoice", "IType = 22 AND INum = 1"), 1);
}

TEST_F(InvoicePosting, FailingLineLeavesNothing)
{
    const qint64 a = item(2, 2);
    // This purchase sets the prices to 4 and supplies the 5 units sold below, so the sale costs 4
    // as well.
    const InvoiceHead first = save(head(DocCode::Purchase, at(3, 1)), { line(a, 5, 4) });
    const qint64 sale = lines(save(head(DocCode::Sale, at(3, 5)), { line(a, 5, 9) }).guid)[0].vid;
    const double saleCost = scalar("SELECT Price1 FROM tblMatMoves WHERE VID = ?", { sale }).toReal();

    MatMovesCompanion noQuant;
    noQuant.mid = a;
    // Each set starts with a valid line, so the failure comes after there is something to undo.
    // Had that line stayed, the prices would be 1 and the sale would leave at cost 1.
    const std::vector<std::vector<MatMovesCompanion>> bad {
        { line(a, 10, 1), line(a + 1000, 1, 1) }, // no such item
        { line(a, 10, 1), noQuant },
        { line(a, 10, 1), MatMovesCompanion {} },
    };
    for (const auto& lineSet : bad) {
        // Dated before the first purchase, so it would have changed the sale's cost.
        const InvoiceHead h = head(DocCode::Purchase, at(2, 28));
        EXPECT_ANY_THROW(save(h, lineSet));
        EXPECT_FALSE(await(db().posting().invoiceByGuid(h.guid)));
        EXPECT_EQ(count("tblMatMoves", QStringLiteral("GUID_Mat = '%1'").arg(h.guid)), 0);
        EXPECT_EQ(prices(a), std::make_pair(4.0, 4.0));
        EXPECT_DOUBLE_EQ(scalar("SELECT Price1 FROM tblMatMoves WHERE VID = ?", { sale }).toReal(), saleCost);
    }
    EXPECT_EQ(lines(first.guid).size(), 1u);
}

TEST_F(InvoicePosting, DuplicateGuidWithoutKeyFails)
{
    const qint64 a = item(1);
    const InvoiceHead h = save(head(DocCode::Sale, at(3, 10)), { line(a, 1, 1) });
    // This head has the GUID of a stored invoice but no key, so it is saved as a new one and the
    // duplicate GUID is refused. Its line of 7 must not replace the stored line of 1.
    InvoiceHead copy(h.guid, at(3, 11), 99, DocCode::Sale);
    EXPECT_THROW(save(copy, { line(a, 7, 1) }), SqliteError);
    EXPECT_EQ(lines(h.guid).size(), 1u);
    EXPECT_DOUBLE_EQ(lines(h.guid)[0].quant, 1);
}

TEST_F(InvoicePosting, DeletedInvoiceIsNotSavedAgain)
{
    const qint64 a = item(1);
    InvoiceHead h = save(head(DocCode::Sale, at(3, 10)), { line(a, 1, 1) });
    await(db().posting().deleteInvoice(h.guid));
    // With the key the save is an update, without it an insert. Both must report the deleted
    // document, and not the SqliteError that a live duplicate gives.
    for (const bool withKey : { true, false }) {
        InvoiceHead again = h;
        if (!withKey)
            again.iid.reset();
        EXPECT_THROW(save(again, { line(a, 4, 1) }), DeletedDocumentError);
    }
    EXPECT_EQ(count("tblMatMoves", QStringLiteral("GUID_Mat = '%1' AND IsDelete = 0").arg(h.guid)), 0);
    // The flagged line is still there, neither removed nor joined by the line of 4. It no longer
    // counts in stock, so the balance is back to 0.
    EXPECT_EQ(count("tblMatMoves", QStringLiteral("GUID_Mat = '%1'").arg(h.guid)), 1);
    EXPECT_DOUBLE_EQ(await(db().stock().stockOf(a)), 0);
}

TEST_F(InvoicePosting, DeleteFlagsHeadAndLinesAndRecosts)
{
    const qint64 a = item(5);
    const InvoiceHead purchase = save(head(DocCode::Purchase, at(3, 1)), { line(a, 10, 7) });
    const InvoiceHead sale = save(head(DocCode::Sale, at(3, 2)), { line(a, 2, 9) });
    EXPECT_DOUBLE_EQ(lines(sale.guid)[0].price1, 7);

    await(db().posting().deleteInvoice(purchase.guid));
    const auto stored = await(db().posting().invoiceByGuid(purchase.guid));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->isDelete, 1);
    // The line reader leaves flagged rows out, which is why the count below asks the table
    // directly.
    EXPECT_TRUE(lines(purchase.guid).empty());
    EXPECT_EQ(count("tblMatMoves", QStringLiteral("GUID_Mat = '%1' AND IsDelete = 1").arg(purchase.guid)), 1);
    // Without the purchase the sale leaves at the item's cost basis.
    EXPECT_DOUBLE_EQ(lines(sale.guid)[0].price1, 5);

    // A head without lines is flagged too; an unknown GUID changes nothing.
    const InvoiceHead empty = save(head(DocCode::SaleReturn, at(3, 3)), {});
    await(db().posting().deleteInvoice(empty.guid));
    EXPECT_EQ(await(db().posting().invoiceByGuid(empty.guid))->isDelete, 1);
    await(db().posting().deleteInvoice(newGuid()));
}

TEST_F(InvoicePosting, HeadRoundTripsThroughBothTables)
{
    // Sales and purchases are kept in separate tables with the same head fields, while the lookup
    // by GUID has to find either.
    for (const int type : { DocCode::Sale, DocCode::Purchase }) {
        InvoiceHead h = head(type, at(3, 10), 40, 1.5);
        h.howBill = 2;
        h.iDoc = QStringLiteral("ملاحظة");
        h.cid = 3;
        h.payId = 2;
        h.matTotal = 38;
        h.dis = 3;
        h.disPct = 7.5;
        h.taxRate = 5;
        h.taxTotal = 5;
        h.przWithTax = 1;
        h.retGuid = QStringLiteral("ret");
        h.deliveryId = 4;
        h.totDelivery = 2.5;
        h.paidJson = QStringLiteral("{\"paid\":[]}");
        const InvoiceHead saved = save(h, {});
        const auto stored = await(db().posting().invoiceByGuid(h.guid));
        ASSERT_TRUE(stored);
        // Compares whole heads, so what save fills in, such as the key, must match the stored row
        // along with the fields set above.
        EXPECT_EQ(*stored, saved);
        EXPECT_EQ(count(type == DocCode::Sale ? "tblSaleInvoice" : "tblBayInvoice",
                      QStringLiteral("Guid = '%1'").arg(h.guid)),
            1);
    }
    EXPECT_FALSE(await(db().posting().invoiceByGuid(newGuid())));
    EXPECT_TRUE(lines(newGuid()).empty());
}

TEST(InvoiceHeadCompanion, GivesKeyOnlyWhenSetAndNoAuditButUpdatedAt)
{
    InvoiceHead h(QStringLiteral("g"), QDateTime(QDate(2024, 1, 1), QTime(9, 0)), 5, 22);
    SaleInvoicesCompanion c = h.toSaleCompanion();
    // A head that was never saved has no key to write. Creation time and post flag are left out as
    // well, so building the companion supplies no value for them.
    EXPECT_TRUE(c.iid.isAbsent());
    EXPECT_TRUE(c.createdAt.isAbsent());
    EXPECT_TRUE(c.isPost.isAbsent());
    EXPECT_TRUE(c.updatedAt.hasValue());
    EXPECT_TRUE(c.csId.isNull());
    h.iid = 7;
    // The companion for the other table follows the same rule once the key is set.
    EXPECT_EQ(h.toBayCompanion().iid.value(), 7);
}

} // namespace
} // namespace tavlo::db::test
