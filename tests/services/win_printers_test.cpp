/*
 * Checks how printer state is read, both on hand-made values and against a CUPS scheduler. The
 * query, port and listing calls also take a body from the test that answers, throws or waits at a
 * HeldSpooler gate, so errors and time-outs are met without a printer. The CupsPrinterStatusTest
 * cases are skipped unless the environment names a test printer, an output folder and a server.
 * Some tests change PATH, LPDEST or CUPS_SERVER for the whole process and put the value back once
 * the call under test is done.
 */
#include "tavlo/services/win_printers.h"

#include "support/cups_tool.h"
#include "support/test_support.h"
#include "tavlo/core/app_error.h"
#include "tavlo/services/cups_status.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace tavlo {
namespace {

using namespace std::chrono_literals;

// A fixed instant in UTC, so that ages come out exact to the millisecond and do not depend on when
// or where the test runs.
const QDateTime printersNow = QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0), Qt::UTC);

WinPrintJob printersJob(qint64 id, quint32 status, qint64 ageMs)
{
    // The age is taken off the fixed instant: 45000 gives a job sent 45 s before it, and -5000 one
    // sent 5 s after it.
    return { id, QStringLiteral("doc %1").arg(id), status, printersNow.addMSecs(-ageMs) };
}

TEST(WinPrinterInfoTest, OfflineIsTheStatusBitOrTheWorkOfflineAttribute)
{
    struct Case {
        quint32 status;
        quint32 attributes;
        bool offline;
    };
    // Either bit is enough, and so are both. The last two cases carry other bits in both fields;
    // 0x1000, which is also the status of the time-out answer, does not count as offline.
    for (const Case& c : { Case { 0x80, 0, true }, Case { 0, 0x400, true }, Case { 0x80, 0x400, true },
             Case { 0, 0, false }, Case { 0x1000, 0x40, false }, Case { 0x1, 0x4, false } }) {
        WinPrinterInfo info;
        info.status = c.status;
        info.attributes = c.attributes;
        EXPECT_EQ(info.offline(), c.offline) << c.status << " " << c.attributes;
    }
}

TEST(WinPrinterInfoTest, StuckJobsCarryAStuckBitOrAreOlderThan45Seconds)
{
    struct Case {
        quint32 status;
        qint64 ageMs;
        bool stuck;
    };
    // Age alone makes a job stuck only beyond the limit: 45000 ms is still fine, 45001 ms is not.
    // The stuck bits count at once, even at age 0, while 0x10 and 0x1 on a young job do not.
    const Case cases[] = {
        { 0, 45000, false },
        { 0, 45001, true },
        { 0x10, 10000, false },
        { 0x40, 0, true },
        { 0x2, 0, true },
        { 0x20, 0, true },
        { 0x200, 0, true },
        { 0x400, 0, true },
        { 0x1, 1000, false },
        // Submitted "in the future" (a clock ahead): not old.
        { 0, -5000, false },
    };
    WinPrinterInfo info;
    // Ids start at 1, so the case at index i becomes job i + 1. The loop below relies on jobs and
    // cases having the same order.
    for (const Case& c : cases)
        info.jobs << printersJob(info.jobs.size() + 1, c.status, c.ageMs);
    QList<qint64> expected;
    for (qsizetype i = 0; i < info.jobs.size(); ++i) {
        if (cases[i].stuck)
            expected << info.jobs[i].id;
    }
    QList<qint64> got;
    for (const WinPrintJob& job : info.stuck(printersNow))
        got << job.id;
    // Compares order as well as content: ids 2, 4, 5, 6, 7 and 8, in the order the jobs were
    // added.
    EXPECT_EQ(got, expected);
}

TEST(WinPrinterInfoTest, TheAgeIsTheDifferenceOfInstantsWhateverTheirZones)
{
    WinPrinterInfo info;
    info.jobs << printersJob(1, 0, 45000);
    // The same instant on a clock three hours ahead. If clock readings were compared instead of
    // instants, the job would seem three hours older and be stuck at once.
    const QDateTime riyadhNow = printersNow.toTimeZone(QTimeZone(3 * 3600));
    EXPECT_TRUE(info.stuck(riyadhNow).isEmpty());
    // One millisecond more brings the age to 45001 and over the limit. The next line repeats this
    // in the machine's own zone, whichever that is.
    EXPECT_EQ(info.stuck(riyadhNow.addMSecs(1)).size(), 1);
    EXPECT_EQ(info.stuck(printersNow.toLocalTime().addMSecs(1)).size(), 1);
}

