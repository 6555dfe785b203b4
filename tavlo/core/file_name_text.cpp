/*
 * Shortens or cleans text for file names, walking its UTF-16 units once; the two operations are
 * independent of each other.
 */
#include "tavlo/core/file_name_text.h"

namespace tavlo {

QString FileNameText::cutToBytes(const QString& text, int maxBytes)
{
    int bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const QChar c = text[end];
        const bool pair = c.isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(c, text[end + 1]) : c.unicode();
        const int width = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        // Checked before the character is counted: at a limit of 3, a second 2-byte letter is
        // dropped whole. A limit of zero or less gives an empty text.
        if (bytes + width > maxBytes)
            break;
        bytes += width;
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

bool FileNameText::isInvisible(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString FileNameText::visible(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Surrogate halves have a category of their own, so both halves of a pair stay.
        if (!isInvisible(c))
            out.append(c);
    }
    return out;
}

} // namespace tavlo
