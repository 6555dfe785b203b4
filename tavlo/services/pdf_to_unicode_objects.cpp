/*
 * Reads numbered objects out of a finished PDF held in memory and converts the two tables that
 * text extraction leans on, a font's code-to-text map and its advance widths, to and from their
 * written form. PdfObjects::read must succeed first, since it records the byte offsets that
 * object() looks up; dictionary() and stream() then cut their parts out of what object() returns.
 * Objects are searched as text with patterns, not parsed, so an absent one comes back empty and a
 * missing reference as -1, which callers can pass on without a check.
 */
#include "tavlo/services/pdf_to_unicode_passes.h"

#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>

namespace tavlo::pdf::unicode {

// Tries growing sizes: 10,000 bytes are tried at 40,000, then 160,000, and so on below 1 GiB.
// Corrupt data goes through every guess and ends empty, the same answer as for a stream that holds
// nothing.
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

bool PdfObjects::read(const QByteArray& pdf)
{
    // Only the address is kept, so the caller's bytes must outlive this object and stay unchanged.
    _pdf = &pdf;
    // A PDF updated by appending has several of these; the last one counts.
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0)
        return false;
    bool ok = false;
    _xref = pdf.mid(start + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    // Only a classic table passes here; a cross-reference stream starts with an object number and
    // is refused.
    if (!ok || _xref <= 0 || _xref >= pdf.size() || !pdf.mid(_xref).startsWith("xref"))
        return false;
    qsizetype at = pdf.indexOf('\n', _xref) + 1;
    while (at > 0 && at < pdf.size() && !pdf.mid(at).startsWith("trailer")) {
        const qsizetype eol = pdf.indexOf('\n', at);
        if (eol < 0)
            return false;
        // A subsection opens with its first object number and its entry count, "0 6" for objects 0
        // to 5.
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
            // An entry is ten digits of offset, a space, five of generation and a space, which
            // puts the in-use letter at index 17. Free entries get no offset, so object() answers
            // them with nothing.
            if (entry[17] == 'n')
                _offsets[first + i] = entry.left(10).toLongLong();
        }
    }
    _trailer = pdf.mid(at, start - at);
    return !_offsets.isEmpty() && !_trailer.isEmpty();
}

QByteArray PdfObjects::object(int number) const
{
    const qsizetype at = _offsets.value(number, -1);
    if (at < 0)
        return {};
    // The result runs from the "N 0 obj" header through the closing keyword, whose six letters the
    // 6 takes in.
    const qsizetype end = _pdf->indexOf("endobj", at);
    return end < 0 ? QByteArray() : _pdf->mid(at, end + 6 - at);
}

QString PdfObjects::dictionary(int number) const
{
    const QByteArray body = object(number);
    const qsizetype stream = body.indexOf("stream");
    // Latin-1 turns each byte into one character, so no byte is lost or merged whatever the object
    // holds.
    return QString::fromLatin1(stream < 0 ? body : body.left(stream));
}

QByteArray PdfObjects::stream(int number) const
{
    const QByteArray body = object(number);
    qsizetype at = body.indexOf("stream");
    if (at < 0)
        return {};
    const QString dict = QString::fromLatin1(body.left(at));
    at += 6;
    // The line end after the keyword is not data; left in, it would shift the compressed bytes and
    // break inflating.
    if (body.mid(at, 2) == "\r\n")
        at += 2;
    else if (body.mid(at, 1) == "\n")
        at += 1;
    qsizetype length = -1;
    // The indirect form has to be tried first: the direct pattern also matches "/Length 12 0 R"
    // and would take object number 12 for the length.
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
    // A length that is missing or runs past the object gives nothing rather than a cut stream.
    if (length < 0 || at + length > body.size())
        return {};
    const QByteArray data = body.mid(at, length);
    return dict.contains(QLatin1String("/FlateDecode")) ? inflate(data) : data;
}

int PdfObjects::reference(const QString& dict, const QString& key)
{
    // The whitespace demanded after the key keeps a short key from matching a longer one that
    // begins with it. The key goes into the pattern unescaped, so it must hold no pattern
    // characters.
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("/%1\\s+(\\d+)\\s+0\\s+R").arg(key)).match(dict);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QList<int> PdfObjects::references(const QString& text)
{
    QList<int> out;
    for (const QRegularExpressionMatch& m :
        QRegularExpression(QStringLiteral("(\\d+)\\s+0\\s+R")).globalMatch(text))
        out << m.captured(1).toInt();
    return out;
}

QString utf16FromHex(const QString& hex)
{
    QString out;
    // Each four digits are one UTF-16 unit, so D83DDE00 becomes a surrogate pair; fewer than four
    // left at the end are dropped.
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
        // The lazy match stops at the nearest end word; a greedy one would join separate blocks
        // and take the lines between them for entries.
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
    // Ranges are read after single entries, so a code named by both keeps the range's text.
    blocks(QStringLiteral("bfrange"), [&](const QStringList& v, bool array) {
        const uint from = v[0].toUInt(nullptr, 16);
        const uint to = v.size() > 1 ? v[1].toUInt(nullptr, 16) : from;
        if (v.size() < 3 || to < from)
            return;
        // The counter is wider than a code: a 16-bit one would wrap after FFFF and never end.
        for (uint code = from; code <= to; ++code) {
            if (array) {
                if (qsizetype(code - from) + 2 < v.size())
                    out[quint16(code)] = utf16FromHex(v[qsizetype(code - from) + 2]);
                continue;
            }
            QString first = utf16FromHex(v[2]);
            // Only the last unit counts up: codes 3 to 5 starting at 0041 say A, B and C.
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
    // Codes without text are left out before the blocks are cut, so each block's stated count
    // matches its lines; 250 entries make blocks of 100, 100 and 50.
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

std::optional<WidthArray> readWidths(const QByteArray& object)
{
    const qsizetype key = object.indexOf("/W [");
    if (key < 0)
        return std::nullopt;
    qsizetype end = key + 3;
    // Starts on the outer bracket and counts depth, since the inner lists close with the same
    // sign.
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
    // "3 [500 600] 7 9 250" gives 500 to code 3, 600 to code 4 and 250 to codes 7, 8 and 9.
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
            // One or two tokens left over refuse the whole array; withWidths would otherwise write
            // it back without them.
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
    // Widths stay as the text they were read as, so advances that are not replaced are written
    // back digit for digit.
    std::map<int, QByteArray>& widths = read->widths;
    for (const auto& [code, width] : codes)
        widths[code] = QByteArray::number(width);
    QByteArray out = "/W [";
    // No code equals -2, so the first one opens a list, and being negative it closes none before
    // it. Codes 3, 4 and 9 with 500, 600 and 250 come out as "/W [3 [500 600] 9 [250] ]".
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
    // The span read covers the key through the outer closing bracket, hence the + 1.
    return object.left(read->from) + out + object.mid(read->to + 1);
}

// Takes the first reference in the font's inline array, or -1 when there is none, for which
// object() finds nothing.
int descendantOf(const PdfObjects& objects, int font)
{
    return PdfObjects::references(QRegularExpression(QStringLiteral("/DescendantFonts\\s*\\[([^\\]]*)\\]"))
                                      .match(objects.dictionary(font))
                                      .captured(1))
        .value(0, -1);
}

} // namespace tavlo::pdf::unicode
