/*
 * Shows one model in two table views side by side, a pinned one and one that scrolls sideways, and
 * turns mouse events into sorts, folds, menus and row taps. The views, headers, footers and
 * delegates share `_frame`: refresh() fills it from the source inside a model reset, then
 * _relayout() fits the columns to the width, _applySections() hands the widths to the widgets and
 * _retext() repaints. A sort or a fold redoes just the part of the frame it changes and then takes
 * the same layout path. setGrid() has to come before the grid's other operations, since most of
 * them use `_source` untested; resizeEvent() and changeEvent() test it because Qt may send those
 * events earlier.
 */
#include "tavlo/ui/grid/data_grid_widget.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/l10n/grid_texts.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/grid/grid_delegate.h"
#include "tavlo/ui/grid/grid_figure_widths.h"
#include "tavlo/ui/grid/grid_footer.h"
#include "tavlo/ui/grid/grid_header.h"
#include "tavlo/ui/grid/grid_model.h"
#include "tavlo/ui/grid/grid_paint.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavlo {

namespace {

// How many rows at each end of the caller's order are measured for the column widths; a grid of
// at most twice as many is measured whole, group rows included. A figure of a larger grid is
// held by its footer, which the sums are.
constexpr int gridMeasuredEnd = 200;

} // namespace

