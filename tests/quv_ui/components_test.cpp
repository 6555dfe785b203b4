/*
 * Drives the kit's widgets as a user or caller would and checks their state, geometry and pixels.
 * The palette in use is shared by the whole process, and widgets read colours from it as they are
 * built, so a test picks the palette first and builds afterwards. Pixel checks go through one
 * helper that sizes, shows and grabs a widget. Where a test also puts a style sheet on the
 * application, it clears it again at its end.
 */
#include "quv_ui/src/colour_ops.h"
#include "quv_ui/src/dash.h"
#include "quv_ui/src/fx.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/more.h"
#include "quv_ui/src/symbols.h"

#include "kit_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace quv;

namespace {

// Gives each test the teal palette and puts back the two things tests here change for the whole
// process, the palette and the layout direction.
class ComponentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As the application's entry does, so the first theme asked for keeps the palette.
        TavloThemes::setDefaults();
        QuvTheme::use(QuvPalette::teal());
    }
    void TearDown() override
    {
        QuvTheme::use(QuvPalette::teal());
        qApp->setLayoutDirection(Qt::LeftToRight);
    }
};

// Compares each channel on its own and ignores alpha. With the default tolerance a red of 14
// matches 8 to 20; gradients and smoothed edges need this slack, flat fills are compared exactly
// instead.
bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Events are processed between showing and grabbing so that pending layout and resize work is done
// before the picture is taken. The widget stays shown afterwards.
QImage shot(QWidget& w, const QSize& size)
{
    w.resize(size);
    w.show();
    QApplication::processEvents();
    return w.grab().toImage();
}

} // namespace

TEST_F(ComponentsTest, AppBarBandRunsFromTheStartCorner)
{
    for (Qt::LayoutDirection dir : { Qt::LeftToRight, Qt::RightToLeft }) {
        SCOPED_TRACE(dir == Qt::RightToLeft ? "rtl" : "ltr");
        QuvAppBar bar("Items");
        bar.setLayoutDirection(dir);
        ASSERT_NE(qobject_cast<QuvBandFill*>(bar.flexibleSpace()), nullptr);
        const QImage img = shot(bar, QSize(400, QuvAppBar::toolbarHeight));
        // Columns are mirrored for right to left: at width 400 the start is column 399 and the end
        // column 0, while left to right has them the other way round.
        const int start = dir == Qt::RightToLeft ? img.width() - 1 : 0;
        const int end = img.width() - 1 - start;
        EXPECT_TRUE(near(img.pixelColor(start, 0), QuvPalette::teal().deep))
            << img.pixelColor(start, 0).name().toStdString();
        EXPECT_TRUE(near(img.pixelColor(end, img.height() - 1), QuvPalette::teal().deeper));
        // The wide tolerance of 20 makes this stricter, since the pixel may not even come close to
        // the white palette's line colour.
        EXPECT_FALSE(near(img.pixelColor(start, img.height() - 1), QuvPalette::white().bandLine, 20))
            << "no line";
    }
}

TEST_F(ComponentsTest, WhiteAppBarIsPlainWithABottomLine)
{
    QuvTheme::use(QuvPalette::white());
    QuvAppBar bar("Items");
    EXPECT_EQ(bar.foreground(), QColor::fromRgba(0xFF15191E));
    EXPECT_EQ(bar.titleLabel()->palette().color(QPalette::WindowText), QColor::fromRgba(0xFF15191E));
    const QImage img = shot(bar, QSize(300, QuvAppBar::toolbarHeight));
    // The line is one pixel high: the last row has its colour and the row above is already plain
    // white.
    EXPECT_EQ(img.pixelColor(150, img.height() - 1), QColor::fromRgba(0xFFE3E6EA));
    EXPECT_EQ(img.pixelColor(150, img.height() - 2), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::white));
}

