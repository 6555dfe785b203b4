#include "tavlo/services/pdf_fonts.h"

#include "tavlo/db/app_error.h"

#include <QFile>
#include <QFontDatabase>

#include <optional>

// The font assets live in a static part; naming the resource keeps the linker from dropping it.
static void initPdfFontResources()
{
    Q_INIT_RESOURCE(pdf_fonts);
}

namespace tavlo {

namespace {

struct PdfFaceFile {
    const char* name;
    bool bold;
};

// In fallback order; one family per pair. The Naskh pair sets every text: Arabic, digits,
// spaces and the punctuation it has. It has no Latin letters and few signs, so those fall through
// to the Latin pair and then to the symbol face, which a document embeds only when it holds such a
// character.
const PdfFaceFile pdfFaceFiles[] = {
    { "NotoNaskhArabic-Regular.ttf", false },
    { "NotoNaskhArabic-Bold.ttf", true },
    { "NotoSans-Regular.ttf", false },
    { "NotoSans-Bold.ttf", true },
    { "NotoSansMath-Regular.ttf", false },
};

std::optional<PdfFonts>& pdfFontsCache()
{
    static std::optional<PdfFonts> cache;
    return cache;
}

} // namespace

PdfFonts PdfFonts::read(const QString& dir)
{
    initPdfFontResources();
    PdfFonts fonts;
    for (const PdfFaceFile& file : pdfFaceFiles) {
        const QString asset = dir + QLatin1Char('/') + QLatin1String(file.name);
        QFile f(asset);
        if (!f.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("font asset missing: %1").arg(asset));
        const QByteArray bytes = f.readAll();
        const int id = QFontDatabase::addApplicationFontFromData(bytes);
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList {};
        Face face { asset, families.value(0), file.bold, QRawFont(bytes, 12) };
        if (families.isEmpty() || !face.raw.isValid())
            throw AppError(QStringLiteral("font asset unreadable: %1").arg(asset));
        if (!fonts._families.contains(face.family))
            fonts._families << face.family;
        fonts._faces << face;
    }
    return fonts;
}

const PdfFonts& PdfFonts::get()
{
    std::optional<PdfFonts>& cache = pdfFontsCache();
    if (!cache)
        cache = read(assetDir);
    return *cache;
}

QFont PdfFonts::font(double size, bool bold) const
{
    QFont font;
    font.setFamilies(_families);
    font.setPointSizeF(size);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    // Outlines as designed: a printed page knows no pixel grid.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

QList<const PdfFonts::Face*> PdfFonts::chain(bool bold) const
{
    QList<const Face*> out;
    for (const QString& family : _families) {
        const Face* regular = nullptr;
        const Face* match = nullptr;
        for (const Face& face : _faces) {
            if (face.family != family)
                continue;
            if (!face.bold && !regular)
                regular = &face;
            if (face.bold == bold && !match)
                match = &face;
        }
        if (const Face* chosen = match ? match : regular)
            out << chosen;
    }
    return out;
}

bool PdfFonts::covers(char32_t ch, bool bold) const
{
    for (const Face* face : chain(bold)) {
        if (face->raw.supportsCharacter(uint(ch)))
            return true;
    }
    return false;
}

} // namespace tavlo
