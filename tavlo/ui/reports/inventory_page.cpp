/*
 * Reports stock per item over a period: balances, quantities in and out, price and value, with
 * filters above and an export. The page starts nearly bare; a timer then makes the filter controls
 * and the grid in steps, which _makeParts can run at once. Setters that change what is asked
 * reload, while the two display switches only render. A load reads groups, stores and rows in turn
 * and ends in _apply, which shows the rows directly or leaves them to _takeAnswer over two timer
 * turns. The render methods work from the page's state and pass over parts not made yet.
 */
#include "tavlo/ui/reports/inventory_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/material.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/reports/reports_db.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/l10n/home_texts.h"
#include "tavlo/l10n/report_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/app_item_source.h"
#include "tavlo/ui/controls/grid_export_button.h"
#include "tavlo/ui/controls/pickers.h"
#include "tavlo/ui/controls/range_bar.h"
#include "tavlo/ui/controls/store_widgets.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/fold/fold_host.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/reports/movements_page.h"
#include "tavlo/ui/reports/report_item_field.h"
#include "tavlo/ui/reports/report_item_pick.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/tiles/group_chips.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

namespace tavlo {

namespace {

using InvRow = db::InventoryRow;

// Side by side from this width on, else one above the other.
constexpr int inventoryFieldsSideBySide = 640;

// Opening 10, before 5, in 20 and out 8 give 27. The opening and the earlier balance are separate
// amounts, so both are added.
double inventoryBalance(const InvRow& r)
{
    return r.opening + r.before + r.qtyIn - r.qtyOut;
}

// Returned by value, so each quantity column can set its own blanks and colours on its copy.
GridNumberOptions<InvRow> inventoryQty()
{
    GridNumberOptions<InvRow> o;
    o.format = [](double v) { return Fmt::qty(v); };
    o.width = 110;
    return o;
}

} // namespace

InventoryReportPage::InventoryReportPage(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("inventoryPage"));
    const QDateTime now = QDateTime::currentDateTime();
    from = QDate(now.date().year(), now.date().month(), 1).startOfDay();
    to = now;
    const L& texts = l();
    QPointer<InventoryReportPage> self(this);

    auto* inner = new QWidget;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new FoldHost(QStringLiteral("inventory"), inner));
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Every part is made inside its place: a part made apart and then put in its parent has its
    // style worked out again over all it holds (a combo box even makes its popup list for it).
    _export = new GridExportButton(
        [self]() -> std::optional<ReportTable> {
            if (!self)
                return std::nullopt;
            // Built inside the callback, so the exported table follows the period, filters and
            // rows as they stand when the button asks for it.
            return self->_table();
        },
        {}, inner);
    _export->setObjectName(QStringLiteral("inventory.export"));
    _bar = new quv::QuvAppBar(
        HomeTexts::generalInventory.of(texts), quv::QuvAppBarOptions().withActions({ _export }), inner);
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    // The filters' body, filled once it is in the section.
    auto* body = new QWidget(inner);
    body->setObjectName(QStringLiteral("inventory.filterBody"));
    _filters = new FoldSection(FoldSectionSpec(QStringLiteral("filters"), ReportTexts::filters.of(texts))
                                   .withChildren({ body })
                                   .withSubtitle(QString())
                                   .withPersist(true)
                                   .withCard(true)
                                   .withDense(true)
                                   .withMargin(QMargins(8, 8, 8, 4)),
        inner);
    column->addWidget(_filters);
    _bodyColumn = new QVBoxLayout(body);
    _bodyColumn->setContentsMargins(0, 0, 0, 4);
    _bodyColumn->setSpacing(6);

    _progress = new QProgressBar(inner);
    _progress->setObjectName(QStringLiteral("inventory.progress"));
    // An empty range makes the bar show endless activity instead of a share done, as the length of
    // a query is not known.
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(2);
    column->addWidget(_progress);

    auto* gridBox = new QWidget(inner);
    column->addWidget(gridBox, 1);
    _gridColumn = new QVBoxLayout(gridBox);
    // Edge to edge: at 1024 wide the columns up to the balance fit without scrolling.
    _gridColumn->setContentsMargins(0, 4, 0, 8);

    // The filters' controls and the grid come after the page has shown, a step a frame: made
    // with the page, they held the screen for two frames or more. Each is made hidden and shown
    // a frame later, so that no step runs into the paint of the one before.
    _partTimer.setSingleShot(true);
    _partTimer.setInterval(16);
    // The single-shot timer is started again after a step has finished, so a slow step is still
    // followed by a full interval before the next.
    connect(&_partTimer, &QTimer::timeout, this, [this] {
        _makeNextPart();
        if (!partsMade())
            _partTimer.start();
    });
    // A timer between the steps, not a call posted at once: the paint posted by one step comes
    // before it, and input is handled between them.
    _answerTimer.setSingleShot(true);
    _answerTimer.setInterval(1);
    connect(&_answerTimer, &QTimer::timeout, this, &InventoryReportPage::_takeAnswer);
    // Neither the filter controls nor the grid exist yet, so this sets just the progress bar and
    // the summary in the section's title.
    _render();
}