// The model is handed the address of `_frame`, which is declared before `_model` in the class and
// so exists by then. There is no source yet, so nothing here may ask for rows or columns.
DataGridWidget::DataGridWidget(QWidget* parent)
    : QWidget(parent)
    , _model(new GridModel(&_frame, this))
    , _hold(new QTimer(this))
{
    setObjectName(QStringLiteral("dataGrid"));
    // One shot for each press: the timer starts on a left press, and a release or a move as far as
    // the drag distance stops it, so what fires is a press held in place.
    _hold->setSingleShot(true);
    _hold->setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(_hold, &QTimer::timeout, this, [this] {
        if (_pressView)
            longPress(_pressView, _pressPos);
    });

    auto* row = new QHBoxLayout(this);
    // The grid takes the width it is given; the layout rule decides what fits.
    row->setSizeConstraint(QLayout::SetNoConstraint);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    _pinnedPart = new QWidget(this);
    _pinnedPart->setObjectName(QStringLiteral("gridPinned"));
    auto* pinned = new QVBoxLayout(_pinnedPart);
    pinned->setContentsMargins(0, 0, 0, 0);
    pinned->setSpacing(0);
    _pinnedView = _makeView(_pinnedPart);
    _pinnedView->setObjectName(QStringLiteral("gridPinnedView"));
    _pinnedFooter = new GridFooter(&_frame, _pinnedPart);
    // As tall as the sideways scrollbar under the scrolling part, so both bodies show the same rows.
    _pinnedGap = new QWidget(_pinnedPart);
    pinned->addWidget(_pinnedView, 1);
    pinned->addWidget(_pinnedFooter);
    pinned->addWidget(_pinnedGap);

    _side = new QScrollArea(this);
    _side->setObjectName(QStringLiteral("gridSide"));
    _side->setFrameShape(QFrame::NoFrame);
    // The scrolling part is stretched to the area while its columns fit; the minimum width set in
    // _applySections() makes it scroll once they do not.
    _side->setWidgetResizable(true);
    // Shown even when there is nothing to scroll, so the height it takes is constant and the gap
    // under the pinned part can copy it.
    _side->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The table view inside does the vertical scrolling, which keeps its header and footer in
    // place; the area itself moves sideways.
    _side->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _mainPart = new QWidget;
    _mainPart->setObjectName(QStringLiteral("gridMain"));
    auto* main = new QVBoxLayout(_mainPart);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    _mainView = _makeView(_mainPart);
    _mainView->setObjectName(QStringLiteral("gridMainView"));
    _mainFooter = new GridFooter(&_frame, _mainPart);
    main->addWidget(_mainView, 1);
    main->addWidget(_mainFooter);
    _side->setWidget(_mainPart);

    row->addWidget(_pinnedPart);
    row->addWidget(_side, 1);

    // Over the end edge of the whole grid rather than beside it: the columns are laid out over
    // the full width whether there are rows or not.
    _vbar = new QScrollBar(Qt::Vertical, this);
    _vbar->setObjectName(QStringLiteral("gridScrollBar"));

    // Drawn over the start edge of the scrolling part, so that it takes no width of its own.
    _divider = new QFrame(this);
    // The line lies over the first pixels of the scrolling part, so presses and moves there have
    // to go through to the view below.
    _divider->setAttribute(Qt::WA_TransparentForMouseEvents);
    _divider->setAutoFillBackground(true);

    // A child of the viewport, so it covers the body but not the header or the footer. No layout
    // holds it: its geometry is set by hand in _applySections() and when the viewport is resized.
    _empty = new QLabel(_mainView->viewport());
    _empty->setObjectName(QStringLiteral("gridEmpty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    _empty->hide();

    QScrollBar* pinnedBar = _pinnedView->verticalScrollBar();
    QScrollBar* mainBar = _mainView->verticalScrollBar();
    // Each body drives the other, so a wheel turn over either part moves both. _sync() breaks the
    // circle.
    connect(pinnedBar, &QScrollBar::valueChanged, this,
        [this, pinnedBar, mainBar] { _sync(pinnedBar, mainBar); });
    connect(
        mainBar, &QScrollBar::valueChanged, this, [this, pinnedBar, mainBar] { _sync(mainBar, pinnedBar); });
    // The grid's own scrollbar is the scrolling part's vertical position.
    connect(mainBar, &QScrollBar::rangeChanged, _vbar, [this, mainBar](int min, int max) {
        _vbar->setRange(min, max);
        // The page step goes along with the range because it decides the length of the slider.
        _vbar->setPageStep(mainBar->pageStep());
        _vbar->setSingleStep(mainBar->singleStep());
    });
    // These two connections form a circle that ends by itself: a scrollbar emits valueChanged only
    // when its value really changes.
    connect(mainBar, &QScrollBar::valueChanged, _vbar, &QScrollBar::setValue);
    connect(_vbar, &QScrollBar::valueChanged, mainBar, &QScrollBar::setValue);

    connect(&quv::QuvTheme::changed(), &quv::QuvPaletteValue::valueChanged, this, [this] { _retext(); });
}

DataGridWidget::~DataGridWidget()
{
    // The views, the model and the open menu read the frame: they go before it does.
    if (_rowMenu)
        delete _rowMenu.data();
    // eventFilter() asks both views for their viewports, so it must not be called while the views
    // are being deleted.
    _pinnedView->viewport()->removeEventFilter(this);
    _mainView->viewport()->removeEventFilter(this);
    // Direct children only, since each of them deletes its own: a recursive list would also hold
    // widgets that are already gone by their turn. Left to the QWidget destructor, the children
    // would go after the members, `_frame` among them.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    delete _model;
}

// Both views are set up alike and hold all the columns; _applySections() then hides in each the
// ones that belong to the other. Scrollbars, focus and selection are off because the grid handles
// these things itself.
QTableView* DataGridWidget::_makeView(QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setHorizontalHeader(new GridHeader(&_frame, view));
    view->setModel(_model);
    view->setItemDelegate(new GridDelegate(&_frame, view));
    view->setFrameShape(QFrame::NoFrame);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::NoFocus);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // By pixel, so that a scroll value means the same distance in both views and in the grid's own
    // scrollbar.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->hide();
    // Fixed 40-px lines: the view lays out only what is visible, however many rows.
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setDefaultSectionSize(GridSize::row);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Without tracking, moves arrive only while a button is down, and the hover needs them at
    // other times too.
    view->viewport()->setMouseTracking(true);
    view->viewport()->installEventFilter(this);
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // A section number is a slot number, not a source column: with a lead slot, section 1 is
        // source column 0. The lead slot has a negative column, and a click on it folds or opens
        // all groups instead of sorting.
        const GridSlot* slot = _frame.slotAt(section);
        if (!slot)
            return;
        if (slot->column < 0) {
            if (_source && _source->grouped())
                toggleAllGroups();
        } else if (_options.sortable && _source->sortable(slot->column)) {
            sortBy(slot->column);
        }
    });
    return view;
}

// Takes ownership of the source, which must not be null, as refresh() reads it at once. The frame
// keeps a bare pointer to it, so the two have to be replaced together.
void DataGridWidget::setGrid(std::unique_ptr<GridSource> source, GridOptions options)
{
    _options = std::move(options);
    _source = std::move(source);
    _frame.source = _source.get();
    _frame.sortable = _options.sortable;
    refresh();
}

