#include "tavlo/services/pdf_to_unicode.h"

#include <QCryptographicHash>
#include <QGlyphRun>
#include <QHash>
#include <QMap>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTransform>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <set>

namespace tavlo::pdf {

namespace {

// The writer places glyph origins on a grid of 1/64 point; the layout's are the same before that.
constexpr double positionTolerance = 1.5 / 64;

QByteArray inflate(const QByteArray& deflated)
{
    // qUncompress wants the inflated size up front; a guess too small is answered with nothing.
    for (quint64 guess = std::max<quint64>(quint64(deflated.size()) * 4, 4096); guess < (1u << 30);
         guess *= 4) {
        QByteArray framed(4, Qt::Uninitialized);
        qToBigEndian(quint32(guess), framed.data());
        framed += deflated;
        const QByteArray out = qUncompress(framed);
        if (!out.isEmpty())
            return out;
    }
    return {};
}

QByteArray deflate(const QByteArray& data)
{
    // qCompress frames a zlib stream with its size; the stream alone is what FlateDecode reads.
    return qCompress(data).mid(4);
}

bool isPresentationForm(char16_t c)
{
    return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// Joining forms and letter ligatures fold to their letters; a sign among the forms, the rial's,
// stays itself.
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

// The objects of a PDF as its cross-reference table places them.
class PdfObjects {
public:
    bool read(const QByteArray& pdf)
    {
        _pdf = &pdf;
        const qsizetype start = pdf.lastIndexOf("startxref");
        if (start < 0)
            return false;
        bool ok = false;
        _xref = pdf.mid(start + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
        if (!ok || _xref <= 0 || _xref >= pdf.size() || !pdf.mid(_xref).startsWith("xref"))
            return false;
        qsizetype at = pdf.indexOf('\n', _xref) + 1;
        while (at > 0 && at < pdf.size() && !pdf.mid(at).startsWith("trailer")) {
            const qsizetype eol = pdf.indexOf('\n', at);
            if (eol < 0)
                return false;
            const QList<QByteArray> head = pdf.mid(at, eol - at).trimmed().split(' ');
            if (head.size() != 2)
                return false;
            const int first = head[0].toInt();
            const int count = head[1].toInt();
            at = eol + 1;
            for (int i = 0; i < count; ++i, at += 20) {
                const QByteArray entry = pdf.mid(at, 20);
                if (entry.size() < 18)
                    return false;
                if (entry[17] == 'n')
                    _offsets[first + i] = entry.left(10).toLongLong();
            }
        }
        _trailer = pdf.mid(at, start - at);
        return !_offsets.isEmpty() && !_trailer.isEmpty();
    }

    const QMap<int, qsizetype>& offsets() const { return _offsets; }
    qsizetype xrefOffset() const { return _xref; }
    const QByteArray& trailer() const { return _trailer; }

    // The object's text from "N 0 obj" to its "endobj".
    QByteArray object(int number) const
    {
        const qsizetype at = _offsets.value(number, -1);
        if (at < 0)
            return {};
        const qsizetype end = _pdf->indexOf("endobj", at);
        return end < 0 ? QByteArray() : _pdf->mid(at, end + 6 - at);
    }

    // The object's dictionary text, before any stream.
    QString dictionary(int number) const
    {
        const QByteArray body = object(number);
        const qsizetype stream = body.indexOf("stream");
        return QString::fromLatin1(stream < 0 ? body : body.left(stream));
    }

    // The object's stream, decoded when it is deflated.
    QByteArray stream(int number) const
    {
        const QByteArray body = object(number);
        qsizetype at = body.indexOf("stream");
        if (at < 0)
            return {};
        const QString dict = QString::fromLatin1(body.left(at));
        at += 6;
        if (body.mid(at, 2) == "\r\n")
            at += 2;
        else if (body.mid(at, 1) == "\n")
            at += 1;
        qsizetype length = -1;
        const QRegularExpressionMatch indirect
            = QRegularExpression(QStringLiteral("/Length\\s+(\\d+)\\s+0\\s+R")).match(dict);
        if (indirect.hasMatch()) {
            const QRegularExpressionMatch value = QRegularExpression(QStringLiteral("obj\\s+(\\d+)"))
                                                      .match(dictionary(indirect.captured(1).toInt()));
            if (value.hasMatch())
                length = value.captured(1).toLongLong();
        } else {
            const QRegularExpressionMatch direct
                = QRegularExpression(QStringLiteral("/Length\\s+(\\d+)")).match(dict);
            if (direct.hasMatch())
                length = direct.captured(1).toLongLong();
        }
        if (length < 0 || at + length > body.size())
            return {};
        const QByteArray data = body.mid(at, length);
        return dict.contains(QLatin1String("/FlateDecode")) ? inflate(data) : data;
    }

    static int reference(const QString& dict, const QString& key)
    {
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("/%1\\s+(\\d+)\\s+0\\s+R").arg(key)).match(dict);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    static QList<int> references(const QString& text)
    {
        QList<int> out;
        for (const QRegularExpressionMatch& m :
            QRegularExpression(QStringLiteral("(\\d+)\\s+0\\s+R")).globalMatch(text))
            out << m.captured(1).toInt();
        return out;
    }

private:
    const QByteArray* _pdf = nullptr;
    QMap<int, qsizetype> _offsets;
    qsizetype _xref = 0;
    QByteArray _trailer;
};

// A font's map from glyph codes to text, as a ToUnicode CMap holds it.
using CodeTexts = std::map<quint16, QString>;

QString utf16FromHex(const QString& hex)
{
    QString out;
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
        out += QChar(char16_t(hex.mid(i, 4).toUShort(nullptr, 16)));
    return out;
}

QByteArray utf16Hex(const QString& text)
{
    QByteArray out;
    for (QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out;
}

CodeTexts readCMap(const QByteArray& cmap)
{
    CodeTexts out;
    const QString text = QString::fromLatin1(cmap);
    const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]*)>"));
    auto blocks = [&](const QString& name, auto each) {
        const QRegularExpression block(
            QStringLiteral("begin%1(.*?)end%1").arg(name), QRegularExpression::DotMatchesEverythingOption);
        for (const QRegularExpressionMatch& m : block.globalMatch(text)) {
            for (const QString& line : m.captured(1).split(QLatin1Char('\n'))) {
                QStringList values;
                for (const QRegularExpressionMatch& h : hex.globalMatch(line))
                    values << h.captured(1);
                if (values.size() >= 2)
                    each(values, line.contains(QLatin1Char('[')));
            }
        }
    };
    blocks(QStringLiteral("bfchar"),
        [&](const QStringList& v, bool) { out[quint16(v[0].toUShort(nullptr, 16))] = utf16FromHex(v[1]); });
    blocks(QStringLiteral("bfrange"), [&](const QStringList& v, bool array) {
        const uint from = v[0].toUInt(nullptr, 16);
        const uint to = v.size() > 1 ? v[1].toUInt(nullptr, 16) : from;
        if (v.size() < 3 || to < from)
            return;
        for (uint code = from; code <= to; ++code) {
            if (array) {
                if (qsizetype(code - from) + 2 < v.size())
                    out[quint16(code)] = utf16FromHex(v[qsizetype(code - from) + 2]);
                continue;
            }
            QString first = utf16FromHex(v[2]);
            if (!first.isEmpty())
                first.back() = QChar(char16_t(first.back().unicode() + (code - from)));
            out[quint16(code)] = first;
        }
    });
    return out;
}

QByteArray writeCMap(const CodeTexts& texts)
{
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<quint16, QString>> entries;
    for (const auto& [code, text] : texts) {
        if (!text.isEmpty())
            entries.emplace_back(code, text);
    }
    // A block holds at most a hundred entries.
    for (size_t at = 0; at < entries.size(); at += 100) {
        const size_t end = std::min(entries.size(), at + 100);
        out += QByteArray::number(qulonglong(end - at)) + " beginbfchar\n";
        for (size_t i = at; i < end; ++i) {
            out += '<' + QByteArray::number(entries[i].first, 16).rightJustified(4, '0').toUpper() + "> <"
                + utf16Hex(entries[i].second) + ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

// One glyph as the page stream draws it.
struct StreamGlyph {
    int font; // the font object
    quint16 code;
    int page;
    QPointF at; // page points, top left origin
    QTransform ctm; // user space to the page's, when it is shown
    QString fontName; // as the page's resources name it
    double size;
    int content; // the content stream object
    int textObject; // counted over the stream
    qsizetype from, to; // the operand and its operator, in the decoded stream
};

// A text object with the saved graphics state around it, "q ... BT ... ET ... Q": the writer draws
// each run of a line so, and such a block can be moved among its neighbours unchanged.
struct TextBlock {
    int content;
    int textObject;
    qsizetype from, to; // from its "q" to just past its "Q"
};

// Follows the stream's graphics and text state far enough to place each glyph code it shows.
void readPageStream(const QByteArray& content, int contentObject, int page, double pageHeight,
    const QHash<QString, int>& fonts, std::vector<StreamGlyph>& out, std::vector<TextBlock>& blocks)
{
    std::vector<qsizetype> opened; // where each saved state was saved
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
                tlm = QTransform::fromTranslate(numbers[numbers.size() - 2], numbers.back()) * tlm;
                tm = tlm;
            } else if (op == "Tj" && font >= 0 && hex.size() == 4) {
                // The writer shows one glyph at a time; a longer string would need the advances.
                const QPointF at = (tm * ctm).map(QPointF(0, 0));
                out.push_back(
                    { font, quint16(hex.toUShort(nullptr, 16)), page, QPointF(at.x(), pageHeight - at.y()),
                        ctm, fontName, fontSize, contentObject, textObject, hexAt, i });
            }
            numbers.clear();
            hex.clear();
        }
    }
}

// One glyph as a laid text places it.
struct LaidGlyph {
    QPointF at;
    int font; // into the list of faces met
    quint32 glyph;
    int drawn;
};

struct FontGlyph {
    int font;
    quint32 glyph;
    auto operator<=>(const FontGlyph&) const = default;
};

// One face at any size: a code of the PDF font is the same glyph in every size it is set in.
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

// Characters shaped together and the glyphs they became. Glyphs drawn at one spot belong to one
// unit: the font sets lam-alef as a lam and an alef of no advance over it.
struct Cluster {
    QString text;
    std::vector<FontGlyph> glyphs;
    double advance = 0.0; // of the unit, in thousandths of the em
};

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
    // The joiner and non-joiner go with the letters they stand between.
    const bool rightToLeft = text.size() > 1 && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.direction() == QChar::DirR || c.direction() == QChar::DirAL || c == QChar(0x200C)
            || c == QChar(0x200D);
    });
    if (!rightToLeft)
        return text;
    QString out = text;
    std::reverse(out.begin(), out.end());
    return out;
}

