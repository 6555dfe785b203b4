#include "tavlo/services/pdf_to_unicode_passes.h"

#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace tavlo::pdf::unicode {

void orderRunsLogically(TextLayer& layer, const std::vector<Drawn>& drawn)
{
    // The writer draws a line's runs from left to right. MuPDF reads a line's runs in the order the
    // page shows them and reorders only what it takes for one right-to-left run, so a line holding
    // runs of both directions is shown run by run in its logical order; each run is placed on its
    // own, so the picture stays as it was.
    std::map<std::tuple<int, qint64, qint64>, std::pair<int, qsizetype>> logical; // page, spot: text, char
    // The same by glyph too: a mark that steers the layout is drawn at the spot of a sign beside it.
    std::map<std::tuple<int, qint64, qint64, int, quint32>, std::pair<int, qsizetype>> logicalGlyphs;
    for (size_t d = 0; d < drawn.size(); ++d) {
        const Drawn& text = drawn[d];
        if (!text.layout || text.page < 0 || size_t(text.page) >= layer.pages.size())
            continue;
        const QString chars = text.layout->text();
        // Figures and Latin laid right to left order their runs so too, Arabic letters or not.
        const bool rightToLeft = text.layout->textOption().textDirection() == Qt::RightToLeft
            || std::any_of(chars.begin(), chars.end(),
                [](QChar c) { return c.direction() == QChar::DirR || c.direction() == QChar::DirAL; });
        for (qsizetype i = 0; rightToLeft && i < chars.size(); ++i) {
            for (const QGlyphRun& run : text.layout->glyphRuns(int(i), 1)) {
                const int face = faceIndex(layer.faces, run.rawFont());
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                for (qsizetype k = 0; k < positions.size(); ++k) {
                    const QPointF at = text.origin + positions[k];
                    const qint64 x = qRound64(at.x() * 64);
                    const qint64 y = qRound64(at.y() * 64);
                    logical.try_emplace({ text.page, x, y }, int(d), i);
                    if (k < glyphs.size())
                        logicalGlyphs.try_emplace({ text.page, x, y, face, glyphs[k] }, int(d), i);
                }
            }
        }
    }
    struct Placed {
        const TextBlock* block;
        int drawn = -1;
        qsizetype first = std::numeric_limits<qsizetype>::max(); // of its letters, signs and figures
        bool latin = false; // it holds left-to-right letters
        double left = std::numeric_limits<double>::max();
        double y = 0;
    };
    std::map<std::pair<int, int>, Placed> placed; // content, text object
    for (const TextBlock& b : layer.blocks)
        placed[{ b.content, b.textObject }].block = &b;
    for (const StreamGlyph& g : layer.shown) {
        auto p = placed.find({ g.content, g.textObject });
        if (p == placed.end() || p->second.drawn == -2)
            continue;
        std::optional<std::pair<int, qsizetype>> found;
        const auto glyph = layer.glyphOf.find({ g.font, g.code });
        for (int pass = glyph != layer.glyphOf.end() ? 0 : 1; pass < 2 && !found; ++pass) {
            for (qint64 dx = -1; dx <= 1 && !found; ++dx) {
                for (qint64 dy = -1; dy <= 1 && !found; ++dy) {
                    const qint64 x = qRound64(g.at.x() * 64) + dx;
                    const qint64 y = qRound64(g.at.y() * 64) + dy;
                    if (pass == 0) {
                        auto it
                            = logicalGlyphs.find({ g.page, x, y, glyph->second.font, glyph->second.glyph });
                        if (it != logicalGlyphs.end())
                            found = it->second;
                    } else if (auto it = logical.find({ g.page, x, y }); it != logical.end()) {
                        found = it->second;
                    }
                }
            }
        }
        Placed& at = p->second;
        if (!found
            || (at.drawn >= 0
                && (at.drawn != found->first || std::abs(at.y - g.at.y()) > positionTolerance))) {
            at.drawn = -2; // not one laid run
            continue;
        }
        at.drawn = found->first;
        at.y = g.at.y();
        at.left = std::min(at.left, g.at.x());
        const QChar c = drawn[size_t(found->first)].layout->text()[found->second];
        if (!c.isSpace() && c.category() != QChar::Other_Format) {
            at.first = std::min(at.first, found->second);
            at.latin = at.latin || c.direction() == QChar::DirL;
        }
    }
    std::map<int, std::vector<std::vector<const Placed*>>> runs; // content: blocks shown together
    std::map<int, QByteArray> streams;
    for (auto it = placed.begin(); it != placed.end(); ++it) {
        const Placed& b = it->second;
        if (b.drawn < 0)
            continue;
        std::vector<std::vector<const Placed*>>& list = runs[b.block->content];
        const QByteArray& data
            = streams.try_emplace(b.block->content, layer.objects.stream(b.block->content)).first->second;
        const Placed* last = list.empty() ? nullptr : list.back().back();
        const bool together = last && last->drawn == b.drawn && std::abs(last->y - b.y) <= positionTolerance
            && data.mid(last->block->to, b.block->from - last->block->to).trimmed().isEmpty();
        if (together)
            list.back().push_back(&b);
        else
            list.push_back({ &b });
    }
    for (auto& [content, list] : runs) {
        qsizetype kept = 0;
        for (std::vector<const Placed*>& run : list) {
            // A run of spaces alone goes with the run on its right: MuPDF starts a new line at a
            // space shown elsewhere. Before left-to-right letters, after figures and Arabic. One at
            // the line's right end follows the run on its left, which it ends: shown last, it
            // leaves that run and the next one of the line without a space between them.
            std::map<const Placed*, std::pair<qsizetype, int>> key;
            constexpr qsizetype none = std::numeric_limits<qsizetype>::max();
            for (const Placed* b : run) {
                const Placed* right = nullptr;
                const Placed* left = nullptr;
                for (const Placed* other : run) {
                    if (b->first != none || other == b || other->first == none)
                        continue;
                    if (other->left >= b->left && (!right || other->left < right->left))
                        right = other;
                    if (other->left < b->left && (!left || other->left > left->left))
                        left = other;
                }
                if (right)
                    key[b] = { right->first, right->latin ? -1 : 1 };
                else if (left && b->first == none)
                    key[b] = { left->first, 1 };
                else
                    key[b] = { b->first, 0 };
            }
            std::vector<const Placed*> ordered = run;
            std::stable_sort(ordered.begin(), ordered.end(),
                [&](const Placed* a, const Placed* b) { return key[a] < key[b]; });
            if (ordered == run)
                continue;
            std::vector<std::pair<qsizetype, qsizetype>>& into = layer.pieces[content];
            into.emplace_back(kept, run.front()->block->from);
            for (const Placed* b : ordered)
                into.emplace_back(b->block->from, b->block->to);
            kept = run.back()->block->to;
        }
        if (layer.pieces.count(content))
            layer.pieces[content].emplace_back(kept, streams[content].size() + 1);
    }
}

