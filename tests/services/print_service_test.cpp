#include "tavlo/services/print_service.h"

#include "pdf_test_support.h"
#include "print_fakes.h"
#include "support/test_support.h"
#include "tavlo/services/pdf_document.h"
#include "tavlo/services/pdf_fonts.h"
#include "tavlo/services/pdf_print_painter.h"
#include "tavlo/services/pdf_service.h"
#include "tavlo/services/print_error.h"
#include "tavlo/services/printing.h"
#include "tavlo/services/report_table.h"

#include <cups/cups.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using test::FakePrintDialogs;

// A document of `pages` pages of one format, one line on each.
QByteArray pagesPdf(const PdfPageFormat& format, int pages, const QString& line)
{
    pdf::PdfDocument doc(PdfFonts::get());
    for (int i = 0; i < pages; ++i) {
        pdf::PdfDocument::Section section;
        section.format = format;
        section.margins = QMarginsF(10, 10, 10, 10);
        section.blocks.push_back(
            PdfService::_free(line + QStringLiteral(" ") + QString::number(i + 1), false));
        doc.add(std::move(section));
    }
    return doc.toPdf();
}

TEST(SystemPrintServiceTest, SharingSavesThePdfWhereTheDialogSays)
{
    QTemporaryDir dir;
    auto dialogs = std::make_shared<FakePrintDialogs>();
    SystemPrintService service(dialogs);

    EXPECT_FALSE(test::await(service.sharePdf("%PDF-1.4 shared", QStringLiteral("Sale 4.pdf"))));
    EXPECT_EQ(dialogs->suggested, QStringList { "Sale 4.pdf" });
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    const QString path = QDir(dir.path()).filePath(QStringLiteral("Sale 4.pdf"));
    dialogs->savePath = path;
    EXPECT_TRUE(test::await(service.sharePdf("%PDF-1.4 shared", QStringLiteral("Sale 4.pdf"))));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("%PDF-1.4 shared"));
}

TEST(SystemPrintServiceTest, TheDialogIsTheScreens)
{
    auto dialogs = std::make_shared<FakePrintDialogs>();
    SystemPrintService service(dialogs);
    dialogs->printAnswer = false;
    EXPECT_FALSE(test::await(service.printWithDialog("%PDF", QStringLiteral("job"), PdfPageFormat::a4())));
    ASSERT_EQ(dialogs->printed.size(), 1u);
    EXPECT_EQ(dialogs->printed[0], QByteArray("%PDF"));
}

TEST(PdfPrintPainterTest, PagesKeepTheirSizeOnAPrinterThatTakesNoPdf)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("painted.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ASSERT_TRUE(
        paintPdfOnPrinter(printer, pagesPdf(PdfPageFormat::a4(), 2, QStringLiteral("A4 page")), "file"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString info = test::popplerText(QStringLiteral("pdfinfo"), {}, file.readAll());
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595 x 842 pts"))))
        << info.toStdString();

    QPrinter other(QPrinter::HighResolution);
    other.setOutputFormat(QPrinter::PdfFormat);
    other.setOutputFileName(QDir(dir.path()).filePath(QStringLiteral("other.pdf")));
    EXPECT_THROW(paintPdfOnPrinter(other, "not a pdf", "file"), PrintError);
}

// Prints to the CUPS queue that scripts/test-printers.sh sets up for the test run; its backend
// writes each job unchanged to "<job id>.pdf" in TAVLO_TEST_PRINTER_OUT.
class CupsQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        queue = qEnvironmentVariable("TAVLO_TEST_PRINTER");
        outDir = qEnvironmentVariable("TAVLO_TEST_PRINTER_OUT");
        if (queue.isEmpty() || outDir.isEmpty())
            GTEST_SKIP() << "no CUPS test queue: TAVLO_TEST_PRINTER and TAVLO_TEST_PRINTER_OUT are set by "
                            "scripts/test-printers.sh, which scripts/test.sh runs the tests under";
    }

    // A job name no other run of the tests uses at the same time.
    QString uniqueJob(const QString& what)
    {
        static int counter = 0;
        return QStringLiteral("%1 %2-%3").arg(what).arg(QCoreApplication::applicationPid()).arg(++counter);
    }

    // The id of the queue's job of this title, 0 when there is none.
    int jobIdOf(const QString& title)
    {
        cups_job_t* jobs = nullptr;
        const QByteArray name = queue.toUtf8();
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.constData(), 0, CUPS_WHICHJOBS_ALL);
        int id = 0;
        for (int i = 0; i < count; ++i) {
            if (QString::fromUtf8(jobs[i].title) == title)
                id = jobs[i].id;
        }
        cupsFreeJobs(count, jobs);
        return id;
    }

    // What the queue wrote for the job of this title, once it has written it; empty (and a
    // failed test) when it has not within a minute.
    QByteArray received(const QString& title)
    {
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            if (const int id = jobIdOf(title)) {
                QFile file(QDir(outDir).filePath(QString::number(id) + QStringLiteral(".pdf")));
                if (file.open(QIODevice::ReadOnly))
                    return file.readAll();
            }
            QThread::msleep(50);
        }
        ADD_FAILURE() << "the queue wrote no file for " << title.toStdString();
        return {};
    }

    static QString pdfinfo(const QByteArray& pdf)
    {
        return test::popplerText(QStringLiteral("pdfinfo"), {}, pdf);
    }

    QString queue;
    QString outDir;
};

