/*
 * Fills a text layer from a PDF's bytes. A walk of the page tree gives the pages in order, then
 * each page gives its height, its fonts with their maps, and the glyphs and text blocks of its
 * content streams. The stream reader gathers operands until an operator uses them, and follows
 * matrices and font to say where a glyph lands. Glyphs and blocks keep byte offsets into the
 * decoded stream, so edits must be made against those same bytes.
 */
#include "tavlo/services/pdf_to_unicode_passes.h"

#include <QRegularExpression>

#include <optional>
#include <set>

namespace tavlo::pdf::unicode {

// Follows the stream's graphics and text state far enough to place each glyph code it shows.
void readPageStream(const QByteArray& content, int contentObject, int page, double pageHeight,
    const QHash<QString, int>& fonts, std::vector<StreamGlyph>& out, std::vector<TextBlock>& blocks)
{
    std::vector<qsizetype> opened; // where each saved state was saved
    // Set at a BT inside at least one q and ended by the Q that undoes that q: in "q BT ET q Q Q"
    // the depth is 1, the inner Q finds 2 open and passes, the last finds 1 and closes the block.
    std::optional<std::pair<TextBlock, size_t>> block; // and the depth it closes at
    bool texts = false; // more than one text object in the open block
    qsizetype hexAt = -1;
    int textObject = 0;
    QString fontName;
    double fontSize = 0.0;
    std::vector<double> numbers;
    QString name;
    QByteArray hex;
    QTransform ctm;
    std::vector<QTransform> saved;
    QTransform tm, tlm;
    int font = -1;
    const qsizetype n = content.size();
    auto isDelimiter = [](char c) {
        return QByteArrayView("()<>[]{}/%").contains(c) || c == ' ' || c == '\n' || c == '\r' || c == '\t'
            || c == '\f' || c == '\0';
    };
    auto matrix = [&]() {
        const size_t k = numbers.size();
        return k < 6 ? QTransform()
                     : QTransform(numbers[k - 6], numbers[k - 5], numbers[k - 4], numbers[k - 3],
                         numbers[k - 2], numbers[k - 1]);
    };
    for (qsizetype i = 0; i < n;) {
        const char c = content[i];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0') {
            ++i;
        } else if (c == '%') {
            while (i < n && content[i] != '\n' && content[i] != '\r')
                ++i;
        } else if (c == '/') {
            qsizetype j = i + 1;
            while (j < n && !isDelimiter(content[j]))
                ++j;
            name = QString::fromLatin1(content.mid(i + 1, j - i - 1));
            i = j;
        } else if (c == '<' && i + 1 < n && content[i + 1] == '<') {
            i += 2;
        } else if (c == '>' && i + 1 < n && content[i + 1] == '>') {
            i += 2;
        } else if (c == '<') {
            const qsizetype j = content.indexOf('>', i);
            if (j < 0)
                break;
            hexAt = i;
            hex = content.mid(i + 1, j - i - 1);
            hex.replace(' ', QByteArray()).replace('\n', QByteArray());
            i = j + 1;
        } else if (c == '(') {
            // Literal strings are passed over, not kept, so a Tj after one yields no glyph. A
            // backslash skips the byte after it: in "(a\)b)" the first ')' leaves the depth at 1
            // and the second closes the string.
            int depth = 0;
            for (; i < n; ++i) {
                if (content[i] == '\\')
                    ++i;
                else if (content[i] == '(')
                    ++depth;
                else if (content[i] == ')' && --depth == 0)
                    break;
            }
            ++i;
        } else if (c == '[' || c == ']' || c == '{' || c == '}') {
            ++i;
        } else if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
            qsizetype j = i + 1;
            while (j < n && !isDelimiter(content[j]))
                ++j;
            numbers.push_back(content.mid(i, j - i).toDouble());
            i = j;
        } else {
            qsizetype j = i + 1;
            while (j < n && !isDelimiter(content[j]))
                ++j;
            const QByteArray op = content.mid(i, j - i);
            i = j;
            if (op == "q") {
                saved.push_back(ctm);
                opened.push_back(i - op.size());
            } else if (op == "Q") {
                // Compared before the pop, while the q being undone still counts. The range kept
                // runs from that q through this Q, so its saves and restores balance.
                if (block && opened.size() == block->second) {
                    block->first.to = i;
                    if (!texts)
                        blocks.push_back(block->first);
                    block.reset();
                }
                if (!opened.empty())
                    opened.pop_back();
                if (!saved.empty()) {
                    ctm = saved.back();
                    saved.pop_back();
                }
            } else if (op == "cm") {
                // Qt multiplies row vectors, so the new matrix stands on the left and applies
                // before the one in force.
                ctm = matrix() * ctm;
            } else if (op == "BT") {
                ++textObject;
                if (block) {
                    texts = true;
                } else if (!opened.empty()) {
                    block = { { contentObject, textObject, opened.back(), -1 }, opened.size() };
                    texts = false;
                }
                tm = tlm = QTransform();
            } else if (op == "Tf") {
                font = fonts.value(name, -1);
                fontName = name;
                fontSize = numbers.empty() ? 0.0 : numbers.back();
            } else if (op == "Tm") {
                tm = tlm = matrix();
            } else if (op == "Td" && numbers.size() >= 2) {
                // Moves from the start of the line, not from the last glyph: after an unscaled Tm
                // to (100, 700), "10 -12 Td" gives (110, 688).
                tlm = QTransform::fromTranslate(numbers[numbers.size() - 2], numbers.back()) * tlm;
                tm = tlm;
            } else if (op == "Tj" && font >= 0 && hex.size() == 4) {
                // The writer shows one glyph at a time; a longer string would need the advances.
                const QPointF at = (tm * ctm).map(QPointF(0, 0));
                // Four hex digits make one two-byte code. The y is turned to run down from the
                // top: 800 on a page 842 high becomes 42.
                out.push_back(
                    { font, quint16(hex.toUShort(nullptr, 16)), page, QPointF(at.x(), pageHeight - at.y()),
                        ctm, fontName, fontSize, contentObject, textObject, hexAt, i });
            }
            // Operands belong to one operator. Without this the hex of an /ActualText before a BDC
            // could pass for the glyph of a later Tj.
            numbers.clear();
            hex.clear();
        }
    }
}