void InventoryReportPage::_makeFilters()
{
    const L& texts = l();
    QPointer<InventoryReportPage> self(this);
    QWidget* body = _bodyColumn->parentWidget();
    // Hidden until the next step: a layout shows a part it is given at the next event.
    const auto place = [this](QWidget* part) {
        part->hide();
        _bodyColumn->addWidget(part);
    };
    _firstChip = new QPushButton(ReportTexts::showFirstBalance.of(texts), body);
    _firstChip->setObjectName(QStringLiteral("inventory.first"));
    _emptyChip = new QPushButton(ReportTexts::showNoBalance.of(texts), body);
    _emptyChip->setObjectName(QStringLiteral("inventory.empty"));
    for (QPushButton* chip : { _firstChip, _emptyChip }) {
        chip->setProperty("quvKind", QStringLiteral("chip"));
        chip->setCheckable(true);
    }
    // Setting a chip from code does not emit clicked, as it would toggled, so _renderFilters can
    // set the chips without running these setters again.
    connect(_firstChip, &QPushButton::clicked, this, [this](bool on) { setShowFirst(on); });
    connect(_emptyChip, &QPushButton::clicked, this, [this](bool on) { setShowEmpty(on); });
    _range = new RangeBar(
        from, to,
        [self](const QDateTime& f, const QDateTime& t) {
            if (self)
                self->setPeriod(f, t);
        },
        nullptr, { _firstChip, _emptyChip }, body);
    place(_range);

    auto* fields = new QWidget(body);
    _fieldRow = new QBoxLayout(QBoxLayout::LeftToRight, fields);
    _fieldRow->setContentsMargins(12, 0, 12, 0);
    _fieldRow->setSpacing(8);
    _itemField = new ReportItemField(
        &texts,
        [self] {
            if (self)
                self->pickItemNow();
        },
        [self] {
            if (self)
                self->setItem(std::nullopt);
        },
        fields);
    _fieldRow->addWidget(_itemField, 3);
    _priceBox = new QWidget(fields);
    auto* priceColumn = new QVBoxLayout(_priceBox);
    priceColumn->setContentsMargins(0, 0, 0, 0);
    priceColumn->setSpacing(2);
    auto* priceCaption = new QLabel(ReportTexts::valueAt.of(texts), _priceBox);
    ThemeText::labelSmall().applyTo(priceCaption);
    priceColumn->addWidget(priceCaption);
    _price = new QComboBox(_priceBox);
    _price->setObjectName(QStringLiteral("inventory.price"));
    // The kind travels as the entry's data because it differs from the index: the second entry has
    // index 1 but kind 3.
    for (const int kind : { 1, 3, 4 })
        _price->addItem(_priceName(kind), kind);
    // Emitted for a choice by the user and not for setCurrentIndex. With currentIndexChanged, a
    // render that moved the box would call setPriceKind and start another load.
    connect(_price, &QComboBox::activated, this,
        [this](int index) { setPriceKind(_price->itemData(index).toInt()); });
    priceColumn->addWidget(_price);
    _fieldRow->addWidget(_priceBox, 2);
    place(fields);

    auto* storeBox = new QWidget(body);
    // Stays empty until _renderFilters finds more than one store and puts the store filter in it.
    _storeSlot = new QVBoxLayout(storeBox);
    _storeSlot->setContentsMargins(12, 0, 12, 0);
    place(storeBox);

    _groupChips = new GroupChips(
        group,
        [self](qint64 id) {
            if (self)
                self->setGroup(id);
        },
        QMargins(12, 0, 12, 0), true, body);
    _groupChips->setObjectName(QStringLiteral("inventory.groups"));
    place(_groupChips);

    // Resizes that came before this step found no field row, so the direction is worked out once
    // here.
    _placeFields();
}

