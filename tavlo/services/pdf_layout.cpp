/*
 * Turns a tree of blocks into positioned boxes ready for paging and painting. A parent asks its
 * children for `naturalWidth` or `wordWidth`, picks a width for them and calls `lay`, which
 * returns a box at the origin; the parent then moves that box into place, so sizes are settled
 * from the inside out. Widths go down and heights come back up, which is why containers start at
 * height 0 or lay their children before they know their own height. `split` serves paging: it
 * gives a block as parts that may be separated. Line heights and glyph coverage are remembered per
 * font in static caches for the life of the process. The functions at the end are the way in; the
 * block classes stay private.
 */
#include "tavlo/services/pdf_layout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tavlo::pdf {

// Boxes hold their place in the coordinates of the whole tree, not relative to the parent, so a
// move has to reach every descendant. A child at (5, 2) in a parent moved by (10, 0) ends at (15,
// 2). The lines inside a text layout are left alone: they stay relative to the top left of their
// own box.
void LaidBox::translate(double dx, double dy)
{
    rect.translate(dx, dy);
    inkRect.translate(dx, dy);
    for (LaidBox& child : children)
        child.translate(dx, dy);
}

namespace {

// Walks depth first and takes a box before its children, so the result follows the order in which
// the blocks were laid.
void collectPdfBoxes(
    const LaidBox& box, const std::function<bool(const LaidBox&)>& take, std::vector<const LaidBox*>& out)
{
    if (take(box))
        out.push_back(&box);
    for (const LaidBox& child : box.children)
        collectPdfBoxes(child, take, out);
}

} // namespace

// The pointers lead into this tree: they hold only as long as it lives and no `children` vector on
// the way changes.
std::vector<const LaidBox*> LaidBox::texts() const
{
    std::vector<const LaidBox*> out;
    collectPdfBoxes(
        *this, [](const LaidBox& b) { return b.kind == Kind::Text; }, out);
    return out;
}

// Matches the role exactly and tests this box too, so a call on a table box for "table" returns
// the box itself. The pointers are borrowed, as in `texts`.
std::vector<const LaidBox*> LaidBox::byRole(const QString& wanted) const
{
    std::vector<const LaidBox*> out;
    collectPdfBoxes(
        *this, [&](const LaidBox& b) { return b.role == wanted; }, out);
    return out;
}

LayoutContext::LayoutContext(Qt::LayoutDirection direction, std::function<QFont(const TextStyle&)> font)
    : _direction(direction)
    , _font(std::move(font))
{
}

