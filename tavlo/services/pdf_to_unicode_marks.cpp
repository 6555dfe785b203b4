#include "tavlo/services/pdf_to_unicode_passes.h"

#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

namespace tavlo::pdf::unicode {

namespace {

// The first code past every code the font's map or its advances name, where a code given in place
// of others can go; never 0, the missing glyph's.
int firstFreeCode(const TextLayer& layer, int font)
{
    auto map = layer.fontMaps.find(font);
    int past = map == layer.fontMaps.end() || map->second.texts.empty()
        ? 1
        : map->second.texts.rbegin()->first + 1;
    const std::optional<WidthArray> widths
        = readWidths(layer.objects.object(descendantOf(layer.objects, font)));
    if (widths && !widths->widths.empty())
        past = std::max(past, widths->widths.rbegin()->first + 1);
    return past;
}

// Hands out a font's unused codes in order, from the first free one; none once a two-byte code is
// past its last.
class FreeCodes {
public:
    explicit FreeCodes(const TextLayer& layer)
        : _layer(layer)
    {
    }
    std::optional<quint16> take(int font)
    {
        auto [next, fresh] = _next.try_emplace(font, 0);
        if (fresh)
            next->second = firstFreeCode(_layer, font);
        if (next->second > 0xFFFF)
            return std::nullopt;
        return quint16(next->second++);
    }

private:
    const TextLayer& _layer;
    std::map<int, int> _next;
};

} // namespace

void recodeSharedGlyphs(TextLayer& layer, const std::vector<Drawn>& drawn)
{
    // A glyph drawn for several characters, an Arabic and a Persian digit drawn alike or a bracket
    // mirrored in right-to-left text, says one of them in the map; its other uses get codes of
    // their own for the same glyph, each saying its character. pdfium mirrors right-to-left text
    // itself, so a mirrored bracket also carries the character drawn in a span named in the page's
    // properties, which poppler leaves aside.
    struct SpotText {
        QPointF at;
        QString text;
    };
    std::map<std::tuple<int, int, quint32>, std::vector<SpotText>> spotTexts; // page, face, glyph
    for (const Drawn& text : drawn) {
        if (!text.layout || text.page < 0 || size_t(text.page) >= layer.pages.size())
            continue;
        const QString chars = text.layout->text();
        std::map<std::tuple<int, quint32, qint64, qint64>, int> met;
        std::vector<std::pair<std::tuple<int, quint32, qint64, qint64>, SpotText>> found;
        for (qsizetype i = 0; i < chars.size(); ++i) {
            const QChar c = chars[i];
            // A zero-width non-joiner draws nothing: the letter before it says it too.
            const bool nonJoiner = i + 1 < chars.size() && chars[i + 1] == QChar(0x200C);
            // Persian digits share glyphs with the Arabic ones, which the map says.
            const bool persianDigit = c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9;
            // A mark that steers the layout inside a word ("$12.99") draws the blank glyph too; one
            // beside a space or a line's end stands where MuPDF, which reads the blank as a space,
            // wants one.
            const bool inner = (c == QChar(0x200E) || c == QChar(0x200F)) && i > 0 && i + 1 < chars.size()
                && !chars[i - 1].isSpace() && !chars[i + 1].isSpace();
            const bool blank = c == QChar(0x200C) || inner;
            if (c.isSurrogate() || !(persianDigit || c.hasMirrored() || nonJoiner || blank))
                continue;
            const QList<QGlyphRun> runs = text.layout->glyphRuns(int(i), 1);
            if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1 || runs[0].positions().isEmpty())
                continue;
            const QPointF at = text.origin + runs[0].positions()[0];
            const std::tuple key { faceIndex(layer.faces, runs[0].rawFont()), runs[0].glyphIndexes()[0],
                qRound64(at.x() * 64), qRound64(at.y() * 64) };
            if (blank)
                continue;
            ++met[key];
            found.push_back({ key, { at, nonJoiner ? QString(c) + QChar(0x200C) : QString(c) } });
        }
        // A spot that several characters share is a cluster, not one character.
        for (const auto& [key, spot] : found) {
            if (met[key] == 1)
                spotTexts[{ text.page, std::get<0>(key), std::get<1>(key) }].push_back(spot);
        }
    }
    std::set<int> recodable; // fonts whose codes are their glyphs
    for (const auto& [font, map] : layer.fontMaps) {
        if (layer.objects.object(descendantOf(layer.objects, font)).contains("/CIDToGIDMap /Identity"))
            recodable.insert(font);
    }
    FreeCodes freeCodes(layer);
    std::map<std::tuple<int, quint16, QString>, quint16> aliasOf;
    for (const StreamGlyph& g : layer.shown) {
        auto glyph = layer.glyphOf.find({ g.font, g.code });
        auto map = layer.fontMaps.find(g.font);
        if (glyph == layer.glyphOf.end() || map == layer.fontMaps.end() || !recodable.count(g.font))
            continue;
        auto spots = spotTexts.find({ g.page, glyph->second.font, glyph->second.glyph });
        if (spots == spotTexts.end())
            continue;
        const SpotText* spot = nullptr;
        for (const SpotText& candidate : spots->second) {
            if (std::abs(candidate.at.x() - g.at.x()) <= positionTolerance
                && std::abs(candidate.at.y() - g.at.y()) <= positionTolerance)
                spot = &candidate;
        }
        auto said = map->second.texts.find(g.code);
        if (!spot || said == map->second.texts.end() || said->second.isEmpty() || said->second == spot->text)
            continue;
        const QString drawnAs = said->second;
        auto [alias, fresh] = aliasOf.try_emplace({ g.font, g.code, spot->text }, quint16(0));
        if (fresh) {
            const std::optional<quint16> code = freeCodes.take(g.font);
            if (!code) {
                aliasOf.erase(alias);
                continue;
            }
            alias->second = *code;
            layer.aliasGlyphs[g.font][alias->second] = g.code;
        }
        map->second.texts[alias->second] = spot->text;
        layer.recoded[g.content].emplace_back(
            g.from + 1, QByteArray::number(alias->second, 16).rightJustified(4, '0'));
        if (spot->text.size() > 1) {
            layer.inserts[g.content].emplace_back(
                g.from, "/Span << /ActualText <FEFF" + utf16Hex(inReadingPlaces(spot->text)) + "> >> BDC ");
            layer.inserts[g.content].emplace_back(g.to, QByteArray(" EMC"));
        }
        const int resources = layer.resourceObjects[size_t(g.page)];
        if (resources >= 0 && drawnAs.size() == 1 && spot->text.size() == 1
            && spot->text[0].mirroredChar() == drawnAs[0]) {
            const QByteArray name = "TvDrawn" + utf16Hex(drawnAs);
            layer.properties[resources][name] = "<< /ActualText <FEFF" + utf16Hex(drawnAs) + "> >>";
            layer.inserts[g.content].emplace_back(g.from, "/Span /" + name + " BDC ");
            layer.inserts[g.content].emplace_back(g.to, QByteArray(" EMC"));
        }
    }
    for (const auto& [font, aliases] : layer.aliasGlyphs) {
        const std::optional<WidthArray> widths
            = readWidths(layer.objects.object(descendantOf(layer.objects, font)));
        for (const auto& [alias, code] : aliases) {
            auto w = widths ? widths->widths.find(code) : std::map<int, QByteArray>::const_iterator();
            if (widths && w != widths->widths.end() && !layer.widened[font].count(alias))
                layer.widened[font][alias] = layer.widened[font].count(code) ? layer.widened[font][code]
                                                                             : qRound(w->second.toDouble());
        }
    }
}

