#include "posting_fixture.h"

#include "tavlo/core/doc_types.h"
#include "tavlo/db/posting/posting_db.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>

namespace tavlo::db::test {
namespace {

using FifoTails = PostingTest;

// Statements on the worker's connection that read an item's history for a re-cost.
struct HistoryReads {
    std::atomic<int> n { 0 };
    std::atomic<int> items { 0 }; // the items they read, one bound value each
    static int onStatement(unsigned, void* self, void* statement, void* sql)
    {
        const char* text = static_cast<const char*>(sql);
        if (text && std::strstr(text, "SELECT m.VID, m.MID, m.IType")) {
            auto* reads = static_cast<HistoryReads*>(self);
            reads->n.fetch_add(1);
            reads->items.fetch_add(sqlite3_bind_parameter_count(static_cast<sqlite3_stmt*>(statement)));
        }
        return 0;
    }
};

class FifoTailPosting : public PostingTest {
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        await(db().run([this](DbContext& c) {
            sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, HistoryReads::onStatement, &reads);
        }));
    }
    void TearDown() override
    {
        await(db().run([](DbContext& c) { sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr); }));
        PostingTest::TearDown();
    }

    bool hasTail(qint64 mid)
    {
        return count(QStringLiteral("TavloFifoTail"), QStringLiteral("MID = %1").arg(mid)) == 1;
    }

    HistoryReads reads;
};

// The same documents posted for three pairs of items: the first pair keeps its tails, the second has
// them taken away before every post, so that it is always re-costed from its history, and the
// third loses only its second item's. Every cost must come out the same, to the last bit, and the
// sales dated after their items' last moves must not read the history of an item with a tail.
TEST_F(FifoTailPosting, SalesCostedFromTailsMatchARecostFromTheHistory)
{
    struct Pair {
        qint64 x;
        qint64 y;
        std::vector<QString> docs;
    };
    Pair kept { item(4, 0, 5), item(2.5), {} };
    Pair fresh { item(4, 0, 5), item(2.5), {} };
    Pair mixed { item(4, 0, 5), item(2.5), {} };

    struct Step {
        int type;
        QDateTime date;
        std::vector<std::pair<char, double>> lines; // 'x' or 'y', quantity
        int returns = -1; // the step whose document this one returns
        bool fromTail = false; // the kept pair costs it without reading the history
    };
    const std::vector<Step> steps = {
        { DocCode::Purchase, at(3, 1), { { 'x', 10 }, { 'y', 4 } } },
        { DocCode::Sale, at(3, 2), { { 'x', 3 }, { 'y', 1 } }, -1, true },
        // The same second as the last move.
        { DocCode::Sale, at(3, 2), { { 'x', 2.5 } }, -1, true },
        // Two lines of one item, a zero quantity, and more than the layers hold.
        { DocCode::Sale, at(3, 3), { { 'x', 0 }, { 'x', 4 }, { 'y', 5 } }, -1, true },
        { DocCode::PurchaseReturn, at(3, 4), { { 'x', 1 } }, 0 },
        { DocCode::Purchase, at(3, 4, 13), { { 'x', 2 }, { 'y', 2 } } },
        { DocCode::SaleReturn, at(3, 5), { { 'x', 1 } }, 1 },
        { DocCode::Sale, at(3, 6), { { 'x', 20 }, { 'y', 1 } }, -1, true },
        // Dated before the last moves: re-costed, and the later sales with it.
        { DocCode::Sale, at(3, 2, 15), { { 'x', 1 } } },
        { DocCode::Sale, at(3, 7), { { 'x', 1 }, { 'y', 0.5 } }, -1, true },
    };

    const auto post = [&](Pair& p, const Step& s, double price) {
        InvoiceHead h = head(s.type, s.date);
        if (s.returns >= 0)
            h.retGuid = p.docs[size_t(s.returns)];
        std::vector<MatMovesCompanion> ls;
        for (const auto& [which, q] : s.lines)
            ls.push_back(line(which == 'x' ? p.x : p.y, q, price));
        p.docs.push_back(save(h, ls).guid);
    };
    double price = 6;
    for (const Step& s : steps) {
        reads.n = 0;
        post(kept, s, price);
        if (s.fromTail)
            EXPECT_EQ(reads.n.load(), 0) << kept.docs.size();
        else
            EXPECT_GT(reads.n.load(), 0) << kept.docs.size();
        exec(QStringLiteral("DELETE FROM TavloFifoTail WHERE MID IN (?, ?)"), { fresh.x, fresh.y });
        post(fresh, s, price);
        exec(QStringLiteral("DELETE FROM TavloFifoTail WHERE MID = ?"), { mixed.y });
        reads.n = 0;
        reads.items = 0;
        post(mixed, s, price);
        // Only the item without a tail is read.
        const bool hasY
            = std::any_of(s.lines.begin(), s.lines.end(), [](const auto& l) { return l.first == 'y'; });
        if (s.fromTail) {
            EXPECT_EQ(reads.items.load(), hasY ? 1 : 0) << mixed.docs.size();
        }
        price += 0.37;
    }
    // Nothing is left that a full re-cost would change.
    FifoRecostOptions dry;
    dry.dryRun = true;
    EXPECT_EQ(await(db().posting().fifoRecost(dry)), 0);

    // An edit, a delete, an opening balance and an opening cost changed, each followed by a sale.
    const auto afterEach = [&](const std::function<void(Pair&)>& change, const QDateTime& date) {
        for (Pair* p : { &kept, &fresh, &mixed }) {
            change(*p);
            if (p == &fresh)
                exec(QStringLiteral("DELETE FROM TavloFifoTail WHERE MID IN (?, ?)"), { fresh.x, fresh.y });
            if (p == &mixed)
                exec(QStringLiteral("DELETE FROM TavloFifoTail WHERE MID = ?"), { mixed.y });
            post(*p, Step { DocCode::Sale, date, { { 'x', 1.5 }, { 'y', 1 } } }, 9);
        }
    };
    afterEach(
        [&](Pair& p) {
            InvoiceHead h = *await(db().posting().invoiceByGuid(p.docs[7]));
            save(h, { line(p.x, 2, 7), line(p.y, 1, 7) });
        },
        at(3, 8));
    afterEach([&](Pair& p) { await(db().posting().deleteInvoice(p.docs[3])); }, at(3, 9));
    afterEach(
        [&](Pair& p) { exec(QStringLiteral("UPDATE tblMats SET FBalance = 9 WHERE MID = ?"), { p.x }); },
        at(3, 10));
    afterEach([&](Pair& p) { await(db().posting().setOpeningCost(p.y, 1.75)); }, at(3, 11));

    ASSERT_EQ(kept.docs.size(), fresh.docs.size());
    ASSERT_EQ(mixed.docs.size(), fresh.docs.size());
    for (size_t d = 0; d < kept.docs.size(); ++d) {
        const std::vector<MatMove> a = lines(kept.docs[d]);
        const std::vector<MatMove> b = lines(fresh.docs[d]);
        const std::vector<MatMove> m = lines(mixed.docs[d]);
        ASSERT_EQ(a.size(), b.size()) << d;
        ASSERT_EQ(m.size(), b.size()) << d;
        for (size_t j = 0; j < a.size(); ++j) {
            EXPECT_EQ(price1Of(a[j]), price1Of(b[j])) << "document " << d << " line " << j;
            EXPECT_EQ(price1Of(m[j]), price1Of(b[j])) << "mixed document " << d << " line " << j;
        }
    }
    EXPECT_TRUE(hasTail(kept.x));
    EXPECT_TRUE(hasTail(kept.y));
}

