/*
 * Checks how a CSV file becomes records: decode picks the text encoding from the bytes,
 * _detectSeparator picks the column separator, and parse splits the text into lists of cells.
 * parseRecords hands its records to a callback and throws a CountFileException when a record has
 * more fields than the limit. Most of the work is in tables of input and expected result.
 */
#include "tavlo/services/csv_import.h"

#include "support/test_support.h"
#include "tavlo/services/count_file_error.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using test::bytesOf;

// One byte that is not valid UTF-8 sends the whole text to Windows-1256, not just that byte. In
// the caf row the pair C3 A9 alone would be one letter, but the lone E9 after it turns the pair
// into U+0623 and U+00A9.
TEST(CsvImport, DecodesByByteOrderMarkThenUtf8ThenWindows1256)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QString text;
    };
    // Literals are split after a mark because a hex escape takes in the hex digits that follow: BF
    // and the letter a would run together. The NUL row passes its length, 3, as a plain C string
    // would end at the NUL.
    const std::vector<Case> cases = {
        { "empty", {}, {} },
        { "plain ASCII", "a,b", "a,b" },
        { "UTF-8", "\xD8\xB9\xD8\xAF\xD8\xAF", QStringLiteral("عدد") },
        { "UTF-8 with mark",
            "\xEF\xBB\xBF"
            "a",
            "a" },
        { "only a UTF-8 mark", "\xEF\xBB\xBF", "" },
        { "a second mark stays",
            "\xEF\xBB\xBF\xEF\xBB\xBF"
            "a",
            QStringLiteral("\uFEFFa") },
        { "UTF-16 LE", bytesOf({ 0xFF, 0xFE, 'a', 0, 0x39, 0x06 }), QStringLiteral("aع") },
        { "UTF-16 BE", bytesOf({ 0xFE, 0xFF, 0, 'a', 0x06, 0x39 }), QStringLiteral("aع") },
        { "UTF-16 odd last byte dropped", bytesOf({ 0xFF, 0xFE, 'a', 0, 'b' }), "a" },
        { "UTF-16 mark alone", bytesOf({ 0xFF, 0xFE }), "" },
        { "lone surrogate kept as it is", bytesOf({ 0xFF, 0xFE, 0x00, 0xD8 }), QString(QChar(0xD800)) },
        { "a lone E9 makes all Windows-1256", "caf\xC3\xA9 \xE9", QStringLiteral("caf\u0623\u00A9 \u00E9") },
        { "Windows-1256 after a UTF-8 mark drops the mark", "\xEF\xBB\xBF\xE9", QStringLiteral("\u00E9") },
        { "cut sequence at the end", "a\xC3", QStringLiteral("a\u0623") },
        { "overlong form", "\xC0\x80", QStringLiteral("\u06C1\u20AC") },
        { "encoded surrogate", "\xED\xA0\x80", QStringLiteral("\u064A\u00A0\u20AC") },
        { "beyond U+10FFFF", "\xF4\x90\x80\x80", QStringLiteral("\u00F4\u06AF\u20AC\u20AC") },
        { "one byte FF", bytesOf({ 0xFF }), QStringLiteral("\u06D2") },
        { "NUL survives", QByteArray("a\0b", 3), QString::fromUtf16(u"a\0b", 3) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvImport::decode(c.bytes), c.text) << c.what;
}

TEST(CsvImport, DetectsTheSeparatorOfTheFirstLine)
{
    struct Case {
        const char* line;
        QChar separator;
    };
    // The most frequent separator outside quotes wins; a tie goes to comma before semicolon and to
    // semicolon before tab. So a;b;c,d has two semicolons against one comma. A line without
    // separators counts as comma.
    const std::vector<Case> cases = {
        { "a,b;c", u',' }, // tie: comma first
        { "a;b;c,d", u';' },
        { "a\tb", u'\t' },
        { "\"x;y\",z", u',' },
        { "abc", u',' },
        { "", u',' },
        { "a;b\tc\td", u'\t' },
        { "a;b\tc", u';' },
        { "\"\"a;b", u';' }, // doubled quotes flip twice
        { "\"a,b,c\";d", u';' },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvImport::_detectSeparator(QString::fromUtf8(c.line)), c.separator) << c.line;
}

TEST(CsvImport, ParsesRecordsAndFields)
{
    struct Case {
        const char* what;
        QString text;
        QList<QStringList> records;
    };
    // A blank record in the middle is one empty cell, but a last record of blank cells is dropped,
    // so a line break at the end adds nothing. In the row with two blank lines before a;b the
    // separator comes from the third line, while both blank records stay.
    const std::vector<Case> cases = {
        { "empty", "", {} },
        { "one field", "x", { { "x" } } },
        { "blank record kept in the middle", "x\r\n\r\ny", { { "x" }, { "" }, { "y" } } },
        { "no extra record after a last line break", "a,b\n", { { "a", "b" } } },
        { "a blank last record is dropped", "a\n  ", { { "a" } } },
        { "CR, LF and CR LF end records", "a\rb\nc\r\nd", { { "a" }, { "b" }, { "c" }, { "d" } } },
        { "CR CR is two records", "a\r\rb", { { "a" }, { "" }, { "b" } } },
        { "quoted line feed stays in the cell", "\"a\nb\",c\nd", { { "a\nb", "c" }, { "d" } } },
        { "doubled quotes give one", "\"say \"\"hi\"\"\"", { { "say \"hi\"" } } },
        { "quotes open anywhere in a field", "ab\"c,d\"e", { { "abc,de" } } },
        { "cells keep surrounding blanks", " 12 ,x", { { " 12 ", "x" } } },
        { "empty fields", ",,\nx", { { "", "", "" }, { "x" } } },
        { "a last record of empty fields is dropped", "a\n,,", { { "a" } } },
        { "records of different lengths", "a,b\nc", { { "a", "b" }, { "c" } } },
        { "unclosed quote runs to the end", "a,\"b\nc", { { "a", "b\nc" } } },
        { "semicolon file keeps commas in cells", "1,5;2;x\n3;4", { { "1,5", "2", "x" }, { "3", "4" } } },
        { "tab file", "a\tb c\n", { { "a", "b c" } } },
        { "separator from the first non-blank line", "\n  \na;b", { { "" }, { "  " }, { "a", "b" } } },
        { "Arabic", QStringLiteral("باركود,كمية\n123,٥"), { { "باركود", "كمية" }, { "123", "٥" } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvImport::parse(c.text), c.records) << c.what;
}

TEST(CsvImport, RefusesRecordsBeyondTheFieldLimit)
{
    int taken = 0;
    // Counts the records handed over. The count is not reset, so the check for 2 has to come
    // before the second parse.
    const auto take = [&](QStringList&) { ++taken; };
    EXPECT_NO_THROW(CsvImport::parseRecords("a,b,c\nd", take, 3));
    EXPECT_EQ(taken, 2);
    // Three fields fitted the limit of 3 above; c,d,e,f has four. The catch is written out because
    // the error code is compared, not just the exception type.
    try {
        CsvImport::parseRecords("a,b\nc,d,e,f", take, 3);
        FAIL() << "no error";
    } catch (const CountFileException& e) {
        EXPECT_EQ(e.error(), CountFileError::tooLarge);
    }
    // Without a limit a long record is read whole.
    EXPECT_EQ(CsvImport::parse(QString(100'000, u',') + u'x').value(0).size(), 100'001);
}

} // namespace
} // namespace tavlo
