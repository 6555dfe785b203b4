#pragma once

#include <QString>
#include <QStringView>

namespace tavlo {

// The longest single text the program stores or searches for: a name, a code, an address, a
// search. Far beyond any real one (a long Arabic product name is under 200 characters), it is
// there so that a crafted file or a paste of megabytes is refused before it reaches the database,
// a receipt or a screen's layout. Counted in UTF-16 units, as Qt's text fields count. A text within
// it is kept whole: a screen or a printed line that lacks room elides when it draws.
inline constexpr qsizetype textFieldMax = 4'000;

inline bool textTooLong(QStringView text)
{
    return text.size() > textFieldMax;
}

// How a refused over-long text is named in a message or a list of skipped rows: its first 40
// characters (never half a surrogate pair) and "…". A text within the limit comes back whole.
inline QString textGlimpse(QStringView text)
{
    if (!textTooLong(text))
        return text.toString();
    qsizetype end = 40;
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end).toString() + QChar(0x2026);
}

} // namespace tavlo
