/*
 * Checks what a page does with its loads, answers and failures, and how an editor guards its save,
 * all against a real database. The tests drive a probe page whose load takes futures from a queue
 * and writes what it sees into a record that outlives the page. Jobs often wait behind a held
 * worker, so that a test can reload or delete the page before an answer exists, then release the
 * worker and let the event loop deliver. Where silence is expected, the test spins a little
 * longer, since a late callback would otherwise go unseen. The typed suite repeats the central
 * cases over four bases, while the editor cases use a probe of their own.
 */
#include "page_fixture.h"

#include "tavlo/db/stock/stock_db.h"
#include "tavlo/db/stock/stock_types.h"
#include "tavlo/services/error_text.h"
#include "tavlo/ui/editor_page.h"
#include "tavlo/ui/list_page.h"
#include "tavlo/ui/page.h"
#include "tavlo/ui/shell/error_report.h"

#include <QLabel>
#include <QListView>
#include <QPromise>
#include <QShowEvent>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace tavlo::test {

namespace {

// What a test page saw; kept outside the page, so that it can be read after the page is gone.
struct Seen {
    // Counted at the start of load(), before a read is fetched, so it tells loads begun and not
    // answers received.
    int loads = 0;
    std::vector<int> applied;
    std::vector<int> acted;
    // One entry for each answer of the watched stream, holding the number of stores in it: the
    // size tells how often the stream answered, the last entry what it saw then.
    std::vector<size_t> storeAnswers;
};

// The list base with the names a test list page gives it.
class ProbeListBase : public ListPage {
public:
    // Takes nothing but the parent, because ProbeOf constructs its base as Base(parent) whichever
    // base it is given.
    explicit ProbeListBase(QWidget* parent)
        : ListPage(QStringLiteral("Probe"),
            Names { QStringLiteral("probePage"), QStringLiteral("probeAppBar"), QStringLiteral("probe.list"),
                QStringLiteral("probe.add") },
            QStringLiteral("Add"), parent)
    {
    }
};

// The list base as a page with its own view inside a body with another section has it.
class ProbeBodyListBase : public ListPage {
public:
    explicit ProbeBodyListBase(QWidget* parent)
        : ListPage(QStringLiteral("Probe"),
            Names { QStringLiteral("probePage"), QStringLiteral("probeAppBar"), QStringLiteral("probe.list"),
                QStringLiteral("probe.add") },
            QStringLiteral("Add"), parent)
    {
        setView(new QListView);
        // Created without a parent. The layout is installed on it first, so the label and the list
        // become its children as they are added.
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->addWidget(new QLabel(QStringLiteral("A section above the list")));
        column->addWidget(list());
        // The list now sits one level down, beside a label, so the typed cases also run on a page
        // whose body is more than its list.
        setBody(body);
    }
};

// A page whose load reads what the test gives it and, when asked, follows the stores; over each
// base a page can have, so that the base cases hold for all of them.
template <typename Base> class ProbeOf : public Base {
public:
    // The parent comes last because add() appends the root after the arguments it forwards.
    ProbeOf(std::shared_ptr<Seen> seen, QWidget* parent)
        : Base(parent)
        , seen(std::move(seen))
    {
    }

    // Shared with the test and copied into the callbacks, so that a callback that wrongly ran
    // after the page's deletion would still write to live memory and be noticed.
    std::shared_ptr<Seen> seen;
    // The reads of the next loads, first first; an empty list reads nothing.
    std::vector<QFuture<int>> reads;
    // Read at each load, so it has to be set before the show, or else it takes effect at the next
    // refresh.
    bool followStores = false;

    using Page::act;
    using Page::db;
    using Page::fetch;
    using Page::keptCount;
    using Page::setErrorRoute;
    using Page::step;

protected:
    // Takes at most one queued read per load. With reads { a, b, c } the first show fetches a and
    // two refreshes fetch b and c; a load after that fetches nothing.
    void load() override
    {
        ++seen->loads;
        if (!reads.empty()) {
            // Copied before the erase, which moves the later reads forward: a reference to the
            // front would then name the wrong one.
            QFuture<int> read = reads.front();
            reads.erase(reads.begin());
            auto s = seen;
            this->fetch(read, [s](int n) { s->applied.push_back(n); });
        }
        if (followStores) {
            auto s = seen;
            // Each load opens a new stream and hands it to the page, which has to let go of the
            // one from the load before; the stream test checks that the kept count stays at 1. The
            // calls go through this-> because the base is a template parameter, whose members are
            // not found by a bare name.
            this->keep(db().stock().watchStores(
                this, [s](const std::vector<db::Store>& stores) { s->storeAnswers.push_back(stores.size()); },
                this->streamFailure()));
        }
    }
};

using ProbePage = ProbeOf<Page>;

// The cases every page base keeps, run over each base.
template <typename Base> class PageBaseTest : public PageTest {
protected:
    using Probe = ProbeOf<Base>;
};
using PageBases = ::testing::Types<Page, EditorPage, ProbeListBase, ProbeBodyListBase>;

// Names each run after its base.
struct PageBaseName {
    // GoogleTest puts this name in the test's full name in place of a bare index. The body has to
    // be told apart before the last line, which knows only EditorPage and calls what is left
    // ListPage; otherwise both list bases would get the same name.
    template <typename Base> static std::string GetName(int)
    {
        if (std::is_same_v<Base, Page>)
            return "Page";
        if (std::is_same_v<Base, ProbeBodyListBase>)
            return "ListPageWithBody";
        return std::is_same_v<Base, EditorPage> ? "EditorPage" : "ListPage";
    }
};
TYPED_TEST_SUITE(PageBaseTest, PageBases, PageBaseName);

// Queues a job that answers `n`. While the worker is held the future stays unfinished, and jobs
// answer in the order they were queued, which lets a test fix the order of arrival.
QFuture<int> answerOn(db::AppDatabase& database, int n)
{
    return database.run([n](db::DbContext&) { return n; });
}

// No event loop runs between the calls and the checks, so the load has to start inside show() and
// refresh() themselves.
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
    // The page's own count has to agree with the record: one load from the first show, one from
    // the refresh, none from the second show.
    EXPECT_EQ(page->loads(), 2u);