TEST_F(ComponentsTest, BackgroundLiesUnderTheBandUnlessTheCallerBringsItsOwnSpace)
{
    QuvAppBar banded(
        "Picture", QuvAppBarOptions().withBackgroundColor(Qt::black).withForegroundColor(Qt::white));
    // The background asked for is black, yet the corner shows the band's colour, so the band
    // covers it. The foreground asked for still reaches the title.
    EXPECT_TRUE(near(shot(banded, QSize(200, 56)).pixelColor(1, 1), QuvPalette::teal().deep));
    EXPECT_EQ(banded.titleLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));

    // A plain QWidget paints nothing of its own here, so the bar's black background shows through
    // it.
    auto* clear = new QWidget;
    QuvAppBar own("Picture", QuvAppBarOptions().withBackgroundColor(Qt::black).withFlexibleSpace(clear));
    EXPECT_EQ(own.flexibleSpace(), clear);
    EXPECT_EQ(shot(own, QSize(200, 56)).pixelColor(1, 1), QColor(Qt::black));
}

TEST_F(ComponentsTest, AppBarHoldsActionsBottomAndBackButton)
{
    auto* search = new QToolButton;
    auto* add = new QToolButton;
    auto* tabs = new QTabBar;
    tabs->addTab("One");
    QuvAppBar bar("Items", QuvAppBarOptions().withActions({ search, add }).withBottom(tabs));
    EXPECT_EQ(bar.actions(), (QList<QWidget*> { search, add }));
    EXPECT_TRUE(bar.isAncestorOf(search));
    EXPECT_EQ(bar.bottom(), tabs);
    EXPECT_TRUE(bar.isAncestorOf(tabs));
    bar.resize(bar.sizeHint());
    EXPECT_GT(bar.sizeHint().height(), QuvAppBar::toolbarHeight) << "the bottom adds to the height";

    // isHidden() reads the button's own flag and so works before the bar is shown; isVisible()
    // would be false for any child of an unshown bar and prove nothing.
    EXPECT_TRUE(bar.backButton()->isHidden());
    bar.setBackVisible(true);
    int backs = 0;
    QObject::connect(&bar, &QuvAppBar::backPressed, [&] { ++backs; });
    bar.show();
    QTest::mouseClick(bar.findChild<QToolButton*>("quvBack"), Qt::LeftButton);
    EXPECT_EQ(backs, 1);
}

TEST_F(ComponentsTest, MarkOutlineHasThreeFiguresFilledEvenOdd)
{
    const QPainterPath& path = QuvMarkPainter::path();
    // With odd-even filling a point enclosed by two outlines counts as outside, which is what
    // leaves the hole open between the ring and the points checked below.
    EXPECT_EQ(path.fillRule(), Qt::OddEvenFill);
    EXPECT_EQ(path.toSubpathPolygons().size(), 3);
    EXPECT_TRUE(path.contains(QPointF(297, 40))) << "ring";
    EXPECT_FALSE(path.contains(QPointF(297, 120))) << "hole";
    EXPECT_TRUE(path.contains(QPointF(297, 258))) << "heart";
    EXPECT_LE(path.boundingRect().right(), QuvMarkPainter::designWidth);
    EXPECT_LE(path.boundingRect().bottom(), QuvMarkPainter::designHeight);

    // Each string becomes a figure of its own in one path. The second triangle lies within the
    // first one's bounds, so the bounding box stays 10 by 10.
    const QPainterPath parsed = QuvMarkPainter::parse({ "M0 0 L10 0 L10 10 Z", "M2 2 L4 2 L4 4 Z" });
    EXPECT_EQ(parsed.toSubpathPolygons().size(), 2);
    EXPECT_EQ(parsed.boundingRect(), QRectF(0, 0, 10, 10));

    const QuvMarkPainter a(0.05, Qt::black);
    // Equal opacity and colour need no new painting; a change in either one alone does.
    EXPECT_FALSE(a.shouldRepaint(QuvMarkPainter(0.05, Qt::black)));
    EXPECT_TRUE(a.shouldRepaint(QuvMarkPainter(0.075, Qt::black)));
    EXPECT_TRUE(a.shouldRepaint(QuvMarkPainter(0.05, Qt::white)));
}