void InventoryReportPage::_showFilters()
{
    // The group chips show as the state says.
    _renderFilters();
    // The values were set while the parts were still hidden, so they first appear as they should.
    // The group chips are left out because this loop would show them even when a chosen item keeps
    // them hidden.
    for (int i = 0; i < _bodyColumn->count(); ++i) {
        QWidget* part = _bodyColumn->itemAt(i)->widget();
        if (part && part != _groupChips)
            part->show();
    }
}

void InventoryReportPage::_loadGridFonts()
{
    // The titles are passed on word by word. The font is taken from the grid's future parent, as
    // the grid itself is made in the next step.
    QStringList titles;
    for (const GridCol<InvRow>& column : _columns())
        titles.append(column.title.split(u' ', Qt::SkipEmptyParts));
    DataGridWidget::loadFontsFor(_gridColumn->parentWidget()->font(), titles);
}

void InventoryReportPage::_makeGrid()
{
    QPointer<InventoryReportPage> self(this);
    DataGridSpec<InvRow> spec;
    spec.columns = _columns();
    // Recorded along with the columns just built, so that _renderGrid does not hand the same set
    // over again.
    _columnsWithFirst = showFirst;
    spec.sortable = true;
    spec.onTap = [self](const InvRow& row) {
        if (self)
            self->_openItem(row);
    };
    _grid = new DataGrid<InvRow>(std::move(spec), _gridColumn->parentWidget());
    _grid->setObjectName(QStringLiteral("inventory.grid"));
    _grid->hide();
    _gridColumn->addWidget(_grid);
    // With no rows noted as given, the comparison in _renderGrid takes those already loaded as new
    // and passes them to this grid.
    _gridRows.reset();
    _renderGrid();
}

void InventoryReportPage::_makeNextPart()
{
    // The count goes up before the step runs. Thus _showFilters runs with 2, which is what lets it
    // through the check in _renderFilters, while a render during _makeFilters would still be
    // turned away. The order matters: filters are made before they are shown, and the grid before
    // its fonts are loaded and it is shown. The default case holds the count at its end value.
    switch (_partsDone++) {
    case 0:
        _makeFilters();
        return;
    case 1:
        _showFilters();
        return;
    case 2:
        _loadGridFonts();
        return;
    case 3:
        _makeGrid();
        return;
    case 4:
        _grid->loadFonts();
        return;
    case 5:
        _grid->show();
        return;
    default:
        _partsDone = partSteps;
        return;
    }
}

// Finishes the remaining steps for a caller that needs the controls now. After two timed steps,
// for example, it goes on with the grid fonts and makes nothing twice. The timer is stopped first
// because the loop does the work it was waiting for.
void InventoryReportPage::_makeParts()
{
    if (partsMade())
        return;
    _partTimer.stop();
    while (!partsMade())
        _makeNextPart();
    // Asked for now, they are laid out now.
    if (isVisible())
        layout()->activate();
}

void InventoryReportPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // Making the parts waits for the first show. The check for a running timer keeps another show
    // in the midst of the steps from starting the interval over.
    if (!partsMade() && !_partTimer.isActive())
        _partTimer.start();
}

InventoryReportPage::~InventoryReportPage() = default;

// Any kind but 3 and 4 is named as the cost price. This agrees with _renderFilters, which selects
// the first entry, also the cost price, for a kind the box does not hold.
QString InventoryReportPage::_priceName(int kind) const
{
    const L& texts = l();
    switch (kind) {
    case 3:
        return ReportTexts::lastPurchasePrice.of(texts);
    case 4:
        return ReportTexts::salePrice.of(texts);
    default:
        return ReportTexts::costPrice.of(texts);
    }
}

