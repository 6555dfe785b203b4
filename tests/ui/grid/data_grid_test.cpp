/*
 * Shows a grid of sales in a real window, sends it mouse and wheel events or direct calls, and
 * checks the result in two places. frame() gives what the grid worked out, such as layout,
 * entries, footers, folds and hover, while the views give what is on screen. The grid is drawn by
 * two tables side by side, a pinned one and a scrolling one, which have to agree on rows, position
 * and colours. A row menu or grouping puts a lead column in front, so the name is section 0
 * without them and section 1 with them.
 */
#include "tavlo/ui/grid/data_grid.h"

#include "quv_ui/src/fx.h"
#include "support/screen_input.h"
#include "tavlo/ui/grid/grid_paint.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include <climits>
#include <memory>

namespace tavlo {

namespace {

struct Sale {
    QString name;
    double amount = 0;
    QString shop;
};

using SaleGrid = DataGrid<Sale>;

// The amount equals the index and the shops take turns, so expected sums can be worked out by
// hand: sales(3) gives 0, 1, 2 in shop 0, shop 1, shop 0. `groups` must not be 0 when there are
// rows, as it is the divisor of the remainder.
std::vector<Sale> sales(int count, int groups = 2)
{
    std::vector<Sale> out;
    for (int i = 0; i < count; ++i)
        out.push_back(
            { QStringLiteral("item %1").arg(i), double(i), QStringLiteral("shop %1").arg(i % groups) });
    return out;
}

// A grid in a shown window of the given size, read back through its frame and views.
class DataGridTest : public ::testing::Test {
protected:
    // Starts without a menu or grouping, so there is no lead column until a test adds one. Taps
    // are collected in `tapped` by name, which lets a test show that a gesture did not count as a
    // tap.
    DataGridSpec<Sale> spec(std::vector<Sale> rows)
    {
        DataGridSpec<Sale> s;
        s.columns = { GridCol<Sale>::text(
                          QStringLiteral("Name"), [](const Sale& r) { return r.name; }, 100),
            GridCol<Sale>::number(QStringLiteral("Amount"), [](const Sale& r) { return r.amount; },
                { .sum = true, .width = 100 }) };
        s.rows = std::move(rows);
        s.onTap = [this](const Sale& r) { tapped.push_back(r.name); };
        s.sortable = true;
        s.emptyText = QStringLiteral("Nothing found");
        return s;
    }

    // Replaces the fixture's grid, so a reference from an earlier call is dead after this. It
    // waits for the window to be exposed because the tests read geometry and pixels. The check is
    // an EXPECT, since a fatal ASSERT cannot be used in a function that returns a value.
    SaleGrid& show(DataGridSpec<Sale> s, QSize size = QSize(500, 400))
    {
        grid = std::make_unique<SaleGrid>(std::move(s));
        grid->resize(size);
        grid->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        return *grid;
    }

    // The lines as the user sees them, with group rows in brackets, such as "[Y]", "c", "a". An
    // entry holds an index into rows(), which keeps the caller's order, so the sorted order is in
    // the entries alone.
    std::vector<QString> shownNames() const
    {
        std::vector<QString> out;
        for (const GridEntry& e : grid->frame().entries)
            out.push_back(e.isGroup() ? QStringLiteral("[") + grid->frame().groups[size_t(e.group)].key + u']'
                                      : grid->rows()[size_t(e.row)].name);
        return out;
    }

    // In the coordinates of the view's viewport, where the mouse events are sent. `line` counts
    // group rows too, and `section` has to be one that this view shows.
    QPoint cellCentre(QTableView* view, int line, int section) const
    {
        return view->visualRect(view->model()->index(line, section)).center();
    }

    // The fill at the start of a line, away from any text.
    QColor fillAt(QTableView* view, int line, int section) const
    {
        const QRect box = view->visualRect(view->model()->index(line, section));
        const QImage image = view->viewport()->grab().toImage();
        return image.pixelColor(box.left() + 2, box.top() + 3);
    }

