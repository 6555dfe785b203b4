#include "app_database_fixture.h"

#include "tavlo/core/doc_types.h"
#include "tavlo/db/catalogue/catalogue_cache.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/invoice_head.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/stock/stock.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/db/stock/stock_level_cache.h"

#include <sqlite3.h>

#include <functional>
#include <future>
#include <map>

namespace tavlo::db::test {
namespace {

using tavlo::test::spinUntil;

class StockTest : public AppDatabaseTest {
protected:
    void SetUp() override
    {
        AppDatabaseTest::SetUp();
        openDb();
        main = await(db().stock().mainStoreId());
    }
    qint64 main = 0;
};

std::vector<qint64> widsOf(const std::vector<Store>& stores)
{
    std::vector<qint64> wids;
    for (const Store& s : stores)
        wids.push_back(s.wid);
    return wids;
}

TEST_F(StockTest, NewStoresAreNumberedAfterEveryNonTransitRow)
{
    const qint64 second = addStore("فرع");
    const Store s = *await(db().stock().storeById(second));
    EXPECT_EQ(s.wNo, "2");
    EXPECT_EQ(s.ord, 2);
    EXPECT_EQ(s.guid.size(), 36);
    EXPECT_EQ(s.isMain, 0);

    // A transit store does not count; a deleted store does.
    addStore("الطريق", 1);
    ASSERT_TRUE(await(db().stock().deleteStore(second)));
    const Store third = *await(db().stock().storeById(addStore("ثالث")));
    EXPECT_EQ(third.wNo, "3");
    EXPECT_EQ(third.ord, 3);
}

TEST_F(StockTest, SavingWithAKeyUpdatesOnlyTheGivenColumns)
{
    const qint64 wid = addStore("فرع");
    StocksCompanion change;
    change.wid = wid;
    change.eNa = "Branch";
    EXPECT_EQ(await(db().stock().saveStore(change)), wid);
    const Store s = *await(db().stock().storeById(wid));
    EXPECT_EQ(s.eNa, "Branch");
    EXPECT_EQ(s.aNa, "فرع");
    EXPECT_EQ(s.wNo, "2");
    // An unknown key updates nothing and still answers that key.
    change.wid = 999;
    EXPECT_EQ(await(db().stock().saveStore(change)), 999);
}

TEST_F(StockTest, StoreListsLeaveOutTransitAndDeletedStoresMainFirst)
{
    StocksCompanion early;
    early.aNa = "أول";
    early.ord = 0;
    const qint64 a = await(db().stock().saveStore(early));
    const qint64 b = addStore("ثاني");
    const qint64 transit = addStore("الطريق", 1);
    const qint64 gone = addStore("مغلق");
    ASSERT_TRUE(await(db().stock().deleteStore(gone)));

    EXPECT_EQ(widsOf(await(db().stock().stores())), (std::vector<qint64> { main, a, b }));
    EXPECT_EQ(widsOf(await(db().stock().storesWith(gone))), (std::vector<qint64> { main, a, b, gone }));
    EXPECT_EQ(widsOf(await(db().stock().storesWith(b))), (std::vector<qint64> { main, a, b }));
    EXPECT_EQ(widsOf(await(db().stock().storesWith(12345))), (std::vector<qint64> { main, a, b }));
    EXPECT_EQ(widsOf(await(db().stock().storesWith(std::nullopt))), (std::vector<qint64> { main, a, b }));
    EXPECT_EQ(await(db().stock().storeMap()).size(), 5u);
    EXPECT_TRUE(await(db().stock().storeById(transit)).has_value());
    EXPECT_FALSE(await(db().stock().storeById(777)).has_value());
}

TEST_F(StockTest, WatchStoresAnswersAgainAfterAStoreIsSaved)
{
    QObject receiver;
    std::vector<size_t> sizes;
    auto stream = db().stock().watchStores(
        &receiver, [&](const std::vector<Store>& s) { sizes.push_back(s.size()); });
    ASSERT_TRUE(spinUntil([&] { return sizes.size() == 1; }));
    addStore("فرع");
    ASSERT_TRUE(spinUntil([&] { return sizes.size() == 2; }));
    EXPECT_EQ(sizes, (std::vector<size_t> { 1, 2 }));
}

TEST_F(StockTest, MainStoreIsTheLowestLiveMarkedOne)
{
    StocksCompanion other;
    other.aNa = "رئيسي آخر";
    other.isMain = 1;
    await(db().stock().saveStore(other));
    closeDb();
    openDb();
    EXPECT_EQ(await(db().stock().mainStoreId()), main);
}

// A main store read or made inside a transaction that rolls back is not remembered: the next
// question reads the file again.
TEST_F(StockTest, MainStoreSeenInsideARolledBackTransactionIsForgotten)
{
    struct Case {
        const char* what;
        std::function<void(DbContext&)> inside;
    };
    const qint64 first = main;
    const Case cases[] = {
        { "made there",
            [first](DbContext& c) {
                StocksCompanion gone;
                gone.wid = first;
                gone.isDelete = 1;
                stock::saveStore(c, gone);
                EXPECT_NE(stock::mainStoreId(c), first);
            } },
        { "made main there",
            [first](DbContext& c) {
                StocksCompanion old;
                old.wid = first;
                old.isMain = 0;
                stock::saveStore(c, old);
                StocksCompanion other;
                other.aNa = "مؤقت";
                other.isMain = 1;
                const qint64 wid = stock::saveStore(c, other);
                EXPECT_EQ(stock::mainStoreId(c), wid);
            } },
    };
    for (const Case& k : cases) {
        EXPECT_THROW(await(db().transaction([&k](DbContext& c) {
            k.inside(c);
            throw AppError("stop");
        })),
            AppError)
            << k.what;
        EXPECT_EQ(await(db().stock().mainStoreId()), main) << k.what;
        EXPECT_EQ(count("tblStocks", QStringLiteral("WID = %1 AND IsDelete = 0").arg(main)), 1) << k.what;
    }
}

TEST_F(StockTest, DeleteRefusesTheMainStoreAndStoresInUse)
{
    EXPECT_FALSE(await(db().stock().deleteStore(main)));
    EXPECT_EQ(count("tblStocks", "IsDelete = 0"), 1);

    const qint64 item = addItem("a");
    const qint64 withMove = addStore("حركة");
    addMove(item, withMove, 20, 5, 1);
    exec("INSERT INTO tblMatTransfer (Guid, RNo, Rdate, Wid, Wid2, TwoStage, IsPending) VALUES ('t', 1, 0, "
         "?, ?, 1, 1)",
        { main, withMove });
    EXPECT_EQ(await(db().stock().storeUses(withMove)), (QStringList { "moves", "pending" }));
    EXPECT_FALSE(await(db().stock().deleteStore(withMove)));

    const qint64 withDraft = addStore("جرد");
    exec("INSERT INTO tblTavloCount (Num, Wid) VALUES (1, ?)", { withDraft });
    const qint64 withOpening = addStore("افتتاحي");
    await(db().stock().saveOpenings(item, { { withOpening, 3.0 } }));
    EXPECT_EQ(await(db().stock().storeUses(withDraft)), QStringList { "drafts" });
    EXPECT_EQ(await(db().stock().storeUses(withOpening)), QStringList { "opening" });

    // Moves of deleted documents do not count; an opening row of 0 is removed with the store.
    const qint64 quiet = addStore("هادئ");
    addMove(item, quiet, 22, 1, -1, 1);
    exec("INSERT INTO tblMatBalance (MID, WID, FBalance) VALUES (?, ?, 0)", { item, quiet });
    EXPECT_TRUE(await(db().stock().storeUses(quiet)).isEmpty());
    EXPECT_TRUE(await(db().stock().deleteStore(quiet)));
    EXPECT_EQ(count("tblMatBalance", QStringLiteral("WID = %1").arg(quiet)), 0);
    EXPECT_EQ(scalar("SELECT IsDelete FROM tblStocks WHERE WID = ?", { quiet }).toInt(), 1);
}

TEST_F(StockTest, StockAddsOpeningsPerStoreAndSkipsDeletedMoves)
{
    const qint64 branch = addStore("فرع");
    const qint64 empty = addStore("فارغ");
    const qint64 item = addItem("a");
    const qint64 other = addItem("b");
    await(db().stock().saveOpenings(item, { { main, 10.0 } }));

    EXPECT_EQ(await(db().stock().stockOf(item)), 0.0);
    EXPECT_EQ(await(db().stock().stockOfIn(item, main)), 10.0);
    EXPECT_EQ(await(db().stock().itemStockByStore(item)), (StockDb::StockMap { { main, 10.0 } }));

    addMove(item, main, 20, 5, 1);
    addMove(item, main, 22, 2, -1);
    addMove(item, main, 22, 100, -1, 1); // deleted
    addMove(item, branch, 32, 4, 1);
    addMove(item, std::nullopt, 23, 1, 1); // no store
    addMove(other, branch, 0, 9, 0); // no sign

    EXPECT_EQ(await(db().stock().stockOf(item)), 8.0);
    EXPECT_EQ(await(db().stock().stockOfIn(item, main)), 13.0);
    EXPECT_EQ(await(db().stock().stockOfIn(item, branch)), 4.0);
    EXPECT_EQ(await(db().stock().stockOfIn(other, main)), 0.0);
    EXPECT_EQ(
        await(db().stock().itemStockByStore(item)), (StockDb::StockMap { { main, 13.0 }, { branch, 4.0 } }));
    EXPECT_EQ(await(db().stock().stockLevelsIn(main)), (StockDb::StockMap { { item, 13.0 } }));
    EXPECT_EQ(
        await(db().stock().stockLevelsIn(branch)), (StockDb::StockMap { { item, 4.0 }, { other, 0.0 } }));
    EXPECT_TRUE(await(db().stock().stockLevelsIn(empty)).isEmpty());

    const StockDb::StockLevels levels = await(db().stock().stockLevels());
    EXPECT_EQ(*levels, (StockDb::StockMap { { item, 8.0 }, { other, 0.0 } }));
}

TEST_F(StockTest, StockLevelsAreSharedUntilAMoveIsWritten)
{
    recordNotices();
    const qint64 item = addItem("a");
    addMove(item, main, 20, 5, 1);
    settleNotices();
    const auto first = await(db().stock().stockLevels());
    const auto second = await(db().stock().stockLevels());
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(second->value(item), 5.0);

    addMove(item, main, 22, 2, -1);
    settleNotices();
    const auto third = await(db().stock().stockLevels());
    EXPECT_NE(third.get(), first.get());
    EXPECT_EQ(third->value(item), 3.0);
    // The old map is unchanged for whoever still holds it.
    EXPECT_EQ(first->value(item), 5.0);

    // Writes to other tables leave the kept map alone.
    addItem("b");
    settleNotices();
    EXPECT_EQ(await(db().stock().stockLevels()).get(), third.get());
}

TEST_F(StockTest, StockLevelsReadWhileAMoveIsWrittenAreNotKept)
{
    recordNotices();
    const qint64 item = addItem("a");
    settleNotices();
    // The write runs before the read; its notice reaches the cache only after the read started.
    QFuture<void> write = db().run([item](DbContext& c) {
        c.execute("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode) VALUES (?, 'd', 20, "
                  "?, 5, 1)",
            { newGuid(), item }, { "tblMatMoves" });
    });
    const auto during = await(db().stock().stockLevels());
    EXPECT_EQ(during->value(item), 5.0);
    await(write);
    settleNotices();
    EXPECT_NE(await(db().stock().stockLevels()).get(), during.get());
}

// After each kind of write the kept levels, in which only the items the write moved are summed
// again, equal a full read of every move; the worker names exactly those items, and the kept
// catalogue's stock follows without the items being read again.
TEST_F(StockTest, StockSummedAgainForTheMovedItemsEqualsAFullRead)
{
    recordNotices();
    std::vector<QSet<qint64>> moved;
    QObject::connect(db().worker(), &DbWorker::committed,
        [&moved](const QSet<QString>&, const DbContext::ChangedKeys& keys) {
            if (keys)
                moved.push_back(keys->keys);
        });
    const qint64 branch = addStore("فرع");
    const qint64 a = addItem("a");
    const qint64 b = addItem("b");
    const qint64 c = addItem("c");
    const qint64 idle = addItem("idle");
    const QDateTime day = QDateTime::currentDateTime();
    qint64 number = 0;
    const auto post = [&](int type, std::vector<std::pair<qint64, double>> quantities,
                          std::optional<qint64> wid = std::nullopt) {
        std::vector<MatMovesCompanion> lines;
        for (const auto& [mid, quant] : quantities) {
            MatMovesCompanion m;
            m.mid = mid;
            m.quant = quant;
            m.price = 10.0;
            lines.push_back(m);
        }
        InvoiceHead head(newGuid(), day, ++number, type);
        head.wid = wid;
        return await(db().posting().saveInvoice(std::move(head), std::move(lines))).guid;
    };
    post(DocCode::Purchase, { { a, 20 }, { b, 30 }, { c, 50 }, { idle, 5 } });
    settleNotices();
    const ItemList before = await(db().catalogue().catalog());
    ASSERT_EQ(before->size(), 4u);
    await(db().stock().stockLevels());
    moved.clear();

    QString sale;
    QString saleReturn;
    QString transfer;
    QString count;
    QString branchSale;
    struct Step {
        const char* name;
        std::function<void()> write;
        QSet<qint64> moves;
    };
    const Step steps[] = {
        { "sale",
            [&] {
                sale = post(DocCode::Sale, { { a, 1 }, { b, 2.5 } });
            },
            { a, b } },
        { "sale return",
            [&] {
                saleReturn = post(DocCode::SaleReturn, { { a, 1 } });
            },
            { a } },
        { "transfer",
            [&] {
                TransferInput in;
                in.date = day;
                in.from = main;
                in.to = branch;
                in.lines = { { .mid = c, .qty = 5.0 } };
                transfer = await(db().stock().saveTransfer(in));
            },
            { c } },
        { "count",
            [&] {
                count = await(db().stock().saveStockCount(day, {}, { { c, { 45.0, 41.0 } } }, main));
            },
            { c } },
        { "sale from the branch",
            [&] {
                branchSale = post(DocCode::Sale, { { c, 2 }, { b, 1 } }, branch);
            },
            { b, c } },
        // A purchase also writes the prices: the catalogue is read again whole, with the same stock.
        { "purchase into the branch",
            [&] {
                post(DocCode::Purchase, { { idle, 3 } }, branch);
            },
            { idle } },
        { "branch sale deleted", [&] { await(db().posting().deleteInvoice(branchSale)); }, { b, c } },
        { "sale deleted", [&] { await(db().posting().deleteInvoice(sale)); }, { a, b } },
        { "return deleted", [&] { await(db().posting().deleteInvoice(saleReturn)); }, { a } },
        { "count deleted", [&] { await(db().stock().deleteSettlement(count)); }, { c } },
        { "transfer deleted", [&] { await(db().stock().deleteTransfer(transfer)); }, { c } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.write();
        settleNotices();
        QSet<qint64> named;
        for (const QSet<qint64>& keys : moved)
            named.unite(keys);
        moved.clear();
        EXPECT_EQ(named, step.moves);
        const StockDb::StockMap full
            = await(db().run([](DbContext& ctx) { return stock::stockLevels(ctx); }));
        EXPECT_EQ(*await(db().stock().stockLevels()), full);
        const ItemList list = await(db().catalogue().catalog());
        ASSERT_EQ(list->size(), before->size());
        for (const ItemView& v : *list)
            EXPECT_DOUBLE_EQ(v.stock, v.mat.fBalance + full.value(v.mat.mid, 0.0)) << v.mat.aNa.toStdString();
    }
    // Back where the purchase left every item, but the one bought into the branch.
    const ItemList after = await(db().catalogue().catalog());
    ASSERT_EQ(after->size(), before->size());
    for (size_t i = 0; i < after->size(); ++i) {
        EXPECT_DOUBLE_EQ((*after)[i].stock, (*before)[i].stock + ((*after)[i].mat.mid == idle ? 3.0 : 0.0))
            << i;
    }
}

// The stock of many items read together, a slice of them at a time, is each item's read alone: in
// a store (its opening, its own moves) and over every store as stockLevels groups them, whatever
// the item has (moves in two stores, only deleted moves, only moves without a sign, moves without
// a store, none at all, no item row), asked twice or not.
TEST_F(StockTest, StockOfManyItemsTogetherIsEachItemsOwn)
{
    const qint64 branch = addStore("فرع");
    struct Item {
        const char* name;
        std::function<void(qint64 mid)> moves;
    };
    const std::vector<Item> kinds = {
        { "two stores and an opening",
            [&](qint64 mid) {
                await(db().stock().saveOpenings(mid, { { main, 7.0 } }));
                addMove(mid, main, 20, 5, 1);
                addMove(mid, main, 22, 2, -1);
                addMove(mid, branch, 32, 4, 1);
            } },
        { "only deleted moves", [&](qint64 mid) { addMove(mid, main, 20, 3, 1, 1); } },
        { "only a move without a sign", [&](qint64 mid) { addMove(mid, main, 0, 9, 0); } },
        { "a move without a store", [&](qint64 mid) { addMove(mid, std::nullopt, 20, 6, 1); } },
        { "a deleted move and one without a sign",
            [&](qint64 mid) {
                addMove(mid, branch, 20, 3, 1, 1);
                addMove(mid, branch, 0, 1, 0);
            } },
        { "an opening in the branch only",
            [&](qint64 mid) {
                await(db().stock().saveOpenings(mid, { { branch, 2.5 } }));
            } },
        { "no moves", [](qint64) {} },
    };
    std::vector<qint64> asked;
    std::map<qint64, const char*> names;
    for (const Item& kind : kinds) {
        const qint64 mid = addItem(QString::fromUtf8(kind.name));
        kind.moves(mid);
        asked.push_back(mid);
        names[mid] = kind.name;
    }
    // Enough items with one sale each to need more than one slice.
    const std::vector<qint64> many = await(db().run([store = main](DbContext& c) {
        std::vector<qint64> mids;
        c.transaction([&] {
            for (int i = 0; i < 1100; ++i) {
                const qint64 mid = c.insert(QStringLiteral("INSERT INTO tblMats (GUID, ANa) VALUES (?, ?)"),
                    { newGuid(), QStringLiteral("صنف %1").arg(i) }, { QStringLiteral("tblMats") });
                c.execute(
                    QStringLiteral("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode, WID) "
                                   "VALUES (?, 'doc', 22, ?, ?, -1, ?)"),
                    { newGuid(), mid, double(i % 7) + 0.5, store }, { QStringLiteral("tblMatMoves") });
                mids.push_back(mid);
            }
        });
        return mids;
    }));
    asked.insert(asked.end(), many.begin(), many.end());
    asked.push_back(asked.front());
    asked.push_back(asked.back() + 1000); // no such item

    for (const qint64 wid : { main, branch }) {
        SCOPED_TRACE(wid == main ? "main store" : "branch");
        const std::vector<double> together
            = await(db().run([&asked, wid](DbContext& c) { return stock::stockOfEachIn(c, asked, wid); }));
        ASSERT_EQ(together.size(), asked.size());
        for (size_t i = 0; i < asked.size(); ++i) {
            const double alone = await(db().stock().stockOfIn(asked[i], wid));
            EXPECT_EQ(together[i], alone)
                << (names.count(asked[i]) ? names.at(asked[i]) : "one of many") << " at " << i;
        }
    }
    EXPECT_EQ(await(db().run([&](DbContext& c) { return stock::stockOfEachIn(c, { asked[0] }, main); })),
        std::vector<double> { 7.0 + 5 - 2 });

    const StockDb::StockMap full = await(db().run([](DbContext& c) { return stock::stockLevels(c); }));
    const QSet<qint64> ids(asked.begin(), asked.end());
    const stock::StockSums sums
        = await(db().run([&ids](DbContext& c) { return stock::stockSumsOf(c, ids); }));
    EXPECT_EQ(sums.size(), size_t(ids.size()));
    QSet<qint64> answered;
    for (const auto& [mid, sum] : sums) {
        answered.insert(mid);
        SCOPED_TRACE(names.count(mid) ? names.at(mid) : "one of many");
        EXPECT_EQ(sum.has_value(), full.contains(mid)) << mid;
        if (sum && full.contains(mid)) {
            EXPECT_EQ(*sum, full.value(mid)) << mid;
        }
    }
    EXPECT_EQ(answered, ids);
    // The kinds above reach both answers of an item without a move that counts.
    EXPECT_TRUE(full.contains(asked[2]));
    EXPECT_FALSE(full.contains(asked[1]));
}

// A write that names the moves without the rows being seen (another connection's, a restore's
// copy) leaves the moved items unknown: everything is read again. So does one after a statement
// that failed once its rows had been noted, since what it took back is not known.
TEST_F(StockTest, MovesWrittenUnseenAreReadAgainWhole)
{
    recordNotices();
    std::vector<bool> known;
    QObject::connect(db().worker(), &DbWorker::committed,
        [&known](const QSet<QString>& tables, const DbContext::ChangedKeys& keys) {
            if (tables.contains(QStringLiteral("tblMatMoves")))
                known.push_back(keys != nullptr);
        });
    const qint64 item = addItem("a");
    addMove(item, main, 20, 5, 1);
    settleNotices();
    EXPECT_EQ(await(db().stock().stockLevels())->value(item), 5.0);
    EXPECT_DOUBLE_EQ(await(db().catalogue().catalog())->front().stock, 5.0);

    // Written by a connection of its own, which the program's triggers do not see.
    const QString path = file();
    const QString guid = newGuid();
    await(db().run([path, guid, item](DbContext& c) {
        sqlite3* other = nullptr;
        ASSERT_EQ(
            sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(other,
                "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode) VALUES (?, 'd', 20, ?, "
                "4, 1)",
                -1, &insert, nullptr),
            SQLITE_OK);
        const QByteArray line = guid.toUtf8();
        sqlite3_bind_text(insert, 1, line.constData(), int(line.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, item);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
        sqlite3_close(other);
        c.markWritten({ QStringLiteral("tblMatMoves") });
    }));
    settleNotices();
    EXPECT_EQ(await(db().stock().stockLevels())->value(item), 9.0);
    EXPECT_DOUBLE_EQ(await(db().catalogue().catalog())->front().stock, 9.0);

    // Two rows of one statement noted, then the statement fails on its last row; the next write
    // names only the moves of one other item, yet the first item's stock is read again too.
    const qint64 other = addItem("b");
    addMove(other, main, 20, 2, 1);
    settleNotices();
    EXPECT_EQ(await(db().stock().stockLevels())->value(other), 2.0);
    known.clear();
    await(db().run([item, other](DbContext& c) {
        c.transaction([&] {
            try {
                c.execute(
                    QStringLiteral("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode) "
                                   "VALUES (?1, 'e', 20, ?2, 3, 1), (?3, 'e', 20, ?2, 3, 1), (?1, 'e', 20, "
                                   "?2, 3, 1)"),
                    { newGuid(), item, newGuid() }, { QStringLiteral("tblMatMoves") });
                ADD_FAILURE() << "a repeated line key must fail";
            } catch (const SqliteError&) {
            }
            c.execute(QStringLiteral("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode) "
                                     "VALUES (?, 'f', 20, ?, 1, 1)"),
                { newGuid(), other }, { QStringLiteral("tblMatMoves") });
        });
    }));
    settleNotices();
    EXPECT_EQ(known, std::vector<bool> { false });
    EXPECT_EQ(await(db().stock().stockLevels())->value(item), 9.0);
    EXPECT_EQ(await(db().stock().stockLevels())->value(other), 3.0);
    // Once read again whole, the keys are known again.
    addMove(other, main, 20, 1, 1);
    settleNotices();
    EXPECT_EQ(known, (std::vector<bool> { false, true }));
    EXPECT_EQ(await(db().stock().stockLevels())->value(other), 4.0);
}

// A rolled back transaction takes its noted keys back with its rows: the next commit names only
// its own items.
TEST_F(StockTest, ARollbackTakesBackTheKeysItNoted)
{
    recordNotices();
    std::vector<QSet<qint64>> moved;
    QObject::connect(db().worker(), &DbWorker::committed,
        [&moved](const QSet<QString>& tables, const DbContext::ChangedKeys& keys) {
            if (tables.contains(QStringLiteral("tblMatMoves")))
                moved.push_back(keys ? keys->keys : QSet<qint64> { -1 });
        });
    const qint64 rolled = addItem("a");
    const qint64 kept = addItem("b");
    settleNotices();
    const auto move = [](DbContext& c, qint64 mid) {
        c.execute(QStringLiteral("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode) "
                                 "VALUES (?, 'g', 20, ?, 1, 1)"),
            { newGuid(), mid }, { QStringLiteral("tblMatMoves") });
    };
    EXPECT_THROW(await(db().run([&](DbContext& c) {
        c.transaction([&] {
            move(c, rolled);
            throw std::runtime_error("cut off");
        });
    })),
        std::runtime_error);
    await(db().run([&](DbContext& c) { c.transaction([&] { move(c, kept); }); }));
    settleNotices();
    EXPECT_EQ(moved, std::vector<QSet<qint64>> { QSet<qint64> { kept } });
}

// Whoever re-asks on a commit's notice gets answers that carry it, whatever the order in which it
// and the kept answers started following the notices: here the stream connects first.
TEST_F(StockTest, AnAnswerAskedOnANoticeCarriesTheWriteWhoeverFollowedFirst)
{
    recordNotices();
    const qint64 item = addItem("a");
    addMove(item, main, 20, 20, 1);
    settleNotices();
    std::unique_ptr<StockLevelCache> levels;
    std::unique_ptr<CatalogueCache> catalogue;
    std::unique_ptr<AnswerMemo> memo;
    QObject context;
    std::optional<QFuture<ItemList>> listAsked;
    std::optional<QFuture<StockLevelCache::StockLevels>> levelsAsked;
    std::optional<qint64> generationSeen;
    QObject::connect(db().worker(), &DbWorker::tablesUpdated, &context, [&](const QSet<QString>& tables) {
        if (!tables.contains(QStringLiteral("tblMatMoves")))
            return;
        listAsked = catalogue->catalog();
        levelsAsked = levels->levels();
        generationSeen = memo->generation({ QStringLiteral("tblMatMoves") });
    });
    levels = std::make_unique<StockLevelCache>(db().worker(), &context);
    catalogue = std::make_unique<CatalogueCache>(db().worker(), &context, levels.get());
    memo = std::make_unique<AnswerMemo>(db().worker(), &context);
    const qint64 generation = memo->generation({ QStringLiteral("tblMatMoves") });
    ASSERT_EQ(await(catalogue->catalog())->size(), 1u);
    EXPECT_DOUBLE_EQ(await(catalogue->catalog())->front().stock, 20.0);
    EXPECT_EQ(await(levels->levels())->value(item), 20.0);

    addMove(item, main, 22, 1, -1);
    settleNotices();
    ASSERT_TRUE(listAsked && levelsAsked && generationSeen);
    EXPECT_DOUBLE_EQ(await(*listAsked)->front().stock, 19.0);
    EXPECT_EQ(await(*levelsAsked)->value(item), 19.0);
    EXPECT_EQ(*generationSeen, generation + 1);
}

// After a sale the catalogue takes the stock it left, and a code or number scanned meanwhile is
// answered, from the kept index and the sums the sale's notice brought: none of it waits for the
// worker, held here the whole time.
TEST_F(StockTest, AfterASaleTheCatalogueAndALookupNeedNoWorker)
{
    recordNotices();
    const auto coded = [this](const QString& code) {
        return await(db().run([code](DbContext& c) {
            return c.insert(QStringLiteral("INSERT INTO tblMats (GUID, ANa, Code) VALUES (?, ?, ?)"),
                { newGuid(), QStringLiteral("صنف ") + code, code }, { QStringLiteral("tblMats") });
        }));
    };
    const qint64 sold = coded(QStringLiteral("111"));
    const qint64 other = coded(QStringLiteral("222"));
    addMove(sold, main, 20, 20, 1);
    addMove(other, main, 20, 30, 1);
    settleNotices();
    ASSERT_EQ(await(db().catalogue().catalog())->size(), 2u);
    addMove(sold, main, 22, 1, -1);
    settleNotices();

    auto gate = std::make_shared<std::promise<void>>();
    db().run([opened = gate->get_future().share()](DbContext&) { opened.wait(); });
    const QFuture<ItemViews> soldByCode = db().catalogue().itemsByCode(QStringLiteral("111"));
    const QFuture<std::optional<ItemView>> soldByNumber
        = db().catalogue().itemByNumber(QString::number(sold));
    const QFuture<ItemViews> otherByCode = db().catalogue().itemsByCode(QStringLiteral("222"));
    const bool lookupsAtOnce
        = soldByCode.isFinished() && soldByNumber.isFinished() && otherByCode.isFinished();
    const QFuture<ItemList> refreshed = db().catalogue().catalog();
    const bool refreshedHeld = spinUntil([&] { return refreshed.isFinished(); });
    gate->set_value();

    EXPECT_TRUE(lookupsAtOnce);
    EXPECT_TRUE(refreshedHeld);
    ASSERT_EQ(await(soldByCode).size(), 1u);
    EXPECT_DOUBLE_EQ(await(soldByCode).front().stock, 19.0);
    ASSERT_TRUE(await(soldByNumber).has_value());
    EXPECT_DOUBLE_EQ(await(soldByNumber)->stock, 19.0);
    ASSERT_EQ(await(otherByCode).size(), 1u);
    EXPECT_DOUBLE_EQ(await(otherByCode).front().stock, 30.0);
    std::map<qint64, double> stock;
    for (const ItemView& v : *await(refreshed))
        stock[v.mat.mid] = v.stock;
    EXPECT_EQ(stock, (std::map<qint64, double> { { sold, 19.0 }, { other, 30.0 } }));
    // Two sales before the next answer: the later sums stand.
    const ItemList held = await(refreshed);
    addMove(sold, main, 22, 2, -1);
    addMove(sold, main, 22, 3, -1);
    settleNotices();
    EXPECT_DOUBLE_EQ(await(db().catalogue().itemsByCode(QStringLiteral("111"))).front().stock, 14.0);
    EXPECT_DOUBLE_EQ(await(db().catalogue().catalog())->front().stock, 14.0);
    // Sale after sale, each answer let go of at once (an earlier one is then brought up to date in
    // place): every answer is current, and one still held never changes.
    for (int sale = 1; sale <= 4; ++sale) {
        addMove(sale % 2 ? sold : other, main, 22, 1, -1);
        settleNotices();
        const ItemList now = await(db().catalogue().catalog());
        EXPECT_DOUBLE_EQ((*now)[0].stock, 14.0 - double((sale + 1) / 2)) << sale;
        EXPECT_DOUBLE_EQ((*now)[1].stock, 30.0 - double(sale / 2)) << sale;
    }
    EXPECT_DOUBLE_EQ((*held)[0].stock, 19.0);
    EXPECT_DOUBLE_EQ((*held)[1].stock, 30.0);
}

// No second list is made with the load: the first sale's answer is a copy carrying the sale, and the
// answer held from before keeps its stock. Once the answer before a sale's is let go of, it comes
// back and takes that sale's stock in place: the answer is ready at once. One still held never
// changes, and the next sale then makes a copy again.
TEST_F(StockTest, ASaleAfterTheAnswerBeforeIsLetGoOfIsAnsweredAtOnceAndHeldAnswersKeepTheirStock)
{
    recordNotices();
    const qint64 a = addItem("a");
    const qint64 b = addItem("b");
    const qint64 c = addItem("c");
    addMove(a, main, 20, 20, 1);
    addMove(b, main, 20, 30, 1);
    addMove(c, main, 20, 50, 1);
    settleNotices();
    const auto stockOf = [](const ItemList& list) {
        std::map<qint64, double> stock;
        for (const ItemView& v : *list)
            stock[v.mat.mid] = v.stock;
        return stock;
    };
    const std::map<qint64, double> atLoad { { a, 20.0 }, { b, 30.0 }, { c, 50.0 } };
    const ItemList loaded = await(db().catalogue().catalog());
    ASSERT_EQ(stockOf(loaded), atLoad);

    std::map<qint64, double> expected = atLoad;
    const auto sell = [&](qint64 mid, double quantity) {
        addMove(mid, main, 22, quantity, -1);
        expected[mid] -= quantity;
        settleNotices();
    };
    sell(a, 1);
    sell(b, 1);
    sell(c, 2);
    ItemList current = await(db().catalogue().catalog());
    EXPECT_EQ(stockOf(current), expected);
    // The answer before this one is held here: the next is a copy.
    sell(a, 1);
    current = await(db().catalogue().catalog());
    EXPECT_EQ(stockOf(current), expected);

    const struct {
        qint64 mid;
        double quantity;
        bool keepAnswer; // the answer is held on past the next sale
        bool atOnce;
    } sales[] = {
        { c, 1, false, true },
        { a, 1, false, true },
        { b, 3, true, true },
        { c, 1, false, true },
        { a, 2, false, false }, // the answer before it is still held: a copy
        { b, 1, false, true },
    };
    ItemList kept;
    std::map<qint64, double> keptStock;
    for (const auto& s : sales) {
        sell(s.mid, s.quantity);
        const QFuture<ItemList> asked = db().catalogue().catalog();
        EXPECT_EQ(asked.isFinished(), s.atOnce) << s.mid << " " << s.quantity;
        current = await(asked);
        EXPECT_EQ(stockOf(current), expected) << s.mid << " " << s.quantity;
        if (s.keepAnswer) {
            kept = current;
            keptStock = expected;
        }
    }
    EXPECT_EQ(stockOf(loaded), atLoad);
    ASSERT_TRUE(kept);
    EXPECT_EQ(stockOf(kept), keptStock);
}

TEST_F(StockTest, HasPurchasesCountsOnlyLivePurchaseMoves)
{
    const qint64 item = addItem("a");
    auto hasPurchases
        = [&] { return await(db().run([&](DbContext& c) { return stock::hasPurchases(c, item); })); };
    addMove(item, main, 20, 1, 1, 1);
    addMove(item, main, 23, 1, 1);
    addMove(item, main, 120, 1, 1);
    EXPECT_FALSE(hasPurchases());
    addMove(item, main, 20, 1, 1);
    EXPECT_TRUE(hasPurchases());
}

} // namespace
} // namespace tavlo::db::test
