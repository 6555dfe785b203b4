/*
 * Takes PDF bytes, or a builder for them, to the print service and reports the ending through a
 * future. An empty printer URL means the dialog, which gets every copy in one document; a URL
 * means direct jobs, which PrintCopyRun sends one after the other. _outCopiesAfterLogo waits for
 * the logo first and, when called on the application's thread, moves the layout to the background
 * pool. Print jobs end in sendPdfJob, which logs them and decides whether an answer of false is an
 * error; sharing goes to the service directly.
 */
#include "tavlo/services/pdf_service.h"

#include "tavlo/core/background_pool.h"
#include "tavlo/core/when_finished.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/print_error.h"
#include "tavlo/services/print_service.h"

#include <QCoreApplication>
#include <QPromise>
#include <QThread>

#include <cmath>

namespace tavlo {

namespace {

const QString printLogTag = QStringLiteral("printer");

QString printQuoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

template <typename T> QFuture<T> failedPrintFuture(std::exception_ptr error)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(error);
    promise.finish();
    return promise.future();
}

// The answer of a finished future, rethrowing its error; a future that ended without an answer
// counts as a failure too.
bool printAnswerOf(QFuture<bool>& future)
{
    // Rethrows an error held by the future, so the count below matters for one that ended, or was
    // cancelled, without an exception.
    future.waitForFinished();
    if (future.resultCount() == 0)
        throw AppError(QStringLiteral("the print service gave no answer"));
    return future.result();
}

// Sends one copy after the other; each waits for the one before, and a failure ends the run.
struct PrintCopyRun : std::enable_shared_from_this<PrintCopyRun> {
    std::function<QFuture<void>(const QString& jobName)> send;
    QString jobName;
    int copies = 1;
    // Number of the copy being sent, counted from 1; it goes up only after that copy has ended
    // without an error.
    int next = 1;
    QPromise<void> promise;

