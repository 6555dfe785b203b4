/*
 * Shows the cart as a header over a list, both drawn from the same column shares. setColumns fixes
 * the visible columns, direction and scale, and builds a new model when columns or titles change;
 * setLines then feeds the rows into that model. The header and the delegate keep no layout of
 * their own: at each paint they read the columns and scale back from the table and ask spans() for
 * the edges, which keeps titles over their cells. Both draw their text through paintCell.
 */
#include "tavlo/ui/custdisplay/cust_display_lines.h"

#include "tavlo/ui/custdisplay/cust_display_look.h"

#include <QFontMetricsF>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavlo {

namespace {

constexpr double headerPx = 19;
constexpr double cellPx = 22;
constexpr double cellPad = 10;

Qt::Alignment cellAlignment(int column, bool rtl)
{
    // Start of the reading direction for the words, its end for the figures.
    const bool right = CustDisplayColumns::numeric(column) ? !rtl : rtl;
    return right ? Qt::AlignRight : Qt::AlignLeft;
}

// The height of one laid-out line in both scripts: Arabic faces stand taller than the Latin.
double lineHeightOf(const QFont& font)
{
    QTextLayout layout(QStringLiteral("Ag \u0623\u0647\u0644\u0627\u064B"), font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Far wider than the sample, so both scripts fall on one line and its height covers the taller
    // of them.
    line.setLineWidth(100000);
    layout.endLayout();
    return std::max(line.height(), QFontMetricsF(font).height());
}

// `text` in `box`, wrapped onto at most `maxLines` lines and centred upright; what the last line
// cannot hold ends in an ellipsis.
void paintCell(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
    Qt::LayoutDirection direction, Qt::Alignment horizontal, int maxLines)
{
    // Padding can use up a narrow column entirely, leaving a box of no width or less.
    if (text.isEmpty() || box.width() <= 0)
        return;
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(horizontal);
    option.setWrapMode(maxLines > 1 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.height();

    QTextLayout layout(text, font);
    layout.setTextOption(option);
    layout.beginLayout();
    int shown = 0;
    int cutAt = -1;
    double used = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        // With maxLines 2, the first line is placed and counted. If text remains after the second,
        // only the place where that line starts is kept. It is not counted in `shown`, so the loop
        // below does not draw it and the elided text takes its place.
        if (shown == maxLines - 1 && line.textStart() + line.textLength() < text.size()) {
            // The last line that fits: it takes the rest of the text, cut.
            cutAt = line.textStart();
            break;
        }
        // Without wrapping, the line takes the text whole and the check above finds nothing left
        // over; only its natural width tells that it does not fit.
        if (shown == maxLines - 1 && line.naturalTextWidth() > box.width()) {
            cutAt = line.textStart();
            break;
        }
        // Arabic lines stand taller than the font's own height: each keeps its own.
        line.setPosition(QPointF(0, used));
        used += line.height();
        ++shown;
        if (shown == maxLines)
            break;
    }
    layout.endLayout();
    // A cut line was never added to `used`, so its height is added here to centre the whole block.
    const double height = used + (cutAt >= 0 ? lineHeight : 0);
    const double top = box.top() + (box.height() - height) / 2;
    for (int i = 0; i < shown; ++i)
        layout.lineAt(i).draw(&painter, QPointF(box.left(), top));
    if (cutAt >= 0) {
        // Everything from the start of the cut line is elided against the box width, so the line
        // fills up before the ellipsis instead of stopping at the last word break.
        const QString rest = metrics.elidedText(text.mid(cutAt), Qt::ElideRight, box.width());
        QTextOption single(option);
        single.setWrapMode(QTextOption::NoWrap);
        painter.setFont(font);
        painter.drawText(QRectF(box.left(), top + used, box.width(), lineHeight), rest, single);
    }
}

} // namespace

int CustDisplayColumns::share(int column, int visibleCount)
{
    if (column == 0)
        return visibleCount > 4 ? 6 : 9;
    if (column == 1)
        return 3;
    return 2;
}

std::vector<std::pair<int, int>> CustDisplayColumns::spans(
    const std::vector<int>& visible, int width, bool rtl)
{
    std::vector<std::pair<int, int>> out;
    const int count = int(visible.size());
    int total = 0;
    for (int c : visible)
        total += share(c, count);
    // No visible columns give no spans, and the division below never meets a zero total.
    if (total == 0)
        return out;
    int used = 0;
    int sum = 0;
    for (int c : visible) {
        sum += share(c, count);
        // Edges are rounded from the running sum, not from each width, so rounding leaves no gaps
        // and the last edge is exactly `width`. Columns 0, 1 and 3 have shares 9, 3 and 2; in a
        // width of 1000 they end at 643, 857 and 1000.
        const int end = int(std::lround(double(width) * sum / total));
        out.emplace_back(used, end);
        used = end;
    }
    // Mirroring swaps the roles of the edges so that left stays the smaller: (0, 643) in 1000
    // becomes (357, 1000). Both new values are computed before either is assigned, as each needs
    // the other's old value.
    if (rtl)
        for (auto& [left, right] : out)
            std::tie(left, right) = std::make_pair(width - right, width - left);
    return out;
}

// The titles, drawn over the column spans of the rows below.
class CustDisplayLinesTable::Header : public QWidget {
public:
    explicit Header(CustDisplayLinesTable* table)
        : QWidget(table)
        , _table(table)
    {
        setObjectName(QStringLiteral("custDisplay.header"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const CustDisplayLook& look = CustDisplayLook::light();
        QPainter painter(this);
        painter.fillRect(rect(), look.header);
        painter.setPen(look.ink);
        const double s = _table->scale();
        const QFont font = CustDisplayLook::font(headerPx * s, 700);
        painter.setFont(font);
        const auto spans = CustDisplayColumns::spans(_table->visible(), width(), _table->rtl());
        const double pad = cellPad * s;
        const Qt::LayoutDirection direction = _table->rtl() ? Qt::RightToLeft : Qt::LeftToRight;
        for (size_t i = 0; i < spans.size(); ++i) {
            // Spans and titles go by position among the visible columns, while alignment goes by
            // the column's own number.
            const int column = _table->visible()[i];
            const QRectF box(spans[i].first + pad, 0, spans[i].second - spans[i].first - 2 * pad, height());
            paintCell(painter, box, _table->titles().value(int(i)), font, direction,
                cellAlignment(column, _table->rtl()), 1);
        }
        painter.fillRect(QRectF(0, height() - 1, width(), 1), look.rule);
    }

private:
    CustDisplayLinesTable* _table;
};

// One cart line across the row: every visible column's text in its span.
class CustDisplayLinesTable::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(CustDisplayLinesTable* table)
        : QStyledItemDelegate(table)
        , _table(table)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const CustDisplayLook& look = CustDisplayLook::light();
        const QRect row = option.rect;
        // The view uses one painter for all its rows, so the pen and font set here are put back at
        // the end.
        painter->save();
        painter->fillRect(row, index.row() % 2 == 0 ? look.rowEven : look.rowOdd);
        painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), look.rule);
        painter->setPen(look.ink);
        const double s = _table->scale();
        const double pad = cellPad * s;
        const QFont heavy = CustDisplayLook::font(cellPx * s, 700);
        const QFont medium = CustDisplayLook::font(cellPx * s, 500);
        // The option's direction is the list's: the screen's language.
        const bool rtl = option.direction == Qt::RightToLeft;
        const auto spans = CustDisplayColumns::spans(_table->visible(), row.width(), rtl);
        for (size_t i = 0; i < spans.size(); ++i) {
            const int column = _table->visible()[i];
            // The list hands over one index per row; the other cells are read from the same row of
            // the model by column number.
            const QString text = index.siblingAtColumn(column).data().toString();
            // Spans count from the row's left edge, so that is added. The last pixel of the height
            // is left to the rule.
            const QRectF box(row.left() + spans[i].first + pad, row.top(),
                spans[i].second - spans[i].first - 2 * pad, row.height() - 1);
            // Figures are laid out left to right even in a right-to-left row, so that signs and
            // separators keep their places.
            const Qt::LayoutDirection direction
                = CustDisplayColumns::numeric(column) || !rtl ? Qt::LeftToRight : Qt::RightToLeft;
            const QFont& font = column == 0 ? heavy : medium;
            painter->setFont(font);
            paintCell(*painter, box, text, font, direction, cellAlignment(column, rtl), 2);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The list stretches its rows to the viewport's width, so only the height matters here.
        return QSize(1, _table->rowHeight());
    }

private:
    CustDisplayLinesTable* _table;
};

