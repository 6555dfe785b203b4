/*
 * Derives the figures of an open invoice from its editable state: the lines, the typed texts, the
 * currency and the rate. No total is stored: line taxes feed the totals, the totals feed the net,
 * and the net feeds the payment figures and the snapshot. The totals are in the document currency,
 * and multiplying by the rate gives the main currency. resetPaid reads the currency that
 * setCurrency stores, so a change of currency has to come first.
 */
#include "tavlo/documents/invoice_state.h"

#include "tavlo/core/discount.h"
#include "tavlo/core/format.h"
#include "tavlo/documents/foreign_text.h"
#include "tavlo/services/money.h"
#include "tavlo/services/settings.h"

#include <QStringList>

namespace tavlo {

InvoiceState::InvoiceState(int iType, std::optional<QString> guid, std::optional<qint64> heldId)
    : iType(iType)
    , guid(std::move(guid))
    , heldId(heldId)
{
}

bool InvoiceState::taxOn() const
{
    return settings && settings->taxEnabled();
}

bool InvoiceState::_inclusive() const
{
    return settings && settings->pricesIncludeTax();
}

std::optional<db::Currency> InvoiceState::mainCur() const
{
    for (const db::Currency& c : currencies) {
        if (c.isMain == 1)
            return c;
    }
    return std::nullopt;
}

std::optional<db::Currency> InvoiceState::curById(qint64 cid) const
{
    for (const db::Currency& c : currencies) {
        if (c.cid == cid)
            return c;
    }
    return std::nullopt;
}

bool InvoiceState::tiles() const
{
    if (!saleSide())
        return false;
    // A choice in the settings wins; without one the window width decides.
    const std::optional<bool> chosen = settings ? settings->invoiceTiles() : std::nullopt;
    return chosen.value_or(wide());
}

QString InvoiceState::fallbackSymbol() const
{
    return settings ? settings->currency() : QStringLiteral("ل.س");
}

QString InvoiceState::docSymbol() const
{
    return Money::symbol(cur, fallbackSymbol());
}

// Takes the first usable rate: the given one, the currency's list price, then 1. A zero or
// negative value is passed over, so `rate` is above 0 afterwards, as the conversions need.
void InvoiceState::setCurrency(std::optional<db::Currency> currency, std::optional<double> givenRate)
{
    cur = std::move(currency);
    if (givenRate && *givenRate > 0)
        rate = *givenRate;
    else if (cur && cur->price > 0)
        rate = cur->price;
    else
        rate = 1;
    // Cleared even when a rate was given, so a caller that wants the flag set must do it after
    // this call.
    rateByHand = false;
}

void InvoiceState::resetPaid(const std::vector<PaidPart>& parts, std::optional<qint64> givenChangeCid)
{
    paidRows.clear();
    for (const PaidPart& part : parts)
        paidRows.emplace_back(part.cid, Fmt::qty(part.amt), part.rate);
    // Keeps at least one row, in the document currency or with id 0 when there is none; its empty
    // amount counts as 0 in paidInfo.
    if (paidRows.empty())
        paidRows.emplace_back(cur ? cur->cid : 0, QString());
    if (givenChangeCid) {
        changeCid = *givenChangeCid;
    } else {
        const std::optional<db::Currency> main = mainCur();
        changeCid = main ? main->cid : 0;
    }
}

// ---- Totals

InvoiceState::LineTax InvoiceState::lineTax(const InvoiceLine& line) const
{
    const double a = line.afterDis();
    if (!taxOn() || line.taxRate == 0)
        return { a, 0 };
    // Tax on top of the price: 100 at 10 percent gives net 100 and tax 10.
    if (!_inclusive())
        return { a, r2((a * line.taxRate) / 100) };
    // Tax contained in the price: 110 at 10 percent gives net 100 and tax 10. The tax is taken as
    // the remainder, so that net and tax add up to the discounted amount again after rounding.
    const double net = r2(a / (line.taxRate / 100 + 1));
    return { net, r2(a - net) };
}

double InvoiceState::matTotal() const
{
    // Adds line figures that are already rounded, so the total agrees with the lines as shown; the
    // last rounding removes what the floating-point sum leaves over.
    double sum = 0;
    for (const InvoiceLine& line : lines)
        sum += lineTax(line).net;
    return r2(sum);
}

double InvoiceState::taxTotal() const
{
    double sum = 0;
    for (const InvoiceLine& line : lines)
        sum += lineTax(line).tax;
    return r2(sum);
}

double InvoiceState::disInput() const
{
    // A text that does not parse counts as 0. invDisPct decides whether the number is a percent or
    // an amount.
    return Fmt::parse(invDisCtl).value_or(0);
}

double InvoiceState::disBase() const
{
    // A percent discount is taken from the sum including tax: 200 net and 20 tax give a base of
    // 220, so 10 percent is 22.
    return r2(matTotal() + taxTotal());
}

double InvoiceState::discount() const
{
    return invDisPct ? Discount::toAmount(disBase(), disInput()) : disInput();
}

double InvoiceState::deliveryAmount() const
{
    return saleSide() ? Fmt::parse(deliveryFeeCtl).value_or(0) : 0;
}

double InvoiceState::total() const
{
    // Delivery is added after the discount, so a percent does not reduce it, and no tax is worked
    // out on it: 200 + 20 - 22 + 5 = 203.
    return r2(((matTotal() + taxTotal()) - discount()) + deliveryAmount());
}

PaidInfo InvoiceState::paidInfo() const
{
    const std::optional<db::Currency> changeCur = [&] {
        // An id that is not in the list falls back to the main currency, and the ids and symbols
        // below follow the currency actually found.
        std::optional<db::Currency> byId = curById(changeCid);
        return byId ? byId : mainCur();
    }();
    const QString fallback = fallbackSymbol();
    PaidInfo info;
    for (const PaidRow& row : paidRows) {
        const std::optional<db::Currency> c = curById(row.cid);
        PaidPart part;
        part.cid = row.cid;
        part.sym = c ? Money::symbol(c, fallback) : fallback;
        part.amt = Fmt::parse(row.amtCtl).value_or(0);
        // The row's own rate comes first, then the document's rate for a row in its currency, then
        // the list price. The document's rate must precede the list price, or a payment would
        // count at another rate than the invoice.
        if (row.rate)
            part.rate = *row.rate;
        else if (cur && row.cid == cur->cid)
            part.rate = rate;
        else if (c && c->price > 0)
            part.rate = c->price;
        else
            part.rate = 1;
        info.parts.push_back(part);
    }
    info.changeCid = changeCur ? changeCur->cid : 0;
    info.changeSym = Money::symbol(changeCur, fallback);
    info.changeRate = rateIn(changeCur, cur, rate);
    // In the main currency, so that rows in different currencies can be compared with it: a total
    // of 4 at a rate of 2500 gives 10000.
    info.netMain = r2(total() * rate);
    return info;
}

CartSnapshot InvoiceState::snapshot(const QString& currencySymbol) const
{
    const bool taxShown = taxOn();
    CartSnapshot snap;
    double grossSum = 0;
    double disSum = 0;
    for (const InvoiceLine& line : lines) {
        const LineTax lt = lineTax(line);
        const double dis = line.dis();
        const QString answers = line.answersText();
        CartLineSnap s;
        s.name = answers.isEmpty() ? line.item.mat.aNa : line.item.mat.aNa + QStringLiteral(" - ") + answers;
        s.nameEn = line.item.mat.eNa;
        s.code = line.item.mat.code;
        s.unit = line.unitName;
        s.qty = line.qtyText();
        s.price = Fmt::money(line.price);
        // No discount, or tax switched off, gives an empty text instead of a formatted zero.
        s.dis = dis != 0 ? Fmt::money(dis) : QString();
        s.tax = taxShown ? Fmt::money(lt.tax) : QString();
        s.total = Fmt::money(lt.net);
        s.totalInc = Fmt::money(r2(lt.net + lt.tax));
        snap.lines.push_back(std::move(s));
        grossSum += line.gross();
        disSum += dis;
    }
    snap.sub = Fmt::money(r2(grossSum));
    // `sub` is the gross before discounts, so this gathers those of the lines and of the document:
    // lines of 100 and 50 with 10 off one of them and 5 off the document give `sub` 150 and `dis`
    // 15.
    snap.dis = Fmt::money(r2(disSum + discount()));
    snap.tax = Fmt::money(taxTotal());
    snap.net = Fmt::money(total());
    const double delivery = deliveryAmount();
    snap.delivery = delivery != 0 ? Fmt::money(delivery) : QString();
    snap.currency = currencySymbol;
    if (paidOn()) {
        const PaidInfo info = paidInfo();
        if (!info.isEmpty()) {
            QStringList paid;
            for (const PaidPart& part : info.parts) {
                if (part.amt != 0)
                    paid.append(Fmt::money(part.amt) + u' ' + part.sym);
            }
            snap.paid = paid.join(QStringLiteral(" + "));
            const double change = info.change();
            // A negative result leaves the change text unset.
            if (change >= 0)
                snap.change = Fmt::money(change) + u' ' + info.changeSym;
        }
    }
    return snap;
}

// ---- Prices and stock figures

double InvoiceState::_inDocCurrency(double mainAmount) const
{
    // The rate is main units per document unit, hence the division: 5000 at 2500 gives 2. A rate
    // not above 0 leaves the amount unconverted.
    return r2(rate > 0 ? mainAmount / rate : mainAmount);
}

double InvoiceState::priceFor(const db::ItemView& item, const db::UnitOption& unit) const
{
    // A unit carries its own sale price, while price3 is per base unit and has to be scaled: 3
    // with a factor of 12 gives 36.
    const double base = saleSide() ? unit.price : item.price.price3 * unit.factor;
    return _inDocCurrency(base);
}

double InvoiceState::rateFor(const db::ItemView& item) const
{
    if (!taxOn())
        return 0;
    return saleSide() ? item.mat.taxRate : item.mat.taxRate2;
}

double InvoiceState::tilePrice(const db::ItemView& item) const
{
    return _inDocCurrency(item.price.price4);
}

double InvoiceState::inInvoice(const db::ItemView& item) const
{
    double sum = 0;
    for (const InvoiceLine& line : lines) {
        if (line.item.mat.mid == item.mat.mid)
            sum += line.qty * line.cu;
    }
    return sum;
}

std::map<qint64, double> InvoiceState::takenByItem() const
{
    std::map<qint64, double> taken;
    for (const InvoiceLine& line : lines)
        taken[line.item.mat.mid] += line.qty * line.cu;
    return taken;
}

bool InvoiceState::takesOut(int docType)
{
    return docType == 21 || docType == 22 || docType == 33 || docType == 122;
}

std::optional<double> InvoiceState::stockOf(const db::ItemView& item) const
{
    if (item.mat.isMat == 11)
        return std::nullopt;
    // With fewer than two stores the item's own figure is enough and the figures per store are not
    // consulted.
    if (stores.size() < 2)
        return item.stock;
    // Without a chosen store the first one marked as main is meant.
    std::optional<qint64> want = wid;
    if (!want) {
        for (const db::Store& s : stores) {
            if (s.isMain == 1) {
                want = s.wid;
                break;
            }
        }
    }
    // The loaded figures belong to one store. Without the comparison, a change of store would show
    // the stock of the previous one until new figures arrive.
    if (!storeStock || !storeStockWid || !want || *storeStockWid != *want)
        return std::nullopt;
    // An item absent from the loaded figures has 0 in that store, whereas none above means that
    // the stock is not known.
    return storeStock->value(item.mat.mid, 0.0);
}

} // namespace tavlo
