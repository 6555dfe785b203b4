#pragma once

#include <QString>
#include <QStringList>

namespace quv {

// The kit's two font families. "Plex" is served by the open Noto Sans faces (Latin first, then
// Arabic, chosen per script); "QuvSymbols" by the Material Icons font. Loading happens once, on
// first use, from the application's "fonts" folder or the system's font folders.
class QuvFonts {
public:
    static QString plex() { return QStringLiteral("Plex"); }
    static QString symbols() { return QStringLiteral("QuvSymbols"); }

    // Registers the files and the family names; later calls do nothing.
    static void ensureLoaded();

    // The families that answer to "Plex" and "QuvSymbols" (empty when no file was found).
    static QStringList plexFaces();
    // What a Plex font names: the faces themselves, or "Plex" when none loaded. The name alone
    // would cost a failed match and a search of every system font per size and weight.
    static QStringList plexFamilies();
    static QString symbolsFace();
    // The icon font file in use, or empty.
    static QString symbolsFile();
};

} // namespace quv
