// Times the pauses of the UI thread while the settings page lists the printers, prints its receipt
// test and copies a logo: the longest stretch between two turns of the event loop, per run, as a
// 1 ms timer sees it. The printers come from the CUPS test scheduler with 20 queues: the two of
// scripts/test-printers.sh and 18 added here (and removed at the end).
//
//   bash scripts/test-printers.sh run ./printer_pause_bench [runs]   (default 15 runs)
//
// Runs offscreen. A pause over 16 ms is a dropped frame. With TAVLO_PAUSE_WHY=1 it also names the
// longest single events of each kind of run: their receiver and event type.
#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/services/picture_files_dialog.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/settings/logo_section.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/settings/win_printers_section.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"
#include "tools/support/bench_support.h"
#include "tools/support/wait_future.h"

#include "tools/support/timing_rows.h"
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tavlo;
using namespace tavlo::db;

namespace {

using tavlo::tools::wait;

// What the loop delivered between two ticks of the pause timer, by receiver and event type,
// while `tracing` is on; the longest gap of a kind of run keeps its events.
struct SlowEvent {
    double ms = 0;
    QString what;
};

class TracingApp : public QApplication {
public:
    using QApplication::QApplication;

    bool tracing = false;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (tracing && event->type() == QEvent::Paint)
            ++_painted;
        if (!tracing || _depth > 0)
            return QApplication::notify(receiver, event);
        ++_depth;
        QElapsedTimer clock;
        clock.start();
        const QString name = QString::fromLatin1(receiver->metaObject()->className()) + QLatin1Char('/')
            + receiver->objectName() + QStringLiteral(" event ") + QString::number(int(event->type()));
        const bool answer = QApplication::notify(receiver, event);
        --_depth;
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (ms > 0.2)
            _sinceTick.push_back({ ms, name });
        return answer;
    }

    // A tick of the pause timer after a gap of `gapMs`.
    void ticked(double gapMs)
    {
        if (tracing && gapMs > _worstGap) {
            _worstGap = gapMs;
            _worstEvents = _sinceTick;
            _worstPainted = _painted;
        }
        _sinceTick.clear();
        _painted = 0;
    }

    void report(const char* what)
    {
        std::sort(_worstEvents.begin(), _worstEvents.end(),
            [](const SlowEvent& a, const SlowEvent& b) { return a.ms > b.ms; });
        double sum = 0;
        for (const SlowEvent& e : _worstEvents)
            sum += e.ms;
        std::printf(
            "  the longest gap of %s: %.2f ms, %d widgets painted, %zu events over 0.2 ms taking %.2f ms:\n",
            what, _worstGap, _worstPainted, _worstEvents.size(), sum);
        for (size_t i = 0; i < _worstEvents.size() && i < 6; ++i)
            std::printf("    %7.2f ms  %s\n", _worstEvents[i].ms, qPrintable(_worstEvents[i].what));
        _worstEvents.clear();
        _worstGap = 0;
    }

private:
    int _depth = 0;
    std::vector<SlowEvent> _sinceTick;
    std::vector<SlowEvent> _worstEvents;
    double _worstGap = 0;
    int _painted = 0;
    int _worstPainted = 0;
};

constexpr int addedQueues = 18;

// The picture the logo choice is answered with.
class BenchPictures : public PictureFilesDialog {
public:
    explicit BenchPictures(QString path)
        : _path(std::move(path))
    {
    }
    QFuture<QStringList> openPictures(const QString&, const QStringList&) override
    {
        return QtFuture::makeReadyFuture(QStringList { _path });
    }

private:
    QString _path;
};

bool lpadmin(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("lpadmin"),
        QStringList { QStringLiteral("-h"), qEnvironmentVariable("CUPS_SERVER") } + arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Runs `start`, then turns the event loop until `done`; answers the longest gap between two turns
// in ms, and the whole time in `total`.
double longestPause(const std::function<void()>& start, const std::function<bool()>& done, double* total)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 worst = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        if (auto* tracer = dynamic_cast<TracingApp*>(QCoreApplication::instance()))
            tracer->ticked(double(now - last) / 1e6);
        last = now;
    });
    tick.start();
    start();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        if (clock.elapsed() > 60000) {
            std::fprintf(stderr, "printer_pause_bench: no end within 60 s\n");
            break;
        }
    }
    worst = std::max(worst, clock.nsecsElapsed() - last);
    *total = double(clock.nsecsElapsed()) / 1e6;
    return double(worst) / 1e6;
}

