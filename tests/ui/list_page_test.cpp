/*
 * Checks the shared list page through two small subclasses that record clicks, additions and
 * answers in public fields. One is a plain page of names; the other builds the page with its own
 * view, with a body, or with no list. The tests cover where the add button sits, how the empty
 * note takes the list's place, reloading on a database change, and the edit and delete dialogs.
 * Dialog results come back through the event loop, so those tests wait for a recorded answer or a
 * raised counter before checking.
 */
#include "page_fixture.h"

#include "tavlo/ui/list_page.h"
#include "tavlo/ui/row_model.h"

#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace tavlo::test {

namespace {

// A dialog whose answer is the number it was given, or 0 when rejected.
class NumberAnswerDialog : public QDialog {
public:
    NumberAnswerDialog(int number, QWidget* parent)
        : QDialog(parent)
        , _number(number)
    {
        setObjectName(QStringLiteral("numberDialog"));
    }
    // A QDialog that was never closed has the result 0, the same as Rejected, so only accept()
    // gives the number back.
    int answer() const { return result() == QDialog::Accepted ? _number : 0; }

private:
    int _number;
};

// A list page of plain names that records what reached it.
class NamesListPage : public ListPage {
public:
    // Sets up the model and the note in the constructor, so a page is complete as soon as a test
    // has made it.
    explicit NamesListPage(QWidget* parent)
        : ListPage(QStringLiteral("Names"),
            Names { QStringLiteral("namesPage"), QStringLiteral("namesAppBar"), QStringLiteral("names.list"),
                QStringLiteral("names.add") },
            QStringLiteral("Add a name"), parent)
    {
        std::vector<RowColumn<QString>> columns;
        // One column whose cell is the row value itself, which keeps the rows as bare strings.
        columns.emplace_back(QStringLiteral("Name"), [](const QString& n) { return QVariant(n); });
        model = new RowModel<QString>(std::move(columns), this);
        setRows(model, nullptr);
        note = new QLabel(QStringLiteral("Nothing found"));
        setEmptyNote(note);
    }

    // Public so that tests can fill the model and read the records directly. The vectors keep
    // every event in order, so an event delivered twice would show.
    RowModel<QString>* model = nullptr;
    QLabel* note = nullptr;
    std::vector<int> clicked;
    int adds = 0;
    std::vector<int> answers;
    int removes = 0;

    using ListPage::confirmDelete;
    using ListPage::labelAddButton;
    using ListPage::setEmptyNote;
    using ListPage::showEmpty;

    // The first lambda may capture by reference because the dialog is made while this call is
    // still running. The second runs later, when the dialog is done, and so captures only the
    // page.
    void edit(int number)
    {
        editInDialog([&] { return new NumberAnswerDialog(number, this); },
            [this](int answer) { answers.push_back(answer); });
    }

protected:
    void rowClicked(int row) override { clicked.push_back(row); }
    void addClicked() override { ++adds; }
};

// A list page shaped as the page asks: its own view or the default list, in a body with a section
// above it or as it is, or a body with no list at all.
class ShapedListPage : public ListPage {
public:
    // Two independent choices are mixed here: whose view is used, and whether it stands alone or
    // inside a body. The last shape has no view at all.
    enum class Shape { ownView, listInBody, ownViewInBody, bodyWithoutList };

    // The order matters: the page's own view is set before list() is asked for, so that the body
    // receives that view and not the default one.
    ShapedListPage(Shape shape, QWidget* parent)
        : ListPage(QStringLiteral("Shaped"),
            Names { QStringLiteral("shapedPage"), QStringLiteral("shapedAppBar"),
                QStringLiteral("shaped.list"), QStringLiteral("shaped.add"), QStringLiteral("shaped.area") },
            QStringLiteral("Add one"), parent)
    {
        if (shape == Shape::ownView || shape == Shape::ownViewInBody) {
            view = new QListView;
            // Given a different name on purpose: the test later expects the view to carry
            // "shaped.list", so the base class must rename it.
            view->setObjectName(QStringLiteral("a name of its own"));
            setView(view);
        }
        std::vector<RowColumn<QString>> columns;
        columns.emplace_back(QStringLiteral("Name"), [](const QString& n) { return QVariant(n); });
        model = new RowModel<QString>(std::move(columns), this);
        // With no list to show them, the rows are not attached, although the model still exists.
        if (shape != Shape::bodyWithoutList)
            setRows(model, nullptr);
        if (shape != Shape::ownView) {
            body = new QWidget;
            auto* column = new QVBoxLayout(body);
            section = new QLabel(QStringLiteral("Another section"));
            column->addWidget(section);
            if (shape != Shape::bodyWithoutList)
                column->addWidget(list());
            setBody(body);
        }
        note = new QLabel(QStringLiteral("Nothing found"));
        setEmptyNote(note);
    }

