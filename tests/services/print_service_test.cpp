/*
 * Checks printing from the bytes handed to the service to what a CUPS queue wrote out, and also
 * saving, the print dialog and painting on a QPrinter. The first tests need no queue: they use
 * fake dialogs, a frozen scheduler and a QPrinter that writes to a file. The queue fixtures take
 * the queue and its output directory from the environment and skip without them. Their printing
 * tests give each job a unique title, print, then look the job up by that title and read the file
 * left for it. Page counts, sizes and text are then read from those bytes with the poppler tools.
 */
#include "tavlo/services/print_service.h"

#include "pdf_test_support.h"
#include "print_fakes.h"
#include "support/frozen_scheduler.h"
#include "support/test_support.h"
#include "tavlo/core/format.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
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
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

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
        // Pages are numbered from 1, so "A4 page" with two pages gives "A4 page 1" and "A4 page
        // 2".
        section.blocks.push_back(
            PdfService::free(line + QStringLiteral(" ") + QString::number(i + 1), false));
        doc.add(std::move(section));
    }
    return doc.toPdf();
}

TEST(SystemPrintServiceTest, SharingSavesThePdfWhereTheDialogSays)
{
    QTemporaryDir dir;
    auto dialogs = std::make_shared<FakePrintDialogs>();
    SystemPrintService service(dialogs);

    // The fake has no path yet, so the share must answer false and write nothing, though the
    // suggested name has already reached the dialog.
    EXPECT_FALSE(test::await(service.sharePdf("%PDF-1.4 shared", QStringLiteral("Sale 4.pdf"))));
    EXPECT_EQ(dialogs->suggested, QStringList { "Sale 4.pdf" });
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    const QString path = QDir(dir.path()).filePath(QStringLiteral("Sale 4.pdf"));
    dialogs->savePath = path;
    EXPECT_TRUE(test::await(service.sharePdf("%PDF-1.4 shared", QStringLiteral("Sale 4.pdf"))));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The content is only a header line and no whole PDF, so this passes only if the service
    // writes the bytes as given.
    EXPECT_EQ(file.readAll(), QByteArray("%PDF-1.4 shared"));
}

TEST(SystemPrintServiceTest, TheDialogIsTheScreens)
{
    auto dialogs = std::make_shared<FakePrintDialogs>();
    SystemPrintService service(dialogs);
    // The fake answers true by default; false shows that the dialog's own answer comes back to the
    // caller.
    dialogs->printAnswer = false;
    EXPECT_FALSE(test::await(service.printWithDialog("%PDF", QStringLiteral("job"), PdfPageFormat::a4())));
    ASSERT_EQ(dialogs->printed.size(), 1u);
    EXPECT_EQ(dialogs->printed[0], QByteArray("%PDF"));
}

