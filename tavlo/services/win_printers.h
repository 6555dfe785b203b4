#pragma once

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>

namespace tavlo {

// One job of a printer's queue, with the spooler's status bits (JOB_INFO_1).
struct WinPrintJob {
    static constexpr quint32 statusPaused = 0x1;
    static constexpr quint32 statusError = 0x2;
    static constexpr quint32 statusPrinting = 0x10;
    static constexpr quint32 statusOffline = 0x20;
    static constexpr quint32 statusPaperOut = 0x40;
    static constexpr quint32 statusBlocked = 0x200;
    static constexpr quint32 statusUserIntervention = 0x400;
    // The bits of a job that will not print by itself.
    static constexpr quint32 stuckBits = 0x662;

    qint64 id = 0;
    QString document;
    quint32 status = 0;
    QDateTime submitted;

    QVariantMap toMap() const;
    static WinPrintJob fromMap(const QVariantMap& map);
    bool operator==(const WinPrintJob&) const = default;
};

// A snapshot of one printer: its port text, status and attribute bits (PRINTER_INFO_2) and jobs.
struct WinPrinterInfo {
    static constexpr quint32 statusPaused = 0x1;
    static constexpr quint32 statusError = 0x2;
    static constexpr quint32 statusPaperJam = 0x8;
    static constexpr quint32 statusPaperOut = 0x10;
    static constexpr quint32 statusOffline = 0x80;
    static constexpr quint32 statusPrinting = 0x400;
    static constexpr quint32 statusOutputBinFull = 0x800;
    static constexpr quint32 statusNotAvailable = 0x1000;
    static constexpr quint32 statusTonerLow = 0x20000;
    static constexpr quint32 statusNoToner = 0x40000;
    static constexpr quint32 statusDoorOpen = 0x400000;
    static constexpr quint32 attributeDefault = 0x4;
    static constexpr quint32 attributeShared = 0x8;
    static constexpr quint32 attributeNetwork = 0x10;
    static constexpr quint32 attributeLocal = 0x40;
    static constexpr quint32 attributeWorkOffline = 0x400;

    // A job older than this is taken for stuck.
    static constexpr qint64 stuckAfterMs = 45000;

    QString name;
    QString port;
    quint32 status = 0;
    quint32 attributes = 0;
    QList<WinPrintJob> jobs;

    bool offline() const;
    // The jobs, in queue order, that carry a stuck bit or were submitted more than 45 s before
    // `now`.
    QList<WinPrintJob> stuck(const QDateTime& now) const;
    // "{name} port={port} status=0x{status} attr=0x{attributes} jobs={n}".
    QString text() const;

    QVariantMap toMap() const;
    static WinPrinterInfo fromMap(const QVariantMap& map);
    bool operator==(const WinPrinterInfo&) const = default;
};

// One printer installed on this computer, as the printer choice lists it: the identifier a direct
// print takes (a CUPS destination "queue" or "queue/instance"; the spooler's printer name on
// Windows), the name shown, and whether it is the system's default printer.
struct InstalledPrinter {
    QString id;
    QString name;
    bool isDefault = false;
    bool operator==(const InstalledPrinter&) const = default;
};

// The printers of the system: the state of one printer with its jobs, the ports the printers
// occupy, and the window of a printer's queue. The spooler (CUPS here, winspool on Windows) is
// read on a fresh background worker per call, and the caller never waits longer than 6 s.
class WinPrinters {
public:
    WinPrinters() = delete;

    static constexpr std::chrono::milliseconds timeout { 6000 };

    // The answer when the spooler did not reply in time: "name", "status" 4096, "timeout" true.
    static QVariantMap timeoutAnswer(const QString& name);

    // None for a blank name (the spooler is not asked) or a printer the spooler does not know;
    // the time-out answer after 6 s. An error on the worker is the future's error.
    static QFuture<std::optional<WinPrinterInfo>> query(const QString& name);
    // The same over a given body and time-out.
    using QueryBody = std::function<std::optional<QVariantMap>(const QString& name)>;
    static QFuture<std::optional<WinPrinterInfo>> query(
        const QString& name, QueryBody body, std::chrono::milliseconds wait);
    // The worker's body, blocking: the printer's map form, or none when the spooler does not
    // know it. A printer whose record cannot be read is reported not available (0x1000).
    static std::optional<WinPrinterInfo> querySync(const QString& name);

    // The ports the local printers occupy, upper case, without ":". Never fails: an error or a
    // time-out gives the empty set.
    static QFuture<QSet<QString>> printerPorts();
    using PortsBody = std::function<QSet<QString>()>;
    static QFuture<QSet<QString>> printerPorts(PortsBody body, std::chrono::milliseconds wait);
    static QSet<QString> printerPortsSync();
    // The port pieces of one port text: split at runs of commas and white space, each trimmed,
    // without ":" and in upper case; empty pieces dropped.
    static QSet<QString> portsOf(const QString& portText);

    // The installed printers in the spooler's order. Never fails and never waits longer than 6 s:
    // an error or a spooler that does not answer in time gives the empty list.
    static QFuture<QList<InstalledPrinter>> installed();
    using InstalledBody = std::function<QList<InstalledPrinter>()>;
    static QFuture<QList<InstalledPrinter>> installed(InstalledBody body, std::chrono::milliseconds wait);
    // The worker's body, blocking. Throws when the spooler cannot be asked.
    static QList<InstalledPrinter> installedSync();

    // The program and arguments that open the queue window of the named printer.
    struct QueueCommand {
        QString program;
        QStringList arguments;
    };
    static QueueCommand queueCommand(const QString& name);
    // Starts the queue window; fails (AppError) when the program cannot be started.
    static QFuture<void> openQueue(const QString& name);
};

} // namespace tavlo