TEST(WinPrinterInfoTest, TextFormShowsTheBitsInLowerCaseHexWithoutLeadingZeros)
{
    WinPrinterInfo info;
    info.name = QStringLiteral("EPSON TM-T20");
    info.port = QStringLiteral("USB001");
    info.status = 0x400080;
    info.attributes = 0xA44;
    info.jobs << printersJob(1, 0, 0) << printersJob(2, 0, 0);
    EXPECT_EQ(info.text(), QStringLiteral("EPSON TM-T20 port=USB001 status=0x400080 attr=0xa44 jobs=2"));
}

TEST(WinPrinterInfoTest, TheTimeOutAnswerReadsBackAsNotAvailable)
{
    // Goes through the map form, because that is how a spooler body hands over its answer. The
    // printer keeps its name, while port, attributes and jobs read back as empty.
    const WinPrinterInfo info
        = WinPrinterInfo::fromMap(WinPrinters::timeoutAnswer(QStringLiteral("Receipt")));
    EXPECT_EQ(info.name, QStringLiteral("Receipt"));
    EXPECT_EQ(info.status, 4096u);
    EXPECT_TRUE(info.jobs.isEmpty());
    EXPECT_EQ(info.text(), QStringLiteral("Receipt port= status=0x1000 attr=0x0 jobs=0"));
    // The map also carries a flag of its own, which tells a time-out from a spooler that reported
    // the same status itself.
    EXPECT_TRUE(
        WinPrinters::timeoutAnswer(QStringLiteral("Receipt")).value(QStringLiteral("timeout")).toBool());
}

TEST(WinPrinterInfoTest, ASnapshotSurvivesItsMapFormAndMissingValuesReadAsEmpty)
{
    WinPrinterInfo info;
    info.name = QStringLiteral("طابعة");
    info.port = QStringLiteral("COM3:, USB001");
    // The highest of the 32 bits. Passing through a signed 32-bit number on the way would turn it
    // negative, so the round trip also guards the unsigned reading.
    info.status = 0x80000000u;
    info.attributes = 0x440;
    // The 678 ms must survive, so the time travels as milliseconds since the epoch; whole seconds
    // would make the two snapshots differ.
    info.jobs << WinPrintJob { 7, QStringLiteral("Sale 12"), 0x662,
        QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678), Qt::UTC) }
              << WinPrintJob { 8, QString(), 0, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 6), Qt::UTC) };
    const WinPrinterInfo back = WinPrinterInfo::fromMap(info.toMap());
    EXPECT_EQ(back, info);
    EXPECT_EQ(info.toMap()
                  .value(QStringLiteral("jobs"))
                  .toList()
                  .front()
                  .toMap()
                  .value(QStringLiteral("submitted")),
        QVariant(qint64(1704164645678)));

    // A name of the wrong type is converted, so the number 5 reads as "5". An empty job map is not
    // dropped: it becomes a job with id 0, no document and the epoch as its time.
    const WinPrinterInfo bare = WinPrinterInfo::fromMap(
        { { QStringLiteral("name"), 5 }, { QStringLiteral("jobs"), QVariantList { QVariantMap {} } } });
    EXPECT_EQ(bare.name, QStringLiteral("5"));
    EXPECT_EQ(bare.port, QString());
    EXPECT_EQ(bare.status, 0u);
    EXPECT_EQ(bare.attributes, 0u);
    ASSERT_EQ(bare.jobs.size(), 1);
    EXPECT_EQ(bare.jobs[0].id, 0);
    EXPECT_EQ(bare.jobs[0].document, QString());
    EXPECT_EQ(bare.jobs[0].submitted, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    EXPECT_TRUE(WinPrinterInfo::fromMap({}).jobs.isEmpty());
}

