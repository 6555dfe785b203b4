/*
 * Pins down how a two-line row lays out, elides and draws its title and second line in both
 * reading directions. The tests fill a small item model, hand layout a style option, and compare
 * the returned rectangles and texts with sums worked out from the Look. Where alignment or colour
 * matters, they also paint into a white image and look for ink. Small subclasses override hooks
 * such as trailingRoom, leadingRoom or contentRect to show that the layout follows them. Text
 * widths are measured with font metrics instead of being written down, because they depend on the
 * fonts installed.
 */
#include "tavlo/ui/controls/two_line_delegate.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <utility>

namespace {

// The role under which the tests store the second line. Look::subtitleRole must hold the same
// number, or the delegate would look for the text under another role.
constexpr int twoLineSubtitleRole = Qt::UserRole + 7;

// The delegate with a chip of `room` pixels at the trailing end of its texts.
class ChipRowDelegate : public TwoLineDelegate {
public:
    ChipRowDelegate(const Look& look, int room)
        : TwoLineDelegate(look, nullptr)
        , _room(room)
    {
    }

protected:
    // Ignores the option and the index, so each row keeps the same room free: with 80, the title
    // ends 80 pixels short of the content's far edge.
    int trailingRoom(const QStyleOptionViewItem&, const QModelIndex&) const override { return _room; }

private:
    int _room;
};

TEST(TwoLineDelegate, PlacesIconAndTextsOnTheReadingSideAndElidesWhatDoesNotFit)
{
    const QString longTitle = QStringLiteral("مستودع الفرع الشمالي الكبير قرب السوق القديم ").repeated(4);
    const QString longSub
        = QStringLiteral("Choice list  ·  Required  ·  shown on every invoice line ").repeated(4);
    const struct {
        const char* what;
        Qt::LayoutDirection direction;
        QString title;
        QString subtitle;
        bool centreLoneTitle;
        int room;
        bool titleElided;
        bool subtitleElided;
    } cases[] = {
        { "short, left to right", Qt::LeftToRight, "Fuel", "Paid monthly", false, 0, false, false },
        { "short, right to left", Qt::RightToLeft, "وقود", "شهري", false, 0, false, false },
        { "long title, right to left", Qt::RightToLeft, longTitle, "شهري", false, 0, true, false },
        { "long second line, left to right", Qt::LeftToRight, "Colour", longSub, false, 0, false, true },
        { "both long, right to left", Qt::RightToLeft, longTitle, longSub, false, 0, true, true },
        { "lone title centred", Qt::LeftToRight, "Fuel", "", true, 0, false, false },
        { "lone title kept on top", Qt::RightToLeft, "وقود", "", false, 0, false, false },
        { "trailing chip, right to left", Qt::RightToLeft, "وقود", "شهري", false, 80, false, false },
        { "trailing chip, left to right", Qt::LeftToRight, longTitle, "Paid", false, 80, true, false },
    };
    // Only the role and centreLoneTitle are set. The other sizes stay at the Look's defaults and
    // are read back from it below, so no default is repeated here as a number.
    TwoLineDelegate::Look look;
    look.subtitleRole = twoLineSubtitleRole;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        look.centreLoneTitle = c.centreLoneTitle;
        const ChipRowDelegate delegate(look, c.room);
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), c.title, Qt::DisplayRole);
        model.setData(model.index(0, 0), c.subtitle, twoLineSubtitleRole);
        QStyleOptionViewItem option;
        // The rectangle starts away from the origin, as a row further down a view does, so a
        // layout that forgot the row's position would fail.
        option.rect = QRect(10, 120, 320, look.height);
        option.direction = c.direction;
        option.font = QFont();
        const QRect content = option.rect.marginsRemoved(look.margins);

        const TwoLineDelegate::Layout parts = delegate.layout(option, model.index(0, 0));
        const bool rtl = c.direction == Qt::RightToLeft;
        // AlignAbsolute is needed because Qt otherwise swaps left and right when the painter runs
        // right to left, and a side already worked out for the direction would be mirrored again.
        EXPECT_EQ(parts.side, Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
        EXPECT_EQ(parts.icon.size(), QSize(look.iconSize, look.iconSize));
        // Centred in height, to the pixel the integer halves allow.
        EXPECT_NEAR(parts.icon.center().y(), content.center().y(), 1);
        // The icon sits on the reading side; the texts follow it and keep the chip's room free.
        if (rtl) {
            EXPECT_EQ(parts.icon.right(), content.right());
            EXPECT_EQ(parts.title.right(), content.right() - look.textIndent);
            EXPECT_EQ(parts.title.left(), content.left() + c.room);
        } else {
            EXPECT_EQ(parts.icon.left(), content.left());
            EXPECT_EQ(parts.title.left(), content.left() + look.textIndent);
            EXPECT_EQ(parts.title.right(), content.right() - c.room);
        }
        EXPECT_FALSE(parts.icon.intersects(parts.title));

        const QFontMetrics titleMetrics(TwoLineDelegate::titleFont(option.font));
        const QFontMetrics subMetrics(TwoLineDelegate::subtitleFont(option.font));
        // The elided text fits its place (the sum of rounded advances may pass it by a pixel).
        EXPECT_LE(titleMetrics.horizontalAdvance(parts.titleText), parts.title.width() + 1);
        // Eliding returns the text unchanged when it fits, so a plain comparison tells whether
        // anything was cut.
        EXPECT_EQ(parts.titleText != c.title, c.titleElided) << parts.titleText.toStdString();
        if (c.titleElided) {
            EXPECT_TRUE(parts.titleText.endsWith(QChar(0x2026))) << parts.titleText.toStdString();
        }

        // A centred lone title takes the whole content height and leaves the second rectangle
        // null, so the checks below do not apply to it. With centreLoneTitle off, an empty second
        // line still keeps its place and goes through them.
        if (c.subtitle.isEmpty() && c.centreLoneTitle) {
            EXPECT_TRUE(parts.subtitle.isNull());
            EXPECT_EQ(parts.title.height(), content.height());
            continue;
        }
        // Two lines: the second under the first, as wide.
        EXPECT_GT(parts.subtitle.top(), parts.title.bottom());
        EXPECT_EQ(parts.subtitle.left(), parts.title.left());
        EXPECT_EQ(parts.subtitle.width(), parts.title.width());
        EXPECT_LE(subMetrics.horizontalAdvance(parts.subtitleText), parts.subtitle.width() + 1);
        EXPECT_EQ(parts.subtitleText != c.subtitle, c.subtitleElided) << parts.subtitleText.toStdString();
    }
}

