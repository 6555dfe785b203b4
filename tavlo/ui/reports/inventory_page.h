#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/report_types.h"
#include "tavlo/db/stock/stock_types.h"
#include "tavlo/services/grid_col.h"
#include "tavlo/services/report_table.h"
#include "tavlo/ui/grid/data_grid.h"
#include "tavlo/ui/page.h"

#include <QDateTime>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QBoxLayout;
class QComboBox;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class FoldSection;
class GridExportButton;
class GroupChips;
class RangeBar;
class ReportItemField;
class StoreFilter;

// The general item inventory: per goods item over a period its opening, the quantity before the
// period, in and out, the balance and its value by the chosen price, narrowed to an item, a group
// and a store; rows open the item's movements for the same period and store. Each change of a
// filter that the query reads starts a new load; only the latest load's answer is applied.
class InventoryReportPage : public Page {
    Q_OBJECT
public:
    explicit InventoryReportPage(QWidget* parent = nullptr);
    ~InventoryReportPage() override;

    // The page's state.
    QDateTime from;
    QDateTime to;
    // 0 all groups, -1 items without a group, else a group id.
    qint64 group = 0;
    std::optional<db::ItemView> item;
    // 1 cost (FIFO), 3 last purchase, 4 sale.
    int priceKind = 1;
    std::optional<qint64> storeId;
    std::vector<db::Store> stores;
    bool showFirst = true;
    bool showEmpty = false;
    // As loaded; shared with the grid while it shows them all. Never null.
    std::shared_ptr<const std::vector<db::InventoryRow>> rows
        = std::make_shared<const std::vector<db::InventoryRow>>();
    bool busy = true;
    std::map<qint64, QString> groupNames;

    // The changes, as the controls report them.
    void setPeriod(const QDateTime& newFrom, const QDateTime& newTo);
    void setShowFirst(bool on);
    void setShowEmpty(bool on);
    void pickItemNow();
    void setItem(std::optional<db::ItemView> chosen);
    void setPriceKind(int kind);
    void setStore(std::optional<qint64> wid);
    void setGroup(qint64 id);

    // The page's parts. The filters' controls and the grid are made after the page first shows,
    // a step a frame; asking for any of these parts makes (and lays out) those not made yet.
    DataGrid<db::InventoryRow>* grid() { return _made(_grid); }
    FoldSection* filters() { return _made(_filters); }
    QProgressBar* progress() const { return _progress; }
    RangeBar* rangeBar() { return _made(_range); }
    ReportItemField* itemField() { return _made(_itemField); }
    QComboBox* priceField() { return _made(_price); }
    // Null while no store choice is shown.
    StoreFilter* storeFilter();
    // Null while the group chips are not shown.
    GroupChips* groupChips();
    GridExportButton* exportButton() const { return _export; }
    QPushButton* firstChip() { return _made(_firstChip); }
    QPushButton* emptyChip() { return _made(_emptyChip); }
    // Whether the filters' controls and the grid are made and shown.
    bool partsMade() const { return _partsDone >= partSteps; }

protected:
    void load() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _apply(std::vector<db::InventoryRow> loaded, const std::vector<db::ItemGroup>& groups,
        std::vector<db::Store> storeList);
    // Brings the controls, the grid and the summary in line with the state; the parts not made
    // yet take it when they are made.
    void _render();
    void _renderFilters();
    void _renderGrid();
    // The steps of an answer after the first, which shows the filters it brought: the grid
    // takes the rows unpainted, then the page, no longer busy, paints them.
    void _takeAnswer();
    // The steps after the first show: the filters' controls made, shown, the grid's faces
    // loaded, the grid made, its fonts loaded, the grid shown.
    static constexpr int partSteps = 6;
    void _makeFilters();
    void _showFilters();
    void _loadGridFonts();
    void _makeGrid();
    void _makeNextPart();
    void _makeParts();
    // `part` once every part is made.
    template <typename T> T* _made(T* const& part)
    {
        _makeParts();
        return part;
    }
    void _placeFields();

    quv::QuvAppBar* _bar = nullptr;
    GridExportButton* _export = nullptr;
    FoldSection* _filters = nullptr;
    RangeBar* _range = nullptr;
    QPushButton* _firstChip = nullptr;
    QPushButton* _emptyChip = nullptr;
    QVBoxLayout* _bodyColumn = nullptr;
    QVBoxLayout* _gridColumn = nullptr;
    QTimer _partTimer;
    int _partsDone = 0;
    QBoxLayout* _fieldRow = nullptr;
    ReportItemField* _itemField = nullptr;
    QWidget* _priceBox = nullptr;
    QComboBox* _price = nullptr;
    QVBoxLayout* _storeSlot = nullptr;
    StoreFilter* _storeFilter = nullptr;
    GroupChips* _groupChips = nullptr;
    QProgressBar* _progress = nullptr;
    DataGrid<db::InventoryRow>* _grid = nullptr;
    // The answer's rows while its steps run, and the timer between them.
    std::shared_ptr<const std::vector<db::InventoryRow>> _answer;
    QTimer _answerTimer;
    // The grid holds the answer's rows, not painted yet.
    bool _rowsUnpainted = false;
    // What the grid was last given.
    std::optional<bool> _columnsWithFirst;
    std::shared_ptr<const std::vector<db::InventoryRow>> _gridRows;
    bool _gridShowsEmpty = false;
    std::map<qint64, QString> _groupedBy;

private:
    // Starts a load with the current filters.
    void _load();
    // The loaded rows themselves while none is hidden.
    std::shared_ptr<const std::vector<db::InventoryRow>> _shownRows() const;
    std::vector<GridCol<db::InventoryRow>> _columns() const;
    QString _priceName(int kind) const;

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // Reads the item and pushes its movements for the page's period and store.
    void _openItem(const db::InventoryRow& row);
    // The closed filter section's line.
    QString _summary() const;
    // The grid's grouping is on.
    bool _grouped() const;
    ReportTable _table() const;
};

} // namespace tavlo