TEST(SystemPrintServiceTest, AFrozenSchedulerFailsTheJobInItsTimeWithTheReason)
{
    // A scheduler that takes the connection and never answers held the print, and with it the
    // invoice editor, until it woke up.
    test::FrozenScheduler frozen;
    // An empty path means the system's own scheduler, as the last part of this test uses it, so
    // the loop below needs a real one here.
    ASSERT_FALSE(frozen.path().isEmpty());
    SystemPrintService service(std::make_shared<FakePrintDialogs>(), nullptr,
        PrintSystem { frozen.path(), std::chrono::milliseconds(700) });
    // A roll and a sheet, so that both kinds of paper are held to the same limit.
    for (const PdfPageFormat& format : { PdfPageFormat::roll57(), PdfPageFormat::a4() }) {
        QElapsedTimer clock;
        clock.start();
        std::exception_ptr error;
        try {
            test::await(service.printDirect(pagesPdf(format, 1, QStringLiteral("Receipt")),
                            QStringLiteral("TavloTest"), QStringLiteral("Counter printer"),
                            QStringLiteral("Sale 9"), format),
                120000);
            ADD_FAILURE() << "no error";
        } catch (const PrintError& e) {
            // Kept beyond the catch block, because the failure text below is built from the
            // exception itself.
            error = std::current_exception();
            EXPECT_EQ(e.reason(), PrintError::Reason::noAnswer);
            EXPECT_EQ(e.printerName(), "Counter printer");
            // The library's status of a call that did not fail is no reason.
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("Success"))) << e.what();
        }
        // Its own limit, with room for a loaded machine, far below the scheduler's own minutes.
        EXPECT_LT(clock.elapsed(), 20000);
        LEn en;
        LAr ar;
        // The whole sentence is compared, so it must carry the display name "Counter printer" and
        // not the queue name "TavloTest".
        EXPECT_EQ(printFailureText(en, error),
            R"~(Printing failed: The print system did not answer in time; the job for "Counter printer" was not sent)~");
        EXPECT_EQ(printFailureText(ar, error),
            QString::fromUtf8(
                R"~(فشلت الطباعة: لم يستجب نظام الطباعة في الوقت المحدد، ولم تُرسل المهمة إلى "Counter printer")~"));
    }
    // The printer layer's limit is the one every direct print has.
    EXPECT_EQ(PrintSystem {}.answerWithin, WinPrinters::timeout);

    // The system's own scheduler frozen: nothing of the job may wait on the library's own
    // connection, which has no limit. (The thread's scheduler is the frozen one.)
    const QByteArray receipt = pagesPdf(PdfPageFormat::roll80(), 1, QStringLiteral("Receipt"));
    std::exception_ptr error;
    QElapsedTimer clock;
    clock.start();
    // CUPS keeps the server name per thread. Setting it in a worker leaves the test's own thread,
    // and the queue tests that run later on it, with the usual scheduler.
    std::thread worker([&] {
        cupsSetServer(frozen.path().toUtf8().constData());
        try {
            // The empty path gives the job no server of its own, so it falls to the one set for
            // this thread. The synchronous call keeps the print on that thread.
            SystemPrintService::printDirectSync(receipt, QStringLiteral("TavloTest"),
                QStringLiteral("Counter printer"), QStringLiteral("Sale 10"), PdfPageFormat::roll80(),
                PrintSystem { {}, std::chrono::milliseconds(700) });
        } catch (...) {
            // An exception that left the thread's function would end the whole process through
            // std::terminate. It is carried out in `error` instead, which is read only after
            // join().
            error = std::current_exception();
        }
        cupsSetServer(nullptr);
    });
    worker.join();
    EXPECT_LT(clock.elapsed(), 20000);
    // Must stop the test here when nothing was thrown, since rethrowing a null exception_ptr is
    // undefined.
    ASSERT_TRUE(error);
    try {
        std::rethrow_exception(error);
    } catch (const PrintError& e) {
        // Only a PrintError is caught; an exception of another type leaves the test body, and
        // GoogleTest reports it as a failure.
        EXPECT_EQ(e.reason(), PrintError::Reason::noAnswer) << e.what();
    }
}