// Gives the rows to show, leaving out those without any stock or movement unless they are asked
// for. The test looks at the four quantities and not at the balance: an item with 5 in and 5 out
// has a balance of 0 but stays, since it moved. A filtered copy is made just when at least one row
// has to go; the loaded rows are never changed.
std::shared_ptr<const std::vector<db::InventoryRow>> InventoryReportPage::_shownRows() const
{
    // The opening counts whether or not its column shows.
    const auto hidden
        = [](const InvRow& r) { return r.opening == 0 && r.before == 0 && r.qtyIn == 0 && r.qtyOut == 0; };
    // Nothing hidden: the grid shows the loaded rows themselves.
    if (showEmpty || std::none_of(rows->begin(), rows->end(), hidden))
        return rows;
    auto shown = std::make_shared<std::vector<InvRow>>();
    shown->reserve(rows->size());
    for (const InvRow& r : *rows) {
        if (!hidden(r))
            shown->push_back(r);
    }
    return shown;
}

std::vector<GridCol<db::InventoryRow>> InventoryReportPage::_columns() const
{
    const L& texts = l();
    using Col = GridCol<InvRow>;
    std::vector<Col> cols;
    // The footer function keeps this pointer, so the texts must outlive whatever uses the columns.
    const L* lp = &texts;
    cols.push_back(Col::text(
        ReportTexts::colName.of(texts), [](const InvRow& r) { return r.item.aNa; }, 190,
        [lp](const std::vector<InvRow>& shown) {
            return ReportTexts::nameFooter.of(*lp, { QString::number(shown.size()) });
        }));
    GridNumberOptions<InvRow> number;
    // Number columns carry doubles; the item number is turned back into a whole one, so 1042 shows
    // without decimals.
    number.format = [](double v) { return QString::number(qint64(v)); };
    number.width = 70;
    cols.push_back(Col::number(
        ReportTexts::colNumber.of(texts), [](const InvRow& r) { return double(r.item.mid); }, number));
    cols.push_back(Col::text(
        ReportTexts::colBarcode.of(texts), [](const InvRow& r) { return r.item.code; }, 130));
    cols.push_back(Col::text(
        ReportTexts::colUnit.of(texts), [](const InvRow& r) { return r.unitName; }, 80));

    GridNumberOptions<InvRow> signedBlank = inventoryQty();
    signedBlank.blankZero = true;
    signedBlank.signColor = true;
    // Hiding this column does not change the balance: opening 10, in 5 and out 3 still give 12,
    // though the visible quantities add up to 2.
    if (showFirst)
        cols.push_back(Col::number(
            ReportTexts::colFirstBalance.of(texts), [](const InvRow& r) { return r.opening; }, signedBlank));
    cols.push_back(Col::number(
        ReportTexts::colPreviousBalance.of(texts), [](const InvRow& r) { return r.before; }, signedBlank));
    GridNumberOptions<InvRow> in = inventoryQty();
    in.blankZero = true;
    in.color = [](const InvRow&, const quv::QuvColorScheme&) -> std::optional<QColor> {
        return QColor(0x38, 0x8E, 0x3C);
    };
    cols.push_back(Col::number(
        ReportTexts::colIn.of(texts), [](const InvRow& r) { return r.qtyIn; }, in));
    GridNumberOptions<InvRow> out = inventoryQty();
    out.blankZero = true;
    out.color = [](const InvRow&, const quv::QuvColorScheme& scheme) -> std::optional<QColor> {
        return scheme.error;
    };
    cols.push_back(Col::number(
        ReportTexts::colOut.of(texts), [](const InvRow& r) { return r.qtyOut; }, out));
    // blankZero is left unset here, unlike in the quantity columns before it, so a balance of zero
    // is still written out.
    GridNumberOptions<InvRow> balance = inventoryQty();
    balance.signColor = true;
    cols.push_back(Col::number(ReportTexts::colBalance.of(texts), inventoryBalance, balance));
    GridNumberOptions<InvRow> price;
    price.blankZero = true;
    cols.push_back(Col::number(
        ReportTexts::colPrice.of(texts), [](const InvRow& r) { return r.unitValue; }, price));
    GridNumberOptions<InvRow> total;
    total.signColor = true;
    total.sum = true;
    total.width = 130;
    cols.push_back(Col::number(
        ReportTexts::colTotal.of(texts), [](const InvRow& r) { return r.value(); }, total));
    return cols;
}

