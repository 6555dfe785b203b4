/*
 * Checks when the answer memo computes, keeps and forgets, and then how the database's key and
 * value store behaves. Several tests count computes in `runs` and look with keptNow, which answers
 * without computing. An answer is stored under the generation of its tables, a number that rises
 * as write notices are counted, so a test that writes waits for that number to move before it
 * looks. The watch tests check the order in which a kept answer and the live ones are delivered.
 */
#include "app_database_fixture.h"

namespace tavlo::db::test {
namespace {

using tavlo::test::spinUntil;
using Names = std::vector<QString>;

// tblCustSupp is in the two sets below and not in this one, so a single write to it makes two
// answers stale and leaves the third.
const QSet<QString> kCurrencies = { "tblCList" };
const QSet<QString> kParties = { "tblSaleInvoice", "tblBayInvoice", "tblTakePayment", "tblCustSupp" };
const QSet<QString> kSummary = { "tblSaleInvoice", "tblBayInvoice", "tblTakePayment", "tblMatMoves",
    "tblMatSettlement", "tblCustSupp" };

class MemoTest : public AppDatabaseTest {
protected:
    void SetUp() override
    {
        AppDatabaseTest::SetUp();
        // The database opens at its first operation, so the SELECT puts the open and its seeding
        // before the start of the counting.
        openDb();
        scalar("SELECT 1");
        memo().generation({}); // starts the counting
    }

    // A compute that counts its runs and answers the number of the run.
    std::function<QFuture<int>()> counting()
    {
        // The answer tells which run made it: a second call that still answers 1 was served from
        // the memo.
        return [this] {
            const int n = ++runs;
            return db().run([n](DbContext&) { return n; });
        };
    }
    // A real write to tblCustSupp, waited for until its notice has been counted.
    void writeParty()
    {
        // Read before the write, as the number to pass. The notice can come after exec has
        // returned, and a look at the memo before then could still find the old answer.
        const qint64 before = memo().generation({ "tblCustSupp" });
        exec("INSERT INTO tblCustSupp (GUID, MType, ANa) VALUES (?, 1, 'زبون')", { newGuid() },
            { "tblCustSupp" });
        ASSERT_TRUE(spinUntil([&] { return memo().generation({ "tblCustSupp" }) > before; }));
    }
    std::shared_ptr<const int> keep(const QString& key, const QSet<QString>& tables)
    {
        return await(memo().keep<int>(key, tables, counting()));
    }

    int runs = 0;
};

TEST_F(MemoTest, SecondKeepWithoutWriteReturnsTheSameObjectWithoutComputing)
{
    const auto first = keep("currencies", kCurrencies);
    const auto second = keep("currencies", kCurrencies);
    // One run and one address: the memo hands out the shared object itself, not an equal copy.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(*second, 1);
}

TEST_F(MemoTest, WriteMakesOnlyTheAnswersOfItsTablesStale)
{
    keep("parties|1|2", kParties);
    keep("summary|1|2", kSummary);
    keep("currencies", kCurrencies);
    ASSERT_EQ(runs, 3);
    writeParty();
    EXPECT_EQ(memo().keptNow<int>("parties|1|2", kParties), nullptr);
    EXPECT_EQ(memo().keptNow<int>("summary|1|2", kSummary), nullptr);
    ASSERT_NE(memo().keptNow<int>("currencies", kCurrencies), nullptr);
    keep("currencies", kCurrencies);
    EXPECT_EQ(runs, 3);
    // The three first fills were runs 1 to 3 and the currencies needed no new one, so this
    // recompute is run 4.
    EXPECT_EQ(*keep("parties|1|2", kParties), 4);
}

TEST_F(MemoTest, AnswerComputedWhileATableWasWrittenIsReturnedButNotKept)
{
    // The compute itself writes tblCustSupp, one of the tables of kParties, so the generation it
    // started under is out of date when its answer arrives.
    const std::function<QFuture<int>()> writingCompute = [this] {
        ++runs;
        return db().run([](DbContext& c) {
            c.execute("INSERT INTO tblCustSupp (GUID, MType, ANa) VALUES (?, 2, 'مورد')", { newGuid() },
                { "tblCustSupp" });
            return 7;
        });
    };
    EXPECT_EQ(*await(memo().keep<int>("parties|a", kParties, writingCompute)), 7);
    EXPECT_EQ(memo().keptNow<int>("parties|a", kParties), nullptr);
    keep("parties|a", kParties);
    // One run of the writing compute and one of the counting one: the second keep found nothing to
    // reuse.
    EXPECT_EQ(runs, 2);
}

TEST_F(MemoTest, FailingComputeReachesTheCallerAndKeepsNothing)
{
    // The unknown table makes the statement fail inside run, and await throws that error again in
    // the test.
    const std::function<QFuture<int>()> failing = [this] {
        ++runs;
        return db().run([](DbContext& c) { return int(c.scalar("SELECT * FROM noSuchTable").toInt()); });
    };
    EXPECT_THROW(await(memo().keep<int>("k", kCurrencies, failing)), SqliteError);
    EXPECT_EQ(memo().keptNow<int>("k", kCurrencies), nullptr);
    keep("k", kCurrencies);
    // The failure was run 1. The same key computes again as run 2, so an error is not remembered
    // as an answer.
    EXPECT_EQ(runs, 2);
}

TEST_F(MemoTest, FortyFirstKeyDropsTheFirstInsertedEvenWhenJustReplaced)
{
    // Fills the memo to its limit of 40. The lookups name no tables, so the writes of a table play
    // no part and a missing key points to the limit.
    for (int i = 0; i < 40; ++i)
        memo().keepAnswer(QStringLiteral("k%1").arg(i), 0, std::any(std::make_shared<const int>(i)));
    // Replacing a key keeps its place and drops nothing.
    memo().keepAnswer("k0", 0, std::any(std::make_shared<const int>(100)));
    for (int i = 0; i < 40; ++i)
        ASSERT_NE(memo().keptNow<int>(QStringLiteral("k%1").arg(i), {}), nullptr) << i;
    EXPECT_EQ(*memo().keptNow<int>("k0", {}), 100);

    // The 41st key pushes out k0 although its value was replaced last: the order of first
    // insertion decides. k1 to k40 remain, again 40.
    memo().keepAnswer("k40", 0, std::any(std::make_shared<const int>(40)));
    EXPECT_EQ(memo().keptNow<int>("k0", {}), nullptr);
    for (int i = 1; i <= 40; ++i)
        EXPECT_NE(memo().keptNow<int>(QStringLiteral("k%1").arg(i), {}), nullptr) << i;
}

TEST_F(MemoTest, KeptNowOfAnotherTypeIsNone)
{
    keep("k", kCurrencies);
    // An int is held under this key, and asking for another type gives null instead of a bad cast.
    EXPECT_EQ(memo().keptNow<QString>("k", kCurrencies), nullptr);
}

// `kept` is in the memo before the watch starts, `live` is what its query answers, and `delivered`
// lists the expected deliveries in order.
struct WatchCase {
    const char* name;
    Names kept;
    Names live;
    std::vector<Names> delivered;
};

class KeptWatchTest : public MemoTest, public ::testing::WithParamInterface<WatchCase> { };

TEST_P(KeptWatchTest, DeliversTheKeptAnswerFirstAndLeavesOutAnEqualFirstLiveOne)
{
    const WatchCase& wc = GetParam();
    const auto original = std::make_shared<const Names>(wc.kept);
    // Stored under the present generation of its tables, or it would count as stale and not be
    // delivered.
    memo().keepAnswer("currencies", memo().generation(kCurrencies), std::any(original));
    std::vector<Names> got;
    QObject receiver;
    const Names live = wc.live;
    auto stream = memo().keptWatch<Names>(
        "currencies", kCurrencies, &receiver, [live](DbContext&) { return live; },
        [&](std::shared_ptr<const Names> v) { got.push_back(*v); }, {},
        [](const Names& a, const Names& b) { return AnswerMemo::sameList(a, b); });
    // The kept answer arrives at once (a fast live answer may follow it within the call).
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), wc.kept);
    // The live answer takes its place among the kept ones once it has come.
    ASSERT_TRUE(spinUntil([&] {
        // Compares addresses, because in the Equal case the values cannot show that the live
        // answer has replaced the kept one.
        const auto kept = memo().keptNow<Names>("currencies", kCurrencies);
        return kept && kept.get() != original.get();
    }));
    EXPECT_EQ(*memo().keptNow<Names>("currencies", kCurrencies), wc.live);
    EXPECT_EQ(got, wc.delivered);
}