// Each write that changes what an item's walk reads takes the item's tail away, whoever makes it;
// writes the walk does not read leave it.
TEST_F(FifoTailPosting, WritesTheWalkReadsTakeTheTailAway)
{
    struct Case {
        const char* sql; // ?1 the item, ?2 the purchase, ?3 the sale
        bool dropped;
    };
    const Case cases[] = {
        { "UPDATE tblMatMoves SET Quant = Quant + 1 WHERE MID = ?1 AND GUID_Mat = ?2", true },
        { "UPDATE tblMatMoves SET Price1 = 3 WHERE MID = ?1 AND GUID_Mat = ?3", true },
        { "DELETE FROM tblMatMoves WHERE MID = ?1 AND GUID_Mat = ?3", true },
        { "UPDATE tblMats SET FBalance = 2 WHERE MID = ?1", true },
        { "UPDATE tblMats SET IsMat = 11 WHERE MID = ?1", true },
        { "UPDATE tblTavloMeta SET Value = '8' WHERE Key = 'fifoOpen:' || ?1", true },
        { "DELETE FROM tblTavloMeta WHERE Key = 'fifoOpen:' || ?1", true },
        { "UPDATE tblBayInvoice SET Dis = 1 WHERE Guid = ?2", true },
        { "UPDATE tblBayInvoice SET Rate = 2 WHERE Guid = ?2", true },
        { "UPDATE tblSaleInvoice SET Ret_Guid = ?2 WHERE Guid = ?3", true },
        { "DELETE FROM tblSaleInvoice WHERE Guid = ?3", true },
        // Read by nothing a walk does.
        { "UPDATE tblMats SET ANa = 'x' WHERE MID = ?1", false },
        { "UPDATE tblMatPrices SET Price1 = 99 WHERE MID = ?1", false },
        { "UPDATE tblSaleInvoice SET Total = 1 WHERE Guid = ?3", false },
        { "INSERT INTO tblTavloMeta (Key, Value) VALUES ('fifoOpen:x' || ?1, '1')", false },
    };
    for (const Case& c : cases) {
        const qint64 a = item(4, 0, 3);
        const InvoiceHead buy = save(head(DocCode::Purchase, at(4, 1)), { line(a, 5, 6) });
        const InvoiceHead sale = save(head(DocCode::Sale, at(4, 2)), { line(a, 1, 9) });
        ASSERT_TRUE(hasTail(a)) << c.sql;
        const QString sql = QString::fromLatin1(c.sql);
        SqlArgs args { a };
        if (sql.contains(QLatin1String("?2")) || sql.contains(QLatin1String("?3")))
            args.emplace_back(buy.guid);
        if (sql.contains(QLatin1String("?3")))
            args.emplace_back(sale.guid);
        exec(sql, args);
        EXPECT_EQ(hasTail(a), !c.dropped) << c.sql;
    }
}

