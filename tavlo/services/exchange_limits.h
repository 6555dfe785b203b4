#pragma once

#include <QtGlobal>

namespace tavlo {

// What the import of an exchange file accepts before it gives up with the format error "file too
// large". A real export of 100,000 items and their parties is about 60 MB of JSON; the limits are
// there so that a hostile or broken file (a ZIP bomb, an entry that claims or inflates to
// gigabytes, a million-deep array) stops within a second instead of taking the machine's memory.
// Tests pass smaller ones.
struct ExchangeLimits {
    // The picked file, archive or bare JSON.
    qint64 fileBytes = qint64(160) << 20;
    // "tavlo.json" once inflated, counted while it comes out.
    qint64 jsonBytes = qint64(160) << 20;
    // Entries in the archive's directory; an export has two.
    int zipEntries = 1'000;
    // How deep arrays and objects nest; an export nests four deep.
    int jsonDepth = 64;
    // Values (arrays, objects, numbers, texts, words) in the JSON text: the decoded tree takes
    // about 50 bytes each, so this bounds its memory to well under a gigabyte.
    qint64 jsonValues = 12'000'000;
};

} // namespace tavlo
