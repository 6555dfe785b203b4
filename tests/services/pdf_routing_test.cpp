/*
 * Checks how PdfService sends a document to a named printer or to the print dialog, and what it
 * logs and throws when that fails. Nearly all tests share a fixture in which a fake printer
 * records each call and can be told in advance how to answer, while a builder records the copy
 * counts it is asked for. A test queues its answers first, then calls the service and waits on the
 * future, and finally compares the recorded calls, the log lines and any exception. The last test
 * needs no service and checks only the wording of an error.
 */
#include "tavlo/services/pdf_service.h"

#include "pdf_test_support.h"
#include "print_fakes.h"
#include "services/diag_lines.h"
#include "support/test_support.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/print_error.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using test::FakePrintService;

// A PdfService over a fake print service, with the diagnostics log in a temporary directory.
class PdfRoutingTest : public ::testing::Test {
protected:
    // The log directory is a member, so it exists before this body runs. The destructor body
    // closes the log before the directory member is destroyed.
    PdfRoutingTest() { Diag::initAt(_logDir.path()); }
    ~PdfRoutingTest() override { Diag::close(); }

    // The "printer" lines logged so far, without time stamp and tag.
    QStringList printerLines() { return test::diagLines(_logDir.path(), QStringLiteral("printer")); }

    // Puts the requested count into the returned bytes, so a test can tell from a recorded call
    // which build was sent. The lambda captures the fixture and must not outlive it.
    PdfService::Builder builder()
    {
        return [this](int copies) {
            built.push_back(copies);
            return QByteArray("%PDF copies=") + QByteArray::number(copies);
        };
    }

    QTemporaryDir _logDir;
    test::PdfSettingsFixture settings;
    // Must stay above `pdf`, whose initializer uses it and `settings`; members are initialized in
    // declaration order. Sharing ownership lets a test queue answers and read calls on the same
    // object the service prints to.
    std::shared_ptr<FakePrintService> printer = std::make_shared<FakePrintService>();
    PdfService pdf { settings.settings(), printer };
    std::vector<int> built;
};

