#pragma once

#include "tavlo/documents/touch_sale_state.h"
#include "tavlo/ui/page.h"

#include <QFuture>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class CurrencyDropdown;
class ForeignTag;
class ItemTilePanel;
class ScaleChip;
class TicketBar;
struct ScalePattern;
struct ScaleScan;

// The cashier's screen for quick sales on a touch terminal: a cart filled from item tiles, scanned
// codes and weighing labels, kept in a held ticket of type 22 and checked out through the invoice
// editor, which takes the payment and saves. Several carts can be parked and switched on the
// ticket bar. While open it holds the customer display (posting the cart after every change) and
// the live scale when the shop weighs on a serial scale.
//
// The state and its operations are public so that tests drive them without clicking; every
// operation hands back a future that completes at its end, or, once the screen is gone, at once
// and without touching anything. A failed read or write is logged and shown and never leaves the
// screen busy. UI thread only.
class TouchSalePage : public Page {
    Q_OBJECT
public:
    explicit TouchSalePage(QWidget* parent = nullptr);
    ~TouchSalePage() override;

    TouchSaleState& state() { return _s; }
    const TouchSaleState& state() const { return _s; }

    // The code the scan button asks for; the scan page unless a test puts in another.
    std::function<QFuture<std::optional<QString>>(const ControlContext&)> scanCode;

    QString symbol() const;

    // ---- The screen
    void rebuild();
    void rebuildNow();
    quv::QuvAppBar* appBar() const { return _bar; }
    CurrencyDropdown* currencyDropdown() const { return _currency; }
    QToolButton* scanButton() const { return _scanButton; }
    ScaleChip* scaleChip() const { return _scaleChip; }
    TicketBar* ticketBar() const { return _ticketBar; }
    ItemTilePanel* tilePanel() const { return _tiles; }
    QScrollArea* cartStrip() const { return _strip; }
    // The chips of the cart strip, in cart order: the chip and its delete mark.
    QList<QPushButton*> chips() const;
    QList<QToolButton*> chipDeletes() const;
    ForeignTag* foreignTag() const { return _foreign; }
    QLabel* summary() const { return _summary; }
    QPushButton* clearButton() const { return _clearButton; }
    QPushButton* checkoutButton() const { return _checkoutButton; }

protected:
    void load() override;

private:
    void _firstPass();
    void _leavePage();
    void _refreshChips();
    void _postDisplay();
    // A flow for a part of an operation: its failure goes only into its future, for the operation
    // (or the action) that waits on it to show.
    Flow _partFlow() { return Flow(this, nullptr); }
    // A scanned plain code: the item that carries it, picked among several when it is not unique.
    QFuture<void> _addByCode(const QString& code);
    // A scanned weighing label: its item with the label's weight, or the code as a plain one.
    QFuture<void> _addByLabel(const QString& code, const ScaleScan& label);
    // Ends a switch or checkout: busy is dropped and the screen shows the cart as it is.
    void _unbusy();
    // Reads the default currency of a sale and sets it.
    QFuture<void> _setDefaultCurrency();
    // Reads what the ticket names (its currency, the main one, its items) and shows it.
    QFuture<void> _readTicket(const TouchTicket& ticket);
    void _applyTicket(const TouchTicket& ticket, const std::optional<db::Currency>& found,
        const std::optional<db::Currency>& main, const std::vector<std::optional<db::ItemView>>& items);
    // A ticket that cannot be read: the screen lets go of it and says so.
    void _unreadable(std::exception_ptr error);

    TouchSaleState _s;
    bool _rebuildPending = false;

    quv::QuvAppBar* _bar = nullptr;
    CurrencyDropdown* _currency = nullptr;
    QToolButton* _scanButton = nullptr;
    ScaleChip* _scaleChip = nullptr;
    TicketBar* _ticketBar = nullptr;
    ItemTilePanel* _tiles = nullptr;
    QWidget* _panel = nullptr;
    QScrollArea* _strip = nullptr;
    QWidget* _stripRow = nullptr;
    QHBoxLayout* _stripLayout = nullptr;
    QList<QPushButton*> _chips;
    QList<QToolButton*> _chipDeletes;
    ForeignTag* _foreign = nullptr;
    QLabel* _summary = nullptr;
    QPushButton* _clearButton = nullptr;
    QPushButton* _checkoutButton = nullptr;

private:
    QFuture<QString> _unitName(const db::ItemView& item);
    std::vector<ScalePattern> _patterns() const;
    QFuture<void> _initCurrency();
    // ---- The tickets
    TicketJson _toJson() const { return _s.toJson(); }
    QFuture<void> _loadTicket(std::optional<qint64> hid);

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // ---- The cart
    QFuture<void> _add(const db::ItemView& item, std::optional<double> price = std::nullopt,
        std::optional<double> qty = std::nullopt);
    QFuture<void> _scan();
    QFuture<void> _tapChip(size_t line);
    void _dec(size_t line);
    void _clear();
    double _price(const db::ItemView& item) const { return _s.basePrice(item); }
    std::optional<double> _stockOf(const db::ItemView& item) const { return _s.stockOf(item); }
    // ---- The currency and the stock
    void _setCurrency(std::optional<db::Currency> currency, std::optional<double> rate = std::nullopt);
    void _changeCurrency(const db::Currency& currency);
    QFuture<void> _loadStock();
    QFuture<void> _persist();
    QFuture<void> _switch(std::optional<qint64> hid);
    QFuture<void> _deleteTicket(const db::HeldInvoice& ticket);
    QFuture<void> _checkout();
};

} // namespace tavlo