    std::unique_ptr<SaleGrid> grid;
    std::vector<QString> tapped;
};

} // namespace

// Of 500 the lead column takes 40, and the other 460 is shared by two columns of 100, giving 230
// each. The lead and name columns together are 270, within 60 % of 500, which is 300, so both are
// pinned.
TEST_F(DataGridTest, LaysOutTheExampleWidthWithTheLeadAndFirstColumnPinned)
{
    DataGridSpec<Sale> s = spec(sales(3));
    s.menu = [](const Sale&) { return QList<GridMenuEntry<Sale>> {}; };
    SaleGrid& g = show(std::move(s), QSize(500, 400));
    EXPECT_EQ(g.frame().layout.pinned, 2);
    ASSERT_EQ(g.frame().layout.gridSlots.size(), 3u);
    EXPECT_DOUBLE_EQ(g.frame().layout.gridSlots[1].width, 230);
    EXPECT_DOUBLE_EQ(g.frame().layout.gridSlots[2].width, 230);
    // What the views show follows the layout to the pixel.
    EXPECT_EQ(g.pinnedView()->horizontalHeader()->sectionSize(0), 40);
    // Both tables number the sections alike and hide those that the other one shows, so a section
    // number means the same column in either.
    EXPECT_FALSE(g.pinnedView()->isColumnHidden(1));
    EXPECT_TRUE(g.pinnedView()->isColumnHidden(2));
    EXPECT_TRUE(g.mainView()->isColumnHidden(1));
    const int pinnedWidth = g.pinnedView()->horizontalHeader()->sectionSize(0)
        + g.pinnedView()->horizontalHeader()->sectionSize(1);
    EXPECT_EQ(g.pinnedView()->width(), pinnedWidth);
    EXPECT_EQ(pinnedWidth + g.mainView()->horizontalHeader()->sectionSize(2), 500);
    EXPECT_EQ(g.pinnedView()->horizontalHeader()->height(), GridSize::header);
    EXPECT_EQ(g.mainView()->rowHeight(0), GridSize::row);

    // Narrower than the columns: nothing stretches; the names give up 20 of the room they leave
    // unused (measured on them), the amounts keep theirs, and the columns fit.
    g.resize(220, 400);
    // The columns ask for 40 + 100 + 100 = 240 and have 220, which is where the 20 comes from. The
    // pinned pair is then 40 + 80 = 120, still within 60 % of 220, which is 132.
    QApplication::processEvents();
    const double nameNeed = g.frame().needs.at(0);
    // A precondition on the font: names that needed 80 or more could not give up the full 20, and
    // the next check would fail for the wrong reason.
    ASSERT_LT(nameNeed, 80);
    EXPECT_DOUBLE_EQ(g.frame().layout.gridSlots[1].width, 80);
    EXPECT_DOUBLE_EQ(g.frame().layout.gridSlots[2].width, 100);
    EXPECT_EQ(g.frame().layout.pinned, 2);
    // Narrower still: the names keep what they need, the grid scrolls sideways and only the lead
    // column pins.
    g.resize(150, 400);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(g.frame().layout.gridSlots[1].width, nameNeed);
    EXPECT_EQ(g.frame().layout.pinned, 1);
    EXPECT_EQ(g.mainView()->horizontalHeader()->sectionSize(2), 100);
    EXPECT_EQ(g.pinnedView()->width(), 40);
}

TEST_F(DataGridTest, ColumnsTakeTheFullWidthWithRowsAsWithout)
{
    // The scrollbar lies over the grid: a grid with rows lays out and pins as an empty one does.
    struct Case {
        const char* name;
        double first, second;
        bool menu;
        int pinned;
        Qt::LayoutDirection direction;
    };
    // The widths of 295 are chosen to tip over if the bar took up room. With a bar 10 wide, 60 %
    // of the remaining 490 would be 294, and the first column would no longer pin.
    const Case cases[] = {
        { "stretched beside the lead column", 100, 100, true, 2, Qt::LeftToRight },
        // 295 is within 60 % of 500 but not of 500 less a scrollbar.
        { "pinned at the edge of 60 %", 295, 300, false, 1, Qt::LeftToRight },
        { "pinned at the edge of 60 %, right to left", 295, 300, false, 1, Qt::RightToLeft },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataGridSpec<Sale> s = spec({});
        s.columns[0].width = c.first;
        s.columns[1].width = c.second;
        if (c.menu)
            s.menu = [](const Sale&) { return QList<GridMenuEntry<Sale>> {}; };
        grid = std::make_unique<SaleGrid>(std::move(s));
        grid->setLayoutDirection(c.direction);
        grid->resize(500, 300);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        SaleGrid& g = *grid;
        // A copy, because the frame changes when the rows are set.
        const std::vector<int> empty = g.frame().sectionWidths;
        EXPECT_EQ(g.frame().layout.pinned, c.pinned);

        g.setRows(sales(300));
        QApplication::processEvents();
        // Without a visible bar the comparison with the empty grid would prove nothing.
        ASSERT_TRUE(g.verticalBar()->isVisible());
        EXPECT_EQ(g.frame().sectionWidths, empty);
        EXPECT_EQ(g.frame().layout.pinned, c.pinned);
        // Holds for the stretched case, where 100 + 100 leaves room to fill: 40 + 230 + 230 = 500.
        // The others ask for 595 and scroll sideways instead.
        if (c.second + c.first < 500) {
            int sum = 0;
            for (int w : g.frame().sectionWidths)
                sum += w;
            EXPECT_EQ(sum, 500);
        }

        // The bar stands at the end edge from the header down, over the grid rather than beside it.
        const bool rtl = c.direction == Qt::RightToLeft;
        const QRect bar = g.verticalBar()->geometry();
        // QRect::right() is the last pixel inside, so the outer edge is one further on.
        EXPECT_EQ(rtl ? bar.left() : bar.right() + 1, rtl ? 0 : 500);
        EXPECT_EQ(bar.top(), 0);
        EXPECT_TRUE(test::reachable(g.verticalBar())) << test::coveredBy(g.verticalBar()).toStdString();
    }
}

TEST_F(DataGridTest, TheLastColumnsNumbersStayClearOfTheScrollbar)
{
    for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        std::vector<Sale> rows = sales(300);
        rows[0].amount = 88888888;
        grid = std::make_unique<SaleGrid>(spec(std::move(rows)));
        grid->setLayoutDirection(direction);
        grid->resize(500, 300);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        QTableView* main = grid->mainView();
        ASSERT_TRUE(grid->verticalBar()->isVisible());
        // The ink of the first line's amount, in the grid's own coordinates.
        const QRect box = main->visualRect(main->model()->index(0, 1));
        const QImage image = main->viewport()->grab().toImage();
        // Taken near the top of the cell, above the digits, as the colour that counts as no ink.
        const QColor fill = image.pixelColor(box.center().x(), box.top() + 2);
        // Starting values the wrong way round: if no pixel differs from the fill, inkLeft stays
        // above inkRight and the ASSERT below fails instead of passing on an empty cell.
        int inkLeft = INT_MAX;
        int inkRight = INT_MIN;
        for (int x = box.left(); x <= box.right(); ++x) {
            // Leaves out 4 pixels at the top and bottom, so that drawing along the cell's edge is
            // not taken for digits.
            for (int y = box.top() + 4; y < box.bottom() - 4; ++y) {
                if (image.pixelColor(x, y) != fill) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
            }
        }
        ASSERT_LE(inkLeft, inkRight) << "the amount is drawn";
        // The ink was found in the viewport's coordinates, while the bar's geometry is in those of
        // the grid; they can be compared only after mapping.
        const QPoint left = main->viewport()->mapTo(grid.get(), QPoint(inkLeft, 0));
        const QPoint right = main->viewport()->mapTo(grid.get(), QPoint(inkRight, 0));
        const QRect bar = grid->verticalBar()->geometry();
        if (direction == Qt::RightToLeft)
            EXPECT_GT(left.x(), bar.right());
        else
            EXPECT_LT(right.x(), bar.left());
    }
}