// The columns of `image` inside `area` that hold anything but the white it was filled with.
std::pair<int, int> twoLineInkColumns(const QImage& image, const QRect& area)
{
    // Both stay -1 when the area holds no ink, which the caller checks before using the result.
    // The area must lie inside the image, since pixel needs valid coordinates. The scan goes left
    // to right, so first is set once and last moves on: ink in columns 12 and 15 of an area from
    // 10 to 20 gives 12 and 15.
    int first = -1;
    int last = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                if (first < 0)
                    first = x;
                last = x;
                // One inked pixel settles the column, so the rest of it is skipped.
                break;
            }
        }
    }
    return { first, last };
}

TEST(TwoLineDelegate, TextsStartAtTheIconsSideOfTheirPlaceInBothDirections)
{
    TwoLineDelegate::Look look;
    look.subtitleRole = twoLineSubtitleRole;
    const ChipRowDelegate delegate(look, 0);
    for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        QStandardItemModel model(1, 1);
        // Arabic above Latin in both directions shows that the row's direction, and not the script
        // of a text, decides its side.
        model.setData(model.index(0, 0), QStringLiteral("وقود"), Qt::DisplayRole);
        model.setData(model.index(0, 0), QStringLiteral("Fuel"), twoLineSubtitleRole);
        QImage image(400, look.height, QImage::Format_RGB32);
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.direction = direction;
        option.font = QFont();
        {
            // As a view's painter is: in the view's direction.
            QPainter painter(&image);
            painter.setLayoutDirection(direction);
            delegate.paint(&painter, option, model.index(0, 0));
        }
        // The painter went out of scope above, which ends the drawing before the pixels are read.
        const TwoLineDelegate::Layout parts = delegate.layout(option, model.index(0, 0));
        for (const QRect& place : { parts.title, parts.subtitle }) {
            const auto [first, last] = twoLineInkColumns(image, place);
            ASSERT_GE(first, 0) << "nothing drawn";
            // A short text hugs the side next to the icon and leaves the far side clear.
            if (direction == Qt::RightToLeft) {
                // Four pixels allow for the blank space a glyph may have beside its ink. The
                // second check needs the text to take less than half of its place, which is why
                // the words are short and the row is 400 pixels wide.
                EXPECT_GE(last, place.right() - 4);
                EXPECT_GT(first, place.left() + place.width() / 2);
            } else {
                EXPECT_LE(first, place.left() + 4);
                EXPECT_LT(last, place.left() + place.width() / 2);
            }
        }
    }
}