TEST(WinPrintersTest, PortTextsSplitIntoUpperCasePortsWithoutColons)
{
    struct Case {
        QString text;
        QSet<QString> ports;
    };
    // Commas and white space both separate, line breaks included. Empty pieces fall away, also
    // those that are empty only once the colon is gone, and a port named twice is kept once.
    const Case cases[] = {
        { QStringLiteral("COM3:, USB001"), { QStringLiteral("COM3"), QStringLiteral("USB001") } },
        { QStringLiteral("com1:"), { QStringLiteral("COM1") } },
        { QStringLiteral("  ,, \t "), {} },
        { QString(), {} },
        { QStringLiteral("LPT1:,LPT2:\nLPT1:"), { QStringLiteral("LPT1"), QStringLiteral("LPT2") } },
        { QStringLiteral(":"), {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WinPrinters::portsOf(c.text), c.ports) << c.text.toStdString();
}

TEST(CupsStatusTest, StatesReasonsAndJobStatesReadAsSpoolerBits)
{
    struct Case {
        int state;
        QStringList reasons;
        quint32 bits;
    };
    // The first number is the IPP printer state: 3 is idle, 4 processing and 5 stopped. Reasons
    // may end in -report, -warning or -error and are still recognised; several add their bits
    // together, and one that says nothing about a fault adds none.
    const Case cases[] = {
        { 3, { QStringLiteral("none") }, 0 },
        { 4, {}, WinPrinterInfo::statusPrinting },
        { 5, { QStringLiteral("paused") }, WinPrinterInfo::statusPaused },
        { 3, { QStringLiteral("offline-report") }, WinPrinterInfo::statusOffline },
        { 3, { QStringLiteral("media-empty-error"), QStringLiteral("door-open-warning") },
            WinPrinterInfo::statusPaperOut | WinPrinterInfo::statusDoorOpen },
        { 3, { QStringLiteral("media-jam-error") }, WinPrinterInfo::statusPaperJam },
        { 3, { QStringLiteral("toner-low-report") }, WinPrinterInfo::statusTonerLow },
        { 3, { QStringLiteral("spool-area-full-error") }, WinPrinterInfo::statusError },
        { 3, { QStringLiteral("cups-waiting-for-job-completed") }, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CupsStatus::printerBits(c.state, c.reasons), c.bits) << c.reasons.join(',').toStdString();

    // Job states follow IPP as well: 3 pending, 4 held, 5 processing, 6 stopped. A held job reads
    // as paused, which alone is not stuck; a stopped one must carry at least one of the stuck
    // bits.
    EXPECT_EQ(CupsStatus::jobBits(3), 0u);
    EXPECT_EQ(CupsStatus::jobBits(4), WinPrintJob::statusPaused);
    EXPECT_EQ(CupsStatus::jobBits(5), WinPrintJob::statusPrinting);
    EXPECT_NE(CupsStatus::jobBits(6) & WinPrintJob::stuckBits, 0u);

    // With no type bits at all, the second argument decides: false alone marks the queue as
    // working offline.
    EXPECT_EQ(CupsStatus::attributeBits(0, true) & WinPrinterInfo::attributeWorkOffline, 0u);
    EXPECT_NE(CupsStatus::attributeBits(0, false) & WinPrinterInfo::attributeWorkOffline, 0u);
    // CUPS_PRINTER_REJECTING; CUPS_PRINTER_VARIABLE (custom paper sizes) is no reason to be offline.
    EXPECT_NE(CupsStatus::attributeBits(0x80000, true) & WinPrinterInfo::attributeWorkOffline, 0u);
    EXPECT_EQ(CupsStatus::attributeBits(0x9004, true) & WinPrinterInfo::attributeWorkOffline, 0u);
    EXPECT_NE(CupsStatus::attributeBits(0x2, true) & WinPrinterInfo::attributeNetwork, 0u);

    // A serial device is cut down to the name of its device file, without folder or options. A
    // network address is kept whole.
    EXPECT_EQ(CupsStatus::portOf(QStringLiteral("serial:/dev/ttyUSB0?baud=9600")), QStringLiteral("ttyUSB0"));
    EXPECT_EQ(CupsStatus::portOf(QStringLiteral("socket://10.0.0.5:9100")),
        QStringLiteral("socket://10.0.0.5:9100"));
}

// A spooler body held until the test lets it go, so that the time-out is met without waiting.
class HeldSpooler {
public:
    // Opens the gate even when a test leaves early through a failed ASSERT, so that its worker is
    // not left waiting.
    ~HeldSpooler() { release(); }
    void release()
    {
        // Setting a promise twice throws, and release() runs both from the test and from the
        // destructor. The exchange lets only the first call through.
        if (!_released.exchange(true))
            _gate.set_value();
    }
    // Returns a copy, which a worker can keep and wait on without holding a reference to this
    // object.
    std::shared_future<void> gate() const { return _shared; }

private:
    std::promise<void> _gate;
    // Must stay below _gate, which it is made from. A promise gives out its future only once, so
    // the shared form is stored here and copied for each caller.
    std::shared_future<void> _shared = _gate.get_future().share();
    std::atomic<bool> _released { false };
};

TEST(WinPrintersQueryTest, ASpoolerThatDoesNotAnswerInTimeGivesTheTimeOutAnswer)
{
    HeldSpooler spooler;
    std::atomic<int> calls { 0 };
    // Shared between the test and the body, so the promise outlives whichever of them ends first.
    auto finished = std::make_shared<std::promise<void>>();
    auto body = [gate = spooler.gate(), &calls, finished](const QString& name) -> std::optional<QVariantMap> {
        ++calls;
        gate.wait();
        finished->set_value();
        return QVariantMap { { QStringLiteral("name"), name }, { QStringLiteral("status"), 0 } };
    };
    // The gate is still closed, so the body cannot answer and the 1 ms limit is bound to pass. The
    // name keeps its outer spaces in the answer.
    const std::optional<WinPrinterInfo> info
        = test::await(WinPrinters::query(QStringLiteral(" Late "), body, 1ms));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->name, QStringLiteral(" Late "));
    EXPECT_EQ(info->status, WinPrinterInfo::statusNotAvailable);
    EXPECT_TRUE(info->jobs.isEmpty());
    // The late answer is dropped; the worker ends on its own.
    spooler.release();
    // The body uses the local counter by reference. Waiting here makes sure that it has finished
    // with it before the test returns, and that the count below is final.
    finished->get_future().wait();
    EXPECT_EQ(calls.load(), 1);
}

TEST(WinPrintersQueryTest, AnswersNothingErrorsAndMapsComeBackAsTheWorkerGaveThem)
{
    bool asked = false;
    const auto noBody = [&asked](const QString&) -> std::optional<QVariantMap> {
        asked = true;
        return std::nullopt;
    };
    // A name of nothing but white space is answered without running the body, which the flag
    // proves. The limit of one hour keeps time-outs out of this test.
    EXPECT_FALSE(test::await(WinPrinters::query(QStringLiteral("  \t"), noBody, 1h)).has_value());
    EXPECT_FALSE(asked);
    // Here the body does run and its empty answer is passed on: a printer that is gone is no
    // error.
    EXPECT_FALSE(test::await(WinPrinters::query(QStringLiteral("Gone"), noBody, 1h)).has_value());
    EXPECT_TRUE(asked);

    WinPrinterInfo known;
    known.name = QStringLiteral("Receipt");
    known.status = 0x80;
    known.jobs << printersJob(3, 0x40, 0);
    const auto knownBody = [known](const QString&) -> std::optional<QVariantMap> { return known.toMap(); };
    EXPECT_EQ(test::await(WinPrinters::query(QStringLiteral("Receipt"), knownBody, 1h)), known);

    const auto failing = [](const QString&) -> std::optional<QVariantMap> {
        throw AppError(QStringLiteral("winspool.drv could not be loaded"));
    };
    QFuture<std::optional<WinPrinterInfo>> failed
        = WinPrinters::query(QStringLiteral("Receipt"), failing, 1h);
    // Once the future is finished, waitForFinished() returns at once and only rethrows the stored
    // error. Unlike the port listing below, a query lets a worker's error through.
    test::spinUntil([&] { return failed.isFinished(); });
    EXPECT_THROW(failed.waitForFinished(), AppError);
}

TEST(WinPrintersQueryTest, PortsNeverFail)
{
    const QSet<QString> some { QStringLiteral("COM3") };
    // A good answer comes back unchanged, but an error and a time-out both end in an empty set, so
    // a caller cannot tell them from a machine without ports.
    EXPECT_EQ(test::await(WinPrinters::printerPorts([some] { return some; }, 1h)), some);
    EXPECT_TRUE(test::await(WinPrinters::printerPorts(
                                []() -> QSet<QString> { throw AppError(QStringLiteral("no spooler")); }, 1h))
                    .isEmpty());
    HeldSpooler spooler;
    auto finished = std::make_shared<std::promise<void>>();
    EXPECT_TRUE(test::await(WinPrinters::printerPorts(
                                [gate = spooler.gate(), some, finished] {
                                    gate.wait();
                                    finished->set_value();
                                    return some;
                                },
                                1ms))
                    .isEmpty());
    spooler.release();
    // Lets the worker run to its end inside this test, so that it does not go on into the next
    // one.
    finished->get_future().wait();
}

TEST(WinPrintersQueueTest, TheQueueWindowIsAProgramWithTheNameAsItsOwnArgument)
{
    // Holds a semicolon, spaces, a tilde and quotes, all of which a shell would act on, so
    // splitting or quoting the name would show in the last argument.
    const QString name = QStringLiteral("Shop; rm -rf ~ \"Receipt\"");
    const WinPrinters::QueueCommand command = WinPrinters::queueCommand(name);
    EXPECT_FALSE(command.program.isEmpty());
    ASSERT_FALSE(command.arguments.isEmpty());
    // The name is one argument (or one percent-encoded part of the page's address), never shell text.
    const QString last = command.arguments.back();
    // Two forms are accepted because the command may take the name itself or an address that ends
    // with it.
    EXPECT_TRUE(last == name || last.endsWith(QString::fromUtf8(QUrl::toPercentEncoding(name))))
        << last.toStdString();

    // Without a program to start, the failure reaches the caller.
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    // An empty folder as the only search path means that no program can be found by its name. The
    // old path returns right after the call, so later tests find their tools whatever the outcome
    // here.
    qputenv("PATH", empty.path().toUtf8());
    QFuture<void> opened = WinPrinters::openQueue(QStringLiteral("Receipt"));
    qputenv("PATH", path);
    EXPECT_THROW(opened.waitForFinished(), AppError);
}

// A queue of its own on the test scheduler of scripts/test-printers.sh, writing where the
// test queue writes; removed again at the end.
class CupsPrinterStatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString outDir = qEnvironmentVariable("TAVLO_TEST_PRINTER_OUT");
        server = qEnvironmentVariable("CUPS_SERVER");
        // Skipping leaves the test body out, but TearDown still runs, with the queue name still
        // empty.
        if (qEnvironmentVariable("TAVLO_TEST_PRINTER").isEmpty() || outDir.isEmpty() || server.isEmpty())
            GTEST_SKIP() << "no CUPS test scheduler: scripts/test-printers.sh sets it up";
        uri = QStringLiteral("tavlo-out:") + outDir;
        // The process id keeps two test runs on the same scheduler from sharing a queue.
        queue = QStringLiteral("TavloStatus%1").arg(QCoreApplication::applicationPid());
        ASSERT_TRUE(tool(QStringLiteral("lpadmin"),
            { QStringLiteral("-p"), queue, QStringLiteral("-v"), uri, QStringLiteral("-E") }));
    }
    void TearDown() override
    {
        // The second name belongs to a queue that only one of the tests creates, so for the others
        // there is nothing to remove and the tool is called with quiet set.
        for (const QString& q : { queue, queue + QStringLiteral("b") })
            if (!q.isEmpty() && !server.isEmpty())
                tool(QStringLiteral("lpadmin"), { QStringLiteral("-x"), q }, true);
    }

    bool tool(const QString& program, QStringList arguments, bool quiet = false)
    {
        return test::cupsTool(server, program, std::move(arguments), quiet);
    }

    QString server;
    QString uri;
    QString queue;
};