TEST_F(DataGridTest, HeaderTapsSortNumbersDescendingFirstAndTextIgnoringCase)
{
    std::vector<Sale> rows { { "beta", 5, "" }, { "Alpha", 50, "" }, { "gamma", 7, "" } };
    SaleGrid& g = show(spec(rows), QSize(800, 400));
    // No lead column: the name column is pinned, the amount column scrolls.
    QHeaderView* names = g.pinnedView()->horizontalHeader();
    QHeaderView* amounts = g.mainView()->horizontalHeader();
    // Clicks 10 pixels into the section at half the header's height. The position comes from the
    // header, so a section that is not at the left edge is hit too.
    auto tap = [](QHeaderView* header, int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + 10, GridSize::header / 2));
    };
    // A first tap on numbers puts the largest on top, 50, 7, 5, and a second one turns that round.
    // Text starts the other way, from A, and moving to another column begins with that column's
    // own first direction.
    tap(amounts, 1);
    EXPECT_EQ(shownNames(), (std::vector<QString> { "Alpha", "gamma", "beta" }));
    tap(amounts, 1);
    EXPECT_EQ(shownNames(), (std::vector<QString> { "beta", "gamma", "Alpha" }));
    tap(names, 0);
    EXPECT_EQ(shownNames(), (std::vector<QString> { "Alpha", "beta", "gamma" }));
    tap(names, 0);
    EXPECT_EQ(shownNames(), (std::vector<QString> { "gamma", "beta", "Alpha" }));
    EXPECT_EQ(g.rows()[0].name, "beta") << "the caller's rows stay in their order";

    // New columns without the sort column leave the rows unsorted.
    g.sortBy(1);
    // The sort was on column 1 and a single column is left, so the rows must fall back to the
    // caller's order.
    g.setColumns({ GridCol<Sale>::text(
        QStringLiteral("Name"), [](const Sale& r) { return r.name; }, 100) });
    EXPECT_EQ(shownNames(), (std::vector<QString> { "beta", "Alpha", "gamma" }));
}