TEST(TwoLineDelegate, TitleIsBoldUnlessAskedPlainAndTheSecondLineSmallerButNeverBelowSevenPoints)
{
    QFont base;
    base.setPointSizeF(10);
    EXPECT_GT(TwoLineDelegate::titleFont(base).weight(), base.weight());
    // A base of 10 points gives 9, while 7.5 stops at the floor of 7.
    EXPECT_DOUBLE_EQ(TwoLineDelegate::subtitleFont(base).pointSizeF(), 9.0);
    base.setPointSizeF(7.5);
    EXPECT_DOUBLE_EQ(TwoLineDelegate::subtitleFont(base).pointSizeF(), 7.0);

    // A row that asks for a plain title draws it in the row's own font.
    TwoLineDelegate::Look plain;
    plain.boldTitle = false;
    EXPECT_EQ(TwoLineDelegate(plain, nullptr).rowTitleFont(base), base);
    EXPECT_EQ(TwoLineDelegate(TwoLineDelegate::Look(), nullptr).rowTitleFont(base),
        TwoLineDelegate::titleFont(base));
}

// A row whose icon comes and goes (a rank badge): the texts start at the content's edge without it,
// and the second line takes its own font and colour.
class BadgeRowDelegate : public TwoLineDelegate {
public:
    static constexpr int badgeRole = Qt::UserRole + 8;

    explicit BadgeRowDelegate(const Look& look)
        : TwoLineDelegate(look, nullptr)
    {
    }

    // Starts from the row's own font, so the second line is italic and not made smaller. Eliding
    // has to measure with this same font, or the cut text would not match its place.
    QFont rowSubtitleFont(const QFont& base) const override
    {
        QFont font = base;
        font.setItalic(true);
        return font;
    }

protected:
    int leadingRoom(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class gives the Look's indent. Zero without a badge moves the texts to the
        // content's edge, and a row with no value under the role counts as one without, since an
        // invalid variant reads as false.
        return index.data(badgeRole).toBool() ? TwoLineDelegate::leadingRoom(option, index) : 0;
    }
    QColor subtitleColour(const QModelIndex&) const override { return Qt::red; }
};

TEST(TwoLineDelegate, ARowMayDropItsIndentAndDrawItsSecondLineInItsOwnFontAndColour)
{
    TwoLineDelegate::Look look;
    look.subtitleRole = twoLineSubtitleRole;
    const BadgeRowDelegate delegate(look);
    const QString longSub = QStringLiteral("مستودع الفرع الشمالي الكبير قرب السوق القديم ").repeated(4);
    for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        for (const bool badge : { true, false }) {
            SCOPED_TRACE(testing::Message()
                << (direction == Qt::RightToLeft ? "right to left" : "left to right")
                << (badge ? ", badge" : ", no badge"));
            QStandardItemModel model(1, 1);
            model.setData(model.index(0, 0), QStringLiteral("وقود"), Qt::DisplayRole);
            model.setData(model.index(0, 0), longSub, twoLineSubtitleRole);
            model.setData(model.index(0, 0), badge, BadgeRowDelegate::badgeRole);
            QImage image(320, look.height, QImage::Format_RGB32);
            image.fill(Qt::white);
            QStyleOptionViewItem option;
            option.rect = image.rect();
            option.direction = direction;
            option.font = QFont();
            const QRect content = option.rect.marginsRemoved(look.margins);
            const int indent = badge ? look.textIndent : 0;

            const TwoLineDelegate::Layout parts = delegate.layout(option, model.index(0, 0));
            if (direction == Qt::RightToLeft) {
                EXPECT_EQ(parts.title.right(), content.right() - indent);
                EXPECT_EQ(parts.title.left(), content.left());
            } else {
                EXPECT_EQ(parts.title.left(), content.left() + indent);
                EXPECT_EQ(parts.title.right(), content.right());
            }
            EXPECT_EQ(parts.subtitle.width(), parts.title.width());
            // Elided in the row's own second-line font, to its place.
            const QFontMetrics italic(delegate.rowSubtitleFont(option.font));
            EXPECT_EQ(parts.subtitleText, italic.elidedText(longSub, Qt::ElideRight, parts.subtitle.width()));

            {
                QPainter painter(&image);
                painter.setLayoutDirection(direction);
                delegate.paint(&painter, option, model.index(0, 0));
            }
            bool red = false;
            // The search ends at the first strongly red pixel. A smoothed edge blends with the
            // white ground, so a half-covered pixel, near 255, 128, 128, does not count, and
            // neither does the white itself; a solid part of a stroke is needed.
            for (int x = parts.subtitle.left(); x <= parts.subtitle.right() && !red; ++x) {
                for (int y = parts.subtitle.top(); y <= parts.subtitle.bottom() && !red; ++y) {
                    const QColor c = image.pixelColor(x, y);
                    red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
                }
            }
            EXPECT_TRUE(red) << "the second line is not in its own colour";
        }
    }
}

