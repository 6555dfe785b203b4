/*
 * Stands in for the printing layer in tests, with no printer and no window. The service fake notes
 * the arguments of each call in order, then takes its result from one private helper, which runs
 * the next queued answer or leaves the future open. The dialogs fake returns futures already
 * finished with the values the test has set. Both keep their state in public members that a test
 * writes before a call and reads after it, and no lock guards them.
 */
#pragma once

#include "tavlo/services/print_service.h"

#include <QPromise>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace tavlo::test {

// A print service that records every job and answers as told: each answer in turn (true when
// none is left), or held open until the test settles it.
class FakePrintService : public PrintService {
public:
    struct Call {
        QString kind; // "direct", "dialog" or "share"
        QByteArray pdf;
        QString printerUrl;
        QString printerName;
        QString jobName;
        PdfPageFormat format;
    };

    QFuture<bool> printDirect(const QByteArray& pdf, const QString& printerUrl, const QString& printerName,
        const QString& jobName, const PdfPageFormat& format) override
    {
        calls.push_back({ QStringLiteral("direct"), pdf, printerUrl, printerName, jobName, format });
        return answer();
    }
    QFuture<bool> printWithDialog(
        const QByteArray& pdf, const QString& jobName, const PdfPageFormat& format) override
    {
        calls.push_back({ QStringLiteral("dialog"), pdf, {}, {}, jobName, format });
        return answer();
    }
    QFuture<bool> sharePdf(const QByteArray& pdf, const QString& fileName) override
    {
        // The file name goes into jobName, so jobNames() lists shares along with prints.
        calls.push_back({ QStringLiteral("share"), pdf, {}, {}, fileName, {} });
        return answer();
    }

    QStringList jobNames() const
    {
        QStringList names;
        for (const Call& call : calls)
            names << call.jobName;
        return names;
    }

    std::vector<Call> calls;
    std::deque<std::function<bool()>> answers;
    bool hold = false;
    std::vector<std::shared_ptr<QPromise<bool>>> held;

private:
    QFuture<bool> answer()
    {
        auto promise = std::make_shared<QPromise<bool>>();
        promise->start();
        QFuture<bool> future = promise->future();
        if (hold) {
            // The held promise must be kept, since a QPromise destroyed unfinished cancels its
            // future. A held call uses up none of the answers.
            held.push_back(promise);
            return future;
        }
        std::function<bool()> next = [] { return true; };
        if (!answers.empty()) {
            next = answers.front();
            // Taken off before it runs, so an answer that throws is used up too.
            answers.pop_front();
        }
        try {
            promise->addResult(next());
        } catch (...) {
            // A throwing answer becomes a failed future: the caller meets the exception when it
            // takes the result, not when it prints.
            promise->setException(std::current_exception());
        }
        promise->finish();
        return future;
    }
};

// Dialogs answered by the test: the print dialog's answer and the save dialog's path.
class FakePrintDialogs : public PrintDialogs {
public:
    QFuture<bool> printWithDialog(
        const QByteArray& pdf, const QString& jobName, const PdfPageFormat&) override
    {
        printed.push_back(pdf);
        return ready(printAnswer);
    }
    QFuture<std::optional<QString>> chooseSavePath(const QString& suggestedName) override
    {
        suggested << suggestedName;
        return ready(savePath);
    }

    bool printAnswer = true;
    // Unset stands for a save dialog that gave no path.
    std::optional<QString> savePath;
    std::vector<QByteArray> printed;
    QStringList suggested;

private:
    template <typename T> static QFuture<T> ready(T value)
    {
        QPromise<T> promise;
        promise.start();
        promise.addResult(std::move(value));
        promise.finish();
        return promise.future();
    }
};

} // namespace tavlo::test
