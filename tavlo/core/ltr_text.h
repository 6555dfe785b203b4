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

} // namespace tavlo
