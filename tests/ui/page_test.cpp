#include "page_fixture.h"

#include "tavlo/db/schema/stocks_table.h"
#include "tavlo/services/error_text.h"
#include "tavlo/ui/list_page.h"
#include "tavlo/ui/page.h"

#include <QShowEvent>

#include <memory>
#include <string>
#include <type_traits>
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

// The list base with the names a test list page gives it.
class ProbeListBase : public ListPage {
public:
    explicit ProbeListBase(QWidget* parent)
        : ListPage(QStringLiteral("Probe"),
            Names { QStringLiteral("probePage"), QStringLiteral("probeAppBar"), QStringLiteral("probe.list"),
                QStringLiteral("probe.add") },
            QStringLiteral("Add"), parent)
    {
    }
};

// A page over `Base` whose load reads what the test gives it and, when asked, follows the stores.
template <typename Base> class ProbePage : public Base {
public:
    ProbePage(std::shared_ptr<Seen> seen, QWidget* parent)
        : Base(parent)
        , seen(std::move(seen))
    {
    }

    std::shared_ptr<Seen> seen;
    // The reads of the next loads, first first; an empty list reads nothing.
    std::vector<QFuture<int>> reads;
    bool followStores = false;

    using Base::act;
    using Base::db;
    using Base::keptCount;

protected:
    void load() override
    {
        ++seen->loads;
        if (!reads.empty()) {
            QFuture<int> read = reads.front();
            reads.erase(reads.begin());
            auto s = seen;
            this->fetch(read, [s](int n) { s->applied.push_back(n); });
        }
        if (followStores) {
            auto s = seen;
            this->keep(this->db().watchStores(
                this, [s](const std::vector<db::Store>& stores) { s->storeAnswers.push_back(stores.size()); },
                this->streamFailure()));
        }
    }
};

QFuture<int> answerOn(db::AppDatabase& database, int n)
{
    return database.run([n](db::DbContext&) { return n; });
}

// The cases run for each page base: what the base adds must keep the page's rules.
template <typename Base> class PageBaseTest : public PageTest {
protected:
    using Probe = ProbePage<Base>;
};
using PageBases = ::testing::Types<Page, ProbeListBase>;

// Names each run after its base.
struct PageBaseName {
    template <typename Base> static std::string GetName(int)
    {
        return std::is_same_v<Base, Page> ? "Page" : "ListPage";
    }
};
TYPED_TEST_SUITE(PageBaseTest, PageBases, PageBaseName);

TYPED_TEST(PageBaseTest, LoadRunsAtTheFirstShowAndOnRefreshButNotInTheConstructor)
{
    auto seen = std::make_shared<Seen>();
    auto* page = this->template add<typename TestFixture::Probe>(seen);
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
    auto* early = this->template add<typename TestFixture::Probe>(seenEarly);
    early->hide();
    early->refresh();
    early->show();
    EXPECT_EQ(seenEarly->loads, 1);
}

TYPED_TEST(PageBaseTest, PageDestroyedWhileItsReadsAreOnTheWorkerGetsNoCallback)
{
    auto seen = std::make_shared<Seen>();
    this->holdWorker();
    auto* page = this->template add<typename TestFixture::Probe>(seen);
    const QFuture<int> read = answerOn(*this->database, 7);
    const QFuture<int> action = answerOn(*this->database, 8);
    const QFuture<int> failing = this->database->run(
        [](db::DbContext& c) { return int(c.select(QStringLiteral("SELECT * FROM noSuchTable")).size()); });
    page->reads = { read, failing };
    page->show();
    page->act(action, [seen](int n) { seen->acted.push_back(n); });
    page->refresh(); // the failing read is waiting too
    delete page;

    this->releaseWorker();
    EXPECT_EQ(await(read), 7);
    EXPECT_EQ(await(action), 8);
    spinFor(20);
    EXPECT_TRUE(seen->applied.empty());
    EXPECT_TRUE(seen->acted.empty());
    EXPECT_EQ(this->snack(), QString()) << "the failure of a gone page is not shown";
}

