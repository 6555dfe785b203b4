#pragma once

#include <QFont>
#include <QList>
#include <QRawFont>
#include <QString>
#include <QStringList>

namespace tavlo {

// The faces of every printed document, loaded from the program's assets once per process and
// kept. The Naskh pair sets every character it has; it has no Latin letters and lacks most
// symbols, so those fall through to a Latin pair and a symbol face takes the few signs both lack
// ("−", "→"). Each text falls through the faces in that order, character by character.
class PdfFonts {
public:
    struct Face {
        QString asset;
        QString family;
        bool bold = false;
        QRawFont raw;
    };

    static inline const QString assetDir = QStringLiteral(":/assets/fonts");

    // The process-wide faces, loading them on first use. Throws AppError naming the asset that
    // could not be loaded; a failed load is tried again at the next call.
    static const PdfFonts& get();
    // Reads and registers the faces of `dir`; throws as `get`.
    static PdfFonts read(const QString& dir);

    // Naskh, then Latin, then symbols: the fallback order of every text.
    const QStringList& families() const { return _families; }
    QFont font(double size, bool bold) const;

    const QList<Face>& faces() const { return _faces; }
    // The faces a text of this weight falls through, in order; the symbol face has no bold.
    QList<const Face*> chain(bool bold) const;
    // Whether one of the faces of the chain has a glyph for `ch`.
    bool covers(char32_t ch, bool bold) const;

private:
    QList<Face> _faces;
    QStringList _families;
};

} // namespace tavlo