// Serves font measurement alone. The one-pixel image is built at the first call and shared by
// every context; 72 / 0.0254 is 2834.6, rounded to 2835 dots per metre.
QPaintDevice* LayoutContext::device() const
{
    // 72 dpi, so that a point of the font is a unit of the layout, as on the PDF writer.
    static QImage surface = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = qRound(72.0 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &surface;
}

// The default for blocks that cannot be divided: the whole block is one part and lends its role to
// the result. A block that may break between pages overrides this, as the table does.
LaidParts Block::split(double width, const LayoutContext& ctx) const
{
    LaidParts out;
    out.parts.push_back(lay(width, ctx));
    out.role = out.parts.front().role;
    return out;
}

namespace {

// An empty container at the origin. Callers that learn their height from their children pass 0 and
// set it once those are laid.
LaidBox pdfGroup(const QString& role, double width, double height)
{
    LaidBox box;
    box.kind = LaidBox::Kind::Group;
    box.role = role;
    box.rect = QRectF(0, 0, width, height);
    return box;
}

// The offset of a child `size` wide in `room`, by `cross` and the direction (horizontal only).
double pdfCrossOffset(Cross cross, double room, double size, bool mirrored)
{
    // In a room of 100 a child of 30 leaves 70: centred it starts at 35, at the end at 70, and at
    // the start at 0; mirrored, end and start swap to 0 and 70. A child larger than the room
    // leaves 0, so it begins at the near edge and spills over the far one instead of getting a
    // negative offset.
    const double rest = std::max(0.0, room - size);
    switch (cross) {
    case Cross::Center:
        return rest / 2;
    case Cross::End:
        return mirrored ? 0.0 : rest;
    case Cross::Start:
    case Cross::Stretch:
        break;
    }
    // `Stretch` lands here with `Start`: a child that fills the room has no rest, and one that
    // stays narrower, such as an image, sits at the start side.
    return mirrored ? rest : 0.0;
}

// Numbers, codes and dates inside right-to-left text keep their own order: each stretch from a
// Latin letter or Western digit to the last one before the next right-to-left letter is held
// left-to-right between two left-to-right marks. Left alone, digits after an Arabic letter count
// as Arabic numbers, whose separators ("-" in 2024-03-05, the space before a time) flip the parts
// around. Marks rather than isolates: the Naskh pair has glyphs for the marks, so the isolates
// would pull another face into every document.
QString pdfIsolateLtrRuns(const QString& text)
{
    // The match is greedy but has to end in a letter or digit, so "2024-03-05 14:30" is one
    // stretch, while the full stop in "12." stays outside. The optional group lets a single digit
    // match alone. The excluded ranges must stay the same as those in `pdfHasRtlLetter`.
    static const QRegularExpression stretch(QStringLiteral(
        "[A-Za-z0-9](?:[^\\x{0590}-\\x{08FF}\\x{FB1D}-\\x{FDFF}\\x{FE70}-\\x{FEFF}]*[A-Za-z0-9])?"));
    QString out;
    qsizetype at = 0;
    for (auto it = stretch.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies what lies between two stretches unchanged; `at` is the end of the last stretch in
        // the source text.
        out += QStringView(text).mid(at, m.capturedStart() - at);
        // Each stretch grows by two characters, so positions in the result differ from positions
        // in `text`.
        out += QChar(0x200E) + m.captured() + QChar(0x200E);
        at = m.capturedEnd();
    }
    out += QStringView(text).mid(at);
    return out;
}

// Decides whether a left-to-right text needs the marks as well; a right-to-left one gets them
// without this test.
bool pdfHasRtlLetter(const QString& text)
{
    static const QRegularExpression rtl(
        QStringLiteral("[\\x{0590}-\\x{08FF}\\x{FB1D}-\\x{FDFF}\\x{FE70}-\\x{FEFF}]"));
    return rtl.match(text).hasMatch();
}

// The height of a line: the largest ascent plus the largest descent of the font's families.
double pdfLinePitch(const QFont& font, QPaintDevice* device)
{
    // The device is not part of the key, so the cache relies on callers passing the one device of
    // `LayoutContext`. At another resolution the remembered heights would be wrong.
    static QHash<QString, double> cache;
    const QString key = font.families().join(QLatin1Char(',')) + QLatin1Char('|') + font.key();
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    // The two maxima may come from different faces: ascent 10 with descent 5 and ascent 12 with
    // descent 3 give 12 + 5 = 17, more than the 15 of either face, so that both fit around one
    // baseline.
    double ascent = 0.0;
    double descent = 0.0;
    for (const QString& family : font.families()) {
        // One family at a time, since metrics of the whole family list would not show what the
        // later faces need.
        QFont single = font;
        single.setFamilies({ family });
        const QFontMetricsF metrics(single, device);
        ascent = std::max(ascent, metrics.ascent());
        descent = std::max(descent, metrics.descent());
    }
    return cache[key] = ascent + descent;
}

// The stretches of `text` that none of the font's families has a glyph for. Left to itself the
// layout would look for them in the system's fonts, and the document would embed whichever face it
// found there; set in the first family alone they draw its missing-glyph box.
QList<QTextLayout::FormatRange> pdfMissingGlyphRanges(const QString& text, const QFont& font)
{
    // The faces of one font in fallback order, with the answers found so far by code point, so
    // that a character is looked up once per font however often it occurs.
    struct Faces {
        std::vector<QRawFont> raw;
        QHash<char32_t, bool> covered;
    };
    static QHash<QString, Faces> cache;
    const QString key = font.families().join(QLatin1Char(',')) + QLatin1Char('|') + font.key();
    auto it = cache.find(key);
    if (it == cache.end()) {
        Faces faces;
        for (const QString& family : font.families()) {
            QFont single = font;
            single.setFamilies({ family });
            // The question is what this one family can draw, not what the system could put in its
            // place.
            single.setStyleStrategy(QFont::NoFontMerging);
            faces.raw.push_back(QRawFont::fromFont(single));
        }
        it = cache.insert(key, std::move(faces));
    }
    QList<QTextLayout::FormatRange> out;
    // Counts in UTF-16 units, as the format ranges do. A surrogate pair is one character to look
    // up but adds 2 to a range and to `i`.
    for (qsizetype i = 0; i < text.size();) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        const qsizetype length = pair ? 2 : 1;
        // Marks, spaces and controls steer the layout or draw nothing; the faces' blank serves them.
        const QChar::Category category = QChar::category(c);
        // Also passes over the left-to-right marks set by `pdfIsolateLtrRuns` and the line
        // separators that stand for line feeds; flagging these would draw boxes in the middle of
        // sound text.
        const bool drawn = category != QChar::Other_Format && category != QChar::Other_Control
            && category != QChar::Separator_Space && category != QChar::Separator_Line
            && category != QChar::Separator_Paragraph;
        auto covered = it->covered.find(c);
        if (drawn && covered == it->covered.end()) {
            // A face that failed to load counts as having no glyphs.
            const bool any = std::any_of(it->raw.begin(), it->raw.end(),
                [&](const QRawFont& face) { return face.isValid() && face.supportsCharacter(uint(c)); });
            covered = it->covered.insert(c, any);
        }
        // `drawn` has to be tested first: for a character that is not drawn, `covered` may be the
        // end iterator and must not be read.
        if (drawn && !*covered) {
            // Neighbouring missing characters share one range: misses at 3 and 4 become start 3,
            // length 2.
            if (!out.isEmpty() && out.back().start + out.back().length == i) {
                out.back().length += int(length);
            } else {
                QFont first = font;
                first.setFamilies({ font.families().value(0) });
                // Without this the layout would still go to the system's fonts for the glyph,
                // which is what the range is there to prevent.
                first.setStyleStrategy(QFont::NoFontMerging);
                QTextLayout::FormatRange range;
                range.start = int(i);
                range.length = int(length);
                // Makes the range take every property of `first`, the size and weight as well as
                // the family.
                range.format.setFont(first, QTextCharFormat::FontPropertiesAll);
                out.push_back(range);
            }
        }
        i += length;
    }
    return out;
}

// Keeps the text and its style but no finished layout: measuring and laying each set the text anew
// through `_layout`, so the widths promised and the lines produced come from the same rules.
class PdfTextBlock final : public Block {
public:
    PdfTextBlock(QString text, TextStyle style, std::optional<Qt::LayoutDirection> direction, TextAlign align)
        : _text(std::move(text))
        , _style(std::move(style))
        , _direction(direction)
        , _align(align)
    {
        // Line feeds break lines inside the block.
        _text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    }

    // Set at a width no text reaches, lines end only at line separators, and the widest of them is
    // the answer.
    double naturalWidth(const LayoutContext& ctx) const override
    {
        // Trailing spaces count here ("Note: " before a note keeps its space).
        const auto layout = _layout(ctx, 1e6, Qt::AlignLeft, QTextOption::IncludeTrailingSpaces);
        double widest = 0.0;
        for (int i = 0; i < layout->lineCount(); ++i)
            widest = std::max(widest, layout->lineAt(i).naturalTextWidth());
        // Rounded up to a thousandth, 41.2341 to 41.235, so that laying the text at this width
        // never offers it less than it measured.
        return std::ceil(widest * 1000.0) / 1000.0;
    }

    // The narrowest width that keeps words whole: "Total amount" answers with the wider of its two
    // words. Plain word wrapping matters here, because the default mode of `_layout` would cut
    // words apart at zero width and report single characters.
    double wordWidth(const LayoutContext& ctx) const override
    {
        // Laid at no width, each line holds one word (or one unbreakable stretch).
        const auto layout = _layout(ctx, 0.0, Qt::AlignLeft, {}, QTextOption::WordWrap);
        double widest = 0.0;
        for (int i = 0; i < layout->lineCount(); ++i)
            widest = std::max(widest, layout->lineAt(i).naturalTextWidth());
        return std::ceil(widest * 1000.0) / 1000.0;
    }

    LaidBox lay(double width, const LayoutContext& ctx) const override
    {
        // The block's own direction wins over that of the context, so a left-to-right text can
        // stand on a right-to-left page.
        const Qt::LayoutDirection dir = _direction.value_or(ctx.direction());
        Qt::Alignment align = Qt::AlignLeft;
        // Settles start and end as real sides: `End` in right-to-left text becomes the left.
        // `_layout` adds `AlignAbsolute` to the result, without which Qt would swap left and right
        // once more.
        switch (_align) {
        case TextAlign::Start:
            align = dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
            break;
        case TextAlign::End:
            align = dir == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight;
            break;
        case TextAlign::Left:
            align = Qt::AlignLeft;
            break;
        case TextAlign::Right:
            align = Qt::AlignRight;
            break;
        case TextAlign::Center:
            align = Qt::AlignHCenter;
            break;
        }
        auto layout = _layout(ctx, width, align);
        LaidBox box;
        box.kind = LaidBox::Kind::Text;
        box.role = QStringLiteral("text");
        // The text without the left-to-right marks, though with line separators in place of line
        // feeds. The layout's own string may be longer, so indexes into one do not fit the other.
        box.text = _text;
        box.direction = dir;
        box.align = align;
        box.font = layout->font();
        box.fontSize = _style.points();
        box.bold = _style.bold;
        box.color = _style.color;
        box.lineCount = layout->lineCount();
        // The box spans the whole width given, however short the text is; `inkRect` tells where
        // the lines really lie.
        box.rect = QRectF(0, 0, width, _height(*layout, ctx));
        // Starts as a null rectangle, which a union ignores, and grows to hold every line.
        QRectF ink;
        for (int i = 0; i < layout->lineCount(); ++i)
            ink |= layout->lineAt(i).naturalTextRect();
        box.inkRect = ink;
        // Has to come last, since the line count, height and ink are read through this pointer
        // before it is given away.
        box.layout = std::move(layout);
        return box;
    }

private:
    // A word wider than the line breaks where it must, unless `wrap` says otherwise.
    std::shared_ptr<QTextLayout> _layout(const LayoutContext& ctx, double width, Qt::Alignment align,
        QTextOption::Flags flags = {},
        QTextOption::WrapMode wrap = QTextOption::WrapAtWordBoundaryOrAnywhere) const
    {
        // Resolved as in `lay`, so that the order of the characters and the chosen side go by one
        // direction.
        const Qt::LayoutDirection dir = _direction.value_or(ctx.direction());
        const QString set
            = dir == Qt::RightToLeft || pdfHasRtlLetter(_text) ? pdfIsolateLtrRuns(_text) : _text;
        auto layout = std::make_shared<QTextLayout>(set, ctx.font(_style), ctx.device());
        // Looked up in `set`, not `_text`: the ranges index the string the layout holds, marks
        // included.
        if (const QList<QTextLayout::FormatRange> missing = pdfMissingGlyphRanges(set, layout->font());
            !missing.isEmpty())
            layout->setFormats(missing);
        QTextOption option;
        option.setTextDirection(dir);
        // The alignment arrives as a real side already, and the absolute flag stops Qt from
        // mirroring it for right-to-left text.
        option.setAlignment(align | Qt::AlignAbsolute);
        option.setWrapMode(wrap);
        option.setUseDesignMetrics(true);
        option.setFlags(flags);
        layout->setTextOption(option);
        // Widths and rectangles of the lines are read after `endLayout`; with the cache on, the
        // shaped text is kept for them.
        layout->setCacheEnabled(true);
        // Every line is as tall as the tallest face of the fallback chain makes it, so that texts
        // of one size line up whichever faces their characters come from.
        const double pitch = pdfLinePitch(layout->font(), ctx.device());
        // Lines can be created only between `beginLayout` and `endLayout`.
        layout->beginLayout();
        double y = 0.0;
        // A width a hair wider than the text's own keeps a block laid at its natural width on
        // one line.
        const double lineWidth = width + 0.01;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, y));
            // A line takes the pitch or its own height, whichever is more: with a pitch of 17, a
            // line of 15 still advances 17. `_height` adds up the same amounts and has to change
            // along with this.
            y += std::max(pitch, line.ascent() + line.descent());
        }
        layout->endLayout();
        return layout;
    }

    // Repeats the line advance of `_layout`. If the two differed, the last line would overrun its
    // box or leave a strip below it, and all that follows would shift.
    double _height(const QTextLayout& layout, const LayoutContext& ctx) const
    {
        const double pitch = pdfLinePitch(layout.font(), ctx.device());
        double height = 0.0;
        for (int i = 0; i < layout.lineCount(); ++i)
            height += std::max(pitch, layout.lineAt(i).ascent() + layout.lineAt(i).descent());
        return height;
    }

    QString _text;
    TextStyle _style;
    std::optional<Qt::LayoutDirection> _direction;
    TextAlign _align;
};

