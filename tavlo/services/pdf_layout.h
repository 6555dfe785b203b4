#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPaintDevice;

// A small layout kit for printed documents. Blocks describe content; laying them out gives a
// tree of placed boxes (text with its direction and font, pictures, rules, frames) in PDF points,
// which tests read and which `PdfDocument` then paints. Text is shaped and ordered by Qt's text
// layout; a block only sets each text's base direction and alignment.
namespace tavlo::pdf {

// A text's style. Without a size of its own a text is set in the documents' base size.
struct TextStyle {
    static constexpr double baseSize = 12.0;

    std::optional<double> size;
    bool bold = false;
    QColor color = Qt::black;

    double points() const { return size.value_or(baseSize); }

    TextStyle sized(double points) const
    {
        TextStyle s = *this;
        s.size = points;
        return s;
    }
    TextStyle bolded(bool on = true) const
    {
        TextStyle s = *this;
        s.bold = on;
        return s;
    }
    TextStyle coloured(const QColor& c) const
    {
        TextStyle s = *this;
        s.color = c;
        return s;
    }
};

// Start and End are the sides of the text's own direction; Left and Right are the page's.
enum class TextAlign { Start, End, Left, Right, Center };

// Where a child sits across its parent's flow. Start and End are the sides of the document's
// direction horizontally, top and bottom vertically.
enum class Cross { Start, Center, End, Stretch };

// One placed box. Positions are page coordinates in points, top left origin.
struct LaidBox {
    enum class Kind { Group, Text, Image, Rule };

    Kind kind = Kind::Group;
    // The block that made it: "column", "row", "flow", "box", "table", "tableRow", "cell", "text",
    // "image", "rule", "space", "page", "footer".
    QString role;
    QRectF rect;

    // Groups: fill and frame.
    std::optional<QColor> background;
    std::optional<QColor> border;
    double borderWidth = 0.0;
    // What the children paint beyond the group's rectangle is cut off.
    bool clip = false;

    // Text: the text as given, its base direction, where its lines sit, its font and colour (also
    // the colour of a rule).
    QString text;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    Qt::Alignment align = Qt::AlignLeft;
    QFont font;
    double fontSize = 0.0;
    bool bold = false;
    QColor color;
    int lineCount = 0;
    // The space the set lines take, within `rect`.
    QRectF inkRect;
    std::shared_ptr<const QTextLayout> layout;

    // Image: the encoded picture, drawn into `rect`.
    QByteArray image;

    std::vector<LaidBox> children;

    void translate(double dx, double dy);
    // Every text box below and at this box, depth first.
    std::vector<const LaidBox*> texts() const;
    // Every box of `role` below and at this box, depth first.
    std::vector<const LaidBox*> byRole(const QString& role) const;
};

// What a layout needs besides the blocks: the document's direction, the document's faces and a
// 72 dpi surface to measure text on.
class LayoutContext {
public:
    LayoutContext(Qt::LayoutDirection direction, std::function<QFont(const TextStyle&)> font);

    Qt::LayoutDirection direction() const { return _direction; }
    bool rtl() const { return _direction == Qt::RightToLeft; }
    QFont font(const TextStyle& style) const { return _font(style); }
    QPaintDevice* device() const;

private:
    Qt::LayoutDirection _direction;
    std::function<QFont(const TextStyle&)> _font;
};

// A block laid out as parts that a page may break between, with the part laid again at the top
// of every following page (a table's heading row).
struct LaidParts {
    QString role;
    std::vector<LaidBox> parts;
    std::optional<LaidBox> repeat;
    // The first part (a heading) never stands alone at the foot of a page.
    bool keepFirstWithNext = false;
};

class Block {
public:
    virtual ~Block() = default;
    // The width the block takes when nothing wraps.
    virtual double naturalWidth(const LayoutContext& ctx) const = 0;
    // The narrowest width at which no word of the block breaks (its widest word for a text).
    virtual double wordWidth(const LayoutContext& ctx) const { return naturalWidth(ctx); }
    // The block laid out `width` wide at the origin.
    virtual LaidBox lay(double width, const LayoutContext& ctx) const = 0;
    // For page breaks; one part unless the block can break.
    virtual LaidParts split(double width, const LayoutContext& ctx) const;
};

using BlockPtr = std::shared_ptr<const Block>;

// One text block across the width it is given, wrapping at word boundaries. Without a direction
// of its own it follows the document.
BlockPtr text(const QString& text, const TextStyle& style = {},
    std::optional<Qt::LayoutDirection> direction = std::nullopt, TextAlign align = TextAlign::Start);
// Vertical space in a column.
BlockPtr gap(double height);
// Horizontal space in a row or a flow.
BlockPtr space(double width);
// A rule across the width, `thickness` thick in the middle of a band `band` high.
BlockPtr rule(double thickness, double band, const QColor& color = Qt::black);
// A JPEG or PNG picture at `size`, scaled down when the width given is narrower.
BlockPtr image(const QByteArray& bytes, const QSizeF& size);

// A child of a row: at its natural width, at a fixed width, or sharing the rest by `flex`.
struct RowItem {
    enum class Size { Natural, Fixed, Flex };
    BlockPtr block;
    Size size = Size::Natural;
    double value = 0.0;

