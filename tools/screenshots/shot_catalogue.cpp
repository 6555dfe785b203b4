/*
 * Collects the program's English and Arabic texts into one TextCatalogue, first the pairs that the
 * getter macro lists and then the pairs spelled out in the sources. The catalogue is built on the
 * first request, and later callers share that same object through the pointer.
 */
#include "shot_catalogue.h"

#include "catalogue_pairs.h"

#include "tavlo/l10n/app_localizations.h"

#include <QLocale>

namespace tavlo::shots {

namespace {

std::shared_ptr<const TextCatalogue> makeProgramCatalogue()
{
    QList<QPair<QString, QString>> pairs;
    const std::unique_ptr<L> en = lookupL(QLocale(QStringLiteral("en")));
    const std::unique_ptr<L> ar = lookupL(QLocale(QStringLiteral("ar")));
#define TAVLO_SHOT_PAIR(name) pairs.append({ en->name(), ar->name() });
    TAVLO_L_TEXT_GETTERS(TAVLO_SHOT_PAIR)
#undef TAVLO_SHOT_PAIR
    for (const CataloguePair& pair : sourceCataloguePairs())
        pairs.append({ QString::fromUtf8(pair.en), QString::fromUtf8(pair.ar) });
    return std::make_shared<TextCatalogue>(pairs);
}

} // namespace

std::shared_ptr<const TextCatalogue> programCatalogue()
{
    // The same for every screen a copy of the tool checks.
    static const std::shared_ptr<const TextCatalogue> catalogue = makeProgramCatalogue();
    return catalogue;
}

} // namespace tavlo::shots