CustDisplayLinesTable::CustDisplayLinesTable(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("custDisplay.lines"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _header = new Header(this);
    column->addWidget(_header);
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("custDisplay.list"));
    _list->setFrameShape(QFrame::NoFrame);
    // The view measures one row and takes it for all, so the delegate's size hint must not depend
    // on the row.
    _list->setUniformItemSizes(true);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setFocusPolicy(Qt::NoFocus);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The customer does not scroll; the rows keep the header's full width.
    _list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Its own ground: the application's item views wear the shop's palette.
    _list->setStyleSheet(QStringLiteral("QListView { background: %1; border: none; }")
                             .arg(CustDisplayLook::light().page.name()));
    // Held at the end while it is there: the totals appearing or the window changing size would
    // otherwise leave the newest line half out of view.
    QScrollBar* bar = _list->verticalScrollBar();
    // A list too short to scroll has a maximum of 0 and so counts as being at its end.
    connect(
        bar, &QScrollBar::valueChanged, this, [this, bar](int value) { _atEnd = value >= bar->maximum(); });
    // _atEnd was last set under the former range, so it tells whether the list stood at its end
    // before this change. A list scrolled elsewhere is left where it is.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (_atEnd)
            bar->setValue(maximum);
    });
    _delegate = new Delegate(this);
    _list->setItemDelegate(_delegate);
    column->addWidget(_list, 1);
    // Builds the first model, empty and with no visible column, so _model is set before setLines
    // can be called.
    setColumns({}, {}, true, 1.0);
}