TEST_F(PdfRoutingTest, SizeTextIsWholePointsOrRoll)
{
    // Sizes are rounded to the nearest point: 57 mm is 161.57 pt and gives 162, 80 mm is 226.77 pt
    // and gives 227. A roll has the word "roll" in place of a height.
    const struct {
        PdfPageFormat format;
        const char* text;
    } cases[] = {
        { PdfPageFormat::roll57(), "162xroll" },
        { PdfPageFormat::roll80(), "227xroll" },
        { PdfPageFormat::a4(), "595x842" },
        { PdfPageFormat::a4Landscape(), "842x595" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PdfService::sizeText(c.format), QString::fromLatin1(c.text));
}

TEST_F(PdfRoutingTest, CopiesToAPrinterAreSeparateJobsOfOneCopy)
{
    test::await(pdf._outCopies(builder(), 2, QStringLiteral("Sale 12"), PdfPageFormat::roll57(),
        QStringLiteral("POS-58"), QStringLiteral("Receipt")));

    // Two jobs, but one build: the same single-copy bytes are sent twice.
    EXPECT_EQ(built, std::vector<int> { 1 });
    ASSERT_EQ(printer->calls.size(), 2u);
    EXPECT_EQ(printer->jobNames(), QStringList({ "Sale 12 (1/2)", "Sale 12 (2/2)" }));
    for (const auto& call : printer->calls) {
        EXPECT_EQ(call.kind, "direct");
        EXPECT_EQ(call.pdf, QByteArray("%PDF copies=1"));
        EXPECT_EQ(call.printerUrl, "POS-58");
        EXPECT_EQ(call.printerName, "Receipt");
        EXPECT_EQ(call.format, PdfPageFormat::roll57());
    }
    // The raw strings need the `~` delimiter because a job name ending in `(1/2)"` contains `)"`,
    // which would end a plain raw string early.
    EXPECT_EQ(printerLines(),
        QStringList({ R"~(direct "Receipt" 162xroll "Sale 12 (1/2)": ok)~",
            R"~(direct "Receipt" 162xroll "Sale 12 (2/2)": ok)~" }));
}

TEST_F(PdfRoutingTest, OneCopyKeepsTheJobName)
{
    test::await(pdf._outCopies(builder(), 1, QStringLiteral("Voucher 3"), PdfPageFormat::a4(),
        QStringLiteral("hp"), QStringLiteral("Office")));
    // A single copy gets no "(1/1)" suffix.
    EXPECT_EQ(printer->jobNames(), QStringList { "Voucher 3" });
    EXPECT_EQ(printerLines(), QStringList { R"~(direct "Office" 595x842 "Voucher 3": ok)~" });
}

TEST_F(PdfRoutingTest, WithoutAPrinterAllCopiesGoToOneDialog)
{
    test::await(pdf._outCopies(
        builder(), 2, QStringLiteral("Sale 7"), PdfPageFormat::roll80(), {}, QStringLiteral("")));
    // With an empty printer URL the copies are built into the document itself, so the builder is
    // asked for 2 and the dialog opens once.
    EXPECT_EQ(built, std::vector<int> { 2 });
    ASSERT_EQ(printer->calls.size(), 1u);
    EXPECT_EQ(printer->calls[0].kind, "dialog");
    EXPECT_EQ(printer->calls[0].jobName, "Sale 7");
    EXPECT_EQ(printer->calls[0].pdf, QByteArray("%PDF copies=2"));

    // Queued after the first dialog, so it answers the second one, for "Sale 8".
    printer->answers.push_back([] { return false; });
    // A cancelled dialog is no error.
    test::await(pdf._out("%PDF", QStringLiteral("Sale 8"), PdfPageFormat::roll80(), {}, {}));
    EXPECT_EQ(
        printerLines(), QStringList({ R"~(dialog "Sale 7": printed)~", R"~(dialog "Sale 8": cancelled)~" }));
}

TEST_F(PdfRoutingTest, EachCopyWaitsForTheOneBefore)
{
    // Holds each print job open until the test finishes it by hand, which makes the moment the
    // second job starts observable.
    printer->hold = true;
    QFuture<void> done = pdf._outCopies(builder(), 2, QStringLiteral("Sale 1"), PdfPageFormat::roll57(),
        QStringLiteral("p"), QStringLiteral("P"));
    ASSERT_EQ(printer->calls.size(), 1u);
    printer->held[0]->addResult(true);
    printer->held[0]->finish();
    // Checked without waiting: finishing the first job starts the second at once, while the
    // overall future stays open until that one finishes too.
    ASSERT_EQ(printer->calls.size(), 2u);
    EXPECT_FALSE(done.isFinished());
    printer->held[1]->addResult(true);
    printer->held[1]->finish();
    test::await(done);
}

TEST_F(PdfRoutingTest, AFailedFirstCopyStopsTheSecondAndReachesTheCaller)
{
    // The explicit `bool` return type is needed, since a lambda that only throws would be deduced
    // as returning void.
    printer->answers.push_back([]() -> bool {
        throw PrintError(PrintError::Reason::refused, QStringLiteral("Receipt"), QStringLiteral("paper out"));
    });
    QFuture<void> done = pdf._outCopies(builder(), 2, QStringLiteral("Sale 5"), PdfPageFormat::roll80(),
        QStringLiteral("POS-80"), QStringLiteral("Receipt"));
    EXPECT_THROW(test::await(done), PrintError);
    EXPECT_EQ(printer->calls.size(), 1u);
    const QStringList lines = printerLines();
    ASSERT_EQ(lines.size(), 1);
    // Only the start and end of the line are compared, which leaves the wording between the
    // exception type and the printer's detail free.
    EXPECT_TRUE(lines[0].startsWith(R"~(FAILED "Receipt" "Sale 5 (1/2)": tavlo::PrintError: )~"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("paper out")) << lines[0].toStdString();
}

TEST_F(PdfRoutingTest, AFalseAnswerIsReportedAsAFailedPrint)
{
    // False from a dialog means cancelled, but from a direct job it counts as a failure: the
    // second copy is not sent and the caller gets an exception.
    printer->answers.push_back([] { return false; });
    QFuture<void> done = pdf._outCopies(builder(), 2, QStringLiteral("Sale 9"), PdfPageFormat::roll57(),
        QStringLiteral("POS-58"), QStringLiteral("Receipt"));
    // Kept as an exception_ptr because printFailureText takes one, and the same error is worded in
    // two languages below.
    std::exception_ptr error;
    try {
        test::await(done);
    } catch (...) {
        error = std::current_exception();
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(printer->calls.size(), 1u);
    EXPECT_EQ(
        printerLines(), QStringList { R"~(direct "Receipt" 162xroll "Sale 9 (1/2)": returned false)~" });

    LEn en;
    LAr ar;
    EXPECT_EQ(
        printFailureText(en, error), R"~(Printing failed: The printer "Receipt" did not take the job)~");
    EXPECT_EQ(printFailureText(ar, error),
        QString::fromUtf8(R"~(فشلت الطباعة: لم تقبل الطابعة "Receipt" المهمة)~"));
}

TEST_F(PdfRoutingTest, DialogFailureNamesThePrinterPassedIn)
{
    // The URL is empty, so this goes to the dialog; the name passed along still appears in the
    // FAILED line.
    printer->answers.push_back([]() -> bool { throw AppError(QStringLiteral("no printer support")); });
    EXPECT_THROW(test::await(pdf._out(
                     "%PDF", QStringLiteral("A4 test"), PdfPageFormat::a4(), {}, QStringLiteral("Office"))),
        AppError);
    EXPECT_EQ(printerLines(),
        QStringList { R"~(FAILED "Office" "A4 test": tavlo::AppError: no printer support)~" });
}

TEST_F(PdfRoutingTest, ALayoutFailureSendsNothing)
{
    const PdfService::Builder failing
        = [](int) -> QByteArray { throw AppError(QStringLiteral("font missing")); };
    EXPECT_THROW(test::await(pdf._outCopies(failing, 1, QStringLiteral("Sale 2"), PdfPageFormat::roll57(),
                     QStringLiteral("p"), QStringLiteral("P"))),
        AppError);
    // The document is built before the first job is sent, so a throwing builder leaves the printer
    // untouched.
    EXPECT_TRUE(printer->calls.empty());
}

TEST(PrintErrorTextTest, UnknownPrinterAsksToChooseItAgain)
{
    LEn en;
    LAr ar;
    // The printer name is carried in the exception and quoted in both translations; the detail
    // text is left empty.
    const auto error
        = std::make_exception_ptr(PrintError(PrintError::Reason::notFound, QStringLiteral("POS-58"), {}));
    EXPECT_EQ(printFailureText(en, error),
        R"~(Printing failed: Printer "POS-58" not found: choose it again in Settings)~");
    EXPECT_EQ(printFailureText(ar, error),
        QString::fromUtf8(R"~(فشلت الطباعة: الطابعة "POS-58" غير موجودة: اخترها من جديد في الإعدادات)~"));
}

} // namespace
} // namespace tavlo
