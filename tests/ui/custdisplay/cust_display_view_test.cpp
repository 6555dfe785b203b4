// The customer display screen as the customer sees it: its modes, columns, totals, live line,
// language and clock, on a shown window.
#include "tavlo/ui/custdisplay/cust_display_view.h"

#include "support/screen_input.h"
#include "support/test_support.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/cust_display_texts.h"
#include "tavlo/ui/custdisplay/cust_display_idle.h"
#include "tavlo/ui/custdisplay/cust_display_lines.h"
#include "ui/shell/shell_fixture.h"

#include <QApplication>
#include <QEvent>
#include <QListView>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tavlo;
using tavlo::test::spinUntil;

namespace {

// Values are given by position, so they depend on the member order of CartLineSnap. The number
// only varies the names and the code: 5 gives "صنف 5", "Item 5" and "C5".
CartLineSnap lineOf(int n)
{
    const QString i = QString::number(n);
    return { QStringLiteral("صنف ") + i, QStringLiteral("Item ") + i, QStringLiteral("C") + i,
        QStringLiteral("قطعة"), QStringLiteral("1"), QStringLiteral("2.50"), QString(), QString(),
        QStringLiteral("2.50"), QStringLiteral("2.50") };
}

// Lines are numbered from 1, so lines[5] is "Item 6". The totals are fixed texts that don't follow
// the lines: three lines at 2.50 still show a subtotal of 10.00, because the view displays the
// figures it is given.
CartSnapshot cartOf(int lines)
{
    CartSnapshot cart;
    for (int n = 1; n <= lines; ++n)
        cart.lines.push_back(lineOf(n));
    cart.sub = QStringLiteral("10.00");
    cart.dis = QStringLiteral("1.00");
    cart.tax = QStringLiteral("0.50");
    cart.net = QStringLiteral("9.50");
    return cart;
}

// The figures agree with each other: 1.250 at 4.00 makes 5.00.
LiveWeigh apples(bool stable = true)
{
    return { QStringLiteral("تفاح"), QStringLiteral("Apples"), QStringLiteral("1.250"), QStringLiteral("kg"),
        QStringLiteral("4.00"), QStringLiteral("5.00"), stable };
}

// Flattens the totals into "label=value" texts in display order, so one comparison checks labels,
// values, order and count. The net flag is left out and needs its own check.
QStringList labels(const CustomerDisplayView& view)
{
    QStringList out;
    for (const CustDisplayTotal& t : view.totals())
        out.append(t.label + u'=' + t.value);
    return out;
}

// Counts the paint events of every widget in a window.
class PaintCounter : public QObject {
public:
    // Only widgets that exist now are watched, so build this after the view has its inputs. The
    // window is added separately because findChildren() leaves it out.
    explicit PaintCounter(QWidget* window)
    {
        for (QWidget* w : window->findChildren<QWidget*>())
            w->installEventFilter(this);
        window->installEventFilter(this);
    }
    // Holds names, not a tally: a widget painted twice appears once.
    QSet<QString> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Unnamed widgets go in under their class name, so an unexpected repaint of one still
        // shows up in the set.
        if (event->type() == QEvent::Paint)
            painted.insert(watched->objectName().isEmpty()
                    ? QString::fromLatin1(watched->metaObject()->className())
                    : watched->objectName());
        // The event is passed on, so watching doesn't stop the painting.
        return false;
    }
};

class CustomerDisplayViewTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        view = std::make_unique<CustomerDisplayView>();
        view->resize(1366, 768);
        view->show();
        // The visibility and geometry checks need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override
    {
        // The view runs a clock timer for as long as it lives, so it goes before the base fixture
        // is torn down.
        view.reset();
        ShellTest::TearDown();
    }

    // Handles pending events after the new inputs, so layout and visibility have settled before a
    // test looks at them.
    void show(const CustDispStyle& style, const CartSnapshot& cart, const std::optional<LiveWeigh>& live = {})
    {
        view->setInputs(style, cart, live);
        QApplication::processEvents();
    }

    std::unique_ptr<CustomerDisplayView> view;
};

} // namespace

