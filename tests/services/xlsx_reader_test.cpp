/*
 * Builds small XLSX archives in memory and checks which sheet, rows and texts XlsxReader takes
 * from them, and how it refuses damaged or oversized input. Most tests are tables of cases whose
 * `what` label is printed on failure. Data goes from an XML snippet through the helpers of
 * xlsx_test_files.h into zip bytes, then through XlsxReader::read into a SheetData that is
 * compared by value. Failures come as two exception types: KindedError with a message for broken
 * files, unwrapped by formatError, and CountFileException for exceeded limits, tested by tooLarge.
 * The tests share no state, so their order does not matter.
 */
#include "tavlo/services/xlsx_reader.h"

#include "tavlo/services/count_file_error.h"
#include "tavlo/services/error_text_kind.h"
#include "xlsx_test_files.h"

#include <gtest/gtest.h>

#include <functional>

namespace tavlo {
namespace {

using test::TestSheet;
using test::workbookOf;
using test::workbookOfRows;
using test::ZipEntry;
using test::zipOf;

// Takes only the content of `<sheetData>` and, optionally, the `<si>` items of the shared strings,
// and drops the sheet name and the list of other sheets from the result.
QList<SheetRow> rowsOf(const QByteArray& sheetData, const QByteArray& shared = {})
{
    return XlsxReader::read(workbookOfRows(sheetData, shared)).rows;
}

// The format error's message, or "" when `read` gave a sheet.
QString formatError(const QByteArray& bytes)
{
    try {
        XlsxReader::read(bytes);
    } catch (const KindedError& e) {
        // EXPECT rather than ASSERT: a wrong kind is reported, yet the message is still returned
        // for the caller to compare.
        EXPECT_EQ(e.kind(), ErrorKind::format);
        return e.message();
    }
    return {};
}

// True only when `f` throws a CountFileException with tooLarge. A normal return or another
// CountFileError gives false, while exceptions of unrelated types pass through and fail the test
// in GoogleTest.
bool tooLarge(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CountFileException& e) {
        return e.error() == CountFileError::tooLarge;
    }
    return false;
}

// The chosen sheet is the first one that is visible and yields at least one row; later visible
// sheets with rows are only named. If none qualifies, the result is an empty name and no rows, not
// an error.
TEST(XlsxReader, ReadsTheFirstVisibleSheetWithRowsAndNamesTheOthers)
{
    const QByteArray data = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
    // A cell holding a single space: the sheet has a row in its XML, but that row counts as blank,
    // so the sheet must be passed over like an empty one.
    const QByteArray blank = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t> </t></is></c></row>";
    struct Case {
        const char* what;
        QList<TestSheet> sheets;
        QString name;
        QStringList others;
    };
    const std::vector<Case> cases = {
        { "first empty, second with data", { { "Empty", "", {} }, { "Data", data, {} } }, "Data", {} },
        { "first only blank cells", { { "Blank", blank, {} }, { "Data", data, {} } }, "Data", {} },
        { "hidden first", { { "Hidden", data, "hidden" }, { "Shown", data, {} } }, "Shown", {} },
        { "very hidden first", { { "Hidden", data, "veryHidden" }, { "Shown", data, {} } }, "Shown", {} },
        { "three with data",
            { { "One", data, {} }, { "Two", data, {} }, { "Nothing", "", {} }, { "Three", data, {} } }, "One",
            { "Two", "Three" } },
        { "hidden sheets are never listed", { { "One", data, {} }, { "Two", data, "hidden" } }, "One", {} },
        { "only hidden with data", { { "Hidden", data, "hidden" }, { "Empty", "", {} } }, "", {} },
        { "no sheets", {}, "", {} },
        { "Arabic name", { { "جرد", data, {} } }, "جرد", {} },
    };
    for (const Case& c : cases) {
        const SheetData sheet = XlsxReader::read(workbookOf(c.sheets));
        EXPECT_EQ(sheet.name, c.name) << c.what;
        EXPECT_EQ(sheet.otherSheets, c.others) << c.what;
        // Name and rows go together: an empty name stands for "no sheet found", and a sheet that
        // was chosen has at least one row.
        EXPECT_EQ(sheet.rows.isEmpty(), c.name.isEmpty()) << c.what;
    }
}

// Cells lie in a row's list at their zero-based column, with gaps filled by empty strings. A cell
// without a usable reference goes one column after the cell before it, and a row without a usable
// number goes one after the previous row.
TEST(XlsxReader, PlacesCellsByReferenceOrAfterThePreviousCell)
{
    struct Case {
        const char* what;
        QByteArray xml;
        QList<SheetRow> rows;
    };
    // Column letters count in base 26 from A = 1: AA is 26 + 1 = 27, so index 26 after 26 empty
    // cells. BL is 2 * 26 + 12 = 64, the last column kept, and BM is dropped. XFD is 16384, the
    // highest valid column; XFE1 therefore counts as no reference and lands after A1, whereas XFD1
    // is valid but lies past BL and vanishes. For rows, the empty `r="5"` still moves the counter,
    // so the next row is 6 and the one with `r="x"` is 7.
    const std::vector<Case> cases = {
        { "AA7 is index 26", "<row r=\"7\"><c r=\"AA7\"><v>5</v></c></row>",
            { { 7, QStringList(26, QString()) << "5" } } },
        { "lower-case letters", "<row r=\"2\"><c r=\"c2\"><v>5</v></c></row>", { { 2, { "", "", "5" } } } },
        { "cells without r follow the previous one",
            "<row r=\"1\"><c r=\"B1\"><v>1</v></c><c><v>2</v></c><c "
            "r=\"E1\"><v>3</v></c><c><v>4</v></c></row>",
            { { 1, { "", "1", "2", "", "3", "4" } } } },
        { "a reference without letters follows too", "<row><c><v>1</v></c><c r=\"12\"><v>2</v></c></row>",
            { { 1, { "1", "2" } } } },
        { "BL kept, BM ignored", "<row r=\"1\"><c r=\"BL1\"><v>63</v></c><c r=\"BM1\"><v>64</v></c></row>",
            { { 1, QStringList(63, QString()) << "63" } } },
        { "letters beyond XFD are no reference",
            "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"XFE1\"><v>2</v></c><c "
            "r=\"ZZZZZZZZZZZZZZZZZZZZZZZZZ1\"><v>3</v></c><c r=\"XFD1\"><v>4</v></c></row>",
            { { 1, { "1", "2", "3" } } } },
        { "rows keep their numbers",
            "<row r=\"3\"><c r=\"A3\"><v>1</v></c></row><row r=\"7\"><c><v>2</v></c></row>",
            { { 3, { "1" } }, { 7, { "2" } } } },
        { "rows without r count on from the previous",
            "<row><c><v>1</v></c></row><row r=\"5\"/><row><c><v>2</v></c></row><row "
            "r=\"x\"><c><v>3</v></c></row>",
            { { 1, { "1" } }, { 6, { "2" } }, { 7, { "3" } } } },
        { "blank rows are left out",
            "<row r=\"1\"><c t=\"inlineStr\"><is><t>  </t></is></c><c><v></v></c></row><row "
            "r=\"2\"><c><v>9</v></c></row>",
            { { 2, { "9" } } } },
        { "a later cell replaces an earlier one",
            "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"A1\"><v>2</v></c></row>", { { 1, { "2" } } } },
        { "cells are not trimmed", "<row r=\"1\"><c t=\"str\"><v> 12 </v></c></row>", { { 1, { " 12 " } } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowsOf(c.xml), c.rows) << c.what;
}

// Each case puts one cell in column B and checks its text. The type attribute decides how `<v>` is
// read: as an index into the shared strings, as a boolean, as text kept as it is, or as a number
// to be written out.
TEST(XlsxReader, TurnsEveryCellTypeIntoText)
{
    // Five items with indexes 0 to 4: "zero", an empty one, "ab" from two runs, "c&d" from CDATA
    // and "<&A" from references. The empty item must take up index 1, or the lookups of 2, 3 and 4
    // would each hit the wrong text.
    const QByteArray shared
        = "<si><t>zero</t></si><si/><si><r><t>a</t></r><r><t xml:space=\"preserve\">b</t></r>"
          "<rPh sb=\"0\" "
          "eb=\"1\"><t>PH</t></rPh></si><si><t><![CDATA[c&d]]></t></si><si><t>&lt;&amp;&#x41;</t></si>";
    struct Case {
        const char* what;
        QByteArray cell;
        QString value;
    };
    // Bad indexes give an empty cell instead of an error. Note the two valueless booleans: `<c
    // t="b"></c>` reads as FALSE, but the self-closing form sets no cell at all.
    const std::vector<Case> cases = {
        { "shared string", "<c t=\"s\"><v>0</v></c>", "zero" },
        { "shared string index trimmed", "<c t=\"s\"><v> 0 </v></c>", "zero" },
        { "rich text runs join, phonetic run left out", "<c t=\"s\"><v>2</v></c>", "ab" },
        { "an empty <si/> keeps the indexes after it", "<c t=\"s\"><v>3</v></c>", "c&d" },
        { "references resolved", "<c t=\"s\"><v>4</v></c>", "<&A" },
        { "index out of range", "<c t=\"s\"><v>999</v></c>", "" },
        { "negative index", "<c t=\"s\"><v>-1</v></c>", "" },
        { "inline string with phonetic run",
            "<c t=\"inlineStr\"><is><r><t>x</t></r><rPh><t>y</t></rPh><t>z</t></is></c>", "xz" },
        { "inline text kept as is", "<c t=\"inlineStr\"><is><t> a </t></is></c>", " a " },
        { "formula text result", "<c t=\"str\"><f>A1&amp;B1</f><v>joined</v></c>", "joined" },
        { "formula number result", "<c><f>SUM(A1:A3)</f><v>1.5E+3</v></c>", "1500" },
        { "error code", "<c t=\"e\"><v>#N/A</v></c>", "#N/A" },
        { "ISO date", "<c t=\"d\"><v>2024-05-01T00:00:00</v></c>", "2024-05-01T00:00:00" },
        { "boolean true", "<c t=\"b\"><v>1</v></c>", "TRUE" },
        { "boolean other", "<c t=\"b\"><v>0</v></c>", "FALSE" },
        { "boolean without value", "<c t=\"b\"></c>", "FALSE" },
        { "a self-closing cell sets nothing", "<c t=\"b\"/>", "" },
        { "number written out", "<c t=\"n\"><v> 6.2E-2 </v></c>", "0.062" },
        { "long code kept", "<c><v>6281000000001</v></c>", "6281000000001" },
        { "text in a number cell stays", "<c><v>abc</v></c>", "abc" },
        { "value split by a comment", "<c><v>1<!-- x -->2</v></c>", "12" },
        { "prefixed element names", "<x:c xmlns:x=\"urn:x\" t=\"s\"><x:v>0</x:v></x:c>", "zero" },
    };
    for (const Case& c : cases) {
        // The leading "k" in column A keeps the row from being blank. Without it, the cases that
        // expect an empty value would lose their row and could not be told from a reader that
        // found nothing.
        const QList<SheetRow> rows = rowsOf("<row r=\"1\"><c><v>k</v></c>" + c.cell + "</row>", shared);
        ASSERT_EQ(rows.size(), 1) << c.what;
        // QList::value gives an empty string when index 1 does not exist, so this line works for
        // cells that were left out too; the size check below tells whether the cell was stored.
        EXPECT_EQ(rows[0].cells.value(1), c.value) << c.what;
        // An empty value in the last column adds no entry, so the row then ends after "k" with
        // size 1.
        EXPECT_EQ(rows[0].cells.size(), c.value.isEmpty() ? 1 : 2) << c.what;
    }
}

// Checks plainNumber alone, without a workbook. Text that is not a complete number comes back
// unchanged, as does one with an exponent beyond 400 in either direction.
TEST(XlsxReader, WritesNumbersOutInFull)
{
    // The exponent moves the decimal point: 6.2E-2 goes two places left to 0.062, -1.25E1 one
    // place right to -12.5. Zeros at the end of a fraction go, so 1.500 becomes 1.5, but leading
    // zeros stay in "007" because it may be a code; with an exponent, "0012E1" is a number and
    // becomes 120. 1E400 is still written out as 401 digits, 1E401 is not. "1 " stays as it is, so
    // trimming a number cell has to happen before this call.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "1.2E+5", "120000" },
        { "6.2E-2", "0.062" },
        { "1.500", "1.5" },
        { "007", "007" },
        { ".5", "0.5" },
        { "+5", "5" },
        { "1E401", "1E401" },
        { "1E-401", "1E-401" },
        { "1E400", "1" + std::string(400, '0') },
        { "abc", "abc" },
        { "", "" },
        { "-", "-" },
        { ".", "." },
        { "+.", "+." },
        { "1e", "1e" },
        { "-1.25E1", "-12.5" },
        { "0012E1", "120" },
        { "6.281E+12", "6281000000000" },
        { "5.", "5" },
        { "-0.0", "-0" },
        { "1.2.3", "1.2.3" },
        { "1E99999999999999999999", "1E99999999999999999999" },
        { "1 ", "1 " },
        { "١٢", "١٢" },
        { "12", "12" },
        { "1E+0", "1" },
        { "0.000", "0" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(XlsxReader::plainNumber(QString::fromStdString(in)), QString::fromStdString(out)) << in;
}

// All cases hold the same workbook under different part names and must give the same result. The
// path runs from the package relationships to the workbook, and from the workbook's relationships
// to the worksheet and the shared strings.
TEST(XlsxReader, FindsPartsWithOddPaths)
{
    // The only cell refers to shared string 0, so "found" appears only if both the worksheet and
    // the shared strings part were located.
    const QByteArray sheet
        = "<worksheet><sheetData><row r=\"1\"><c t=\"s\"><v>0</v></c></row></sheetData></worksheet>";
    const QByteArray sst = "<sst><si><t>found</t></si></sst>";
    const QByteArray workbook = "<workbook><sheets><sheet name=\"S\" r:id=\"a\"/></sheets></workbook>";
    const auto rels = [](const QByteArray& body) { return "<Relationships>" + body + "</Relationships>"; };
    // The type has a made-up base address and just the usual last segment, so the reader has to
    // recognise a relationship by how its type ends.
    const auto rel = [](const char* id, const char* type, const char* target) {
        return QByteArray("<Relationship Id=\"") + id + "\" Type=\"http://x/" + type + "\" Target=\"" + target
            + "\"/>";
    };
    struct Case {
        const char* what;
        QList<ZipEntry> entries;
    };
    // Relative targets start at the folder of the part that owns the relationships: from
    // book/main.xml, `./../data//s.xml` resolves to data/s.xml, while a leading slash starts at
    // the archive root. The fallback cases have no sharedStrings relationship and rely on
    // xl/sharedStrings.xml. In the last case the names differ only in letter case; were the first
    // entry kept, its empty `<workbook/>` would give no sheet.
    const std::vector<Case> cases = {
        { "backslashes in names and targets",
            { { "_rels\\.rels", rels(rel("r", "officeDocument", "xl\\workbook.xml")) },
                { "xl\\workbook.xml", workbook },
                { "xl\\_rels\\workbook.xml.rels",
                    rels(rel("a", "worksheet", "worksheets\\s.xml") + rel("s", "sharedStrings", "sst.xml")) },
                { "xl\\worksheets\\s.xml", sheet }, { "xl\\sst.xml", sst } } },
        { "another letter case than the targets",
            { { "_RELS/.RELS", rels(rel("r", "officeDocument", "xl/workbook.xml")) },
                { "XL/Workbook.XML", workbook },
                { "xl/_rels/WORKBOOK.xml.rels",
                    rels(rel("a", "worksheet", "Worksheets/Sheet1.xml")
                        + rel("s", "sharedStrings", "SST.xml")) },
                { "xl/worksheets/sheet1.xml", sheet }, { "XL/sst.xml", sst } } },
        { "workbook elsewhere, absolute and relative targets with . and ..",
            { { "_rels/.rels", rels(rel("r", "officeDocument", "/book/main.xml")) },
                { "book/main.xml", workbook },
                { "book/_rels/main.xml.rels",
                    rels(rel("a", "worksheet", "./../data//s.xml")
                        + rel("s", "sharedStrings", "/strings/x.xml")) },
                { "data/s.xml", sheet }, { "strings/x.xml", sst } } },
        { "no package relationships, default places",
            { { "xl/workbook.xml", workbook },
                { "xl/_rels/workbook.xml.rels", rels(rel("a", "worksheet", "s.xml")) }, { "xl/s.xml", sheet },
                { "xl/sharedStrings.xml", sst } } },
        { "the later of two entries with one name wins",
            { { "xl/workbook.xml", "<workbook/>" }, { "XL/WORKBOOK.XML", workbook },
                { "xl/_rels/workbook.xml.rels", rels(rel("a", "worksheet", "s.xml")) }, { "xl/s.xml", sheet },
                { "xl/sharedStrings.xml", sst }, { "xl/", "" } } },
    };
    for (const Case& c : cases) {
        const SheetData data = XlsxReader::read(zipOf(c.entries));
        EXPECT_EQ(data.name, "S") << c.what;
        EXPECT_EQ(data.rows, QList<SheetRow>({ { 1, { "found" } } })) << c.what;
    }
}

TEST(XlsxReader, GoesOnWithoutMissingParts)
{
    // Three ways a sheet can resolve: "Gone" has a relationship whose part is not in the archive,
    // "NoRel" has an id with no relationship, and only "S" leads to a part. The first two must be
    // skipped without an error.
    const QByteArray workbook = "<workbook><sheets><sheet name=\"Gone\" r:id=\"x\"/><sheet name=\"NoRel\" "
                                "r:id=\"nope\"/><sheet name=\"S\" r:id=\"a\"/></sheets></workbook>";
    // These relationships carry no Type, so a sheet must be found by its Id alone.
    const QByteArray rels
        = "<Relationships><Relationship Id=\"x\" Target=\"missing.xml\"/><Relationship Id=\"a\" "
          "Target=\"s.xml\"/></Relationships>";
    const SheetData data
        = XlsxReader::read(zipOf({ { "xl/workbook.xml", workbook }, { "xl/_rels/workbook.xml.rels", rels },
            { "xl/s.xml",
                "<worksheet><sheetData><row><c "
                "t=\"s\"><v>0</v></c><c><v>2</v></c></row></sheetData></worksheet>" } }));
    EXPECT_EQ(data.name, "S");
    EXPECT_EQ(data.rows, QList<SheetRow>({ { 1, { "", "2" } } })); // no shared strings part
    // Without workbook relationships no sheet is found.
    EXPECT_EQ(XlsxReader::read(zipOf({ { "xl/workbook.xml", workbook } })), SheetData());
}

// The same worksheet is given in several encodings, none named in an XML declaration, so the bytes
// themselves have to settle how the part is decoded.
TEST(XlsxReader, DecodesPartsByTheirByteOrderMark)
{
    const QString xml
        = QStringLiteral("<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>عدد é</t></is></c>"
                         "</row></sheetData></worksheet>");
    // Little-endian puts the low byte of each UTF-16 unit first: the Arabic letter U+0639 becomes
    // 39 06 here and 06 39 in the big-endian copy below. The mark in front has to use the same
    // order.
    QByteArray utf16le("\xFF\xFE");
    for (QChar c : xml)
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    QByteArray utf16be("\xFE\xFF");
    for (QChar c : xml)
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    const QByteArray utf8bom = "\xEF\xBB\xBF" + xml.toUtf8();
    // A lone E9 byte followed by `<` is not valid UTF-8 and there is no mark, so "é" comes out
    // only if the reader falls back to a single-byte encoding.
    const QByteArray latin1 = "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>\xE9</t></is></c></row>"
                              "</sheetData></worksheet>";
    const QList<std::pair<QByteArray, QString>> cases = {
        { utf16le, QStringLiteral("عدد é") },
        { utf16be, QStringLiteral("عدد é") },
        { utf8bom, QStringLiteral("عدد é") },
        { latin1, QStringLiteral("é") },
    };
    for (const auto& [part, text] : cases) {
        QList<ZipEntry> parts = test::workbookParts({ { "S", "", {} } });
        // Relies on workbookParts putting the worksheet last. The part is replaced whole, because
        // the helper would otherwise wrap the text in its own XML.
        parts.last().data = part;
        const SheetData data = XlsxReader::read(zipOf(parts));
        ASSERT_EQ(data.rows.size(), 1) << text.toStdString();
        EXPECT_EQ(data.rows[0].cells, QStringList { text });
    }
}

TEST(XlsxReader, RaisesFormatErrors)
{
    // The `<c>` element is never closed, so the part is not well-formed although all its values
    // are readable.
    QList<ZipEntry> badSheet = test::workbookParts({ { "S", "<row><c><v>1</v></row>", {} } });
    QList<ZipEntry> badRels = test::workbookParts({ { "S", "<row><c><v>1</v></c></row>", {} } });
    // Index 1 has to be a relationships part in the list from workbookParts. If the order there
    // changes, this line damages another part.
    badRels[1].data = "<Relationships><Relationship";
    const QByteArray good = workbookOfRows("<row><c><v>1</v></c></row>");
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* message;
    };
    // Each case must fail with one of three messages. Cutting 10 bytes off the end breaks the
    // zip's end record, which is at least 22 bytes long. A package relationship that names a
    // missing workbook is an error even though xl/workbook.xml exists: the default place is used
    // only when no relationship points elsewhere. `&nbsp;` is not among the five entities XML
    // predefines.
    const std::vector<Case> cases = {
        { "PK and then nothing of a zip", "PK\x03\x04 this is no archive", "not a zip" },
        { "empty", "", "not a zip" },
        { "cut in half", good.left(good.size() / 2), "not a zip" },
        { "only the end record missing", good.left(good.size() - 10), "not a zip" },
        { "no workbook", zipOf({ { "docProps/app.xml", "<x/>" } }), "no workbook" },
        { "a relationship to a missing workbook",
            zipOf({ { "_rels/.rels",
                        "<Relationships><Relationship Type=\"x/officeDocument\" "
                        "Target=\"book.xml\"/></Relationships>" },
                { "xl/workbook.xml", "<workbook/>" } }),
            "no workbook" },
        { "unbalanced sheet", zipOf(badSheet), "damaged xml" },
        { "cut relationships", zipOf(badRels), "damaged xml" },
        { "an undeclared entity", workbookOfRows("<row><c><v>&nbsp;</v></c></row>"), "damaged xml" },
        { "a sheet that is binary",
            [] {
                QList<ZipEntry> p = test::workbookParts({ { "S", "", {} } });
                // The length is given because the data contains NUL bytes: 8 bytes of signature
                // and 3 NULs make 11. Without it, QByteArray would stop at the first NUL.
                p.last().data = QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11);
                return zipOf(p);
            }(),
            "damaged xml" },
    };
    // A case that reads without an error yields "", which equals none of the expected messages and
    // so fails as well.
    for (const Case& c : cases)
        EXPECT_EQ(formatError(c.bytes), QString::fromLatin1(c.message)) << c.what;
}

TEST(XlsxReader, RefusesDocumentTypeDeclarations)
{
    // Billion laughs: ten levels of ten references each would make 10^10 characters.
    QByteArray dtd = "<!DOCTYPE worksheet [<!ENTITY l0 \"lol\">";
    // Level i refers ten times to level i - 1, so `&l10;` stands for 10^10 copies of "lol" while
    // the declaration itself stays tiny.
    for (int i = 1; i <= 10; ++i) {
        dtd += "<!ENTITY l" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            dtd += "&l" + QByteArray::number(i - 1) + ";";
        dtd += "\">";
    }
    dtd += "]>";
    // The last case declares no entities and has an otherwise valid sheet. It must be refused too,
    // which shows that the declaration itself is the reason and not what it would expand to.
    const QList<std::pair<const char*, QByteArray>> cases = {
        { "entity expansion",
            dtd + "<worksheet><sheetData><row><c t=\"str\"><v>&l10;</v></c></row></sheetData></worksheet>" },
        { "an external entity",
            "<!DOCTYPE worksheet [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><worksheet><sheetData><row><c "
            "t=\"str\"><v>&x;</v></c></row></sheetData></worksheet>" },
        { "a harmless declaration", "<!DOCTYPE worksheet><worksheet><sheetData/></worksheet>" },
    };
    for (const auto& [what, part] : cases) {
        QList<ZipEntry> parts = test::workbookParts({ { "S", "", {} } });
        parts.last().data = part;
        EXPECT_EQ(formatError(zipOf(parts)), "damaged xml") << what;
    }
}

TEST(XlsxReader, RefusesDamagedEntries)
{
    // A stored entry whose data no longer matches its checksum.
    QByteArray bytes
        = zipOf(test::workbookParts({ { "S", "<row><c t=\"str\"><v>MARKER</v></c></row>", {} } }), true);
    // The `true` passed to zipOf stores the entries uncompressed; only then does the cell text
    // appear literally in the archive and can be found here.
    const qsizetype at = bytes.indexOf("MARKER");
    ASSERT_GT(at, 0);
    // One letter changes and the length stays the same, so the XML is still well-formed and all
    // offsets hold. Only the checksum can reveal the change.
    bytes[at] = 'N';
    EXPECT_EQ(formatError(bytes), "damaged zip entry");
}

TEST(XlsxReader, StopsUnpackingBeyondTheLimits)
{
    const QList<ZipEntry> parts = test::workbookParts({ { "A", "", {} }, { "B", "", {} }, { "C", "", {} } });
    // Copies the workbook's parts except the named ones, so that padded versions of those sheets
    // can be added without two entries of the same name.
    const auto without = [&](const QStringList& names) {
        QList<ZipEntry> kept;
        for (const ZipEntry& e : parts) {
            if (!names.contains(e.name))
                kept.append(e);
        }
        return kept;
    };
    // These must match the names workbookParts gives its sheets. A name that differs would leave
    // the original empty sheet in place, and the padded one would never be referred to.
    const QStringList sheets { "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
        "xl/worksheets/sheet3.xml" };
    const QByteArray sheet = "<worksheet><sheetData><row><c><v>1</v></c></row></sheetData></worksheet>";
    const qint64 mib = qint64(1) << 20;
    // A part beyond the real limit: it claims its size, so nothing is unpacked.
    EXPECT_TRUE(tooLarge([&] {
        XlsxReader::read(test::zipOfPadded(without({ sheets[0] }), { { sheets[0], sheet, 65 * mib } }));
    }));

    SheetLimits limits;
    // The three sizes used below meet these limits in turn: 3 MiB is over the 2 MiB for one part;
    // three sheets of 2 MiB make 6 MiB, over the 5 MiB in total; three of 1 MiB stay under both.
    limits.partBytes = 2 * mib;
    limits.unpackedBytes = 5 * mib;
    const auto threeSheets = [&](qint64 size) {
        return test::zipOfPadded(without(sheets),
            { { sheets[0], sheet, size * mib }, { sheets[1], sheet, size * mib },
                { sheets[2], sheet, size * mib } });
    };
    EXPECT_TRUE(tooLarge([&] { XlsxReader::read(threeSheets(3), limits); })); // one part
    EXPECT_TRUE(tooLarge([&] { XlsxReader::read(threeSheets(2), limits); })); // all together
    const SheetData below = XlsxReader::read(threeSheets(1), limits);
    EXPECT_EQ(below.name, "A");
    EXPECT_EQ(below.otherSheets, QStringList({ "B", "C" }));
}

TEST(XlsxReader, ReadsAPartNamedByManySheetsOnce)
{
    QByteArray sheets;
    // Odd sheets use id "a" and even ones "b". S0 is therefore empty and S1 the first with rows,
    // which leaves the 499 odd sheets from S3 to S999 as the others.
    for (int i = 0; i < 1000; ++i)
        sheets += "<sheet name=\"S" + QByteArray::number(i) + "\" r:id=\"" + (i % 2 ? "a" : "b") + "\"/>";
    QByteArray rows;
    for (int i = 0; i < 100; ++i)
        rows += "<row><c><v>" + QByteArray::number(i) + "</v></c></row>";
    // Id "a" occurs twice. The first relationship, to full.xml, has to win; with the second, no
    // sheet would have rows.
    const QByteArray bytes
        = zipOf({ { "xl/workbook.xml", "<workbook><sheets>" + sheets + "</sheets></workbook>" },
            { "xl/_rels/workbook.xml.rels",
                "<Relationships><Relationship Id=\"a\" Target=\"full.xml\"/><Relationship Id=\"b\" "
                "Target=\"empty.xml\"/><Relationship Id=\"a\" Target=\"empty.xml\"/></Relationships>" },
            { "xl/full.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>" },
            { "xl/empty.xml", "<worksheet/>" } });
    // Read a thousand times, the parts would pass this limit.
    SheetLimits limits;
    // 64 KiB holds one copy of each part: the workbook takes about 29 KB and the rows under 3 KB.
    // Unpacking full.xml for each of its 500 sheets would need over 1 MB.
    limits.unpackedBytes = 64 << 10;
    const SheetData data = XlsxReader::read(bytes, limits);
    EXPECT_EQ(data.name, "S1");
    EXPECT_EQ(data.rows.size(), 100);
    ASSERT_EQ(data.otherSheets.size(), 499);
    EXPECT_EQ(data.otherSheets.first(), "S3");
    EXPECT_EQ(data.otherSheets.last(), "S999");
}

// Finds the central directory record of `name` and rewrites the unpacked size it claims.
void claimSize(QByteArray& zip, const QByteArray& name, quint32 size)
{
    // Walks the central directory records by their signature. In a record, the unpacked size is at
    // offset 24, the length of the name at 28 and the name itself at 46.
    qsizetype at = 0;
    while ((at = zip.indexOf("PK\x01\x02", at)) >= 0) {
        // Zip fields are little-endian. The casts to quint8 keep bytes above 0x7F from turning
        // negative where char is signed.
        const auto u16 = [&](qsizetype i) { return quint8(zip[i]) | (quint8(zip[i + 1]) << 8); };
        if (zip.mid(at + 46, u16(at + 28)) == name) {
            // Writes the low byte first: 1000 is 0x3E8 and becomes E8 03 00 00.
            for (int i = 0; i < 4; ++i)
                zip[at + 24 + i] = char((size >> (8 * i)) & 0xFF);
            return;
        }
        // Steps past the signature just found; otherwise indexOf would return the same place
        // forever.
        at += 4;
    }
    // FAIL returns from this function only, which is why it must return void. The calling test is
    // marked as failed but goes on.
    FAIL() << "no entry " << name.constData();
}

TEST(XlsxReader, DoesNotTrustClaimedSizes)
{
    const qint64 mib = qint64(1) << 20;
    QList<ZipEntry> parts = test::workbookParts({ { "A", "", {} } });
    // Drops the plain worksheet so that the padded one is the only entry with its name.
    parts.removeLast();
    QByteArray bomb = test::zipOfPadded(parts, { { "xl/worksheets/sheet1.xml", "<worksheet/>", 50 * mib } });
    // Only the size in the central directory changes; the compressed data and its checksum still
    // belong to the full 50 MiB.
    claimSize(bomb, "xl/worksheets/sheet1.xml", 1000);
    // Either the unpacking stops at the claimed size and the checksum fails, or the counted size
    // passes the limit: never the whole 50 MiB.
    try {
        XlsxReader::read(bomb);
        FAIL() << "read a bomb";
    } catch (const KindedError& e) {
        EXPECT_EQ(e.message(), "damaged zip entry");
    } catch (const CountFileException& e) {
        EXPECT_EQ(e.error(), CountFileError::tooLarge);
    }
}

// Limits are inclusive: each check passes with exactly the allowed number and fails with one unit
// more.
TEST(XlsxReader, CapsRowsCellsStringsAndEntries)
{
    const auto repeat = [](const QByteArray& unit, qsizetype times) {
        QByteArray out;
        out.reserve(unit.size() * times);
        for (qsizetype i = 0; i < times; ++i)
            out += unit;
        return out;
    };
    // Many columns in one row: only A to BL are kept.
    const QList<SheetRow> wide = rowsOf("<row>" + repeat("<c><v>1</v></c>", 100'000) + "</row>");
    ASSERT_EQ(wide.size(), 1);
    EXPECT_EQ(wide[0].cells, QStringList(64, "1"));

    // Set so that one limit is reached at a time: 100 one-cell rows use only 100 of the 640 cells,
    // while rows of 64 cells use up all 640 after 10 rows.
    SheetLimits limits;
    limits.rows = 100;
    limits.cells = 640;
    limits.sharedStrings = 10;
    limits.zipEntries = 20;
    const auto read = [&](const QByteArray& sheetData, const QByteArray& shared = {}) {
        return XlsxReader::read(workbookOfRows(sheetData, shared), limits).rows;
    };
    const QByteArray row = "<row><c><v>1</v></c></row>";
    EXPECT_EQ(read(repeat(row, 100)).size(), 100);
    EXPECT_TRUE(tooLarge([&] { read(repeat(row, 101)); }));
    // Blank rows and rows of later sheets are not kept, so they count for nothing.
    EXPECT_EQ(read(repeat("<row><c><v> </v></c></row>", 1000) + repeat(row, 100)).size(), 100);
    // Sheet B has ten times the allowed rows but is only named, so the read has to succeed.
    EXPECT_EQ(XlsxReader::read(workbookOf({ { "A", row, {} }, { "B", repeat(row, 1000), {} } }), limits)
                  .otherSheets,
        QStringList { "B" });
    // Rows with a cell in BL take 64 cells each.
    EXPECT_EQ(read(repeat("<row><c r=\"BL1\"><v>1</v></c></row>", 10)).size(), 10);
    // 11 rows of 64 cells make 704, over 640, though 11 rows are far below the row limit. The
    // empty cells before BL are counted as well.
    EXPECT_TRUE(tooLarge([&] { read(repeat("<row><c r=\"BL1\"><v>1</v></c></row>", 11)); }));
    // Empty items count towards the string limit like any others, even though no cell refers to
    // them.
    EXPECT_EQ(read(row, repeat("<si/>", 10)).size(), 1);
    EXPECT_TRUE(tooLarge([&] { read(row, repeat("<si/>", 11)); }));
    // Elements are counted over all parts: the workbook's other parts hold 7 of them, the
    // worksheet 2 and the rows 102.
    SheetLimits elements;
    // 7 + 2 + 102 = 111. The 102 are the `<row>` with its 98 empty cells, 99 elements, and the 3
    // of `row`. One more `<c/>` makes 112 and must fail.
    elements.xmlElements = 111;
    const QByteArray empties = "<row>" + repeat("<c/>", 98) + "</row>";
    EXPECT_EQ(XlsxReader::read(workbookOfRows(empties + row), elements).rows.size(), 1);
    EXPECT_TRUE(tooLarge([&] { XlsxReader::read(workbookOfRows(empties + "<c/>" + row), elements); }));
    QList<ZipEntry> many = test::workbookParts({ { "S", row, {} } });
    // The padding entries are named by the current count, so each name is different. No
    // relationship leads to them, yet they count towards the limit of 20 entries, and the one
    // added after the loop is the 21st.
    while (many.size() < 20)
        many.append({ QStringLiteral("pad/%1").arg(many.size()), {} });
    EXPECT_EQ(XlsxReader::read(zipOf(many), limits).rows.size(), 1);
    many.append(ZipEntry { "pad/last", {} });
    EXPECT_TRUE(tooLarge([&] { XlsxReader::read(zipOf(many), limits); }));
}

} // namespace
} // namespace tavlo