    // Refreshed before it was ever shown: the first show does not load again.
    auto seenEarly = std::make_shared<Seen>();
    auto* early = add<ProbePage>(seenEarly);
    early->hide();
    // A refresh does not wait for the page to be visible, and it uses up the load that the first
    // show would have started.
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
    // The table does not exist, so the select throws on the worker and the future carries the
    // exception.
    const QFuture<int> failing = this->database->run(
        [](db::DbContext& c) { return int(c.select(QStringLiteral("SELECT * FROM noSuchTable")).size()); });
    // The show takes `read` and the refresh takes `failing`, so a good answer, a failure and the
    // action are all still open when the page is deleted.
    page->reads = { read, failing };
    page->show();
    page->act(action, [seen](int n) { seen->acted.push_back(n); });
    page->refresh(); // the failing read is waiting too
    delete page;

    this->releaseWorker();
    // Waiting on the futures themselves shows that the jobs did run: the callbacks stayed away
    // because the page was gone, not for want of an answer.
    EXPECT_EQ(await(read), 7);
    EXPECT_EQ(await(action), 8);
    // Lets the event loop deliver whatever is still queued; without it the empty records below
    // would prove little.
    spinFor(20);
    EXPECT_TRUE(seen->applied.empty());
    EXPECT_TRUE(seen->acted.empty());
    EXPECT_EQ(this->snack(), QString()) << "the failure of a gone page is not shown";
}

