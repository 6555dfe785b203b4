/*
 * Drives the inventory report page against a database the tests fill, covering its filters,
 * figures, layout and late answers. Tests seed items and moves, then open() pushes the page for
 * May 2024 and settle() turns the event loop until the rows are in and the controls exist.
 * Changing the period, price, group, item or store asks the database again and needs another
 * settle(); the switches for empty rows and the first balance act at once on the loaded rows.
 * holdWorker() and releaseWorker() keep answers back, so that a test can look at or change the
 * page in between. A derived fixture repeats the layout checks at given window sizes in English
 * and Arabic.
 */
#include "ui/reports/report_data.h"

#include "support/screen_input.h"
#include "ui/grid/grid_on_screen.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/core/format.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/ui/controls/store_widgets.h"
#include "tavlo/ui/fold.h"
#include "tavlo/ui/reports/inventory_page.h"
#include "tavlo/ui/reports/movements_page.h"
#include "tavlo/ui/reports/report_item_field.h"
#include "tavlo/ui/tiles/group_chips.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace tavlo::test {

namespace {

using InvRow = db::InventoryRow;

class InventoryPageTest : public ReportDataTest {
protected:
    const QDateTime from = at(2024, 5, 1, 0);
    const QDateTime to = at(2024, 5, 31);

