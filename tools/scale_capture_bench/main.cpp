// Times the scale's 10-second recording. First the capture text alone, as the settings page makes
// it off the UI thread: ten seconds of a scale at 115200 baud (115,200 bytes of ACLAS frames, and
// as many bytes of noise without a frame), the header, the hex dump and the frame attempt, turned
// into UTF-8 on a pool thread; timed on that thread (wall and processor time) and from the UI
// thread's start to its answer, with the UI thread's longest pause meanwhile. Beside it, in the
// same run and on the same thread, the floor: the bytes' bare hex form (QByteArray::toHex) made
// into UTF-8 text. Then "Record 10 s" as the settings page runs it, against a pseudo-terminal
// scale that streams at 115200 baud: the UI thread's longest pause from the tap until the file
// is written (the live worker's messages, the text, the save), beside the idle loop's longest
// pause over ten seconds.
//
//   scale_capture_bench [runs] [recordings]   (defaults 50 and 3)
//
// Runs offscreen.
#include "quv_ui/src/fonts.h"
#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/scale_capture.h"
#include "tavlo/devices/scale_device.h"
#include "tavlo/devices/scale_live.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/table_save_dialogs.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/settings/scale_section.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tools/support/bench_figures.h"
#include "tools/support/bench_pty.h"
#include "tools/support/bench_screen.h"
#include "tools/support/bench_support.h"
#include "tools/support/event_spin.h"
#include "tools/support/thread_clock.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

using namespace tavlo;

namespace {

using tools::wait;

// Ten seconds at 115200 baud, eight data bits, one start and one stop bit.
constexpr int recordedBytes = 115200;

using tools::threadMs;

using tavlo::tools::msSince;

// One ACLAS frame of a weight, with its second flag byte.
QByteArray aclasFrame(int grams)
{
    QByteArray frame("\x01\x02", 2);
    frame += 'S';
    frame += '+';
    frame += QByteArray::number(grams / 1000.0, 'f', 3).rightJustified(6, ' ');
    frame += "kg";
    uchar xorred = 0;
    for (const char c : frame)
        xorred ^= uchar(c);
    frame += char(xorred);
    frame += QByteArray("\x03\x04", 2);
    frame += 'U';
    return frame;
}

QByteArray framedRecording()
{
    QByteArray bytes;
    bytes.reserve(recordedBytes + 32);
    for (int i = 0; bytes.size() < recordedBytes; ++i)
        bytes += aclasFrame(1250 + i % 40);
    bytes.truncate(recordedBytes);
    return bytes;
}

QByteArray noiseRecording()
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray bytes(recordedBytes, '\0');
    for (char& c : bytes)
        c = char(byte(random));
    // Never a frame's start: the parse attempt reads through all of it.
    bytes.replace('\x01', '\x7f');
    return bytes;
}

struct TextTiming {
    double wall = 0;
    double cpu = 0;
    qsizetype size = 0;
};

TextTiming captureText(const QByteArray& bytes, const ScaleDeviceConfig& config, const QDateTime& at)
{
    QElapsedTimer t;
    t.start();
    const double cpu = threadMs();
    const QByteArray utf8 = ScaleCapture::text(bytes, config, at).toUtf8();
    return { msSince(t), threadMs() - cpu, utf8.size() };
}

TextTiming bareHex(const QByteArray& bytes)
{
    QElapsedTimer t;
    t.start();
    const double cpu = threadMs();
    const QByteArray utf8 = QString::fromLatin1(bytes.toHex(' ')).toUtf8();
    return { msSince(t), threadMs() - cpu, utf8.size() };
}

void timeTexts(const char* what, const QByteArray& bytes, int runs, tools::UiGapMeter& meter)
{
    ScaleDeviceConfig config;
    config.port = QStringLiteral("/dev/ttyUSB0");
    config.baud = 115200;
    config.protocol = 4;
    config.decimals = 3;
    const QDateTime at = QDateTime::currentDateTime();
    std::vector<double> wall, cpu, answered, pause, floorWall, floorCpu;
    qsizetype size = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        meter.start();
        const TextTiming text = wait(QtConcurrent::run([&] { return captureText(bytes, config, at); }));
        answered.push_back(msSince(t));
        pause.push_back(meter.stop());
        wall.push_back(text.wall);
        cpu.push_back(text.cpu);
        size = text.size;
        const TextTiming hex = wait(QtConcurrent::run([&] { return bareHex(bytes); }));
        floorWall.push_back(hex.wall);
        floorCpu.push_back(hex.cpu);
    }
    std::printf("%s: %lld bytes, a text of %lld bytes, %d runs\n", what, static_cast<long long>(bytes.size()),
        static_cast<long long>(size), runs);
    tools::printRow("capture text on a pool thread: wall", wall);
    tools::printRow("capture text on a pool thread: processor time", cpu);
    tools::printRow("capture text: UI thread's start to its answer", answered);
    tools::printRow("capture text: UI thread's longest pause", pause);
    tools::printRow("floor: bare hex of the bytes as text: wall", floorWall);
    tools::printRow("floor: bare hex of the bytes as text: processor time", floorCpu);
}