StreamPlace TextLayer::place(int content, qsizetype at)
{
    const std::vector<std::pair<qsizetype, qsizetype>>& spans = pieces[content];
    for (size_t k = 0; k < spans.size(); ++k) {
        if (at >= spans[k].first && at < spans[k].second)
            return std::pair(k, at);
    }
    return std::pair(size_t(0), at);
}

LaidLines laidLines(const TextLayer& layer, const std::vector<Drawn>& drawn)
{
    LaidLines out;
    std::map<std::tuple<int, qint64, qint64>, size_t> lineAt; // page, spot: laid line
    auto steering = [](QChar c) { return c == QChar(0x200E) || c == QChar(0x200F); };
    for (const Drawn& text : drawn) {
        if (!text.layout || text.page < 0 || size_t(text.page) >= layer.pages.size())
            continue;
        const QString chars = text.layout->text();
        for (int k = 0; k < text.layout->lineCount(); ++k) {
            const QTextLine line = text.layout->lineAt(k);
            std::vector<std::tuple<qint64, qint64, QChar>> places; // x, order among equals, character
            QString logical;
            qint64 x = std::numeric_limits<qint64>::min();
            std::optional<double> baseline;
            for (int i = line.textStart(); i < line.textStart() + line.textLength() && i < chars.size();
                 ++i) {
                const QChar c = chars[i];
                for (const QGlyphRun& run : text.layout->glyphRuns(i, 1)) {
                    for (const QPointF& position : run.positions()) {
                        const QPointF at = text.origin + position;
                        lineAt.try_emplace(
                            { text.page, qRound64(at.x() * 64), qRound64(at.y() * 64) }, out.lines.size());
                    }
                    if (!run.positions().isEmpty()) {
                        x = qRound64((text.origin.x() + run.positions().front().x()) * 64);
                        if (!baseline)
                            baseline = text.origin.y() + run.positions().front().y();
                    }
                }
                if (steering(c))
                    continue;
                logical += c;
                // Characters at one spot: right-to-left ones and what joins them from the right.
                const bool backwards = c.direction() == QChar::DirR || c.direction() == QChar::DirAL
                    || c.category() == QChar::Other_Format || c.category() == QChar::Mark_NonSpacing;
                places.emplace_back(x, backwards ? -i : i, c);
            }
            std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) {
                return std::pair(std::get<0>(a), std::get<1>(a)) < std::pair(std::get<0>(b), std::get<1>(b));
            });
            QString shown;
            for (const auto& place : places)
                shown += std::get<2>(place);
            out.lines.push_back({ text.page, baseline.value_or(text.origin.y() + line.y() + line.ascent()),
                logical.trimmed(), shown.trimmed() });
        }
    }
    for (const StreamGlyph& g : layer.shown) {
        std::optional<size_t> line;
        for (qint64 dx = -1; dx <= 1 && !line; ++dx) {
            for (qint64 dy = -1; dy <= 1 && !line; ++dy) {
                auto it = lineAt.find({ g.page, qRound64(g.at.x() * 64) + dx, qRound64(g.at.y() * 64) + dy });
                if (it != lineAt.end())
                    line = it->second;
            }
        }
        auto [known, fresh] = out.lineOf.try_emplace({ g.content, g.textObject }, line);
        if (!fresh && known->second != line)
            known->second = std::nullopt;
    }
    for (const TextBlock& b : layer.blocks) {
        auto it = out.lineOf.find({ b.content, b.textObject });
        if (it != out.lineOf.end() && it->second)
            out.blocks[*it->second].insert(&b);
    }
    return out;
}