    InventoryReportPage* open()
    {
        // The page starts on the current month, so the period is set to the fixture's May before
        // anything is read.
        auto* page = push(new InventoryReportPage(nav));
        page->setPeriod(from, to);
        settle(page);
        return page;
    }
    // The rows are in and the parts made after the first show are there and laid out.
    static void settle(InventoryReportPage* page)
    {
        // Both conditions are needed, as rows and controls arrive independently of each other. A
        // failure here returns from settle() only; the calling test runs on.
        ASSERT_TRUE(spinUntil([&] { return !page->busy && page->partsMade(); }));
    }
    // Position among the columns now in the grid, or -1. It changes when the first balance is
    // hidden, so callers look it up afresh and don't keep it.
    static int column(InventoryReportPage* page, const char* title)
    {
        const auto& cols = page->grid()->columns();
        for (size_t i = 0; i < cols.size(); ++i) {
            if (cols[i].title == QLatin1String(title))
                return int(i);
        }
        return -1;
    }
    // Text of one cell, taken from the first row with that name. A missing column or row comes
    // back as a marker text, so a failed comparison tells which of the two was absent.
    static QString cell(InventoryReportPage* page, const QString& name, const char* title)
    {
        const int c = column(page, title);
        if (c < 0)
            return QStringLiteral("<no column>");
        for (const InvRow& r : page->grid()->rows()) {
            if (r.item.aNa == name)
                return page->grid()->columns()[size_t(c)].cellText(r);
        }
        return QStringLiteral("<no row>");
    }
    // The footer is worked out here from the grid's own rows, so hidden items don't count. A
    // column without a footer function gives an empty string. The title has to be among the
    // current columns.
    static QString footer(InventoryReportPage* page, const char* title)
    {
        const int c = column(page, title);
        const auto& col = page->grid()->columns()[size_t(c)];
        return col.footer ? col.footer(page->grid()->rows()) : QString();
    }
    // Names in the order of the grid's row data, which is not the order on screen once the grid is
    // sorted or grouped.
    static QStringList names(InventoryReportPage* page)
    {
        QStringList out;
        for (const InvRow& r : page->grid()->rows())
            out.append(r.item.aNa);
        return out;
    }
};

TEST_F(InventoryPageTest, BusyUntilTheFirstAnswerThenNothingFound)
{
    // With the worker held no answer can arrive, so the busy state lasts long enough to be looked
    // at.
    holdWorker();
    auto* page = push(new InventoryReportPage(nav));
    spinFor(20);
    EXPECT_TRUE(page->busy);
    EXPECT_TRUE(page->progress()->isVisibleTo(page));
    EXPECT_TRUE(page->grid()->emptyLabel()->isHidden()) << "no Nothing found while busy";
    releaseWorker();
    settle(page);
    EXPECT_FALSE(page->progress()->isVisibleTo(page));
    EXPECT_EQ(page->grid()->emptyLabel()->text(), QStringLiteral("Nothing found"));
    // Without a period from the test the page starts at midnight on the first day of the current
    // month.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(page->from, QDate(today.year(), today.month(), 1).startOfDay());
    EXPECT_EQ(page->priceKind, 1);
    EXPECT_EQ(page->group, 0);
}

TEST_F(InventoryPageTest, HideRuleColumnsAndFootersOverTheShownRows)
{
    const qint64 still = addItem(QStringLiteral("still"));
    const qint64 sold = addItem(QStringLiteral("sold"), 5);
    const qint64 bought = addItem(QStringLiteral("bought"));
    const qint64 minus = addItem(QStringLiteral("minus"));
    addMove(QStringLiteral("d1"), 22, sold, -5, at(2024, 5, 3));
    // Before the period starts on 1 May, so these 4 pieces belong to the previous balance and not
    // to In.
    addMove(QStringLiteral("d2"), 20, bought, 4, at(2024, 4, 20));
    addMove(QStringLiteral("d3"), 20, bought, 2, at(2024, 5, 10));
    addMove(QStringLiteral("d4"), 22, minus, -3, at(2024, 5, 11));
    Q_UNUSED(still);
    InventoryReportPage* page = open();

    // Eleven columns with the first balance; an item without opening or moves is hidden, the one
    // whose opening of 5 went out stays with balance 0.
    EXPECT_EQ(page->grid()->columns().size(), 11u);
    EXPECT_EQ(names(page), (QStringList { "sold", "bought", "minus" }));
    struct Case {
        const char* item;
        const char* column;
        QString text;
    };
    // Sold: 5 opening less 5 out leaves 0. Bought: 4 from April plus 2 in May makes 6. Minus: 3
    // out of nothing leaves -3. Absent amounts show as empty text, but a balance of zero shows as
    // 0.
    const Case cases[] = {
        { "sold", "First balance", "5" },
        { "sold", "Previous balance", "" },
        { "sold", "Out", "5" },
        { "sold", "Balance", "0" },
        { "bought", "First balance", "" },
        { "bought", "Previous balance", "4" },
        { "bought", "In", "2" },
        { "bought", "Balance", "6" },
        { "minus", "Balance", "-3" },
        { "minus", "No.", QString::number(minus) },
        { "minus", "Barcode", "C-minus" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(cell(page, QString::fromUtf8(c.item), c.column), c.text) << c.item << " " << c.column;

    const quv::QuvColorScheme& scheme = quv::tavloTheme().scheme;
    // Gives std::nullopt for a missing row, for a column without a colour rule and for a rule that
    // picks no colour.
    const auto colourOf = [&](const char* item, const char* title) {
        const auto& col = page->grid()->columns()[size_t(column(page, title))];
        for (const InvRow& r : page->grid()->rows()) {
            if (r.item.aNa == QLatin1String(item))
                return col.color ? col.color(r, scheme) : std::optional<QColor>();
        }
        return std::optional<QColor>();
    };
    // The error colour marks a balance below zero; the 6 of the next line keeps the default text
    // colour.
    EXPECT_EQ(colourOf("minus", "Balance"), scheme.error);
    EXPECT_EQ(colourOf("bought", "Balance"), std::nullopt);
    EXPECT_EQ(colourOf("bought", "In"), QColor(0x38, 0x8E, 0x3C));
    EXPECT_EQ(colourOf("sold", "Out"), scheme.error);

    EXPECT_EQ(footer(page, "Name"), QStringLiteral("Total (3)")) << "the shown rows, not the loaded four";
    // The hidden item stays in the page's own rows, which is why the chip below can bring it back
    // without a query.
    EXPECT_EQ(page->rows->size(), 4u);

    // Hiding the first balance only hides its column.
    page->firstChip()->click();
    EXPECT_FALSE(page->showFirst);
    EXPECT_EQ(page->grid()->columns().size(), 10u);
    // The column is gone from the grid, not merely made invisible.
    EXPECT_EQ(column(page, "First balance"), -1);
    EXPECT_EQ(names(page), (QStringList { "sold", "bought", "minus" }));
    EXPECT_EQ(cell(page, QStringLiteral("bought"), "Balance"), QStringLiteral("6"));

    page->emptyChip()->click();
    EXPECT_TRUE(page->showEmpty);
    // The item without stock returns to its place at the front, not to the end of the list.
    EXPECT_EQ(names(page), (QStringList { "still", "sold", "bought", "minus" }));
    EXPECT_EQ(footer(page, "Name"), QStringLiteral("Total (4)"));
    // Both loads come from open(); neither chip adds a third.
    EXPECT_EQ(page->loads(), 2u) << "the switches change what shows, not what is asked";
}

TEST_F(InventoryPageTest, TotalFooterSumsTheShownRowsAtTheChosenPrice)
{
    // Opening stock of 2 for the first item and none for the second. The four price kinds are not
    // alike in the table, so a wrong choice of price shows in the figures.
    const qint64 a = addItem(QStringLiteral("a"), 2);
    const qint64 b = addItem(QStringLiteral("b"));
    exec(QStringLiteral(
             "INSERT INTO tblMatPrices (MID, Price1, Price3, Price4) VALUES (?, 3, 4, 10), (?, 3, 4, 20)"),
        { a, b }, { QStringLiteral("tblMatPrices") });
    InventoryReportPage* page = open();
    page->priceField()->setCurrentIndex(page->priceField()->findData(4));
    // QComboBox emits activated only when a user picks an entry, not on setCurrentIndex(), so the
    // signal is sent by hand.
    emit page->priceField()->activated(page->priceField()->findData(4));
    settle(page);
    EXPECT_EQ(page->priceKind, 4);
    EXPECT_EQ(names(page), QStringList { "a" });
    EXPECT_EQ(cell(page, QStringLiteral("a"), "Price"), QStringLiteral("10.00"));
    // 2 pieces at 10.00 make 20.00.
    EXPECT_EQ(footer(page, "Total"), QStringLiteral("20.00")) << "b, with no balance, is hidden";
    page->setShowEmpty(true);
    // The second item now counts too, but 0 pieces at 20.00 add nothing.
    EXPECT_EQ(footer(page, "Total"), QStringLiteral("20.00"));
    EXPECT_EQ(cell(page, QStringLiteral("b"), "Price"), QStringLiteral("20.00"));
    // The exported table follows the switch as well: it has both rows now that empty items are
    // shown.
    EXPECT_EQ(page->_table().rows.size(), 2);
}

TEST_F(InventoryPageTest, GroupsUnlessOneGroupOrAnItemIsChosenAndTheItemForcesGroupZero)
{
    const qint64 drinks = addGroup(QStringLiteral("Drinks"));
    // One item in a group and one outside make two groups in the grid, the second for items that
    // have none.
    const qint64 tea = addItem(QStringLiteral("tea"), 1, drinks);
    addItem(QStringLiteral("loose"), 1);
    InventoryReportPage* page = open();
    ASSERT_TRUE(page->_grouped());
    EXPECT_TRUE(page->grid()->grouped());
    EXPECT_EQ(page->grid()->frame().groups.size(), 2u);
    ASSERT_NE(page->groupChips(), nullptr);

    // With a single group chosen, headings would say nothing new, so the grid goes flat.
    page->setGroup(drinks);
    settle(page);
    EXPECT_FALSE(page->grid()->grouped());
    EXPECT_EQ(names(page), QStringList { "tea" });
    EXPECT_EQ(
        page->_summary(), Fmt::date(from) + " - " + Fmt::date(to) + "  \u00B7  Cost price  \u00B7  Drinks");

    // -1 asks for the items without a group, whereas 0 puts no limit on the group.
    page->setGroup(-1);
    settle(page);
    EXPECT_EQ(names(page), QStringList { "loose" });
    EXPECT_TRUE(page->_summary().endsWith(QStringLiteral("  \u00B7  No group")));

    // The item is asked with group 0 whatever group was selected, and the chips go.
    page->setItem(await(database->catalogue().itemById(tea)));
    settle(page);
    EXPECT_EQ(page->group, -1) << "the filter is kept for later";
    // Tea belongs to Drinks and would be missing if the kept filter of -1 were applied along with
    // the item.
    EXPECT_EQ(names(page), QStringList { "tea" });
    EXPECT_EQ(page->groupChips(), nullptr);
    EXPECT_FALSE(page->grid()->grouped());
    EXPECT_TRUE(page->itemField()->clearShown());
    EXPECT_FALSE(page->_summary().contains(QStringLiteral("No group")));

    page->setItem(std::nullopt);
    settle(page);
    EXPECT_EQ(names(page), QStringList { "loose" }) << "the earlier group filter is back";
    ASSERT_NE(page->groupChips(), nullptr);
    // The chips are made anew after the item is cleared and have to take up the kept selection.
    EXPECT_EQ(page->groupChips()->selected(), -1);
}

// The filters' controls and the grid are made after the first show, a step a frame; the rows may
// come before or after them. Either way the grid shows the same lines, in the same order, with
// the same totals, and sorts as before.
TEST_F(InventoryPageTest, RowsComingBeforeOrAfterTheGridIsMadeShowTheSame)
{
    // By the end of May sold has 5 - 2 = 3 pieces and bought has 4, so sorting by balance swaps
    // the two. The item still has neither stock nor moves and stays hidden until empty rows are
    // shown.
    const qint64 sold = addItem(QStringLiteral("sold"), 5);
    const qint64 bought = addItem(QStringLiteral("bought"));
    addItem(QStringLiteral("still"));
    addMove(QStringLiteral("d1"), 22, sold, -2, at(2024, 5, 3));
    addMove(QStringLiteral("d2"), 20, bought, 4, at(2024, 5, 10));
    // Goes through the frame's entries, each of which points at a row by index. That gives the
    // order on screen, while rows() keeps its own order through a sort.
    const auto shownNames = [](InventoryReportPage* page) {
        QStringList out;
        for (const GridEntry& e : page->grid()->frame().entries)
            out.append(page->grid()->rows()[size_t(e.row)].item.aNa);
        return out;
    };
    for (const bool rowsFirst : { true, false }) {
        SCOPED_TRACE(rowsFirst ? "rows first" : "grid first");
        InventoryReportPage* page = nullptr;
        if (rowsFirst) {
            // Not on screen yet: the read runs, the parts wait for the first show.
            nav->hide();
            page = push(new InventoryReportPage(nav));
            page->setPeriod(from, to);
            // settle() would not do here: it also waits for the parts, and those can't be made
            // while the page is hidden.
            ASSERT_TRUE(spinUntil([&] { return !page->busy; }));
            ASSERT_FALSE(page->partsMade());
            nav->show();
        } else {
            // The rows are held back, so the grid is sure to be made first.
            holdWorker();
            page = push(new InventoryReportPage(nav));
            page->setPeriod(from, to);
        }
        ASSERT_TRUE(spinUntil([&] { return page->partsMade(); }));
        if (rowsFirst) {
            EXPECT_EQ(page->loads(), 1u) << "the first show after a load reads nothing again";
        }
        if (!rowsFirst) {
            EXPECT_TRUE(page->busy);
            // The grid exists by now but has no lines, because the held answer has not reached it.
            EXPECT_TRUE(page->grid()->frame().entries.empty());
            releaseWorker();
            settle(page);
        }
        EXPECT_TRUE(page->grid()->isVisible());
        EXPECT_TRUE(page->rangeBar()->isVisible());
        EXPECT_EQ(page->rangeBar()->from(), from);
        EXPECT_EQ(page->priceField()->currentData().toInt(), 1);
        EXPECT_EQ(shownNames(page), (QStringList { "sold", "bought" }));
        EXPECT_EQ(page->grid()->mainView()->model()->rowCount(), 2);
        // Read from the frame and not through footer(), to check the text the grid has worked out
        // for itself.
        EXPECT_EQ(page->grid()->frame().footers.value(column(page, "Name")), QStringLiteral("Total (2)"));
        EXPECT_EQ(cell(page, QStringLiteral("sold"), "Balance"), QStringLiteral("3"));
        page->grid()->sortBy(column(page, "Balance"));
        EXPECT_EQ(shownNames(page), (QStringList { "bought", "sold" })) << "a number sorts largest first";

        // Nothing hidden: the grid shows the loaded rows themselves, not a copy.
        page->setShowEmpty(true);
        // Comparing addresses proves the sharing. While items are hidden the grid needs a shorter
        // list of its own.
        EXPECT_EQ(&page->grid()->rows(), page->rows.get());
        EXPECT_EQ(page->grid()->frame().footers.value(column(page, "Name")), QStringLiteral("Total (3)"));
        nav->pop();
        // The page may be deleted during this wait, so its pointer is only compared and not
        // followed.
        spinUntil([&] { return nav->top() != page; });
    }
}

TEST_F(InventoryPageTest, APageClosedBeforeItsPartsOrItsRowsCameIsLeftAlone)
{
    addItem(QStringLiteral("a"), 1);
    holdWorker();
    // QPointer turns null when the page is destroyed, so the test can tell that it is really gone
    // before the answers are let through.
    QPointer<InventoryReportPage> page = push(new InventoryReportPage(nav));
    nav->pop();
    // Let go at the next turn of an event loop; the test runs none.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(page.isNull());
    releaseWorker();
    // The worker answers in order: once this is in, the gone page's reads have been answered.
    await(database->catalogue().groupsList());
    // Delivers what is still queued from those answers. There is nothing left to compare: the test
    // passes if no late answer touches the deleted page.
    QApplication::processEvents();
}

// On a shown window of the size of a small shop screen, in both languages.
class InventorySpaceTest : public InventoryPageTest {
protected:
    // Language, direction and size are set before the page is made, so it is built and laid out
    // for them from the start.
    InventoryReportPage* openAt(QSize size, const char* locale)
    {
        const bool arabic = QLatin1String(locale) == QLatin1String("ar");
        settings->setLocale(QString::fromLatin1(locale));
        root()->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        root()->resize(size);
        nav->setGeometry(root()->rect());
        InventoryReportPage* page = open();
        // Positions can be trusted only once the window is on screen and the pending layout events
        // have run.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(root()));
        QApplication::processEvents();
        return page;
    }
    void TearDown() override
    {
        // Put back before the base class cleans up, so a right-to-left run doesn't leave its
        // direction behind.
        root()->setLayoutDirection(Qt::LeftToRight);
        InventoryPageTest::TearDown();
    }
    // column() compares Latin-1 titles and can't find an Arabic one, so the title is chosen here
    // by language.
    static int balanceColumn(InventoryReportPage* page, bool arabic)
    {
        const QString title = arabic ? QStringLiteral("الرصيد") : QStringLiteral("Balance");
        const auto& cols = page->grid()->columns();
        for (size_t i = 0; i < cols.size(); ++i) {
            if (cols[i].title == title)
                return int(i);
        }
        return -1;
    }
    void addStock()
    {
        // Thirty rows are enough to need the vertical bar, and long figures widen the columns: the
        // first item ends with 12345.5 + 1000 = 13345.5 pieces. No item has a group, so the grid
        // stays flat unless a test adds one.
        for (int i = 0; i < 30; ++i) {
            const qint64 mid = addItem(QStringLiteral("item %1").arg(i), 12345.5 + i);
            addMove(QStringLiteral("in %1").arg(i), 20, mid, 1000, at(2024, 5, 3));
        }
    }
};

TEST_F(InventorySpaceTest, TheBalanceColumnIsWhollyInViewAt1024By768)
{
    addStock();
    // The second pass pushes a new page on top of the first, since a page takes its language when
    // it is made.
    for (const char* locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        InventoryReportPage* page = openAt(QSize(1024, 768), locale);
        ASSERT_FALSE(page->grid()->grouped());
        // The bar takes width from the columns. Without it the check would pass with more room
        // than a full list leaves.
        ASSERT_TRUE(page->grid()->verticalBar()->isVisible());
        const int balance = balanceColumn(page, QLatin1String(locale) == QLatin1String("ar"));
        ASSERT_GE(balance, 0);
        const GridColumnOnScreen shown = gridColumnOnScreen(*page->grid(), balance);
        EXPECT_TRUE(shown.wholly()) << "the balance column spans " << shown.column.left() << ".."
                                    << shown.column.right() << ", the view " << shown.view.left() << ".."
                                    << shown.view.right();
    }
}

TEST_F(InventorySpaceTest, GroupedTheBalanceColumnComesWhollyIntoViewBySideScrolling)
{
    // The lead column of the groups makes the columns wider than 1024: the grid scrolls sideways.
    const qint64 drinks = addGroup(QStringLiteral("Drinks"));
    // A single item in a group is enough to make the whole grid grouped.
    addItem(QStringLiteral("tea"), 1, drinks);
    addStock();
    for (const char* locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        InventoryReportPage* page = openAt(QSize(1024, 768), locale);
        ASSERT_TRUE(page->grid()->grouped());
        const int balance = balanceColumn(page, QLatin1String(locale) == QLatin1String("ar"));
        QScrollBar* side = page->grid()->sideArea()->horizontalScrollBar();
        // The far end of the scroll range has to bring the balance into view in both reading
        // directions.
        side->setValue(side->maximum());
        // Lets the scrolled contents move before their position is measured.
        QApplication::processEvents();
        const GridColumnOnScreen shown = gridColumnOnScreen(*page->grid(), balance);
        EXPECT_TRUE(shown.wholly()) << "the balance column spans " << shown.column.left() << ".."
                                    << shown.column.right() << ", the view " << shown.view.left() << ".."
                                    << shown.view.right();
    }
}

TEST_F(InventorySpaceTest, AtTheProgramsWindowSizeTheFiltersFoldToTheirOneLineSummary)
{
    addStock();
    for (const char* locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        InventoryReportPage* page = openAt(QSize(1280, 720), locale);
        FoldSection* filters = page->filters();
        ASSERT_TRUE(filters->shownOpen());
        // Makes sure there is height to win; otherwise the later check of the gap would prove
        // nothing.
        ASSERT_GT(filters->bodyWidgets().first()->height(), 32) << "the filters open take room";
        ASSERT_TRUE(clickAt(filters->header()));
        // The section can count as closed while it is still sliding, so the end of the animation
        // is awaited as well.
        ASSERT_TRUE(spinUntil([&] { return !filters->shownOpen() && !filters->animating(); }));
        QApplication::processEvents();
        auto* summary = filters->findChild<QLabel*>(QStringLiteral("foldSubtitle"));
        ASSERT_NE(summary, nullptr);
        EXPECT_TRUE(summary->isVisible());
        EXPECT_EQ(summary->text(), page->_summary());
        // One line, whole: the summary is as wide as its text and one line high.
        const QFontMetrics metrics(summary->font());
        EXPECT_GE(summary->contentsRect().width(), metrics.horizontalAdvance(page->_summary()));
        // Text wrapped onto a second line would need at least two line spacings.
        EXPECT_LT(summary->height(), 2 * metrics.lineSpacing());
        for (QWidget* w : filters->bodyWidgets())
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        // The grid moves up under the folded heading: the room the filters gave up is the grid's.
        const auto gap = [&] {
            const int headerBottom
                = filters->header()->mapTo(page, QPoint(0, filters->header()->height())).y();
            return page->grid()->mapTo(page, QPoint(0, 0)).y() - headerBottom;
        };
        EXPECT_TRUE(spinUntil([&] { return gap() <= 32; }))
            << "the grid starts " << gap() << " below the heading";
        // Open again for the next language.
        ASSERT_TRUE(clickAt(filters->header()));
        // The next pass expects its new page to start with the filters open.
        ASSERT_TRUE(spinUntil([&] { return filters->shownOpen() && !filters->animating(); }));
    }
}

TEST_F(InventoryPageTest, StoreFilterOnlyWithSeveralStoresAndTheExportSubtitle)
{
    const qint64 soap = addItem(QStringLiteral("soap"), 1);
    InventoryReportPage* page = open();
    EXPECT_EQ(page->storeFilter(), nullptr) << "one store";

    const qint64 side = addStore(QStringLiteral("Side"));
    // The opening piece of soap lies in the main store, so the side store has only these 3.
    addMove(QStringLiteral("t1"), 20, soap, 3, at(2024, 5, 2), side);
    // Choosing the item loads again, and with that the page learns of the second store and makes
    // its filter.
    page->setItem(await(database->catalogue().itemById(soap)));
    settle(page);
    ASSERT_NE(page->storeFilter(), nullptr);
    page->setStore(side);
    settle(page);
    EXPECT_EQ(cell(page, QStringLiteral("soap"), "In"), QStringLiteral("3"));
    EXPECT_EQ(cell(page, QStringLiteral("soap"), "First balance"), QString()) << "the store's own opening";
    const QString period = Fmt::date(from) + QStringLiteral(" - ") + Fmt::date(to);
    const QString dot = QStringLiteral("  \u00B7  ");
    const ReportTable table = page->_table();
    EXPECT_EQ(table.title, QStringLiteral("General item inventory"));
    // The export names the item before the store and labels the price; the summary below has them
    // the other way round and without the label.
    EXPECT_EQ(table.subtitle, period + dot + "Value at: Cost price" + dot + "soap" + dot + "Side");
    EXPECT_EQ(page->_summary(), period + dot + "Cost price" + dot + "Side" + dot + "soap");
    EXPECT_EQ(page->filters()->sectionKey(), QStringLiteral("filters"));
}

TEST_F(InventoryPageTest, ARowOpensTheItemsMovementsForThePeriodAndStore)
{
    const qint64 soap = addItem(QStringLiteral("soap"), 1);
    InventoryReportPage* page = open();
    // Set directly and not through setStore(), so nothing is loaded again and the row already in
    // the grid can be used.
    page->storeId = mainStore;
    ASSERT_EQ(page->grid()->rows().size(), 1u);
    page->_openItem(page->grid()->rows()[0]);
    // The item is looked up in the database first, so the movements page comes some turns after
    // the call.
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<MovementsPage*>(nav->top()) != nullptr; }));
    auto* movements = qobject_cast<MovementsPage*>(nav->top());
    ASSERT_TRUE(movements->item.has_value());
    EXPECT_EQ(movements->item->mat.mid, soap);
    EXPECT_EQ(movements->from, from);
    EXPECT_EQ(movements->to, to);
    EXPECT_EQ(movements->storeId, mainStore);