// Group headings need the names, so there are none before the first answer. In the group member 0
// stands for all groups, -1 for items without one and a positive value for a group's id; a chosen
// item or group makes headings pointless.
bool InventoryReportPage::_grouped() const
{
    return !item && group == 0 && !groupNames.empty();
}

QString InventoryReportPage::_summary() const
{
    const L& texts = l();
    QStringList parts { Fmt::date(from) + QStringLiteral(" - ") + Fmt::date(to), _priceName(priceKind) };
    if (storeId)
        parts.append(storeName(stores, *storeId));
    if (item)
        parts.append(item->mat.aNa);
    if (!item && group == -1)
        parts.append(ReportTexts::noGroup.of(texts));
    // An item overrides the group in load(), so the group is not named beside one. An id without a
    // known name, as before the groups are read, adds nothing.
    if (!item && group > 0) {
        const auto it = groupNames.find(group);
        if (it != groupNames.end())
            parts.append(it->second);
    }
    if (showEmpty)
        parts.append(ReportTexts::showNoBalance.of(texts));
    // An empty name would otherwise leave two separators side by side.
    parts.removeAll(QString());
    return parts.join(QStringLiteral("  \u00B7  "));
}

ReportTable InventoryReportPage::_table() const
{
    const L& texts = l();
    const QString separator = QStringLiteral("  \u00B7  ");
    QString subtitle = Fmt::date(from) + QStringLiteral(" - ") + Fmt::date(to) + separator
        + ReportTexts::valueAt.of(texts) + QStringLiteral(": ") + _priceName(priceKind);
    if (item)
        subtitle += separator + item->mat.aNa;
    if (storeId)
        subtitle += separator + storeName(stores, *storeId);
    // Uses the same columns and the same hiding rule as the grid, so a change to either reaches
    // the export too.
    return reportTable(HomeTexts::generalInventory.of(texts), subtitle, _columns(), *_shownRows());
}

void InventoryReportPage::_load()
{
    refresh();
}

void InventoryReportPage::load()
{
    // An answer still being taken is overtaken by this load.
    _answerTimer.stop();
    _answer.reset();
    _rowsUnpainted = false;
    // _takeAnswer may have turned painting off and be waiting for its second turn, which was just
    // cancelled; without this the grid would stay frozen during the load.
    if (_grid)
        _grid->setUpdatesEnabled(true);
    busy = true;
    _render();
    const std::optional<qint64> mid = item ? std::optional<qint64>(item->mat.mid) : std::nullopt;
    // An item is asked for whatever group was selected; the group comes back when it is cleared.
    const qint64 askedGroup = item ? 0 : group;
    // The year's rows are read last, so that they pass from their answer to the page without
    // a copy on the UI thread: the flow moves them out of the future made for it.
    struct Read {
        std::vector<db::ItemGroup> groups;
        std::vector<db::Store> stores;
    };
    auto read = std::make_shared<Read>();
    // Each step starts when the one before has its answer, and the shared struct carries the
    // groups and stores to the last one. The item and group are fixed when the load starts, but
    // the dates, price kind and store are read in the third step. A setter that changes any of
    // these must therefore load again, so that rows and filters agree.
    readFlow()
        .then([this] { return db().catalogue().groupsList(); })
        .then([this, read](std::vector<db::ItemGroup> groups) {
            read->groups = std::move(groups);
            return db().stock().stores();
        })
        .then([this, read, askedGroup, mid](std::vector<db::Store> list) {
            read->stores = std::move(list);
            return Flow::sole(db().reports().inventoryReport(from, to, askedGroup, mid, priceKind, storeId));
        })
        .then([this, read](std::vector<db::InventoryRow> loaded) {
            _apply(std::move(loaded), read->groups, std::move(read->stores));
        })
        .start();
}