    static RowItem natural(BlockPtr b) { return { std::move(b), Size::Natural, 0.0 }; }
    static RowItem fixed(BlockPtr b, double width) { return { std::move(b), Size::Fixed, width }; }
    static RowItem flex(BlockPtr b, double share = 1.0) { return { std::move(b), Size::Flex, share }; }
};

// Children side by side from the document's start side; `cross` places them vertically.
BlockPtr row(std::vector<RowItem> items, Cross cross = Cross::Start);
// A label beside its value, `spacing` apart: the label from the start side, wrapping at its
// spaces, the value at its natural width at the end side. When a
// word of the label would not fit beside the value, the value goes on a line of its own under the
// label, still at the end side, so that no word is broken. Side by side, `cross` places them
// vertically.
BlockPtr beside(BlockPtr label, BlockPtr value, double spacing, Cross cross = Cross::Start);
// Children one under the other; `cross` places them horizontally (Stretch: the full width).
BlockPtr column(std::vector<BlockPtr> children, Cross cross = Cross::Stretch);
// Children at their natural widths from the start side, wrapping onto further runs; `cross`
// places them vertically within a run.
BlockPtr flow(
    std::vector<BlockPtr> children, double spacing, double runSpacing = 0.0, Cross cross = Cross::End);

// A child of a canvas at its offset from the canvas's top left corner, `width` wide (its natural
// width when none is given).
struct CanvasItem {
    BlockPtr block;
    QPointF at;
    std::optional<double> width;
};
// A band of fixed height across the width given, whose children sit at their offsets from its left
// edge whatever the document's direction; what reaches beyond the band is cut off.
BlockPtr canvas(std::vector<CanvasItem> items, double height);

struct BoxSpec {
    std::optional<double> width;
    std::optional<double> height;
    QMarginsF padding;
    std::optional<QColor> background;
    std::optional<QColor> border;
    double borderWidth = 0.0;
    Cross horizontal = Cross::Stretch;
    Cross vertical = Cross::Start;

    static BoxSpec sized(std::optional<double> width, std::optional<double> height = std::nullopt)
    {
        BoxSpec spec;
        spec.width = width;
        spec.height = height;
        return spec;
    }
    BoxSpec& align(Cross h, Cross v = Cross::Start)
    {
        horizontal = h;
        vertical = v;
        return *this;
    }
};
// A child inside a box of its own size (or the width given), padding, fill and frame.
BlockPtr box(BlockPtr child, const BoxSpec& spec);

struct TableRow {
    TableRow(std::vector<BlockPtr> cells = {}, std::optional<QColor> background = std::nullopt)
        : cells(std::move(cells))
        , background(background)
    {
    }
    std::vector<BlockPtr> cells;
    std::optional<QColor> background;
};

// A table across the width, its columns placed from left to right in the order given whatever
// the document's direction (callers reverse them for right to left), each as wide as its share
// of `widths`; every cell framed. The heading row comes first and, when `repeatHeading`, again at
// the top of every following page.
struct TableSpec {
    std::vector<double> widths;
    std::optional<TableRow> heading;
    bool repeatHeading = false;
    std::vector<TableRow> rows;
    QColor border = Qt::black;
    double borderWidth = 0.5;
    QMarginsF padding;
};
BlockPtr table(TableSpec spec);

} // namespace tavlo::pdf