// The widths are thrown away: measuring a text is what makes Qt load the fonts for it. Needs a
// source, and the footers that _rebuild() left in the frame.
void DataGridWidget::loadFonts() const
{
    const QFontMetrics titles(static_cast<GridHeader*>(_mainView->horizontalHeader())->titleFont());
    for (int c = 0; c < _source->columnCount(); ++c)
        titles.horizontalAdvance(_source->title(c));
    const QFontMetrics footers(_mainFooter->textFont());
    for (const QString& footer : std::as_const(_frame.footers))
        footers.horizontalAdvance(footer);
}

void DataGridWidget::loadFontsFor(const QFont& font, const QStringList& titles)
{
    // As the header, the footers and the measuring derive them from the views' font.
    QFont title = font;
    // There is no header to ask in a static method, so the size and weight are written out here.
    // Should they differ from what titleFont() gives, the wrong face would be loaded ahead and the
    // pause would come back.
    title.setPixelSize(13);
    title.setBold(true);
    const QFontMetricsF titleMetrics(title);
    for (const QString& text : titles)
        titleMetrics.horizontalAdvance(text);
    QFont bold = font;
    bold.setBold(true);
    // Characters a number may be made of, measured plain and bold because number columns appear in
    // both.
    const QString figures = QStringLiteral("-0123456789.,");
    QFontMetricsF(font).horizontalAdvance(figures);
    QFontMetricsF(bold).horizontalAdvance(figures);
}

// Goes through _relayout() because _applySections() sets both the label's text and whether it
// shows. The grid must have its source by then.
void DataGridWidget::setEmptyText(const QString& text)
{
    if (_options.emptyText == text)
        return;
    _options.emptyText = text;
    _relayout();
}

// The frame is changed inside the reset, so the views do not read it half filled. _relayout()
// follows outside, since it reads the new needs and entries and may start a reset of its own.
void DataGridWidget::refresh()
{
    _model->reset([this] {
        _rebuild();
        _measure();
    });
    _relayout();
}

// Fills the frame in the order its parts depend on each other: the view first, the groups from the
// view, the folds from the groups, and the entries last. As the groups are formed over the sorted
// view, a sort also reaches the rows within them.
void DataGridWidget::_rebuild()
{
    const GridSource& source = *_source;
    const int rows = source.rowCount();
    const int columns = source.columnCount();
    // The view: the caller's order, or a sorted copy of it (the caller's list stays as it is).
    _frame.view.resize(size_t(rows));
    for (int i = 0; i < rows; ++i)
        _frame.view[size_t(i)] = i;
    const std::optional<int> sortColumn = _frame.sort.column;
    // The chosen sort outlives a change of columns, so it may point past the end: with a sort on
    // column 5 and a source of 4 columns, the test fails and the rows keep the caller's order. The
    // sort itself stays stored.
    if (_options.sortable && sortColumn && *sortColumn >= 0 && *sortColumn < columns
        && source.sortable(*sortColumn)) {
        std::vector<QVariant> keys;
        // Each key is read once here, not again at every comparison. A key's position is the row's
        // position in the caller's list, which is what the sorted order refers to.
        keys.reserve(size_t(rows));
        for (int i = 0; i < rows; ++i)
            keys.push_back(source.sortKey(i, *sortColumn));
        _frame.view = gridSortedOrder(keys, _frame.sort.ascending);
    }
    _frame.groups.clear();
    // Subtotals are asked for by a group's position, so those kept from an earlier grouping could
    // belong to another group.
    _frame.groupFooters.clear();
    if (source.grouped()) {
        QStringList keys;
        keys.reserve(rows);
        for (int i = 0; i < rows; ++i)
            keys.append(source.groupKey(i));
        _frame.groups = gridGroups(keys, _frame.view);
        _frame.folds.decide(_frame.groups.size(), size_t(rows), _options.collapseAbove, _frame.groups);
    }
    _frame.anyFooter = false;
    _frame.footers.clear();
    for (int c = 0; c < columns; ++c) {
        const bool has = source.hasFooter(c);
        _frame.anyFooter = _frame.anyFooter || has;
        // A column without a footer still adds an empty string, so that a footer's position stays
        // equal to its column number.
        _frame.footers.append(has ? source.footer(c) : QString());
    }
    _refreshEntries();
}

