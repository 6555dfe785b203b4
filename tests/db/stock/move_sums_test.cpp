/*
 * Checks that the sums of item moves kept by the stock code stay equal to sums taken afresh from
 * tblMatMoves, whoever writes the moves and however the write ends. The fixture sets up two stores
 * and a few items; full() works out the expected figures with plain SQL, answered() asks the stock
 * functions, and expectAnswersWhole() compares the two after a write. A second line of checks
 * counts, through SQLite's statement trace, how often moves are read, to show that an answer came
 * from what was kept. The later tests reopen the database between writes, so that only sums stored
 * in the file can save a read.
 */
#include "db/posting/posting_fixture.h"

#include "tavlo/core/doc_types.h"
#include "tavlo/db/health/health_db.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/stock/move_sums.h"
#include "tavlo/db/stock/stock.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/db/stock_doc_types.h"
#include "tavlo/db/wipe/wipe_kind.h"
#include "tavlo/db/wipe/wipe_types.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <numeric>

namespace tavlo::db::test {
namespace {

// Statements on the worker's connection that read items' moves to keep their sums.
struct MoveReads {
    // Atomic because the callback counts on the thread that runs the statement, while a test may
    // read the count from its own.
    std::atomic<int> n { 0 };
    static int onStatement(unsigned, void* self, void*, void* sql)
    {
        // For SQLITE_TRACE_STMT the last argument is the text of the statement as it starts to
        // run, and the second is the pointer given at registration. SQLite asks for a return of
        // zero.
        const char* text = static_cast<const char*>(sql);
        // The match is on the wording of the query that fills the kept sums. Whoever rewords that
        // query must reword this too, or the count stays at 0 and the checks for no reads pass
        // without proving anything.
        if (text && std::strstr(text, "FROM ids JOIN tblMatMoves"))
            static_cast<MoveReads*>(self)->n.fetch_add(1);
        return 0;
    }
};

// Any statement on the worker's connection that sums items' moves: the kept sums' read and the
// stock queries' own.
struct MoveSumReads {
    std::atomic<int> n { 0 };
    static int onStatement(unsigned, void* self, void*, void* sql)
    {
        const char* text = static_cast<const char*>(sql);
        // The second pattern also matches the queries in full(), so full() must not run while this
        // counter is registered.
        if (text
            && (std::strstr(text, "FROM ids JOIN tblMatMoves")
                || std::strstr(text, "SUM(Quant * Mode) FROM tblMatMoves")))
            static_cast<MoveSumReads*>(self)->n.fetch_add(1);
        return 0;
    }
};

// The sums every write below must leave the kept ones equal to, read whole as the stock queries
// read them.
struct FullSums {
    // A live move with Mode 0 gives 0 here, not none: the item has moved, though nothing counts
    // towards its stock.
    std::map<qint64, std::optional<double>> overall; // none: no live move at all
    // Keyed by item, then store. Opening balances are part of these figures but not of the overall
    // sums.
    std::map<std::pair<qint64, qint64>, double> inStore; // opening + moves
};

class MoveSumsTest : public PostingTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the lines below already use db() and its helpers.
        PostingTest::SetUp();
        branch = await(db().run([](DbContext& c) {
            StocksCompanion s;
            s.aNa = QStringLiteral("فرع");
            return stock::saveStore(c, s);
        }));
        apples = item(2, 2);
        pears = item(3, 3);
        service = item(5, 5, 0, 11);
        idle = item(1, 1);
        // 999999 is an id that SetUp gives to no item, so the answers for an unknown id are
        // compared too.
        mids = { apples, pears, service, idle, 999999 };
        // An opening balance of 4 without a move behind it: it has to show in the branch level of
        // apples and stay out of their overall sum.
        exec(QStringLiteral("INSERT INTO tblMatBalance (MID, WID, FBalance) VALUES (?, ?, 4)"),
            { apples, branch }, { QStringLiteral("tblMatBalance") });
    }