// Serves both `gap` and `space`: an empty box with either a height or a width.
class PdfSpaceBlock final : public Block {
public:
    PdfSpaceBlock(double width, double height)
        : _width(width)
        , _height(height)
    {
    }
    double naturalWidth(const LayoutContext&) const override { return _width; }
    LaidBox lay(double width, const LayoutContext&) const override
    {
        // A width of 0 means none was asked for, so the block takes what it is given: a gap of 8
        // laid at 200 is 200 by 8. A space of 12 in a slot of 5 shrinks to 5.
        return pdfGroup(QStringLiteral("space"), std::min(width, _width > 0 ? _width : width), _height);
    }

private:
    double _width;
    double _height;
};

// A line in the middle of a band that may be taller than the line, which puts white space above
// and below it.
class PdfRuleBlock final : public Block {
public:
    PdfRuleBlock(double thickness, double band, QColor color)
        : _thickness(thickness)
        , _band(band)
        , _color(color)
    {
    }
    // A rule never widens its parent. In return it needs a parent that hands it a width: a column
    // whose cross is not `Stretch` lays it at 0.
    double naturalWidth(const LayoutContext&) const override { return 0.0; }
    LaidBox lay(double width, const LayoutContext&) const override
    {
        LaidBox band = pdfGroup(QStringLiteral("divider"), width, _band);
        LaidBox line;
        line.kind = LaidBox::Kind::Rule;
        line.role = QStringLiteral("rule");
        // A thickness of 1 in a band of 10 starts at 4.5.
        line.rect = QRectF(0, (_band - _thickness) / 2, width, _thickness);
        line.color = _color;
        band.children.push_back(std::move(line));
        return band;
    }

private:
    double _thickness;
    double _band;
    QColor _color;
};

