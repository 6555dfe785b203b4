/*
 * Reduces a locale to a language code and builds the matching catalogue. Both `lookupL` overloads
 * and both `isSupported` overloads go through `languageOf`, so they judge a locale by the same
 * code.
 */
#include "tavlo/l10n/app_localizations.h"

#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"

namespace tavlo {

namespace {

// The language part of a locale name such as "ar_SA", "en-US" or "ar.UTF-8".
QString languageOf(const QString& localeName)
{
    // Stops at the first separator: "EN-us" gives "en", and a name without one is taken whole. An
    // empty name gives an empty code, which matches no catalogue.
    qsizetype end = 0;
    while (end < localeName.size()) {
        const QChar c = localeName.at(end);
        if (c == u'_' || c == u'-' || c == u'.' || c == u'@')
            break;
        ++end;
    }
    return localeName.left(end).toLower();
}

QString languageOf(const QLocale& locale)
{
    // The C locale has no language of its own; it counts as unsupported.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return {};
    return QLocale::languageToCode(locale.language());
}

// `shownName` serves only the error message. A new language needs a branch here and an entry in
// `supportedLocales()`.
std::unique_ptr<L> catalogueFor(const QString& language, const QString& shownName)
{
    if (language == QLatin1String("ar"))
        return std::make_unique<LAr>();
    if (language == QLatin1String("en"))
        return std::make_unique<LEn>();
    throw UnsupportedLocaleError(shownName);
}

} // namespace

UnsupportedLocaleError::UnsupportedLocaleError(const QString& locale)
    : AppError(
        QStringLiteral("Unsupported locale \"%1\": only \"ar\" and \"en\" have a catalogue.").arg(locale))
{
}

std::unique_ptr<L> lookupL(const QLocale& locale)
{
    return catalogueFor(languageOf(locale), locale.name());
}

std::unique_ptr<L> lookupL(const QString& localeName)
{
    return catalogueFor(languageOf(localeName), localeName);
}

bool LDelegate::isSupported(const QLocale& locale)
{
    // The empty code of the C locale is not in the list, so the answer is false.
    return supportedLocales().contains(languageOf(locale));
}

bool LDelegate::isSupported(const QString& localeName)
{
    return supportedLocales().contains(languageOf(localeName));
}

} // namespace tavlo