CustDisplayLinesTable::~CustDisplayLinesTable()
{
    // Members are destroyed before child widgets, so the model would go while the list still
    // pointed to it.
    _list->setModel(nullptr);
}

QWidget* CustDisplayLinesTable::header() const
{
    return _header;
}

int CustDisplayLinesTable::rowHeight() const
{
    return int(std::ceil(
               2 * lineHeightOf(CustDisplayLook::font(cellPx * _scale, 700)) + 2 * cellPad * 0.6 * _scale))
        + 1;
}

int CustDisplayLinesTable::headerHeight() const
{
    // One line with the full cell padding above and below, as titles do not wrap.
    return int(std::ceil(lineHeightOf(CustDisplayLook::font(headerPx * _scale, 700)) + 2 * cellPad * _scale));
}

void CustDisplayLinesTable::setColumns(std::vector<int> visible, QStringList titles, bool rtl, double scale)
{
    // Without a model neither test holds, so the first call goes through every step below. Later,
    // a change of direction alone only sets the fields and repaints.
    const bool sameColumns = _model && titles == _titles && visible == _visible;
    const bool sameSize = _model && scale == _scale;
    if (sameColumns && sameSize && rtl == _rtl)
        return;
    _visible = std::move(visible);
    _titles = std::move(titles);
    _rtl = rtl;
    _scale = scale;
    _header->setFixedHeight(headerHeight());
    if (!sameColumns) {
        std::vector<RowColumn<CartLineSnap>> columns;
        // The model gets every column of the snapshot, hidden ones with an empty title, so a
        // column number means the same in the model, in `visible` and in the delegate.
        for (int c = 0; c < CartLineSnap::columns; ++c) {
            QString title;
            for (size_t i = 0; i < _visible.size(); ++i)
                if (_visible[i] == c)
                    title = _titles.value(int(i));
            columns.emplace_back(title, [c](const CartLineSnap& line) { return QVariant(line[c]); });
        }
        auto model = std::make_unique<RowModel<CartLineSnap>>(std::move(columns));
        // The rows move to the new model before the list sees it, so a change of columns does not
        // empty the cart on screen.
        if (_model)
            model->setRows(_model->rows());
        // The list must switch to the new model first, since the assignment below destroys the old
        // one.
        _list->setModel(model.get());
        _model = std::move(model);
    }
    if (!sameSize)
        // Uniform rows: the view measures again only when told the size changed.
        _list->reset();
    _header->update();
    _list->viewport()->update();
}

void CustDisplayLinesTable::setLines(const std::vector<CartLineSnap>& lines)
{
    const std::vector<CartLineSnap>& shown = _model->rows();
    if (shown.size() == lines.size()) {
        // Same length: only the changed rows are told, so the list stays where it is.
        for (size_t i = 0; i < lines.size(); ++i)
            if (!(shown[i] == lines[i]))
                _model->setRow(int(i), lines[i]);
    } else {
        _model->setRows(lines);
    }
    // A changed quantity or price leaves the count alone and the list where it is; an added or
    // removed line sends it to the end.
    if (lines.size() != _lastCount) {
        _lastCount = lines.size();
        // After the frame: the view knows its new height only once it has laid the rows out.
        QPointer<QListView> list(_list);
        QTimer::singleShot(0, _list, [list] {
            if (list)
                list->scrollToBottom();
        });
    }
}

} // namespace tavlo