void recodeMissingGlyphs(TextLayer& layer, const std::vector<Drawn>& drawn)
{
    // A character none of the faces has is drawn as the missing-glyph box, glyph 0, which the map
    // leaves without text (code 0 also shows the invisible spaces between cells), so every reader
    // lost it. Each such character gets a code of its own for the box, saying it.
    std::map<std::tuple<int, qint64, qint64>, QString> missing; // page, spot: its characters
    for (const Drawn& text : drawn) {
        if (!text.layout || text.page < 0 || size_t(text.page) >= layer.pages.size())
            continue;
        const QString chars = text.layout->text();
        for (qsizetype i = 0; i < chars.size();) {
            const qsizetype length
                = chars[i].isHighSurrogate() && i + 1 < chars.size() && chars[i + 1].isLowSurrogate() ? 2 : 1;
            const QList<QGlyphRun> runs = text.layout->glyphRuns(int(i), int(length));
            if (runs.size() == 1 && runs[0].glyphIndexes().size() == 1 && runs[0].glyphIndexes()[0] == 0
                && !runs[0].positions().isEmpty()) {
                const QPointF at = text.origin + runs[0].positions()[0];
                missing[{ text.page, qRound64(at.x() * 64), qRound64(at.y() * 64) }] += chars.mid(i, length);
            }
            i += length;
        }
    }
    if (missing.empty())
        return;
    FreeCodes freeCodes(layer);
    std::map<std::pair<int, QString>, quint16> aliasOf;
    for (StreamGlyph& g : layer.shown) {
        auto map = layer.fontMaps.find(g.font);
        if (g.code != 0 || map == layer.fontMaps.end()
            || !layer.objects.object(descendantOf(layer.objects, g.font)).contains("/CIDToGIDMap /Identity"))
            continue;
        const QString* chars = nullptr;
        for (qint64 dx = -1; dx <= 1 && !chars; ++dx) {
            for (qint64 dy = -1; dy <= 1 && !chars; ++dy) {
                auto it
                    = missing.find({ g.page, qRound64(g.at.x() * 64) + dx, qRound64(g.at.y() * 64) + dy });
                if (it != missing.end())
                    chars = &it->second;
            }
        }
        if (!chars)
            continue;
        auto [alias, fresh] = aliasOf.try_emplace({ g.font, *chars }, quint16(0));
        if (fresh) {
            const std::optional<quint16> code = freeCodes.take(g.font);
            if (!code) {
                aliasOf.erase(alias);
                continue;
            }
            alias->second = *code;
            layer.aliasGlyphs[g.font][alias->second] = 0;
            if (auto glyph = layer.glyphOf.find({ g.font, 0 }); glyph != layer.glyphOf.end())
                layer.glyphOf.emplace(FontCode { g.font, alias->second }, glyph->second);
        }
        map->second.texts[alias->second] = *chars;
        layer.recoded[g.content].emplace_back(
            g.from + 1, QByteArray::number(alias->second, 16).rightJustified(4, '0'));
        // The passes after this one see the code the stream will show.
        g.code = alias->second;
    }
}

