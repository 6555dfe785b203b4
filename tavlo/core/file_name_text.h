#pragma once

#include <QString>

namespace tavlo {

// Texts made into parts of suggested file names: file systems allow about 255 bytes a name, and
// a name's invisible characters (controls, direction marks, isolates) only confuse the file
// chooser and the shell.
class FileNameText {
public:
    FileNameText() = delete;

    // The bytes a name part may take in UTF-8 by default: 60 Arabic letters or 120 Latin ones,
    // leaving room for the rest of the name and the working suffixes of a copy in progress.
    static constexpr int partBytes = 120;

    // `text` cut to at most `maxBytes` bytes of UTF-8, at a character boundary (never inside a
    // surrogate pair).
    static QString cutToBytes(const QString& text, int maxBytes = partBytes);

    // Whether `c` is a control, format (direction marks, isolates, joiners) or separator code
    // unit that has no place in a file name.
    static bool isInvisible(QChar c);

    // `text` without the invisible characters above.
    static QString visible(const QString& text);
};

} // namespace tavlo