TYPED_TEST(PageBaseTest, OnlyTheLatestLoadsAnswerIsAppliedButActionsSurviveAReload)
{
    auto seen = std::make_shared<Seen>();
    this->holdWorker();
    auto* page = this->template add<typename TestFixture::Probe>(seen);
    // The older answers arrive first: the worker runs its jobs in order.
    page->reads
        = { answerOn(*this->database, 1), answerOn(*this->database, 2), answerOn(*this->database, 3) };
    page->show();
    page->act(answerOn(*this->database, 10), [seen](int n) { seen->acted.push_back(n); });
    page->refresh();
    page->refresh();
    this->releaseWorker();
    EXPECT_TRUE(spinUntil([&] { return !seen->applied.empty(); }));
    spinFor(20);
    EXPECT_EQ(seen->applied, std::vector<int> { 3 });
    EXPECT_EQ(seen->acted, std::vector<int> { 10 });

    // An overtaken read that fails is dropped with its answer.
    this->holdWorker();
    page->reads = { this->database->run([](db::DbContext& c) {
                       return int(c.select(QStringLiteral("SELECT * FROM noSuchTable")).size());
                   }),
        answerOn(*this->database, 4) };
    page->refresh();
    page->refresh();
    this->releaseWorker();
    EXPECT_TRUE(spinUntil([&] { return seen->applied.size() == 2; }));
    EXPECT_EQ(seen->applied.back(), 4);
    EXPECT_EQ(this->snack(), QString());
}

TYPED_TEST(PageBaseTest, WriteToAWatchedTableUpdatesThePageThroughItsKeptStream)
{
    auto seen = std::make_shared<Seen>();
    auto* page = this->template add<typename TestFixture::Probe>(seen);
    page->followStores = true;
    page->show();
    ASSERT_TRUE(spinUntil([&] { return seen->storeAnswers.size() == 1; }));
    const size_t before = seen->storeAnswers.back();
    EXPECT_EQ(page->keptCount(), 1);

    db::StocksCompanion store;
    store.aNa = QStringLiteral("المستودع الثاني");
    await(this->database->saveStore(store));
    ASSERT_TRUE(spinUntil([&] { return seen->storeAnswers.size() == 2; }));
    EXPECT_EQ(seen->storeAnswers.back(), before + 1);

    // A refresh replaces the stream rather than adding one; the page's going stops it.
    page->refresh();
    ASSERT_TRUE(spinUntil([&] { return seen->storeAnswers.size() == 3; }));
    EXPECT_EQ(page->keptCount(), 1);
    delete page;
    store.aNa = QStringLiteral("المستودع الثالث");
    await(this->database->saveStore(store));
    spinFor(50);
    EXPECT_EQ(seen->storeAnswers.size(), 3u);
}

TYPED_TEST(PageBaseTest, FailingReadOrActionIsLoggedAndShownInTheSnackBar)
{
    auto seen = std::make_shared<Seen>();
    auto* page = this->template add<typename TestFixture::Probe>(seen);
    const QFuture<int> failing = this->database->run(
        [](db::DbContext& c) { return int(c.select(QStringLiteral("SELECT * FROM noSuchTable")).size()); });
    page->reads = { failing };
    page->show();
    ASSERT_TRUE(spinUntil([&] { return !this->snack().isEmpty(); }));
    std::exception_ptr error;
    try {
        failing.result();
    } catch (...) {
        error = std::current_exception();
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(this->snack(), ErrorText::explain(this->scope->l(), error));
    EXPECT_TRUE(seen->applied.empty());
    EXPECT_TRUE(this->log().contains(QStringLiteral("noSuchTable"))) << this->log().toStdString();

    // An action whose answer cannot be applied takes the same route.
    this->snackBar->hide();
    page->act(
        answerOn(*this->database, 5), [](int) { throw AppError(QStringLiteral("save refused: test")); });
    ASSERT_TRUE(spinUntil([&] { return !this->snack().isEmpty(); }));
    EXPECT_TRUE(this->log().contains(QStringLiteral("save refused: test")));
}

TYPED_TEST(PageBaseTest, DatabaseIsLookedUpThroughTheScopeOnEachUse)
{
    auto seen = std::make_shared<Seen>();
    auto* page = this->template add<typename TestFixture::Probe>(seen);
    EXPECT_EQ(&page->db(), this->database.get());
    db::AppDatabase other(QStringLiteral(":memory:"));
    this->scope->setDb(&other);
    EXPECT_EQ(&page->db(), &other);
    this->scope->setDb(this->database.get());
}

} // namespace

} // namespace tavlo::test