    FullSums full()
    {
        return await(db().run([this](DbContext& c) {
            FullSums f;
            for (const qint64 mid : mids) {
                // SUM over no rows is NULL, both for an item without moves and for one whose live
                // moves all have Mode 0. The EXISTS query below tells the two apart: the first
                // becomes none, the second 0.
                const SqlValue sum
                    = c.scalar(QStringLiteral("SELECT SUM(Quant * Mode) FROM tblMatMoves WHERE MID "
                                              "= ? AND IsDelete = 0 AND Mode <> 0"),
                        { mid });
                const bool live
                    = c.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM tblMatMoves WHERE MID = ? "
                                              "AND IsDelete = 0)"),
                           { mid })
                          .toInt(0)
                    != 0;
                f.overall[mid] = live ? std::optional<double>(sum.toReal(0.0)) : std::nullopt;
                for (const qint64 wid : { mainStore, branch }) {
                    // A move whose WID is NULL equals no store, so it counts in the overall sum
                    // and in neither store. COALESCE turns a missing opening or missing moves into
                    // 0, as NULL plus a number would be NULL.
                    f.inStore[{ mid, wid }]
                        = c.scalar(QStringLiteral("SELECT COALESCE((SELECT SUM(FBalance) FROM "
                                                  "tblMatBalance WHERE MID = ?1 AND WID = ?2), 0) "
                                                  "+ COALESCE((SELECT SUM(Quant * Mode) FROM "
                                                  "tblMatMoves WHERE MID = ?1 AND WID = ?2 AND "
                                                  "IsDelete = 0 AND Mode <> 0), 0)"),
                               { mid, wid })
                              .toReal(0.0);
                }
            }
            return f;
        }));
    }

    // What the stock answers give now, through the kept sums once they are kept.
    FullSums answered()
    {
        return await(db().run([this](DbContext& c) {
            FullSums f;
            // Only items the answer names get an entry. full() has one for each of mids, even
            // those without a move, so an item left out of the answer fails the comparison of the
            // maps.
            for (const auto& [mid, sum] : stock::stockSumsOf(c, QSet<qint64>(mids.begin(), mids.end())))
                f.overall[mid] = sum;
            for (const qint64 wid : { mainStore, branch }) {
                // Levels come back in the order of the ids asked for, so the position in mids ties
                // a level to its item.
                const std::vector<double> levels = stock::stockOfEachIn(c, mids, wid);
                for (size_t i = 0; i < mids.size(); ++i)
                    f.inStore[{ mids[i], wid }] = levels[i];
            }
            return f;
        }));
    }

    void expectAnswersWhole(const char* after)
    {
        SCOPED_TRACE(after);
        const FullSums want = full();
        const FullSums got = answered();
        // Doubles are compared exactly. That holds because the quantities in these tests are sums
        // of powers of two, such as 0.125, 0.75 or 2.5, which add up without rounding in whatever
        // order they are summed. A quantity like 0.1 could fail here with nothing wrong.
        EXPECT_EQ(got.overall, want.overall);
        EXPECT_EQ(got.inStore, want.inStore);
        // The answers came from the kept sums, not from a read of every move.
        const std::vector<std::optional<stock::KeptMoveSum>> kept
            = await(db().run([this](DbContext& c) { return stock::keptMoveSums(c, mids); }));
        for (size_t i = 0; i < mids.size(); ++i)
            EXPECT_TRUE(kept[i].has_value()) << mids[i];
    }

    // Writes one row straight into the table, past the posting code. No `wid` stores NULL, and
    // `isDelete` 1 makes a row that is dead from the start and must not count.
    void move(qint64 mid, double quant, int mode, std::optional<qint64> wid, int isDelete = 0)
    {
        exec(QStringLiteral(
                 "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode, WID, IsDelete) "
                 "VALUES (?, 'doc', 22, ?, ?, ?, ?, ?)"),
            { newGuid(), mid, quant, mode, wid ? SqlValue(*wid) : SqlValue(), isDelete },
            { QStringLiteral("tblMatMoves") });
    }

    // How many reads of moves asking `ask` for its kept sums took, with the sums it answered.
    std::pair<int, std::vector<std::optional<stock::KeptMoveSum>>> readsFor(const std::vector<qint64>& ask)
    {
        return await(db().run([&ask](DbContext& c) {
            MoveReads reads;
            // SQLite keeps the bare pointer to `reads`, so the trace is taken off again before
            // `reads` goes out of scope. Setting and clearing it within one closure also limits
            // the count to this single call of keptMoveSums.
            sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, MoveReads::onStatement, &reads);
            auto sums = stock::keptMoveSums(c, ask);
            sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr);
            return std::make_pair(reads.n.load(), std::move(sums));
        }));
    }

    // `n` moves of `quant` each in one statement, in a transaction of the program's.
    void moves(qint64 mid, int n, double quant, int mode, std::optional<qint64> wid)
    {
        await(db().run([=](DbContext& c) {
            c.transaction([&] {
                // k counts from 1 to n and yields a row for each step, so n = 80 inserts 80 moves.
                // The first SELECT gives its row unconditionally, so n must be at least 1.
                // randomblob is evaluated per row, which gives each move its own LnGuid.
                c.execute(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k "
                                         "WHERE i < ?1) INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, "
                                         "MID, Quant, Mode, WID) SELECT lower(hex(randomblob(16))), 'bulk', "
                                         "20, ?2, ?3, ?4, ?5 FROM k"),
                    { n, mid, quant, mode, wid ? SqlValue(*wid) : SqlValue() },
                    { QStringLiteral("tblMatMoves") });
            });
        }));
    }

    // A statement run on a connection of its own, as another program's.
    void byAnotherHand(const QString& sql)
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file().toUtf8().constData(), &other), SQLITE_OK);
        // Waits up to 5 seconds for a lock held by the program's connection instead of failing at
        // once with SQLITE_BUSY.
        sqlite3_busy_timeout(other, 5000);
        // sqlite3_exec runs the statements one after another and stops at the first that fails.
        // Triggers stored in the file fire for this connection as well; anything the program holds
        // in memory hears nothing of the write.
        EXPECT_EQ(sqlite3_exec(other, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(other);
        sqlite3_close(other);
    }

    SaveCheckAsk stockAsk(std::vector<qint64> items)
    {
        SaveCheckAsk ask;
        ask.stockItems = std::move(items);
        return ask;
    }

    qint64 branch = 0;
    qint64 apples = 0;
    qint64 pears = 0;
    qint64 service = 0;
    qint64 idle = 0;
    std::vector<qint64> mids;
};