TEST_F(DataGridTest, AnUnsortableGridIgnoresHeaderTaps)
{
    DataGridSpec<Sale> s = spec({ { "b", 1, "" }, { "a", 2, "" } });
    s.sortable = false;
    SaleGrid& g = show(std::move(s), QSize(800, 400));
    QHeaderView* header = g.pinnedView()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(10, 20));
    EXPECT_FALSE(g.frame().sort.column);
    EXPECT_EQ(shownNames(), (std::vector<QString> { "b", "a" }));
}

TEST_F(DataGridTest, GroupsStartCollapsedAboveSixtyRowsAndKeepTheirFoldsAfterNewRows)
{
    struct Case {
        int rows, groups;
        bool collapsed;
    };
    // Starting collapsed takes both more than 60 rows and more than one group: 61 rows in 2 groups
    // show 2 lines, 60 rows show 60 + 2 = 62, and 200 rows in one group show 201.
    for (const Case c : { Case { 61, 2, true }, Case { 60, 2, false }, Case { 200, 1, false } }) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows in " << c.groups << " groups");
        DataGridSpec<Sale> s = spec(sales(c.rows, c.groups));
        s.groupBy = [](const Sale& r) { return r.shop; };
        SaleGrid& g = show(std::move(s));
        const size_t lines = c.collapsed ? size_t(c.groups) : size_t(c.rows + c.groups);
        EXPECT_EQ(g.frame().entries.size(), lines);
        EXPECT_EQ(g.mainView()->model()->rowCount(), int(lines));
    }

    DataGridSpec<Sale> s = spec(sales(61));
    s.groupBy = [](const Sale& r) { return r.shop; };
    SaleGrid& g = show(std::move(s));
    // A collapsed group still counts all its rows, and its numeric columns show their subtotal.
    QAbstractItemModel* model = g.mainView()->model();
    // Rows 0 to 60 alternate between the shops, so shop 0 has the 31 even ones and shop 1 the 30
    // odd ones. The even amounts 0 + 2 + ... + 60 make 930.
    EXPECT_EQ(model->index(0, 1).data().toString(), "shop 0  (31)");
    EXPECT_EQ(model->index(0, 2).data().toString(), "930.00");
    EXPECT_EQ(model->index(1, 1).data().toString(), "shop 1  (30)");

    // A tap on a group row opens it.
    QTest::mouseClick(g.pinnedView()->viewport(), Qt::LeftButton, {}, cellCentre(g.pinnedView(), 1, 1));
    EXPECT_EQ(g.frame().entries.size(), 2u + 30u);
    // New rows keep the folds as the user left them.
    g.setRows(sales(100));
    // 100 rows in 2 groups would start collapsed in a new grid, so an open shop 1 shows that the
    // folds were kept by key and not worked out afresh.
    EXPECT_TRUE(g.frame().folds.isCollapsed("shop 0"));
    EXPECT_FALSE(g.frame().folds.isCollapsed("shop 1"));
    // One of the two groups is collapsed, which makes the first toggle expand: 100 rows and 2
    // group rows. With both open, the next toggle collapses them.
    g.toggleAllGroups();
    EXPECT_EQ(g.frame().entries.size(), 102u) << "some collapsed: expand all";
    g.toggleAllGroups();
    EXPECT_EQ(g.frame().entries.size(), 2u);
}

