#include "tavlo/services/pdf_to_unicode_passes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavlo::pdf::unicode {

namespace {

QString reversedMirrored(const QString& run)
{
    QString out;
    for (auto it = run.rbegin(); it != run.rend(); ++it)
        out += it->mirroredChar();
    return out;
}

// Each run as pdfium sets it out, the runs taken in the order given: a right-to-left run, and the
// rest met after one, backwards and mirrored.
std::vector<QString> pdfiumTurned(const std::vector<std::pair<PdfiumClass, QString>>& runs, bool rightToLeft)
{
    std::vector<QString> out;
    bool backwards = rightToLeft;
    for (const auto& [kind, run] : runs) {
        if (kind == PdfiumClass::Right || (kind == PdfiumClass::Other && backwards)) {
            backwards = true;
            out.push_back(reversedMirrored(run));
        } else {
            backwards = backwards && kind != PdfiumClass::Left;
            out.push_back(run);
        }
    }
    return out;
}

} // namespace

PdfiumClass pdfiumClass(QChar c)
{
    // pdfium takes each half of a surrogate pair for a character of no direction.
    if (c.isSurrogate())
        return PdfiumClass::Other;
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirAN:
        return PdfiumClass::Left;
    case QChar::DirR:
    case QChar::DirAL:
        return PdfiumClass::Right;
    default:
        return PdfiumClass::Other;
    }
}

std::vector<std::pair<PdfiumClass, QString>> pdfiumRuns(const QString& text)
{
    std::vector<std::pair<PdfiumClass, QString>> out;
    for (QChar c : text) {
        const PdfiumClass kind = pdfiumClass(c);
        if (out.empty() || out.back().first != kind)
            out.emplace_back(kind, QString());
        out.back().second += c;
    }
    return out;
}

// Counts the runs that decide pdfium's direction of a line: right-to-left, left-to-right.
std::pair<int, int> pdfiumVotes(const QString& text)
{
    std::pair<int, int> out;
    for (const auto& [kind, run] : pdfiumRuns(text)) {
        out.first += kind == PdfiumClass::Right;
        out.second += kind == PdfiumClass::Left;
    }
    return out;
}

// The text pdfium reads from `shown`, standing in a line of the given direction.
QString pdfiumReading(const QString& shown, bool rightToLeft)
{
    std::vector<std::pair<PdfiumClass, QString>> runs = pdfiumRuns(shown);
    if (rightToLeft)
        std::reverse(runs.begin(), runs.end());
    QString out;
    for (const QString& run : pdfiumTurned(runs, rightToLeft))
        out += run;
    return out;
}

// What to show pdfium so that it reads `text`: the inverse of its reading. Each run keeps its
// kind, so pdfium cuts the answer into the same runs.
QString forPdfium(const QString& text, bool rightToLeft)
{
    std::vector<QString> runs = pdfiumTurned(pdfiumRuns(text), rightToLeft);
    if (rightToLeft)
        std::reverse(runs.begin(), runs.end());
    QString out;
    for (const QString& run : runs)
        out += run;
    return out;
}

std::vector<std::set<int>> pdfiumLines(const TextLayer& layer, const LaidLines& laid)
{
    std::vector<std::set<int>> out(laid.lines.size());
    int line = -1;
    const StreamGlyph* last = nullptr;
    for (const StreamGlyph& g : layer.shown) {
        if (!last || last->page != g.page || last->content != g.content
            || std::abs(last->at.y() - g.at.y()) > 1.0)
            ++line;
        last = &g;
        auto it = laid.lineOf.find({ g.content, g.textObject });
        if (it != laid.lineOf.end() && it->second && *it->second < out.size())
            out[*it->second].insert(line);
    }
    return out;
}

