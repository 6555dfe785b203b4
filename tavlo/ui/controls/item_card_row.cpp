/*
 * Builds the catalogue row that saving an item card passes on, and words the reasons an item is in
 * use. Number fields go through KeptNumber first, so ItemCardInput already holds exact values when
 * itemCardRow() reads it. That function trims the names, drops incomplete units, fills missing tax
 * rates from ItemCardTax and leaves unset what the save must not touch. Nothing here reads or
 * writes the database.
 */
#include "tavlo/ui/controls/item_card_row.h"

#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/l10n/item_card_texts.h"
#include "tavlo/ui/controls/lang_text.h"

#include <algorithm>
#include <vector>

namespace tavlo {

std::optional<double> KeptNumber::read(const QString& text) const
{
    // A stored 1.23456 shows with at most four decimals, so parsing an untouched field would save
    // the rounded number.
    if (original && text == initialText)
        return original;
    return Fmt::parse(text);
}

KeptNumber KeptNumber::of(double value, bool blankZero)
{
    if (blankZero && value == 0.0)
        return { QString(), std::nullopt };
    return { Fmt::qty(value), value };
}

int itemCardDigits(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    // " 2 " gives 2, "9" gives 4, "-1" gives 0, and "2.5" or an empty text gives 3.
    if (!ok)
        return 3;
    return int(std::clamp<qint64>(n, 0, 4));
}

db::MatsCompanion itemCardRow(const ItemCardInput& in, const ItemCardTax& tax)
{
    db::MatsCompanion row;
    if (in.mid) {
        row.mid = *in.mid;
        row.guid = in.guid;
    }
    row.code = in.code.trimmed();
    row.aNa = in.aNa.trimmed();
    row.eNa = in.eNa.trimmed();
    row.uid = in.uid;
    // A unit is kept only as a pair: a chosen unit with a factor above 0.
    const double cu2 = in.cu2.value_or(0.0);
    const double cu3 = in.cu3.value_or(0.0);
    // A factor of 12 with no unit chosen, or a unit with factor 0, ends as no unit and factor 0.
    row.uid2 = cu2 > 0 ? in.uid2 : std::nullopt;
    row.cu2 = cu2 > 0 && in.uid2 ? cu2 : 0.0;
    row.uid3 = cu3 > 0 ? in.uid3 : std::nullopt;
    row.cu3 = cu3 > 0 && in.uid3 ? cu3 : 0.0;
    row.isMat = qint64(in.service ? 11 : 1);
    // Presence is tested, not the value: an entered 0 stays 0, and an entered rate is kept even
    // with tax disabled.
    row.taxRate = in.taxSale ? *in.taxSale : (tax.enabled ? tax.saleRate : 0.0);
    row.taxRate2 = in.taxBuy ? *in.taxBuy : (tax.enabled ? tax.purchaseRate : 0.0);
    // With stock kept per store the opening balance stays absent from the row rather than becoming
    // 0.
    if (!in.perStore)
        row.fBalance = in.service ? 0.0 : in.opening.value_or(0.0);
    row.xCenterList = db::CatalogueDb::xCenterListJson(std::vector<qint64>(in.xIds.begin(), in.xIds.end()));
    row.scaleItem = qint64(in.scale && !in.service ? 1 : 0);
    row.scaleDigits = qint64(itemCardDigits(in.digits));
    row.catId = in.catId;
    return row;
}

QString itemUsesText(const L* l, const db::ItemUseSet& uses)
{
    namespace T = ItemCardTexts;
    QStringList parts;
    // The set is ordered as the sentence names the reasons.
    for (db::ItemUse use : uses) {
        switch (use) {
        case db::ItemUse::documents:
            parts << inLang(l, T::usedByDocuments);
            break;
        case db::ItemUse::opening:
            parts << inLang(l, T::usedByOpening);
            break;
        case db::ItemUse::countDraft:
            parts << inLang(l, T::usedByCountDraft);
            break;
        case db::ItemUse::parked:
            parts << inLang(l, T::usedByParked);
            break;
        }
    }
    // Without a catalogue the separator is the Arabic one, matching the default of inLang().
    const bool english = l && l->isEnglish();
    return parts.join(english ? QStringLiteral(", ") : QStringLiteral("، "));
}

} // namespace tavlo
