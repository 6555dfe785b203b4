#include "tavlo/services/pdf_to_unicode_passes.h"

#include <QGlyphRun>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

namespace tavlo::pdf::unicode {

namespace {

constexpr char16_t rightToLeftMark = 0x200F;

bool rightToLeftLetter(QChar c)
{
    return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
}

// A sign or separator that poppler reads with the figures beside it, whichever way it was laid.
bool numberSign(QChar c)
{
    return !c.isSpace()
        && (c.direction() == QChar::DirET || c.direction() == QChar::DirES || c.direction() == QChar::DirCS);
}

} // namespace

std::vector<PopplerMark> popplerMarks(const QString& line)
{
    if (std::none_of(line.begin(), line.end(), rightToLeftLetter))
        return {};
    // The stretches the layout holds left to right between marks of that direction.
    static const QRegularExpression stretch(QStringLiteral(
        "[A-Za-z0-9](?:[^\\x{0590}-\\x{08FF}\\x{FB1D}-\\x{FDFF}\\x{FE70}-\\x{FEFF}]*[A-Za-z0-9])?"));
    std::map<qsizetype, PopplerMark> marks;
    std::vector<bool> inStretch(size_t(line.size()), false);
    for (auto it = stretch.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i)
            inStretch[size_t(i)] = true;
        // Its first character stands at its left end.
        PopplerMark& first
            = marks.try_emplace(m.capturedStart(), PopplerMark { m.capturedStart() }).first->second;
        const QString latin = m.captured();
        first.before = std::max<int>(1, int(std::count_if(latin.begin(), latin.end(), [](QChar c) {
            return c.direction() == QChar::DirL;
        })));
        PopplerMark& last
            = marks.try_emplace(m.capturedEnd() - 1, PopplerMark { m.capturedEnd() - 1 }).first->second;
        last.after = true;
    }
    if (marks.empty())
        return {};
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (!inStretch[size_t(i)] && numberSign(line[i]))
            marks[i] = { i, 1, true };
    }
    std::vector<PopplerMark> out;
    for (const auto& [at, m] : marks)
        out.push_back(m);
    return out;
}

// Poppler reads a page right to left when it holds more right-to-left letters than left-to-right
// ones, and then line by line from its glyphs' places: from the right, each stretch of Latin
// letters, figures and the signs it counts with figures, up to the next right-to-left letter,
// comes out as one left-to-right piece. So the space between an Arabic word and a Latin stretch to
// its right ("$12.99 دولار", "Coffee كولا") opens the piece and the two words meet, and a sign laid
// right to left beside figures ("$", "€", the ":" after a caption) goes into their piece on the
// wrong side; a page of such rows, mostly Latin, reads left to right, its rows' runs swapped. A
// right-to-left mark at each end of every stretch laid left to right, and on each side of such a
// sign, holds each piece to what was laid so; at a stretch's left end one for each of its Latin
// letters, so that a page laid right to left reads so. Each mark joins the text of the glyph at
// its end in a span written inline, which poppler reads over the glyph; pdfium reads the span
// named for it inside, MuPDF the glyphs.
void markRunsForPoppler(TextLayer& layer, const std::vector<Drawn>& drawn)
{
    // page, spot, face, glyph: the marks before and after it
    using Spot = std::tuple<int, qint64, qint64, int, quint32>;
    std::map<Spot, std::pair<int, bool>> marks;
    std::map<int, int> pageVotes; // page: its left-to-right letters less its right-to-left ones
    for (const Drawn& text : drawn) {
        if (!text.layout || text.page < 0 || size_t(text.page) >= layer.pages.size())
            continue;
        const QString chars = text.layout->text();
        for (QChar c : chars)
            pageVotes[text.page] += c.direction() == QChar::DirL ? 1 : rightToLeftLetter(c) ? -1 : 0;
        if (text.layout->textOption().textDirection() != Qt::RightToLeft)
            continue;
        for (int l = 0; l < text.layout->lineCount(); ++l) {
            const QTextLine line = text.layout->lineAt(l);
            for (const PopplerMark& m : popplerMarks(chars.mid(line.textStart(), line.textLength()))) {
                const QList<QGlyphRun> runs = text.layout->glyphRuns(int(line.textStart() + m.at), 1);
                if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1 || runs[0].positions().isEmpty())
                    continue;
                const QPointF at = text.origin + runs[0].positions()[0];
                auto& [before, after] = marks[{ text.page, qRound64(at.x() * 64), qRound64(at.y() * 64),
                    faceIndex(layer.faces, runs[0].rawFont()), runs[0].glyphIndexes()[0] }];
                pageVotes[text.page] -= std::max(0, m.before - before) + (m.after && !after);
                before = std::max(before, m.before);
                after = after || m.after;
            }
        }
    }
    // A page poppler reads left to right even so keeps its text as it is.
    for (auto it = marks.begin(); it != marks.end();)
        it = pageVotes[std::get<0>(it->first)] >= 0 ? marks.erase(it) : std::next(it);
    if (marks.empty())
        return;
    for (const StreamGlyph& g : layer.shown) {
        auto glyph = layer.glyphOf.find({ g.font, g.code });
        auto map = layer.fontMaps.find(g.font);
        if (glyph == layer.glyphOf.end() || map == layer.fontMaps.end())
            continue;
        std::optional<std::pair<int, bool>> found;
        for (qint64 dx = -1; dx <= 1 && !found; ++dx) {
            for (qint64 dy = -1; dy <= 1 && !found; ++dy) {
                auto it = marks.find({ g.page, qRound64(g.at.x() * 64) + dx, qRound64(g.at.y() * 64) + dy,
                    glyph->second.font, glyph->second.glyph });
                if (it != marks.end())
                    found = it->second;
            }
        }
        auto said = map->second.texts.find(g.code);
        if (!found || said == map->second.texts.end() || said->second.isEmpty())
            continue;
        const QByteArray before = utf16Hex(QString(found->first, QChar(rightToLeftMark)));
        const QByteArray after = found->second ? utf16Hex(QString(QChar(rightToLeftMark))) : QByteArray();
        std::vector<Insert>& list = layer.inserts[g.content];
        // The glyph's own span, of its cluster, takes the marks; else the glyph gets one.
        static const QByteArray own = "/Span << /ActualText <FEFF";
        auto span = std::find_if(list.begin(), list.end(),
            [&](const Insert& insert) { return insert.first == g.from && insert.second.startsWith(own); });
        if (span != list.end()) {
            const qsizetype close = span->second.indexOf('>', own.size());
            if (close < 0)
                continue;
            span->second.insert(close, after);
            span->second.insert(own.size(), before);
            continue;
        }
        list.insert(list.begin(), { g.from, own + before + utf16Hex(said->second) + after + "> >> BDC " });
        list.emplace_back(g.to, QByteArray(" EMC"));
    }
}

} // namespace tavlo::pdf::unicode