TEST_F(DataGridTest, SortedGroupsKeepTheirOrderAndSortInside)
{
    // Y comes first in the rows although X comes first in the alphabet, so group order by
    // appearance can be told from order by key. Inside, the amounts fall: 2, 1 in Y and 4, 3 in X.
    DataGridSpec<Sale> s = spec({ { "a", 1, "Y" }, { "b", 3, "X" }, { "c", 2, "Y" }, { "d", 4, "X" } });
    s.groupBy = [](const Sale& r) { return r.shop; };
    SaleGrid& g = show(std::move(s), QSize(800, 400));
    g.sortBy(1);
    EXPECT_EQ(shownNames(), (std::vector<QString> { "[Y]", "c", "a", "[X]", "d", "b" }));
}

TEST_F(DataGridTest, ZebraStripesCountDataRowsOnlyAndHoverLightsBothParts)
{
    const quv::QuvColorScheme& scheme = quv::tavloTheme().scheme;
    ASSERT_NE(scheme.surface, scheme.surfaceContainerLow) << "stripes need two colours";
    DataGridSpec<Sale> s
        = spec({ { "a", 1, "X" }, { "b", 2, "X" }, { "c", 3, "X" }, { "d", 4, "Y" }, { "e", 5, "Y" } });
    s.groupBy = [](const Sale& r) { return r.shop; };
    SaleGrid& g = show(std::move(s), QSize(800, 400));
    // Lines: [X] a b c [Y] d e. Data rows 0..4: even on the surface, odd on the low container.
    QTableView* main = g.mainView();
    EXPECT_EQ(fillAt(main, 1, 2), scheme.surface);
    EXPECT_EQ(fillAt(main, 2, 2), scheme.surfaceContainerLow);
    EXPECT_EQ(fillAt(main, 3, 2), scheme.surface);
    EXPECT_EQ(fillAt(main, 5, 2), scheme.surfaceContainerLow) << "the group row does not shift the stripes";
    EXPECT_EQ(fillAt(main, 6, 2), scheme.surface);

    // The pointer over the pinned part lights the row in the scrolling part too.
    QTest::mouseMove(g.pinnedView()->viewport(), cellCentre(g.pinnedView(), 2, 1));
    // The hovered value is the data row, 1 for b, and not its line, 2. The fallback of -1 makes a
    // missing hover fail the check instead of reading an empty optional.
    ASSERT_EQ(g.frame().hovered.value_or(-1), 1);
    EXPECT_NE(fillAt(main, 2, 2), scheme.surfaceContainerLow);
    EXPECT_EQ(fillAt(main, 2, 2), fillAt(g.pinnedView(), 2, 1));
    // Over a group row nothing is lit.
    QTest::mouseMove(g.pinnedView()->viewport(), cellCentre(g.pinnedView(), 4, 1));
    EXPECT_FALSE(g.frame().hovered);
}