// Holds the encoded bytes and passes them on as they are; the size comes from the caller, not from
// the image.
class PdfImageBlock final : public Block {
public:
    PdfImageBlock(QByteArray bytes, QSizeF size)
        : _bytes(std::move(bytes))
        , _size(size)
    {
    }
    double naturalWidth(const LayoutContext&) const override { return _size.width(); }
    LaidBox lay(double width, const LayoutContext&) const override
    {
        // Shrinks to the width but never enlarges: 200 by 100 laid at 50 has scale 0.25 and
        // becomes 50 by 25.
        const double scale = _size.width() > width && _size.width() > 0 ? width / _size.width() : 1.0;
        LaidBox box;
        box.kind = LaidBox::Kind::Image;
        box.role = QStringLiteral("image");
        box.rect = QRectF(0, 0, _size.width() * scale, _size.height() * scale);
        box.image = _bytes;
        return box;
    }

private:
    QByteArray _bytes;
    QSizeF _size;
};

// Sets its items side by side from the start edge, each in a slot whose width follows its size
// mode.
class PdfRowBlock final : public Block {
public:
    PdfRowBlock(std::vector<RowItem> items, Cross cross)
        : _items(std::move(items))
        , _cross(cross)
    {
    }

    // Flexible items count with the width they would like, though `lay` gives them only a share of
    // the rest.
    double naturalWidth(const LayoutContext& ctx) const override
    {
        double sum = 0.0;
        for (const RowItem& item : _items)
            sum += item.size == RowItem::Size::Fixed ? item.value : item.block->naturalWidth(ctx);
        return sum;
    }

