/*
 * Reads an .xlsx workbook from memory into the rows of its first visible sheet that has any, and
 * names the other visible sheets with rows. The bytes are opened as a zip; relationship parts lead
 * to the workbook, the shared strings and the sheets, and each part's text is streamed through a
 * small handler that collects what it needs. The budgets for unpacked bytes and XML elements run
 * over the whole read, so many small parts count like one large one. Broken input and exceeded
 * limits end the read with an exception, not with partial rows.
 */
#include "tavlo/services/xlsx_reader.h"

#include "tavlo/services/count_file_error.h"
#include "tavlo/services/csv_import.h"
#include "tavlo/services/error_text_kind.h"
#include "tavlo/services/sheet_limits.h"

#include <QBuffer>
#include <QHash>
#include <QXmlStreamReader>

#include <quazip/quazip.h>
#include <quazip/unzip.h>

#include <algorithm>
#include <climits>

namespace tavlo {

namespace {

// Input that is no readable workbook ends here, while a crossed limit goes to `xlsxTooLarge`; the
// two throw different types, so a caller can tell them apart.
[[noreturn]] void xlsxFail(const char* message)
{
    throw KindedError(ErrorKind::format, QString::fromLatin1(message));
}

[[noreturn]] void xlsxTooLarge()
{
    throw CountFileException(CountFileError::tooLarge);
}

// A name without its prefix: everything up to the first ":" goes, unless the ":" comes first.
QStringView xlsxLocalName(QStringView name)
{
    const qsizetype colon = name.indexOf(u':');
    return colon > 0 ? name.sliced(colon + 1) : name;
}

// Index and lookup must fold names the same way: "xl\Sheet1.XML" and "xl/sheet1.xml" both become
// "xl/sheet1.xml".
QString xlsxKey(QString path)
{
    path.replace(u'\\', u'/');
    return path.toLower();
}

} // namespace

// The archive's file entries by case-folded name, with the unpacking budget of one read.
class XlsxReader::_Package {
public:
    // Lists the archive once and unpacks nothing yet. `limits` is kept by reference and must
    // outlive the package.
    _Package(const QByteArray& bytes, const SheetLimits& limits)
        : _limits(limits)
        , _buffer()
        , _zip(&_buffer)
    {
        _buffer.setData(bytes);
        if (!_zip.open(QuaZip::mdUnzip))
            xlsxFail("not a zip");
        unzFile handle = _zip.getUnzFile();
        int entries = 0;
        for (bool more = _zip.goToFirstFile(); more; more = _zip.goToNextFile()) {
            // Counted before folder entries are skipped, so those use up the limit too.
            if (++entries > _limits.zipEntries)
                xlsxTooLarge();
            const QString name = _zip.getCurrentFileName();
            if (name.endsWith(u'/') || name.endsWith(u'\\'))
                continue;
            unz64_file_pos position {};
            // The stored position lets `text` jump straight to an entry instead of searching the
            // archive by name for each part.
            if (unzGetFilePos64(handle, &position) != UNZ_OK)
                xlsxFail("not a zip");
            // When two entries fold to the same key, the later one replaces the earlier.
            _index.insert(xlsxKey(name), position);
        }
        // The loop ends in the same way at the end of the list and on a damaged directory; the
        // error code tells them apart.
        if (_zip.getZipError() != UNZ_OK && _zip.getZipError() != UNZ_END_OF_LIST_OF_FILE)
            xlsxFail("not a zip");
    }

    static QString key(const QString& path) { return xlsxKey(path); }