// A CIDFont's /W array: where it stands in the object and each code's advance.
struct WidthArray {
    qsizetype from = 0, to = 0; // "/W" to its closing bracket
    std::map<int, QByteArray> widths;
};

std::optional<WidthArray> readWidths(const QByteArray& object)
{
    const qsizetype key = object.indexOf("/W [");
    if (key < 0)
        return std::nullopt;
    qsizetype end = key + 3;
    for (int depth = 0; end < object.size(); ++end) {
        if (object[end] == '[')
            ++depth;
        else if (object[end] == ']' && --depth == 0)
            break;
    }
    if (end >= object.size())
        return std::nullopt;
    // Either "first [w w ...]" or "first last w".
    WidthArray out { key, end, {} };
    const QByteArray array = object.mid(key + 4, end - key - 4);
    QList<QByteArray> tokens
        = array.simplified().replace("[", " [ ").replace("]", " ] ").simplified().split(' ');
    for (qsizetype t = 0; t < tokens.size();) {
        const int first = tokens[t].toInt();
        if (t + 1 < tokens.size() && tokens[t + 1] == "[") {
            t += 2;
            for (int code = first; t < tokens.size() && tokens[t] != "]"; ++t, ++code)
                out.widths[code] = tokens[t];
            ++t;
        } else if (t + 2 < tokens.size()) {
            for (int code = first; code <= tokens[t + 1].toInt(); ++code)
                out.widths[code] = tokens[t + 2];
            t += 3;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// The CIDFont object with the given advances set in its /W array.
std::optional<QByteArray> withWidths(const QByteArray& object, const std::map<quint16, int>& codes)
{
    std::optional<WidthArray> read = readWidths(object);
    if (!read)
        return std::nullopt;
    std::map<int, QByteArray>& widths = read->widths;
    for (const auto& [code, width] : codes)
        widths[code] = QByteArray::number(width);
    QByteArray out = "/W [";
    int next = -2;
    for (const auto& [code, width] : widths) {
        if (code != next)
            out += (next >= 0 ? "] " : "") + QByteArray::number(code) + " [";
        else
            out += ' ';
        out += width;
        next = code + 1;
    }
    out += widths.empty() ? "]" : "] ]";
    return object.left(read->from) + out + object.mid(read->to + 1);
}

int descendantOf(const PdfObjects& objects, int font)
{
    return PdfObjects::references(QRegularExpression(QStringLiteral("/DescendantFonts\\s*\\[([^\\]]*)\\]"))
                                      .match(objects.dictionary(font))
                                      .captured(1))
        .value(0, -1);
}

// Six capitals drawn from the subset's own bytes: the same subset is named the same in every file.
QString subsetTag(const QByteArray& fontFile)
{
    const QByteArray digest = QCryptographicHash::hash(fontFile, QCryptographicHash::Sha1);
    QString tag;
    for (int i = 0; i < 6; ++i)
        tag += QChar(u'A' + quint8(digest[i]) % 26);
    return tag;
}

// pdfium's own reading of a line: the characters in the order they stand, cut into runs of
// right-to-left letters, of left-to-right letters and figures together, and of the rest; a line
// with right-to-left runs at least as many as the others takes its runs from the right, each
// right-to-left run (and each run of the rest met after one, until a left-to-right run) read
// backwards and mirrored. Figures vote with the Latin letters, so a row of amounts beside an
// Arabic name is read from the left; a left-to-right stretch of several runs inside right-to-left
// text ("Cola 330", "12.99") comes out with its runs swapped.
enum class PdfiumClass { Right, Left, Other };

PdfiumClass pdfiumClass(QChar c)
{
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

} // namespace

QByteArray PdfToUnicode::complete(const QByteArray& pdf, const std::vector<Drawn>& drawn)
{
    PdfObjects objects;
    if (!objects.read(pdf))
        return pdf;

    // The fonts with a map, and the pages in order with the fonts they name.
    struct FontMap {
        int cmapObject;
        CodeTexts texts;
    };
    std::map<int, FontMap> fontMaps;
    std::vector<StreamGlyph> shown;
    std::vector<TextBlock> blocks;
    const int root = PdfObjects::reference(QString::fromLatin1(objects.trailer()), QStringLiteral("Root"));
    const int pagesRoot = PdfObjects::reference(objects.dictionary(root), QStringLiteral("Pages"));
    std::vector<int> pages;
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
    std::vector<double> heights;
    std::vector<int> resourceObjects;
    for (size_t p = 0; p < pages.size(); ++p) {
        const QString page = objects.dictionary(pages[p]);
        const QStringList box = QRegularExpression(QStringLiteral("/MediaBox\\s*\\[([^\\]]*)\\]"))
                                    .match(page)
                                    .captured(1)
                                    .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (box.size() != 4)
            return pdf;
        const double height = box[3].toDouble();
        heights.push_back(height);
        const int resources = PdfObjects::reference(page, QStringLiteral("Resources"));
        resourceObjects.push_back(resources);
        const QString resourceDict = resources >= 0 ? objects.dictionary(resources) : page;
        QHash<QString, int> fonts;
        const QRegularExpressionMatch fontDict
            = QRegularExpression(QStringLiteral("/Font\\s*<<([^>]*)>>")).match(resourceDict);
        for (const QRegularExpressionMatch& m :
            QRegularExpression(QStringLiteral("/(\\S+)\\s+(\\d+)\\s+0\\s+R"))
                .globalMatch(fontDict.captured(1))) {
            const int font = m.captured(2).toInt();
            fonts.insert(m.captured(1), font);
            if (fontMaps.count(font))
                continue;
            const int cmap = PdfObjects::reference(objects.dictionary(font), QStringLiteral("ToUnicode"));
            if (cmap >= 0)
                fontMaps[font] = { cmap, readCMap(objects.stream(cmap)) };
        }
        QList<int> contents;
        const QRegularExpressionMatch array
            = QRegularExpression(QStringLiteral("/Contents\\s*\\[([^\\]]*)\\]")).match(page);
        contents = array.hasMatch() ? PdfObjects::references(array.captured(1))
                                    : QList<int> { PdfObjects::reference(page, QStringLiteral("Contents")) };
        for (int content : contents)
            readPageStream(objects.stream(content), content, int(p), height, fonts, shown, blocks);
    }

    // Which codes lack text, and the same glyphs as the laid texts place them.
    std::set<std::pair<int, quint16>> lacking;
    for (const StreamGlyph& g : shown) {
        auto it = fontMaps.find(g.font);
        if (it != fontMaps.end() && g.code != 0 && !it->second.texts.count(g.code))
            lacking.insert({ g.font, g.code });
    }
    for (auto& [font, map] : fontMaps) {
        for (auto& [code, text] : map.texts)
            text = foldPresentationForms(text);
    }

    std::vector<QRawFont> faces;
    std::vector<std::vector<LaidGlyph>> laid(pages.size());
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
    std::map<std::pair<int, quint16>, std::set<int>> drawnWith;
    for (const StreamGlyph& g : shown) {
        const std::vector<LaidGlyph>& page = laid[size_t(g.page)];
        auto it = std::lower_bound(page.begin(), page.end(), g.at.x() - positionTolerance,
            [](const LaidGlyph& a, double x) { return a.at.x() < x; });
        for (; it != page.end() && it->at.x() <= g.at.x() + positionTolerance; ++it) {
            if (std::abs(it->at.y() - g.at.y()) > positionTolerance)
                continue;
            ++votes[{ g.font, g.code }][{ it->font, it->glyph }];
            if (lacking.count({ g.font, g.code }))
                drawnWith[{ g.font, g.code }].insert(it->drawn);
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
    std::map<std::pair<int, quint16>, FontGlyph> glyphOf;
    std::map<FontGlyph, std::pair<int, quint16>> codeOf;
    for (const Vote& v : ranked) {
        if (glyphOf.count(v.code) || codeOf.count(v.glyph))
            continue;
        glyphOf[v.code] = v.glyph;
        codeOf[v.glyph] = v.code;
    }

    // The text the writer gave a glyph's code.
    auto knownText = [&](const FontGlyph& glyph) -> std::optional<QString> {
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
    };
    std::set<int> layouts;
    for (const auto& [code, with] : drawnWith)
        layouts.insert(with.begin(), with.end());
    std::map<FontGlyph, QString> learnt;
    std::vector<Cluster> clusters;
    for (int d : layouts) {
        for (Cluster& cluster : clustersOf(*drawn[size_t(d)].layout, faces)) {
            const bool needed
                = std::any_of(cluster.glyphs.begin(), cluster.glyphs.end(), [&](const FontGlyph& g) {
                      auto c = codeOf.find(g);
                      return c != codeOf.end() && lacking.count(c->second);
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
        double advance;
    };
    std::vector<Unit> units;
    for (const Cluster& cluster : clusters) {
        QString rest = cluster.text.normalized(QString::NormalizationForm_D);
        std::vector<FontGlyph> unknown;
        for (const FontGlyph& g : cluster.glyphs) {
            if (const std::optional<QString> known = knownText(g))
                rest = without(rest, known->normalized(QString::NormalizationForm_D));
            else
                unknown.push_back(g);
        }
        if (!unknown.empty() && !rest.isEmpty())
            units.push_back({ rest.normalized(QString::NormalizationForm_C), unknown, cluster.advance });
    }
    std::map<FontGlyph, std::set<QString>> textsOf;
    for (const Unit& unit : units) {
        for (const FontGlyph& g : unit.unknown)
            textsOf[g].insert(unit.rest);
    }
    auto advances = [&](const FontGlyph& g) {
        return faces[size_t(g.font)].advancesForGlyphIndexes(QList<quint32> { g.glyph }).value(0).x() > 0;
    };
    std::map<FontGlyph, double> widths;
    auto widen = [&](const FontGlyph& g, double advance) {
        if (!advances(g) && advance > 0)
            widths[g] = std::max(widths[g], advance);
    };
    // Glyphs in the order the page draws them next to each other, as given when it never does.
    std::map<std::vector<std::pair<int, quint16>>, std::vector<FontGlyph>> orders;
    auto drawnOrder = [&](std::vector<FontGlyph> glyphs) {
        std::vector<std::pair<int, quint16>> codes;
        for (const FontGlyph& g : glyphs) {
            auto c = codeOf.find(g);
            if (c == codeOf.end())
                return glyphs;
            codes.push_back(c->second);
        }
        std::vector<std::pair<int, quint16>> sorted = codes;
        std::sort(sorted.begin(), sorted.end());
        if (auto known = orders.find(sorted); known != orders.end())
            return known->second;
        std::vector<FontGlyph>& order = orders[sorted];
        order = glyphs;
        for (size_t i = 0; i + codes.size() <= shown.size(); ++i) {
            std::vector<std::pair<int, quint16>> window;
            for (size_t m = i; m < i + codes.size(); ++m)
                window.emplace_back(shown[m].font, shown[m].code);
            std::vector<std::pair<int, quint16>> sortedWindow = window;
            std::sort(sortedWindow.begin(), sortedWindow.end());
            if (sortedWindow != sorted)
                continue;
            std::stable_sort(order.begin(), order.end(), [&](const FontGlyph& a, const FontGlyph& b) {
                return std::find(window.begin(), window.end(), codeOf[a])
                    < std::find(window.begin(), window.end(), codeOf[b]);
            });
            break;
        }
        return order;
    };
    for (const Unit& unit : units) {
        const QList<uint> letters = unit.rest.toUcs4();
        if (unit.unknown.size() > 1 && letters.size() == qsizetype(unit.unknown.size())) {
            const std::vector<FontGlyph> order = drawnOrder(unit.unknown);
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
    std::map<int, std::map<quint16, int>> widened;
    for (const auto& [glyph, text] : learnt) {
        auto c = codeOf.find(glyph);
        if (c == codeOf.end() || !lacking.count(c->second) || text.isEmpty())
            continue;
        fontMaps[c->second.first].texts[c->second.second] = text;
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
        if (auto c = codeOf.find(glyph); c != codeOf.end())
            widened[c->second.first][c->second.second] = qRound(width);
    }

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
            auto c = codeOf.find(g);
            if (c == codeOf.end() || (font >= 0 && c->second.first != font)) {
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
    std::map<int, std::vector<std::pair<qsizetype, QByteArray>>> inserts;
    for (size_t i = 0; i < shown.size();) {
        size_t took = 0;
        for (size_t k = std::min(longest, shown.size() - i); k > 0 && took == 0; --k) {
            std::vector<quint16> codes;
            bool together = true;
            for (size_t m = i; m < i + k; ++m) {
                together = together && shown[m].content == shown[i].content
                    && shown[m].textObject == shown[i].textObject && shown[m].font == shown[i].font;
                codes.push_back(shown[m].code);
            }
            std::sort(codes.begin(), codes.end());
            auto it = together ? spanTexts.find({ shown[i].font, codes }) : spanTexts.end();
            if (it == spanTexts.end())
                continue;
            inserts[shown[i].content].emplace_back(
                shown[i].from, "/Span << /ActualText <FEFF" + utf16Hex(it->second) + "> >> BDC ");
            inserts[shown[i].content].emplace_back(shown[i + k - 1].to, QByteArray(" EMC"));
            took = k;
        }
        i += std::max<size_t>(took, 1);
    }

    // pdfium takes a page's lines to run down it when its text fills more of the page's height
    // than of its width, as a table of short cells does, and then reads a letter a line. An
    // invisible space across the width of the page's text, on its first line, tells it otherwise;
    // the other readers take it for the space it is.
    struct Extent {
        const StreamGlyph* first = nullptr;
        double left = std::numeric_limits<double>::max();
        double right = std::numeric_limits<double>::lowest();
    };
    std::vector<Extent> extents(pages.size());
    for (const StreamGlyph& g : shown) {
        Extent& e = extents[size_t(g.page)];
        if (!e.first)
            e.first = &g;
        e.left = std::min(e.left, g.at.x());
        e.right = std::max(e.right, g.at.x() + g.size);
    }
    for (size_t p = 0; p < pages.size(); ++p) {
        const auto [first, left, right] = extents[p];
        auto map = first ? fontMaps.find(first->font) : fontMaps.end();
        if (map == fontMaps.end() || first->size <= 0 || right <= left)
            continue;
        const std::optional<WidthArray> widths
            = readWidths(objects.object(descendantOf(objects, first->font)));
        const double notdef = widths && widths->widths.count(0) ? widths->widths.at(0).toDouble() : 0.0;
        if (notdef <= 0)
            continue;
        map->second.texts[0] = QStringLiteral(" ");
        const double scale = 100 * (right - left) / (notdef / 1000 * first->size);
        inserts[first->content].emplace_back(0,
            "q BT 3 Tr /" + first->fontName.toLatin1() + ' ' + QByteArray::number(first->size) + " Tf "
                + QByteArray::number(scale, 'f', 3) + " Tz 1 0 0 1 " + QByteArray::number(left, 'f', 3) + ' '
                + QByteArray::number(heights[p] - first->at.y(), 'f', 3) + " Tm <0000> Tj ET Q\n");
    }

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
    std::set<std::tuple<int, int, quint32, qint64, qint64>> blanks; // page, face, glyph, spot
    for (const Drawn& text : drawn) {
        if (!text.layout || text.page < 0 || size_t(text.page) >= pages.size())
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
            const std::tuple key { faceIndex(faces, runs[0].rawFont()), runs[0].glyphIndexes()[0],
                qRound64(at.x() * 64), qRound64(at.y() * 64) };
            if (blank) {
                blanks.insert(std::tuple_cat(std::tuple { text.page }, key));
                continue;
            }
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
    for (const auto& [font, map] : fontMaps) {
        if (objects.object(descendantOf(objects, font)).contains("/CIDToGIDMap /Identity"))
            recodable.insert(font);
    }
    std::map<int, int> nextCode;
    std::map<int, std::map<int, quint16>> aliasGlyphs; // font: new code, the code it draws as
    std::map<std::tuple<int, quint16, QString>, quint16> aliasOf;
    std::map<int, std::vector<std::pair<qsizetype, QByteArray>>> recoded; // content: hex digits
    std::map<int, std::map<QByteArray, QByteArray>> properties; // resources: name, dictionary
    for (const StreamGlyph& g : shown) {
        auto glyph = glyphOf.find({ g.font, g.code });
        auto map = fontMaps.find(g.font);
        if (glyph == glyphOf.end() || map == fontMaps.end() || !recodable.count(g.font))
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
            if (!nextCode.count(g.font)) {
                const std::optional<WidthArray> widths
                    = readWidths(objects.object(descendantOf(objects, g.font)));
                int past = map->second.texts.empty() ? 0 : map->second.texts.rbegin()->first + 1;
                if (widths && !widths->widths.empty())
                    past = std::max(past, widths->widths.rbegin()->first + 1);
                nextCode[g.font] = past;
            }
            if (nextCode[g.font] > 0xFFFF) {
                aliasOf.erase(alias);
                continue;
            }
            alias->second = quint16(nextCode[g.font]++);
            aliasGlyphs[g.font][alias->second] = g.code;
        }
        map->second.texts[alias->second] = spot->text;
        recoded[g.content].emplace_back(
            g.from + 1, QByteArray::number(alias->second, 16).rightJustified(4, '0'));
        if (spot->text.size() > 1) {
            inserts[g.content].emplace_back(
                g.from, "/Span << /ActualText <FEFF" + utf16Hex(inReadingPlaces(spot->text)) + "> >> BDC ");
            inserts[g.content].emplace_back(g.to, QByteArray(" EMC"));
        }
        const int resources = resourceObjects[size_t(g.page)];
        if (resources >= 0 && drawnAs.size() == 1 && spot->text.size() == 1
            && spot->text[0].mirroredChar() == drawnAs[0]) {
            const QByteArray name = "TvDrawn" + utf16Hex(drawnAs);
            properties[resources][name] = "<< /ActualText <FEFF" + utf16Hex(drawnAs) + "> >>";
            inserts[g.content].emplace_back(g.from, "/Span /" + name + " BDC ");
            inserts[g.content].emplace_back(g.to, QByteArray(" EMC"));
        }
    }
    // The non-joiner and a mark inside a word are drawn with the font's blank glyph, which the map
    // gives the tab, at the spot of a letter or figure beside them: MuPDF would read a space inside
    // the word. The blank glyph draws nothing, so it is shown as nothing; the letter before a
    // non-joiner says it.
    std::map<int, std::vector<qsizetype>> unshown; // content: where a glyph's string starts
    for (const StreamGlyph& g : shown) {
        auto glyph = glyphOf.find({ g.font, g.code });
        auto map = fontMaps.find(g.font);
        if (glyph == glyphOf.end() || map == fontMaps.end())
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
            unshown[g.content].push_back(g.from);
    }
    for (const auto& [font, aliases] : aliasGlyphs) {
        const std::optional<WidthArray> widths = readWidths(objects.object(descendantOf(objects, font)));
        for (const auto& [alias, code] : aliases) {
            auto w = widths ? widths->widths.find(code) : std::map<int, QByteArray>::const_iterator();
            if (widths && w != widths->widths.end() && !widened[font].count(alias))
                widened[font][alias]
                    = widened[font].count(code) ? widened[font][code] : qRound(w->second.toDouble());
        }
    }

    // The writer draws a line's runs from left to right. MuPDF reads a line's runs in the order the
    // page shows them and reorders only what it takes for one right-to-left run, so a line holding
    // runs of both directions is shown run by run in its logical order; each run is placed on its
    // own, so the picture stays as it was.
    std::map<std::tuple<int, qint64, qint64>, std::pair<int, qsizetype>> logical; // page, spot: text, char
    // The same by glyph too: a mark that steers the layout is drawn at the spot of a sign beside it.
    std::map<std::tuple<int, qint64, qint64, int, quint32>, std::pair<int, qsizetype>> logicalGlyphs;
    for (size_t d = 0; d < drawn.size(); ++d) {
        const Drawn& text = drawn[d];
        if (!text.layout || text.page < 0 || size_t(text.page) >= pages.size())
            continue;
        const QString chars = text.layout->text();
        // Figures and Latin laid right to left order their runs so too, Arabic letters or not.
        const bool rightToLeft = text.layout->textOption().textDirection() == Qt::RightToLeft
            || std::any_of(chars.begin(), chars.end(),
                [](QChar c) { return c.direction() == QChar::DirR || c.direction() == QChar::DirAL; });
        for (qsizetype i = 0; rightToLeft && i < chars.size(); ++i) {
            for (const QGlyphRun& run : text.layout->glyphRuns(int(i), 1)) {
                const int face = faceIndex(faces, run.rawFont());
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
    for (const TextBlock& b : blocks)
        placed[{ b.content, b.textObject }].block = &b;
    for (const StreamGlyph& g : shown) {
        auto p = placed.find({ g.content, g.textObject });
        if (p == placed.end() || p->second.drawn == -2)
            continue;
        std::optional<std::pair<int, qsizetype>> found;
        const auto glyph = glyphOf.find({ g.font, g.code });
        for (int pass = glyph != glyphOf.end() ? 0 : 1; pass < 2 && !found; ++pass) {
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
            = streams.try_emplace(b.block->content, objects.stream(b.block->content)).first->second;
        const Placed* last = list.empty() ? nullptr : list.back().back();
        const bool together = last && last->drawn == b.drawn && std::abs(last->y - b.y) <= positionTolerance
            && data.mid(last->block->to, b.block->from - last->block->to).trimmed().isEmpty();
        if (together)
            list.back().push_back(&b);
        else
            list.push_back({ &b });
    }
    // content: the stream's spans in the order shown, when a run moves
    std::map<int, std::vector<std::pair<qsizetype, qsizetype>>> pieces;
    for (auto& [content, list] : runs) {
        qsizetype kept = 0;
        for (std::vector<const Placed*>& run : list) {
            // A run of spaces alone goes with the run on its right: MuPDF starts a new line at a
            // space shown elsewhere. Before left-to-right letters, after figures and Arabic.
            std::map<const Placed*, std::pair<qsizetype, int>> key;
            for (const Placed* b : run) {
                const Placed* right = nullptr;
                for (const Placed* other : run) {
                    if (b->first == std::numeric_limits<qsizetype>::max() && other != b
                        && other->first != std::numeric_limits<qsizetype>::max() && other->left >= b->left
                        && (!right || other->left < right->left))
                        right = other;
                }
                key[b]
                    = right ? std::pair { right->first, right->latin ? -1 : 1 } : std::pair { b->first, 0 };
            }
            std::vector<const Placed*> ordered = run;
            std::stable_sort(ordered.begin(), ordered.end(),
                [&](const Placed* a, const Placed* b) { return key[a] < key[b]; });
            if (ordered == run)
                continue;
            std::vector<std::pair<qsizetype, qsizetype>>& into = pieces[content];
            into.emplace_back(kept, run.front()->block->from);
            for (const Placed* b : ordered)
                into.emplace_back(b->block->from, b->block->to);
            kept = run.back()->block->to;
        }
        if (pieces.count(content))
            pieces[content].emplace_back(kept, streams[content].size() + 1);
    }

    // pdfium orders a line's glyphs by their places and then its runs by a rule of its own, which
    // sets a left-to-right stretch of several runs inside right-to-left text backwards, and it
    // takes what a span says over what the glyphs say. So each laid line that holds right-to-left
    // letters, or that pdfium would read otherwise than laid, is one span: inline, for poppler, the
    // line's characters as they stand from left to right, which poppler orders as it orders glyphs;
    // inside it one named in the page's properties, which poppler leaves aside, with what pdfium
    // must be shown to read the laid text. The line's own spans, of its clusters and brackets, go.
    struct LaidLine {
        int page;
        double y; // the baseline
        QString text; // as laid, less the marks that only steer the layout
        QString shown; // from left to right
    };
    std::vector<LaidLine> laidLines;
    std::map<std::tuple<int, qint64, qint64>, size_t> lineAt; // page, spot: laid line
    auto steering = [](QChar c) { return c == QChar(0x200E) || c == QChar(0x200F); };
    for (const Drawn& text : drawn) {
        if (!text.layout || text.page < 0 || size_t(text.page) >= pages.size())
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
                            { text.page, qRound64(at.x() * 64), qRound64(at.y() * 64) }, laidLines.size());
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
            laidLines.push_back({ text.page, baseline.value_or(text.origin.y() + line.y() + line.ascent()),
                logical.trimmed(), shown.trimmed() });
        }
    }
    std::map<size_t, std::set<const TextBlock*>> lineBlocks;
    std::map<std::pair<int, int>, std::optional<size_t>> blockLine; // content, text object: its line
    for (const StreamGlyph& g : shown) {
        std::optional<size_t> line;
        for (qint64 dx = -1; dx <= 1 && !line; ++dx) {
            for (qint64 dy = -1; dy <= 1 && !line; ++dy) {
                auto it = lineAt.find({ g.page, qRound64(g.at.x() * 64) + dx, qRound64(g.at.y() * 64) + dy });
                if (it != lineAt.end())
                    line = it->second;
            }
        }
        auto [known, fresh] = blockLine.try_emplace({ g.content, g.textObject }, line);
        if (!fresh && known->second != line)
            known->second = std::nullopt;
    }
    for (const TextBlock& b : blocks) {
        auto it = blockLine.find({ b.content, b.textObject });
        if (it != blockLine.end() && it->second)
            lineBlocks[*it->second].insert(&b);
    }
    // Where a stream position lands in the stream as written: its span, then itself.
    auto rank = [&](int content, qsizetype at) {
        const std::vector<std::pair<qsizetype, qsizetype>>& spans = pieces[content];
        for (size_t k = 0; k < spans.size(); ++k) {
            if (at >= spans[k].first && at < spans[k].second)
                return std::pair(k, at);
        }
        return std::pair(size_t(0), at);
    };
    // MuPDF sets the cells of a row, laid lines on one baseline, side by side with nothing between
    // them ("1$12.99"). An invisible space after each cell but the last, in the order the stream
    // shows them, parts them; it is placed where the cell's pen stops and drawn in no place, and
    // ahead of the lines' spans, so that no span holds it.
    std::map<int, std::vector<std::pair<qsizetype, QByteArray>>> separators; // content: before a block
    {
        std::map<int, std::optional<WidthArray>> fontWidths;
        auto advance = [&](const StreamGlyph& g) -> std::optional<double> {
            auto [known, fresh] = fontWidths.try_emplace(g.font);
            if (fresh)
                known->second = readWidths(objects.object(descendantOf(objects, g.font)));
            auto w = widened.find(g.font);
            if (w != widened.end() && w->second.count(g.code))
                return w->second.at(g.code) / 1000.0 * g.size;
            if (!known->second || !known->second->widths.count(g.code))
                return std::nullopt;
            return known->second->widths.at(g.code).toDouble() / 1000.0 * g.size;
        };
        auto lineOf = [&](const StreamGlyph& g) {
            auto b = blockLine.find({ g.content, g.textObject });
            return b != blockLine.end() ? b->second : std::nullopt;
        };
        auto blank = [&](const StreamGlyph& g) {
            auto map = fontMaps.find(g.font);
            auto text = map != fontMaps.end() ? map->second.texts.find(g.code) : CodeTexts::iterator();
            return map == fontMaps.end() || text == map->second.texts.end()
                || text->second.trimmed().isEmpty();
        };
        std::map<std::pair<int, int>, const TextBlock*> blockOf;
        for (const TextBlock& b : blocks)
            blockOf[{ b.content, b.textObject }] = &b;
        std::vector<const StreamGlyph*> order;
        std::map<size_t, std::pair<double, double>> extent; // line: its glyphs' left and right
        std::map<int, size_t> contentAt; // content: where its glyphs start among those shown
        for (const StreamGlyph& g : shown) {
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
            return rank(a->content, a->from) < rank(b->content, b->from);
        });
        for (size_t k = 0; k + 1 < order.size(); ++k) {
            const StreamGlyph& last = *order[k];
            const StreamGlyph& next = *order[k + 1];
            const std::optional<size_t> from = lineOf(last);
            const std::optional<size_t> to = lineOf(next);
            auto block = blockOf.find({ next.content, next.textObject });
            const std::optional<double> width = advance(last);
            auto map = fontMaps.find(last.font);
            if (!from || !to || *from == *to || last.content != next.content || last.page != next.page
                || std::abs(last.at.y() - next.at.y()) > 1.0 || block == blockOf.end() || !width
                || map == fontMaps.end() || blank(last) || blank(next) || !last.ctm.isInvertible())
                continue;
            map->second.texts[0] = QStringLiteral(" ");
            // Between the two cells, where pdfium, which orders a line by its places, sets it too.
            const auto [leftOfLast, rightOfLast] = extent[*from];
            const auto [leftOfNext, rightOfNext] = extent[*to];
            const double x
                = leftOfNext >= rightOfLast ? (rightOfLast + leftOfNext) / 2 : (rightOfNext + leftOfLast) / 2;
            // The writer's text space runs down the page from the shown glyph's user space.
            const QPointF pen = last.ctm.inverted().map(QPointF(x, heights[size_t(last.page)] - last.at.y()));
            separators[next.content].emplace_back(block->second->from,
                "q BT 3 Tr /" + last.fontName.toLatin1() + ' ' + QByteArray::number(last.size)
                    + " Tf 1 0 0 -1 " + QByteArray::number(pen.x(), 'f', 3) + ' '
                    + QByteArray::number(pen.y(), 'f', 3) + " Tm <0000> Tj ET Q\n");
        }
    }
    std::map<int, std::vector<std::pair<qsizetype, QByteArray>>> closing; // content: after a position
    std::map<int, int> lineNames; // resources: names given
    for (const auto& [index, owned] : lineBlocks) {
        const LaidLine& line = laidLines[index];
        if (line.text.isEmpty() || owned.empty())
            continue;
        // pdfium reads a row's cells as one line, ordered by their places, so their runs vote
        // together; it takes each cell's span where it meets the cell's first glyph from the left.
        std::pair<int, int> votes;
        int cells = 0;
        for (const LaidLine& other : laidLines) {
            if (other.page == line.page && std::abs(other.y - line.y) < 1.0) {
                const auto [right, left] = pdfiumVotes(other.text);
                votes.first += right;
                votes.second += left;
                cells += !other.text.isEmpty();
            }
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
            if (!first || rank(content, b->from) < rank(content, first->from))
                first = b;
            if (!last || rank(content, b->to - 1) > rank(content, last->to - 1))
                last = b;
        }
        const int resources = resourceObjects[size_t(line.page)];
        if (!oneStream || resources < 0)
            continue;
        // Nothing else is shown between its first glyph and its last.
        const auto from = rank(content, first->from);
        const auto to = rank(content, last->to - 1);
        const bool alone = std::none_of(shown.begin(), shown.end(), [&](const StreamGlyph& g) {
            if (g.content != content)
                return false;
            const auto at = rank(content, g.from);
            auto b = blockLine.find({ g.content, g.textObject });
            return at > from && at < to && !(b != blockLine.end() && b->second == index);
        });
        if (!alone)
            continue;
        std::vector<std::pair<qsizetype, QByteArray>>& list = inserts[content];
        auto inside = [&](const std::pair<qsizetype, QByteArray>& insert) {
            return std::any_of(owned.begin(), owned.end(),
                [&](const TextBlock* b) { return insert.first >= b->from && insert.first < b->to; });
        };
        // Poppler spreads a span's letters evenly over its glyphs, and so breaks a long line's words
        // where the letters are narrower than the glyphs: it reads a line of right-to-left letters
        // from its glyphs and the spans of its clusters.
        const bool letters = pdfiumVotes(line.text).first > 0;
        const QByteArray name = "TvLine" + QByteArray::number(++lineNames[resources]);
        properties[resources][name]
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
            for (const StreamGlyph& g : shown) {
                auto b = blockLine.find({ g.content, g.textObject });
                if (g.content != content || b == blockLine.end() || b->second != index)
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
            closing[content].emplace_back(last->to, QByteArray("\nEMC"));
        } else {
            // Poppler sets the cells of a right-to-left row apart from their captions when a cell
            // gives it its text: such a cell says nothing to it.
            const QByteArray popplerText
                = cells > 1 && rightToLeft ? QByteArray() : " /ActualText <FEFF" + utf16Hex(line.text) + '>';
            list.emplace_back(first->from, "/Span <<" + popplerText + " >> BDC /Span /" + name + " BDC\n");
            closing[content].emplace_back(last->to, QByteArray("\nEMC EMC"));
        }
    }

    for (auto& [content, list] : separators)
        inserts[content].insert(inserts[content].begin(), list.begin(), list.end());

    // The file again, with the maps and the marked pages replaced, the subsets named as subsets, and
    // the cross references counted anew.
    std::map<int, QByteArray> replaced;
    auto streamObject = [](int number, const QByteArray& data) {
        const QByteArray deflated = deflate(data);
        return QByteArray::number(number) + " 0 obj\n<< /Length " + QByteArray::number(deflated.size())
            + " /Filter /FlateDecode >>\nstream\n" + deflated + "\nendstream\nendobj\n";
    };
    std::set<int> contents;
    for (const auto& [content, list] : inserts)
        contents.insert(content);
    for (const auto& [content, list] : recoded)
        contents.insert(content);
    for (const auto& [content, list] : pieces)
        contents.insert(content);
    for (const auto& [content, list] : unshown)
        contents.insert(content);
    for (int content : contents) {
        QByteArray data = objects.stream(content);
        // The same number of digits: no offset moves.
        for (const auto& [at, hex] : recoded[content]) {
            if (data.mid(at - 1, 1) == "<" && data.mid(at + 4, 1) == ">")
                data.replace(at, 4, hex);
        }
        for (qsizetype at : unshown[content]) {
            if (data.mid(at, 1) == "<" && data.mid(at + 5, 1) == ">")
                data.replace(at, 6, "<>    ");
        }
        std::vector<std::pair<qsizetype, QByteArray>>& list = inserts[content];
        // Each span with the insertions that fall in it; the moved blocks each end a line.
        std::vector<std::pair<qsizetype, qsizetype>> spans = pieces[content];
        if (spans.empty())
            spans.emplace_back(0, data.size() + 1);
        std::stable_sort(
            list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QByteArray out;
        // A span's closing goes after what ends at its position, before what starts there.
        std::vector<std::pair<qsizetype, QByteArray>>& closers = closing[content];
        std::stable_sort(
            closers.begin(), closers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t k = 0; k < spans.size(); ++k) {
            const auto [from, to] = spans[k];
            qsizetype at = from;
            auto close = std::upper_bound(
                closers.begin(), closers.end(), from, [](qsizetype x, const auto& a) { return x < a.first; });
            auto closeUpTo = [&](qsizetype end) {
                for (; close != closers.end() && close->first <= end && close->first <= to; ++close) {
                    out += data.mid(at, close->first - at) + close->second;
                    at = close->first;
                }
            };
            for (auto it = std::lower_bound(
                     list.begin(), list.end(), from, [](const auto&a, qsizetype x) { return a.first < x; });
                 it != list.end() && it->first < to; ++it) {
                closeUpTo(it->first);
                out += data.mid(at, it->first - at) + it->second;
                at = it->first;
            }
            closeUpTo(to);
            out += data.mid(at, std::min(to, data.size()) - at);
            if (k + 1 < spans.size())
                out += '\n';
        }
        replaced[content] = streamObject(content, out);
    }
    for (const auto& [font, map] : fontMaps)
        replaced[map.cmapObject] = streamObject(map.cmapObject, writeCMap(map.texts));
    for (const auto& [font, codes] : widened) {
        const int descendant = descendantOf(objects, font);
        if (descendant < 0)
            continue;
        if (const std::optional<QByteArray> object = withWidths(objects.object(descendant), codes))
            replaced[descendant] = *object + '\n';
    }
    int nextObject = objects.offsets().lastKey() + 1;
    std::map<int, QByteArray> added;
    for (const auto& [font, aliases] : aliasGlyphs) {
        const int descendant = descendantOf(objects, font);
        const int last = aliases.rbegin()->first;
        QByteArray glyphs(2 * (last + 1), '\0');
        for (int code = 0; code <= last; ++code) {
            auto alias = aliases.find(code);
            const quint16 gid = alias != aliases.end() ? alias->second : quint16(code);
            qToBigEndian(gid, glyphs.data() + 2 * code);
        }
        const int number = nextObject++;
        added[number] = streamObject(number, glyphs);
        auto r = replaced.find(descendant);
        QByteArray body = r != replaced.end() ? r->second : objects.object(descendant) + '\n';
        body.replace("/CIDToGIDMap /Identity", "/CIDToGIDMap " + QByteArray::number(number) + " 0 R");
        replaced[descendant] = body;
    }
    for (const auto& [resources, named] : properties) {
        auto r = replaced.find(resources);
        QByteArray body = r != replaced.end() ? r->second : objects.object(resources) + '\n';
        const qsizetype open = body.indexOf("<<");
        if (open < 0 || body.contains("/Properties"))
            continue;
        QByteArray entries = "\n/Properties <<";
        for (const auto& [name, dict] : named)
            entries += " /" + name + ' ' + dict;
        body.insert(open + 2, entries + " >>");
        replaced[resources] = body;
    }
    for (const auto& [font, map] : fontMaps) {
        const int descendant = descendantOf(objects, font);
        const int descriptor
            = PdfObjects::reference(objects.dictionary(descendant), QStringLiteral("FontDescriptor"));
        const int file = PdfObjects::reference(objects.dictionary(descriptor), QStringLiteral("FontFile2"));
        if (descendant < 0 || descriptor < 0 || file < 0)
            continue;
        const QString tag = subsetTag(objects.stream(file));
        for (const auto& [number, key] : { std::pair { font, "BaseFont" },
                 std::pair { descendant, "BaseFont" }, std::pair { descriptor, "FontName" } }) {
            auto r = replaced.find(number);
            QString body
                = QString::fromLatin1(r != replaced.end() ? r->second : objects.object(number) + '\n');
            body.replace(QRegularExpression(QStringLiteral("/%1\\s*/([A-Z]{6}\\+)?").arg(QLatin1String(key))),
                QStringLiteral("/%1 /%2+").arg(QLatin1String(key), tag));
            replaced[number] = body.toLatin1();
        }
    }
    std::vector<std::pair<qsizetype, int>> order;
    for (auto it = objects.offsets().begin(); it != objects.offsets().end(); ++it)
        order.emplace_back(it.value(), it.key());
    std::sort(order.begin(), order.end());
    if (order.empty() || order.back().first >= objects.xrefOffset())
        return pdf;
    QByteArray out = pdf.left(order.front().first);
    std::map<int, qsizetype> at;
    for (size_t i = 0; i < order.size(); ++i) {
        const auto [offset, number] = order[i];
        const qsizetype end = i + 1 < order.size() ? order[i + 1].first : objects.xrefOffset();
        at[number] = out.size();
        auto r = replaced.find(number);
        out += r != replaced.end() ? r->second : pdf.mid(offset, end - offset);
    }
    for (const auto& [number, body] : added) {
        at[number] = out.size();
        out += body;
    }
    const int size = nextObject;
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
    for (int number = 1; number < size; ++number) {
        auto it = at.find(number);
        out += it == at.end()
            ? QByteArray("0000000000 65535 f \n")
            : QByteArray::number(qlonglong(it->second)).rightJustified(10, '0') + " 00000 n \n";
    }
    out += QString::fromLatin1(objects.trailer())
               .replace(
                   QRegularExpression(QStringLiteral("/Size\\s+\\d+")), QStringLiteral("/Size %1").arg(size))
               .toLatin1();
    out += "startxref\n" + QByteArray::number(qlonglong(xref)) + "\n%%EOF\n";
    return out;
}

} // namespace tavlo::pdf
