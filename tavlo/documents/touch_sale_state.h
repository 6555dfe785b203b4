#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/db/posting/posting_types.h"
#include "tavlo/db/stock/stock_types.h"
#include "tavlo/documents/held_ticket_json.h"
#include "tavlo/documents/touch_ticket.h"
#include "tavlo/services/cart_snapshot.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace tavlo {

class L;

// What the touch sale screen holds: the cart in one document currency, the keys of its ticket
// that the screen only passes on, and the stores and stock its tiles show. Plain data with the
// rules that need no database; the screen owns it and the tests drive it.
struct TouchSaleState {
    std::vector<TouchCartLine> cart;
    // Every key of the current ticket's JSON but "lines".
    TicketJson extra = TicketJson::object();
    std::optional<qint64> ticketId;
    // A checkout or a ticket switch is running.
    bool busy = false;
    std::optional<db::Currency> cur;
    double rate = 1;
    std::vector<db::Currency> currencies;
    bool scaleHeld = false;
    bool displayHeld = false;
    bool started = false;
    std::vector<db::Store> stores;
    // In the chosen store; read only with at least two stores.
    std::optional<QMap<qint64, double>> stock;

    static bool weighed(const db::ItemView& item) { return item.mat.scaleItem == 1; }

    // The sale price of the base unit in the document currency.
    double basePrice(const db::ItemView& item) const;
    // None for a service or while the stock of the chosen store is not read.
    std::optional<double> stockOf(const db::ItemView& item) const;
    // The quantity of the item over the cart's lines.
    double qtyOf(const db::ItemView& item) const;

    // The currency, at `givenRate` when that is above 0, else at its own rate (1 without one).
    void setCurrency(std::optional<db::Currency> currency, std::optional<double> givenRate = std::nullopt);
    // The dropdown's change: the currency at its own rate, the cart and the kept amounts repriced.
    void changeCurrency(const db::Currency& currency);

    // A counted item raises its first line, else a new line is appended; a weighed item always
    // makes a new line.
    void addLine(const db::ItemView& item, double qty, double price);
    // A counted line above 1 loses 1; any other line goes.
    void dec(size_t index);
    // The store whose stock the tiles show, when the ticket names one of `listed`.
    std::optional<qint64> ticketStore(const std::vector<db::Store>& listed) const;

    TicketJson toJson(const QDateTime& now = QDateTime::currentDateTime()) const;
    CartSnapshot snapshot(const QString& symbol) const;
    // "Cart: 3  ·  1,250.00 USD".
    QString summaryText(const L& l, const QString& symbol) const;
    // The chip of a line: the Arabic name, " ×" and the quantity.
    static QString chipText(const TouchCartLine& line);

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // The sum of the lines' nets, not rounded again.
    double _total() const;
};

} // namespace tavlo