TEST_F(CupsQueueTest, ATwoPageA4DocumentArrivesAsSent)
{
    const QByteArray bytes = pagesPdf(PdfPageFormat::a4(), 2, QStringLiteral("A4 page"));
    const QString job = uniqueJob(QStringLiteral("A4 test"));
    SystemPrintService service(std::make_shared<FakePrintDialogs>());
    EXPECT_TRUE(test::await(
        service.printDirect(bytes, queue, QStringLiteral("Test queue"), job, PdfPageFormat::a4())));

    const QByteArray got = received(job);
    EXPECT_EQ(got, bytes);
    const QString info = pdfinfo(got);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595 x 842 pts \\(A4\\)"))))
        << info.toStdString();
}

TEST_F(CupsQueueTest, TwoCopiesOfARollAreTwoJobsOfOnePage)
{
    test::PdfSettingsFixture settings;
    PdfService pdf(
        settings.settings(), std::make_shared<SystemPrintService>(std::make_shared<FakePrintDialogs>()));
    std::vector<int> built;
    const PdfService::Builder builder = [&built](int copies) {
        built.push_back(copies);
        return pagesPdf(PdfPageFormat::roll57(), copies, QStringLiteral("Receipt"));
    };
    const QString job = uniqueJob(QStringLiteral("Sale"));
    test::await(
        pdf._outCopies(builder, 2, job, PdfPageFormat::roll57(), queue, QStringLiteral("Test queue")));
    EXPECT_EQ(built, std::vector<int> { 1 });

    for (const QString& copy : { job + QStringLiteral(" (1/2)"), job + QStringLiteral(" (2/2)") }) {
        const QString info = pdfinfo(received(copy));
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+162 x \\d+ pts"))))
            << info.toStdString();
    }
}

TEST_F(CupsQueueTest, AnEightColumnTableAndTwoA4CopiesArriveAsLaidOut)
{
    test::PdfSettingsFixture fixture;
    Settings& settings = fixture.settings();
    settings.set(QStringLiteral("a4PrinterUrl"), queue);
    settings.set(QStringLiteral("a4PrinterName"), QStringLiteral("Test queue"));
    PdfService pdf(settings, std::make_shared<SystemPrintService>(std::make_shared<FakePrintDialogs>()));

    ReportTable table;
    table.title = uniqueJob(QStringLiteral("Movements"));
    for (int c = 0; c < 8; ++c) {
        table.headers << QStringLiteral("Col %1").arg(c);
        table.widths << 1;
        table.numeric << (c > 0);
    }
    for (int r = 1; r <= 150; ++r) {
        QStringList row { QStringLiteral("Line %1").arg(r, 3, 10, QLatin1Char('0')) };
        for (int c = 1; c < 8; ++c)
            row << QString::number(r * 10 + c);
        table.rows << row;
    }
    test::await(pdf.printTable(table, true));
    const QByteArray got = received(table.title);
    const QString info = pdfinfo(got);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts"))))
        << info.toStdString();
    const QString text = test::popplerText(
        QStringLiteral("pdftotext"), { QStringLiteral("%pdf"), QStringLiteral("-") }, got);
    for (int r = 1; r <= 150; ++r)
        EXPECT_EQ(text.count(QStringLiteral("Line %1").arg(r, 3, 10, QLatin1Char('0'))), 1) << r;

    ReceiptDoc::Fields f;
    f.title = uniqueJob(QStringLiteral("Sale"));
    f.number = 5;
    f.labels.item = QStringLiteral("Item");
    f.lines = { ReceiptLine(QStringLiteral("Tea"), 2, 1500, 3000) };
    f.total = 3000;
    test::await(pdf.printA4(ReceiptDoc(f), 2, false));
    for (const QString& copy : { QStringLiteral(" 5 (1/2)"), QStringLiteral(" 5 (2/2)") }) {
        const QByteArray job = received(f.title + copy);
        EXPECT_TRUE(pdfinfo(job).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        EXPECT_TRUE(test::popplerText(
            QStringLiteral("pdftotext"), { QStringLiteral("%pdf"), QStringLiteral("-") }, job)
                        .contains(QStringLiteral("Tea")));
    }
}

TEST_F(CupsQueueTest, AnUnknownQueueIsNotFound)
{
    SystemPrintService service(std::make_shared<FakePrintDialogs>());
    try {
        test::await(service.printDirect("%PDF-1.4", queue + QStringLiteral("-missing"),
            QStringLiteral("Gone"), QStringLiteral("job"), PdfPageFormat::a4()));
        ADD_FAILURE() << "no error";
    } catch (const PrintError& e) {
        EXPECT_EQ(e.reason(), PrintError::Reason::notFound);
        EXPECT_EQ(e.printerName(), "Gone");
    }
}

} // namespace
} // namespace tavlo