void InventoryReportPage::_apply(std::vector<db::InventoryRow> loaded,
    const std::vector<db::ItemGroup>& groups, std::vector<db::Store> storeList)
{
    // Stores and group names are taken before any rendering, since they decide whether the store
    // filter shows and how the rows are grouped.
    stores = std::move(storeList);
    groupNames.clear();
    for (const db::ItemGroup& g : groups)
        groupNames[g.catId] = g.aNa;
    auto answer = std::make_shared<const std::vector<InvRow>>(std::move(loaded));
    // Without a grid on screen there is no paint to spread out, so the rows are taken in one go.
    // If the grid is not made yet, _makeGrid picks them up later.
    if (!_grid || !_grid->isVisible()) {
        rows = std::move(answer);
        busy = false;
        _render();
        return;
    }
    // A year's rows taken, measured, laid out and painted in one step with the filters they
    // came with held the screen for two frames: the filters and the page's layout come first,
    // the rows at the next turn.
    _answer = std::move(answer);
    // With the answer held, this hides the progress bar and updates the filters while the grid
    // keeps its former rows. The page stays busy until the second turn of _takeAnswer.
    _render();
    _answerTimer.start();
}

// Runs twice for one answer. On the first turn the answer is set: the rows move into the page and
// the grid takes them with painting off, then the timer is started again. On the second turn the
// answer is empty, so painting comes back on and the page stops being busy. The grid is used
// unchecked because _apply starts the timer only when it exists.
void InventoryReportPage::_takeAnswer()
{
    if (_answer) {
        rows = std::move(_answer);
        _answer.reset();
        _rowsUnpainted = true;
        _grid->setUpdatesEnabled(false);
        _renderGrid();
        _answerTimer.start();
        return;
    }
    _rowsUnpainted = false;
    busy = false;
    _grid->setUpdatesEnabled(true);
    // The filters and the progress took the answer in the first step.
    _renderGrid();
}

void InventoryReportPage::_render()
{
    // Gone once the answer is in hand, while it is taken.
    _progress->setVisible(busy && !_answer && !_rowsUnpainted);
    _filters->setSubtitle(_summary());
    _renderGrid();
    _renderFilters();
}

void InventoryReportPage::_renderGrid()
{
    if (!_grid)
        return;
    const L& texts = l();
    // Rows taken unpainted show what they will show, so that their paint lays out nothing again.
    _grid->setEmptyText(busy && !_rowsUnpainted ? QString() : HomeTexts::nothingFound.of(texts));
    // Each of these rebuilds the grid: only what changed is handed over.
    if (_columnsWithFirst != showFirst) {
        _columnsWithFirst = showFirst;
        _grid->setColumns(_columns());
    }
    // Also regroups a grid that is already grouped when the names differ, as after a group was
    // renamed.
    if (_grouped() && (!_grid->grouped() || _groupedBy != groupNames)) {
        _groupedBy = groupNames;
        // The grouping function gets its own copy, because _apply clears and refills the page's
        // names at the next answer.
        const std::map<qint64, QString> names = groupNames;
        const QString none = ReportTexts::noGroup.of(texts);
        _grid->setGroupBy([names, none](const InvRow& r) {
            // A row without a group, and one whose group is not in the list, both go under the
            // heading for no group.
            if (r.item.catId) {
                const auto it = names.find(*r.item.catId);
                if (it != names.end())
                    return it->second;
            }
            return none;
        });
    } else if (!_grouped() && _grid->grouped()) {
        _grid->setGroupBy({});
    }
    // The same rows under the same rule are measured once, not again at each change of state.
    if (_gridRows != rows || _gridShowsEmpty != showEmpty) {
        // Rows are compared by pointer, so a new answer is handed over even if its content is the
        // same. The hiding rule is noted beside them because it changes the shown rows without a
        // load.
        _gridRows = rows;
        _gridShowsEmpty = showEmpty;
        _grid->shareRows(_shownRows());
    }
}