// The show and the two refreshes take all three reads before the worker answers one. Answers 1 and
// 2 then belong to overtaken loads and are dropped, and 3 is applied. The 10 went through act(),
// which is not tied to a load, so it arrives in spite of the refreshes.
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
    // The first refresh takes this failing read and the second overtakes it with the answer 4, so
    // `applied` grows from { 3 } to { 3, 4 } and the error goes nowhere.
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
    // The later check is relative to this count, so the test need not know how many stores a new
    // database holds.
    const size_t before = seen->storeAnswers.back();
    EXPECT_EQ(page->keptCount(), 1);

    db::StocksCompanion store;
    store.aNa = QStringLiteral("المستودع الثاني");
    await(this->database->stock().saveStore(store));
    ASSERT_TRUE(spinUntil([&] { return seen->storeAnswers.size() == 2; }));
    EXPECT_EQ(seen->storeAnswers.back(), before + 1);

    // A refresh replaces the stream rather than adding one; the page's going stops it.
    page->refresh();
    // Nothing was written since the second answer; the third is the first answer of the stream
    // that the refresh opened.
    ASSERT_TRUE(spinUntil([&] { return seen->storeAnswers.size() == 3; }));
    EXPECT_EQ(page->keptCount(), 1);
    // Deleted before the next write, so the watched table changes with no page to tell and the
    // record stays at three answers.
    delete page;
    store.aNa = QStringLiteral("المستودع الثالث");
    await(this->database->stock().saveStore(store));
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
        // result() rethrows the job's exception, which gives the test the error itself, to build
        // the expected text from.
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
    // The future succeeds with 5 and the callback throws, so the page has to catch what its
    // callbacks throw as well as what a job throws. The bar was hidden first, because the wait
    // below would otherwise end on the earlier message.
    page->act(
        answerOn(*this->database, 5), [](int) { throw AppError(QStringLiteral("save refused: test")); });
    ASSERT_TRUE(spinUntil([&] { return !this->snack().isEmpty(); }));
    EXPECT_TRUE(this->log().contains(QStringLiteral("save refused: test")));
}

TEST_F(PageTest, DatabaseIsLookedUpThroughTheScopeOnEachUse)
{
    auto seen = std::make_shared<Seen>();
    auto* page = add<ProbePage>(seen);
    // Compares addresses: the page has to answer with the database the scope holds now, not with
    // one remembered from its creation.
    EXPECT_EQ(&page->db(), database.get());
    db::AppDatabase other(QStringLiteral(":memory:"));
    scope->setDb(&other);
    EXPECT_EQ(&page->db(), &other);
    // Put back before `other` goes out of scope: the page lives until TearDown, and the scope
    // would point at a destroyed database until then.
    scope->setDb(database.get());
}

// Makes the error without throwing it, so that one text serves both for the failing future and for
// the message expected from it.
std::exception_ptr refusal(const QString& text)
{
    return std::make_exception_ptr(AppError(text));
}

// The future has already failed when it is returned, so a test that uses it needs neither to hold
// nor to release the worker.
QFuture<int> failingWith(const QString& text)
{
    return QtFuture::makeExceptionalFuture<int>(refusal(text));
}

TEST_F(PageTest, EachErrorRouteReachesItsOwnSink)
{
    // The log has no flag here because all three routes are expected to write to it: the loop
    // waits for the text there, then looks at the other two sinks.
    struct Case {
        const char* name;
        ErrorRoute route;
        bool snackBar;
        bool errorBar;
    };
    const Case cases[] = {
        { "snack bar", ErrorRoute::SnackBar, true, false },
        { "error bar", ErrorRoute::ErrorBar, false, true },
        { "log only", ErrorRoute::LogOnly, false, false },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reported problems are not tied to a page, so the one from the error bar case would
        // otherwise be counted in the log only case.
        ErrorReport::reset();
        snackBar->hide();
        // The number keeps the texts apart, "route case 1" to "route case 3", so that the wait on
        // the log cannot end on the entry of an earlier case.
        const QString text = QStringLiteral("refused: route case %1").arg(++n);
        auto seen = std::make_shared<Seen>();
        auto* page = add<ProbePage>(seen);
        page->setErrorRoute(c.route, QStringLiteral("probe"));
        page->show();
        page->act(failingWith(text), [seen](int n) { seen->acted.push_back(n); });
        ASSERT_TRUE(spinUntil([&] { return log().contains(text); }));
        // The text is in the log by now; this gives a message in a sink the route must not use
        // time to turn up.
        spinFor(20);
        EXPECT_TRUE(seen->acted.empty());
        if (c.snackBar)
            EXPECT_EQ(snack(), ErrorText::explain(scope->l(), refusal(text)));
        else
            EXPECT_EQ(snack(), QString());
        EXPECT_EQ(ErrorReport::problems().size(), c.errorBar ? 1 : 0);
        // The name given to setErrorRoute() becomes the prefix of the log entry, here "probe: "
        // before the error's details.
        if (c.route == ErrorRoute::LogOnly) {
            EXPECT_TRUE(log().contains(QStringLiteral("probe: ") + ErrorText::details(refusal(text))))
                << log().toStdString();
        }
        delete page;
    }
}