TEST(TwoLineDelegate, AWrappedLookStacksItsLinesAsOneCentredBlockAndDropsATitleLineThatWouldNotFit)
{
    const QString longTitle = QStringLiteral("مستودع الفرع الشمالي الكبير قرب السوق القديم ").repeated(4);
    const QString longSub = QStringLiteral("Choice list, required, shown on every invoice line ").repeated(4);
    const struct {
        const char* what;
        Qt::LayoutDirection direction;
        QString title;
        QString subtitle;
        int height;
        // Lines expected in the returned text; for the second line, 0 means that it is empty and
        // gets no rectangle.
        qsizetype titleLines;
        qsizetype subtitleLines;
    } cases[] = {
        { "short texts stay one line each", Qt::RightToLeft, "وقود", "شهري", 84, 1, 1 },
        { "long texts wrap to two lines each", Qt::RightToLeft, longTitle, longSub, 84, 2, 2 },
        { "long title, no second line", Qt::LeftToRight, longTitle, "", 84, 2, 0 },
        { "too low for two title lines", Qt::LeftToRight, longTitle, "Paid", 40, 1, 1 },
    };
    TwoLineDelegate::Look look;
    look.subtitleRole = twoLineSubtitleRole;
    look.titleLines = 2;
    look.subtitleLines = 2;
    look.margins = QMargins(8, 4, 8, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The margins of 4 above and below leave 76 pixels of content at height 84, where both
        // texts may take two lines, but only 32 at height 40, where the title gives up its second
        // line and the text below it keeps its one.
        look.height = c.height;
        const ChipRowDelegate delegate(look, 30);
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), c.title, Qt::DisplayRole);
        model.setData(model.index(0, 0), c.subtitle, twoLineSubtitleRole);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 300, c.height);
        option.direction = c.direction;
        option.font = QFont();
        const QRect content = option.rect.marginsRemoved(look.margins);

        const TwoLineDelegate::Layout parts = delegate.layout(option, model.index(0, 0));
        // Wrapped lines come back as one string with line breaks between them. Joining them with
        // spaces restores the source text without its trailing space, so any other difference
        // found below means that text was cut.
        const QStringList title = parts.titleText.split(QChar(u'\n'));
        EXPECT_EQ(title.size(), c.titleLines) << parts.titleText.toStdString();
        const QFontMetrics titleMetrics(delegate.rowTitleFont(option.font));
        const QFontMetrics subMetrics(delegate.rowSubtitleFont(option.font));
        for (const QString& line : title)
            EXPECT_LE(titleMetrics.horizontalAdvance(line), parts.title.width() + 1);
        // What does not fit is cut at the end of the last line.
        EXPECT_EQ(title.join(QChar(u' ')) != c.title.trimmed(), c.title == longTitle);
        if (c.title == longTitle) {
            EXPECT_TRUE(title.last().endsWith(QChar(0x2026)));
        }
        // The place is made of whole lines: two title lines of 17 pixels each would make it 34
        // high.
        EXPECT_EQ(parts.title.height(), titleMetrics.height() * int(c.titleLines));
        // The texts keep the chip's room and the reading side.
        if (c.direction == Qt::RightToLeft)
            EXPECT_EQ(parts.title.left(), content.left() + 30);
        else
            EXPECT_EQ(parts.title.right(), content.right() - 30);
        // Height of both texts together. With 76 pixels of content and 60 used, 8 stay free above
        // the title. A block taller than the content has no such middle, so the check below is
        // skipped for it.
        int used = parts.title.height();
        if (c.subtitleLines == 0) {
            EXPECT_TRUE(parts.subtitle.isNull());
        } else {
            EXPECT_EQ(parts.subtitleText.split(QChar(u'\n')).size(), c.subtitleLines);
            // The bottom of a QRect is the last pixel row inside it, so adding 1 puts the second
            // text straight under the first without a gap: a title with top 4 and height 20 ends
            // at 23, and the next place starts at 24.
            EXPECT_EQ(parts.subtitle.top(), parts.title.bottom() + 1);
            EXPECT_EQ(parts.subtitle.height(), subMetrics.height() * int(c.subtitleLines));
            used += parts.subtitle.height();
        }
        // One block, centred in height while it fits.
        if (used <= content.height()) {
            EXPECT_NEAR(parts.title.top() - content.top(), (content.height() - used) / 2, 1);
        }
    }
}

