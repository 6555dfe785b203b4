/*
 * Puts scale patterns and their problem codes into the user's language; every function works only
 * from its arguments and keeps no state, so the cards and the barcode test can call them for each
 * refresh.
 */
#include "tavlo/ui/scale_labels/scale_pattern_text.h"

#include "tavlo/l10n/weight_texts.h"
#include "tavlo/services/scale.h"
#include "tavlo/ui/scale_labels/scale_label_texts.h"

namespace tavlo {

namespace ST = ScaleLabelTexts;

namespace {

// Fills the sentences about a span that runs past the label, in the order start, length, end,
// label length: start 7, length 5 on a label of 13 gives 7, 5, 12, 13. The end is added as qint64
// because typed numbers may be so large that an int sum would overflow.
QString scaleEndText(const L& l, const UiText& text, int start, int len, int length)
{
    return text.of(l,
        { QString::number(start), QString::number(len), QString::number(qint64(start) + len),
            QString::number(length) });
}

} // namespace

QString patternProblemText(const L& l, const QString& code, const ScalePattern& p)
{
    if (code == u"length")
        return ST::problemLength.of(l);
    if (code == u"negative")
        return ST::problemNegative.of(l);
    if (code == u"codeLen")
        return ST::problemCodeLen.of(l);
    if (code == u"valueLen")
        return ST::problemValueLen.of(l);
    if (code == u"codeEnd")
        return scaleEndText(l, ST::problemCodeEnd, p.codeStart, p.codeLen, p.length);
    if (code == u"valueEnd")
        return scaleEndText(l, ST::problemValueEnd, p.valueStart, p.valueLen, p.length);
    if (code == u"overlap")
        return ST::problemOverlap.of(l);
    if (code == u"prefixDigits")
        return ST::problemPrefixDigits.of(l);
    if (code == u"prefixLong")
        return ST::problemPrefixLong.of(l);
    if (code == u"decimals")
        return ST::problemDecimals.of(l);
    return code;
}

QString patternValueWord(const L& l, int mode)
{
    return mode == 2 ? ST::totalPrice.of(l) : WeightTexts::weight.of(l);
}

QString describePattern(const L& l, const ScalePattern& p)
{
    const QString dot = QStringLiteral(" · ");
    // One template for both spans. It shows start and length side by side, not their sum: a value
    // of 5 digits from 7 reads 7+5.
    const QString n = QStringLiteral("%1+%2");
    return ST::prefix.of(l) + u' ' + (p.prefix.isEmpty() ? QStringLiteral("*") : p.prefix) + dot
        + (p.length == 0 ? QStringLiteral("*") : QString::number(p.length)) + dot
        + patternValueWord(l, p.mode) + QStringLiteral(" [") + n.arg(p.valueStart).arg(p.valueLen)
        + QStringLiteral("] /") + QString::number(p.decimals) + dot + ST::codeStartsAt.of(l)
        + QStringLiteral(" [") + n.arg(p.codeStart).arg(p.codeLen) + u']';
}

QString patternTitle(const L& l, const ScalePattern& p)
{
    return p.name.isEmpty() ? ST::pattern.of(l) : p.name;
}

} // namespace tavlo
