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

#include <map>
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
    std::vector<db::InventoryRow> rows;
    bool busy = true;
    std::map<qint64, QString> groupNames;

    // Starts a load with the current filters.
    void _load();
    std::vector<db::InventoryRow> _shownRows() const;
    std::vector<GridCol<db::InventoryRow>> _columns() const;
    QString _priceName(int kind) const;
    // Reads the item and pushes its movements for the page's period and store.
    void _openItem(const db::InventoryRow& row);
    // The closed filter section's line.
    QString _summary() const;
    // The grid's grouping is on.
    bool _grouped() const;
    ReportTable _table() const;

    // The changes, as the controls report them.
    void setPeriod(const QDateTime& newFrom, const QDateTime& newTo);
    void setShowFirst(bool on);
    void setShowEmpty(bool on);
    void pickItemNow();
    void setItem(std::optional<db::ItemView> chosen);
    void setPriceKind(int kind);
    void setStore(std::optional<qint64> wid);
    void setGroup(qint64 id);

    DataGrid<db::InventoryRow>* grid() const { return _grid; }
    FoldSection* filters() const { return _filters; }
    QProgressBar* progress() const { return _progress; }
    RangeBar* rangeBar() const { return _range; }
    ReportItemField* itemField() const { return _itemField; }
    QComboBox* priceField() const { return _price; }
    // Null while no store choice is shown.
    StoreFilter* storeFilter() const;
    // Null while the group chips are not shown.
    GroupChips* groupChips() const;
    GridExportButton* exportButton() const { return _export; }
    QPushButton* firstChip() const { return _firstChip; }
    QPushButton* emptyChip() const { return _emptyChip; }

protected:
    void load() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _apply(std::vector<db::InventoryRow> loaded, const std::vector<db::ItemGroup>& groups,
        std::vector<db::Store> storeList);
    // Brings the controls, the grid and the summary in line with the state.
    void _render();
    void _placeFields();

    quv::QuvAppBar* _bar = nullptr;
    GridExportButton* _export = nullptr;
    FoldSection* _filters = nullptr;
    RangeBar* _range = nullptr;
    QPushButton* _firstChip = nullptr;
    QPushButton* _emptyChip = nullptr;
    QBoxLayout* _fieldRow = nullptr;
    ReportItemField* _itemField = nullptr;
    QWidget* _priceBox = nullptr;
    QComboBox* _price = nullptr;
    QVBoxLayout* _storeSlot = nullptr;
    StoreFilter* _storeFilter = nullptr;
    GroupChips* _groupChips = nullptr;
    QProgressBar* _progress = nullptr;
    DataGrid<db::InventoryRow>* _grid = nullptr;
    // What the grid was last given.
    std::optional<bool> _columnsWithFirst;
    std::map<qint64, QString> _groupedBy;
};

} // namespace tavlo