TEST_F(ComponentsTest, DeepBandPlacesTheMarkAtTheTopEnd)
{
    auto* content = new QLabel("Home");
    DeepBand band(content);
    band.resize(500, 150);
    // The width follows from a height of 118 and the outline's proportions: 118 * 594 / 517 is
    // about 135.57. Left to right, the mark then starts at 500 - 24 - 135.57, about 340.43.
    const double w = 118.0 * 594 / 517;
    EXPECT_NEAR(band.markRect().width(), 135.57, 0.01);
    EXPECT_DOUBLE_EQ(band.markRect().top(), -26);
    EXPECT_DOUBLE_EQ(band.markRect().left(), 500 - 24 - w);
    // Turned round without a resize, so markRect() has to follow the direction at once: the 24
    // pixel gap moves to the left edge.
    band.setLayoutDirection(Qt::RightToLeft);
    EXPECT_DOUBLE_EQ(band.markRect().left(), 24);
    // The content placed in the band counts as standing on the deep colour, but the band itself
    // does not.
    EXPECT_TRUE(OnDeep::contains(content));
    EXPECT_FALSE(OnDeep::contains(&band));
    EXPECT_TRUE(band.markLayer()->testAttribute(Qt::WA_TransparentForMouseEvents));

    EXPECT_DOUBLE_EQ(band.markPainter().opacity(), 0.075);
    EXPECT_EQ(band.markPainter().colour(), QColor(Qt::white));
    QuvTheme::use(QuvPalette::white());
    // A new band is built after the switch to read the white palette's mark, which is dark and
    // fainter than the white one on teal.
    DeepBand white;
    EXPECT_DOUBLE_EQ(white.markPainter().opacity(), 0.05);
    EXPECT_EQ(white.markPainter().colour(), QColor::fromRgba(0xFF15191E));
}

TEST_F(ComponentsTest, DeepBandShowsItsMark)
{
    DeepBand band(new QWidget);
    const QImage img = shot(band, QSize(500, 150));
    // Inside the ring of the mark (top end, LTR) the band is lighter than beside it.
    const QRectF mark = band.markRect();
    const QPointF ring(mark.center().x(), mark.top() + mark.height() * 0.5);
    // Four percent of the mark's width is about 5 pixels in from its left edge, on the ring
    // itself; the centre could fall into the hole. The pixel compared with it lies 6 pixels
    // outside the mark at the same height.
    const QPointF ringLeft(mark.left() + mark.width() * 0.04, mark.top() + mark.height() * 0.5);
    const QColor onMark = img.pixelColor(ringLeft.toPoint());
    const QColor beside = img.pixelColor(QPoint(int(mark.left()) - 6, int(ring.y())));
    EXPECT_GT(onMark.lightness(), beside.lightness()) << "the mark is not drawn";
}

TEST_F(ComponentsTest, CoatCardTakesThePaletteAtBuildTime)
{
    CoatCard card(new QLabel("x"), CoatCardSpec().withKey("card-a"));
    // Switched after the card is built: the first card must keep its teal colours, while the one
    // built below takes the night fill.
    QuvTheme::use(QuvPalette::night());
    EXPECT_EQ(card.objectName(), "card-a");
    EXPECT_EQ(card.borderColor(), QuvPalette::teal().line);
    EXPECT_EQ(card.fill(), QuvPalette::teal().coat);
    EXPECT_FALSE(card.hasShadow());
    CoatCard later(
        nullptr, CoatCardSpec().withBorderColor(Qt::red).withShadow(true).withSemanticsLabel("Teal"));
    EXPECT_EQ(later.borderColor(), QColor(Qt::red));
    EXPECT_EQ(later.fill(), QuvPalette::night().coat);
    EXPECT_TRUE(later.hasShadow());
    EXPECT_EQ(later.accessibleName(), "Teal");
}

