#include "tavlo/services/pdf_to_unicode_passes.h"

#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>
#include <numeric>
#include <tuple>

namespace tavlo::pdf::unicode {

std::vector<Cluster> clustersOf(const QTextLayout& layout, std::vector<QRawFont>& faces)
{
    const QString text = layout.text();
    const qsizetype n = text.size();
    std::vector<qsizetype> parent(static_cast<size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](qsizetype i) {
        while (parent[size_t(i)] != i)
            i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        return i;
    };
    struct Instance {
        FontGlyph glyph;
        double advance;
    };
    // A character's runs hold its glyphs; characters whose glyphs sit at one spot are one unit.
    using Spot = std::tuple<int, qint64, qint64>;
    std::map<Spot, qsizetype> firstChar;
    std::vector<std::vector<Instance>> ofChar(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        for (const QGlyphRun& run : layout.glyphRuns(int(i), 1)) {
            const int face = faceIndex(faces, run.rawFont());
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(glyphs);
            const double em = run.rawFont().pixelSize();
            for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g) {
                const Spot spot { face, qRound64(positions[g].x() * 64), qRound64(positions[g].y() * 64) };
                ofChar[size_t(i)].push_back(
                    { { face, glyphs[g] }, em > 0 ? advances.value(g).x() * 1000 / em : 0.0 });
                const auto [it, fresh] = firstChar.emplace(spot, i);
                if (!fresh)
                    parent[size_t(root(i))] = root(it->second);
            }
        }
    }
    std::map<qsizetype, Cluster> byRoot;
    for (qsizetype i = 0; i < n; ++i) {
        Cluster& cluster = byRoot[root(i)];
        cluster.text += text[i];
        for (const Instance& glyph : ofChar[size_t(i)]) {
            if (std::find(cluster.glyphs.begin(), cluster.glyphs.end(), glyph.glyph)
                == cluster.glyphs.end()) {
                cluster.glyphs.push_back(glyph.glyph);
                cluster.advance = std::max(cluster.advance, glyph.advance);
            }
        }
    }
    std::vector<Cluster> out;
    for (auto& [r, cluster] : byRoot) {
        if (!cluster.glyphs.empty())
            out.push_back(std::move(cluster));
    }
    return out;
}

// What `whole` has beyond `part`, both decomposed, character by character.
QString without(QString whole, const QString& part)
{
    for (QChar c : part) {
        const qsizetype at = whole.indexOf(c);
        if (at >= 0)
            whole.remove(at, 1);
    }
    return whole;
}

// Text readers (poppler's among them) spread the characters of one glyph from its left edge and
// keep them in that order when they are all right-to-left, so such a unit is written from its
// left end: the page draws right-to-left text in reading order, glyph by glyph.
QString inReadingPlaces(const QString& text)
{
    // The joiner and non-joiner go with the letters they stand between, a haraka with the letter
    // it sits on ("لَا").
    const bool rightToLeft = text.size() > 1 && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.direction() == QChar::DirR || c.direction() == QChar::DirAL || c == QChar(0x200C)
            || c == QChar(0x200D) || c.category() == QChar::Mark_NonSpacing;
    }) && std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
    });
    if (!rightToLeft)
        return text;
    QString out = text;
    std::reverse(out.begin(), out.end());
    return out;
}

