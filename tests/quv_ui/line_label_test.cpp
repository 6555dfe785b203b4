/*
 * Checks a label that keeps to one line and cuts long text with an ellipsis: what it shows, how
 * the cut follows width, font and text, and where the text lands. The tests of the cut read
 * shownText() instead of pixels. The placement test renders the label beside a QLabel painted
 * through the style and compares the boxes around their dark pixels, allowing one pixel of
 * difference on each side. Because inkOf() goes by darkness, both labels must first be given black
 * text on a white ground.
 */
#include "quv_ui/src/fx.h"
#include "quv_ui/src/line_label.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

using namespace quv;

namespace {

const QString longArabicName
    = QStringLiteral("سوبر ماركت النور العائلي للمواد الغذائية والمنظفات والأدوات المنزلية");
const QString longLatinName
    = QStringLiteral("Al Noor Family Supermarket for Groceries, Cleaning Supplies and Household Goods");

TEST(QuvLineLabel, LongTextEndsInAnEllipsisWithinItsWidthAndNeverWidensTheLayout)
{
    for (const QString& text : { longArabicName, longLatinName }) {
        QWidget column;
        column.setFixedWidth(300);
        auto* layout = new QVBoxLayout(&column);
        // Without margins the label may use the full 300 pixels of the column.
        layout->setContentsMargins(0, 0, 0, 0);
        auto* label = new QuvLineLabel(text);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        column.show();
        // text() stays whole; only shownText() is cut.
        EXPECT_EQ(label->text(), text);
        EXPECT_LE(label->width(), 300);
        EXPECT_TRUE(label->shownText().endsWith(QStringLiteral("…")));
        // Shaped text may measure a pixel more than the width it was cut for.
        EXPECT_LE(
            label->fontMetrics().horizontalAdvance(label->shownText()), label->contentsRect().width() + 1);
        // Its start is kept: the cut is at the end only.
        EXPECT_TRUE(text.startsWith(label->shownText().left(8)));
        // A layout cannot make a widget narrower than its minimum hint, so a hint as wide as the
        // whole text would push the column out.
        EXPECT_LT(label->minimumSizeHint().width(), 40);
    }
    // This label is never shown or painted, so shownText() has to work out the cut by itself when
    // asked.
    QuvLineLabel fits(QStringLiteral("Shop"));
    fits.resize(300, 30);
    EXPECT_EQ(fits.shownText(), QStringLiteral("Shop"));
}

// What is drawn is kept between paints, so it must follow every change that moves the cut.
TEST(QuvLineLabel, TheShownTextFollowsItsTextWidthAndFont)
{
    QuvLineLabel label(longLatinName);
    label.resize(200, 30);
    const QString narrow = label.shownText();
    ASSERT_TRUE(narrow.endsWith(QStringLiteral("…")));

    label.resize(2000, 30);
    EXPECT_EQ(label.shownText(), longLatinName) << "wider";
    // Back at the first width the result must equal the first cut, which fails if the full text
    // from the wide step is still held.
    label.resize(200, 30);
    EXPECT_EQ(label.shownText(), narrow) << "narrow again";

    QFont larger = label.font();
    // pixelSize() is -1 for a font whose size was set in points, so doubling it would be invalid;
    // 30 pixels is used then. A 16 pixel font becomes 32.
    larger.setPixelSize(larger.pixelSize() > 0 ? larger.pixelSize() * 2 : 30);
    label.setFont(larger);
    EXPECT_LT(label.shownText().size(), narrow.size()) << "a larger font keeps less";
    EXPECT_TRUE(label.shownText().endsWith(QStringLiteral("…")));

    label.setText(QStringLiteral("Shop"));
    EXPECT_EQ(label.shownText(), QStringLiteral("Shop")) << "a new text";
}

TEST(QuvLineLabel, AppBarTitleIsCutWithAnEllipsis)
{
    TavloThemes::setDefaults();
    QuvTheme::use(QuvPalette::teal());
    for (const Qt::LayoutDirection direction : { Qt::RightToLeft, Qt::LeftToRight }) {
        QuvAppBar bar(direction == Qt::RightToLeft ? longArabicName : longLatinName);
        bar.setLayoutDirection(direction);
        bar.resize(420, bar.sizeHint().height());
        bar.show();
        // The cast checks that the title really is a line label, and the assertion ends the test
        // before a null pointer would be used.
        auto* title = qobject_cast<QuvLineLabel*>(bar.titleLabel());
        ASSERT_NE(title, nullptr);
        EXPECT_LE(title->geometry().right(), bar.width());
        EXPECT_TRUE(title->shownText().endsWith(QStringLiteral("…")));
    }
}

} // namespace

namespace {

// The columns and rows holding dark ink.
QRect inkOf(QWidget& w)
{
    // Black pixels have a gray value of 0, white ones 255; a limit of 110 takes in the letters and
    // the darker part of their smoothed edges. A transparent pixel would read as 0 too, hence the
    // need for a white ground.
    const QImage image = w.grab().toImage();
    // Starts null and grows by one pixel at a time: dark pixels at (10, 5) and (20, 9) give left
    // 10, right 20 and a width of 11. With no dark pixel it stays empty.
    QRect out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 110)
                out |= QRect(x, y, 1, 1);
    return out;
}

