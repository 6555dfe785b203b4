/*
 * Checks how the bytes of a count file become numbered rows, or a typed error when they cannot.
 * The leading bytes choose between the workbook reader, the text reader and a refusal, and size
 * limits apply on the way. The same reading is offered in three forms: read returns the whole
 * sheet, readRows hands rows to a callback, and load delivers a future. The tests hold these forms
 * to the same rows and errors, and check the sentence shown for each error.
 */
#include "tavlo/services/count_import.h"

#include "support/test_support.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/sheet_limits.h"
#include "xlsx_test_files.h"

#include <gtest/gtest.h>

#include <optional>

namespace tavlo {
namespace {

using test::bytesOf;

// Turns the outcome into a value that fits in a table: an empty optional means the file was read.
// Exceptions of other types pass through and fail the test.
std::optional<CountFileError> failureOf(const QByteArray& bytes)
{
    try {
        CountImport::read(bytes);
    } catch (const CountFileException& e) {
        return e.error();
    }
    return std::nullopt;
}

TEST(CountImport, ChoosesTheReaderByTheLeadingBytes)
{
    struct Case {
        const char* what;
        // Contents with zero bytes have to come from bytesOf, because a QByteArray made from a
        // plain literal ends at the first zero.
        QByteArray bytes;
        std::optional<CountFileError> failure;
    };
    const QByteArray ole = bytesOf({ 0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1 });
    const QByteArray workbook = test::workbookOfRows("<row><c><v>1</v></c></row>");
    // The old workbook signature is tested before the size, so such a file is reported as
    // legacyExcel however large it is; for the others tooLarge comes first. Leading P and K commit
    // the file to the workbook reader, so "PK,1" is damaged and not read as text. Cutting 30 bytes
    // removes the zip end record, which takes up at least the last 22 bytes, and the archive
    // cannot be opened without it. UTF-16 text needs its byte order mark; without one its zero
    // bytes make it damaged.
    const std::vector<Case> cases = {
        { "empty file", {}, std::nullopt },
        { "8 bytes of an old workbook", ole, CountFileError::legacyExcel },
        { "7 of them are text", ole.left(7), std::nullopt },
        { "P and K but no archive", "PK,1\n", CountFileError::damaged },
        { "a lone P and K", "PK", CountFileError::damaged },
        { "a workbook", workbook, std::nullopt },
        { "a workbook cut short", workbook.left(workbook.size() - 30), CountFileError::damaged },
        { "a workbook without a workbook part", test::zipOf({ { "a.txt", "x" } }), CountFileError::damaged },
        { "a workbook with broken XML", test::workbookOfRows("<row><c>"), CountFileError::damaged },
        { "UTF-16 without mark", bytesOf({ '1', 0, ',', 0, '2', 0 }), CountFileError::damaged },
        { "UTF-16 with mark", bytesOf({ 0xFF, 0xFE, '1', 0, ',', 0, '2', 0 }), std::nullopt },
        { "UTF-16 BE with mark", bytesOf({ 0xFE, 0xFF, 0, '1', 0, ',', 0, '2' }), std::nullopt },
        { "a picture", bytesOf({ 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0x0D }),
            CountFileError::damaged },
        { "a lone E9 is Windows-1256 text", bytesOf({ 0xE9 }), std::nullopt },
        { "one byte beyond the file limit", QByteArray(SheetLimits().fileBytes + 1, 'a'),
            CountFileError::tooLarge },
        { "a workbook beyond it", "PK" + QByteArray(SheetLimits().fileBytes, 'a'), CountFileError::tooLarge },
        { "an old workbook of any size", ole + QByteArray(SheetLimits().fileBytes, 'a'),
            CountFileError::legacyExcel },
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureOf(c.bytes), c.failure) << c.what;
}

TEST(CountImport, NumbersCsvRecordsAndKeepsTheNonBlankOnes)
{
    const SheetData sheet = CountImport::read("code;qty\r\n\r\n;  \n 12 ;3\n\"a\nb\";4\nlast;5");
    EXPECT_EQ(sheet.name, QString());
    EXPECT_TRUE(sheet.otherSheets.isEmpty());
    // Blank records are dropped but keep their numbers: records 2 and 3 are blank, so " 12 " is
    // number 4. Numbers count records, not lines of text: the quoted line break belongs to record
    // 5, and "last" is record 6 although it stands on the seventh line. Cells keep their spaces
    // here, as cleaning is left to the plan.
    EXPECT_EQ(sheet.rows,
        QList<SheetRow>({ { 1, { "code", "qty" } }, { 4, { " 12 ", "3" } }, { 5, { "a\nb", "4" } },
            { 6, { "last", "5" } } }));
    EXPECT_EQ(CountImport::read(bytesOf({ 0xFF, 0xFE, '1', 0, ',', 0, 0xE9, 0 })).rows,
        QList<SheetRow>({ { 1, { "1", QStringLiteral("é") } } }));
    // A lone E9 is not valid UTF-8, so the bytes are read as Windows-1256, where E9 is é.
    EXPECT_EQ(CountImport::read(bytesOf({ 0xE9, ',', '2' })).rows,
        QList<SheetRow>({ { 1, { QStringLiteral("é"), "2" } } }));
}

TEST(CountImport, RefusesCsvBeyondTheLimits)
{
    // Small limits chosen so that each one can be passed alone: three records of 4, 4 and 1 fields
    // make 9 cells, over the limit of 8, while the 3 rows are still allowed.
    SheetLimits limits;
    limits.rows = 3;
    limits.cells = 8;
    limits.recordFields = 4;
    struct Case {
        const char* what;
        QByteArray text;
        std::optional<CountFileError> failure;
    };
    // Blank records use up no rows, yet their fields are still checked: ",,,," has five fields and
    // is refused although it would have been dropped.
    const std::vector<Case> cases = {
        { "rows at the limit", "1\n2\n3", std::nullopt },
        { "one row more", "1\n2\n3\n4", CountFileError::tooLarge },
        { "blank records count for nothing", "1\n\n,\n \n2\n3\n\n", std::nullopt },
        { "fields at the limit", "a,b,c,d", std::nullopt },
        { "one field more", "a,b,c,d,e", CountFileError::tooLarge },
        { "one field more in a blank record", ",,,,\nx", CountFileError::tooLarge },
        { "cells at the limit", "a,b,c,d\ne,f,g,h", std::nullopt },
        { "one cell more", "a,b,c,d\ne,f,g,h\ni", CountFileError::tooLarge },
    };
    for (const Case& c : cases) {
        std::optional<CountFileError> failure;
        try {
            CountImport::read(c.text, limits);
        } catch (const CountFileException& e) {
            failure = e.error();
        }
        EXPECT_EQ(failure, c.failure) << c.what;
    }
    // Numbering goes on over many blank records.
    const SheetData last = CountImport::read(QByteArray(1'000'000, '\n') + "x");
    ASSERT_EQ(last.rows.size(), 1);
    // The million blank records before it are counted, so the one row kept is number 1,000,001.
    EXPECT_EQ(last.rows[0].number, 1'000'001);
}

TEST(CountImport, HandsTheRowsOnOneByOneAsReadDoes)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        { "CSV text with blank and quoted records", "code;qty\r\n\r\n;  \n 12 ;3\n\"a\nb\";4\nlast;5" },
        { "line ends of old Macs", "a\rb\r\rc" },
        { "one record without a line end", "x,y" },
        { "nothing", "" },
        { "a workbook",
            test::workbookOfRows("<row r=\"1\"><c><v>1</v></c></row><row r=\"3\"><c><v>2</v></c></row>") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<SheetRow> rows;
        // Stays empty until the count callback runs, so it shows both that the callback came and
        // that it came before the rows.
        std::optional<qsizetype> atMost;
        // The row callback gets a row it may change, so it can move the cells out and avoid
        // copying them.
        CountImport::readRows(
            c.bytes, {},
            [&](SheetRow& row) {
                EXPECT_TRUE(atMost); // learnt before the first row
                rows.append(std::move(row));
            },
            [&](qsizetype n) { atMost = n; });
        EXPECT_EQ(rows, CountImport::read(c.bytes).rows);
        ASSERT_TRUE(atMost);
        // The announced count is an upper bound, good for reserving space or showing progress but
        // not for the exact number, as blank records are dropped later.
        EXPECT_GE(*atMost, rows.size());
    }
    // A file beyond the limits fails as read fails.
    SheetLimits limits;
    limits.rows = 2;
    // The count callback can be left out.
    EXPECT_THROW(CountImport::readRows("1\n2\n3", limits, [](SheetRow&) {}), CountFileException);
}

TEST(CountImport, LoadsOnAWorkerAndHandsErrorsOnUnchanged)
{
    // The first sheet is read and the second is just named in otherSheets. The row number 2 comes
    // from the r attribute in the XML, not from the row's position.
    const SheetData sheet = test::await(CountImport::load(
        test::workbookOf({ { "Count", "<row r=\"2\"><c><v>629</v></c><c><v>1.5</v></c></row>", {} },
            { "More", "<row><c><v>1</v></c></row>", {} } })));
    EXPECT_EQ(sheet.name, "Count");
    EXPECT_EQ(sheet.rows, QList<SheetRow>({ { 2, { "629", "1.5" } } }));
    EXPECT_EQ(sheet.otherSheets, QStringList { "More" });

    // The first signature differs from the full one in its last four bytes and is still
    // recognised, while the seven-byte text above is not. At least eight bytes are needed, but not
    // those exact last four.
    const std::vector<std::pair<QByteArray, CountFileError>> failing = {
        { bytesOf({ 0xD0, 0xCF, 0x11, 0xE0, 0, 0, 0, 0 }), CountFileError::legacyExcel },
        { "PK?", CountFileError::damaged },
    };
    for (const auto& [bytes, error] : failing) {
        QFuture<SheetData> future = CountImport::load(bytes);
        try {
            test::await(future);
            // Reached just when await returned normally; the expected path leaves through the
            // catch.
            FAIL() << "no error";
        } catch (const CountFileException& e) {
            EXPECT_EQ(e.error(), error);
        }
        // A future that ends in an exception counts as finished too, so code waiting on it does
        // not hang.
        ASSERT_TRUE(future.isFinished());
    }
}

TEST(CountImport, SaysWhyAFileCannotBeRead)
{
    const LEn en;
    const LAr ar;
    struct Case {
        CountFileError error;
        const char16_t* en;
        const char16_t* ar;
    };
    const std::vector<Case> cases = {
        { CountFileError::legacyExcel, u"Old .xls or password-protected: resave as .xlsx",
            u"ملف xls قديم أو بكلمة مرور: احفظه xlsx" },
        { CountFileError::damaged, u"Can't read this file: choose .xlsx or .csv",
            u"تعذرت قراءة الملف: اختر xlsx أو csv" },
        { CountFileError::tooLarge, u"File too large: split it into smaller files",
            u"الملف كبير جداً: قسّمه إلى ملفات أصغر" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorText::countFile(en, c.error), QString::fromUtf16(c.en));
        EXPECT_EQ(ErrorText::countFile(ar, c.error), QString::fromUtf16(c.ar));
        // The general error route gives the same sentence, also for the error out of a future.
        const std::exception_ptr error = std::make_exception_ptr(CountFileException(c.error));
        // The error travels as an exception_ptr here, so explain has to recover its type to find
        // the sentence instead of falling back to a general one.
        EXPECT_EQ(ErrorText::explain(en, error), QString::fromUtf16(c.en));
        EXPECT_EQ(ErrorText::explain(ar, error), QString::fromUtf16(c.ar));
    }
}

} // namespace
} // namespace tavlo