    // The part's text, or none when the archive has no such part.
    std::optional<QString> text(const QString& path)
    {
        const auto it = _index.constFind(xlsxKey(path));
        if (it == _index.constEnd())
            return std::nullopt;
        // A copy, because the call takes a non-const pointer and the index entry is const.
        unz64_file_pos position = *it;
        if (unzGoToFilePos64(_zip.getUnzFile(), &position) != UNZ_OK)
            xlsxFail("damaged zip entry");
        return CsvImport::decode(unpackCurrent());
    }

private:
    // The current entry unpacked, counted while it comes out: the sizes an archive claims are
    // only a first check.
    QByteArray unpackCurrent()
    {
        unzFile handle = _zip.getUnzFile();
        unz_file_info64 info {};
        if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            xlsxFail("damaged zip entry");
        // The smaller of the limit for one part and what is left of the total. With 100 per part
        // and 250 of 300 already used, this part may have 50. As no part gets past its budget, the
        // remainder does not fall below zero.
        const qint64 budget = std::min(_limits.partBytes, _limits.unpackedBytes - _unpacked);
        if (info.uncompressed_size > quint64(budget))
            xlsxTooLarge();
        if (unzOpenCurrentFile(handle) != UNZ_OK)
            xlsxFail("damaged zip entry");
        QByteArray out;
        // The claimed size is only a hint for the allocation, capped at 16 MiB, so a small archive
        // cannot reserve a huge block by its header alone.
        out.reserve(qsizetype(std::min<quint64>(info.uncompressed_size, quint64(16) << 20)));
        char chunk[64 * 1024];
        for (;;) {
            const int got = unzReadCurrentFile(handle, chunk, sizeof chunk);
            if (got < 0)
                xlsxFail("damaged zip entry");
            if (got == 0)
                break;
            // Tested before the append, so `out` does not grow past the budget even when the
            // header claimed less than really comes out.
            if (out.size() + got > budget)
                xlsxTooLarge();
            out.append(chunk, got);
        }
        // Also a checksum that does not match what was unpacked.
        if (unzCloseCurrentFile(handle) != UNZ_OK)
            xlsxFail("damaged zip entry");
        // The total is kept across calls; a part that is asked for twice is unpacked and counted
        // twice.
        _unpacked += out.size();
        return out;
    }

    const SheetLimits& _limits;
    // Must stay declared before `_zip`, which reads through its address: members are destroyed in
    // reverse order, so the archive goes while its device still exists.
    QBuffer _buffer;
    QuaZip _zip;
    QHash<QString, unz64_file_pos> _index;
    qint64 _unpacked = 0;
};

// Drives a handler with three calls: `start` with the local name, the attributes and whether the
// element closed itself, `end`, and `text`. The element count lives in the caller's budget and so
// runs on from part to part.
template <typename Handler> void XlsxReader::_walk(const QString& text, Handler& handler, _Budget& budget)
{
    QXmlStreamReader xml(text);
    // Prefixes then stay in the qualified name, where `xlsxLocalName` cuts them off, and one
    // without a declaration is no error.
    xml.setNamespaceProcessing(false);
    const QChar* chars = text.constData();
    bool skipEnd = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The parser's time grows with the elements, whatever they are.
            if (++budget.elements > budget.limits.xmlElements)
                xlsxTooLarge();
            // The reader reports <x/> as a start and an end; the handlers want to know it closed
            // itself, as only the start then counts.
            const qint64 offset = xml.characterOffset();
            // After a start tag the offset lies just past its ">". For "<c/>" at the beginning of
            // the text it is 4, so characters 3 and 2 are ">" and "/". The bounds test guards both
            // reads.
            const bool selfClosing = offset >= 2 && offset <= text.size() && chars[offset - 1] == u'>'
                && chars[offset - 2] == u'/';
            handler.start(xlsxLocalName(xml.qualifiedName()), xml.attributes(), selfClosing);
            // Nothing can stand between the start and the end of a self-closed element, so the
            // next end reported is its own and is swallowed.
            skipEnd = selfClosing;
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!skipEnd)
                handler.end(xlsxLocalName(xml.qualifiedName()));
            skipEnd = false;
            break;
        case QXmlStreamReader::Characters:
            // One run of text may arrive in several pieces, so handlers append rather than assign.
            handler.text(xml.text());
            break;
        // A document type declaration is refused outright, before entities declared in it could be
        // expanded.
        case QXmlStreamReader::DTD:
            xlsxFail("damaged xml");
        default:
            break;
        }
    }
    // `atEnd` also turns true on an error, so the loop alone does not show whether the text was
    // complete.
    if (xml.hasError())
        xlsxFail("damaged xml");
}

// Matches without the prefix, so "id" finds "r:id" but not "sheetId"; the first match wins. The
// view points into `attributes` and must not outlive them; a null view means there is no such
// attribute.
QStringView XlsxReader::_attr(const QXmlStreamAttributes& attributes, QStringView name)
{
    for (const QXmlStreamAttribute& a : attributes) {
        if (xlsxLocalName(a.qualifiedName()) == name)
            return a.value();
    }
    return {};
}