// In the last case both lists have the same names and length, but {b, a} and {a, b} differ in
// order, so the live one is delivered too.
INSTANTIATE_TEST_SUITE_P(Answers, KeptWatchTest,
    ::testing::Values(WatchCase { "Equal", { "a", "b" }, { "a", "b" }, { { "a", "b" } } },
        WatchCase { "Different", { "a" }, { "a", "b" }, { { "a" }, { "a", "b" } } },
        WatchCase { "SameLengthOtherOrder", { "b", "a" }, { "a", "b" }, { { "b", "a" }, { "a", "b" } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoTest, KeptWatchDeliversEveryLaterAnswer)
{
    QObject receiver;
    std::vector<qint64> got;
    auto stream = memo().keptWatch<qint64>(
        "parties", { "tblCustSupp" }, &receiver,
        [](DbContext& c) { return c.scalar("SELECT COUNT(*) FROM tblCustSupp").toInt(); },
        [&](std::shared_ptr<const qint64> v) { got.push_back(*v); }, {},
        [](const qint64& a, const qint64& b) { return a == b; });
    // Nothing is kept under this key, so the first delivery is the live count, 0. Without this
    // wait the insert could come before the first query, and 0 might not be delivered.
    ASSERT_TRUE(spinUntil([&] { return got.size() == 1; }));
    writeParty();
    ASSERT_TRUE(spinUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(got, (std::vector<qint64> { 0, 1 }));
}

using MetaStoreTest = AppDatabaseTest;

TEST_F(MetaStoreTest, SetTwiceKeepsOneRowWithTheSecondValueAndMissingKeyGivesNone)
{
    openDb();
    EXPECT_EQ(await(db().metaGet("olvaneLink")), std::nullopt);
    await(db().metaSet("fifo.applied", "2024-01-01T10:00:00"));
    await(db().metaSet("fifo.applied", "2024-02-01T10:00:00"));
    EXPECT_EQ(await(db().metaGet("fifo.applied")), QString("2024-02-01T10:00:00"));
    // One row after two sets: the second replaced the first, and asking for a missing key added
    // none.
    EXPECT_EQ(count("tblTavloMeta"), 1);
}

TEST_F(MetaStoreTest, SetNamesTheMetaTableInItsNotice)
{
    openDb();
    // Gets the open over with before the listener is connected, so that its own writes are not
    // among the notices.
    scalar("SELECT 1");
    QSet<QString> noticed;
    QObject::connect(db().worker(), &DbWorker::tablesUpdated, [&](const QSet<QString>& t) { noticed += t; });
    await(db().metaSet("k", "v"));
    EXPECT_TRUE(spinUntil([&] { return noticed.contains("tblTavloMeta"); }));
}

} // namespace
} // namespace tavlo::db::test
