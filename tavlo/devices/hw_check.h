#pragma once

#include "tavlo/devices/hw_check_stream.h"
#include "tavlo/devices/hw_check_types.h"
#include "tavlo/devices/hw_probe.h"
#include "tavlo/services/win_printers.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tavlo {

class HwProbe;
class Settings;
struct ScaleRead;

// The device check: for each device at the counter, whether it is set up, there and working, as
// an `HwResult` of issue codes (never user text). Stateless: every check reads the settings once,
// when it starts, and asks the machine afresh through `HwProbe::current()`.
//
// A quick check opens no port, reads no scale, writes nothing into the backup folder and writes
// no log line; it still asks the spooler and the runner. A full check tries the devices and logs
// its result under "hw". No check leaves a port open. Called on the UI thread; the spooler, the
// ports, the folder and the scale are asked on background workers.
struct HwCheck {
    // The settings a check reads, taken at its start.
    struct Conf {
        QString receiptPrinterUrl;
        QString receiptPrinterName;
        QString a4PrinterUrl;
        QString a4PrinterName;
        bool custDispEnabled = false;
        QString custDispScreen;
        QString backupDir;
        std::optional<QDateTime> backupOkAt;
        std::optional<QDateTime> backupFailedAt;
        QString backupFailedWhy;
        bool poleEnabled = false;
        QString polePort;
        int poleBaud = 9600;
        QString scaleMode = QStringLiteral("manual");
        QString scalePort;
        int scaleBaud = 9600;
        int scaleProtocol = 0;
        bool scaleUnitLb = false;
        int scaleDecimals = 3;
        int scaleTimeoutMs = 1500;
        QString drawerMode = QStringLiteral("none");
        QString drawerPort;
        int drawerBaud = 9600;

        static Conf of(const Settings& settings);
    };

    // A backup at most this old is recent.
    static constexpr qint64 backupRecentMs = 7LL * 24 * 60 * 60 * 1000;
    // A live reading younger than this stands for the scale.
    static constexpr qint64 liveFreshMs = 3000;

    // The eight devices the page shows and the watcher picks from, in the page's order.
    static std::vector<HwDevice> devicesFor();

    // One check. An error that escapes it (a failing spooler worker) is the future's error.
    static QFuture<HwResult> check(HwDevice device, const Settings& settings, bool quick = false);
    static QFuture<HwResult> check(HwDevice device, const Conf& conf, bool quick = false);
    // The checks of `devices`, all started at once; a check that ends with an error gives a
    // "testFailed" result of its device. An empty list closes the stream at once (on a later turn).
    static std::shared_ptr<HwCheckStream> all(
        const Settings& settings, const std::vector<HwDevice>& devices, bool quick = false);
    static std::shared_ptr<HwCheckStream> all(
        const Conf& conf, const std::vector<HwDevice>& devices, bool quick = false);

    // The scanner test box: `text` as typed, whether Enter ended it, and the milliseconds between
    // its first and last keystroke (0: not measured).
    static HwResult scan(const QString& text, bool enter, qint64 ms);
    // The entries of `ports` that no scale or drawer uses and that are not in `taken` (upper-case
    // names); the pole's own port stays free.
    static QStringList freePorts(
        const Settings& settings, const QStringList& ports, const QSet<QString>& taken);
    static QStringList freePorts(const Conf& conf, const QStringList& ports, const QSet<QString>& taken);
    // The spooler's status bits as issues, in a fixed order.
    static QList<HwIssue> printerIssues(const WinPrinterInfo& info);

private:
    // The steps, public for their tests.
    static QFuture<HwResult> _winPrinter(HwDevice device, const QString& identifier, const QString& name);
    static QFuture<HwResult> _custDisplay(const Conf& conf);
    static QFuture<HwResult> _backup(const Conf& conf, bool quick);
    static QFuture<HwResult> _pole(const Conf& conf, bool quick);
    static QFuture<HwResult> _scale(const Conf& conf, bool quick);
    static QFuture<HwResult> _drawer(const Conf& conf, bool quick);
    // The port test shared by the serial devices: one issue or none. `open`: also a trial opening.
    static QFuture<std::optional<HwIssue>> _comIssue(
        const Conf& conf, HwDevice device, const QString& port, int baud, bool open);

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    static HwResult _backupVerdict(const Conf& conf, const HwFolder& found, const QDateTime& now);
    // The reading's weight with the configured decimals and unit.
    static QString _weight(const ScaleRead& reading, const Conf& conf);
    // Another device in use on the same port (case ignored), or none.
    static std::optional<HwDevice> _sharing(const Conf& conf, HwDevice device, const QString& port);
    // Upper-case port name to the device in use on it; a later device wins a shared port.
    static QHash<QString, HwDevice> _comUsers(const Conf& conf);
};

} // namespace tavlo