    // These stay null when the shape does not use them, and the test branches on that.
    QListView* view = nullptr;
    QWidget* body = nullptr;
    QLabel* section = nullptr;
    QLabel* note = nullptr;
    RowModel<QString>* model = nullptr;
    std::vector<int> clicked;
    int adds = 0;

    using ListPage::labelAddButton;
    using ListPage::showEmpty;

protected:
    void rowClicked(int row) override { clicked.push_back(row); }
    void addClicked() override { ++adds; }
};

class ListPageTest : public PageTest {
protected:
    // The direction and size are set before the page is shown. Tests that go through several cases
    // delete the page themselves at the end of each one.
    NamesListPage* start(Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        auto* page = add<NamesListPage>();
        page->setLayoutDirection(direction);
        page->resize(480, 640);
        page->show();
        return page;
    }
    // Relies on the list being a direct child of the stack; with any other parent the cast gives
    // null.
    static QStackedWidget* stackOf(NamesListPage* page)
    {
        return qobject_cast<QStackedWidget*>(page->list()->parentWidget());
    }
};

// Covers both button forms in both directions, since the corner is the one where a line of text
// ends: right for left-to-right, left for right-to-left.
TEST_F(ListPageTest, PartsCarryTheirNamesAndTheAddButtonFloatsInTheReadingEndsCorner)
{
    const struct {
        const char* what;
        Qt::LayoutDirection direction;
        bool labelled;
    } cases[] = {
        { "round, left to right", Qt::LeftToRight, false },
        { "round, right to left", Qt::RightToLeft, false },
        { "labelled, left to right", Qt::LeftToRight, true },
        { "labelled, right to left", Qt::RightToLeft, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NamesListPage* page = start(c.direction);
        if (c.labelled)
            page->labelAddButton();
        page->resize(500, 640); // the button follows the page's size
        EXPECT_EQ(page->objectName(), QStringLiteral("namesPage"));
        EXPECT_EQ(page->list()->objectName(), QStringLiteral("names.list"));
        QPushButton* add = page->addButton();
        EXPECT_EQ(add->objectName(), QStringLiteral("names.add"));
        // The label is either shown or kept for screen readers, never both: a round button has it
        // as accessible name, a labelled one as text.
        EXPECT_EQ(add->text(), c.labelled ? QStringLiteral("Add a name") : QString());
        EXPECT_EQ(add->accessibleName(), c.labelled ? QString() : QStringLiteral("Add a name"));
        if (!c.labelled) {
            EXPECT_EQ(add->size(), QSize(56, 56));
        }
        // QRect's bottom is the last row inside, one less than top plus height. For a height of
        // 640 and a margin of 16 that gives 623; the right edge below works the same way, 483 for
        // a width of 500.
        EXPECT_EQ(add->geometry().bottom(), page->height() - 16 - 1);
        if (c.direction == Qt::RightToLeft) {
            EXPECT_EQ(add->x(), 16);
        } else {
            EXPECT_EQ(add->geometry().right(), page->width() - 16 - 1);
        }
        // Clear of the list: the last row never sits under it.
        const QRect listArea(page->list()->mapTo(page, QPoint(0, 0)), page->list()->size());
        // The list's corner is first mapped to page coordinates, because its own position is
        // relative to its parent.
        EXPECT_LE(listArea.bottom(), add->y());
        delete page;
    }
}

TEST_F(ListPageTest, RowsAndTheAddButtonReachThePageAndTheNoteStandsInForAnEmptyList)
{
    NamesListPage* page = start();
    page->model->setRows({ QStringLiteral("أحمد"), QStringLiteral("Sami") });
    // Emits the view's signal directly, so the test checks the page's connection without depending
    // on where the row is painted.
    page->list()->clicked(page->model->index(1, 0));
    page->addButton()->click();
    EXPECT_EQ(page->clicked, std::vector<int> { 1 });
    EXPECT_EQ(page->adds, 1);

    QStackedWidget* stack = stackOf(page);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget(), page->list());
    page->showEmpty(true);
    EXPECT_EQ(stack->currentWidget(), page->note);
    // The current widget of the stack and the note's hidden state are checked separately, so the
    // note has to follow the switch both ways.
    EXPECT_FALSE(page->note->isHidden());
    page->showEmpty(false);
    EXPECT_EQ(stack->currentWidget(), page->list());
    EXPECT_TRUE(page->note->isHidden());
}

// Every change of database must cause exactly one load, including the change back to the first
// one.
TEST_F(ListPageTest, ADatabaseSwapReloadsThePage)
{
    NamesListPage* page = start();
    const quint64 before = page->loads();
    db::AppDatabase other(QStringLiteral(":memory:"));
    scope->setDb(&other);
    EXPECT_EQ(page->loads(), before + 1);
    // Also needed for lifetime: the other database is a local, and the page must have left it
    // before it is destroyed.
    scope->setDb(database.get());
    EXPECT_EQ(page->loads(), before + 2);
}

// Accepting answers 7. Deleting the dialog without closing it must still call the handler, with 0
// as the default int, so a page is never left waiting.
TEST_F(ListPageTest, TheEditDialogsAnswerReachesThePageAndADialogGoneUnclosedAnswersTheDefault)
{
    NamesListPage* page = start();
    page->edit(7);
    ASSERT_NE(dialog(QStringLiteral("numberDialog")), nullptr);
    dialog(QStringLiteral("numberDialog"))->accept();
    ASSERT_TRUE(spinUntil([&] { return page->answers.size() == 1; }));
    EXPECT_EQ(page->answers.back(), 7);

    page->edit(8);
    delete dialog(QStringLiteral("numberDialog"));
    ASSERT_TRUE(spinUntil([&] { return page->answers.size() == 2; }));
    EXPECT_EQ(page->answers.back(), 0);

    // Without a dialog host nothing opens.
    const int shown = host.dialogs.size();
    scope->setHost(nullptr);
    page->edit(9);
    scope->setHost(&host);
    EXPECT_EQ(host.dialogs.size(), shown);
}

// The action's own result decides the message: false means the row could not be removed. When
// cancelled the action never runs, so the deleted value in that case has no effect.
TEST_F(ListPageTest, ADeleteRunsOnlyOnceConfirmedAndARefusalTellsTheRowIsInUse)
{
    const struct {
        const char* what;
        const char* button;
        bool deleted;
        int removes;
        QString snack;
    } cases[] = {
        { "cancelled", "cancelButton", true, 0, QString() },
        { "confirmed and deleted", "okButton", true, 1, QString() },
        { "confirmed but in use", "okButton", false, 1, QStringLiteral("Still in use") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NamesListPage* page = start();
        // Hides what an earlier case may have shown, so the text checked below belongs to this
        // case.
        snackBar->hide();
        const int before = page->actionsDone();
        const bool deleted = c.deleted;
        page->confirmDelete(
            QStringLiteral("Delete the name?"),
            [page, deleted, this] {
                // Counted before the database is asked, so the number tells whether the action was
                // started, whatever it answers.
                ++page->removes;
                return database->run([deleted](db::DbContext&) { return deleted; });
            },
            QStringLiteral("Still in use"));
        ASSERT_NE(dialog(QStringLiteral("confirmDialog")), nullptr);
        press(dialog(QStringLiteral("confirmDialog")), QString::fromLatin1(c.button));
        // This counter goes up after a cancel too, which gives all three cases the same point to
        // wait for.
        ASSERT_TRUE(spinUntil([&] { return page->actionsDone() == before + 1; }));
        EXPECT_EQ(page->removes, c.removes);
        EXPECT_EQ(snack(), c.snack);
        delete page;
    }
}

// Runs the same checks on each shape, so that a page with its own view or body behaves like one
// with the default list.
TEST_F(ListPageTest, APagesOwnViewOrBodyTakesTheListsPlaceUnderTheFloatingAddButton)
{
    using Shape = ShapedListPage::Shape;
    const struct {
        const char* what;
        Shape shape;
        bool ownView;
        bool hasList;
    } cases[] = {
        { "its own view", Shape::ownView, true, true },
        { "the list in a body", Shape::listInBody, false, true },
        { "its own view in a body", Shape::ownViewInBody, true, true },
        { "a body without a list", Shape::bodyWithoutList, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* page = add<ShapedListPage>(c.shape);
        page->resize(480, 640);
        page->show();
        auto* area = page->findChild<QStackedWidget*>(QStringLiteral("shaped.area"));
        ASSERT_NE(area, nullptr);
        // The widget expected in the area is the body if there is one, otherwise the view itself.
        // The cast gives both branches the same pointer type.
        QWidget* shown = page->body ? page->body : static_cast<QWidget*>(page->view);
        EXPECT_EQ(area->currentWidget(), shown);
        // The default list goes when the page brings its own or shows none.
        EXPECT_EQ(page->findChildren<QListView*>().size(), c.hasList ? 1 : 0);
        // findChildren() searches all levels, so a default list that was only hidden would still
        // be counted. One view at most may be left.
        if (c.hasList) {
            ASSERT_NE(page->list(), nullptr);
            if (c.ownView) {
                EXPECT_EQ(page->list(), page->view);
            }
            EXPECT_EQ(page->list()->objectName(), QStringLiteral("shaped.list"));
            EXPECT_TRUE(page->list()->isVisible());
            if (page->body) {
                // The rows model must be attached to whichever view is in use, which the click
                // below shows by reaching the page.
                EXPECT_TRUE(page->body->isAncestorOf(page->list()));
            }
            page->model->setRows({ QStringLiteral("أحمد"), QStringLiteral("Sami") });
            page->list()->clicked(page->model->index(1, 0));
            EXPECT_EQ(page->clicked, std::vector<int> { 1 });
        } else {
            EXPECT_EQ(page->list(), nullptr);
        }
        if (page->section) {
            EXPECT_TRUE(page->section->isVisible());
        }

        // The view or body keeps its own room for the button: it reaches the page's bottom, and
        // the button stays over it.
        QPushButton* add = page->addButton();
        EXPECT_EQ(add->objectName(), QStringLiteral("shaped.add"));
        // At a height of 640 the view or body ends at 639 and the button at 623, so the two
        // overlap. This differs from the plain list page, whose list ends above the button.
        EXPECT_EQ(QRect(shown->mapTo(page, QPoint(0, 0)), shown->size()).bottom(), page->height() - 1);
        EXPECT_EQ(add->geometry().bottom(), page->height() - 16 - 1);
        // childAt() returns the topmost child at that point, so this shows that the button lies
        // over the view and can be clicked.
        EXPECT_EQ(page->childAt(add->geometry().center()), add);
        add->click();
        EXPECT_EQ(page->adds, 1);

        // The note stands in for the view or body, and gives the place back.
        EXPECT_FALSE(page->showsEmpty());
        page->showEmpty(true);
        EXPECT_EQ(area->currentWidget(), page->note);
        EXPECT_TRUE(page->showsEmpty());
        page->showEmpty(false);
        EXPECT_EQ(area->currentWidget(), shown);
        EXPECT_FALSE(page->showsEmpty());
        delete page;
    }
}

// First shows that the note works, then takes it away: with nothing to put in the list's place,
// showEmpty(true) must leave the list up and showsEmpty() false.
TEST_F(ListPageTest, WithoutANoteTheListNeverCountsAsEmpty)
{
    NamesListPage* page = start();
    page->showEmpty(true);
    EXPECT_TRUE(page->showsEmpty());
    page->setEmptyNote(nullptr);
    page->showEmpty(true);
    EXPECT_FALSE(page->showsEmpty());
    EXPECT_EQ(stackOf(page)->currentWidget(), page->list());
}

// The resize makes the page place the button again. The height of 72 must survive that, with the
// bottom edge still at 623, so the button grows upwards.
TEST_F(ListPageTest, ALabelledAddButtonKeepsTheHeightItsPageAsksFor)
{
    NamesListPage* page = start();
    page->labelAddButton();
    page->addButton()->setMinimumHeight(72);
    page->resize(500, 640);
    EXPECT_EQ(page->addButton()->height(), 72);
    EXPECT_EQ(page->addButton()->geometry().bottom(), page->height() - 16 - 1);
}

} // namespace

} // namespace tavlo::test