TEST(PdfPrintPainterTest, PagesKeepTheirSizeOnAPrinterThatTakesNoPdf)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("painted.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    // With this format QPrinter writes a PDF file, so the painting can be checked without a
    // printer and the result read back from the path.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ASSERT_TRUE(
        paintPdfOnPrinter(printer, pagesPdf(PdfPageFormat::a4(), 2, QStringLiteral("A4 page")), "file"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString info = test::popplerText(QStringLiteral("pdfinfo"), {}, file.readAll());
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    // A4 is 210 by 297 mm, which is 595.3 by 841.9 points at 72 to the inch. The pattern takes the
    // size in whole points, 595 x 842.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595 x 842 pts"))))
        << info.toStdString();

    // A second printer with its own file, so the failing call has nothing to do with the output
    // checked above. Bytes that cannot be read as a PDF must throw a PrintError, not just return
    // false.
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
        // A skip in SetUp keeps the test body from running, so the bodies and helpers can count on
        // both values being there.
        if (queue.isEmpty() || outDir.isEmpty())
            GTEST_SKIP() << "no CUPS test queue: TAVLO_TEST_PRINTER and TAVLO_TEST_PRINTER_OUT are set by "
                            "scripts/test-printers.sh, which scripts/test.sh runs the tests under";
    }

    // A job name no other run of the tests uses at the same time.
    QString uniqueJob(const QString& what)
    {
        // The process id tells apart runs at the same time, and the counter tells apart the jobs
        // of one run: the second call, for "Sale" in process 812, gives "Sale 812-2". The lookups
        // below need this, as they know a job only by its title.
        static int counter = 0;
        return QStringLiteral("%1 %2-%3").arg(what).arg(QCoreApplication::applicationPid()).arg(++counter);
    }

    // The id of the queue's job of this title, 0 when there is none.
    int jobIdOf(const QString& title)
    {
        cups_job_t* jobs = nullptr;
        const QByteArray name = queue.toUtf8();
        // The 0 asks for the jobs of every user, and CUPS_WHICHJOBS_ALL includes finished ones,
        // since a job may be done before the first look. On an error the count is -1, so the loop
        // does not run and the id stays 0.
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.constData(), 0, CUPS_WHICHJOBS_ALL);
        int id = 0;
        for (int i = 0; i < count; ++i) {
            // No break here: if two jobs had the same title, the later one in the list would win.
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
            // A job not yet listed and a file not yet there are treated alike: both lead to
            // another round until the deadline.
            if (const int id = jobIdOf(title)) {
                // The backend names files by job id, so job 12 is read from "12.pdf".
                QFile file(QDir(outDir).filePath(QString::number(id) + QStringLiteral(".pdf")));
                if (file.open(QIODevice::ReadOnly))
                    return file.readAll();
            }
            // The pause limits the wait to at most 1200 rounds in the minute.
            QThread::msleep(50);
        }
        // ADD_FAILURE and not a FAIL or ASSERT, because those can be used only in functions that
        // return void.
        ADD_FAILURE() << "the queue wrote no file for " << title.toStdString();
        return {};
    }

    static QString pdfinfo(const QByteArray& pdf)
    {
        return test::popplerText(QStringLiteral("pdfinfo"), {}, pdf);
    }

    // The first page's size in points, as pdfinfo gives it.
    static QSizeF pageSize(const QByteArray& pdf)
    {
        // Takes the two numbers out of a line such as "Page size: 595 x 842 pts", here as 595 and
        // 842; decimals are accepted too.
        static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
        const QRegularExpressionMatch m = size.match(pdfinfo(pdf));
        // Without such a line the result is a default QSizeF, which is -1 by -1 and so no real
        // paper size.
        if (!m.hasMatch())
            return {};
        return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }

    // One attribute of the job of this title as the scheduler keeps it; empty when there is none.
    QString jobAttribute(const QString& title, const char* name)
    {
        const int id = jobIdOf(title);
        if (id == 0)
            return {};
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(
            HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", id);
        ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        // cupsDoRequest frees the request whatever the outcome, so only the response is deleted
        // here. With no response the value stays empty.
        ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/jobs/");
        QString value;
        if (response) {
            // IPP_TAG_ZERO matches a value of any type, so the caller needs to give only the
            // attribute's name.
            if (ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_ZERO)) {
                char text[512];
                // Writes no more than the buffer holds, so a value longer than 511 bytes is cut.
                ippAttributeString(attribute, text, sizeof(text));
                value = QString::fromUtf8(text);
            }
            ippDelete(response);
        }
        return value;
    }

    QString queue;
    QString outDir;
};

// The second queue of the test scheduler: a PDF printer whose default paper is A4, whose filters
// lay every job out for the paper it asks for.
class CupsA4QueueTest : public CupsQueueTest {
protected:
    void SetUp() override
    {
        // Runs first because it also fills outDir. Its skip only returns from that function, so
        // the check after it is needed to stop here as well.
        CupsQueueTest::SetUp();
        if (IsSkipped())
            return;
        // Replaces the queue the base class set, so the inherited job lookup asks this one. The
        // output directory stays the same for both.
        queue = qEnvironmentVariable("TAVLO_TEST_PRINTER_A4");
        if (queue.isEmpty())
            GTEST_SKIP() << "no A4 test queue: TAVLO_TEST_PRINTER_A4 is set by scripts/test-printers.sh";
    }
};

