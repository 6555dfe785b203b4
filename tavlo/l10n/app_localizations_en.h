/*
 * Makes the English texts reachable through L: the constructor hands the locale tag to the base, a
 * macro expands the plain getters into overrides, and the texts that take arguments are overridden
 * one by one.
 */
#pragma once

#include "tavlo/l10n/app_localizations.h"

namespace tavlo {

// The English catalogue (locale "en").
class LEn final : public L {
public:
    LEn()
        : L(QStringLiteral("en"))
    {
    }

    TAVLO_L_TEXT_GETTERS(TAVLO_L_GETTER_OVERRIDE)

    QString lineDiscountFor(const QString& documentName) const override;
    QString printHeaderLine(int line) const override;
    QString printFooterLine(int line) const override;
    QString todayInvoices(int count) const override;
};

} // namespace tavlo