void spanPageWidth(TextLayer& layer)
{
    // pdfium takes a page's lines to run down it when its text fills more of the page's height
    // than of its width, as a table of short cells does, and then reads a letter a line. An
    // invisible space across the width of the page's text, on its first line, tells it otherwise;
    // the other readers take it for the space it is.
    struct Extent {
        const StreamGlyph* first = nullptr;
        double left = std::numeric_limits<double>::max();
        double right = std::numeric_limits<double>::lowest();
    };
    std::vector<Extent> extents(layer.pages.size());
    for (const StreamGlyph& g : layer.shown) {
        Extent& e = extents[size_t(g.page)];
        if (!e.first)
            e.first = &g;
        e.left = std::min(e.left, g.at.x());
        e.right = std::max(e.right, g.at.x() + g.size);
    }
    for (size_t p = 0; p < layer.pages.size(); ++p) {
        const auto [first, left, right] = extents[p];
        auto map = first ? layer.fontMaps.find(first->font) : layer.fontMaps.end();
        if (map == layer.fontMaps.end() || first->size <= 0 || right <= left)
            continue;
        const std::optional<WidthArray> widths
            = readWidths(layer.objects.object(descendantOf(layer.objects, first->font)));
        const double notdef = widths && widths->widths.count(0) ? widths->widths.at(0).toDouble() : 0.0;
        if (notdef <= 0)
            continue;
        map->second.texts[0] = QStringLiteral(" ");
        const double scale = 100 * (right - left) / (notdef / 1000 * first->size);
        layer.inserts[first->content].emplace_back(0,
            "q BT 3 Tr /" + first->fontName.toLatin1() + ' ' + QByteArray::number(first->size) + " Tf "
                + QByteArray::number(scale, 'f', 3) + " Tz 1 0 0 1 " + QByteArray::number(left, 'f', 3) + ' '
                + QByteArray::number(layer.heights[p] - first->at.y(), 'f', 3) + " Tm <0000> Tj ET Q\n");
    }
}

