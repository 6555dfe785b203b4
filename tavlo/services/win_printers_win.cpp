/*
 * Answers the printer queries on Windows by converting the results of `spool_native` to Qt types.
 * The status, port and installed queries first check that the spooler can be reached and throw if
 * it cannot. Status and attribute bits pass through unchanged, since they already are the Windows
 * values.
 */
#include "tavlo/services/win_printers.h"

#include "tavlo/core/app_error.h"
#include "tavlo/services/win_printers_native.h"

#include <QTimeZone>

namespace tavlo {

namespace {

// `queryPrinter` and `localPortTexts` report an unreachable spooler just like an unknown printer
// or an empty list, so this must run before them.
void spoolRequireSpooler()
{
    if (const char* problem = spool_native::spoolerProblem())
        throw AppError(QString::fromLatin1(problem));
}

QDateTime spoolTime(const spool_native::Time& t)
{
    // An all-zero time has no valid date and gives an invalid `QDateTime`.
    return QDateTime(
        QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second, t.milliseconds), Qt::UTC);
}

} // namespace

std::optional<WinPrinterInfo> WinPrinters::querySync(const QString& name)
{
    spoolRequireSpooler();
    const std::optional<spool_native::Printer> printer = spool_native::queryPrinter(name.toStdWString());
    if (!printer)
        return std::nullopt;
    WinPrinterInfo info;
    info.name = name;
    if (!printer->readable) {
        // A printer that cannot be read is not known to be ready.
        info.status = WinPrinterInfo::statusNotAvailable;
        return info;
    }
    info.port = QString::fromStdWString(printer->port);
    info.status = printer->status;
    info.attributes = printer->attributes;
    for (const spool_native::Job& job : printer->jobs) {
        WinPrintJob entry;
        entry.id = job.id;
        entry.document = QString::fromStdWString(job.document);
        entry.status = job.status;
        entry.submitted = spoolTime(job.submitted);
        info.jobs << entry;
    }
    return info;
}

QSet<QString> WinPrinters::printerPortsSync()
{
    spoolRequireSpooler();
    QSet<QString> ports;
    for (const std::wstring& text : spool_native::localPortTexts())
        ports |= portsOf(QString::fromStdWString(text));
    return ports;
}

QList<InstalledPrinter> WinPrinters::installedSync()
{
    spoolRequireSpooler();
    const spool_native::Installed installed = spool_native::installedPrinters();
    // A missing library or function has already thrown above, so an error here comes from the
    // listing itself.
    if (installed.error != 0)
        throw AppError(QStringLiteral("EnumPrintersW failed: %1").arg(installed.error));
    const QString defaultName = QString::fromStdWString(installed.defaultName);
    QList<InstalledPrinter> out;
    for (const std::wstring& name : installed.names) {
        InstalledPrinter printer;
        printer.id = QString::fromStdWString(name);
        printer.name = printer.id;
        // An empty default name, as when none is set, marks no printer.
        printer.isDefault
            = !defaultName.isEmpty() && printer.id.compare(defaultName, Qt::CaseInsensitive) == 0;
        out << printer;
    }
    return out;
}

WinPrinters::QueueCommand WinPrinters::queueCommand(const QString& name)
{
    // `/o` opens the queue window of the printer given after `/n`; the name is a list item of its
    // own, so it is not quoted here.
    return { QStringLiteral("rundll32.exe"),
        { QStringLiteral("printui.dll,PrintUIEntry"), QStringLiteral("/o"), QStringLiteral("/n"), name } };
}

} // namespace tavlo
