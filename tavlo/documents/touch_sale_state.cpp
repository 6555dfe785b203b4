/*
 * Keeps the rules of a touch sale: pricing items, filling and emptying the cart, and turning it
 * into display texts or a ticket. The cart's amounts are in the document currency, so a change of
 * currency has to reprice what the cart already holds. Sums are taken afresh from the lines on
 * each call.
 */
#include "tavlo/documents/touch_sale_state.h"

#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/l10n/touch_sale_texts.h"

#include <algorithm>

namespace tavlo {

double TouchSaleState::_total() const
{
    double total = 0;
    for (const TouchCartLine& line : cart)
        total += line.net();
    return total;
}

double TouchSaleState::basePrice(const db::ItemView& item) const
{
    // The rate is kept above 0 by _setCurrency.
    return r2(item.price.price4 / (rate > 0 ? rate : 1));
}

std::optional<double> TouchSaleState::stockOf(const db::ItemView& item) const
{
    if (item.mat.isMat == 11)
        return std::nullopt;
    if (stores.size() < 2)
        return item.stock;
    if (!stock)
        return std::nullopt;
    // An item missing from a map that was read has 0 in stock, unlike the unknown of an unread
    // map.
    return stock->value(item.mat.mid, 0.0);
}

double TouchSaleState::qtyOf(const db::ItemView& item) const
{
    double qty = 0;
    for (const TouchCartLine& line : cart) {
        if (line.item.mat.mid == item.mat.mid)
            qty += line.qty;
    }
    return qty;
}

void TouchSaleState::setCurrency(std::optional<db::Currency> currency, std::optional<double> givenRate)
{
    cur = std::move(currency);
    // A given rate of 0 or below is treated like a missing one: with a list price of 15000, a
    // given 0 yields 15000.
    if (givenRate && *givenRate > 0)
        rate = *givenRate;
    else if (cur && cur->price > 0)
        rate = cur->price;
    else
        rate = 1;
}

void TouchSaleState::changeCurrency(const db::Currency& currency)
{
    // Kept before setCurrency overwrites it, since the repricing is handed both the old and the
    // new rate.
    const double old = rate;
    setCurrency(currency);
    touchCurrencyChanged(cart, extra, old, rate);
}

void TouchSaleState::addLine(const db::ItemView& item, double qty, double price)
{
    if (!weighed(item)) {
        const auto it = std::find_if(cart.begin(), cart.end(),
            [&item](const TouchCartLine& line) { return line.item.mat.mid == item.mat.mid; });
        if (it != cart.end()) {
            // The line found keeps its own price; the one passed in is used only for a new line.
            it->qty += qty;
            return;
        }
    }
    TouchCartLine line;
    line.item = item;
    line.qty = qty;
    line.price = price;
    cart.push_back(std::move(line));
}

void TouchSaleState::dec(size_t index)
{
    if (index >= cart.size())
        return;
    TouchCartLine& line = cart[index];
    // A counted line of 3 goes to 2 and one of 1 is removed, so stepping down leaves no line at 0.
    if (!weighed(line.item) && line.qty > 1)
        line.qty -= 1;
    else
        cart.erase(cart.begin() + std::ptrdiff_t(index));
}

std::optional<qint64> TouchSaleState::ticketStore(const std::vector<db::Store>& listed) const
{
    const std::optional<qint64> wid = HeldTicket::whole(extra, "wid");
    if (!wid)
        return std::nullopt;
    // A ticket naming a store that is not listed counts as naming none, so the caller only gets a
    // store it can find.
    const bool found
        = std::any_of(listed.begin(), listed.end(), [&wid](const db::Store& s) { return s.wid == *wid; });
    return found ? wid : std::nullopt;
}

TicketJson TouchSaleState::toJson(const QDateTime& now) const
{
    return touchTicketJson(extra, cur, rate, cart, now);
}

CartSnapshot TouchSaleState::snapshot(const QString& symbol) const
{
    CartSnapshot snap;
    double grossSum = 0;
    double disSum = 0;
    for (const TouchCartLine& line : cart) {
        const double dis = line.dis();
        CartLineSnap s;
        s.name = line.item.mat.aNa;
        s.nameEn = line.item.mat.eNa;
        s.code = line.item.mat.code;
        s.unit = line.item.mat.unit;
        s.qty = Fmt::qtyOf(line.qty, weighed(line.item), line.item.digits());
        s.price = Fmt::money(line.price);
        s.dis = dis != 0 ? Fmt::money(dis) : QString();
        s.total = Fmt::money(line.net());
        // No tax is worked out here, so the total with tax repeats the plain one.
        s.totalInc = s.total;
        snap.lines.push_back(std::move(s));
        grossSum += line.gross();
        disSum += dis;
    }
    // Built from the numeric sums, not the texts above, so the formatting of single lines does not
    // carry into the totals.
    snap.sub = Fmt::money(grossSum);
    snap.dis = Fmt::money(disSum);
    snap.tax = Fmt::money(0);
    snap.net = Fmt::money(_total());
    snap.currency = symbol;
    return snap;
}

QString TouchSaleState::summaryText(const L& l, const QString& symbol) const
{
    // Counts lines, not pieces: one line of 5 shows 1.
    return TouchSaleTexts::cart.of(l) + QStringLiteral(": ") + QString::number(cart.size())
        + QStringLiteral("  \u00B7  ") + Fmt::withUnit(Fmt::money(_total()), symbol);
}

QString TouchSaleState::chipText(const TouchCartLine& line)
{
    // The name set apart: an Arabic name in the English program keeps its quantity after it.
    return firstStrongIsolate(line.item.mat.aNa) + QStringLiteral(" \u00D7")
        + Fmt::qtyOf(line.qty, weighed(line.item), line.item.digits());
}

} // namespace tavlo