// pdfium orders a line's glyphs by their places and then its runs by a rule of its own, which
// sets a left-to-right stretch of several runs inside right-to-left text backwards, and it
// takes what a span says over what the glyphs say. So each laid line that holds right-to-left
// letters, or that pdfium would read otherwise than laid, is one span: inline, for poppler, the
// line's characters as they stand from left to right, which poppler orders as it orders glyphs;
// inside it one named in the page's properties, which poppler leaves aside, with what pdfium
// must be shown to read the laid text. The line's own spans, of its clusters and brackets, go.
void spanPdfiumLines(TextLayer& layer, const LaidLines& laid)
{
    std::map<int, int> lineNames; // resources: names given
    std::vector<std::set<int>> groups = pdfiumLines(layer, laid);
    for (const auto& [index, owned] : laid.blocks) {
        const LaidLine& line = laid.lines[index];
        if (line.text.isEmpty() || owned.empty())
            continue;
        // pdfium reads the cells of a row that the stream shows one after the other as one line,
        // ordered by their places, so their runs vote together; it takes each cell's span where it
        // meets the cell's first glyph from the left. A cell shown after another line of a
        // wrapped cell starts a line of its own.
        std::pair<int, int> votes;
        int cells = 0;
        const std::set<int>& readWith = groups[index];
        for (size_t o = 0; o < laid.lines.size(); ++o) {
            const LaidLine& other = laid.lines[o];
            if (other.page != line.page || std::abs(other.y - line.y) >= 1.0)
                continue;
            cells += !other.text.isEmpty();
            const std::set<int>& its = groups[o];
            if (std::none_of(its.begin(), its.end(), [&](int g) { return readWith.count(g) > 0; }))
                continue;
            const auto [right, left] = pdfiumVotes(other.text);
            votes.first += right;
            votes.second += left;
        }
        const bool rightToLeft = votes.first > 0 && votes.first >= votes.second;
        if (pdfiumVotes(line.text).first == 0 && pdfiumReading(line.shown, rightToLeft) == line.text)
            continue;
        const int content = (*owned.begin())->content;
        const TextBlock* first = nullptr;
        const TextBlock* last = nullptr;
        bool oneStream = true;
        for (const TextBlock* b : owned) {
            oneStream = oneStream && b->content == content;
            if (!first || layer.place(content, b->from) < layer.place(content, first->from))
                first = b;
            if (!last || layer.place(content, b->to - 1) > layer.place(content, last->to - 1))
                last = b;
        }
        const int resources = layer.resourceObjects[size_t(line.page)];
        if (!oneStream || resources < 0)
            continue;
        // Nothing else is shown between its first glyph and its last.
        const auto from = layer.place(content, first->from);
        const auto to = layer.place(content, last->to - 1);
        const bool alone = std::none_of(layer.shown.begin(), layer.shown.end(), [&](const StreamGlyph& g) {
            if (g.content != content)
                return false;
            const auto at = layer.place(content, g.from);
            auto b = laid.lineOf.find({ g.content, g.textObject });
            return at > from && at < to && !(b != laid.lineOf.end() && b->second == index);
        });
        if (!alone)
            continue;
        std::vector<std::pair<qsizetype, QByteArray>>& list = layer.inserts[content];
        auto inside = [&](const std::pair<qsizetype, QByteArray>& insert) {
            return std::any_of(owned.begin(), owned.end(),
                [&](const TextBlock* b) { return insert.first >= b->from && insert.first < b->to; });
        };
        // Poppler spreads a span's letters evenly over its glyphs, and so breaks a long line's words
        // where the letters are narrower than the glyphs: it reads a line of right-to-left letters
        // from its glyphs and the spans of its clusters.
        const bool letters = pdfiumVotes(line.text).first > 0;
        const QByteArray name = "TvLine" + QByteArray::number(++lineNames[resources]);
        layer.properties[resources][name]
            = "<< /ActualText <FEFF" + utf16Hex(forPdfium(line.text, rightToLeft)) + "> >>";
        if (letters && std::any_of(list.begin(), list.end(), inside)) {
            // pdfium takes a glyph for the next of a span only when it is marked as deep as the last
            // one, by the same span last: each glyph gets the line's span inside its cluster's, or
            // inside one that says nothing.
            std::set<qsizetype> opens, closes;
            for (const auto& [at, insert] : list) {
                if (inside({ at, insert }))
                    (insert.startsWith("/Span") ? opens : closes).insert(at);
            }
            bool covered = false;
            for (const StreamGlyph& g : layer.shown) {
                auto b = laid.lineOf.find({ g.content, g.textObject });
                if (g.content != content || b == laid.lineOf.end() || b->second != index)
                    continue;
                covered = covered || opens.count(g.from);
                if (covered) {
                    if (opens.count(g.from))
                        list.emplace_back(g.from, "/Span /" + name + " BDC ");
                    if (closes.count(g.to))
                        list.emplace_back(g.to, QByteArray(" EMC"));
                } else {
                    list.emplace_back(g.from, "/Span << >> BDC /Span /" + name + " BDC ");
                    list.emplace_back(g.to, QByteArray(" EMC EMC"));
                }
                covered = covered && !closes.count(g.to);
            }
            continue;
        }
        list.erase(std::remove_if(list.begin(), list.end(), inside), list.end());
        if (letters) {
            list.emplace_back(first->from, "/Span /" + name + " BDC\n");
            layer.closing[content].emplace_back(last->to, QByteArray("\nEMC"));
        } else {
            // Poppler sets the cells of a right-to-left row apart from their captions when a cell
            // gives it its text: such a cell says nothing to it.
            const QByteArray popplerText
                = cells > 1 && rightToLeft ? QByteArray() : " /ActualText <FEFF" + utf16Hex(line.text) + '>';
            list.emplace_back(first->from, "/Span <<" + popplerText + " >> BDC /Span /" + name + " BDC\n");
            layer.closing[content].emplace_back(last->to, QByteArray("\nEMC EMC"));
        }
    }
}

} // namespace tavlo::pdf::unicode