TEST_F(CustomerDisplayViewTest, TheEdgesOfTheScreenHoldAsACashierMeetsThem)
{
    struct Case {
        const char* what;
        CustDispStyle style;
        CartSnapshot cart;
        std::optional<LiveWeigh> live;
        bool cartMode;
        bool banner;
        QStringList totals; // empty: not checked
    };
    CustDispStyle plain;
    CustDispStyle noLive;
    noLive.liveWeight = false;
    CustDispStyle noTotals;
    noTotals.totals = 0;
    // Sets the three optional fees, which have rows of their own besides the usual totals.
    CartSnapshot paying = cartOf(2);
    paying.delivery = QStringLiteral("3.00");
    paying.paid = QStringLiteral("20.00");
    paying.change = QStringLiteral("7.50");
    // No lines, and only two totals set: the discount and the tax stay empty texts, which must
    // show as "الحسم=" and "الضريبة=" and not as 0.00.
    CartSnapshot zero;
    zero.sub = QStringLiteral("0.00");
    zero.net = QStringLiteral("0.00");
    // Cart mode needs at least one line or a live line that the style lets through. The same
    // weighing therefore opens cart mode in the first case and leaves the screen idle in the
    // second, where the style hides it. In the last case totals = 0 removes the subtotal,
    // discount, tax and net, but not the fees or the row count.
    const std::vector<Case> cases {
        { "an empty cart with a live line is cart mode with 0 rows", plain, zero, apples(), true, true,
            { QStringLiteral("المجموع=0.00"), QStringLiteral("الحسم="), QStringLiteral("الضريبة="),
                QStringLiteral("الصافي=0.00"), QStringLiteral("الأسطر=0") } },
        { "the live line is hidden when the style hides it", noLive, CartSnapshot(), apples(), false, false,
            {} },
        { "a live line hidden by the style leaves a cart as it is", noLive, cartOf(1), apples(), true, false,
            {} },
        { "no live line and no lines is idle", plain, CartSnapshot(), std::nullopt, false, false, {} },
        { "totals 0 still show the rows and the set fees", noTotals, paying, std::nullopt, true, false,
            { QStringLiteral("أجرة التوصيل=3.00"), QStringLiteral("المدفوع=20.00"),
                QStringLiteral("الباقي=7.50"), QStringLiteral("الأسطر=2") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(c.style, c.cart, c.live);
        EXPECT_EQ(view->cartMode(), c.cartMode);
        EXPECT_EQ(view->banner()->isVisible(), c.banner);
        // The lines and the totals strip appear together, and the idle view exactly when they
        // don't.
        EXPECT_EQ(view->lines()->isVisible(), c.cartMode);
        EXPECT_EQ(view->idle()->isVisible(), !c.cartMode);
        EXPECT_EQ(view->totalsStrip()->isVisible(), c.cartMode);
        if (!c.totals.isEmpty()) {
            EXPECT_EQ(labels(*view), c.totals);
        }
        if (c.cartMode) {
            EXPECT_EQ(view->lines()->model()->rowCount(), int(c.cart.lines.size()));
        }
    }
}

TEST_F(CustomerDisplayViewTest, ALiveEndWithAnEmptyCartReturnsToIdle)
{
    // A weighing that isn't stable yet still counts as a live line and opens cart mode.
    show(CustDispStyle(), CartSnapshot(), apples(false));
    EXPECT_TRUE(view->cartMode());
    EXPECT_TRUE(view->banner()->isVisible());
    show(CustDispStyle(), CartSnapshot(), std::nullopt);
    EXPECT_FALSE(view->cartMode());
    EXPECT_TRUE(view->idle()->isVisible());
    EXPECT_EQ(view->idle()->welcome(), QStringLiteral("أهلاً وسهلاً"));
}

TEST_F(CustomerDisplayViewTest, TheColumnBitsChooseTheColumnsAndTheirShares)
{
    struct Case {
        int lines;
        std::vector<int> visible;
        int itemShare;
    };
    // Bit n turns on column n. 153 is 128 + 16 + 8 + 1, so columns 0, 3, 4 and 7; adding 2 brings
    // in column 1, 511 sets all nine bits, and 1 << 8 leaves column 8 alone. The item column gets
    // 9 shares among four columns but 6 among five or nine. An itemShare of 0 means the share
    // isn't checked.
    const std::vector<Case> cases {
        { 153, { 0, 3, 4, 7 }, 9 },
        { 153 | 2, { 0, 1, 3, 4, 7 }, 6 },
        { 511, { 0, 1, 2, 3, 4, 5, 6, 7, 8 }, 6 },
        { 0, {}, 0 },
        { 1 << 8, { 8 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        CustDispStyle style;
        style.lines = c.lines;
        show(style, cartOf(3));
        EXPECT_EQ(view->lines()->visible(), c.visible);
        EXPECT_EQ(view->lines()->titles().size(), qsizetype(c.visible.size()));
        if (c.itemShare) {
            EXPECT_EQ(CustDisplayColumns::share(0, int(c.visible.size())), c.itemShare);
        }
        // The header stays, with no cells when no column is set; the rows are still there.
        EXPECT_TRUE(view->lines()->header()->isVisible());
        EXPECT_EQ(view->lines()->model()->rowCount(), 3);
    }
    // With five columns, column 1 takes 3 shares and column 4 takes 2.
    EXPECT_EQ(CustDisplayColumns::share(1, 5), 3);
    EXPECT_EQ(CustDisplayColumns::share(4, 5), 2);
}

TEST_F(CustomerDisplayViewTest, ColumnSpansFillTheRowByShareAndMirrorRightToLeft)
{
    // Item 9, quantity 2, price 2, total 2: 15 shares over 1500 pixels.
    const std::vector<int> visible { 0, 3, 4, 7 };
    // One share is 1500 / 15 = 100 pixels, so the item column runs from 0 to 900 and quantity from
    // 900 to 1100. Each pair is a start and an end, and the end is where the next column starts.
    const auto ltr = CustDisplayColumns::spans(visible, 1500, false);
    ASSERT_EQ(ltr.size(), 4u);
    EXPECT_EQ(ltr[0], std::make_pair(0, 900));
    EXPECT_EQ(ltr[1], std::make_pair(900, 1100));
    EXPECT_EQ(ltr[3], std::make_pair(1300, 1500));
    // Mirroring turns x into 1500 - x, so 0 to 900 becomes 600 to 1500. The list keeps the column
    // order, so index 0 is still the item column although it now lies on the right.
    const auto rtl = CustDisplayColumns::spans(visible, 1500, true);
    EXPECT_EQ(rtl[0], std::make_pair(600, 1500)) << "the item column starts at the right";
    EXPECT_EQ(rtl[3], std::make_pair(0, 200));
    EXPECT_TRUE(CustDisplayColumns::spans({}, 1500, true).empty());
}

TEST_F(CustomerDisplayViewTest, TheScaleFollowsTheWidthWithinItsBounds)
{
    // 1366 is the width at scale 1. 683 / 1366 is 0.5, which is raised to the lower bound of 0.55;
    // 3840 / 1366 is about 2.81, which is cut to 1.6. 1920 lies between the bounds and keeps its
    // exact ratio.
    EXPECT_DOUBLE_EQ(CustomerDisplayView::scaleFor(1366), 1.0);
    EXPECT_DOUBLE_EQ(CustomerDisplayView::scaleFor(683), 0.55);
    EXPECT_DOUBLE_EQ(CustomerDisplayView::scaleFor(1920), 1920 / 1366.0);
    EXPECT_DOUBLE_EQ(CustomerDisplayView::scaleFor(3840), 1.6);
    show(CustDispStyle(), cartOf(2));
    // Read at scale 1, before the resize, to compare with the height after it.
    const int small = view->lines()->rowHeight();
    view->resize(1920, 1080);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(view->scale(), 1920 / 1366.0);
    EXPECT_GT(view->lines()->rowHeight(), small);
    // The list has to use the view's own scale, or its rows would not match the rest of the
    // screen.
    EXPECT_DOUBLE_EQ(view->lines()->scale(), view->scale());
}

TEST_F(CustomerDisplayViewTest, TheTitleFallsBackToTheWelcomeTextThenTheGreeting)
{
    struct Case {
        QString locale, shop, welcome, title, idle;
    };
    // A text of spaces only counts as empty. The title takes the shop name, then the welcome text,
    // then the greeting in the style's language. The idle view never uses the shop name, so in the
    // last case the two differ.
    const std::vector<Case> cases {
        { QStringLiteral("ar"), QStringLiteral("   "), QString(), QStringLiteral("أهلاً وسهلاً"),
            QStringLiteral("أهلاً وسهلاً") },
        { QStringLiteral("en"), QStringLiteral("   "), QStringLiteral(" "), QStringLiteral("Welcome"),
            QStringLiteral("Welcome") },
        { QStringLiteral("en"), QString(), QStringLiteral("Hello!"), QStringLiteral("Hello!"),
            QStringLiteral("Hello!") },
        { QStringLiteral("ar"), QStringLiteral("متجر النور"), QStringLiteral("مرحباً"),
            QStringLiteral("متجر النور"), QStringLiteral("مرحباً") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        CustDispStyle style;
        style.locale = c.locale;
        style.shopName = c.shop;
        style.welcome = c.welcome;
        show(style, CartSnapshot());
        EXPECT_EQ(view->title(), c.title);
        EXPECT_EQ(view->idle()->welcome(), c.idle);
    }
}

TEST_F(CustomerDisplayViewTest, TheNetBoxCarriesTheCartsCurrencyElseTheStyles)
{
    CustDispStyle style;
    style.locale = QStringLiteral("en");
    style.currency = QStringLiteral("SYP");
    CartSnapshot cart = cartOf(1);
    show(style, cart);
    ASSERT_GE(view->totals().size(), 2u);
    // The row count is last and the net box just before it; the size check above keeps this index
    // in range.
    CustDisplayTotal net = view->totals()[view->totals().size() - 2];
    EXPECT_EQ(net.label, QStringLiteral("Net SYP"));
    EXPECT_TRUE(net.net);
    cart.currency = QStringLiteral("$");
    show(style, cart);
    // The cart now names a currency of its own, which wins over the style's SYP.
    net = view->totals()[view->totals().size() - 2];
    EXPECT_EQ(net.label, QStringLiteral("Net $"));
    style.currency.clear();
    cart.currency.clear();
    show(style, cart);
    // With neither currency set, the label is the bare word, with no space left at its end.
    EXPECT_EQ(view->totals()[view->totals().size() - 2].label, QStringLiteral("Net"));
    EXPECT_EQ(view->totals().back(), (CustDisplayTotal { QStringLiteral("Rows"), QStringLiteral("1") }));
}

TEST_F(CustomerDisplayViewTest, TheLiveLineReadsLeftToRightWithItsOperators)
{
    EXPECT_EQ(CustomerDisplayView::liveLineOf(apples()), QStringLiteral("1.250 kg  ×  4.00  =  5.00"));
    show(CustDispStyle(), CartSnapshot(), apples(false));
    ASSERT_TRUE(view->shownLive().has_value());
    // The view keeps the unstable flag as it was given, instead of showing the weighing as
    // settled.
    EXPECT_FALSE(view->shownLive()->stable);
}

TEST_F(CustomerDisplayViewTest, SwitchingTheLanguageTurnsTheDirectionAndEveryText)
{
    // The default style is Arabic and shows item, quantity, price and total, so the second call
    // has to change the direction, the titles and the labels of a view already on screen.
    show(CustDispStyle(), cartOf(2), apples());
    EXPECT_EQ(view->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(view->lines()->titles(),
        (QStringList { QStringLiteral("المادة"), QStringLiteral("الكمية"), QStringLiteral("السعر"),
            QStringLiteral("الإجمالي") }));
    EXPECT_EQ(view->totals().back().label, QStringLiteral("الأسطر"));
    CustDispStyle english;
    english.locale = QStringLiteral("en");
    // Turns on all nine columns, so every English title is checked.
    english.lines = 511;
    show(english, cartOf(2), apples());
    EXPECT_EQ(view->layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(view->l().isEnglish());
    EXPECT_EQ(view->lines()->titles(),
        (QStringList { QStringLiteral("Item"), QStringLiteral("Code"), QStringLiteral("Unit"),
            QStringLiteral("Qty"), QStringLiteral("Price"), QStringLiteral("Discount"), QStringLiteral("Tax"),
            QStringLiteral("Total"), QStringLiteral("Total incl. tax") }));
    EXPECT_EQ(labels(*view),
        (QStringList { QStringLiteral("Subtotal=10.00"), QStringLiteral("Discount=1.00"),
            QStringLiteral("Tax=0.50"), QStringLiteral("Net=9.50"), QStringLiteral("Rows=2") }));
    // Neither a shop name nor a welcome text is set, so the title is the greeting and has to
    // change language too.
    EXPECT_EQ(view->title(), QStringLiteral("Welcome"));
    // The settings name their column switches by the same titles; past the last, the last.
    EXPECT_EQ(CustDisplayTexts::colName(view->l(), 12), QStringLiteral("Total incl. tax"));
    // The title goes by column number, not by position among the visible columns.
    EXPECT_EQ(CustDisplayTexts::colName(view->l(), 1), QStringLiteral("Code"));
}

TEST_F(CustomerDisplayViewTest, ALongCartIsOneModelAndTheNewestLineComesIntoView)
{
    show(CustDispStyle(), cartOf(300));
    QListView* list = view->lines()->list();
    EXPECT_EQ(list->model()->rowCount(), 300);
    EXPECT_TRUE(view->findChildren<QListView*>().size() == 1);
    // The list may scroll only after later events, hence the wait. A maximum above 0 is required
    // because a list that isn't laid out yet has both value and maximum at 0 and would pass at
    // once.
    ASSERT_TRUE(spinUntil([&] {
        return list->verticalScrollBar()->value() == list->verticalScrollBar()->maximum()
            && list->verticalScrollBar()->maximum() > 0;
    }));
    const QModelIndex last = list->model()->index(299, 0);
    // Being scrolled to the end isn't enough: the whole row must lie inside the viewport, not just
    // part of it.
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(last)));

    // A shorter screen (the live line appears above the lines): the newest line stays whole.
    show(CustDispStyle(), cartOf(300), apples());
    ASSERT_TRUE(view->banner()->isVisible());
    EXPECT_TRUE(spinUntil([&] { return list->viewport()->rect().contains(list->visualRect(last)); }));

    // The same number of lines: a changed quantity leaves the list where it is.
    list->verticalScrollBar()->setValue(0);
    CartSnapshot edited = cartOf(300);
    edited.lines[5].qty = QStringLiteral("3");
    show(CustDispStyle(), edited);
    QApplication::processEvents();
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    // Model columns are numbered over the full set. Quantity is column 3 even though it is only
    // the second one visible in the default style.
    EXPECT_EQ(list->model()->index(5, 3).data().toString(), QStringLiteral("3"));
}

TEST_F(CustomerDisplayViewTest, TheClockShowsTheTimeAndRenewsEveryFifteenSecondsAlone)
{
    // The fixture's view has a timer too, which would spoil the count of pending timers below.
    view.reset();
    auto view2 = std::make_unique<CustomerDisplayView>();
    QTime now(9, 5);
    // `now` is captured by reference, so assigning to it moves the time that the clock reads at
    // its next tick.
    view2->setTimeSource([&] { return now; });
    view2->resize(1366, 768);
    view2->setInputs(CustDispStyle(), cartOf(3), std::nullopt);
    view2->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view2.get()));
    EXPECT_EQ(view2->clockText(), QStringLiteral("09:05"));
    EXPECT_EQ(CustomerDisplayView::clockTextOf(QTime(23, 59, 59)), QStringLiteral("23:59"));
    // Lets the first paints finish before counting starts, or they would be taken for the work of
    // a clock tick.
    QApplication::processEvents();

    PaintCounter counter(view2.get());
    now = QTime(9, 6);
    // One millisecond short of the interval: the time source already says 09:06, but the clock
    // must still show the old text.
    timers.advance(CustomerDisplayView::clockMs - 1);
    EXPECT_EQ(view2->clockText(), QStringLiteral("09:05"));
    timers.advance(1);
    EXPECT_EQ(view2->clockText(), QStringLiteral("09:06"));
    // A repaint is only requested by the tick and arrives through the event loop, so the test
    // waits for the first one.
    ASSERT_TRUE(spinUntil([&] { return !counter.painted.isEmpty(); }));
    // Handles what is still queued, so that any other widget repainted by the same tick is in the
    // set before it is compared.
    QApplication::processEvents();
    EXPECT_EQ(counter.painted, QSet<QString> { QStringLiteral("custDisplay.clock") });

    now = QTime(14, 30);
    timers.advance(CustomerDisplayView::clockMs);
    EXPECT_EQ(view2->clockText(), QStringLiteral("14:30"));
    // After two ticks there is still a single timer, so a renewal doesn't pile up new ones.
    EXPECT_EQ(timers.pending(), 1) << "one timer while the screen lives";
    view2.reset();
    EXPECT_EQ(timers.pending(), 0) << "the timer goes with the screen";
}

TEST_F(CustomerDisplayViewTest, TheOverlayLiesInTheTopEndCornerClearOfTheClock)
{
    auto* button = new QWidget;
    button->setObjectName(QStringLiteral("overlay"));
    button->setFixedSize(48, 48);
    view->setOverlay(button);
    // Within the offscreen screen, where a click can reach it.
    view->setGeometry(0, 0, 800, 600);
    // The end corner is on the left in Arabic and on the right in English. At a width of 800 the
    // overlay must therefore start left of 200 or end right of 600, and the same widget has to
    // move when the language changes.
    for (const QString& locale : { QStringLiteral("ar"), QStringLiteral("en") }) {
        SCOPED_TRACE(locale.toStdString());
        CustDispStyle style;
        style.locale = locale;
        show(style, cartOf(2));
        const QRect placed = button->geometry();
        if (locale == QStringLiteral("ar")) {
            EXPECT_LT(placed.left(), view->width() / 4);
        } else {
            EXPECT_GT(placed.right(), view->width() * 3 / 4);
        }
        EXPECT_LE(placed.top(), view->titleBar()->height());
        // The clock's position is mapped to the view because its own geometry is relative to its
        // parent, and the two rectangles can only be compared in the same coordinates.
        const QRect clock(view->clock()->mapTo(view.get(), QPoint()), view->clock()->size());
        EXPECT_FALSE(clock.intersects(placed));
        // Looks up what lies at the centre of the overlay, since a widget stacked above it would
        // take the clicks even with the geometry right.
        EXPECT_EQ(test::widgetAtCentre(button), button) << "nothing covers it";
    }
}