void separateCells(TextLayer& layer, const LaidLines& laid)
{
    // MuPDF sets the cells of a row, laid lines on one baseline, side by side with nothing between
    // them ("1$12.99"). An invisible space after each cell but the last, in the order the stream
    // shows them, parts them; it is placed where the cell's pen stops and drawn in no place, and
    // ahead of the lines' spans, so that no span holds it.
    std::map<int, std::optional<WidthArray>> fontWidths;
    auto advance = [&](const StreamGlyph& g) -> std::optional<double> {
        auto [known, fresh] = fontWidths.try_emplace(g.font);
        if (fresh)
            known->second = readWidths(layer.objects.object(descendantOf(layer.objects, g.font)));
        auto w = layer.widened.find(g.font);
        if (w != layer.widened.end() && w->second.count(g.code))
            return w->second.at(g.code) / 1000.0 * g.size;
        if (!known->second || !known->second->widths.count(g.code))
            return std::nullopt;
        return known->second->widths.at(g.code).toDouble() / 1000.0 * g.size;
    };
    auto lineOf = [&](const StreamGlyph& g) {
        auto b = laid.lineOf.find({ g.content, g.textObject });
        return b != laid.lineOf.end() ? b->second : std::nullopt;
    };
    auto blank = [&](const StreamGlyph& g) {
        auto map = layer.fontMaps.find(g.font);
        auto text = map != layer.fontMaps.end() ? map->second.texts.find(g.code) : CodeTexts::iterator();
        return map == layer.fontMaps.end() || text == map->second.texts.end()
            || text->second.trimmed().isEmpty();
    };
    std::map<std::pair<int, int>, const TextBlock*> blockOf;
    for (const TextBlock& b : layer.blocks)
        blockOf[{ b.content, b.textObject }] = &b;
    std::vector<const StreamGlyph*> order;
    std::map<size_t, std::pair<double, double>> extent; // line: its glyphs' left and right
    std::map<int, size_t> contentAt; // content: where its glyphs start among those shown
    for (const StreamGlyph& g : layer.shown) {
        contentAt.try_emplace(g.content, order.size());
        order.push_back(&g);
        const std::optional<size_t> line = lineOf(g);
        if (!line || blank(g))
            continue;
        auto [e, fresh] = extent.try_emplace(*line, g.at.x(), g.at.x());
        e->second.first = std::min(e->second.first, g.at.x());
        e->second.second = std::max(e->second.second, g.at.x() + advance(g).value_or(0.0));
    }
    // Each content's glyphs in the order its stream is written, the contents as the page lists them.
    std::stable_sort(order.begin(), order.end(), [&](const StreamGlyph* a, const StreamGlyph* b) {
        if (a->content != b->content)
            return contentAt.at(a->content) < contentAt.at(b->content);
        return layer.place(a->content, a->from) < layer.place(b->content, b->from);
    });
    for (size_t k = 0; k + 1 < order.size(); ++k) {
        const StreamGlyph& last = *order[k];
        const StreamGlyph& next = *order[k + 1];
        const std::optional<size_t> from = lineOf(last);
        const std::optional<size_t> to = lineOf(next);
        auto block = blockOf.find({ next.content, next.textObject });
        const std::optional<double> width = advance(last);
        auto map = layer.fontMaps.find(last.font);
        if (!from || !to || *from == *to || last.content != next.content || last.page != next.page
            || std::abs(last.at.y() - next.at.y()) > 1.0 || block == blockOf.end() || !width
            || map == layer.fontMaps.end() || blank(last) || blank(next) || !last.ctm.isInvertible())
            continue;
        map->second.texts[0] = QStringLiteral(" ");
        // Between the two cells, where pdfium, which orders a line by its places, sets it too.
        const auto [leftOfLast, rightOfLast] = extent[*from];
        const auto [leftOfNext, rightOfNext] = extent[*to];
        const double x
            = leftOfNext >= rightOfLast ? (rightOfLast + leftOfNext) / 2 : (rightOfNext + leftOfLast) / 2;
        // The writer's text space runs down the page from the shown glyph's user space.
        const QPointF pen
            = last.ctm.inverted().map(QPointF(x, layer.heights[size_t(last.page)] - last.at.y()));
        layer.separators[next.content].emplace_back(block->second->from,
            "q BT 3 Tr /" + last.fontName.toLatin1() + ' ' + QByteArray::number(last.size) + " Tf 1 0 0 -1 "
                + QByteArray::number(pen.x(), 'f', 3) + ' ' + QByteArray::number(pen.y(), 'f', 3)
                + " Tm <0000> Tj ET Q\n");
    }
}

} // namespace tavlo::pdf::unicode
