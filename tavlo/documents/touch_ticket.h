#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/documents/held_ticket_json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace tavlo {

// One cart line of the touch sale screen, always in the item's base unit, amounts in the
// document currency.
struct TouchCartLine {
    db::ItemView item;
    double qty = 0; // base units; the weight of a weighed item
    double price = 0; // of one base unit
    double disAmt = 0;
    std::optional<double> disPct; // only ever set from a ticket the invoice editor wrote
    std::optional<QString> xcenter; // attribute answers as the ticket carries them

    // round2(qty x price).
    double gross() const;
    // The percent of the gross as an amount when set, else the amount.
    double dis() const;
    // round2(gross - dis).
    double net() const;
};

// How the touch sale screen sees a ticket: its lines folded into base units, and every other key
// kept untouched so that it goes back as it came. The items are not looked up yet.
struct TouchTicket {
    struct Line {
        qint64 mid = 0;
        double qty = 0; // "qty" x cu
        double price = 0; // "price" / cu
        double disAmt = 0;
        std::optional<double> disPct;
        std::optional<QString> xcenter;
    };
    std::vector<Line> lines;
    // Every key but "lines", in the order found.
    TicketJson extra = TicketJson::object();

    // "cid" as a whole number, 0 when missing; a currency is looked up only when it is 1 or more.
    qint64 cid() const;
    // "rate", to be used only when "cid" named a currency that was found.
    std::optional<double> rate() const;
    // "wid" as a whole number: the store whose stock the tiles show when it is listed.
    std::optional<qint64> wid() const;

    // Throws DamagedTicketError for a ticket that cannot be read.
    static TouchTicket read(const QString& text);
};

// The ticket object the touch sale screen writes: the kept keys first in their order, "date" (the
// kept value, else `now`) and "howBill" (the kept value, else 1) when missing, then "cid", "rate"
// and "lines" (base units, factor 1, no unit name, tax rate 0, "xcenter" only when the line has
// one).
TicketJson touchTicketJson(const TicketJson& extra, const std::optional<db::Currency>& cur, double rate,
    const std::vector<TouchCartLine>& cart, const QDateTime& now = QDateTime::currentDateTime());

// The touch sale screen's own currency change from `oldRate` to `newRate`: the lines are repriced
// (price and amount discount, each round2(x x old / new)); the kept "invDis" (unless "invDisPct"
// is true) and "deliveryFee" texts are converted the same way when they parse to a value other
// than 0; "curManual" becomes true. "paid" is left as it is.
void touchCurrencyChanged(
    std::vector<TouchCartLine>& cart, TicketJson& extra, double oldRate, double newRate);

} // namespace tavlo