TEST_F(CupsPrinterStatusTest, AStoppedQueueIsPausedAndAHeldJobIsReportedHeld)
{
    const std::optional<WinPrinterInfo> idle = test::await(WinPrinters::query(queue));
    ASSERT_TRUE(idle.has_value());
    EXPECT_EQ(idle->name, queue);
    // A fresh queue has no status bit set at all, which gives the later checks a clean starting
    // point.
    EXPECT_EQ(idle->status, 0u) << idle->text().toStdString();
    EXPECT_FALSE(idle->offline());
    EXPECT_TRUE(idle->jobs.isEmpty());
    EXPECT_TRUE(idle->port.startsWith(QStringLiteral("tavlo-out:"))) << idle->port.toStdString();

    // The queue is stopped before the job is sent, and the job itself is held as well, so it is
    // still there when the queue is read.
    ASSERT_TRUE(tool(QStringLiteral("cupsdisable"), { queue }));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("held.txt"));
    {
        // The inner scope closes the file, so its text is on disk before lp reads it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("held job\n");
    }
    ASSERT_TRUE(tool(QStringLiteral("lp"),
        { QStringLiteral("-d"), queue, QStringLiteral("-H"), QStringLiteral("hold"), QStringLiteral("-t"),
            QStringLiteral("Held slip"), file }));

    const std::optional<WinPrinterInfo> stopped = WinPrinters::querySync(queue);
    ASSERT_TRUE(stopped.has_value());
    EXPECT_NE(stopped->status & WinPrinterInfo::statusPaused, 0u) << stopped->text().toStdString();
    ASSERT_EQ(stopped->jobs.size(), 1) << stopped->text().toStdString();
    const WinPrintJob& job = stopped->jobs.front();
    EXPECT_EQ(job.document, QStringLiteral("Held slip"));
    EXPECT_EQ(job.status, WinPrintJob::statusPaused);
    EXPECT_GT(job.id, 0);
    // The scheduler stamps the job itself, so the time is only checked to be within two minutes of
    // now, in either direction.
    EXPECT_LE(std::abs(job.submitted.secsTo(QDateTime::currentDateTimeUtc())), 120);
    // Held is not stuck while it is young, and is once it is older than 45 s.
    EXPECT_TRUE(stopped->stuck(job.submitted.addSecs(10)).isEmpty());
    // Both ages are counted from the job's own time and not from the clock, so the 45 s limit is
    // crossed without waiting.
    EXPECT_EQ(stopped->stuck(job.submitted.addSecs(46)).size(), 1);

    // A queue that takes no jobs prints nothing: it reads as offline.
    ASSERT_TRUE(tool(QStringLiteral("cupsreject"), { queue }));
    const std::optional<WinPrinterInfo> rejecting = WinPrinters::querySync(queue);
    ASSERT_TRUE(rejecting.has_value());
    // Being stopped did not make the queue offline by itself in the bits checked above; refusing
    // jobs is what is tested here, through the work-offline attribute.
    EXPECT_TRUE(rejecting->offline()) << rejecting->text().toStdString();
}

