#include "tavlo/services/pdf_to_unicode_passes.h"

#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tavlo::pdf::unicode {

namespace {

// One glyph as a laid text places it.
struct LaidGlyph {
    QPointF at;
    int font; // into the list of faces met
    quint32 glyph;
    int drawn;
};

// The Latin ligatures ("ff", "fi" ...) and the Arabic presentation forms.
bool isPresentationForm(char16_t c)
{
    return (c >= 0xFB00 && c <= 0xFB06) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

} // namespace

QString foldPresentationForms(const QString& text)
{
    QString out;
    for (QChar c : text) {
        out += isPresentationForm(c.unicode()) && c.isLetter()
            ? QString(c).normalized(QString::NormalizationForm_KC)
            : QString(c);
    }
    return out;
}

int faceIndex(std::vector<QRawFont>& faces, const QRawFont& face)
{
    for (size_t i = 0; i < faces.size(); ++i) {
        const QRawFont& known = faces[i];
        if (known.familyName() == face.familyName() && known.styleName() == face.styleName()
            && known.weight() == face.weight() && known.style() == face.style())
            return int(i);
    }
    faces.push_back(face);
    return int(faces.size() - 1);
}

std::optional<QString> TextLayer::knownText(const FontGlyph& glyph) const
{
    auto c = codeOf.find(glyph);
    if (c == codeOf.end())
        return std::nullopt;
    auto f = fontMaps.find(c->second.first);
    if (f == fontMaps.end())
        return std::nullopt;
    auto t = f->second.texts.find(c->second.second);
    if (t == f->second.texts.end())
        return std::nullopt;
    return t->second;
}

// The writer maps a code to text only when one character of the font's cmap reaches its glyph, and
// maps a joining form or a Latin ligature to its presentation form, which a search for the word
// does not find: poppler gives "Co\uFB00ee" for "Coffee".
void foldLetterForms(TextLayer& layer)
{
    for (const StreamGlyph& g : layer.shown) {
        auto it = layer.fontMaps.find(g.font);
        if (it != layer.fontMaps.end() && g.code != 0 && !it->second.texts.count(g.code))
            layer.lacking.insert({ g.font, g.code });
    }
    for (auto& [font, map] : layer.fontMaps) {
        for (auto& [code, text] : map.texts)
            text = foldPresentationForms(text);
    }
}

// The glyph of each code is found where the page shows it among the glyphs the laid texts place.
void matchGlyphs(TextLayer& layer, const std::vector<Drawn>& drawn)
{
    std::vector<QRawFont>& faces = layer.faces;
    std::vector<std::vector<LaidGlyph>> laid(layer.pages.size());
    for (size_t d = 0; d < drawn.size(); ++d) {
        const Drawn& text = drawn[d];
        if (!text.layout || text.page < 0 || size_t(text.page) >= laid.size())
            continue;
        for (const QGlyphRun& run : text.layout->glyphRuns()) {
            const int face = faceIndex(faces, run.rawFont());
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g)
                laid[size_t(text.page)].push_back({ text.origin + positions[g], face, glyphs[g], int(d) });
        }
    }
    for (auto& page : laid)
        std::sort(page.begin(), page.end(),
            [](const LaidGlyph& a, const LaidGlyph& b) { return a.at.x() < b.at.x(); });

    // Each code is the glyph found where it is shown, most often; one glyph per code per font.
    std::map<std::pair<int, quint16>, std::map<FontGlyph, int>> votes;
    for (const StreamGlyph& g : layer.shown) {
        const std::vector<LaidGlyph>& page = laid[size_t(g.page)];
        auto it = std::lower_bound(page.begin(), page.end(), g.at.x() - positionTolerance,
            [](const LaidGlyph& a, double x) { return a.at.x() < x; });
        for (; it != page.end() && it->at.x() <= g.at.x() + positionTolerance; ++it) {
            if (std::abs(it->at.y() - g.at.y()) > positionTolerance)
                continue;
            ++votes[{ g.font, g.code }][{ it->font, it->glyph }];
            if (layer.lacking.count({ g.font, g.code }))
                layer.drawnWith[{ g.font, g.code }].insert(it->drawn);
        }
    }
    struct Vote {
        int count;
        std::pair<int, quint16> code;
        FontGlyph glyph;
    };
    std::vector<Vote> ranked;
    for (const auto& [code, counts] : votes) {
        for (const auto& [glyph, count] : counts)
            ranked.push_back({ count, code, glyph });
    }
    std::stable_sort(
        ranked.begin(), ranked.end(), [](const Vote& a, const Vote& b) { return a.count > b.count; });
    for (const Vote& v : ranked) {
        if (layer.glyphOf.count(v.code) || layer.codeOf.count(v.glyph))
            continue;
        layer.glyphOf[v.code] = v.glyph;
        layer.codeOf[v.glyph] = v.code;
    }
}

} // namespace tavlo::pdf::unicode