    // Only flexible items can give way, down to their longest word; fixed and natural ones count
    // in full.
    double wordWidth(const LayoutContext& ctx) const override
    {
        double sum = 0.0;
        for (const RowItem& item : _items) {
            if (item.size == RowItem::Size::Fixed)
                sum += item.value;
            else if (item.size == RowItem::Size::Natural)
                sum += item.block->naturalWidth(ctx);
            else
                sum += item.block->wordWidth(ctx);
        }
        return sum;
    }

    LaidBox lay(double width, const LayoutContext& ctx) const override
    {
        // Fixed widths first, then natural ones as far as they fit, then the rest by share.
        std::vector<double> widths(_items.size(), 0.0);
        // With a width of 300, a fixed 40, a natural 60 and flexible shares of 1 and 3, `used`
        // reaches 100 and the remaining 200 is split into 50 and 150.
        double used = 0.0;
        double shares = 0.0;
        for (size_t i = 0; i < _items.size(); ++i) {
            if (_items[i].size == RowItem::Size::Fixed) {
                widths[i] = _items[i].value;
                used += widths[i];
            } else if (_items[i].size == RowItem::Size::Flex) {
                shares += _items[i].value;
            }
        }
        for (size_t i = 0; i < _items.size(); ++i) {
            if (_items[i].size == RowItem::Size::Natural) {
                // Natural items are served in order, so the later ones feel a shortage first: in
                // 100 with 30 fixed, wishes of 50 and 40 get 50 and 20.
                widths[i] = std::min(_items[i].block->naturalWidth(ctx), std::max(0.0, width - used));
                used += widths[i];
            }
        }
        // Fixed widths are not cut down, so they alone may exceed the row; the rest is then 0, not
        // negative.
        const double rest = std::max(0.0, width - used);
        for (size_t i = 0; i < _items.size(); ++i) {
            if (_items[i].size == RowItem::Size::Flex)
                widths[i] = shares > 0 ? rest * _items[i].value / shares : 0.0;
        }

        std::vector<LaidBox> laid;
        double height = 0.0;
        for (size_t i = 0; i < _items.size(); ++i) {
            // All items are laid before any is placed, because the vertical offset depends on the
            // tallest.
            laid.push_back(_items[i].block->lay(widths[i], ctx));
            height = std::max(height, laid.back().rect.height());
        }
        LaidBox out = pdfGroup(QStringLiteral("row"), width, height);
        // The edge where the next slot begins: its left edge, or in right-to-left order its right
        // edge. In a row of 300 mirrored, a first slot of 50 covers 250 to 300.
        double x = ctx.rtl() ? width : 0.0;
        for (size_t i = 0; i < laid.size(); ++i) {
            const double w = widths[i];
            const double left = ctx.rtl() ? x - w : x;
            // Never mirrored, as the direction has no say in the vertical. `Stretch` puts an item
            // at the top and does not make it taller.
            const double top = pdfCrossOffset(_cross, height, laid[i].rect.height(), false);
            // A child narrower than its slot sits at the slot's start side.
            const double inner = ctx.rtl() ? w - laid[i].rect.width() : 0.0;
            laid[i].translate(left + inner, top);
            // Moves on by the slot and not by the child's own width, so a narrow child does not
            // pull its neighbours closer.
            x = ctx.rtl() ? x - w : x + w;
            out.children.push_back(std::move(laid[i]));
        }
        return out;
    }

private:
    std::vector<RowItem> _items;
    Cross _cross;
};

// Puts a value beside its label while the label's words fit in what remains, and otherwise below
// it.
class PdfBesideBlock final : public Block {
public:
    PdfBesideBlock(BlockPtr label, BlockPtr value, double spacing, Cross cross)
        : _label(std::move(label))
        , _value(std::move(value))
        , _spacing(spacing)
        , _cross(cross)
    {
    }

    double naturalWidth(const LayoutContext& ctx) const override
    {
        return _label->naturalWidth(ctx) + _spacing + _value->naturalWidth(ctx);
    }

    double wordWidth(const LayoutContext& ctx) const override
    {
        // The larger of the two rather than their sum, since at the narrowest the value stands
        // below the label.
        return std::max(_label->wordWidth(ctx), std::min(_value->naturalWidth(ctx), _value->wordWidth(ctx)));
    }

    LaidBox lay(double width, const LayoutContext& ctx) const override
    {
        const double valueWidth = std::min(_value->naturalWidth(ctx), width);
        // May turn negative when the value fills the width; no label word fits then and the value
        // goes below.
        const double room = width - _spacing - valueWidth;
        // In a width of 200 with spacing 10 and a value of 80 the room is 110: a label whose
        // longest word is 60 stays beside the value and wraps there, one with a word of 120 does
        // not. The tiny allowance absorbs rounding in the sums.
        if (_label->wordWidth(ctx) <= room + 1e-6) {
            return row({ RowItem::flex(_label), RowItem::fixed(space(_spacing), _spacing),
                           RowItem::natural(_value) },
                _cross)
                ->lay(width, ctx);
        }
        // Stacked, the label gets the whole width, and the value stands directly below it at the
        // end side: right, or left when mirrored. The spacing applies only side by side.
        LaidBox out = pdfGroup(QStringLiteral("column"), width, 0);
        LaidBox label = _label->lay(width, ctx);
        LaidBox value = _value->lay(valueWidth, ctx);
        value.translate(
            pdfCrossOffset(Cross::End, width, value.rect.width(), ctx.rtl()), label.rect.height());
        out.rect.setHeight(label.rect.height() + value.rect.height());
        out.children.push_back(std::move(label));
        out.children.push_back(std::move(value));
        return out;
    }

private:
    BlockPtr _label;
    BlockPtr _value;
    double _spacing;
    Cross _cross;
};