TEST_F(CupsPrinterStatusTest, AnUnknownOrBlankPrinterIsNothingAndQueuesOnOnePortShareOneEntry)
{
    EXPECT_FALSE(test::await(WinPrinters::query(queue + QStringLiteral("Missing"))).has_value());
    EXPECT_FALSE(WinPrinters::querySync(QString()).has_value());
    EXPECT_FALSE(test::await(WinPrinters::query(QStringLiteral("   "))).has_value());

    // Points at the same address as the first queue, so two queues now stand on one port.
    ASSERT_TRUE(tool(QStringLiteral("lpadmin"),
        { QStringLiteral("-p"), queue + QStringLiteral("b"), QStringLiteral("-v"), uri,
            QStringLiteral("-E") }));
    const QSet<QString> ports = test::await(WinPrinters::printerPorts());
    // Put through portsOf so that the expected value has the same form as the listing: upper case
    // and without the colon. The folder's path must hold no comma or white space, or it would
    // split into several ports and fail the size check.
    const QSet<QString> expected
        = WinPrinters::portsOf(QStringLiteral("tavlo-out:") + qEnvironmentVariable("TAVLO_TEST_PRINTER_OUT"));
    ASSERT_EQ(expected.size(), 1);
    EXPECT_TRUE(ports.contains(*expected.begin()));
    for (const QString& port : ports)
        EXPECT_EQ(port, port.toUpper());
}

