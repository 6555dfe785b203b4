#pragma once

#include "tavlo/db/item_view.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/db/report_types.h"
#include "tavlo/db/stock/stock_types.h"
#include "tavlo/db/stock_move_list.h"
#include "tavlo/services/currency_book.h"
#include "tavlo/ui/page.h"

#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class RangeBar;
class ReportItemField;
class ReportList;
class StoreFilter;

// What happened in a period, in two tabs: the stock moves (of one item or all, in one store or
// all) with their signed quantities, and the invoices and vouchers with their amounts, a tap
// opening the document. Every draw asks both tabs afresh; the choices live as long as the page.
class MovementsPage : public Page {
    Q_OBJECT
public:
    explicit MovementsPage(std::optional<db::ItemView> item = std::nullopt,
        std::optional<QDateTime> from = std::nullopt, std::optional<QDateTime> to = std::nullopt,
        std::optional<qint64> storeId = std::nullopt, QWidget* parent = nullptr);
    ~MovementsPage() override;

    // The page's state.
    QDateTime from;
    QDateTime to;
    std::optional<db::ItemView> item;
    std::optional<qint64> storeId;
    std::vector<db::Store> stores;
    bool storesAsked = false;

    // As the period bar, the item field, its clear button and the store choice report a change.
    void setPeriod(const QDateTime& newFrom, const QDateTime& newTo);
    void setItem(std::optional<db::ItemView> chosen);
    void setStore(std::optional<qint64> wid);
    // As a tap on the item field: the item picker, then the picked item.
    void pickItemNow();
    // As a tap on an accounting row: the voucher page or the invoice editor.
    void openDocument(const db::DocSummary& doc);

    // Whether rows name their store: several stores known and none chosen.
    bool namesStores() const { return stores.size() > 1 && !storeId; }
    QString stockSubtitle(const db::StockMoveRow& row) const;

    // What is shown.
    int currentTab() const;
    void setCurrentTab(int index);
    QTabBar* tabBar() const { return _tabs; }
    ReportList* stockList() const { return _stockList; }
    ReportList* accountList() const { return _accountList; }
    // Null while the store choice is not shown.
    StoreFilter* storeFilter() const;
    ReportItemField* itemField() const { return _itemField; }
    RangeBar* rangeBar() const { return _range; }
    const db::StockMoveList& stockRows() const { return _stockRows; }
    const std::vector<db::DocSummary>& accountRows() const { return *_accountRows; }
    const CurrencyBook& book() const { return _book; }

protected:
    void load() override;

private:
    void _loadStock();
    void _loadAccounts();
    void _showStock(db::StockMoveList rows);
    void _showAccounts(CurrencyBook book, std::shared_ptr<const std::vector<db::DocSummary>> rows);
    void _renderStores();

    CurrencyBook _book = CurrencyBook::empty();
    bool _stockAnswered = false;
    db::StockMoveList _stockRows;
    std::shared_ptr<const std::vector<db::DocSummary>> _accountRows;
    quv::QuvAppBar* _bar;
    QTabBar* _tabs;
    RangeBar* _range;
    QStackedWidget* _tabStack;
    ReportItemField* _itemField;
    QVBoxLayout* _storeSlot;
    StoreFilter* _storeFilter = nullptr;
    ReportList* _stockList;
    ReportList* _accountList;
};

} // namespace tavlo