    void sendNext()
    {
        // Three copies of Receipt 12 are named Receipt 12 (1/3), (2/3) and (3/3); a single copy
        // keeps the bare name.
        const QString name
            = copies == 1 ? jobName : QStringLiteral("%1 (%2/%3)").arg(jobName).arg(next).arg(copies);
        QFuture<void> job;
        try {
            job = send(name);
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        // The captured pointer keeps the run alive while a job is open, since nothing else holds
        // it once _outCopies has returned. shared_from_this() needs the run to be owned by a
        // shared_ptr, so it must be created with make_shared as it is there.
        job.then([self = shared_from_this()](QFuture<void> done) {
            try {
                done.waitForFinished();
            } catch (...) {
                self->fail(std::current_exception());
                return;
            }
            if (self->next >= self->copies) {
                self->promise.finish();
                return;
            }
            ++self->next;
            self->sendNext();
        });
    }

    void fail(std::exception_ptr error)
    {
        promise.setException(error);
        promise.finish();
    }
};

// Declared ahead because the methods below use it before its definition. The unnamed namespaces of
// one translation unit are the same namespace, so both name one function.
QFuture<void> sendPdfJob(const std::shared_ptr<PrintService>& printer, const QByteArray& bytes,
    const QString& jobName, const PdfPageFormat& format, const QString& printerUrl,
    const QString& printerName);

} // namespace

QString PdfService::sizeText(const PdfPageFormat& format)
{
    const QString width = QString::number(std::llround(format.width));
    // An endless page has no height to round, so the word takes its place: a width of 226.8 with
    // an infinite height gives 227xroll.
    const QString height = std::isfinite(format.height) ? QString::number(std::llround(format.height))
                                                        : QStringLiteral("roll");
    return width + QLatin1Char('x') + height;
}

QFuture<void> PdfService::_outCopies(const Builder& builder, int copies, const QString& jobName,
    const PdfPageFormat& format, const QString& printerUrl, const QString& printerName) const
{
    copies = std::max(copies, 1);
    QByteArray bytes;
    try {
        // For three copies the dialog path asks the builder for 3 and sends one job, while the
        // direct path asks for 1 and sends those bytes three times.
        bytes = builder(printerUrl.isEmpty() ? copies : 1);
    } catch (...) {
        return failedPrintFuture<void>(std::current_exception());
    }
    if (printerUrl.isEmpty())
        return _out(bytes, jobName, format, printerUrl, printerName);

    auto run = std::make_shared<PrintCopyRun>();
    run->send = [printer = _printer, bytes, format, printerUrl, printerName](const QString& name) {
        return sendPdfJob(printer, bytes, name, format, printerUrl, printerName);
    };
    run->jobName = jobName;
    run->copies = copies;
    // The promise is started and its future taken before the first send, because jobs that end at
    // once can finish the whole run inside sendNext().
    run->promise.start();
    QFuture<void> done = run->promise.future();
    run->sendNext();
    return done;
}

QFuture<void> PdfService::_outCopiesAfterLogo(QFuture<RollLogo> logo, LogoBuilder builder, int copies,
    const QString& jobName, const PdfPageFormat& format, const QString& printerUrl,
    const QString& printerName) const
{
    QObject* app = QCoreApplication::instance();
    // Without an application object, or away from its thread, layout and sending both run in the
    // logo's continuation. That step takes the value, so a failed logo future skips it and passes
    // its error on.
    if (!app || QThread::currentThread() != app->thread()) {
        return logo
            .then([self = *this, builder, copies, jobName, format, printerUrl, printerName](RollLogo ready) {
                return self._outCopies([builder, ready](int n) { return builder(ready, n); }, copies, jobName,
                    format, printerUrl, printerName);
            })
            .unwrap();
    }
    // A chosen printer takes one copy per job; the dialog gets every copy in one document.
    const int laidOut = printerUrl.isEmpty() ? std::max(copies, 1) : 1;
    // The layout runs on the pool and does not hold up the application's thread; the finished
    // bytes go on to the sending step with app as its context.
    QFuture<QByteArray> bytes = logo.then(
        &backgroundPool(), [builder, laidOut](RollLogo ready) { return builder(ready, laidOut); });
    return thenOn(bytes, app,
        [self = *this, copies, jobName, format, printerUrl, printerName](const QByteArray& pdf) {
            return self._outCopies(
                [pdf](int) { return pdf; }, copies, jobName, format, printerUrl, printerName);
        })
        .unwrap();
}

QFuture<void> PdfService::_out(const QByteArray& bytes, const QString& jobName, const PdfPageFormat& format,
    const QString& printerUrl, const QString& printerName) const
{
    return sendPdfJob(_printer, bytes, jobName, format, printerUrl, printerName);
}

QFuture<void> PdfService::_share(const QByteArray& bytes, const QString& fileName) const
{
    if (!_printer)
        return failedPrintFuture<void>(std::make_exception_ptr(AppError(QStringLiteral("no print service"))));
    QFuture<bool> shared;
    try {
        shared = _printer->sharePdf(bytes, fileName);
    } catch (...) {
        return failedPrintFuture<void>(std::current_exception());
    }
    // Saved or cancelled, both are an ending; only an error is passed on.
    return shared.then([](bool) {});
}

namespace {

QFuture<void> sendPdfJob(const std::shared_ptr<PrintService>& printer, const QByteArray& bytes,
    const QString& jobName, const PdfPageFormat& format, const QString& printerUrl,
    const QString& printerName)
{
    const bool direct = !printerUrl.isEmpty();
    const QString failedLine = QStringLiteral("FAILED ") + printQuoted(printerName) + QLatin1Char(' ')
        + printQuoted(jobName) + QStringLiteral(": ");
    QFuture<bool> answer;
    try {
        // Thrown inside the try so that a missing service is logged and returned like a call that
        // fails.
        if (!printer)
            throw AppError(QStringLiteral("no print service"));
        answer = direct ? printer->printDirect(bytes, printerUrl, printerName, jobName, format)
                        : printer->printWithDialog(bytes, jobName, format);
    } catch (...) {
        Diag::log(printLogTag, failedLine + ErrorText::details(std::current_exception()));
        return failedPrintFuture<void>(std::current_exception());
    }

    // Printer Till and job Receipt 12 on a roll give a line such as direct "Till" 227xroll
    // "Receipt 12": ok.
    const QString directLine = QStringLiteral("direct ") + printQuoted(printerName) + QLatin1Char(' ')
        + PdfService::sizeText(format) + QLatin1Char(' ') + printQuoted(jobName) + QStringLiteral(": ");
    const QString dialogLine = QStringLiteral("dialog ") + printQuoted(jobName) + QStringLiteral(": ");
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    answer.then([=](QFuture<bool> finished) mutable {
        bool ok = false;
        try {
            ok = printAnswerOf(finished);
        } catch (...) {
            Diag::log(printLogTag, failedLine + ErrorText::details(std::current_exception()));
            promise->setException(std::current_exception());
            promise->finish();
            return;
        }
        // From the dialog, false means cancelled and the future ends without an error. From a
        // direct job it becomes a PrintError, which also ends a PrintCopyRun: if the second of
        // three copies is refused, the third is not sent.
        if (!direct) {
            Diag::log(
                printLogTag, dialogLine + (ok ? QStringLiteral("printed") : QStringLiteral("cancelled")));
        } else {
            Diag::log(
                printLogTag, directLine + (ok ? QStringLiteral("ok") : QStringLiteral("returned false")));
            // The job did not print: the cashier must not read it as printed.
            if (!ok)
                promise->setException(std::make_exception_ptr(PrintError(PrintError::Reason::refused,
                    printerName, QStringLiteral("the print service answered false"))));
        }
        promise->finish();
    });
    return done;
}

} // namespace

} // namespace tavlo
