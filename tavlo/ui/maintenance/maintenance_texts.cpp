/*
 * Turns the kinds, places and whole reports of the data check into words in the language of the
 * given `L`, for the page's rows and for the copied report. One switch, `hintOf`, pairs each
 * kind's hint with its key, so `mntKindHint` and `mntKindHintKey` cannot disagree. `mntReportText`
 * builds on `mntKindTitle` and `mntPlaceText`. The functions keep no state, so they can be called
 * in any order.
 */
#include "tavlo/ui/maintenance/maintenance_texts.h"

#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/l10n/maintenance_texts.h"
#include "tavlo/ui/controls/doc_type_name.h"

namespace tavlo {

// Titles are found by the kind's number. This catches a missing or extra title, but not two in the
// wrong order, so a new kind's title must go in at the kind's own position.
static_assert(std::size(MntTexts::kindTitles) == size_t(kMntKindCount));

namespace {

struct Hint {
    const UiText* text;
    const char16_t* key;
};

// Both members of the result are set on every path, so callers use them unchecked. The key may be
// empty text but is never a null pointer.
Hint hintOf(MntKind kind)
{
    using K = MntKind;
    namespace T = UiTexts;
    switch (kind) {
    case K::dbDamaged:
        return { &T::mntDbDamagedHint, u"mntDbDamagedHint" };
    case K::nameSpaces:
        return { &T::mntNameSpacesHint, u"mntNameSpacesHint" };
    case K::codeSpaces:
        return { &T::mntCodeSpacesHint, u"mntCodeSpacesHint" };
    case K::codeDuplicate:
        return { &T::mntCodeDuplicateHint, u"mntCodeDuplicateHint" };
    case K::priceText:
    case K::qtyText:
        return { &T::mntPriceTextHint, u"mntPriceTextHint" };
    case K::priceBad:
        return { &T::mntPriceBadHint, u"mntPriceBadHint" };
    case K::unitBad:
        return { &T::mntUnitBadHint, u"mntUnitBadHint" };
    case K::scaleDigits:
        return { &T::mntScaleDigitsHint, u"mntScaleDigitsHint" };
    case K::scaleCodeLong:
        return { &T::mntScaleCodeLongHint, u"mntScaleCodeLongHint" };
    case K::scalePattern:
        return { &T::mntScalePatternHint, u"" };
    case K::lineNoItem:
        return { &T::mntLineNoItemHint, u"mntLineNoItemHint" };
    case K::lineOrphan:
        return { &T::mntLineOrphanHint, u"mntLineOrphanHint" };
    case K::invoiceTotal:
        return { &T::mntInvoiceTotalHint, u"mntInvoiceTotalHint" };
    case K::invoiceLTotal:
    case K::voucherLTotal:
        return { &T::mntLTotalHint, u"mntLTotalHint" };
    case K::invoiceRate:
        return { &T::mntInvoiceRateHint, u"mntInvoiceRateHint" };
    case K::invoiceNumberDup:
        return { &T::mntInvoiceNumberDupHint, u"mntInvoiceNumberDupHint" };
    case K::pictureBig:
        return { &T::mntPictureBigHint, u"mntPictureBigHint" };
    case K::fifoCost:
        return { &T::mntFifoCostHint, u"mntFifoCostHint" };
    case K::nameEmpty:
    case K::priceNegative:
    case K::priceHuge:
    case K::lineBadNumber:
    case K::invoiceParty:
    case K::voucherBad:
    case K::dateBad:
        break;
    }
    // Kinds that leave the switch by `break` share this general hint, and so would a number
    // outside the enum. A kind added without its own case ends here too.
    return { &T::mntOpenToFixHint, u"mntOpenToFixHint" };
}

// `text` without the marks that set a direction (embeddings, overrides, isolates and the
// left-to-right, right-to-left and Arabic letter marks).
QString withoutDirectionMarks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            continue;
        default:
            // These three marks carry the direction class of ordinary letters, so the cases above
            // do not catch them and they are compared by code.
            if (c == QChar(0x200E) || c == QChar(0x200F) || c == QChar(0x061C))
                continue;
            out += c;
        }
    }
    return out;
}

} // namespace

QString mntKindTitle(const L& l, MntKind kind)
{
    // The number is checked before it indexes the array; outside the range the title is empty.
    const int at = int(kind);
    if (at < 0 || at >= kMntKindCount)
        return {};
    return MntTexts::kindTitles[at].of(l);
}

QString mntKindHint(const L& l, MntKind kind)
{
    return hintOf(kind).text->of(l);
}

QString mntKindHintKey(MntKind kind)
{
    return QString::fromUtf16(hintOf(kind).key);
}

// The first match decides: a pattern, then a place without a document (the whole data or an item),
// then a document with an optional line. Code that fills a place must leave `pattern` and `guid`
// unset for an item to be named.
QString mntPlaceText(const L& l, const MntPlace& place, bool shown)
{
    // A code's own direction marks would end its isolate early or turn its digits; they show
    // nothing, so the shown code goes without them.
    const auto code
        = [shown](const QString& text) { return shown ? ltrIsolate(withoutDirectionMarks(text)) : text; };
    const auto number = [shown](const QString& text) { return shown ? ltrIsolate(text) : text; };
    // A name in either script, whose own brackets and digits stay with it.
    const auto name
        = [shown](const QString& text) { return shown && !text.isEmpty() ? firstStrongIsolate(text) : text; };
    // Tests whether a pattern is present, not whether it has a name: one with an empty name still
    // lands here and gets the unnamed wording.
    if (place.pattern) {
        return MntTexts::patternPlace.of(
            l, { name(place.pattern->isEmpty() ? MntTexts::patternUnnamed.of(l) : *place.pattern) });
    }
    if (!place.guid) {
        if (place.itemId < 1)
            return MntTexts::wholeData.of(l);
        if (place.code.isEmpty())
            return name(place.name);
        return name(place.name) + QStringLiteral(" (") + code(place.code) + u')';
    }
    QString text = docTypeName(l, place.docType) + u' ' + MntTexts::numberWord.of(l) + u' '
        + number(QString::number(place.number));
    if (place.line >= 1) {
        text += QStringLiteral(" · ") + MntTexts::lineWord.of(l) + QString::number(place.line)
            + QStringLiteral(" (") + name(place.name) + u')';
    }
    return text;
}

QString mntReportText(const L& l, const MntReport& report, const QDateTime& at)
{
    // A report whose `byKind()` yields no group gives just this heading line.
    QString out = MntTexts::title.of(l) + QStringLiteral(" · ") + Fmt::dateTime(at) + u'\n';
    for (const auto& [kind, findings] : report.byKind()) {
        out += u'\n';
        out += mntKindTitle(l, kind) + QStringLiteral(" (") + QString::number(findings.size())
            + QStringLiteral(")\n");
        for (const MntIssue& issue : findings) {
            out += QStringLiteral("- ") + mntPlaceText(l, issue.place);
            if (!issue.detail.isEmpty())
                out += QStringLiteral(" · ") + issue.detail;
            out += u'\n';
        }
    }
    return out;
}

} // namespace tavlo
