/*
 * Builds a fixed example cart whose figures agree with one another, going through the same
 * formatting helpers for its amounts. Nothing is computed: line totals and cart totals are
 * literals, so changing a price or quantity means changing the sums too.
 */
#include "tavlo/services/cust_disp_sample_cart.h"

#include "tavlo/core/format.h"
#include "tavlo/l10n/cust_display_settings_texts.h"

namespace tavlo {

CartSnapshot custDispSampleCart(const L& catalogue, const QString& currency)
{
    const QString item = CustDisplaySettingsTexts::sampleItem.of(catalogue) + QLatin1Char(' ');
    const QString unit = CustDisplaySettingsTexts::sampleUnit.of(catalogue);
    const QString noTax = Fmt::money(0);
    const auto line = [&](int n, const QString& lineUnit, const QString& qty, double price,
                          const QString& dis, double total) {
        CartLineSnap snap;
        snap.name = item + QString::number(n);
        snap.code = QString::number(1000 + n);
        snap.unit = lineUnit;
        snap.qty = qty;
        snap.price = Fmt::money(price);
        snap.dis = dis;
        snap.tax = noTax;
        snap.total = Fmt::money(total);
        snap.totalInc = snap.total;
        return snap;
    };
    CartSnapshot cart;
    // The lines cover a piece item, a weighed item and a discounted one: 2 x 12.5 = 25, 0.85 x 40
    // = 34, and 7.25 - 0.25 = 7.
    cart.lines = {
        line(1, unit, Fmt::qty(2), 12.5, QString(), 25),
        line(2, QStringLiteral("kg"), Fmt::weight(0.85, 3), 40, QString(), 34),
        line(3, unit, Fmt::qty(1), 7.25, Fmt::money(0.25), 7),
    };
    // The subtotal is before discount: 25 + 34 + 7.25 = 66.25, less 0.25 gives 66.
    cart.sub = Fmt::money(66.25);
    cart.dis = Fmt::money(0.25);
    cart.tax = noTax;
    cart.net = Fmt::money(66);
    cart.currency = currency;
    return cart;
}

} // namespace tavlo