// A sale of `count` lines, its shop name first and its totals last.
ReceiptDoc longSale(const QString& title, bool arabic, int count)
{
    ReceiptDoc::Fields f;
    f.title = title;
    // The number becomes part of the job's name: the A4 queue test looks for the title followed by
    // " 41".
    f.number = 41;
    f.shop = arabic ? QStringLiteral("شركة النور") : QStringLiteral("Nour Trading");
    f.labels = arabic ? invoiceLabels(LAr()) : invoiceLabels(LEn());
    f.currency = arabic ? QStringLiteral("ل.س") : QStringLiteral("SYP");
    double sum = 0;
    for (int i = 1; i <= count; ++i) {
        // Two digits, so the first item is "Item 01" and cannot be mistaken for a part of "Item
        // 10".
        f.lines.push_back(
            ReceiptLine(QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')), 1, 100.0 * i, 100.0 * i));
        // Line i costs 100 times i, so 40 lines add up to 100 times 820, which is 82000.
        sum += 100.0 * i;
    }
    f.subtotal = sum;
    f.total = sum;
    f.footer = { arabic ? QStringLiteral("نشكر زيارتكم") : QStringLiteral("Thank you") };
    return ReceiptDoc(f);
}

TEST_F(CupsQueueTest, ATwoPageA4DocumentArrivesAsSent)
{
    const QByteArray bytes = pagesPdf(PdfPageFormat::a4(), 2, QStringLiteral("A4 page"));
    const QString job = uniqueJob(QStringLiteral("A4 test"));
    SystemPrintService service(std::make_shared<FakePrintDialogs>());
    EXPECT_TRUE(test::await(
        service.printDirect(bytes, queue, QStringLiteral("Test queue"), job, PdfPageFormat::a4())));

    const QByteArray got = received(job);
    // The backend writes the job as it gets it, so equal bytes show that the PDF was sent as it is
    // and not rendered again on the way.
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
    // Makes one page for each copy it is asked for and notes the number, so a job that held both
    // copies would show up as two pages.
    const PdfService::Builder builder = [&built](int copies) {
        built.push_back(copies);
        return pagesPdf(PdfPageFormat::roll57(), copies, QStringLiteral("Receipt"));
    };
    const QString job = uniqueJob(QStringLiteral("Sale"));
    test::await(
        pdf._outCopies(builder, 2, job, PdfPageFormat::roll57(), queue, QStringLiteral("Test queue")));
    // The builder must run once, for a single copy; that one-page PDF is then sent twice.
    EXPECT_EQ(built, std::vector<int> { 1 });

    // Each copy is its own job, told apart by the suffix "(1/2)" or "(2/2)" on the shared name.
    for (const QString& copy : { job + QStringLiteral(" (1/2)"), job + QStringLiteral(" (2/2)") }) {
        const QString info = pdfinfo(received(copy));
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
            << info.toStdString();
        // 57 mm is 57 / 25.4 times 72, or 161.6 points, which gives 162. The height is left open
        // because a roll has no fixed length.
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+162 x \\d+ pts"))))
            << info.toStdString();
    }
}

TEST_F(CupsQueueTest, AnEightColumnTableAndTwoA4CopiesArriveAsLaidOut)
{
    test::PdfSettingsFixture fixture;
    Settings& settings = fixture.settings();
    // printTable and printA4 are given no printer, so the queue has to come from these settings.
    settings.set(QStringLiteral("a4PrinterUrl"), queue);
    settings.set(QStringLiteral("a4PrinterName"), QStringLiteral("Test queue"));
    PdfService pdf(settings, std::make_shared<SystemPrintService>(std::make_shared<FakePrintDialogs>()));

    ReportTable table;
    // The title also names the print job, and received() finds it by that name.
    table.title = uniqueJob(QStringLiteral("Movements"));
    for (int c = 0; c < 8; ++c) {
        table.headers << QStringLiteral("Col %1").arg(c);
        table.widths << 1;
        // The first column holds text and the other seven hold numbers.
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
    // The table is laid out in landscape, so the two sides of A4 change places.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts"))))
        << info.toStdString();
    const QString text = test::popplerText(
        QStringLiteral("pdftotext"), { QStringLiteral("%pdf"), QStringLiteral("-") }, got);
    // 150 rows take more than one page. A row lost at a page break would count 0 and one printed
    // twice would count 2.
    for (int r = 1; r <= 150; ++r)
        EXPECT_EQ(text.count(QStringLiteral("Line %1").arg(r, 3, 10, QLatin1Char('0'))), 1) << r;

    ReceiptDoc::Fields f;
    f.title = uniqueJob(QStringLiteral("Sale"));
    f.number = 5;
    f.labels.item = QStringLiteral("Item");
    f.lines = { ReceiptLine(QStringLiteral("Tea"), 2, 1500, 3000) };
    f.total = 3000;
    test::await(pdf.printA4(ReceiptDoc(f), 2, false));
    // The job's name is the title, the receipt's number 5 and the copy, as in "Sale 812-4 5
    // (1/2)". Each copy must be a job of one page with the item on it.
    for (const QString& copy : { QStringLiteral(" 5 (1/2)"), QStringLiteral(" 5 (2/2)") }) {
        const QByteArray job = received(f.title + copy);
        EXPECT_TRUE(pdfinfo(job).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        EXPECT_TRUE(test::popplerText(
            QStringLiteral("pdftotext"), { QStringLiteral("%pdf"), QStringLiteral("-") }, job)
                        .contains(QStringLiteral("Tea")));
    }
}

TEST_F(CupsA4QueueTest, EveryDocumentComesOutWholeAtItsOwnPaperOnAQueueThatDefaultsToA4)
{
    // A roll receipt sent with no paper of its own came out of such a queue as one A4 sheet,
    // scaled to the sheet's width and cut at the top and bottom: no shop name, no totals.
    struct Case {
        const char* what;
        int paperWidth; // 0: the A4 layout
        // The start of the media name the job must ask for. A roll's name goes on with its length,
        // which depends on the receipt, so only the part before it is compared. The paper setting
        // 58 goes with a page of 57 mm.
        const char* media;
    } cases[] = {
        { "57 mm roll", 58, "custom_57x" },
        { "80 mm roll", 80, "custom_80x" },
        { "A4 invoice", 0, "iso_a4_210x297mm" },
    };
    for (const Case& c : cases) {
        // Three papers in two languages make six jobs on the one queue, each with new settings and
        // a title of its own.
        for (bool arabic : { true, false }) {
            const std::string what = std::string(c.what) + (arabic ? " ar" : " en");
            test::PdfSettingsFixture fixture;
            Settings& settings = fixture.settings();
            // The A4 case has no roll width, so the setting gets 58 there, and the document goes
            // through build and printA4 instead.
            settings.set(QStringLiteral("paperWidth"), c.paperWidth ? c.paperWidth : 58);
            settings.set(QStringLiteral("receiptPrinterUrl"), queue);
            settings.set(QStringLiteral("receiptPrinterName"), QStringLiteral("Office"));
            settings.set(QStringLiteral("a4PrinterUrl"), queue);
            settings.set(QStringLiteral("a4PrinterName"), QStringLiteral("Office"));
            PdfService pdf(
                settings, std::make_shared<SystemPrintService>(std::make_shared<FakePrintDialogs>()));
            const ReceiptDoc doc = longSale(uniqueJob(QStringLiteral("Sale")), arabic, 40);
            const bool roll = c.paperWidth != 0;
            // Built apart from the print, only to learn the page size the service lays this
            // document out at; these bytes are not the ones sent.
            const QByteArray sent = test::await(roll ? pdf.buildRoll(doc, arabic) : pdf.build(doc, arabic));
            test::await(roll ? pdf.printRoll(doc, 1, arabic) : pdf.printA4(doc, 1, arabic));
            // With a single copy the name has no "(1/1)" at its end.
            const QString job = doc.title() + QStringLiteral(" 41");

            // The job asks for the document's paper at its own scale.
            EXPECT_TRUE(jobAttribute(job, "media").startsWith(QLatin1String(c.media)))
                << what << ": " << jobAttribute(job, "media").toStdString();
            EXPECT_EQ(jobAttribute(job, "print-scaling"), "none") << what;

            // What the printer gets is that paper, with every line on it.
            const QByteArray got = received(job);
            // This queue's filters lay the job out again, so the bytes cannot be compared as on
            // the plain queue. The page size is compared instead, within 1.5 points, about half a
            // millimetre.
            const QSizeF want = pageSize(sent);
            const QSizeF size = pageSize(got);
            EXPECT_NEAR(size.width(), want.width(), 1.5) << what;
            EXPECT_NEAR(size.height(), want.height(), 1.5) << what;
            const QString text = test::pdfTextLines(got).join(u'\n');
            // These parts run from the top of the document to its bottom: shop name, first and
            // last item, total and footer. A page cut at either end would lose at least one of
            // them.
            for (const QString& part : { doc.shop(), QStringLiteral("Item 01"), QStringLiteral("Item 40"),
                     Fmt::money(doc.total()), doc.footer().front() })
                EXPECT_TRUE(text.contains(part))
                    << what << ": " << part.toStdString() << " in " << text.toStdString();
        }
    }
}

TEST_F(CupsQueueTest, AnUnknownQueueIsNotFound)
{
    SystemPrintService service(std::make_shared<FakePrintDialogs>());
    try {
        // The scheduler answers here but has no such queue, which must be told apart from the
        // silence that gives noAnswer in the frozen test.
        test::await(service.printDirect("%PDF-1.4", queue + QStringLiteral("-missing"),
            QStringLiteral("Gone"), QStringLiteral("job"), PdfPageFormat::a4()));
        ADD_FAILURE() << "no error";
    } catch (const PrintError& e) {
        EXPECT_EQ(e.reason(), PrintError::Reason::notFound);
        // The error carries the display name and not the name of the queue.
        EXPECT_EQ(e.printerName(), "Gone");
    }
}

} // namespace
} // namespace tavlo
