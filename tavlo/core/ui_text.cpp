/*
 * Fills the numbered marks of a text from a list of values, scanning once from left to right into
 * a separate output. A mark with two words doesn't write its value but reads it as a count to
 * choose between them.
 */
#include "tavlo/core/ui_text.h"

namespace tavlo {

bool countIsOne(QStringView count)
{
    const QStringView t = count.trimmed();
    if (!t.startsWith(u'1'))
        return false;
    qsizetype i = 1;
    if (i < t.size() && t.at(i) == u'.') {
        ++i;
        while (i < t.size() && t.at(i) == u'0')
            ++i;
        // The size test refuses a bare "1."; "1.05" fails because the loop stops at the 5.
        return i == t.size() && t.size() > 2;
    }
    return i == t.size();
}

QString fillArgs(QStringView text, const QStringList& args)
{
    QString out;
    out.reserve(text.size() + 16);
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'{') {
            qsizetype j = i + 1;
            int index = 0;
            // Reads at most three digits, so the index can't overflow; "{1234}" is copied as
            // written.
            while (j < text.size() && text.at(j) >= u'0' && text.at(j) <= u'9' && j - i <= 3) {
                index = index * 10 + (text.at(j).unicode() - u'0');
                ++j;
            }
            if (j > i + 1 && j < text.size() && text.at(j) == u'}' && index < args.size()) {
                out += args.at(index);
                i = j + 1;
                continue;
            }
            // "{n|one|other}": the word of the count.
            if (j > i + 1 && j < text.size() && text.at(j) == u'|' && index < args.size()) {
                const qsizetype close = text.indexOf(u'}', j);
                const qsizetype split = text.indexOf(u'|', j + 1);
                // For "{0|item|items}" at position 0, j is 2, split 7 and close 13, so the words
                // have lengths 4 and 5.
                if (close > 0 && split > 0 && split < close) {
                    out += countIsOne(args.at(index)) ? text.sliced(j + 1, split - j - 1)
                                                      : text.sliced(split + 1, close - split - 1);
                    i = close + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace tavlo