// The failure ends here return nothing, which lets the error go on to the route; the next test
// covers ends that return a bool.
TEST_F(PageTest, StepUndoesItsBeginningBeforeTheFailureTakesTheRoute)
{
    auto seen = std::make_shared<Seen>();
    auto* page = add<ProbePage>(seen);
    page->show();

    // An answer is applied even after a reload, and the failure end is not called.
    holdWorker();
    int undone = 0;
    page->step(
        answerOn(*database, 4), [seen](int n) { seen->acted.push_back(n); },
        [&](const std::exception_ptr&) { ++undone; });
    // The worker is held, so this reload overtakes a step that is still open. A fetch() would lose
    // its answer here; a step keeps it.
    page->refresh();
    releaseWorker();
    ASSERT_TRUE(spinUntil([&] { return !seen->acted.empty(); }));
    EXPECT_EQ(seen->acted, std::vector<int> { 4 });
    EXPECT_EQ(undone, 0);

    // A failure reaches the failure end first, then the route; so does one of the success end.
    struct Case {
        const char* name;
        QFuture<int> future;
        bool throwInSuccess;
    };
    std::vector<Case> cases;
    cases.push_back({ "failed future", failingWith(QStringLiteral("refused: step future")), false });
    cases.push_back({ "failed success end", answerOn(*database, 5), true });
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        snackBar->hide();
        // Starts as a text that the bar does not show, so an empty value afterwards proves both
        // that the failure end ran and that no message was up at that moment.
        QString snackAtUndo = QStringLiteral("not called");
        const bool throwIt = c.throwInSuccess;
        page->step(
            c.future,
            [throwIt](int) {
                if (throwIt)
                    throw AppError(QStringLiteral("refused: step success end"));
            },
            [&](const std::exception_ptr& error) {
                EXPECT_TRUE(error);
                snackAtUndo = snack();
            });
        // The message comes after the failure end, so once it shows, the end has finished with the
        // locals it captured by reference.
        ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
        EXPECT_EQ(snackAtUndo, QString()) << "the failure end runs before the route";
    }

    // A future that ended without an answer reaches the failure end with no error, and no route.
    snackBar->hide();
    // Started and finished without a result, so its future holds neither a value for the success
    // end nor an exception for the failure end.
    QPromise<int> unanswered;
    unanswered.start();
    unanswered.finish();
    bool reached = false;
    bool nullError = false;
    page->step(
        unanswered.future(), [seen](int n) { seen->acted.push_back(n); },
        [&](const std::exception_ptr& error) {
            reached = true;
            nullError = !error;
        });
    ASSERT_TRUE(spinUntil([&] { return reached; }));
    spinFor(20);
    EXPECT_TRUE(nullError);
    EXPECT_EQ(snack(), QString());
    // The same page and record served the whole test, so the lone 4 from its first part shows that
    // neither the failures nor the unanswered future reached a success end that records.
    EXPECT_EQ(seen->acted, std::vector<int> { 4 });
}

// True from the failure end means the error is dealt with, and neither the log nor the snack bar
// hears of it; false sends it on along the route.
TEST_F(PageTest, StepFailureEndThatAnswersTrueKeepsTheErrorOffTheRoute)
{
    auto seen = std::make_shared<Seen>();
    auto* page = add<ProbePage>(seen);
    page->show();
    for (const bool handled : { true, false }) {
        SCOPED_TRACE(handled ? "handled" : "not handled");
        snackBar->hide();
        const QString text
            = handled ? QStringLiteral("refused: handled here") : QStringLiteral("refused: passed on");
        bool called = false;
        page->step(
            failingWith(text), [](int) {},
            [&, handled](const std::exception_ptr&) {
                called = true;
                return handled;
            });
        // Waits for the call and not for a message, since none is expected in the handled round.
        ASSERT_TRUE(spinUntil([&] { return called; }));
        spinFor(20);
        EXPECT_EQ(log().contains(text), !handled);
        EXPECT_EQ(snack().isEmpty(), handled);
    }
}