    // No item: nothing opens.
    nav->pop();
    // An id that no item has, so the lookup comes back empty.
    InvRow gone;
    gone.item.mid = 999999;
    page->_openItem(gone);
    // A fixed wait, because a page that doesn't open gives nothing to wait for.
    spinFor(50);
    EXPECT_EQ(nav->top(), page);
}

TEST_F(InventoryPageTest, AnAnswerTakenInStepsIsOvertakenByALoadMeanwhile)
{
    const qint64 sold = addItem(QStringLiteral("sold"), 5);
    // The sale falls in May, so an Out of 5 identifies May's answer; for June the column has
    // nothing to show.
    addMove(QStringLiteral("d1"), 22, sold, -5, at(2024, 5, 3));
    InventoryReportPage* page = open();
    ASSERT_TRUE(page->grid()->isVisible());
    EXPECT_EQ(cell(page, QStringLiteral("sold"), "Out"), QStringLiteral("5"));

    // June's answer: its filters and the hidden progress come first, its rows a turn later.
    page->setPeriod(at(2024, 6, 1, 0), at(2024, 6, 30));
    const QDeadlineTimer deadline(answerWaitMs);
    // Busy with the progress already hidden is the state between the two steps, and it lasts only
    // about one turn of the event loop.
    const auto taking = [&] { return page->busy && !page->progress()->isVisibleTo(page); };
    // A pass of the event loop at a time, so that the turn between the steps is seen.
    while (!taking() && !deadline.hasExpired())
        QCoreApplication::processEvents();
    ASSERT_TRUE(taking()) << "the answer in hand, not yet taken whole";

    // May again before June's rows are painted: May's answer is the one shown, and painted.
    page->setPeriod(from, to);
    settle(page);
    EXPECT_EQ(page->from, from);
    EXPECT_EQ(cell(page, QStringLiteral("sold"), "Out"), QStringLiteral("5"));
    EXPECT_FALSE(page->progress()->isVisibleTo(page));
    // A grid left with its updates off would keep the right rows but never paint them.
    EXPECT_TRUE(page->grid()->updatesEnabled());
    // Gives a leftover step of the overtaken answer time to run, so the same checks afterwards
    // would catch it.
    spinFor(20);
    EXPECT_TRUE(page->grid()->updatesEnabled()) << "no step of June's answer is left to run";
    EXPECT_EQ(page->from, from);
    EXPECT_EQ(cell(page, QStringLiteral("sold"), "Out"), QStringLiteral("5"));
}

TEST_F(InventoryPageTest, OnlyTheLatestLoadAppliesAndAGonePageIsLeftAlone)
{
    addItem(QStringLiteral("a"), 1);
    InventoryReportPage* page = open();
    holdWorker();
    // Starts no load; the two price changes after it do, and both are waiting when the worker is
    // let go. Only the answer for price 4 may show.
    page->setShowEmpty(true);
    page->setPriceKind(3);
    page->setPriceKind(4);
    releaseWorker();
    settle(page);
    EXPECT_EQ(page->priceKind, 4);
    EXPECT_EQ(page->priceField()->currentData().toInt(), 4);

    holdWorker();
    // This load is still on its way when the page is closed. The page is not used after the pop,
    // and the test passes if the late answer does no harm.
    page->setPriceKind(1);
    nav->pop();
    releaseWorker();
    spinFor(50);
}

} // namespace

} // namespace tavlo::test