// A row drawn as a piece of a card: its content keeps the card's frame out, and the first row of
// the card sits lower by the room above the card.
class CardPieceDelegate : public TwoLineDelegate {
public:
    explicit CardPieceDelegate(const Look& look)
        : TwoLineDelegate(look, nullptr)
    {
    }

protected:
    QRect contentRect(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Stands in for the Look's margins and is not added to them. A row 300 wide and 70 high at
        // y 100 gets content from x 28 to 271, and from y 110 to 169 in row 0 or from y 100 to 169
        // in a later row.
        return option.rect.adjusted(28, index.row() == 0 ? 10 : 0, -28, 0);
    }
};

TEST(TwoLineDelegate, ARowMayPlaceItsContentItselfAndTheIconAndTextsFollowIt)
{
    TwoLineDelegate::Look look;
    look.subtitleRole = twoLineSubtitleRole;
    const CardPieceDelegate delegate(look);
    QStandardItemModel model(2, 1);
    for (int row = 0; row < 2; ++row) {
        model.setData(model.index(row, 0), QStringLiteral("وقود"), Qt::DisplayRole);
        model.setData(model.index(row, 0), QStringLiteral("شهري"), twoLineSubtitleRole);
    }
    for (const int row : { 0, 1 }) {
        for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
            SCOPED_TRACE(testing::Message()
                << "row " << row << (direction == Qt::RightToLeft ? ", right to left" : ", left to right"));
            QStyleOptionViewItem option;
            option.rect = QRect(0, 100, 300, 70);
            option.direction = direction;
            option.font = QFont();
            // Repeats the numbers of CardPieceDelegate::contentRect, which is protected and cannot
            // be called from here, so the two must change together.
            const QRect content = option.rect.adjusted(28, row == 0 ? 10 : 0, -28, 0);
            const TwoLineDelegate::Layout parts = delegate.layout(option, model.index(row, 0));
            EXPECT_NEAR(parts.icon.center().y(), content.center().y(), 1);
            EXPECT_EQ(parts.title.top(), content.top());
            // The two texts span the content from top to bottom, with one pixel of slack for
            // rounding when the height is shared out.
            EXPECT_NEAR(parts.subtitle.bottom(), content.bottom(), 1);
            if (direction == Qt::RightToLeft) {
                EXPECT_EQ(parts.icon.right(), content.right());
                EXPECT_EQ(parts.title.right(), content.right() - look.textIndent);
                EXPECT_EQ(parts.title.left(), content.left());
            } else {
                EXPECT_EQ(parts.icon.left(), content.left());
                EXPECT_EQ(parts.title.left(), content.left() + look.textIndent);
                EXPECT_EQ(parts.title.right(), content.right());
            }
        }
    }
}

} // namespace
