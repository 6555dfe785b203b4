/*
 * Keeps the printing and tax fields as text, apart from the values in the settings. `takeFrom`
 * overwrites every text, so it belongs before the fields are filled, and a later call drops what
 * was typed.
 */
#include "tavlo/ui/settings/settings_field_texts.h"

#include "tavlo/core/format.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/print_preview_texts.h"
#include "tavlo/services/settings.h"

#include <optional>

namespace tavlo {

void SettingsFieldTexts::takeFrom(const Settings& s, const L& l)
{
    // Header lines count from 1 and the array from 0.
    for (int n = 1; n <= 3; ++n)
        _header.at(n - 1) = s.printHeader(n);
    const std::optional<QString> footer1 = s.printFooter(1);
    // Only an unset line gets the thanks; one stored as empty stays empty.
    _footer[0] = footer1 ? *footer1 : PrintPreviewTexts::thanks.of(l);
    _footer[1] = s.printFooter(2).value_or(QString());
    _saleTax = Fmt::qty(s.saleTaxRate());
    _buyTax = Fmt::qty(s.purchaseTaxRate());
    _marginL = Fmt::qty(s.printMarginL());
    _marginR = Fmt::qty(s.printMarginR());
    _marginTop = Fmt::qty(s.printMarginTop());
    _cutFeed = QString::number(s.printCutFeed());
    _a4Margin = Fmt::qty(s.a4Margin());
}

QString SettingsFieldTexts::margin(const QString& side) const
{
    if (side == QLatin1String("left"))
        return _marginL;
    if (side == QLatin1String("right"))
        return _marginR;
    // Any side other than "left" or "right" means the top, as in `setMargin`.
    return _marginTop;
}

void SettingsFieldTexts::setMargin(const QString& side, const QString& text)
{
    if (side == QLatin1String("left"))
        _marginL = text;
    else if (side == QLatin1String("right"))
        _marginR = text;
    else
        _marginTop = text;
}

double SettingsFieldTexts::numberOr(const QString& text, double fallback)
{
    // A parsed 0 is kept; the fallback serves only text that gives no number.
    return Fmt::parse(text).value_or(fallback);
}

} // namespace tavlo
