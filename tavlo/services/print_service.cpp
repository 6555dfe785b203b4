/*
 * Sends a print job to a background worker, and leaves dialogs to the PrintDialogs it was given.
 */
#include "tavlo/services/print_service.h"

#include "tavlo/services/background_job.h"
#include "tavlo/services/file_ops.h"
#include "tavlo/services/print_error.h"

namespace tavlo {

// Without `files` the shared FileOps::real() is used; either way only a plain pointer is kept.
SystemPrintService::SystemPrintService(
    std::shared_ptr<PrintDialogs> dialogs, FileOps* files, PrintSystem system)
    : _dialogs(std::move(dialogs))
    , _files(files ? files : &FileOps::real())
    , _system(std::move(system))
{
}

QFuture<bool> SystemPrintService::printDirect(const QByteArray& pdf, const QString& printerUrl,
    const QString& printerName, const QString& jobName, const PdfPageFormat& format)
{
    // The worker holds copies of the arguments and of _system and calls a static method, so a
    // running job does not need this object.
    return runInBackground([=, system = _system] {
        return printDirectSync(pdf, printerUrl, printerName, jobName, format, system);
    });
}

QFuture<bool> SystemPrintService::printWithDialog(
    const QByteArray& pdf, const QString& jobName, const PdfPageFormat& format)
{
    return _dialogs->printWithDialog(pdf, jobName, format);
}

QFuture<bool> SystemPrintService::sharePdf(const QByteArray& pdf, const QString& fileName)
{
    FileOps* files = _files;
    return _dialogs->chooseSavePath(fileName).then([files, pdf](const std::optional<QString>& path) {
        // Cancelled or empty path: nothing is written and the future yields false.
        if (!path || path->isEmpty())
            return false;
        files->writeFlushed(*path, pdf);
        return true;
    });
}

} // namespace tavlo