// Finds the width at which each column shows its texts in full. It goes by the caller's rows, not
// by the sorted view, so the result does not depend on the sort and sortBy() can skip it.
void DataGridWidget::_measure()
{
    const GridSource& source = *_source;
    const int columns = source.columnCount();
    const int rows = source.rowCount();
    // With 400 rows all are measured. With 401, rows 0 to 199 and 201 to 400 are, and row 200 is
    // left out.
    const bool whole = rows <= 2 * gridMeasuredEnd;
    std::vector<int> sample;
    for (int r = 0; r < rows; ++r) {
        if (whole || r < gridMeasuredEnd || r >= rows - gridMeasuredEnd)
            sample.push_back(r);
    }
    QFont bold = _mainView->font();
    bold.setBold(true);
    const QFontMetricsF plainMetrics(_mainView->font());
    const QFontMetricsF boldMetrics(bold);
    const QFontMetricsF footerMetrics(_mainFooter->textFont());
    const QFontMetricsF titleMetrics(static_cast<GridHeader*>(_mainView->horizontalHeader())->titleFont());
    // Codes, barcodes and figures share a few shapes a column: each is laid out once.
    GridFigureWidths plainWidths(plainMetrics);
    GridFigureWidths boldWidths(boldMetrics);
    _frame.needs.assign(size_t(columns), 0.0);
    std::vector<std::pair<QString, bool>> texts;
    for (int c = 0; c < columns; ++c) {
        const bool numeric = source.numeric(c);
        double need = 0;
        // A title wraps at its spaces.
        for (const QString& word : source.title(c).split(u' ', Qt::SkipEmptyParts))
            need = std::max(need, titleMetrics.horizontalAdvance(word));
        // Only the longest texts are laid out: a text two letters shorter is not wider.
        texts.clear();
        // The first loop collects the texts and finds the longest, the second lays out those near
        // it. With a longest text of 12 characters, those of 10 and more are laid out and one of 9
        // is skipped.
        qsizetype longest = 0;
        for (int r : sample) {
            QString text = source.text(r, c);
            longest = std::max(longest, text.size());
            // Figures are measured bold, the widest they are drawn.
            texts.emplace_back(std::move(text), numeric || source.rowStyle(r) == GridRowStyle::bold);
        }
        for (const auto& [text, boldRow] : texts) {
            if (text.isEmpty() || text.size() < longest - 2)
                continue;
            need = std::max(need, (boldRow ? boldWidths : plainWidths).of(text));
        }
        if (c < _frame.footers.size() && !_frame.footers[c].isEmpty())
            need = std::max(need, footerMetrics.horizontalAdvance(_frame.footers[c]));
        for (size_t g = 0; g < _frame.groups.size(); ++g) {
            // Subtotals are asked for only when every row is measured; in a larger grid the
            // column's footer, measured just above, stands for them.
            if (numeric && whole)
                need = std::max(need, boldMetrics.horizontalAdvance(_frame.groupFooter(int(g), c)));
            else if (c == 0)
                need = std::max(need, boldMetrics.horizontalAdvance(gridGroupLabel(_frame.groups[g])));
        }
        // A pixel over: the whole-pixel sections may round a column down by one.
        _frame.needs[size_t(c)] = std::ceil(need) + 2 * GridSize::padding + 1;
    }
}

void DataGridWidget::_refreshEntries()
{
    // While no folds have been decided, `collapsed` holds no value and counts as no group being
    // folded. This is the one step a fold has to repeat, as the groups and the order of rows stay
    // the same.
    if (_source->grouped())
        _frame.entries = gridEntries(_frame.groups, _frame.folds.collapsed.value_or(std::set<QString>()));
    else
        _frame.entries = gridEntries(_frame.view);
}

