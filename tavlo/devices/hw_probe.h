#pragma once

#include "tavlo/devices/display_screen.h"
#include "tavlo/services/win_printers.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavlo {

// What the probe found at the backup folder.
struct HwFolder {
    bool exists = false;
    // The drive (here: the mount point) that holds the folder; true whenever `exists` is.
    bool driveExists = false;
    // The write test's outcome; none when none was made or the folder does not exist.
    std::optional<bool> writable;
    // The last-modified time of the newest automatic backup file in the folder.
    std::optional<QDateTime> newest;

    bool operator==(const HwFolder&) const = default;
};

// Everything the device check asks of the machine. The checks reach it through `current()`;
// tests and timing programs put another in with `HwProbeOverride`. Called on the UI thread; the
// asynchronous answers come on later turns.
class HwProbe {
public:
    virtual ~HwProbe() = default;

    // The PC's serial ports.
    virtual QFuture<QStringList> comPorts() const = 0;
    // Opens the port and closes it at once: none when it opened, else the failure's kind:
    // "missing", "busy" or "other: " and the error's text. Never fails.
    virtual QFuture<std::optional<QString>> openCom(const QString& port, int baud) const = 0;
    // The monitors as the runner reports them; empty when it cannot answer.
    virtual QFuture<QList<DisplayScreen>> screens() const = 0;
    virtual QFuture<HwFolder> folder(const QString& path, bool write) const = 0;
    virtual QDateTime now() const = 0;
    // One printer's spooler snapshot (none when it is not installed; the spooler's time-out
    // answer after 6 s) and the system's default printer ("" when none).
    virtual QFuture<std::optional<WinPrinterInfo>> printer(const QString& name) const = 0;
    virtual QFuture<QString> defaultPrinter() const = 0;

    // The probe the checks use: the machine's, or the one put in last.
    static const HwProbe& current();
};

// The machine itself. Stateless apart from the port list, which is looked up at most once in
// 2 s by all checks together: checks running at once share one lookup.
class RealHwProbe : public HwProbe {
public:
    static const RealHwProbe& instance();

    QFuture<QStringList> comPorts() const override;
    QFuture<std::optional<QString>> openCom(const QString& port, int baud) const override;
    QFuture<QList<DisplayScreen>> screens() const override;
    QFuture<HwFolder> folder(const QString& path, bool write) const override;
    QDateTime now() const override;
    QFuture<std::optional<WinPrinterInfo>> printer(const QString& name) const override;
    QFuture<QString> defaultPrinter() const override;

    static constexpr qint64 portCacheMs = 2000;
    // The shared lookup is forgotten: the next `comPorts` looks up again.
    static void resetPortCache();

protected:
    // The lookup itself, on a background worker: `WinSerial::ports`. A probe that changes it
    // must outlive its lookups.
    virtual QStringList listPorts() const;
};

// While it lives, the checks use `probe` (which must outlive every check started meanwhile).
// UI thread only; overrides nest.
class HwProbeOverride {
public:
    explicit HwProbeOverride(const HwProbe& probe);
    ~HwProbeOverride();
    HwProbeOverride(const HwProbeOverride&) = delete;
    HwProbeOverride& operator=(const HwProbeOverride&) = delete;

private:
    const HwProbe* _before;
};

} // namespace tavlo
