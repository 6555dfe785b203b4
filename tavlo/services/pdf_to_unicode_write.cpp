/*
 * Turns the edits gathered in a text layer into a whole PDF. Changed objects are built first, each
 * as complete object text under its number, and the later steps build on an earlier step's result
 * where there is one. The file is then put together in its old object order with the changed texts
 * in place, the new objects after them and a fresh cross-reference table. Old objects keep their
 * numbers, so references between them still hold.
 */
#include "tavlo/services/pdf_to_unicode_passes.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>

namespace tavlo::pdf::unicode {

// Six capitals drawn from the subset's own bytes: the same subset is named the same in every file.
QString subsetTag(const QByteArray& fontFile)
{
    // The unsigned cast below keeps the remainder within 0 to 25: byte 0xFF gives 255 % 26 = 21,
    // the letter V, where a signed char would give -1 and the sign before A.
    const QByteArray digest = QCryptographicHash::hash(fontFile, QCryptographicHash::Sha1);
    QString tag;
    for (int i = 0; i < 6; ++i)
        tag += QChar(u'A' + quint8(digest[i]) % 26);
    return tag;
}

// Adds the separators to the layer's own inserts, so it is to be called once for a layer. They go
// in front, and the stable sort further down keeps them first among insertions at one offset.
QByteArray writeTextLayer(const QByteArray& pdf, TextLayer& layer)
{
    for (auto& [content, list] : layer.separators)
        layer.inserts[content].insert(layer.inserts[content].begin(), list.begin(), list.end());

    // The file again, with the maps and the marked pages replaced, the subsets named as subsets, and
    // the cross references counted anew.
    std::map<int, QByteArray> replaced;
    auto streamObject = [](int number, const QByteArray& data) {
        const QByteArray deflated = deflate(data);
        return QByteArray::number(number) + " 0 obj\n<< /Length " + QByteArray::number(deflated.size())
            + " /Filter /FlateDecode >>\nstream\n" + deflated + "\nendstream\nendobj\n";
    };
    // Closings bring no stream in by themselves; they are written when the same stream has another
    // edit.
    std::set<int> contents;
    for (const auto& [content, list] : layer.inserts)
        contents.insert(content);
    for (const auto& [content, list] : layer.recoded)
        contents.insert(content);
    for (const auto& [content, list] : layer.pieces)
        contents.insert(content);
    for (const auto& [content, list] : layer.unshown)
        contents.insert(content);
    for (int content : contents) {
        QByteArray data = layer.objects.stream(content);
        // The same number of digits: no offset moves.
        for (const auto& [at, hex] : layer.recoded[content]) {
            // Here the offset is that of the first digit, in the next loop that of the '<'. Where
            // the brackets do not enclose exactly four bytes, the text is left alone.
            if (data.mid(at - 1, 1) == "<" && data.mid(at + 4, 1) == ">")
                data.replace(at, 4, hex);
        }
        for (qsizetype at : layer.unshown[content]) {
            if (data.mid(at, 1) == "<" && data.mid(at + 5, 1) == ">")
                data.replace(at, 6, "<>    ");
        }
        std::vector<std::pair<qsizetype, QByteArray>>& list = layer.inserts[content];
        // Each span with the insertions that fall in it; the moved blocks each end a line.
        std::vector<std::pair<qsizetype, qsizetype>> spans = layer.pieces[content];
        // One past the end, since the insertion loop stops short of `to` and would miss an
        // insertion after the last byte.
        if (spans.empty())
            spans.emplace_back(0, data.size() + 1);
        std::stable_sort(
            list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QByteArray out;
        // A span's closing goes after what ends at its position, before what starts there.
        std::vector<std::pair<qsizetype, QByteArray>>& closers = layer.closing[content];
        std::stable_sort(
            closers.begin(), closers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t k = 0; k < spans.size(); ++k) {
            const auto [from, to] = spans[k];
            qsizetype at = from;
            // With pieces 0 to 50 and 50 to 90, a closing at 50 goes to the first and an insertion
            // at 50 to the second. Inside a piece, both at 30 give the bytes up to 30, the
            // closing, the insertion, then the rest.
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
    for (const auto& [font, map] : layer.fontMaps)
        replaced[map.cmapObject] = streamObject(map.cmapObject, writeCMap(map.texts));
    for (const auto& [font, codes] : layer.widened) {
        const int descendant = descendantOf(layer.objects, font);
        if (descendant < 0)
            continue;
        // Starts from the object as read, not from `replaced`, so it must come before the steps
        // below that edit the same descendant.
        if (const std::optional<QByteArray> object = withWidths(layer.objects.object(descendant), codes))
            replaced[descendant] = *object + '\n';
    }
    int nextObject = layer.objects.offsets().lastKey() + 1;
    std::map<int, QByteArray> added;
    for (const auto& [font, aliases] : layer.aliasGlyphs) {
        const int descendant = descendantOf(layer.objects, font);
        const int last = aliases.rbegin()->first;
        // Two bytes for each code, high byte first, up to the highest alias; other codes map to
        // themselves. With the single alias 5 to 2 the table has 12 bytes, the last two 00 02.
        QByteArray glyphs(2 * (last + 1), '\0');
        for (int code = 0; code <= last; ++code) {
            auto alias = aliases.find(code);
            const quint16 gid = alias != aliases.end() ? alias->second : quint16(code);
            qToBigEndian(gid, glyphs.data() + 2 * code);
        }
        const int number = nextObject++;
        added[number] = streamObject(number, glyphs);
        auto r = replaced.find(descendant);
        QByteArray body = r != replaced.end() ? r->second : layer.objects.object(descendant) + '\n';
        body.replace("/CIDToGIDMap /Identity", "/CIDToGIDMap " + QByteArray::number(number) + " 0 R");
        replaced[descendant] = body;
    }
    for (const auto& [resources, named] : layer.properties) {
        auto r = replaced.find(resources);
        QByteArray body = r != replaced.end() ? r->second : layer.objects.object(resources) + '\n';
        const qsizetype open = body.indexOf("<<");
        if (open < 0 || body.contains("/Properties"))
            continue;
        QByteArray entries = "\n/Properties <<";
        for (const auto& [name, dict] : named)
            entries += " /" + name + ' ' + dict;
        // Right after the first "<<", so the entry lands in the outer dictionary and not in a
        // nested one.
        body.insert(open + 2, entries + " >>");
        replaced[resources] = body;
    }
    for (const auto& [font, map] : layer.fontMaps) {
        const int descendant = descendantOf(layer.objects, font);
        const int descriptor
            = PdfObjects::reference(layer.objects.dictionary(descendant), QStringLiteral("FontDescriptor"));
        const int file
            = PdfObjects::reference(layer.objects.dictionary(descriptor), QStringLiteral("FontFile2"));
        if (descendant < 0 || descriptor < 0 || file < 0)
            continue;
        const QString tag = subsetTag(layer.objects.stream(file));
        for (const auto& [number, key] : { std::pair { font, "BaseFont" },
                 std::pair { descendant, "BaseFont" }, std::pair { descriptor, "FontName" } }) {
            auto r = replaced.find(number);
            QString body
                = QString::fromLatin1(r != replaced.end() ? r->second : layer.objects.object(number) + '\n');
            // The optional group takes up a tag already there, so a name never carries two; all
            // three places get the same one.
            body.replace(QRegularExpression(QStringLiteral("/%1\\s*/([A-Z]{6}\\+)?").arg(QLatin1String(key))),
                QStringLiteral("/%1 /%2+").arg(QLatin1String(key), tag));
            replaced[number] = body.toLatin1();
        }
    }
    std::vector<std::pair<qsizetype, int>> order;
    for (auto it = layer.objects.offsets().begin(); it != layer.objects.offsets().end(); ++it)
        order.emplace_back(it.value(), it.key());
    std::sort(order.begin(), order.end());
    // Objects are cut from one offset to the next, the last one at the table, so the table must
    // follow them all; otherwise the input goes back with none of the edits.
    if (order.empty() || order.back().first >= layer.objects.xrefOffset())
        return pdf;
    QByteArray out = pdf.left(order.front().first);
    std::map<int, qsizetype> at;
    for (size_t i = 0; i < order.size(); ++i) {
        const auto [offset, number] = order[i];
        const qsizetype end = i + 1 < order.size() ? order[i + 1].first : layer.objects.xrefOffset();
        at[number] = out.size();
        auto r = replaced.find(number);
        out += r != replaced.end() ? r->second : pdf.mid(offset, end - offset);
    }
    for (const auto& [number, body] : added) {
        at[number] = out.size();
        out += body;
    }
    // The count includes entry 0: with 20 the highest old number and two objects added, it is 23.
    const int size = nextObject;
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
    for (int number = 1; number < size; ++number) {
        auto it = at.find(number);
        // Readers find an entry by its place, so a number with no object still gets one, marked
        // free. Each takes 20 bytes: offset 1234 becomes "0000001234 00000 n", a space and a line
        // feed.
        out += it == at.end()
            ? QByteArray("0000000000 65535 f \n")
            : QByteArray::number(qlonglong(it->second)).rightJustified(10, '0') + " 00000 n \n";
    }
    out += QString::fromLatin1(layer.objects.trailer())
               .replace(
                   QRegularExpression(QStringLiteral("/Size\\s+\\d+")), QStringLiteral("/Size %1").arg(size))
               .toLatin1();
    out += "startxref\n" + QByteArray::number(qlonglong(xref)) + "\n%%EOF\n";
    return out;
}

} // namespace tavlo::pdf::unicode
