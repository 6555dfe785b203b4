/*
 * Builds text blocks for values that may hold Arabic, choosing direction and alignment from the
 * content. free sets a value as one block; _mixed and _noteText split off the Arabic when the
 * layout is left to right, and otherwise fall back to free.
 */
#include "tavlo/services/pdf_service.h"

#include "tavlo/services/printing.h"

namespace tavlo {

using namespace pdf;

const QRegularExpression& PdfService::_arabic()
{
    static const QRegularExpression pattern(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    return pattern;
}

const QRegularExpression& PdfService::_arabicRun()
{
    // A run begins and ends with an Arabic character, so spaces, stops, commas and hyphens stay in
    // it only between two of them.
    static const QRegularExpression pattern(
        QStringLiteral("[\\x{0600}-\\x{06FF}](?:[\\s.,\\x{060C}\\-]*[\\x{0600}-\\x{06FF}])*"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

bool PdfService::hasArabic(const QString& text)
{
    return _arabic().match(text).hasMatch();
}

BlockPtr PdfService::free(const QString& value, bool rtl, const TextStyle& style, TextAlign align)
{
    // Hebrew, Arabic, Syriac, Thaana and N'Ko, and the presentation forms.
    static const QRegularExpression rtlLetter(
        QStringLiteral("[\\x{0590}-\\x{08FF}\\x{FB1D}-\\x{FDFF}\\x{FE70}-\\x{FEFF}]"));
    std::optional<Qt::LayoutDirection> direction;
    if (!rtl && hasArabic(value))
        direction = Qt::RightToLeft;
    if (rtl && !rtlLetter.match(value).hasMatch()) {
        // Set right to left, "+963 11 555 0101" would print as "963 11 555 0101+".
        direction = Qt::LeftToRight;
        // Start means left once the direction is left to right, so the sides are named outright to
        // keep the text where a right-to-left layout puts it.
        if (align == TextAlign::Start)
            align = TextAlign::Right;
        else if (align == TextAlign::End)
            align = TextAlign::Left;
    }
    return text(value, style, direction, align);
}

BlockPtr PdfService::_mixed(const QString& value, bool rtl, const TextStyle& style)
{
    static const QRegularExpression latinOrDigit(QStringLiteral("[A-Za-z0-9]"));
    if (rtl || !hasArabic(value) || !latinOrDigit.match(value).hasMatch())
        return free(value, rtl, style);

    // "Tea شاي 500 g" becomes three pieces: "Tea", "شاي" and "500 g". Stretches are trimmed
    // because the flow adds its own gap, and empty ones are dropped.
    std::vector<BlockPtr> pieces;
    auto addStretch = [&](const QString& stretch) {
        const QString trimmed = stretch.trimmed();
        if (!trimmed.isEmpty())
            pieces.push_back(text(trimmed, style));
    };
    qsizetype at = 0;
    for (auto it = _arabicRun().globalMatch(value); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        addStretch(value.mid(at, m.capturedStart() - at));
        pieces.push_back(text(m.captured(), style, Qt::RightToLeft));
        at = m.capturedEnd();
    }
    // What follows the last run.
    addStretch(value.mid(at));
    // The gap between pieces is 0.3 of the text size, 11 pt when the style has none.
    return flow(std::move(pieces), 0.3 * style.size.value_or(11.0), 0.0, Cross::End);
}

BlockPtr PdfService::_noteText(const ReceiptDoc& doc, bool rtl, const TextStyle& style)
{
    const QString note = doc.note().trimmed();
    const QString& caption = doc.labels().note;
    if (rtl || caption.isEmpty() || !hasArabic(note))
        return free(doc.noteLine(), rtl, style);
    // The note reads right to left but is aligned left, to stay beside its caption.
    return pdf::row({ RowItem::natural(text(caption + QStringLiteral(": "), style)),
        RowItem::flex(text(note, style, Qt::RightToLeft, TextAlign::Left)) });
}

} // namespace tavlo
