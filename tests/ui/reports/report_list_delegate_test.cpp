/*
 * Tests how the report list's delegate lays out and paints a row, without a view around it. The
 * first test paints a right-to-left row on a white image and looks for ink inside the rectangles
 * that layout() returns for the same option. The second compares rectangles alone, for both row
 * heights and both directions.
 */
#include "tavlo/ui/reports/report_list.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <utility>

namespace {

// The first and last columns of `area` that hold anything but white.
std::pair<int, int> reportRowInkColumns(const QImage& image, const QRect& area)
{
    int first = -1;
    int last = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                // Columns are visited from left to right, so `first` is set once while `last`
                // moves on with each inked column.
                if (first < 0)
                    first = x;
                last = x;
                // One pixel is enough to count the column.
                break;
            }
        }
    }
    return { first, last };
}

TEST(ReportListDelegate, AnArabicRowPutsItsTextsBesideTheBadgeOnTheStartSideAndTheAmountAtTheEnd)
{
    tavlo::ReportListModel model;
    // The model takes a row count and a function that makes the entry for a row; here each entry
    // is the same.
    model.setEntries(1, [](int) {
        tavlo::ReportListEntry entry;
        entry.badge = QStringLiteral("1");
        entry.title = QStringLiteral("وقود");
        entry.subtitle = QStringLiteral("شهري");
        entry.amount = QStringLiteral("1,250.00");
        return entry;
    });
    const tavlo::ReportListDelegate delegate(false);
    // The format has no transparency, so pixels left untouched after the fill compare equal to
    // plain white.
    QImage image(480, tavlo::ReportListDelegate::rowHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.direction = Qt::RightToLeft;
    option.font = QFont();
    {
        // As a view's painter is: right to left.
        QPainter painter(&image);
        painter.setLayoutDirection(Qt::RightToLeft);
        delegate.paint(&painter, option, model.index(0));
    }
    // Asked with the option used for painting, so the rectangles apply to the image. The painter
    // has ended with its block by now, and the pixels can be read.
    const TwoLineDelegate::Layout parts = delegate.layout(option, model.index(0));
    EXPECT_EQ(parts.titleText, QStringLiteral("وقود"));
    EXPECT_EQ(parts.subtitleText, QStringLiteral("شهري"));

    // The badge is the icon on the right; the texts follow it to the left.
    EXPECT_GT(parts.icon.left(), image.width() / 2);
    EXPECT_LT(parts.title.right(), parts.icon.left());
    const auto [badgeFirst, badgeLast] = reportRowInkColumns(image, parts.icon);
    EXPECT_GE(badgeFirst, 0) << "no badge drawn";
    for (const QRect& place : { parts.title, parts.subtitle }) {
        const auto [first, last] = reportRowInkColumns(image, place);
        ASSERT_GE(first, 0) << "nothing drawn";
        // Hugs the badge's side of its place, the far side clear.
        EXPECT_GE(last, place.right() - 4);
        // With its ink starting beyond the middle, a short text is shown to be aligned to the
        // right and not merely to reach that far.
        EXPECT_GT(first, place.left() + place.width() / 2);
    }
    // The amount sits at the far (left) end, clear of the texts.
    const QRect amountSide(0, 0, parts.title.left(), image.height() - 2);
    const auto [amountFirst, amountLast] = reportRowInkColumns(image, amountSide);
    EXPECT_GE(amountFirst, 0) << "no amount drawn";
    EXPECT_LT(amountLast, parts.title.left());
}

TEST(ReportListDelegate, ARowWithoutBadgeStartsItsTextsAtTheEdgeAndALoneTitleIsCentred)
{
    tavlo::ReportListModel model;
    model.setEntries(1, [](int) {
        tavlo::ReportListEntry entry;
        entry.title = QStringLiteral("Fuel");
        return entry;
    });
    for (const bool compact : { false, true }) {
        SCOPED_TRACE(compact ? "compact" : "full");
        const tavlo::ReportListDelegate delegate(compact);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 400,
            compact ? tavlo::ReportListDelegate::compactHeight : tavlo::ReportListDelegate::rowHeight);
        for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
            option.direction = direction;
            const TwoLineDelegate::Layout parts = delegate.layout(option, model.index(0));
            // The margin is 16 pixels on either side: a row 400 wide has its content in columns 16
            // to 383. Without badge or amount the title fills it all, so both directions expect
            // the same rectangle.
            const QRect content = option.rect.adjusted(16, 0, -16, 0);
            EXPECT_EQ(parts.title.left(), content.left());
            EXPECT_EQ(parts.title.right(), content.right());
            EXPECT_TRUE(parts.subtitle.isNull());
            // One pixel of tolerance covers the rounding of centres to whole numbers.
            EXPECT_NEAR(parts.title.center().y(), option.rect.center().y(), 1);
        }
        // The size hint has to agree with the height constant of the chosen mode.
        EXPECT_EQ(delegate.sizeHint(option, model.index(0)).height(), option.rect.height());
    }
}

} // namespace