// Stacks its children without space between them; a `gap` block makes the distance.
class PdfColumnBlock final : public Block {
public:
    PdfColumnBlock(std::vector<BlockPtr> children, Cross cross)
        : _children(std::move(children))
        , _cross(cross)
    {
    }

    double naturalWidth(const LayoutContext& ctx) const override
    {
        double widest = 0.0;
        for (const BlockPtr& child : _children)
            widest = std::max(widest, child->naturalWidth(ctx));
        return widest;
    }

    double wordWidth(const LayoutContext& ctx) const override
    {
        double widest = 0.0;
        for (const BlockPtr& child : _children)
            widest = std::max(widest, child->wordWidth(ctx));
        return widest;
    }

    LaidBox lay(double width, const LayoutContext& ctx) const override
    {
        LaidBox out = pdfGroup(QStringLiteral("column"), width, 0);
        double y = 0.0;
        for (const BlockPtr& child : _children) {
            // Unless stretched, a child gets its natural width, capped by the column, which leaves
            // the room that `pdfCrossOffset` shares out.
            const double w = _cross == Cross::Stretch ? width : std::min(width, child->naturalWidth(ctx));
            LaidBox laid = child->lay(w, ctx);
            laid.translate(pdfCrossOffset(_cross, width, laid.rect.width(), ctx.rtl()), y);
            y += laid.rect.height();
            out.children.push_back(std::move(laid));
        }
        out.rect.setHeight(y);
        return out;
    }

private:
    std::vector<BlockPtr> _children;
    Cross _cross;
};

// Fills a line with pieces and starts a new run when the next one no longer fits, much as words
// wrap.
class PdfFlowBlock final : public Block {
public:
    PdfFlowBlock(std::vector<BlockPtr> children, double spacing, double runSpacing, Cross cross)
        : _children(std::move(children))
        , _spacing(spacing)
        , _runSpacing(runSpacing)
        , _cross(cross)
    {
    }

    double naturalWidth(const LayoutContext& ctx) const override
    {
        double sum = 0.0;
        for (const BlockPtr& child : _children)
            sum += child->naturalWidth(ctx);
        // The count becomes a double before 1 is taken off, so an empty flow gives -1, raised to
        // 0, and not a huge unsigned number.
        return sum + _spacing * std::max<double>(0.0, double(_children.size()) - 1);
    }

    // Every piece may start a run of its own.
    double wordWidth(const LayoutContext& ctx) const override
    {
        double widest = 0.0;
        for (const BlockPtr& child : _children)
            widest = std::max(widest, child->wordWidth(ctx));
        return widest;
    }

    LaidBox lay(double width, const LayoutContext& ctx) const override
    {
        // Begins with one empty run so that `runs.back()` is valid; a flow without children ends
        // at height 0.
        std::vector<std::vector<LaidBox>> runs(1);
        double x = 0.0;
        for (const BlockPtr& child : _children) {
            const double w = std::min(width, child->naturalWidth(ctx));
            // In 100 with spacing 10, pieces of 40 and 40 end at 90; a third of 30 would reach 130
            // and opens a new run. The first piece of a run is exempt, as it was already capped to
            // the full width.
            if (!runs.back().empty() && x + _spacing + w > width + 1e-6) {
                runs.emplace_back();
                x = 0.0;
            }
            const double left = runs.back().empty() ? 0.0 : x + _spacing;
            // Pieces are first placed from left to right at the top; mirroring and the vertical
            // place wait until the height of the run is known.
            LaidBox laid = child->lay(w, ctx);
            laid.translate(left, 0);
            x = left + w;
            runs.back().push_back(std::move(laid));
        }
        LaidBox out = pdfGroup(QStringLiteral("flow"), width, 0);
        double y = 0.0;
        for (size_t r = 0; r < runs.size(); ++r) {
            double height = 0.0;
            double extent = 0.0;
            for (const LaidBox& b : runs[r]) {
                height = std::max(height, b.rect.height());
                extent = std::max(extent, b.rect.right());
            }
            if (r > 0)
                y += _runSpacing;
            for (LaidBox& b : runs[r]) {
                // Mirror the run for right to left: its first child at the right edge.
                const double dx = ctx.rtl() ? width - b.rect.left() - b.rect.right() : 0.0;
                // Mirrored in a width of 100, a piece from 0 to 40 moves by 60 and spans 60 to
                // 100.
                b.translate(dx, y + pdfCrossOffset(_cross, height, b.rect.height(), false));
                out.children.push_back(std::move(b));
            }
            y += height;
        }
        out.rect.setHeight(y);
        return out;
    }

private:
    std::vector<BlockPtr> _children;
    double _spacing;
    double _runSpacing;
    Cross _cross;
};