// Resolves a target against a folder that ends in "/". Base "xl/" with "worksheets/sheet1.xml"
// gives "xl/worksheets/sheet1.xml", and with "../docs/a.xml" gives "docs/a.xml". A ".." at the
// root is dropped. A leading "/" means the path starts at the package root, so the base is
// ignored.
QString XlsxReader::_join(const QString& base, const QString& target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QStringList kept;
    const QString joined = base + target;
    for (QStringView segment : QStringView(joined).split(u'/')) {
        if (segment.isEmpty() || segment == u".")
            continue;
        if (segment == u"..") {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(segment.toString());
    }
    return kept.join(u'/');
}

QList<XlsxReader::_Rel> XlsxReader::_relationships(const QString& part, const QString& base, _Budget& budget)
{
    QList<_Rel> rels;
    if (part.isEmpty())
        return rels;
    struct Handler {
        QList<_Rel>& rels;
        const QString& base;
        void start(QStringView name, const QXmlStreamAttributes& attributes, bool)
        {
            if (name != u"Relationship")
                return;
            QString target = _attr(attributes, u"Target").toString();
            // Done before `_join`, which splits at "/" only.
            target.replace(u'\\', u'/');
            rels.append({ _attr(attributes, u"Id").toString(), _attr(attributes, u"Type").toString(),
                _join(base, target) });
        }
        void end(QStringView) { }
        void text(QStringView) { }
    } handler { rels, base };
    _walk(part, handler, budget);
    return rels;
}

// Gives name and relationship id in workbook order, which later decides which sheet is read first.
// A sheet without a state counts as visible.
QList<std::pair<QString, QString>> XlsxReader::_visibleSheets(const QString& workbook, _Budget& budget)
{
    QList<std::pair<QString, QString>> sheets;
    struct Handler {
        QList<std::pair<QString, QString>>& sheets;
        void start(QStringView name, const QXmlStreamAttributes& attributes, bool)
        {
            if (name != u"sheet")
                return;
            const QStringView state = _attr(attributes, u"state");
            if (state == u"hidden" || state == u"veryHidden")
                return;
            sheets.append({ _attr(attributes, u"name").toString(), _attr(attributes, u"id").toString() });
        }
        void end(QStringView) { }
        void text(QStringView) { }
    } handler { sheets };
    _walk(workbook, handler, budget);
    return sheets;
}

// Cells refer to these strings by position, so each `si` must add exactly one entry, even an empty
// or self-closed one; leaving one out would shift the strings behind it. Several `t` runs in one
// `si` are joined: "Ap" and "ples" give "Apples".
QStringList XlsxReader::_sharedStrings(const QString& part, _Budget& budget)
{
    struct Handler {
        const SheetLimits& limits;
        QStringList strings;
        QString buffer;
        bool inT = false;
        bool inPhonetic = false;
        void start(QStringView name, const QXmlStreamAttributes&, bool selfClosing)
        {
            if (name == u"si") {
                buffer.clear();
                if (selfClosing)
                    add();
            } else if (name == u"t") {
                // Text inside `rPh` is a reading aid for the string, not part of it. A self-closed
                // `t` brings no end call, so it must not set the flag.
                if (!selfClosing && !inPhonetic)
                    inT = true;
            } else if (name == u"rPh") {
                if (!selfClosing)
                    inPhonetic = true;
            }
        }
        void end(QStringView name)
        {
            if (name == u"si")
                add();
            else if (name == u"t")
                inT = false;
            else if (name == u"rPh")
                inPhonetic = false;
        }
        void text(QStringView text)
        {
            if (inT)
                buffer.append(text);
        }
        void add()
        {
            if (strings.size() >= limits.sharedStrings)
                xlsxTooLarge();
            strings.append(buffer);
        }
    } handler { budget.limits, {}, {} };
    _walk(part, handler, budget);
    return handler.strings;
}

// Gives the zero-based column from the letters of a cell reference and ignores what follows them.
// "A1" gives 0; for "AB7", A is 1 and 1 * 26 + 2 is 28, so 27. A reference without leading letters
// gives none.
std::optional<int> XlsxReader::_column(QStringView reference)
{
    // XFD, the last column a workbook can have; longer letter runs are no reference.
    constexpr int maxNumber = 16'384;
    int number = 0;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference[i].unicode();
        int digit = 0;
        if (c >= u'A' && c <= u'Z')
            digit = c - u'A' + 1;
        else if (c >= u'a' && c <= u'z')
            digit = c - u'a' + 1;
        else
            break;
        number = number * 26 + digit;
        // Tested after each letter, so `number` stays far from overflowing however long the run
        // is: at most 16,384 * 26 + 26.
        if (number > maxNumber)
            return std::nullopt;
    }
    if (i == 0)
        return std::nullopt;
    return number - 1;
}