using tavlo::tools::printRow;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TracingApp app(argc, argv);
    const bool why = qEnvironmentVariable("TAVLO_PAUSE_WHY") == QLatin1String("1");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : 15;
    const QString raw = qEnvironmentVariable("TAVLO_TEST_PRINTER");
    const QString out = qEnvironmentVariable("TAVLO_TEST_PRINTER_OUT");
    if (raw.isEmpty() || out.isEmpty() || qEnvironmentVariableIsEmpty("CUPS_SERVER")) {
        std::fprintf(stderr, "printer_pause_bench: run it under scripts/test-printers.sh\n");
        return 2;
    }
    QStringList added;
    for (int i = 0; i < addedQueues; ++i) {
        const QString queue = QStringLiteral("TavloBench%1").arg(i + 1);
        if (!lpadmin({ QStringLiteral("-p"), queue, QStringLiteral("-v"), QStringLiteral("tavlo-out:") + out,
                QStringLiteral("-E") })) {
            std::fprintf(stderr, "printer_pause_bench: the queue %s could not be added\n", qPrintable(queue));
            break;
        }
        added << queue;
    }
    const int queues = int(WinPrinters::installedSync().size());

    tavlo::tools::BenchSupport support;
    std::shared_ptr<Settings> settings = support.sharedSettings();
    settings->setLocale(QStringLiteral("ar"));
    settings->setReceiptPrinter(raw, raw);
    FoldSection::setAnimationMs(0);
    quv::tavloTheme().applyTo(app);

    // A logo of a few megabytes, as a phone photo is.
    QTemporaryDir pictures;
    const QString photo = QDir(pictures.path()).filePath(QStringLiteral("photo.png"));
    {
        QImage image(1800, 1200, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgb((x * 7 + y) & 255, (x ^ y) & 255, (x * y) & 255);
        }
        image.save(photo, "PNG");
    }

    std::unique_ptr<AppDatabase> database = AppDatabase::open();
    AppDatabase& db = *database;
    wait(probeOpen(db));
    QWidget root;
    root.resize(1280, 720);
    auto* scope = new AppScope(&db, settings.get(), &root);
    WidgetUiHost host;
    scope->setHost(&host);
    root.show();
    auto* page = new SettingsPage(LockLevel::admin, &root);
    auto* nav = new Navigator(page, &root);
    nav->resize(root.size());
    nav->show();
    while (!page->units() || !page->stores())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    page->setPictureDialog(std::make_shared<BenchPictures>(photo));
    auto* printers = page->section(QStringLiteral("winPrinters"))->findChild<WinPrintersSection*>();
    auto* logo = page->section(QStringLiteral("logo"))->findChild<LogoSection*>();

    std::vector<double> listPause, listTotal, printPause, printTotal, logoPause, logoTotal;
    app.tracing = why;
    for (int run = 0; run < runs; ++run) {
        double total = 0;
        QDialog* shown = nullptr;
        listPause.push_back(longestPause([&] { printers->chooseSystemPrinter(true); },
            [&] {
                for (QDialog* d : root.findChildren<QDialog*>(QStringLiteral("printerChoiceDialog"))) {
                    if (d->isVisible())
                        shown = d;
                }
                return shown != nullptr;
            },
            &total));
        listTotal.push_back(total);
        if (why)
            app.report("the printer list");
        shown->reject();
        // The closed dialog goes with its deferred delete, which only a loop of events runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();

        printPause.push_back(
            longestPause([&] { printers->testPrint(); }, [&] { return !page->busy(); }, &total));
        printTotal.push_back(total);
        if (why)
            app.report("the test print");

        settings->setLogoPath(QString());
        logoPause.push_back(longestPause([&] { logo->chooseLogo(); },
            [&] { return !page->busy() && !settings->logoPath().isEmpty(); }, &total));
        logoTotal.push_back(total);
        if (why)
            app.report("the logo copy");
    }
    std::printf("settings page, %d queues on the test scheduler, %d runs; longest UI-thread pause per run:\n",
        queues, runs);
    printRow("printer list until its dialog shows", listPause);
    printRow("receipt test print until the job is taken", printPause);
    printRow("logo copy (1800 x 1200 PNG) until stored", logoPause);
    std::printf("whole time of each:\n");
    printRow("printer list until its dialog shows", listTotal);
    printRow("receipt test print until the job is taken", printTotal);
    printRow("logo copy until stored", logoTotal);

    delete nav;
    wait(db.close());
    for (const QString& queue : added)
        lpadmin({ QStringLiteral("-x"), queue });
    return 0;
}
