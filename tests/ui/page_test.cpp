#include "page_fixture.h"

#include "tavlo/db/schema/stocks_table.h"
#include "tavlo/services/error_text.h"
#include "tavlo/ui/page.h"

#include <QShowEvent>

#include <memory>
#include <vector>

namespace tavlo::test {

namespace {

// What a test page saw; kept outside the page, so that it can be read after the page is gone.
struct Seen {
    int loads = 0;
    std::vector<int> applied;
    std::vector<int> acted;
    std::vector<size_t> storeAnswers;
};

// A page whose load reads what the test gives it and, when asked, follows the stores.
class ProbePage : public Page {
public:
    ProbePage(std::shared_ptr<Seen> seen, QWidget* parent)
        : Page(parent)
        , seen(std::move(seen))
    {
    }

    std::shared_ptr<Seen> seen;
    // The reads of the next loads, first first; an empty list reads nothing.
    std::vector<QFuture<int>> reads;
    bool followStores = false;

    using Page::act;
    using Page::db;
    using Page::keptCount;

protected:
    void load() override
    {
        ++seen->loads;
        if (!reads.empty()) {
            QFuture<int> read = reads.front();
            reads.erase(reads.begin());
            auto s = seen;
            fetch(read, [s](int n) { s->applied.push_back(n); });
        }
        if (followStores) {
            auto s = seen;
            keep(db().watchStores(
                this, [s](const std::vector<db::Store>& stores) { s->storeAnswers.push_back(stores.size()); },
                streamFailure()));
        }
    }
};

QFuture<int> answerOn(db::AppDatabase& database, int n)
{
    return database.run([n](db::DbContext&) { return n; });
}

TEST_F(PageTest, LoadRunsAtTheFirstShowAndOnRefreshButNotInTheConstructor)
{
    auto seen = std::make_shared<Seen>();
    auto* page = add<ProbePage>(seen);
    EXPECT_EQ(seen->loads, 0);
    page->show();
    EXPECT_EQ(seen->loads, 1);
    page->hide();
    page->show();
    EXPECT_EQ(seen->loads, 1) << "shown again without a refresh";
    page->refresh();
    EXPECT_EQ(seen->loads, 2);
    EXPECT_EQ(page->loads(), 2u);

    // Refreshed before it was ever shown: the first show does not load again.
    auto seenEarly = std::make_shared<Seen>();
    auto* early = add<ProbePage>(seenEarly);
    early->hide();
    early->refresh();
    early->show();
    EXPECT_EQ(seenEarly->loads, 1);
}

TEST_F(PageTest, PageDestroyedWhileItsReadsAreOnTheWorkerGetsNoCallback)
{
    auto seen = std::make_shared<Seen>();
    holdWorker();
    auto* page = add<ProbePage>(seen);
    const QFuture<int> read = answerOn(*database, 7);
    const QFuture<int> action = answerOn(*database, 8);
    const QFuture<int> failing = database->run(
        [](db::DbContext& c) { return int(c.select(QStringLiteral("SELECT * FROM noSuchTable")).size()); });
    page->reads = { read, failing };
    page->show();
    page->act(action, [seen](int n) { seen->acted.push_back(n); });
    page->refresh(); // the failing read is waiting too
    delete page;

    releaseWorker();
    EXPECT_EQ(await(read), 7);
    EXPECT_EQ(await(action), 8);
    spinFor(20);
    EXPECT_TRUE(seen->applied.empty());
    EXPECT_TRUE(seen->acted.empty());
    EXPECT_EQ(snack(), QString()) << "the failure of a gone page is not shown";
}

TEST_F(PageTest, OnlyTheLatestLoadsAnswerIsAppliedButActionsSurviveAReload)
{
    auto seen = std::make_shared<Seen>();
    holdWorker();
    auto* page = add<ProbePage>(seen);
    // The older answers arrive first: the worker runs its jobs in order.
    page->reads = { answerOn(*database, 1), answerOn(*database, 2), answerOn(*database, 3) };
    page->show();
    page->act(answerOn(*database, 10), [seen](int n) { seen->acted.push_back(n); });
    page->refresh();
    page->refresh();
    releaseWorker();
    EXPECT_TRUE(spinUntil([&] { return !seen->applied.empty(); }));
    spinFor(20);
    EXPECT_EQ(seen->applied, std::vector<int> { 3 });
    EXPECT_EQ(seen->acted, std::vector<int> { 10 });

    // An overtaken read that fails is dropped with its answer.
    holdWorker();
    page->reads = { database->run([](db::DbContext& c) {
                       return int(c.select(QStringLiteral("SELECT * FROM noSuchTable")).size());
                   }),
        answerOn(*database, 4) };
    page->refresh();
    page->refresh();
    releaseWorker();
    EXPECT_TRUE(spinUntil([&] { return seen->applied.size() == 2; }));
    EXPECT_EQ(seen->applied.back(), 4);
    EXPECT_EQ(snack(), QString());
}

TEST_F(PageTest, WriteToAWatchedTableUpdatesThePageThroughItsKeptStream)
{
    auto seen = std::make_shared<Seen>();
    auto* page = add<ProbePage>(seen);
    page->followStores = true;
    page->show();
    ASSERT_TRUE(spinUntil([&] { return seen->storeAnswers.size() == 1; }));
    const size_t before = seen->storeAnswers.back();
    EXPECT_EQ(page->keptCount(), 1);

    db::StocksCompanion store;
    store.aNa = QStringLiteral("المستودع الثاني");
    await(database->saveStore(store));
    ASSERT_TRUE(spinUntil([&] { return seen->storeAnswers.size() == 2; }));
    EXPECT_EQ(seen->storeAnswers.back(), before + 1);

    // A refresh replaces the stream rather than adding one; the page's going stops it.
    page->refresh();
    ASSERT_TRUE(spinUntil([&] { return seen->storeAnswers.size() == 3; }));
    EXPECT_EQ(page->keptCount(), 1);
    delete page;
    store.aNa = QStringLiteral("المستودع الثالث");
    await(database->saveStore(store));
    spinFor(50);
    EXPECT_EQ(seen->storeAnswers.size(), 3u);
}

TEST_F(PageTest, FailingReadOrActionIsLoggedAndShownInTheSnackBar)
{
    auto seen = std::make_shared<Seen>();
    auto* page = add<ProbePage>(seen);
    const QFuture<int> failing = database->run(
        [](db::DbContext& c) { return int(c.select(QStringLiteral("SELECT * FROM noSuchTable")).size()); });
    page->reads = { failing };
    page->show();
    ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
    std::exception_ptr error;
    try {
        failing.result();
    } catch (...) {
        error = std::current_exception();
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(snack(), ErrorText::explain(scope->l(), error));
    EXPECT_TRUE(seen->applied.empty());
    EXPECT_TRUE(log().contains(QStringLiteral("noSuchTable"))) << log().toStdString();

    // An action whose answer cannot be applied takes the same route.
    snackBar->hide();
    page->act(answerOn(*database, 5), [](int) { throw AppError(QStringLiteral("save refused: test")); });
    ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
    EXPECT_TRUE(log().contains(QStringLiteral("save refused: test")));
}

TEST_F(PageTest, DatabaseIsLookedUpThroughTheScopeOnEachUse)
{
    auto seen = std::make_shared<Seen>();
    auto* page = add<ProbePage>(seen);
    EXPECT_EQ(&page->db(), database.get());
    db::AppDatabase other(QStringLiteral(":memory:"));
    scope->setDb(&other);
    EXPECT_EQ(&page->db(), &other);
    scope->setDb(database.get());
}

} // namespace

} // namespace tavlo::test
