/*
 * Opens the cash drawer by sending one short pulse command to a serial port or to a printer queue.
 * The settings are read on the calling thread and their values copied into a job, which then runs
 * on the shared device worker. A drawer that is not configured fails at once through a ready-made
 * future, without a job. Both kinds of failure are logged in the same form and keep their
 * exception type for whoever reads the future.
 */
#include "tavlo/devices/cash_drawer.h"

#include "tavlo/core/app_error.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/device_worker.h"
#include "tavlo/devices/serial_port.h"
#include "tavlo/devices/win_raw_printer.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/settings.h"

#include <QPromise>

#include <functional>

namespace tavlo {

namespace {

void drawerLogFailure(const QString& mode, const std::exception_ptr& error)
{
    Diag::log(QStringLiteral("drawer"), QStringLiteral("FAILED mode %1: %2").arg(mode, errorMessage(error)));
}

QFuture<void> drawerFailed(const QString& mode, const CashDrawerError& error)
{
    // The same exception object goes to the log and to the future, so a reader can still catch
    // `CashDrawerError` by type.
    const std::exception_ptr raised = std::make_exception_ptr(error);
    drawerLogFailure(mode, raised);
    QPromise<void> promise;
    promise.start();
    promise.setException(raised);
    promise.finish();
    return promise.future();
}

// One pulse on the device worker; the outcome is logged there, and an error reaches the future
// with its type.
QFuture<void> drawerRun(
    DeviceWorker& worker, const QString& mode, std::function<void()> send, const QString& okLine)
{
    return worker.run(
        [mode, send = std::move(send), okLine] {
            try {
                send();
                Diag::log(QStringLiteral("drawer"), okLine);
            } catch (...) {
                drawerLogFailure(mode, std::current_exception());
                // Rethrown after logging so that the worker's future fails too; swallowing it here
                // would report a pulse that was not sent as done.
                throw;
            }
        },
        [mode](std::exception_ptr refused) {
            // Covers a job the worker does not take: the first function does not run then, so the
            // failure has to be logged here.
            drawerLogFailure(mode, refused);
            std::rethrow_exception(refused);
        });
}

} // namespace

QByteArray CashDrawer::pulse(int pin)
{
    // Pin 1 gives the bytes 1b 70 01 19 fa, any other pin 1b 70 00 19 fa. The times count in units
    // of 2 ms: 0x19 is 25, so 50 ms, and 0xfa is 250, so 500 ms. `m` is added as a single char,
    // which keeps the zero byte.
    const char m = pin == 1 ? 1 : 0;
    return QByteArray { "\x1b\x70", 2 } + m + QByteArray { "\x19\xfa", 2 };
}

CashDrawer::CashDrawer(DeviceWorker& worker)
    : _worker(worker)
{
}

QFuture<void> CashDrawer::kick(const Settings& settings)
{
    return DeviceSet::current().drawer().send(settings);
}

QFuture<void> CashDrawer::send(const Settings& settings)
{
    const QString mode = settings.drawerMode();
    if (mode == QLatin1String("none"))
        return QtFuture::makeReadyFuture();
    const int pin = settings.drawerPin();
    const QByteArray bytes = pulse(pin);

    if (mode == QLatin1String("serial")) {
        const QString port = settings.drawerPort();
        const int baud = settings.drawerBaud();
        // A port name of blanks counts as none; any other name is passed on as it is stored.
        if (port.trimmed().isEmpty())
            return drawerFailed(mode, CashDrawerError(QStringLiteral("no port")));
        return drawerRun(
            _worker, mode, [port, bytes, baud] { WinSerial::writeOnce(port, bytes, baud); },
            QStringLiteral("pulse pin %1 via %2 @%3 ok")
                .arg(QString::number(pin), port, QString::number(baud)));
    }

    // The receipt goes to the chosen printer's queue; its stored name may be the queue's
    // description, which the print system does not know as a printer.
    QString printer = settings.receiptPrinterUrl();
    // The queue's own name comes first and the stored display name is the fallback; the default
    // printer is asked for when both are empty.
    if (printer.isEmpty())
        printer = settings.receiptPrinterName();
    if (printer.isEmpty()) {
        printer = WinRawPrinter::defaultPrinter();
        if (printer.isEmpty())
            return drawerFailed(mode, CashDrawerError(QStringLiteral("no printer")));
        // The default printer may well be the A4 one; say where the pulse went.
        Diag::log(QStringLiteral("drawer"),
            QStringLiteral("no receipt printer chosen: pulse goes to the default printer \"%1\"")
                .arg(printer));
    }
    return drawerRun(
        _worker, mode, [printer, bytes] { WinRawPrinter::write(printer, bytes); },
        QStringLiteral("pulse pin %1 via printer \"%2\" ok").arg(QString::number(pin), printer));
}

} // namespace tavlo
