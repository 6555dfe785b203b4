#pragma once

#include <QChar>
#include <QString>

namespace tavlo {

// Runs that read left to right (numbers, codes, amounts, paths) inside right-to-left text. Each is
// set inside an isolate, so that neither its own order nor that of the text around it turns.

// The isolate marks, for code that has to take them out of a text again.
inline constexpr char16_t ltrIsolateOpen = 0x2066; // LEFT-TO-RIGHT ISOLATE
inline constexpr char16_t firstStrongIsolateOpen = 0x2068; // FIRST STRONG ISOLATE
inline constexpr char16_t isolateClose = 0x2069; // POP DIRECTIONAL ISOLATE

// `text` read left to right whatever the language around it.
inline QString ltrIsolate(const QString& text)
{
    return QChar(ltrIsolateOpen) + text + QChar(isolateClose);
}

// `text` (a name in either script) set apart: its own first strong letter decides its direction,
// and that direction does not reach the text around it.
inline QString firstStrongIsolate(const QString& text)
{
    return QChar(firstStrongIsolateOpen) + text + QChar(isolateClose);
}

// `text` with each signed number in it (a minus or plus sign right before its digits, with the
// digits' separators and a percent sign after them) set in a left-to-right isolate, so that the
// sign stays before its number in right-to-left text too. A sign after a digit or a letter
// ("2026-12-17", "A-12") joins two parts rather than signing one and is left as it is, as is
// what already sits in an isolate.
inline QString ltrSignedNumbers(const QString& text)
{
    const auto isSign = [](QChar c) { return c == u'-' || c == u'+' || c == QChar(0x2212); };
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    QString out;
    int isolates = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        const QChar::Direction d = c.direction();
        if (d == QChar::DirLRI || d == QChar::DirRLI || d == QChar::DirFSI)
            ++isolates;
        else if (d == QChar::DirPDI && isolates > 0)
            --isolates;
        const bool joins = i > 0 && (text.at(i - 1).isLetterOrNumber() || text.at(i - 1) == u'.');
        if (isolates > 0 || !isSign(c) || joins || i + 1 >= text.size() || !isDigit(text.at(i + 1))) {
            out += c;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size()) {
            const QChar n = text.at(end);
            if (isDigit(n)
                || ((n == u',' || n == u'.') && end + 1 < text.size() && isDigit(text.at(end + 1))))
                ++end;
            else
                break;
        }
        if (end < text.size() && text.at(end) == u'%')
            ++end;
        out += ltrIsolate(text.mid(i, end - i));
        i = end;
    }
    return out;
}

} // namespace tavlo