// The installed printers as the printer choice lists them, from the CUPS test scheduler; the
// default is the user's own (LPDEST), set for this process only so that the shared scheduler's
// queues stay as the other tests expect them.
TEST_F(CupsPrinterStatusTest, TheInstalledPrintersNameTheirQueuesAndTheDefault)
{
    const QString raw = qEnvironmentVariable("TAVLO_TEST_PRINTER");
    const QString a4 = qEnvironmentVariable("TAVLO_TEST_PRINTER_A4");
    const QByteArray before = qgetenv("LPDEST");
    // Must stay set until the listing has been awaited, since the default is looked up during that
    // call.
    qputenv("LPDEST", a4.toUtf8());
    const QList<InstalledPrinter> printers = test::await(WinPrinters::installed());
    // An unset and an empty variable look the same here, and both are put back as unset.
    if (before.isEmpty())
        qunsetenv("LPDEST");
    else
        qputenv("LPDEST", before);

    QHash<QString, InstalledPrinter> byId;
    for (const InstalledPrinter& p : printers) {
        // A queue listed twice would be hidden by the map, which keeps one entry for each id, so
        // it is caught before it is inserted.
        EXPECT_FALSE(byId.contains(p.id)) << "listed once: " << p.id.toStdString();
        byId.insert(p.id, p);
        EXPECT_FALSE(p.name.isEmpty()) << p.id.toStdString();
    }
    ASSERT_TRUE(byId.contains(raw));
    ASSERT_TRUE(byId.contains(a4));
    EXPECT_TRUE(byId.value(a4).isDefault);
    EXPECT_FALSE(byId.value(raw).isDefault);
    int defaults = 0;
    for (const InstalledPrinter& p : printers)
        defaults += p.isDefault ? 1 : 0;
    // Counted over the list itself: the user's choice must take the place of the scheduler's
    // default and not be marked beside it.
    EXPECT_EQ(defaults, 1);
}