// Lam-alef, the marks it carries and a contextual alternate are glyphs that no character of the
// font's cmap reaches, so the writer gives their codes no text and every reader loses the letters.
std::vector<Cluster> learnClusterTexts(TextLayer& layer, const std::vector<Drawn>& drawn)
{
    std::set<int> layouts;
    for (const auto& [code, with] : layer.drawnWith)
        layouts.insert(with.begin(), with.end());
    std::map<FontGlyph, QString> learnt;
    std::vector<Cluster> clusters;
    for (int d : layouts) {
        for (Cluster& cluster : clustersOf(*drawn[size_t(d)].layout, layer.faces)) {
            const bool needed
                = std::any_of(cluster.glyphs.begin(), cluster.glyphs.end(), [&](const FontGlyph& g) {
                      auto c = layer.codeOf.find(g);
                      return c != layer.codeOf.end() && layer.lacking.count(c->second);
                  });
            if (needed)
                clusters.push_back(std::move(cluster));
        }
    }
    // A unit's text, less what its known glyphs carry, goes to its unknown glyphs. As many letters
    // as glyphs (lam-alef is a lam and an alef laid over it): each glyph says one, in logical
    // order as the page draws them, so that a reader taking the glyphs in that order reads the
    // letters. Otherwise one glyph says them all: one met with no other text, the
    // glyph laid over the other preferred; the others say nothing. A glyph of no advance is given
    // the unit's: a reader that meets a second glyph at the spot of the last takes it for a copy
    // and breaks the word.
    struct Unit {
        QString rest;
        std::vector<FontGlyph> unknown;
        std::vector<FontGlyph> known; // the marks it carries
        double advance;
    };
    std::vector<Unit> units;
    for (const Cluster& cluster : clusters) {
        QString rest = cluster.text.normalized(QString::NormalizationForm_D);
        std::vector<FontGlyph> unknown;
        std::vector<FontGlyph> knownGlyphs;
        for (const FontGlyph& g : cluster.glyphs) {
            if (const std::optional<QString> known = layer.knownText(g)) {
                rest = without(rest, known->normalized(QString::NormalizationForm_D));
                knownGlyphs.push_back(g);
            } else {
                unknown.push_back(g);
            }
        }
        if (!unknown.empty() && !rest.isEmpty())
            units.push_back(
                { rest.normalized(QString::NormalizationForm_C), unknown, knownGlyphs, cluster.advance });
    }
    std::map<FontGlyph, std::set<QString>> textsOf;
    for (const Unit& unit : units) {
        for (const FontGlyph& g : unit.unknown)
            textsOf[g].insert(unit.rest);
    }
    auto advances = [&](const FontGlyph& g) {
        return layer.faces[size_t(g.font)].advancesForGlyphIndexes(QList<quint32> { g.glyph }).value(0).x()
            > 0;
    };
    std::map<FontGlyph, double> widths;
    auto widen = [&](const FontGlyph& g, double advance) {
        if (!advances(g) && advance > 0)
            widths[g] = std::max(widths[g], advance);
    };
    // Glyphs in the order the page draws them next to each other, the unit's marks drawn between
    // them aside ("لَا" draws the fatha between the lam and the alef); as given when it never does.
    std::map<std::vector<std::pair<int, quint16>>, std::vector<FontGlyph>> orders;
    auto drawnOrder = [&](std::vector<FontGlyph> glyphs, const std::vector<FontGlyph>& marks) {
        std::vector<std::pair<int, quint16>> codes;
        for (const FontGlyph& g : glyphs) {
            auto c = layer.codeOf.find(g);
            if (c == layer.codeOf.end())
                return glyphs;
            codes.push_back(c->second);
        }
        std::set<std::pair<int, quint16>> between;
        for (const FontGlyph& g : marks) {
            if (auto c = layer.codeOf.find(g); c != layer.codeOf.end())
                between.insert(c->second);
        }
        std::vector<std::pair<int, quint16>> sorted = codes;
        std::sort(sorted.begin(), sorted.end());
        if (auto known = orders.find(sorted); known != orders.end())
            return known->second;
        std::vector<FontGlyph>& order = orders[sorted];
        order = glyphs;
        for (size_t i = 0; i + codes.size() <= layer.shown.size(); ++i) {
            std::vector<std::pair<int, quint16>> window;
            for (size_t m = i; m < layer.shown.size() && window.size() < codes.size(); ++m) {
                const std::pair<int, quint16> code { layer.shown[m].font, layer.shown[m].code };
                if (m > i && between.count(code) && !std::binary_search(sorted.begin(), sorted.end(), code))
                    continue;
                window.push_back(code);
            }
            std::vector<std::pair<int, quint16>> sortedWindow = window;
            std::sort(sortedWindow.begin(), sortedWindow.end());
            if (sortedWindow != sorted)
                continue;
            std::stable_sort(order.begin(), order.end(), [&](const FontGlyph& a, const FontGlyph& b) {
                return std::find(window.begin(), window.end(), layer.codeOf[a])
                    < std::find(window.begin(), window.end(), layer.codeOf[b]);
            });
            break;
        }
        return order;
    };
    for (const Unit& unit : units) {
        const QList<uint> letters = unit.rest.toUcs4();
        if (unit.unknown.size() > 1 && letters.size() == qsizetype(unit.unknown.size())) {
            const std::vector<FontGlyph> order = drawnOrder(unit.unknown, unit.known);
            for (size_t i = 0; i < order.size(); ++i) {
                QString& text = learnt[order[i]];
                if (text.isEmpty())
                    text = QString::fromUcs4(reinterpret_cast<const char32_t*>(&letters[qsizetype(i)]), 1);
                widen(order[i], unit.advance);
            }
            continue;
        }
        std::optional<FontGlyph> carrier;
        for (const FontGlyph& g : unit.unknown) {
            if (textsOf[g].size() == 1 && (!carrier || (!advances(g) && advances(*carrier))))
                carrier = g;
        }
        if (!carrier) {
            for (const FontGlyph& g : unit.unknown) {
                if (!carrier && advances(g))
                    carrier = g;
            }
        }
        if (!carrier)
            carrier = unit.unknown.front();
        if (learnt[*carrier].isEmpty())
            learnt[*carrier] = unit.rest;
        for (const FontGlyph& g : unit.unknown) {
            if (!(g == *carrier))
                learnt.emplace(g, QString());
        }
        widen(*carrier, unit.advance);
    }
    for (const auto& [glyph, text] : learnt) {
        auto c = layer.codeOf.find(glyph);
        if (c == layer.codeOf.end() || !layer.lacking.count(c->second) || text.isEmpty())
            continue;
        layer.fontMaps[c->second.first].texts[c->second.second] = text;
    }
    // Every glyph of a unit spans the unit, whichever of them the page draws last: a reader sets
    // the span's letters out from the first glyph to the end of the last.
    for (const Cluster& cluster : clusters) {
        if (cluster.glyphs.size() > 1) {
            for (const FontGlyph& g : cluster.glyphs)
                widths[g] = std::max(widths[g], cluster.advance);
        }
    }
    for (const auto& [glyph, width] : widths) {
        if (auto c = layer.codeOf.find(glyph); c != layer.codeOf.end())
            layer.widened[c->second.first][c->second.second] = qRound(width);
    }
    return clusters;
}