// One line of text drawn by the style in the label's contents, at its alignment.
class StyleDrawnLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Replaces QLabel's own text painting, so that the reference position comes from
    // drawItemText() alone.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QStyleOption option;
        // Copies the label's palette into the option; drawItemText() takes the text colour from
        // there by the foreground role.
        option.initFrom(this);
        style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextSingleLine, option.palette,
            isEnabled(), text(), foregroundRole());
    }
};

// The label lays its line out once and places it itself; it must land where the style draws the
// same text, font and alignment.
TEST(QuvLineLabel, ItsTextSitsWhereTheStyleDrawsIt)
{
    struct Case {
        QString text;
        Qt::LayoutDirection direction;
        Qt::Alignment align;
    };
    // In Qt, AlignLeading and AlignTrailing are the same values as AlignLeft and AlignRight, and
    // they swap sides in a right-to-left layout unless AlignAbsolute is added, as in the last
    // case.
    const Case cases[] = {
        { QStringLiteral("سوبر ماركت النور 12"), Qt::RightToLeft, Qt::AlignLeading | Qt::AlignVCenter },
        { QStringLiteral("سوبر ماركت النور 12"), Qt::RightToLeft, Qt::AlignTrailing | Qt::AlignVCenter },
        { QStringLiteral("Al Noor 12"), Qt::LeftToRight, Qt::AlignLeading | Qt::AlignVCenter },
        { QStringLiteral("Al Noor 12"), Qt::LeftToRight, Qt::AlignRight | Qt::AlignBottom },
        { QStringLiteral("Al Noor"), Qt::RightToLeft, Qt::AlignCenter },
        { QStringLiteral("أرز 5 كغ (مثال)"), Qt::LeftToRight, Qt::AlignLeading | Qt::AlignVCenter },
        { QStringLiteral("Al Noor"), Qt::LeftToRight, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop },
    };
    // The application's direction is the painter's, which the style aligns by.
    struct AppDirection {
        // Read when `restore` is constructed, before the loops change the direction. The
        // destructor puts it back even when a failed ASSERT returns early.
        Qt::LayoutDirection was = QGuiApplication::layoutDirection();
        ~AppDirection() { QGuiApplication::setLayoutDirection(was); }
    } restore;
    for (const Qt::LayoutDirection app : { Qt::LeftToRight, Qt::RightToLeft })
        for (const Case& c : cases) {
            // Set before the labels are made and painted. Seven cases under two application
            // directions make fourteen comparisons, in some of which the label's direction differs
            // from the application's.
            QGuiApplication::setLayoutDirection(app);
            QuvLineLabel line(c.text);
            StyleDrawnLabel plain(c.text);
            // Both labels get the same settings, so any difference in the ink comes from how they
            // draw.
            for (QLabel* label : { static_cast<QLabel*>(&line), static_cast<QLabel*>(&plain) }) {
                label->setLayoutDirection(c.direction);
                label->setAlignment(c.align);
                label->setStyleSheet(QStringLiteral("color: black; background: white;"));
                label->resize(320, 40);
            }
            const QRect ours = inkOf(line);
            const QRect theirs = inkOf(plain);
            // Two blank pictures would agree on all four sides, so the reference must have ink for
            // the comparison to mean anything.
            ASSERT_FALSE(theirs.isEmpty()) << qPrintable(c.text);
            // A left edge at 100 against 101 passes, 100 against 102 does not; the other three
            // sides are held to the same rule.
            EXPECT_LE(std::abs(ours.left() - theirs.left()), 1)
                << qPrintable(c.text) << " " << int(c.align) << " " << int(c.direction) << " " << int(app);
            EXPECT_LE(std::abs(ours.right() - theirs.right()), 1)
                << qPrintable(c.text) << " " << int(c.align) << " " << int(c.direction) << " " << int(app);
            EXPECT_LE(std::abs(ours.top() - theirs.top()), 1)
                << qPrintable(c.text) << " " << int(c.align) << " " << int(c.direction) << " " << int(app);
            EXPECT_LE(std::abs(ours.bottom() - theirs.bottom()), 1)
                << qPrintable(c.text) << " " << int(c.align) << " " << int(c.direction) << " " << int(app);
        }
    // A new text is laid out anew, not the one kept.
    QuvLineLabel label(QStringLiteral("I"));
    label.setStyleSheet(QStringLiteral("color: black; background: white;"));
    label.resize(320, 40);
    // This grab paints the one-letter text, so a laid out line already exists when the text
    // changes. Were it reused, the width would stay the same instead of growing more than
    // fourfold.
    const int narrow = inkOf(label).width();
    label.setText(QStringLiteral("IIIIIIII"));
    EXPECT_GT(inkOf(label).width(), narrow * 4);
}

} // namespace