void hideMarksInWords(TextLayer& layer, const std::vector<Drawn>& drawn)
{
    // The non-joiner and a mark inside a word are drawn with the font's blank glyph, which the map
    // gives the tab, at the spot of a letter or figure beside them: MuPDF would read a space inside
    // the word. The blank glyph draws nothing, so it is shown as nothing; the letter before a
    // non-joiner says it.
    std::set<std::tuple<int, int, quint32, qint64, qint64>> blanks; // page, face, glyph, spot
    for (const Drawn& text : drawn) {
        if (!text.layout || text.page < 0 || size_t(text.page) >= layer.pages.size())
            continue;
        const QString chars = text.layout->text();
        for (qsizetype i = 0; i < chars.size(); ++i) {
            const QChar c = chars[i];
            // A mark that steers the layout inside a word ("$12.99") draws the blank glyph too; one
            // beside a space or a line's end stands where MuPDF, which reads the blank as a space,
            // wants one.
            const bool inner = (c == QChar(0x200E) || c == QChar(0x200F)) && i > 0 && i + 1 < chars.size()
                && !chars[i - 1].isSpace() && !chars[i + 1].isSpace();
            if (c.isSurrogate() || !(c == QChar(0x200C) || inner))
                continue;
            const QList<QGlyphRun> runs = text.layout->glyphRuns(int(i), 1);
            if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1 || runs[0].positions().isEmpty())
                continue;
            const QPointF at = text.origin + runs[0].positions()[0];
            blanks.insert({ text.page, faceIndex(layer.faces, runs[0].rawFont()), runs[0].glyphIndexes()[0],
                qRound64(at.x() * 64), qRound64(at.y() * 64) });
        }
    }
    for (const StreamGlyph& g : layer.shown) {
        auto glyph = layer.glyphOf.find({ g.font, g.code });
        auto map = layer.fontMaps.find(g.font);
        if (glyph == layer.glyphOf.end() || map == layer.fontMaps.end())
            continue;
        auto said = map->second.texts.find(g.code);
        if (said != map->second.texts.end() && !said->second.trimmed().isEmpty())
            continue;
        bool found = false;
        for (qint64 dx = -1; dx <= 1 && !found; ++dx) {
            for (qint64 dy = -1; dy <= 1 && !found; ++dy)
                found = blanks.count({ g.page, glyph->second.font, glyph->second.glyph,
                    qRound64(g.at.x() * 64) + dx, qRound64(g.at.y() * 64) + dy });
        }
        if (found)
            layer.unshown[g.content].push_back(g.from);
    }
}

} // namespace tavlo::pdf::unicode