void DataGridWidget::_relayout()
{
    const bool hasRows = !_frame.entries.empty();
    _vbar->setVisible(hasRows);
    // Taken from the size hint, not from the bar's present width, because the bar gets its
    // geometry only later, in _applySections(). Without rows the bar is hidden and nothing has to
    // be kept clear.
    _frame.endClear = hasRows ? _vbar->sizeHint().width() : 0;
    const int columns = _source->columnCount();
    std::vector<GridColumnFit> fits;
    for (int c = 0; c < columns; ++c) {
        const double need = c < int(_frame.needs.size()) ? _frame.needs[size_t(c)] : 0.0;
        // The last column's text keeps clear of the scrollbar lying over it.
        fits.push_back(
            { _source->width(c), need + (c == columns - 1 ? _frame.endClear : 0), _source->numeric(c) });
    }
    // The lead slot holds the menu glyph of a row and the fold glyph of a group, so either one
    // calls for it.
    const bool lead = _source->hasMenu() || _source->grouped();
    GridLayout layout = layoutGrid(double(width()), fits, lead, _options.pinnedColumns);
    // A new number of slots is put in place inside a model reset, while changed widths alone need
    // none, which spares most resizes a reset. The lambda holds `layout` by reference, so it has
    // to run before this method returns.
    if (layout.gridSlots.size() != _frame.layout.gridSlots.size())
        _model->reset([&] { _frame.layout = std::move(layout); });
    else
        _frame.layout = std::move(layout);
    // Whole pixels whose running sum follows the exact widths.
    _frame.sectionWidths.clear();
    // Three slots of 33.4 end at 33.4, 66.8 and 100.2, rounded to 33, 67 and 100, which gives
    // sections of 33, 34 and 33. Rounded one by one they would add up to 99 and leave a pixel
    // uncovered.
    double end = 0;
    int edge = 0;
    for (const GridSlot& slot : _frame.layout.gridSlots) {
        // A negative width counts as 0, so the running edge cannot move backwards.
        end += std::max(slot.width, 0.0);
        const int next = int(std::lround(end));
        _frame.sectionWidths.push_back(next - edge);
        edge = next;
    }
    _applySections();
    _retext();
}

// Carries the frame's layout over to the widgets. Slots below `pinned` belong to the pinned part
// and the others to the scrolling part. _relayout() must have filled `sectionWidths` with one
// width for each slot.
void DataGridWidget::_applySections()
{
    const int pinned = _frame.layout.pinned;
    const int count = int(_frame.layout.gridSlots.size());
    int pinnedWidth = 0;
    int scrollWidth = 0;
    for (int i = 0; i < count; ++i) {
        const int w = _frame.sectionWidths[size_t(i)];
        (i < pinned ? pinnedWidth : scrollWidth) += w;
        _pinnedView->setColumnHidden(i, i >= pinned);
        _mainView->setColumnHidden(i, i < pinned);
        _pinnedView->horizontalHeader()->resizeSection(i, w);
        _mainView->horizontalHeader()->resizeSection(i, w);
    }
    _pinnedPart->setVisible(pinned > 0);
    _pinnedPart->setFixedWidth(pinnedWidth);
    _mainPart->setMinimumWidth(scrollWidth);
    _pinnedGap->setFixedHeight(_side->horizontalScrollBar()->sizeHint().height());
    _pinnedFooter->setVisible(_frame.anyFooter);
    _mainFooter->setVisible(_frame.anyFooter);
    _pinnedFooter->setSlots(0, pinned);
    _mainFooter->setSlots(pinned, count);
    _divider->setVisible(pinned > 0);
    // The line lies just outside the pinned part. For a grid 800 wide with 300 pinned, that is x =
    // 300 from left to right; from right to left the pinned part begins at 500 and the line is at
    // 499.
    const int x = layoutDirection() == Qt::RightToLeft ? width() - pinnedWidth - 1 : pinnedWidth;
    _divider->setGeometry(x, 0, 1, height());
    _divider->raise();
    // Down to the sideways scrollbar, whose ends stay free.
    const int barWidth = _vbar->sizeHint().width();
    const int barHeight = std::max(height() - _side->horizontalScrollBar()->sizeHint().height(), 0);
    _vbar->setGeometry(layoutDirection() == Qt::RightToLeft ? 0 : width() - barWidth, 0, barWidth, barHeight);
    // Raised after the divider, so the bar is on top should the two ever meet.
    _vbar->raise();
    const bool empty = _frame.entries.empty();
    _empty->setText(_options.emptyText);
    _empty->setVisible(empty && !_options.emptyText.isEmpty());
    _empty->setGeometry(_mainView->viewport()->rect());
}