void InventoryReportPage::_renderFilters()
{
    // Rendered when they show: a child shown under the body on screen would show at once.
    if (_partsDone < 2)
        return;
    const L& texts = l();
    _itemField->setItem(item ? item->mat.aNa : QString());
    // findData gives -1 for a kind that is not in the box; that becomes index 0, so the box never
    // stands without a choice.
    _price->setCurrentIndex(std::max(0, _price->findData(priceKind)));
    _firstChip->setChecked(showFirst);
    _emptyChip->setChecked(showEmpty);

    // A choice of store makes sense from two stores on. The filter is made the first time it is
    // needed, then updated or hidden, but not made again.
    if (stores.size() > 1) {
        if (!_storeFilter) {
            QPointer<InventoryReportPage> self(this);
            _storeFilter = new StoreFilter(
                &texts, stores, storeId,
                [self](std::optional<qint64> wid) {
                    if (self)
                        self->setStore(wid);
                },
                _storeSlot->parentWidget());
            _storeFilter->setObjectName(QStringLiteral("inventory.store"));
            _storeSlot->addWidget(_storeFilter);
        } else {
            _storeFilter->update(stores, storeId);
        }
        _storeFilter->show();
    } else if (_storeFilter) {
        _storeFilter->hide();
    }
    // An item is asked for regardless of group, so the chips go while one is chosen; the selected
    // group is kept for when it is cleared.
    _groupChips->setVisible(!item);
    if (_groupChips->selected() != group)
        _groupChips->setSelected(group);
}

// The remaining parts are made first, so a caller gets the filter even before the timer has come
// to it. The result is null when there is no choice of store to show.
StoreFilter* InventoryReportPage::storeFilter()
{
    _makeParts();
    return _storeFilter && !_storeFilter->isHidden() ? _storeFilter : nullptr;
}

GroupChips* InventoryReportPage::groupChips()
{
    _makeParts();
    // Null while a chosen item hides the chips; a covered page does not count as hidden.
    return _groupChips->isHidden() ? nullptr : _groupChips;
}

void InventoryReportPage::setPeriod(const QDateTime& newFrom, const QDateTime& newTo)
{
    from = newFrom;
    to = newTo;
    // Before the filters are made there is no bar to set; _makeFilters later builds it from these
    // same dates.
    if (_range)
        _range->setRange(from, to);
    _load();
}

void InventoryReportPage::setShowFirst(bool on)
{
    // No load is needed: the opening is part of each row already, so rendering just swaps the
    // columns.
    showFirst = on;
    _render();
}

void InventoryReportPage::setShowEmpty(bool on)
{
    showEmpty = on;
    _render();
}

void InventoryReportPage::pickItemNow()
{
    flow()
        .then([this] { return pickReportItem(control(), db(), settings().currency()); })
        .then([this](std::optional<db::ItemView> found) {
            // Ending without an item leaves the present choice alone. Clearing it is a separate
            // path, where the field calls setItem with no value.
            if (found)
                setItem(std::move(found));
        })
        .start();
}

void InventoryReportPage::setItem(std::optional<db::ItemView> chosen)
{
    item = std::move(chosen);
    _load();
}

void InventoryReportPage::setPriceKind(int kind)
{
    priceKind = kind;
    _load();
}

void InventoryReportPage::setStore(std::optional<qint64> wid)
{
    storeId = wid;
    _load();
}

void InventoryReportPage::setGroup(qint64 id)
{
    // Choosing the selected group again asks for nothing.
    if (id == group)
        return;
    group = id;
    _load();
}

void InventoryReportPage::_openItem(const db::InventoryRow& row)
{
    QPointer<InventoryReportPage> self(this);
    // The movements page takes a full item view, so the item is looked up by its number first. By
    // the time the answer comes the page may be gone, or no such item found, and then nothing
    // opens. The period and store go along, so the movements cover what the report covers.
    act(db().catalogue().itemById(row.item.mid), [self](std::optional<db::ItemView> found) {
        if (!self || !found)
            return;
        Navigator* nav = Navigator::of(self);
        if (!nav)
            return;
        nav->push(new MovementsPage(std::move(found), self->from, self->to, self->storeId, nav));
    });
}

void InventoryReportPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    _placeFields();
}

void InventoryReportPage::_placeFields()
{
    // Resizes reach the page before the filter step has made the field row.
    if (!_fieldRow)
        return;
    // At a width of 640 the two fields stand side by side and share the row 3 to 2; at 639 they
    // are stacked. The stretches go back to 0 there, as in a column they would divide the height
    // instead.
    const bool side = width() >= inventoryFieldsSideBySide;
    _fieldRow->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _fieldRow->setStretch(0, side ? 3 : 0);
    _fieldRow->setStretch(1, side ? 2 : 0);
}

} // namespace tavlo