QString XlsxReader::_cellValue(
    QStringView type, const QString& value, const QString& inlineText, const QStringList& shared)
{
    if (type == u"s") {
        bool ok = false;
        const int index = QStringView(value).trimmed().toInt(&ok);
        // An index that is unreadable or outside the list gives an empty value, which `setCell`
        // then leaves out.
        return ok && index >= 0 && index < shared.size() ? shared.at(index) : QString();
    }
    if (type == u"inlineStr")
        return inlineText;
    if (type == u"str" || type == u"e" || type == u"d")
        return value;
    if (type == u"b")
        return QStringView(value).trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // Reached without a type and for types not handled above; `plainNumber` hands back unchanged
    // what is not a number.
    return plainNumber(value.trimmed());
}

// Streams one worksheet into rows.
class XlsxReader::_RowBuilder {
public:
    // With `keep` the non-blank rows are collected; without it one row is enough, as the caller
    // then only asks whether the sheet has any. `shared` and `limits` are held by reference and
    // must outlive the builder.
    _RowBuilder(const QStringList& shared, bool keep, const SheetLimits& limits)
        : _shared(shared)
        , _keep(keep)
        , _limits(limits)
    {
    }

    QList<SheetRow> rows;

    void start(QStringView name, const QXmlStreamAttributes& attributes, bool selfClosing)
    {
        if (name == u"row") {
            bool ok = false;
            const int r = _attr(attributes, u"r").toInt(&ok);
            // A row without a readable number follows the one before: after row 5 it becomes 6. At
            // `INT_MAX` the number stays, since adding one would overflow.
            _number = ok ? r : (_number < INT_MAX ? _number + 1 : _number);
            _cells.clear();
            _nextColumn = 0;
        } else if (name == u"c") {
            const std::optional<int> column = _column(_attr(attributes, u"r"));
            // A cell without a usable reference takes the place after the previous cell: after
            // "C5", column 2, it lands in column 3. A self-closed cell gets no end call and stores
            // nothing, but still moves this place on.
            _cellColumn = column ? *column : _nextColumn;
            // Past the kept columns the exact place no longer matters; it only must not overflow.
            _nextColumn = std::min(_cellColumn, lastColumn + 1) + 1;
            _type = _attr(attributes, u"t").toString();
            _value.clear();
            _inlineText.clear();
        } else if (name == u"v") {
            // `_target` says where text goes; with null it is dropped, such as the whitespace
            // between elements or the formula of a cell.
            _target = selfClosing ? nullptr : &_value;
        } else if (name == u"is") {
            if (!selfClosing)
                _inInline = true;
        } else if (name == u"rPh") {
            if (!selfClosing)
                _inPhonetic = true;
        } else if (name == u"t") {
            // Counts only inside `is` and outside a phonetic run; several runs append to the same
            // inline text.
            _target = _inInline && !_inPhonetic && !selfClosing ? &_inlineText : nullptr;
        }
    }

    void end(QStringView name)
    {
        if (name == u"v" || name == u"t") {
            _target = nullptr;
        } else if (name == u"is") {
            _inInline = false;
        } else if (name == u"rPh") {
            _inPhonetic = false;
        } else if (name == u"c") {
            // The value can be built only now, since `v` or `is` arrives between the start and the
            // end of the cell.
            setCell();
        } else if (name == u"row") {
            // Blank rows are left out, but `_number` has already moved on, so the rows kept still
            // carry their place in the sheet.
            if (isNonBlankRow(_cells))
                addRow();
            _cells.clear();
        }
    }

    void text(QStringView text)
    {
        if (_target)
            _target->append(text);
    }

private:
    void setCell()
    {
        if (_cellColumn > lastColumn)
            return;
        QString value = _cellValue(_type, _value, _inlineText, _shared);
        if (value.isEmpty())
            return;
        // Fills skipped columns with empty texts, so the list index is the column. A first value
        // in column 3 makes four entries, three of them empty. Empty values returned above, so
        // they do not lengthen the row.
        while (_cells.size() <= _cellColumn)
            _cells.append(QString());
        _cells[_cellColumn] = std::move(value);
    }

