/*
 * Turns held ticket text into base-unit lines and a cart back into a ticket object. `read` folds
 * the lines and leaves the other keys in `extra`; `touchTicketJson` lays the cart's lines over
 * those keys. Because it writes a factor of 1, reading such a ticket again leaves quantities and
 * prices unscaled. `touchCurrencyChanged` edits the cart and `extra` together, so both must come
 * from the same ticket.
 */
#include "tavlo/documents/touch_ticket.h"

#include "tavlo/core/discount.h"
#include "tavlo/core/format.h"

namespace tavlo {

double TouchCartLine::gross() const
{
    return r2(qty * price);
}

double TouchCartLine::dis() const
{
    // A percent of 0 still counts as set, and `disAmt` is then ignored.
    return disPct ? Discount::toAmount(gross(), *disPct) : disAmt;
}

double TouchCartLine::net() const
{
    // Three units at 2.5 with an amount discount of 0.5 give 7.5 - 0.5 = 7.
    return r2(gross() - dis());
}

qint64 TouchTicket::cid() const
{
    return HeldTicket::whole(extra, "cid").value_or(0);
}

std::optional<double> TouchTicket::rate() const
{
    return HeldTicket::real(extra, "rate");
}

std::optional<qint64> TouchTicket::wid() const
{
    return HeldTicket::whole(extra, "wid");
}

TouchTicket TouchTicket::read(const QString& text)
{
    const TicketJson object = HeldTicket::parse(text);
    TouchTicket ticket;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() != "lines")
            ticket.extra[it.key()] = it.value();
    }
    for (const TicketJson& line : HeldTicket::lines(object)) {
        double cu = HeldTicket::real(line, "cu").value_or(1);
        // The negated test also catches NaN, and it keeps the price division below from meeting 0.
        if (!(cu > 0))
            cu = 1;
        Line l;
        l.mid = *HeldTicket::whole(line, "mid");
        // With a factor of 12, 2 at 60 becomes 24 base units at 5, and the gross stays 120.
        l.qty = *HeldTicket::real(line, "qty") * cu;
        // The price stays unrounded: 10 / 3 cut to 3.33 would make three units 9.99 instead of 10.
        l.price = *HeldTicket::real(line, "price") / cu;
        l.disAmt = HeldTicket::real(line, "dis").value_or(0);
        l.disPct = HeldTicket::real(line, "disPct");
        l.xcenter = HeldTicket::text(line, "xcenter");
        ticket.lines.push_back(std::move(l));
    }
    return ticket;
}

TicketJson touchTicketJson(const TicketJson& extra, const std::optional<db::Currency>& cur, double rate,
    const std::vector<TouchCartLine>& cart, const QDateTime& now)
{
    TicketJson object = extra.is_object() ? extra : TicketJson::object();
    object.erase("lines");
    if (!object.contains("date"))
        object["date"] = HeldTicket::dateText(now).toStdString();
    if (!object.contains("howBill"))
        object["howBill"] = 1;
    object["cid"] = cur ? TicketJson(cur->cid) : TicketJson(nullptr);
    object["rate"] = rate;
    TicketJson lines = TicketJson::array();
    for (const TouchCartLine& line : cart) {
        TicketJson l;
        l["mid"] = line.item.mat.mid;
        l["unitNo"] = 1;
        l["cu"] = 1;
        l["uid"] = line.item.mat.uid ? TicketJson(*line.item.mat.uid) : TicketJson(nullptr);
        l["unitName"] = "";
        l["qty"] = line.qty;
        l["price"] = line.price;
        // The amount is written even when a percent is set; after `read`, `dis()` goes by the
        // percent again.
        l["dis"] = line.dis();
        l["disPct"] = line.disPct ? TicketJson(*line.disPct) : TicketJson(nullptr);
        l["taxRate"] = 0;
        if (line.xcenter)
            l["xcenter"] = line.xcenter->toStdString();
        lines.push_back(std::move(l));
    }
    object["lines"] = std::move(lines);
    return object;
}

namespace {

// A kept amount text in the new currency; a missing, unparsable or zero text stays.
void touchConvertText(TicketJson& extra, const char* key, double oldRate, double newRate)
{
    const std::optional<QString> text = HeldTicket::text(extra, key);
    if (!text)
        return;
    const double value = Fmt::parse(*text).value_or(0);
    if (value == 0)
        return;
    extra[key] = Fmt::qty(r2(value * oldRate / newRate)).toStdString();
}

} // namespace

void touchCurrencyChanged(std::vector<TouchCartLine>& cart, TicketJson& extra, double oldRate, double newRate)
{
    if (!extra.is_object())
        extra = TicketJson::object();
    // This comes before the rate check, so the mark is set even when no amount is converted.
    extra["curManual"] = true;
    // Rates are kept above 0; any other pair would turn amounts into infinities.
    if (!(oldRate > 0) || !(newRate > 0))
        return;
    for (TouchCartLine& line : cart) {
        // A price of 100 at rate 1 becomes 25 at rate 4. `disPct` needs no change, as a percent
        // has no currency.
        line.price = r2(line.price * oldRate / newRate);
        line.disAmt = r2(line.disAmt * oldRate / newRate);
    }
    if (!HeldTicket::isTrue(extra, "invDisPct"))
        touchConvertText(extra, "invDis", oldRate, newRate);
    touchConvertText(extra, "deliveryFee", oldRate, newRate);
}

} // namespace tavlo