// False means that the file could not be read or that a page has no MediaBox of four numbers in
// its own dictionary; the layer may then be partly filled.
bool readTextLayer(const QByteArray& pdf, TextLayer& layer)
{
    PdfObjects& objects = layer.objects;
    if (!objects.read(pdf))
        return false;

    // The fonts with a map, and the pages in order with the fonts they name.
    const int root = PdfObjects::reference(QString::fromLatin1(objects.trailer()), QStringLiteral("Root"));
    const int pagesRoot = PdfObjects::reference(objects.dictionary(root), QStringLiteral("Pages"));
    std::vector<int>& pages = layer.pages;
    // Kids go in at the front, so the walk is depth first and keeps the page order: Kids [3 4],
    // with 3 holding [5 6], gives the pages 5, 6, 4.
    std::vector<int> pending { pagesRoot };
    std::set<int> visited;
    while (!pending.empty()) {
        const int node = pending.front();
        pending.erase(pending.begin());
        if (node < 0 || !visited.insert(node).second)
            continue;
        const QString dict = objects.dictionary(node);
        const QRegularExpressionMatch kids
            = QRegularExpression(QStringLiteral("/Kids\\s*\\[([^\\]]*)\\]")).match(dict);
        if (kids.hasMatch()) {
            const QList<int> refs = PdfObjects::references(kids.captured(1));
            pending.insert(pending.begin(), refs.begin(), refs.end());
        } else if (dict.contains(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b")))) {
            pages.push_back(node);
        }
    }
    for (size_t p = 0; p < pages.size(); ++p) {
        const QString page = objects.dictionary(pages[p]);
        const QStringList box = QRegularExpression(QStringLiteral("/MediaBox\\s*\\[([^\\]]*)\\]"))
                                    .match(page)
                                    .captured(1)
                                    .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (box.size() != 4)
            return false;
        // The fourth number is the top edge: "[0 0 595 842]" gives 842.
        const double height = box[3].toDouble();
        layer.heights.push_back(height);
        const int resources = PdfObjects::reference(page, QStringLiteral("Resources"));
        layer.resourceObjects.push_back(resources);
        const QString resourceDict = resources >= 0 ? objects.dictionary(resources) : page;
        QHash<QString, int> fonts;
        const QRegularExpressionMatch fontDict
            = QRegularExpression(QStringLiteral("/Font\\s*<<([^>]*)>>")).match(resourceDict);
        for (const QRegularExpressionMatch& m :
            QRegularExpression(QStringLiteral("/(\\S+)\\s+(\\d+)\\s+0\\s+R"))
                .globalMatch(fontDict.captured(1))) {
            const int font = m.captured(2).toInt();
            // Names belong to the page, so this comes before the check below: a font met on an
            // earlier page has its map already but may go by another name here.
            fonts.insert(m.captured(1), font);
            if (layer.fontMaps.count(font))
                continue;
            const int cmap = PdfObjects::reference(objects.dictionary(font), QStringLiteral("ToUnicode"));
            if (cmap >= 0)
                layer.fontMaps[font] = { cmap, readCMap(objects.stream(cmap)) };
        }
        QList<int> contents;
        const QRegularExpressionMatch array
            = QRegularExpression(QStringLiteral("/Contents\\s*\\[([^\\]]*)\\]")).match(page);
        contents = array.hasMatch() ? PdfObjects::references(array.captured(1))
                                    : QList<int> { PdfObjects::reference(page, QStringLiteral("Contents")) };
        // Each stream is read from a fresh state and numbers its text objects from 1, so it takes
        // the content object and the number together to identify one.
        for (int content : contents)
            readPageStream(
                objects.stream(content), content, int(p), height, fonts, layer.shown, layer.blocks);
    }
    return true;
}

} // namespace tavlo::pdf::unicode