    void addRow()
    {
        if (!_keep) {
            // One row proves that the sheet has content. Later rows are dropped and do not count
            // against the row and cell limits, though their elements still use the XML budget.
            if (rows.isEmpty())
                rows.append({ _number, _cells });
            return;
        }
        // Padding counts too, as it takes memory: a lone value in column 9 adds 10.
        _cellCount += _cells.size();
        if (rows.size() >= _limits.rows || _cellCount > _limits.cells)
            xlsxTooLarge();
        rows.append({ _number, _cells });
    }

    const QStringList& _shared;
    const bool _keep;
    const SheetLimits& _limits;
    int _number = 0;
    QStringList _cells;
    int _nextColumn = 0;
    int _cellColumn = 0;
    QString _type;
    QString _value;
    QString _inlineText;
    QString* _target = nullptr;
    bool _inInline = false;
    bool _inPhonetic = false;
    qsizetype _cellCount = 0;
};

QList<SheetRow> XlsxReader::_rows(const QString& sheet, const QStringList& shared, bool keep, _Budget& budget)
{
    _RowBuilder builder(shared, keep, budget.limits);
    _walk(sheet, builder, budget);
    // `rows` is a member of a local object, which a plain return would copy, so the move is
    // spelled out.
    return std::move(builder.rows);
}

// Writes a number out without exponent, plus sign or trailing zeros in the fraction, working on
// the digits as text so that no precision is lost: "1.5E3" gives "1500" and "+2.50" gives "2.5".
// Text that is not a number comes back unchanged.
QString XlsxReader::plainNumber(const QString& text)
{
    const QChar* s = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto isDigit = [&](qsizetype at) { return at < n && s[at] >= u'0' && s[at] <= u'9'; };
    // Plain integers, the usual cell, are already written out.
    while (isDigit(i))
        ++i;
    // Leading zeros survive here: "007" stays "007".
    if (i == n && n > 0)
        return text;

    i = 0;
    bool negative = false;
    // `i++` runs for either sign, so a plus is stepped over and does not appear in the output.
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';
    const qsizetype intStart = i;
    while (isDigit(i))
        ++i;
    const QStringView intDigits(s + intStart, i - intStart);
    QStringView fracDigits;
    if (i < n && s[i] == u'.') {
        const qsizetype fracStart = ++i;
        while (isDigit(i))
            ++i;
        fracDigits = QStringView(s + fracStart, i - fracStart);
    }
    bool hasExponent = false;
    int exponent = 0;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            expNegative = s[i++] == u'-';
        // An exponent mark without digits, as in "1e" or "1e+", is no number.
        if (!isDigit(i))
            return text;
        bool tooBig = false;
        while (isDigit(i)) {
            // The value stops growing once it is above 400, so a long digit run cannot overflow
            // `int`. For "5000" it reaches 500 and the last digit sets `tooBig`. The cap also
            // bounds how many zeros the result can need.
            if (exponent <= 400)
                exponent = exponent * 10 + (s[i].unicode() - u'0');
            else
                tooBig = true;
            ++i;
        }
        if (tooBig || exponent > 400)
            return text;
        exponent = expNegative ? -exponent : exponent;
        hasExponent = true;
    }
    // Leftover characters, as in "12 kg", mean the text is no number.
    if (i != n)
        return text;
    if (intDigits.isEmpty() && fracDigits.isEmpty())
        return text;

    const QString digits = intDigits.toString() + fracDigits.toString();
    // The place of the decimal point within `digits`. "12.5e-3" has the digits "125" and the point
    // at -3 + 2 = -1, so one zero goes in front and the result is "0.0125". "1.25e1" has it at 2
    // and gives "12.5"; "1.5E3" has it at 4, past the two digits, so two zeros follow.
    const qsizetype point = exponent + intDigits.size();
    QString whole;
    QString fraction;
    if (point <= 0) {
        whole = QStringLiteral("0");
        fraction = QString(-point, u'0') + digits;
    } else if (point < digits.size()) {
        whole = digits.left(point);
        fraction = digits.mid(point);
    } else {
        whole = digits + QString(point - digits.size(), u'0');
    }
    // Moving the point can leave zeros in front: "0.5e1" has the whole part "05", which becomes
    // "5". The last digit is kept, so zero stays "0". Without an exponent the leading zeros stay
    // as written.
    if (hasExponent) {
        qsizetype zeros = 0;
        while (zeros + 1 < whole.size() && whole[zeros] == u'0')
            ++zeros;
        whole.remove(0, zeros);
    }
    // Trims the fraction alone; "2.0" loses it entirely and becomes "2", while zeros of the whole
    // part are untouched.
    qsizetype keep = fraction.size();
    while (keep > 0 && fraction[keep - 1] == u'0')
        --keep;
    fraction.truncate(keep);
    QString out = negative ? QStringLiteral("-") + whole : whole;
    if (!fraction.isEmpty())
        out += u'.' + fraction;
    return out;
}