TEST_F(FifoTailPosting, AFileWithoutEveryTriggerDropsItsTails)
{
    const qint64 a = item(4, 0, 3);
    save(head(DocCode::Sale, at(4, 2)), { line(a, 1, 9) });
    ASSERT_TRUE(hasTail(a));
    // A write no trigger saw: the tail no longer matches the history.
    exec(QStringLiteral("DROP TRIGGER TR_FifoTail_MatUpdate"));
    exec(QStringLiteral("UPDATE TavloFifoTail SET Layers = '1|777|0' WHERE MID = ?"), { a });
    closeDb();
    openDb();
    EXPECT_EQ(count(QStringLiteral("TavloFifoTail"), QStringLiteral("Layers = '1|777|0'")), 0);
    EXPECT_EQ(count(QStringLiteral("sqlite_master"), QStringLiteral("name = 'TR_FifoTail_MatUpdate'")), 1);
    // Armed again: a sale keeps its tail.
    save(head(DocCode::Sale, at(4, 3)), { line(a, 1, 9) });
    EXPECT_TRUE(hasTail(a));
}

// A file whose tails are all gone (as an import or an older version leaves it): the first sale of
// its items reads their histories once, in one statement, and keeps their tails; the sales after it
// read no history, and every cost is what a walk of the whole history gives.
TEST_F(FifoTailPosting, TheFirstSaleOnAFileWithoutTailsReadsEachHistoryOnce)
{
    const qint64 x = item(4, 0, 5);
    const qint64 y = item(2.5);
    save(head(DocCode::Purchase, at(5, 1)), { line(x, 10, 3), line(y, 6, 2) });
    const InvoiceHead sold = save(head(DocCode::Sale, at(5, 2)), { line(x, 7, 9), line(y, 2, 9) });
    InvoiceHead back = head(DocCode::SaleReturn, at(5, 3));
    back.retGuid = sold.guid;
    save(back, { line(x, 1, 9) });
    exec(QStringLiteral("DELETE FROM TavloFifoTail"));

    reads.n = 0;
    reads.items = 0;
    save(head(DocCode::Sale, at(5, 4)), { line(x, 6, 9), line(y, 1, 9), line(x, 1, 9) });
    EXPECT_EQ(reads.n.load(), 1);
    EXPECT_EQ(reads.items.load(), 2);
    EXPECT_TRUE(hasTail(x));
    EXPECT_TRUE(hasTail(y));

    reads.n = 0;
    for (int day = 5; day <= 7; ++day)
        save(head(DocCode::Sale, at(5, day)), { line(x, 1, 9), line(y, 1, 9) });
    EXPECT_EQ(reads.n.load(), 0);

    FifoRecostOptions dry;
    dry.dryRun = true;
    EXPECT_EQ(await(db().posting().fifoRecost(dry)), 0);
}

TEST(FifoTailText, ReadsBackWhatItWroteAndNothingElse)
{
    FifoTail tail;
    tail.lastCost = 0.1 + 0.2;
    tail.layers = { { 1.0 / 3, 2.5, std::nullopt }, { 7, 1e-300, QStringLiteral("a|b|") },
        { 2, 3, QStringLiteral("مورّد") }, { 1, 1, QString() } };
    const QString text = posting::fifoTailText(tail);
    const auto back = posting::fifoTailFromText(text, 42);
    ASSERT_TRUE(back);
    tail.lastDate = 42;
    EXPECT_EQ(*back, tail);

    FifoTail empty;
    empty.lastCost = 3;
    empty.lastDate = 0;
    EXPECT_EQ(posting::fifoTailFromText(posting::fifoTailText(empty), 0), empty);

    const char* const damaged[] = { "", "2|1|0", "1|x|0", "1|1|5", "1|1|1|2|3|99|ab", "1|1|1|2|3|-1|extra",
        "1|inf|0", "1|1|1|2|3|2|abc", "1|1|-1", "1|1|1|2|3", "1|1|0|x" };
    for (const char* text : damaged)
        EXPECT_FALSE(posting::fifoTailFromText(QString::fromLatin1(text), 0)) << text;
}

} // namespace
} // namespace tavlo::db::test