TEST_F(ComponentsTest, CoatCardTapsOnlyWithAnAction)
{
    CoatCard still(new QLabel("x"));
    still.resize(100, 60);
    still.show();
    EXPECT_FALSE(still.hasTapAction());
    QTest::mousePress(&still, Qt::LeftButton);
    EXPECT_FALSE(still.pressed()) << "no tap feedback without an action";
    QTest::mouseRelease(&still, Qt::LeftButton);
    // With no action set there is nothing to call, and the call must simply return.
    still.tap();

    int taps = 0;
    CoatCard live(new QLabel("x"), CoatCardSpec().withOnTap([&] { ++taps; }));
    live.resize(100, 60);
    live.show();
    // Press and release are sent apart, not as one click, so that the pressed state can be read in
    // between.
    QTest::mousePress(&live, Qt::LeftButton);
    EXPECT_TRUE(live.pressed());
    QTest::mouseRelease(&live, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    live.tap();
    EXPECT_EQ(taps, 2);
    // The third way to the same action: mouse, tap() and the Space key each add exactly one to the
    // count.
    QTest::keyClick(&live, Qt::Key_Space);
    EXPECT_EQ(taps, 3);
}

TEST_F(ComponentsTest, CoatCardAnimatesToNewLooks)
{
    CoatCard card(nullptr, CoatCardSpec().withRadius(14));
    EXPECT_FALSE(card.animating());
    card.setBorderColor(C::accent());
    card.setBorderWidth(2);
    EXPECT_TRUE(card.animating());
    // The getters give the new target values at once, while the painted look is still on its way
    // there.
    EXPECT_EQ(card.borderColor(), C::accent());
    EXPECT_EQ(card.borderWidth(), 2);
    // The animation needs a running event loop to advance, so the test spins until it ends instead
    // of reading the state straight away.
    EXPECT_TRUE(tavlo::test::spinUntil([&] { return !card.animating(); }));
}

TEST_F(ComponentsTest, CatIconCountsAnOutOfRangeIndexAsZero)
{
    CatIcon twelve(0xE8D4, 12);
    CatIcon zero(0xE8D4, 0);
    EXPECT_EQ(twelve.fillColour(), Cat::soft(0));
    EXPECT_EQ(twelve.glyphColour(), PicColors::base(0));
    QuvTheme::use(QuvPalette::night());
    // Built under the night palette to show that the glyph's colour depends on the palette in use;
    // the first icon was built before the switch and is the one pictured below.
    CatIcon dark(0xE8D4, 12);
    EXPECT_EQ(dark.glyphColour(), QColor::fromRgba(0xFFA4F0E8));
    const QImage img = shot(twelve, twelve.sizeHint());
    EXPECT_EQ(img.size(), QSize(40, 40));
    // Near the top middle, above the glyph, so the pixel holds only the fill.
    EXPECT_EQ(img.pixelColor(20, 3), twelve.fillColour());
    // Glyph edges are smoothed into the fill, so pixels close to the colour are counted instead of
    // looking for an exact one at a fixed place.
    EXPECT_GT(test::pixelsNear(img, PicColors::base(0), 30), 20) << "glyph in the category colour";
}

TEST_F(ComponentsTest, PointChipsFlowInOrderFromTheStartEdge)
{
    // An empty list is allowed: it gives no chips and takes no width.
    PointChips none({});
    EXPECT_TRUE(none.chips().isEmpty());
    EXPECT_EQ(none.sizeHint().width(), 0);

    PointChips chips(
        { { 0xE86C, "Saved on this device" }, { 0xE897, "Locked" }, { 0xE8B3, "History kept" } });
    ASSERT_EQ(chips.chips().size(), 3);
    EXPECT_EQ(chips.chips().at(1)->findChild<QLabel*>()->text(), "Locked");
    EXPECT_EQ(chips.chips().at(1)->findChild<QuvGlyph*>()->codePoint(), 0xE897u);

    chips.setLayoutDirection(Qt::RightToLeft);
    // The height is asked for at the same width, since it depends on how many rows the chips need.
    chips.resize(2000, chips.heightForWidth(2000));
    chips.show();
    QApplication::processEvents();
    const QRect first = chips.chips().at(0)->geometry();
    const QRect second = chips.chips().at(1)->geometry();
    // QRect::right() is the last column inside, so a chip against the right edge of a 2000 wide
    // box ends at 1999.
    EXPECT_EQ(first.right(), 1999) << "first chip at the right edge in RTL";
    // Both edges are columns inside their chips, hence the extra 1: a first chip starting at 1900
    // and a second ending at 1891 leave 8 columns between them.
    EXPECT_EQ(first.left() - second.right() - 1, 8) << "8 pixels between chips";

    // Four pixels more than the first chip cannot hold even the gap of 8, so the second chip has
    // to go to the next row whatever its width.
    const int narrow = first.width() + 4;
    chips.resize(narrow, chips.heightForWidth(narrow));
    QApplication::processEvents();
    EXPECT_GT(chips.chips().at(1)->geometry().top(), chips.chips().at(0)->geometry().bottom()) << "wraps";
    EXPECT_EQ(chips.chips().at(1)->geometry().top() - chips.chips().at(0)->geometry().bottom() - 1, 8);
}

TEST_F(ComponentsTest, MoreTextShowsAToggleOnlyForARealLongText)
{
    struct Case {
        const char* longText;
        bool more;
    };
    // A long text that is empty, only spaces or the same as the short one adds nothing and gets no
    // toggle. The comparison with the short text is exact, so "Short " with its trailing space
    // does count as more.
    const Case cases[]
        = { { "", false }, { "   ", false }, { "Short", false }, { "Short ", true }, { "Why", true } };
    for (const Case& c : cases) {
        MoreText text("Short", c.longText, "More");
        EXPECT_EQ(text.hasMore(), c.more) << '"' << c.longText << '"';
        // Without more to show, the toggle and the long box are not merely hidden; they are not
        // there to be found.
        EXPECT_EQ(text.findChild<QWidget*>("moreTextToggle") != nullptr, c.more);
        EXPECT_EQ(text.findChild<QWidget*>("moreTextLong") != nullptr, c.more);
        EXPECT_EQ(text.textLabel()->text(), "Short");
    }
}

TEST_F(ComponentsTest, MoreTextUnfoldsAndFolds)
{
    MoreText text("Short", "The long reason", "Why?", T::semi(14), Qt::AlignHCenter);
    // Shown first, so that a long box reported as not visible is folded away and not just part of
    // an unshown parent.
    text.show();
    auto* toggle = text.findChild<QAbstractButton*>("moreTextToggle");
    auto* longBox = text.findChild<QWidget*>("moreTextLong");
    // Stops the test here if either child is missing, since both pointers are used below.
    ASSERT_TRUE(toggle && longBox);
    EXPECT_FALSE(text.isOpen());
    EXPECT_FALSE(longBox->isVisible());
    EXPECT_EQ(toggle->findChild<QuvGlyph*>()->codePoint(), 0xE887u);

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(text.isOpen());
    EXPECT_TRUE(longBox->isVisible());
    EXPECT_EQ(toggle->findChild<QuvGlyph*>()->codePoint(), 0xE5CEu);
    EXPECT_EQ(longBox->findChild<QLabel*>()->text(), "The long reason");
    // Only the horizontal part of the alignment is compared, because the label's value also
    // carries a vertical flag.
    EXPECT_EQ(longBox->findChild<QLabel*>()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    text.toggle();
    EXPECT_FALSE(text.isOpen());
    EXPECT_FALSE(longBox->isVisible());

    MoreText fresh("Short", "The long reason", "Why?");
    EXPECT_FALSE(fresh.isOpen()) << "every new one starts closed";
}

// Screenshots to look at by eye, right to left and in Arabic as the shop sees them.
TEST_F(ComponentsTest, GalleryRightToLeft)
{
    for (const QuvPalette* p : { &QuvPalette::teal(), &QuvPalette::white(), &QuvPalette::night() }) {
        // The palette and the application's style sheet are set before anything is built, as the
        // widgets and the icon below take their colours when made.
        QuvTheme::use(*p);
        tavloTheme().applyTo(*qApp);
        QWidget page;
        page.setLayoutDirection(Qt::RightToLeft);
        page.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 12);
        auto* search = new QToolButton;
        search->setIcon(QuvSymbols::icon(0xEF7A, C::onDeep()));
        auto* bar = new QuvAppBar("الأصناف", QuvAppBarOptions().withActions({ search }));
        bar->setBackVisible(true);
        column->addWidget(bar);
        auto* home = new QuvAppBar("الرئيسية", QuvAppBarOptions().withFlexibleSpace(new DeepBand));
        home->setMinimumHeight(130);
        column->addWidget(home);

        auto* body = new QVBoxLayout;
        body->setContentsMargins(16, 12, 16, 0);
        body->setSpacing(12);
        auto* cardRow = new QWidget;
        auto* cardInner = new QHBoxLayout(cardRow);
        cardInner->addWidget(new CatIcon(0xE8D4, 3));
        auto* cardText = new QLabel("سعر الصرف 3.75");
        T::bold(15).applyTo(cardText);
        cardInner->addWidget(cardText, 1);
        body->addWidget(new CoatCard(cardRow, CoatCardSpec().withOnTap([] {}).withShadow(true)));
        body->addWidget(new PointChips({ { 0xE86C, "يُحفظ على هذا الجهاز" }, { 0xE897, "محمي بكلمة مرور" },
            { 0xE668, "الحالي" }, { 0xF85C, "باركود 6281234567890" } }));
        auto* more = new MoreText("لا يمكن حذف صنف عليه حركات.",
            "يبقى الصنف في السجلات القديمة؛ أوقفه بدلاً من حذفه.", "لماذا؟", T::reg(C::ink(), 14));
        more->setOpen(true);
        body->addWidget(more);
        column->addLayout(body);
        column->addStretch();
        const QImage img = shot(page, QSize(420, 640));
        // The palette's id is part of the name, so the three pictures do not overwrite each other.
        img.save(test::shotPath("gallery_rtl_" + p->id));
        // A coarse check that the page was painted in its palette at all: over 1000 of the 420 by
        // 640 pixels must be near the background. The rest is left to the eye.
        EXPECT_GT(test::pixelsNear(img, p->bg, 2), 1000);
    }
    // The sheet belongs to the application and would otherwise still style the widgets of later
    // tests.
    qApp->setStyleSheet(QString());
}

TEST_F(ComponentsTest, LatinTitleStartsAtTheStartSideOfAnArabicPage)
{
    for (Qt::LayoutDirection dir : { Qt::LeftToRight, Qt::RightToLeft }) {
        SCOPED_TRACE(dir == Qt::RightToLeft ? "rtl" : "ltr");
        QuvAppBar bar("QUV Tavlo");
        bar.setLayoutDirection(dir);
        // The same bar is pictured with its title and again without it; whatever differs is the
        // title's ink, so no text colour or font needs to be known.
        const QImage withTitle = shot(bar, QSize(600, QuvAppBar::toolbarHeight));
        bar.setTitle(QString());
        const QImage img = shot(bar, QSize(600, QuvAppBar::toolbarHeight));
        // The columns where the title's ink shows.
        int first = img.width(), last = -1;
        // The range starts inside out, with first at 600 and last at -1. If no pixel differs it
        // stays so, and the assertion after the loop reports a title that drew nothing.
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (withTitle.pixel(x, y) != img.pixel(x, y)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        ASSERT_GE(last, first) << "the title drew nothing";
        // The edge nearest the middle is tested, so the whole title must lie in its half: right to
        // left its first column is past 300, left to right its last is before 300.
        if (dir == Qt::RightToLeft)
            EXPECT_GT(first, img.width() / 2) << "title not on the right";
        else
            EXPECT_LT(last, img.width() / 2) << "title not on the left";
    }
}

// The kinds colour a push button's text through the application's style sheet; in the app bar
// the bar's foreground wins, so a text button does not write in the accent on the accent's band.
TEST_F(ComponentsTest, AppBarButtonsWriteInTheBarsForegroundInEveryPalette)
{
    // Runs over every palette the kit lists, so a palette added to that list is checked as well.
    for (const QuvPalette* palette : QuvPalette::all()) {
        SCOPED_TRACE(palette->id.toStdString());
        QuvTheme::use(*palette);
        tavloTheme().applyTo(*qApp);
        auto* import = new QPushButton(QStringLiteral("Import from Excel"));
        import->setProperty("quvKind", QStringLiteral("text"));
        QuvAppBar bar("Opening stock", QuvAppBarOptions().withActions({ import }));
        // The picture itself is not used. Showing the bar makes Qt apply the style sheet to the
        // button, and only then does the button's palette hold the colour it really writes in.
        shot(bar, QSize(500, QuvAppBar::toolbarHeight));
        const QColor written = import->palette().color(QPalette::Active, QPalette::ButtonText);
        EXPECT_EQ(written, palette->onDeep);
        // Being the palette's own foreground is not enough; that colour must also stand out from
        // the band it is written on.
        EXPECT_GE(contrast(written, palette->deep), 4.5);
    }
    qApp->setStyleSheet(QString());
}