TEST(WinPrintersListTest, NoSchedulerListsNothingAndAHangingOneIsCutOff)
{
    // A scheduler that is not there: no printers, no failure. The listing's worker is a fresh
    // thread, which reads the server from the environment anew.
    const QByteArray server = qgetenv("CUPS_SERVER");
    QTemporaryDir dir;
    // A socket path inside a new empty folder, so nothing can be listening there. The variable is
    // put back only after the listing has been awaited, because the worker reads it while it runs.
    qputenv("CUPS_SERVER", QFile::encodeName(dir.filePath(QStringLiteral("no-scheduler.sock"))));
    const QList<InstalledPrinter> none = test::await(WinPrinters::installed());
    if (server.isEmpty())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", server);
    EXPECT_TRUE(none.isEmpty());

    // A spooler that never answers in time gives the empty list; its late answer is dropped.
    HeldSpooler spooler;
    auto finished = std::make_shared<std::promise<void>>();
    const QList<InstalledPrinter> late = test::await(WinPrinters::installed(
        [gate = spooler.gate(), finished] {
            gate.wait();
            finished->set_value();
            return QList<InstalledPrinter> { { QStringLiteral("Late"), QStringLiteral("Late"), true } };
        },
        1ms));
    // The body would have returned one printer, so an empty list shows that the limit and not the
    // answer decided the result.
    EXPECT_TRUE(late.isEmpty());
    spooler.release();
    finished->get_future().wait();

    // An error on the worker is no printers too; an answer comes back as given.
    EXPECT_TRUE(
        test::await(WinPrinters::installed(
                        []() -> QList<InstalledPrinter> { throw AppError(QStringLiteral("spooler down")); },
                        WinPrinters::timeout))
            .isEmpty());
    // The second id differs from its name and holds a slash, and only that printer is the default,
    // so a changed id, a lost flag or a new order would break the comparison.
    const QList<InstalledPrinter> given { { QStringLiteral("a"), QStringLiteral("A"), false },
        { QStringLiteral("b/2"), QStringLiteral("B"), true } };
    EXPECT_EQ(test::await(WinPrinters::installed([given] { return given; }, WinPrinters::timeout)), given);
}

} // namespace
} // namespace tavlo