// Places items at given coordinates, measured from the left in either direction; nothing here is
// mirrored or moved to avoid overlap.
class PdfCanvasBlock final : public Block {
public:
    PdfCanvasBlock(std::vector<CanvasItem> items, double height)
        : _items(std::move(items))
        , _height(height)
    {
    }

    double naturalWidth(const LayoutContext& ctx) const override
    {
        double right = 0.0;
        // The right edge of the item that reaches farthest, so the offset on the left counts as
        // part of the width.
        for (const CanvasItem& item : _items)
            right = std::max(right, item.at.x() + item.width.value_or(item.block->naturalWidth(ctx)));
        return right;
    }

    LaidBox lay(double width, const LayoutContext& ctx) const override
    {
        LaidBox out = pdfGroup(QStringLiteral("canvas"), width, _height);
        // The height is given and not measured, and items are not capped to the width, so they may
        // reach past the edges; this marks the box to be cut there.
        out.clip = true;
        for (const CanvasItem& item : _items) {
            LaidBox laid = item.block->lay(item.width.value_or(item.block->naturalWidth(ctx)), ctx);
            laid.translate(item.at.x(), item.at.y());
            out.children.push_back(std::move(laid));
        }
        return out;
    }

private:
    std::vector<CanvasItem> _items;
    double _height;
};

// Padding, background, border and an optional fixed size around one child. The child may be null,
// which leaves a plain area.
class PdfBoxBlock final : public Block {
public:
    PdfBoxBlock(BlockPtr child, BoxSpec spec)
        : _child(std::move(child))
        , _spec(std::move(spec))
    {
    }

    double naturalWidth(const LayoutContext& ctx) const override
    {
        // A fixed width is the outer one and already includes the padding.
        if (_spec.width)
            return *_spec.width;
        return (_child ? _child->naturalWidth(ctx) : 0.0) + _spec.padding.left() + _spec.padding.right();
    }

    double wordWidth(const LayoutContext& ctx) const override
    {
        if (_spec.width)
            return *_spec.width;
        return (_child ? _child->wordWidth(ctx) : 0.0) + _spec.padding.left() + _spec.padding.right();
    }

    LaidBox lay(double width, const LayoutContext& ctx) const override
    {
        const double outer = _spec.width ? std::min(width, *_spec.width) : width;
        // Only the padding takes room from the child; the border width does not. A width of 200
        // with 10 on both sides leaves 180, and padding wider than the box leaves 0.
        const double inner = std::max(0.0, outer - _spec.padding.left() - _spec.padding.right());
        LaidBox out = pdfGroup(QStringLiteral("box"), outer, 0);
        out.background = _spec.background;
        out.border = _spec.border;
        out.borderWidth = _spec.border ? _spec.borderWidth : 0.0;
        double contentHeight = 0.0;
        if (_child) {
            const double w
                = _spec.horizontal == Cross::Stretch ? inner : std::min(inner, _child->naturalWidth(ctx));
            LaidBox laid = _child->lay(w, ctx);
            contentHeight = laid.rect.height();
            // With a height of 50 and padding of 5 above and below, a centred child of 20 has a
            // room of 40 and starts at 5 + 10 = 15. Without a fixed height the room equals the
            // content and the vertical setting has no effect.
            const double innerHeight
                = _spec.height ? *_spec.height - _spec.padding.top() - _spec.padding.bottom() : contentHeight;
            laid.translate(
                _spec.padding.left() + pdfCrossOffset(_spec.horizontal, inner, laid.rect.width(), ctx.rtl()),
                _spec.padding.top() + pdfCrossOffset(_spec.vertical, innerHeight, contentHeight, false));
            out.children.push_back(std::move(laid));
        }
        // A fixed height holds even when the content is taller, which then runs out at the bottom.
        out.rect.setHeight(
            _spec.height.value_or(contentHeight + _spec.padding.top() + _spec.padding.bottom()));
        return out;
    }

private:
    BlockPtr _child;
    BoxSpec _spec;
};

// Lays rows of cells over shared column widths. `split` does the work and gives the rows one by
// one; `lay` merely stacks them.
class PdfTableBlock final : public Block {
public:
    explicit PdfTableBlock(TableSpec spec)
        : _spec(std::move(spec))
    {
    }

    // A table takes the width it is given.
    double naturalWidth(const LayoutContext&) const override { return 1e6; }

    // In one piece the heading appears once, at the top; its repeat copy matters only to a caller
    // that uses the parts.
    LaidBox lay(double width, const LayoutContext& ctx) const override
    {
        LaidParts parts = split(width, ctx);
        LaidBox out = pdfGroup(QStringLiteral("table"), width, 0);
        double y = 0.0;
        for (LaidBox& part : parts.parts) {
            part.translate(0, y);
            y += part.rect.height();
            out.children.push_back(std::move(part));
        }
        out.rect.setHeight(y);
        return out;
    }