// Refreshes whatever depends on theme or language, and ends each layout pass. The theme signal can
// call it before setGrid(), so it must not use `_source`.
void DataGridWidget::_retext()
{
    const quv::QuvMaterialTheme& theme = quv::tavloTheme();
    QPalette dividerPalette = _divider->palette();
    dividerPalette.setColor(QPalette::Window, theme.dividerColour);
    _divider->setPalette(dividerPalette);
    QFont font = this->font();
    font.setPixelSize(14);
    _empty->setFont(font);
    QPalette emptyPalette = _empty->palette();
    emptyPalette.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
    _empty->setPalette(emptyPalette);
    // Outside an AppScope there is no language to be found, and inLang() is given a null pointer.
    const AppScope* scope = AppScope::find(this);
    const L* l = scope ? &scope->l() : nullptr;
    // The tip names what the next click on the lead header does: with even one group folded it
    // offers to expand all.
    _model->tipsChanged(
        inLang(l, _frame.folds.anyCollapsed() ? GridTexts::expandAll : GridTexts::collapseAll));
    // The cells take their colours from the theme as they are painted, so a repaint is enough to
    // change them.
    for (QTableView* view : { _pinnedView, _mainView }) {
        view->viewport()->update();
        view->horizontalHeader()->viewport()->update();
    }
    _pinnedFooter->update();
    _mainFooter->update();
}

// `column` is a source column, not a slot, and one out of range is ignored. Whether the column may
// be sorted is tested by the header click, and again in _rebuild().
void DataGridWidget::sortBy(int column)
{
    if (column < 0 || column >= _source->columnCount())
        return;
    _frame.sort.sortBy(column, _source->numeric(column));
    // The same texts in another order: the widths stay.
    _model->reset([this] { _rebuild(); });
    _relayout();
}

// _tap() passes a key that lives inside `_frame.groups`, so the groups must not be rebuilt while
// `key` is still in use; refreshing the entries leaves them alone. The layout pass afterwards also
// updates the tip for folding all.
void DataGridWidget::toggleGroup(const QString& key)
{
    _frame.folds.toggle(key);
    _model->reset([this] { _refreshEntries(); });
    _relayout();
}

void DataGridWidget::toggleAllGroups()
{
    _frame.folds.toggleAll(_frame.groups);
    _model->reset([this] { _refreshEntries(); });
    _relayout();
}

void DataGridWidget::openMenu(int row, const QPoint& global)
{
    if (!_source->hasMenu() || row < 0 || row >= _source->rowCount())
        return;
    const QList<GridRowAction> entries = _source->menu(row);
    if (entries.isEmpty())
        return;
    // One row menu at a time. The old one deletes itself on closing, and `_rowMenu` is a QPointer,
    // so it turns null then instead of dangling.
    if (_rowMenu)
        _rowMenu->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("gridRowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0px 16px 0px 8px; }"
                                       "QMenu::icon { padding-left: 12px; padding-right: 12px; }"));
    const QColor ink = quv::tavloTheme().components.iconColour;
    for (const GridRowAction& entry : entries) {
        QAction* action = menu->addAction(quv::QuvSymbols::icon(entry.glyph, ink), entry.label);
        // The function is copied because the list of entries is gone by the time an action is
        // chosen.
        std::function<void()> run = entry.action;
        // Runs once the menu has closed.
        connect(action, &QAction::triggered, this, [this, run] {
            if (run)
                QTimer::singleShot(0, this, run);
        });
    }
    _rowMenu = menu;
    // popup() returns at once and leaves the menu open, which is why the menu is remembered in
    // `_rowMenu` and not held on the stack.
    menu->popup(global);
}

QMenu* DataGridWidget::rowMenu() const
{
    return _rowMenu.data();
}

void DataGridWidget::longPress(QTableView* view, const QPoint& pos)
{
    // Set before anything else, and for a group row too, so that the release ending this press is
    // not also taken as a tap.
    _held = true;
    const GridEntry* entry = _frame.entryAt(view->rowAt(pos.y()));
    if (entry && !entry->isGroup())
        openMenu(entry->row, view->viewport()->mapToGlobal(pos));
}

void DataGridWidget::_sync(QScrollBar* source, QScrollBar* target)
{
    // Setting the target's value emits its own valueChanged, which calls this method again with
    // the two bars swapped. The flag stops that second call.
    if (_syncing)
        return;
    // Without a pinned part there is nothing to follow.
    if (!_pinnedPart->isVisibleTo(this))
        return;
    const double to = gridSyncTarget(source->value(), target->value(), target->maximum());
    // A negative answer means that the target stays where it is.
    if (to < 0)
        return;
    _syncing = true;
    target->setValue(int(std::lround(to)));
    _syncing = false;
}

QTableView* DataGridWidget::_viewOf(QObject* viewport) const
{
    if (viewport == _pinnedView->viewport())
        return _pinnedView;
    if (viewport == _mainView->viewport())
        return _mainView;
    return nullptr;
}