void spanClusters(TextLayer& layer, const std::vector<Cluster>& clusters)
{
    // Where glyphs stand for letters that are not each their own, readers that take marked text
    // take the cluster's letters from an /ActualText span over its glyphs. Poppler and pdfium both
    // set a span's letters out as they stand on the page and read them back as they read glyphs,
    // so right-to-left letters are given from the left end, like the glyphs' places.
    std::map<std::pair<int, std::vector<quint16>>, QString> spanTexts;
    size_t longest = 0;
    for (const Cluster& cluster : clusters) {
        std::vector<quint16> codes;
        int font = -1;
        for (const FontGlyph& g : cluster.glyphs) {
            auto c = layer.codeOf.find(g);
            if (c == layer.codeOf.end() || (font >= 0 && c->second.first != font)) {
                codes.clear();
                break;
            }
            font = c->second.first;
            codes.push_back(c->second.second);
        }
        const QString text = cluster.text.normalized(QString::NormalizationForm_C);
        if (codes.empty() || (codes.size() < 2 && text.toUcs4().size() < 2))
            continue;
        std::sort(codes.begin(), codes.end());
        longest = std::max(longest, codes.size());
        spanTexts.emplace(std::pair { font, codes }, inReadingPlaces(text));
    }
    for (size_t i = 0; i < layer.shown.size();) {
        size_t took = 0;
        for (size_t k = std::min(longest, layer.shown.size() - i); k > 0 && took == 0; --k) {
            std::vector<quint16> codes;
            bool together = true;
            for (size_t m = i; m < i + k; ++m) {
                together = together && layer.shown[m].content == layer.shown[i].content
                    && layer.shown[m].textObject == layer.shown[i].textObject
                    && layer.shown[m].font == layer.shown[i].font;
                codes.push_back(layer.shown[m].code);
            }
            std::sort(codes.begin(), codes.end());
            auto it = together ? spanTexts.find({ layer.shown[i].font, codes }) : spanTexts.end();
            if (it == spanTexts.end())
                continue;
            layer.inserts[layer.shown[i].content].emplace_back(
                layer.shown[i].from, "/Span << /ActualText <FEFF" + utf16Hex(it->second) + "> >> BDC ");
            layer.inserts[layer.shown[i].content].emplace_back(layer.shown[i + k - 1].to, QByteArray(" EMC"));
            took = k;
        }
        i += std::max<size_t>(took, 1);
    }
}

} // namespace tavlo::pdf::unicode