TEST_F(DataGridTest, ScrollingEitherPartMovesTheOther)
{
    DataGridSpec<Sale> s = spec(sales(300));
    s.menu = [](const Sale&) { return QList<GridMenuEntry<Sale>> {}; };
    SaleGrid& g = show(std::move(s), QSize(500, 300));
    QScrollBar* pinned = g.pinnedView()->verticalScrollBar();
    QScrollBar* main = g.mainView()->verticalScrollBar();
    // The two bars pass the same value to each other, which keeps the rows level only while their
    // ranges are equal.
    ASSERT_EQ(pinned->maximum(), main->maximum()) << "both bodies are equally tall";
    // A scrollbar clamps a value beyond its maximum, so the position 2000 set below has to be
    // within reach.
    ASSERT_GT(main->maximum(), 2000);

    pinned->setValue(1234);
    EXPECT_EQ(main->value(), 1234);
    main->setValue(2000);
    EXPECT_EQ(pinned->value(), 2000);
    EXPECT_EQ(g.verticalBar()->value(), 2000) << "the grid's scrollbar is the scrolling part's position";
    g.verticalBar()->setValue(400);
    EXPECT_EQ(pinned->value(), 400);

    // The wheel over the pinned part.
    const QPoint at = g.pinnedView()->viewport()->rect().center();
    // An angle of -120 is one notch of a common wheel, turned down. sendEvent() delivers it before
    // returning, so the bars can be read straight away.
    QWheelEvent wheel(at, g.pinnedView()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(g.pinnedView()->viewport(), &wheel);
    EXPECT_GT(pinned->value(), 400);
    EXPECT_EQ(main->value(), pinned->value());
    EXPECT_EQ(g.pinnedView()->rowAt(10), g.mainView()->rowAt(10)) << "the same rows side by side";
}

TEST_F(DataGridTest, RowMenuOpensOnRightClickTheButtonAndALongPress)
{
    std::vector<QString> done;
    DataGridSpec<Sale> s = spec(sales(5));
    // The menu is made per row, and item 3 gets an empty one to show that such a row opens
    // nothing. The actions write into `done`, so the order in which they ran can be read at the
    // end.
    s.menu = [&done](const Sale& r) {
        QList<GridMenuEntry<Sale>> entries;
        if (r.name == "item 3")
            return entries;
        entries.append(
            { 0xE3C9, QStringLiteral("Edit"), [&done](const Sale& x) { done.push_back("edit " + x.name); } });
        entries.append({ 0xE872, QStringLiteral("Delete"),
            [&done](const Sale& x) { done.push_back("delete " + x.name); } });
        return entries;
    };
    SaleGrid& g = show(std::move(s));
    QTableView* main = g.mainView();

    QTest::mouseClick(main->viewport(), Qt::RightButton, {}, cellCentre(main, 1, 2));
    QMenu* menu = g.rowMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Edit");
    EXPECT_EQ(menu->actions()[1]->text(), "Delete");
    menu->actions()[1]->trigger();
    menu->close();
    EXPECT_TRUE(done.empty()) << "the action waits until the menu has closed";
    // The chosen action is left to the event loop after the menu closes, so the events have to run
    // before `done` is read.
    QApplication::processEvents();
    EXPECT_EQ(done, (std::vector<QString> { "delete item 1" }));
    EXPECT_TRUE(tapped.empty()) << "a right click is no tap";

    // A row whose menu is empty opens nothing.
    QApplication::processEvents();
    QTest::mouseClick(main->viewport(), Qt::RightButton, {}, cellCentre(main, 3, 2));
    // Also shows that the menu of the first click is no longer reported as the open one.
    EXPECT_FALSE(g.rowMenu());
    // Called directly, which spares the test from holding the button down for a real delay.
    g.longPress(main, cellCentre(main, 3, 2));
    EXPECT_FALSE(g.rowMenu());

    // The lead column's button and a long press.
    QTest::mouseClick(g.pinnedView()->viewport(), Qt::LeftButton, {}, cellCentre(g.pinnedView(), 4, 0));
    // The click was a plain left one, but on the lead column, so it opens the menu and must not
    // reach onTap.
    ASSERT_TRUE(g.rowMenu());
    g.rowMenu()->actions()[0]->trigger();
    g.rowMenu()->close();
    QApplication::processEvents();
    g.longPress(main, cellCentre(main, 0, 2));
    ASSERT_TRUE(g.rowMenu());
    g.rowMenu()->actions()[0]->trigger();
    g.rowMenu()->close();
    QApplication::processEvents();
    EXPECT_EQ(done, (std::vector<QString> { "delete item 1", "edit item 4", "edit item 0" }));
    EXPECT_TRUE(tapped.empty());

    // A plain tap on a cell runs onTap.
    QTest::mouseClick(main->viewport(), Qt::LeftButton, {}, cellCentre(main, 2, 2));
    EXPECT_EQ(tapped, (std::vector<QString> { "item 2" }));
}

TEST_F(DataGridTest, AnEmptyGridShowsItsTextOnceWithTotalsOfNoRowsAndNoScrollbar)
{
    SaleGrid& g = show(spec({}));
    EXPECT_TRUE(g.emptyLabel()->isVisible());
    EXPECT_EQ(g.emptyLabel()->text(), "Nothing found");
    EXPECT_TRUE(g.mainView()->isAncestorOf(g.emptyLabel())) << "in the scrolling part";
    EXPECT_FALSE(g.verticalBar()->isVisible());
    // One footer per data column, empty for a column without a sum. The sum of no rows is written
    // as a number, "0.00", and two rows then give 0 + 1 = "1.00".
    EXPECT_EQ(g.frame().footers, (QStringList { "", "0.00" }));

    g.setRows(sales(2));
    EXPECT_FALSE(g.emptyLabel()->isVisible());
    // Two rows are enough for the bar to show; it is hidden for a grid without rows.
    EXPECT_TRUE(g.verticalBar()->isVisible());
    EXPECT_EQ(g.frame().footers, (QStringList { "", "1.00" }));
}

TEST_F(DataGridTest, RightToLeftPutsThePinnedPartOnTheRight)
{
    DataGridSpec<Sale> s = spec(sales(3));
    s.menu = [](const Sale&) { return QList<GridMenuEntry<Sale>> {}; };
    grid = std::make_unique<SaleGrid>(std::move(s));
    grid->setLayoutDirection(Qt::RightToLeft);
    grid->resize(500, 300);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    // The view's geometry is relative to its own parent, so the parent's position is added to
    // compare it with the side area and the window's edge.
    const QRect pinned = grid->pinnedView()->geometry().translated(grid->pinnedView()->parentWidget()->pos());
    const QRect side = grid->sideArea()->geometry();
    EXPECT_GT(pinned.left(), side.left());
    EXPECT_EQ(pinned.right() + 1, 500);
    // The lead column sits at the right edge of the pinned part.
    EXPECT_GT(grid->pinnedView()->columnViewportPosition(0), grid->pinnedView()->columnViewportPosition(1));
}

} // namespace tavlo