// The writes form one chain on the same rows: later ones need what earlier ones left, so they
// can't be reordered or run alone.
TEST_F(MoveSumsTest, KeptSumsFollowEveryKindOfWrite)
{
    move(apples, 10, 1, mainStore);
    move(pears, 2.5, 1, branch);
    move(service, 1, 0, mainStore);
    // Read once, and kept from here on.
    expectAnswersWhole("the first read");

    // Set by the first write and used by the ones that edit and delete the sale, so it has to
    // outlive the closures that capture it by reference.
    QString sale;
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        { "a sale posted",
            [&] {
                InvoiceHead h = head(DocCode::Sale, at(3, 1));
                sale = h.guid;
                save(
                    h, { line(apples, 1.5, 2), line(pears, 0.25, 3), line(service, 1, 5), line(idle, 2, 1) });
            } },
        { "the sale edited",
            [&] {
                InvoiceHead h = *await(db().posting().invoiceByGuid(sale));
                save(h, { line(apples, 3, 2), line(pears, 0.5, 3) });
            } },
        { "a purchase in the branch",
            [&] {
                InvoiceHead h = head(DocCode::Purchase, at(3, 2));
                h.wid = branch;
                save(h, { line(apples, 6, 1), line(idle, 1, 1) });
            } },
        { "the sale deleted", [&] { await(db().posting().deleteInvoice(sale)); } },
        { "a transfer from the main store to the branch",
            [&] {
                TransferInput in;
                in.date = at(3, 3);
                in.from = mainStore;
                in.to = branch;
                in.lines = { { .mid = apples, .qty = 1.5 }, { .mid = idle, .qty = 0.5 } };
                await(db().stock().saveTransfer(in));
            } },
        { "moves of both stores and none",
            [&] {
                // Three odd cases at once: 1 out of the main store, 7 in without a store, and a
                // dead row of 2 in the branch that must change nothing yet.
                move(pears, 1, -1, mainStore);
                move(pears, 7, 1, std::nullopt);
                move(apples, 2, 1, branch, 1);
            } },
        { "quantities, signs and stores changed",
            [&] {
                // Doubling turns the two pears moves just written into 2 and 14. The last update
                // then gives the 14 a store, so it must appear in the branch level while the
                // overall sum stays as it was.
                exec(QStringLiteral("UPDATE tblMatMoves SET Quant = Quant * 2 WHERE MID = ?"), { pears },
                    { QStringLiteral("tblMatMoves") });
                exec(QStringLiteral("UPDATE tblMatMoves SET Mode = -Mode WHERE MID = ? AND Mode = 1"),
                    { apples }, { QStringLiteral("tblMatMoves") });
                exec(QStringLiteral("UPDATE tblMatMoves SET WID = ? WHERE MID = ? AND WID IS NULL"),
                    { branch, pears }, { QStringLiteral("tblMatMoves") });
            } },
        { "moves handed from one item to another",
            [&] {
                // Quant = 2 picks out the pears move written as 1 and doubled above. One update
                // has to lower one item's sums and raise another's, so both the old and the new
                // MID of a row matter.
                exec(QStringLiteral("UPDATE tblMatMoves SET MID = ? WHERE MID = ? AND Quant = 2"),
                    { idle, pears }, { QStringLiteral("tblMatMoves") });
            } },
        { "a move marked deleted and one brought back",
            [&] {
                // Flips all rows of apples, live and dead alike. The dead branch row of 2, whose
                // Mode was turned to -1 two steps before, now counts as -2, and the moves that
                // were live drop out.
                exec(QStringLiteral("UPDATE tblMatMoves SET IsDelete = 1 - IsDelete WHERE MID = ?"),
                    { apples }, { QStringLiteral("tblMatMoves") });
            } },
        { "a service's only move counted, then gone",
            [&] {
                // Mode going from 0 to -1 makes an ignored move count, and the delete then leaves
                // the item without moves. The overall answer must end as none, not as 0 left over
                // from subtracting.
                exec(QStringLiteral("UPDATE tblMatMoves SET Mode = -1 WHERE MID = ?"), { service },
                    { QStringLiteral("tblMatMoves") });
                exec(QStringLiteral("DELETE FROM tblMatMoves WHERE MID = ?"), { service },
                    { QStringLiteral("tblMatMoves") });
            } },
        { "a script's rows",
            [&] {
                await(db().run([&](DbContext& c) {
                    c.executeScript(
                        QStringLiteral("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, "
                                       "Mode, WID) VALUES ('s1', 'doc', 20, %1, 0.75, 1, %2);")
                            .arg(idle)
                            .arg(mainStore),
                        { QStringLiteral("tblMatMoves") });
                }));
            } },
        { "the sales deleted in bulk",
            [&] {
                // Posts a sale first so that the wipe has rows to remove.
                save(head(DocCode::Sale, at(3, 4)), { line(apples, 0.5, 2), line(idle, 0.25, 1) });
                await(db().health().wipe(WipeKind::sales));
            } },
        { "every move of an item deleted at once",
            [&] {
                exec(QStringLiteral("DELETE FROM tblMatMoves WHERE MID = ?"), { pears },
                    { QStringLiteral("tblMatMoves") });
            } },
    };
    // Checking after each write names the one that broke the sums, and makes sure they are kept
    // again before the next write changes them.
    for (const auto& [name, write] : writes) {
        write();
        expectAnswersWhole(name);
    }
}