// The save dialog answered at once with one path.
class BenchSaveDialogs : public TableSaveDialogs {
public:
    explicit BenchSaveDialogs(QString path)
        : _path(std::move(path))
    {
    }
    QFuture<std::optional<QString>> chooseSavePath(const QString&, const QString&, const QString&) override
    {
        ++asked;
        return QtFuture::makeReadyFuture(std::optional<QString>(_path));
    }
    QFuture<bool> confirmReplace(const QString&) override { return QtFuture::makeReadyFuture(true); }
    int asked = 0;

private:
    QString _path;
};

} // namespace

int main(int argc, char** argv)
{
    tavlo::tools::prepareBenchProcess();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 50;
    const int recordings = argc > 2 ? std::max(0, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    quv::QuvFonts::ensureLoaded();
    quv::TavloThemes::setDefaults();
    quv::tavloTheme().applyTo(app);

    tools::UiGapMeter meter;
    timeTexts("a scale sending frames", framedRecording(), runs, meter);
    timeTexts("a scale sending noise", noiseRecording(), runs, meter);
    if (recordings == 0)
        return 0;

    QTemporaryDir dir;
    tools::BenchPty pty;
    if (!dir.isValid() || !pty.opened()) {
        std::fprintf(stderr, "scale_capture_bench: no temporary folder or pseudo-terminal\n");
        return 1;
    }
    db::AppDirs::setSupportDir(dir.path());
    SafePrefsStore::install();
    std::shared_ptr<Settings> settings = wait(Settings::load());
    settings->setScalePort(pty.path);
    settings->setScaleBaud(115200);
    settings->setScaleProtocol(4);
    db::AppDatabase database(dir.filePath(QStringLiteral("bench.sqlite")));
    tools::BenchScreen screen(database, *settings, QSize(1280, 720));
    auto* page = new SettingsPage(LockLevel::admin, screen.nav);
    screen.nav->push(page);
    const QString saved = dir.filePath(QStringLiteral("capture.txt"));
    auto dialogs = std::make_shared<BenchSaveDialogs>(saved);
    page->setSaveDialogs(dialogs);
    tools::spinUntil([&] { return page->units() && page->stores(); });

    const QByteArray stream = framedRecording();
    std::vector<double> recordPause, recordCpu, idlePause, idleCpu;
    qint64 written = 0;
    for (int run = 0; run < recordings; ++run) {
        QFile::remove(saved);
        const int asked = dialogs->asked;
        // The scale streams from its own thread, 1152 bytes each tenth of a second.
        std::atomic<bool> feeding { true };
        std::thread feeder([&] {
            for (qsizetype at = 0; feeding && at < stream.size() * 2; at += 1152) {
                const QByteArray chunk = stream.mid(at % stream.size(), 1152);
                (void)::write(pty.master, chunk.constData(), size_t(chunk.size()));
                pty.drain();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        meter.start();
        const double cpu = threadMs();
        page->section(QStringLiteral("scale"))->findChild<ScaleSection*>()->captureScale();
        tools::spinUntil([&] { return !page->busy() && dialogs->asked != asked; }, 30000);
        recordCpu.push_back(threadMs() - cpu);
        recordPause.push_back(meter.stop());
        feeding = false;
        feeder.join();
        written = QFile(saved).size();

        meter.start();
        const double idleStart = threadMs();
        tools::spinFor(10000);
        idleCpu.push_back(threadMs() - idleStart);
        idlePause.push_back(meter.stop());
    }
    std::printf("\"Record 10 s\" on the settings page against a pseudo-terminal scale, %d recordings, the "
                "last file %lld bytes:\n",
        recordings, static_cast<long long>(written));
    tools::printRow("tap to file written: UI thread's longest pause", recordPause);
    tools::printRow("tap to file written: UI thread's processor time", recordCpu);
    tools::printRow("floor: idle loop for ten seconds: longest pause", idlePause);
    // The waits' own wake-ups and the pause meter's tick, which the recording's figure holds too.
    tools::printRow("floor: idle loop for ten seconds: processor time", idleCpu);
    AppScope::of(page).devices().scaleLive().stop();
    return 0;
}