TEST_F(PageTest, StepOfAPageThatIsGoneCallsNeitherEnd)
{
    auto seen = std::make_shared<Seen>();
    holdWorker();
    auto* page = add<ProbePage>(seen);
    page->show();
    int calls = 0;
    const QFuture<int> answer = answerOn(*database, 6);
    QFuture<int> failing = database->run(
        [](db::DbContext& c) { return int(c.select(QStringLiteral("SELECT * FROM noSuchTable")).size()); });
    // Both ends of both steps add to the same counter, so the 0 at the end covers four callbacks.
    page->step(
        answer, [&](int) { ++calls; }, [&](const std::exception_ptr&) { ++calls; });
    page->step(
        failing, [&](int) { ++calls; }, [&](const std::exception_ptr&) { ++calls; });
    delete page;
    releaseWorker();
    EXPECT_EQ(await(answer), 6);
    // waitForFinished() rethrows the job's exception, so this line both waits for the second job
    // and shows that it really failed.
    EXPECT_ANY_THROW(failing.waitForFinished());
    spinFor(20);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(snack(), QString());
}

TEST_F(PageTest, ReadWithItsOwnFailureEndHearsOnlyOfTheLatestLoad)
{
    auto seen = std::make_shared<Seen>();
    auto* page = add<ProbePage>(seen);
    page->show();
    std::vector<int> applied;
    int failures = 0;
    // Fetches from outside load(), so a read belongs to whichever load is the latest at the call:
    // the show's for the first one, the refresh's for the second.
    const auto read = [&](QFuture<int> future) {
        page->fetch(
            future, [&](int n) { applied.push_back(n); },
            [&](const std::exception_ptr& error) {
                ++failures;
                // True for a real error, which marks it as handled and keeps it off the route.
                return bool(error);
            });
    };
    holdWorker();
    read(database->run(
        [](db::DbContext& c) { return int(c.select(QStringLiteral("SELECT * FROM noSuchTable")).size()); }));
    // Overtakes the failing read before the worker has run it. The page's own queue is empty, so
    // this load fetches nothing itself.
    page->refresh();
    read(answerOn(*database, 9));
    releaseWorker();
    ASSERT_TRUE(spinUntil([&] { return !applied.empty(); }));
    spinFor(20);
    EXPECT_EQ(applied, std::vector<int> { 9 });
    EXPECT_EQ(failures, 0) << "an overtaken read's failure goes with it";

    // The latest read's failure reaches its end, which keeps it off the route.
    read(failingWith(QStringLiteral("refused: latest read")));
    ASSERT_TRUE(spinUntil([&] { return failures == 1; }));
    spinFor(20);
    EXPECT_EQ(snack(), QString());
    EXPECT_FALSE(log().contains(QStringLiteral("refused: latest read")));
}

// An editor whose save guard and read-only state a test drives.
class ProbeEditor : public ProbeOf<EditorPage> {
public:
    using ProbeOf<EditorPage>::ProbeOf;
    using EditorPage::beginSave;
    using EditorPage::closeEditor;
    using EditorPage::readOnlyText;
    using EditorPage::setDeleted;
    using EditorPage::setPartlyLoaded;
    using EditorPage::setReadOnlyTexts;
};