// Each part notes its own last hover even when the grid's hover does not change, because the Leave
// event compares the two. Both views are repainted, as a row runs across both.
void DataGridWidget::_setHover(QTableView* view, std::optional<int> dataIndex)
{
    (view == _pinnedView ? _pinnedHover : _mainHover) = dataIndex;
    if (_frame.hovered == dataIndex)
        return;
    _frame.hovered = dataIndex;
    _pinnedView->viewport()->update();
    _mainView->viewport()->update();
}

void DataGridWidget::_tap(QTableView* view, const QPoint& pos)
{
    // Beyond the last row or column the index is invalid and its row and column are -1, so the tap
    // finds no entry or slot and ends here.
    const QModelIndex index = view->indexAt(pos);
    const GridEntry* entry = _frame.entryAt(index.row());
    const GridSlot* slot = _frame.slotAt(index.column());
    if (!entry || !slot)
        return;
    if (entry->isGroup()) {
        // Folding replaces the entries, so `entry` must not be used after this call.
        toggleGroup(_frame.groups[size_t(entry->group)].key);
        return;
    }
    // The lead cell of a row opens the menu at the middle of the cell, wherever in it the tap
    // fell. Without menus, a tap there counts as one on the row.
    if (slot->column < 0 && _source->hasMenu()) {
        const QRect box = view->visualRect(index);
        openMenu(entry->row, view->viewport()->mapToGlobal(box.center()));
        return;
    }
    _source->tap(entry->row);
}

// Moves, leaves and resizes return false and still reach the view. Presses, releases and context
// menu events return true, so the grid alone decides what they do.
bool DataGridWidget::eventFilter(QObject* watched, QEvent* event)
{
    QTableView* view = _viewOf(watched);
    if (!view)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        // Moving too far ends the wait for a long press but not the press: a release on the same
        // row still counts as a tap.
        if (_pressView && (pos - _pressPos).manhattanLength() >= QApplication::startDragDistance())
            _hold->stop();
        const GridEntry* entry = _frame.entryAt(view->rowAt(pos.y()));
        _setHover(view, entry && !entry->isGroup() ? std::optional<int>(entry->dataIndex) : std::nullopt);
        return false;
    }
    case QEvent::Leave: {
        const std::optional<int> own = view == _pinnedView ? _pinnedHover : _mainHover;
        // The other part may have set the hover before this event arrives. If this part set 3 and
        // the other has since set 4, the 4 stays.
        if (own && _frame.hovered == own)
            _setHover(view, std::nullopt);
        return false;
    }
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so handling both alike makes two quick
    // taps count as two.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        if (mouse->button() == Qt::RightButton) {
            const GridEntry* entry = _frame.entryAt(view->rowAt(pos.y()));
            if (entry && !entry->isGroup())
                openMenu(entry->row, mouse->globalPosition().toPoint());
            return true;
        }
        if (mouse->button() == Qt::LeftButton) {
            _pressView = view;
            _pressPos = pos;
            _held = false;
            if (_source->hasMenu())
                _hold->start();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return true;
        // Stopped before the tap is handled, so a release just short of the hold time cannot open
        // the menu as well.
        _hold->stop();
        QTableView* pressed = _pressView;
        _pressView = nullptr;
        const QPoint pos = mouse->position().toPoint();
        // A tap needs press and release in the same part and on the same row, with no long press
        // in between.
        if (pressed == view && !_held && view->rowAt(pos.y()) == view->rowAt(_pressPos.y()))
            _tap(view, pos);
        _held = false;
        return true;
    }
    // Swallowed because the right press has already opened the menu.
    case QEvent::ContextMenu:
        return true;
    case QEvent::Resize:
        if (view == _mainView)
            _empty->setGeometry(_mainView->viewport()->rect());
        return false;
    default:
        return false;
    }
}

QSize DataGridWidget::minimumSizeHint() const
{
    // No minimum width: a narrow parent may squeeze the grid, whose columns then scroll sideways.
    return QSize(0, GridSize::header);
}

QSize DataGridWidget::sizeHint() const
{
    return QSize(640, 480);
}

void DataGridWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (_source)
        _relayout();
}

void DataGridWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (!_source)
        return;
    // A change of direction moves the divider and the scrollbar to the other side, so it needs a
    // layout pass; a new language changes the texts alone.
    if (event->type() == QEvent::LayoutDirectionChange)
        _relayout();
    else if (event->type() == QEvent::LanguageChange)
        _retext();
}

} // namespace tavlo
