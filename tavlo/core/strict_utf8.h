#pragma once

#include "tavlo/core/app_error.h"

#include <QByteArray>
#include <QStringView>

namespace tavlo {

// A text that was to be written holds half of a surrogate pair (a broken character, as a crafted
// file or a damaged paste can bring). UTF-8 has no form for it: rather than writing "?" in its place
// without a word, the write is refused. `position` is the UTF-16 index of the broken unit.
class BrokenTextError : public AppError {
public:
    explicit BrokenTextError(qsizetype position);
    qsizetype position() const noexcept { return _position; }

private:
    qsizetype _position;
};

// The index of the first high surrogate without its low one, or low surrogate without its high
// one; -1 when every pair is whole.
qsizetype loneSurrogateAt(QStringView text);

// `text` as UTF-8, every character kept, astral ones (emoji) included. Throws BrokenTextError for
// a lone surrogate. The one encoder of the texts the program stores or writes to a file.
QByteArray strictUtf8(QStringView text);

} // namespace tavlo