SheetData XlsxReader::read(const QByteArray& bytes, const SheetLimits& limits)
{
    _Package package(bytes, limits);
    // One budget for the parts parsed below, so their elements add up.
    _Budget budget { limits };

    QList<_Rel> packageRels;
    if (const std::optional<QString> rels = package.text(QStringLiteral("_rels/.rels")))
        packageRels = _relationships(*rels, QString(), budget);
    // Used when the package relationships are absent or name no main document.
    QString workbookPath = QStringLiteral("xl/workbook.xml");
    for (const _Rel& rel : packageRels) {
        if (rel.type.endsWith(u"/officeDocument")) {
            workbookPath = rel.target;
            break;
        }
    }
    const std::optional<QString> workbook = package.text(workbookPath);
    if (!workbook)
        xlsxFail("no workbook");

    // "xl/workbook.xml" splits into "xl/" and "workbook.xml", so its relationships are looked up
    // at "xl/_rels/workbook.xml.rels". Without a slash the index is -1, the folder is empty and
    // the name is the whole path.
    const qsizetype slash = workbookPath.lastIndexOf(u'/');
    const QString folder = workbookPath.left(slash + 1);
    const QString fileName = workbookPath.mid(slash + 1);
    QList<_Rel> rels;
    if (const std::optional<QString> part
        = package.text(folder + QStringLiteral("_rels/") + fileName + QStringLiteral(".rels")))
        rels = _relationships(*part, folder, budget);

    QString sharedPath = folder + QStringLiteral("sharedStrings.xml");
    for (const _Rel& rel : rels) {
        if (rel.type.endsWith(u"/sharedStrings")) {
            sharedPath = rel.target;
            break;
        }
    }
    QStringList shared;
    // Must come before the sheets, whose cells are resolved while they are read. Without this part
    // the list stays empty, and cells that refer to it come out empty.
    if (const std::optional<QString> part = package.text(sharedPath))
        shared = _sharedStrings(*part, budget);

    // Sheets find their part by relationship id; a part named by several sheets is read once.
    QHash<QString, QString> targetOfId;
    for (const _Rel& rel : rels) {
        // The first relationship with an id wins; a plain insert would let the last one win.
        if (!targetOfId.contains(rel.id))
            targetOfId.insert(rel.id, rel.target);
    }
    // Remembers for each part, by folded path, whether it has rows, so that sheets sharing a part
    // do not unpack and parse it again.
    QHash<QString, bool> partHasRows;
    SheetData result;
    bool found = false;
    for (const auto& [name, id] : _visibleSheets(*workbook, budget)) {
        const auto target = targetOfId.constFind(id);
        // A sheet whose id leads nowhere is passed over without an error.
        if (target == targetOfId.constEnd())
            continue;
        const QString key = _Package::key(*target);
        auto seen = partHasRows.constFind(key);
        if (seen == partHasRows.constEnd()) {
            const std::optional<QString> sheet = package.text(*target);
            QList<SheetRow> rows;
            // Rows are kept in full until a sheet has been chosen; after that a single row answers
            // the question. A missing part counts as a sheet without rows.
            if (sheet)
                rows = _rows(*sheet, shared, !found, budget);
            if (!rows.isEmpty() && !found) {
                result.name = name;
                result.rows = std::move(rows);
                found = true;
                partHasRows.insert(key, true);
                // The chosen sheet must not reach the list of others. A later sheet on the same
                // part finds the entry just made and is listed there.
                continue;
            }
            seen = partHasRows.insert(key, !rows.isEmpty());
        }
        if (*seen)
            result.otherSheets.append(name);
    }
    return result;
}

} // namespace tavlo