// pears and apples start with 4 and 10 in the main store. The three writes each end in a way that
// would leave a wrong sum behind if the kept ones were simply adjusted row by row.
TEST_F(MoveSumsTest, WritesTakenBackOrUnseenAreNotKept)
{
    move(apples, 10, 1, mainStore);
    move(pears, 4, 1, mainStore);
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        { "a transaction rolled back after the sums were read inside it",
            [&] {
                EXPECT_THROW(await(db().run([&](DbContext& c) {
                    c.transaction([&] {
                        c.execute(QStringLiteral(
                                      "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode, "
                                      "WID) VALUES ('r1', 'doc', 22, ?, 3, -1, ?)"),
                            { apples, mainStore }, { QStringLiteral("tblMatMoves") });
                        // Inside the transaction the answer must include the new row, 10 - 3 = 7.
                        // Once the exception has rolled it back, that 7 must be gone and the
                        // answer 10 again.
                        EXPECT_EQ(stock::stockOfEachIn(c, { apples }, mainStore), std::vector<double> { 7 });
                        throw std::runtime_error("cancelled");
                    });
                })),
                    std::runtime_error);
            } },
        { "a statement that failed half way, in a transaction that goes on",
            [&] {
                await(db().run([&](DbContext& c) {
                    // A TEMP trigger belongs to this connection and is not written to the file.
                    // RAISE(ABORT) undoes the statement that hit it but leaves the surrounding
                    // transaction open.
                    c.executeScript(QStringLiteral("CREATE TEMP TRIGGER refuse_999 BEFORE INSERT ON "
                                                   "main.tblMatMoves WHEN NEW.Quant = 999 "
                                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
                    c.transaction([&] {
                        // Row f1 with quantity 2 goes in before f2 with 999 is refused, and then
                        // both are undone. Whatever noted f1 on the way must forget it: apples
                        // stay at 10 and not 8, while f3 below still commits and takes pears from
                        // 4 to 3.
                        EXPECT_THROW(
                            c.execute(QStringLiteral("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, "
                                                     "Quant, Mode, WID) VALUES ('f1', 'doc', 22, ?1, 2, -1, "
                                                     "?2), ('f2', 'doc', 22, ?1, 999, -1, ?2)"),
                                { apples, mainStore }, { QStringLiteral("tblMatMoves") }),
                            SqliteError);
                        c.execute(QStringLiteral(
                                      "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode, "
                                      "WID) VALUES ('f3', 'doc', 22, ?, 1, -1, ?)"),
                            { pears, mainStore }, { QStringLiteral("tblMatMoves") });
                    });
                    // Dropped here because a TEMP trigger lives on until it is dropped or its
                    // connection closes.
                    c.executeScript(QStringLiteral("DROP TRIGGER temp.refuse_999;"));
                }));
            } },
        { "another connection's commit",
            [&] {
                // Takes apples from 10 to 5 without a call through db(), so the program can learn
                // of it only from the database itself.
                sqlite3* other = nullptr;
                ASSERT_EQ(sqlite3_open(file().toUtf8().constData(), &other), SQLITE_OK);
                sqlite3_busy_timeout(other, 5000);
                const QByteArray sql
                    = QStringLiteral("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, "
                                     "Mode, WID) VALUES ('o1', 'doc', 22, %1, 5, -1, %2)")
                          .arg(apples)
                          .arg(mainStore)
                          .toUtf8();
                EXPECT_EQ(sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
                sqlite3_close(other);
            } },
    };
    for (const auto& [name, write] : writes) {
        // Kept before the write.
        expectAnswersWhole("before");
        write();
        expectAnswersWhole(name);
    }
}

TEST_F(MoveSumsTest, APassOverEveryMoveKeepsWhatItRead)
{
    move(apples, 10, 1, mainStore);
    move(apples, 2.5, -1, branch);
    move(pears, 2.5, 1, branch);
    move(pears, 1, 1, std::nullopt);
    move(pears, 4, 1, mainStore, 1);
    move(service, 1, 0, mainStore);
    const stock::StockMap levels = await(db().run([](DbContext& c) { return stock::stockLevels(c); }));
    const FullSums want = full();
    stock::StockMap wantLevels;
    for (const auto& [mid, sum] : want.overall) {
        // Items without a live move must be missing from the levels. service stays in with 0,
        // since its one move is live though its Mode is 0.
        if (sum)
            wantLevels.insert(mid, *sum);
    }
    EXPECT_EQ(levels, wantLevels);

    // The first sale's items come from what the pass kept, without a read of their moves.
    const auto [reads, sums] = readsFor({ apples, pears, service });
    // This has to come before expectAnswersWhole, whose own queries would fill in the kept sums
    // and hide a pass that kept nothing.
    EXPECT_EQ(reads, 0);
    ASSERT_TRUE(sums[0] && sums[1] && sums[2]);
    // `counted` is the number of live moves with a Mode other than 0: 10 and -2.5 for apples, sum
    // 7.5. For pears the dead 4 is left out, giving 2.5 + 1 = 3.5 from two moves, and service has
    // 0 because its only move has Mode 0.
    EXPECT_EQ(sums[0]->counted, 2);
    EXPECT_EQ(sums[0]->sum, 7.5);
    EXPECT_EQ(sums[1]->counted, 2);
    EXPECT_EQ(sums[1]->sum, 3.5);
    EXPECT_EQ(sums[2]->counted, 0);
    expectAnswersWhole("the pass");
    save(head(DocCode::Sale, at(3, 1)), { line(apples, 1.5, 2), line(pears, 0.25, 3) });
    expectAnswersWhole("a sale after the pass");
}

TEST_F(MoveSumsTest, APassOverMovesWrittenByOtherHandsSumsAsSqliteDoes)
{
    move(apples, 10, 1, mainStore);
    move(pears, 2.5, -1, branch);
    // Cells no program of ours writes, as another tool may leave them: a quantity and a mode that
    // are no numbers, a quantity as bytes, a mode with a fraction.
    const auto odd = [&](qint64 mid, const char* quant, const char* mode) {
        // The two cells are pasted in as SQL rather than bound, so that SQLite evaluates an
        // expression like CAST(4 AS BLOB) and stores its result.
        exec(QStringLiteral("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode, WID) "
                            "VALUES (?, 'doc', 22, ?, %1, %2, ?)")
                 .arg(QLatin1String(quant), QLatin1String(mode)),
            { newGuid(), mid, mainStore }, { QStringLiteral("tblMatMoves") });
    };
    // In SQLite's arithmetic, text that doesn't start with a number is 0 and bytes are read as
    // text first. So these four rows add 0 to apples, 0 to pears, 4 * -1 = -4 to service and 4 *
    // 1.5 = 6 to idle; cutting the mode down to a whole number would give 4 for idle.
    odd(apples, "'a few'", "1");
    odd(pears, "3", "'in'");
    odd(service, "CAST(4 AS BLOB)", "-1");
    odd(idle, "4", "1.5");
    const stock::StockMap levels = await(db().run([](DbContext& c) { return stock::stockLevels(c); }));
    stock::StockMap wantLevels;
    for (const auto& [mid, sum] : full().overall) {
        if (sum)
            wantLevels.insert(mid, *sum);
    }
    EXPECT_EQ(levels, wantLevels);
    expectAnswersWhole("the pass");
}

TEST_F(MoveSumsTest, TooManyItemsLetGoOfTheOneAskedLongestAgo)
{
    move(apples, 10, 1, mainStore);
    move(pears, 4, 1, mainStore);
    // Items without a move are kept as well: these fill what is kept, whatever was before.
    std::vector<qint64> others(20000);
    // Ids 1000000 to 1019999, far from those of the items made in SetUp.
    std::iota(others.begin(), others.end(), qint64(1000000));
    // 40 reads for 20000 ids works out at 500 ids a read, so this figure changes with the size of
    // a batch.
    EXPECT_EQ(readsFor(others).first, 40);
    // The number is the reads expected, and the order matters because each ask also renews its
    // items. Reading others[2] again pushes out others[3], the oldest by then, which is why
    // others[4] is still there for the next ask. That ask renews others[4], so reading others[0]
    // costs others[5] and leaves apples and pears kept.
    const std::vector<std::pair<std::vector<qint64>, int>> asks = {
        { { apples }, 1 }, // others[0] makes room
        { { others[1] }, 0 },
        { { pears }, 1 }, // others[2], not others[1] asked since
        { { others[1], apples, pears, others.back() }, 0 },
        { { others[2] }, 1 },
        { { others[4], others[19999] }, 0 },
        { { others[0] }, 1 },
        { { apples, pears }, 0 },
    };
    for (size_t i = 0; i < asks.size(); ++i)
        EXPECT_EQ(readsFor(asks[i].first).first, asks[i].second) << i;
    // A write to a kept item must adjust its sum, 10 - 1 = 9, and not merely drop it: a dropped
    // one would cost a read below.
    move(apples, 1, -1, mainStore);
    const auto [reads, sums] = readsFor({ apples });
    EXPECT_EQ(reads, 0);
    ASSERT_TRUE(sums[0]);
    EXPECT_EQ(sums[0]->sum, 9);
}

// The fast movers' sums are kept in the file: after a start they are read from there, whatever
// wrote their moves last, and stay right whoever wrote them.
TEST_F(MoveSumsTest, SumsKeptInTheFileHoldAcrossStartsWhoeverWrites)
{
    // apples get 80 * 0.125 = 10 in the main store, 70 * 0.375 = 26.25 out of the branch and 0.75
    // without a store, -15.5 over 151 moves. pears get 90 moves, 225 in all. The other items stay
    // at a move or none.
    moves(apples, 80, 0.125, 1, mainStore);
    moves(apples, 70, 0.375, -1, branch);
    moves(apples, 1, 0.75, 1, std::nullopt);
    moves(pears, 90, 2.5, 1, branch);
    move(service, 1, 0, mainStore);
    // Read whole once, and written to the file at the next commit.
    expectAnswersWhole("the first read");
    // The items whose sums must be found in the file after a start; for the others only the
    // answers are checked.
    const std::vector<qint64> fast { apples, pears };
    QString sale;
    struct Write {
        const char* name;
        bool byProgram; // else its items may be read whole once after it
        std::function<void()> write;
    };
    const std::vector<Write> writes = {
        { "a sale posted", true,
            [&] {
                InvoiceHead h = head(DocCode::Sale, at(3, 1));
                sale = h.guid;
                save(h, { line(apples, 1.5, 2), line(pears, 0.25, 3), line(idle, 2, 1) });
            } },
        { "a checked sale in the branch", true,
            [&] {
                InvoiceHead h = head(DocCode::Sale, at(3, 2));
                h.wid = branch;
                std::vector<MatMovesCompanion> rows { line(apples, 0.125, 2), line(pears, 1, 3) };
                // The check accepts whatever facts it is given, so the save goes through. This is
                // a second way of posting beside save(), and it must keep the stored sums right as
                // well.
                await(db().posting().saveCheckedInvoice(
                    stockAsk(fast), [](const SaveCheckFacts&) { return true; }, h, rows, false,
                    std::nullopt));
            } },
        { "a sale return", true,
            [&] {
                InvoiceHead h = head(DocCode::SaleReturn, at(3, 3));
                h.retGuid = sale;
                save(h, { line(apples, 0.5, 2) });
            } },
        { "the sale edited", true,
            [&] {
                InvoiceHead h = *await(db().posting().invoiceByGuid(sale));
                save(h, { line(apples, 3, 2), line(pears, 0.5, 3) });
            } },
        { "a transfer from the main store to the branch", true,
            [&] {
                TransferInput in;
                in.date = at(3, 4);
                in.from = mainStore;
                in.to = branch;
                in.lines = { { .mid = apples, .qty = 1.5 }, { .mid = pears, .qty = 0.5 } };
                await(db().stock().saveTransfer(in));
            } },
        { "the sale deleted", true, [&] { await(db().posting().deleteInvoice(sale)); } },
        { "moves added, changed and deleted by another program", false,
            [&] {
                // One insert, one update and one delete by a connection of its own: 5 out for
                // apples, the newest pears move tripled, and the oldest apples move, one of 0.125,
                // removed.
                byAnotherHand(QStringLiteral("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, "
                                             "Mode, WID) VALUES ('o1', 'doc', 22, %1, 5, -1, %2);"
                                             "UPDATE tblMatMoves SET Quant = Quant * 3 WHERE MID = %3 AND "
                                             "VID = (SELECT MAX(VID) FROM tblMatMoves WHERE MID = %3);"
                                             "DELETE FROM tblMatMoves WHERE VID = (SELECT MIN(VID) FROM "
                                             "tblMatMoves WHERE MID = %1)")
                                  .arg(apples)
                                  .arg(mainStore)
                                  .arg(pears));
            } },
        { "a sale after it", true,
            [&] {
                // The sale puts the program in charge again: after the next start the sums must
                // come from the file without a read, although another program wrote in between.
                save(head(DocCode::Sale, at(3, 5)), { line(apples, 1, 2), line(pears, 1, 3) });
            } },
        { "a file whose FIFO tails are gone", true,
            [&] {
                // Emptying TavloFifoTail must not cost the kept sums anything, so no reads are
                // allowed after this step either.
                byAnotherHand(QStringLiteral("DELETE FROM TavloFifoTail"));
                save(head(DocCode::Sale, at(3, 6)), { line(apples, 1, 2), line(pears, 1, 3) });
            } },
        { "a trigger dropped and moves written without it by another program", false,
            [&] {
                // The row goes in while TR_MoveSum_Insert is missing. Its -4 may therefore not be
                // in the stored sum for apples, and the start that follows must still answer with
                // it.
                byAnotherHand(QStringLiteral("DROP TRIGGER TR_MoveSum_Insert;"
                                             "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, "
                                             "Mode, WID) VALUES ('o2', 'doc', 22, %1, 4, -1, %2)")
                                  .arg(apples)
                                  .arg(mainStore));
            } },
        { "a sale after the trigger came back", true,
            [&] {
                save(head(DocCode::Sale, at(3, 7)), { line(apples, 1, 2), line(pears, 1, 3) });
            } },
        { "sums no program of ours wrote", false,
            [&] {
                // Cells that don't hold what they should, a broken text in one row and a word for
                // a number in the other. The start must neither fail on them nor let them into an
                // answer.
                byAnotherHand(QStringLiteral("UPDATE TavloMoveSum SET Sums = '1|x|2|y' WHERE MID = %1;"
                                             "UPDATE TavloMoveSum SET Counted = 'many' WHERE MID = %2")
                                  .arg(apples)
                                  .arg(pears));
            } },
        { "a sale after them", true,
            [&] {
                save(head(DocCode::Sale, at(3, 8)), { line(apples, 1, 2), line(pears, 1, 3) });
            } },
        { "a file from before the sums were kept", false,
            [&] {
                // The triggers are dropped ahead of the insert, so the 2 for pears goes in with
                // none of them running. The start then meets a file without the table and without
                // its triggers.
                byAnotherHand(QStringLiteral("DROP TABLE TavloMoveSum; DROP TRIGGER TR_MoveSum_Insert;"
                                             "DROP TRIGGER TR_MoveSum_Update; DROP TRIGGER TR_MoveSum_Delete;"
                                             "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, "
                                             "Mode, WID) VALUES ('o3', 'doc', 22, %1, 2, 1, %2)")
                                  .arg(pears)
                                  .arg(branch));
            } },
        { "a sale on the file made new", true,
            [&] {
                save(head(DocCode::Sale, at(3, 9)), { line(apples, 1, 2), line(pears, 1, 3) });
            } },
    };
    for (const Write& w : writes) {
        w.write();
        // Reopening stands for a new start of the program: what was kept in memory goes, and what
        // the file holds stays.
        openDb();
        SCOPED_TRACE(w.name);
        if (w.byProgram) {
            // Asked before expectAnswersWhole, which would read the sums itself. After a write by
            // another hand this check is skipped, as one full read is allowed there and only the
            // answers count.
            const auto [reads, sums] = readsFor(fast);
            EXPECT_EQ(reads, 0);
            EXPECT_TRUE(sums[0] && sums[1]);
        }
        expectAnswersWhole(w.name);
    }
}

TEST_F(MoveSumsTest, TheFirstCheckedSaveAfterAStartSumsNoMoves)
{
    moves(apples, 200, 1, 1, mainStore);
    moves(pears, 100, 1.5, 1, mainStore);
    const auto checkedSale = [&](int day) {
        InvoiceHead h = head(DocCode::Sale, at(4, day));
        std::vector<MatMovesCompanion> rows { line(apples, 1, 2), line(pears, 1, 3) };
        return await(db().posting().saveCheckedInvoice(
            stockAsk({ apples, pears }), [](const SaveCheckFacts&) { return true; }, h, rows, false,
            std::nullopt));
    };
    // The shop's first sale with this program reads the items' moves once.
    checkedSale(1);
    // Two rounds, because the starts differ: the first finds sums stored after a read of the
    // moves, the second finds sums carried on by a sale that itself began from the file.
    for (const int day : { 2, 3 }) {
        openDb();
        // Read before the save, for the levels the check saw, and before the trace goes on,
        // because these queries match the counter's second pattern.
        const FullSums want = full();
        MoveSumReads reads;
        await(db().run([&](DbContext& c) {
            // Set after openDb(), since a trace belongs to one connection. It covers the save
            // only, not what opening the database reads.
            sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, MoveSumReads::onStatement, &reads);
        }));
        const CheckedSave saved = checkedSale(day);
        // Taken off while `reads` still exists; it is gone at the end of this round, and the
        // connection would be left with a dangling pointer.
        await(db().run([](DbContext& c) { sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr); }));
        EXPECT_EQ(reads.n.load(), 0) << day;
        ASSERT_TRUE(saved.written);
        // The facts show the stock as it was before this sale's own lines, in the order the items
        // were asked for, apples and then pears.
        EXPECT_EQ(saved.facts.levels,
            (std::vector<double> {
                want.inStore.at({ apples, mainStore }), want.inStore.at({ pears, mainStore }) }));
    }
    expectAnswersWhole("the sales");
}

} // namespace
} // namespace tavlo::db::test
