/*
 * Checks three layout parts of the home page with no window shown: the tile grid's arithmetic, a
 * label held to a number of lines, and a label that shrinks its text to its box. The grid is asked
 * by width alone first and then through a host widget with seven tiles, so its sums and its
 * placing are tested apart. The two-line label is asked for the same widths more than once,
 * because what it works out for one width must not leak into the next.
 */
#include "ui/page_fixture.h"

#include "tavlo/ui/controls/home_labels.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/dashboard/tile_grid_layout.h"

#include <QFontMetricsF>
#include <QLabel>

#include <cmath>

namespace tavlo::test {

namespace {

TEST(TileGridLayoutTest, CellsAreAtMost180WideTwelveApartAnd115TimesAsWideAsHigh)
{
    struct Case {
        int width;
        int columns;
        int cellWidth;
    };
    // A column is added as soon as the cells would pass 180: 181 gives two of (181 - 12) / 2 =
    // 84.5, cut to 84, and 373 gives three of (373 - 24) / 3 = 116.33, cut to 116.
    const Case cases[] = {
        { 180, 1, 180 },
        { 181, 2, 84 },
        { 372, 2, 180 },
        { 373, 3, 116 },
        { 1000, 6, 156 },
    };
    TileGridLayout layout;
    for (const Case& c : cases) {
        EXPECT_EQ(layout.columnsFor(c.width), c.columns) << c.width;
        const QSize cell = layout.cellFor(c.width);
        EXPECT_EQ(cell.width(), c.cellWidth) << c.width;
        EXPECT_LE(cell.width(), 180);
        // The height comes from the width before it is cut: at 373, 116.33 / 1.15 gives 101, where
        // the cut 116 would give 100.
        EXPECT_EQ(cell.height(), int(double(c.width - 12 * (c.columns - 1)) / c.columns / 1.15)) << c.width;
    }
}

TEST(TileGridLayoutTest, TheGridIsAsHighAsItsRowsAndFillsFromTheStartEdge)
{
    QWidget host;
    auto* layout = new TileGridLayout(&host);
    QList<QLabel*> cells;
    for (int i = 0; i < 7; ++i) {
        cells.append(new QLabel(QString::number(i)));
        layout->addWidget(cells.last());
    }
    // 372 wide: two columns of 180, four rows.
    const int cellHeight = int(180 / 1.15);
    EXPECT_EQ(layout->heightForWidth(372), 4 * cellHeight + 3 * 12);
    host.setLayoutDirection(Qt::RightToLeft);
    host.resize(372, layout->heightForWidth(372));
    layout->setGeometry(QRect(0, 0, 372, layout->heightForWidth(372)));
    // QRect::right() is the last pixel inside the rectangle, so a cell that fills up to 372
    // reports 371.
    EXPECT_EQ(cells[0]->geometry().right(), 371) << "the first tile at the right in right-to-left";
    EXPECT_EQ(cells[1]->geometry().left(), 0);
    EXPECT_EQ(cells[2]->geometry().top(), cellHeight + 12);
}

TEST(LinesLabelTest, ALongLabelTakesTwoLinesAndEndsInAnEllipsis)
{
    LinesLabel label(QStringLiteral("Customers and suppliers of the whole shop and its branches"),
        ThemeText::titleSmall(), 2);
    const QStringList lines = label.shownLines(120);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    EXPECT_EQ(label.shownLines(2000).size(), 1);
    EXPECT_EQ(label.text(), QStringLiteral("Customers and suppliers of the whole shop and its branches"));

    // The lines kept for the last width give way to each new width, and the size asked for
    // stays the one of its own width whichever width was asked last.
    const QSize hint = label.sizeHint();
    const double line = QFontMetricsF(ThemeText::titleSmall().font()).lineSpacing();
    EXPECT_EQ(label.heightForWidth(120), int(std::ceil(2 * line)));
    EXPECT_EQ(label.shownLines(120), lines);
    EXPECT_EQ(label.heightForWidth(2000), int(std::ceil(line)));
    EXPECT_EQ(label.sizeHint(), hint);
    EXPECT_EQ(hint.height(), label.heightForWidth(160));
}

TEST(FitLabelTest, AValueWiderThanItsBoxIsDrawnSmaller)
{
    quv::QuvTextStyle style = ThemeText::titleLarge();
    style.size = 22;
    FitLabel label(style);
    label.setText(QStringLiteral("123,456,789,012.00 ل.س"));
    label.resize(2000, 30);
    const double whole = label.drawnPointSize();
    label.resize(60, 30);
    EXPECT_LT(label.drawnPointSize(), whole);
    EXPECT_EQ(whole, style.font().pointSizeF());
}

} // namespace

} // namespace tavlo::test