// beginSave() hands out an object that stands for the running save, or null while another one
// runs. The save lasts until end() is called or the object is destroyed, and its callback runs
// once.
TEST_F(PageTest, EditorRunsOneSaveAtATime)
{
    auto seen = std::make_shared<Seen>();
    auto* editor = add<ProbeEditor>(seen);
    editor->show();
    int ends = 0;
    auto first = editor->beginSave([&] { ++ends; });
    ASSERT_TRUE(first);
    EXPECT_TRUE(editor->saveRunning());
    EXPECT_FALSE(editor->beginSave([&] { ++ends; })) << "a second save while one runs does nothing";
    first->end();
    first->end();
    // One call in all: the second end() did nothing, and the callback of the refused save was not
    // run.
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(editor->saveRunning());

    // A save dropped on the way ends too; once the editor is gone its end is not called.
    auto second = editor->beginSave([&] { ++ends; });
    ASSERT_TRUE(second);
    second.reset();
    EXPECT_EQ(ends, 2);
    EXPECT_FALSE(editor->saveRunning());
    auto third = editor->beginSave([&] { ++ends; });
    // The editor goes while its save is still held, so the save's destruction has to notice that
    // and leave the callback alone; `ends` stays at 2.
    delete editor;
    third.reset();
    EXPECT_EQ(ends, 2);
}

// A save's future answers however the save ends: ended, dropped, or dropped after its editor went.
TEST_F(PageTest, EditorSaveAnswersOnEveryRoad)
{
    auto seen = std::make_shared<Seen>();
    auto* editor = add<ProbeEditor>(seen);
    editor->show();
    // An empty callback is allowed. The second argument comes back as printAfter, which is false
    // when it is left out, as the next save shows.
    auto ended = editor->beginSave({}, true);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->printAfter);
    QFuture<void> first = ended->future();
    EXPECT_FALSE(first.isFinished());
    ended->end();
    // Asked right after end() with no event loop between, so the future has to finish inside that
    // call.
    EXPECT_TRUE(first.isFinished());
    // A finished future may also be a cancelled one, which is how a QPromise destroyed before its
    // finish leaves it; the save has to end normally for those who wait on it.
    EXPECT_FALSE(first.isCanceled());

    auto dropped = editor->beginSave();
    ASSERT_TRUE(dropped);
    EXPECT_FALSE(dropped->printAfter);
    QFuture<void> second = dropped->future();
    dropped.reset();
    EXPECT_TRUE(second.isFinished());

    auto orphan = editor->beginSave();
    ASSERT_TRUE(orphan);
    QFuture<void> third = orphan->future();
    delete editor;
    EXPECT_FALSE(third.isFinished()) << "the save is still under way";
    orphan.reset();
    EXPECT_TRUE(third.isFinished());
    EXPECT_FALSE(third.isCanceled());
}

TEST_F(PageTest, EditorTellsWhyItIsReadOnly)
{
    auto seen = std::make_shared<Seen>();
    auto* editor = add<ProbeEditor>(seen);
    // The fixture sets the locale to "en", so the first text of each pair is the one expected
    // below.
    static constexpr UiText deleted { u"deleted", u"محذوف" };
    static constexpr UiText partly { u"partly", u"جزئي" };
    editor->setReadOnlyTexts(deleted, partly);
    struct Case {
        bool deleted;
        bool partly;
        const char* text;
    };
    // With both flags set the partly loaded text wins; with neither the text is empty.
    const Case cases[] = {
        { false, false, "" },
        { true, false, "deleted" },
        { false, true, "partly" },
        { true, true, "partly" },
    };
    for (const Case& c : cases) {
        // Both flags are set in each round, because the one editor goes through all the cases and
        // would keep a flag from the round before.
        editor->setDeleted(c.deleted);
        editor->setPartlyLoaded(c.partly);
        EXPECT_EQ(editor->readOnly(), c.deleted || c.partly);
        EXPECT_EQ(editor->readOnlyText(), QString::fromLatin1(c.text)) << c.deleted << c.partly;
    }
}

// The second call finds the editor already closing and leaves its callback uncalled. No event loop
// runs in between, so the first callback has to run inside closeEditor(), and the editor is still
// there to be asked.
TEST_F(PageTest, EditorClosesOnceAfterASave)
{
    auto seen = std::make_shared<Seen>();
    auto* editor = add<ProbeEditor>(seen);
    int announced = 0;
    editor->closeEditor([&] { ++announced; });
    editor->closeEditor([&] { ++announced; });
    EXPECT_TRUE(editor->closing());
    EXPECT_EQ(announced, 1);
}

} // namespace

} // namespace tavlo::test