    // Each part begins at y 0 and carries no place in the table, so whoever stacks the parts has
    // to move them.
    LaidParts split(double width, const LayoutContext& ctx) const override
    {
        LaidParts out;
        out.role = QStringLiteral("table");
        const std::vector<double> columns = _columnWidths(width);
        if (_spec.heading) {
            out.parts.push_back(_row(*_spec.heading, columns, width, ctx));
            // Asks for the heading not to be parted from the row after it, which would leave it
            // alone at the foot of a page.
            out.keepFirstWithNext = true;
            if (_spec.repeatHeading)
                out.repeat = out.parts.back();
        }
        for (const TableRow& row : _spec.rows)
            out.parts.push_back(_row(row, columns, width, ctx));
        return out;
    }

private:
    // The widths in the spec are shares, not points: 1, 2 and 1 over 400 become 100, 200 and 100.
    // If they add up to 0, every column is 0 wide.
    std::vector<double> _columnWidths(double width) const
    {
        const double total = std::accumulate(_spec.widths.begin(), _spec.widths.end(), 0.0);
        std::vector<double> out;
        for (double w : _spec.widths)
            out.push_back(total > 0 ? width * w / total : 0.0);
        return out;
    }

    LaidBox _row(
        const TableRow& row, const std::vector<double>& columns, double width, const LayoutContext& ctx) const
    {
        const QMarginsF& pad = _spec.padding;
        std::vector<LaidBox> contents;
        double height = 0.0;
        // The columns decide the count: cells beyond them are dropped, and missing or null ones
        // get an empty box, so `contents` has exactly one entry per column.
        for (size_t c = 0; c < columns.size(); ++c) {
            const double inner = std::max(0.0, columns[c] - pad.left() - pad.right());
            if (c < row.cells.size() && row.cells[c]) {
                contents.push_back(row.cells[c]->lay(inner, ctx));
                height = std::max(height, contents.back().rect.height());
            } else {
                contents.push_back(pdfGroup(QStringLiteral("space"), inner, 0));
            }
        }
        // The tallest content sets the height, and each cell takes it in full, so borders meet
        // across the row.
        height += pad.top() + pad.bottom();
        LaidBox out = pdfGroup(QStringLiteral("tableRow"), width, height);
        out.background = row.background;
        // Columns run from left to right in either direction; the context's direction reaches only
        // the contents of the cells.
        double x = 0.0;
        for (size_t c = 0; c < columns.size(); ++c) {
            LaidBox cell = pdfGroup(QStringLiteral("cell"), columns[c], height);
            cell.border = _spec.border;
            cell.borderWidth = _spec.borderWidth;
            // The order counts here: the content is inset while the cell is still at the origin,
            // then handed over, so that moving the cell carries it along. Moved before that, the
            // cell would leave its content behind in the first column.
            contents[c].translate(pad.left(), pad.top());
            cell.children.push_back(std::move(contents[c]));
            cell.translate(x, 0);
            x += columns[c];
            out.children.push_back(std::move(cell));
        }
        return out;
    }

    TableSpec _spec;
};

} // namespace

BlockPtr text(const QString& text, const TextStyle& style, std::optional<Qt::LayoutDirection> direction,
    TextAlign align)
{
    return std::make_shared<PdfTextBlock>(text, style, direction, align);
}

// Its natural width is 0, so a gap does not widen the column it stands in.
BlockPtr gap(double height)
{
    return std::make_shared<PdfSpaceBlock>(0.0, height);
}

// Has no height of its own, so it parts items in a row without making the row taller.
BlockPtr space(double width)
{
    return std::make_shared<PdfSpaceBlock>(width, 0.0);
}

BlockPtr rule(double thickness, double band, const QColor& color)
{
    return std::make_shared<PdfRuleBlock>(thickness, band, color);
}

BlockPtr image(const QByteArray& bytes, const QSizeF& size)
{
    return std::make_shared<PdfImageBlock>(bytes, size);
}

BlockPtr row(std::vector<RowItem> items, Cross cross)
{
    return std::make_shared<PdfRowBlock>(std::move(items), cross);
}

// Neither block may be null, as both are measured at once when the pair is laid.
BlockPtr beside(BlockPtr label, BlockPtr value, double spacing, Cross cross)
{
    return std::make_shared<PdfBesideBlock>(std::move(label), std::move(value), spacing, cross);
}

BlockPtr column(std::vector<BlockPtr> children, Cross cross)
{
    return std::make_shared<PdfColumnBlock>(std::move(children), cross);
}

BlockPtr flow(std::vector<BlockPtr> children, double spacing, double runSpacing, Cross cross)
{
    return std::make_shared<PdfFlowBlock>(std::move(children), spacing, runSpacing, cross);
}

// `height` is final: items do not stretch the canvas.
BlockPtr canvas(std::vector<CanvasItem> items, double height)
{
    return std::make_shared<PdfCanvasBlock>(std::move(items), height);
}

// A null `child` is allowed here, unlike in `row`, `column` and `flow`, which call their children
// unchecked.
BlockPtr box(BlockPtr child, const BoxSpec& spec)
{
    return std::make_shared<PdfBoxBlock>(std::move(child), spec);
}

BlockPtr table(TableSpec spec)
{
    return std::make_shared<PdfTableBlock>(std::move(spec));
}

} // namespace tavlo::pdf
