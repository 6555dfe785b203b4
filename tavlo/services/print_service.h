#pragma once

#include "tavlo/services/pdf_page_format.h"
#include "tavlo/services/win_printers.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace tavlo {

class FileOps;

// What the print service needs of the screens: the system print dialog and the save dialog.
// Implemented by the widget layer; tests put in their own answers.
class PrintDialogs {
public:
    virtual ~PrintDialogs() = default;
    // Opens the print dialog for the PDF bytes. Yields true once they were printed on what the
    // user picked, false when the dialog was cancelled (or its screen went away); a failure to
    // print is the future's error. The bytes are printed as they are, not laid out again.
    virtual QFuture<bool> printWithDialog(
        const QByteArray& pdf, const QString& jobName, const PdfPageFormat& format)
        = 0;
    // Asks where to save a file, offering `suggestedName`; none when the user cancelled.
    virtual QFuture<std::optional<QString>> chooseSavePath(const QString& suggestedName) = 0;
};

// The printing services of the platform. Every operation is asynchronous; failures are the
// futures' errors (PrintError for a refused job or an unknown printer).
class PrintService {
public:
    virtual ~PrintService() = default;
    // One job of the PDF bytes on the printer `printerUrl` (`printerName` is its shown name),
    // without a dialog. Yields the print system's answer: true when it took the job.
    virtual QFuture<bool> printDirect(const QByteArray& pdf, const QString& printerUrl,
        const QString& printerName, const QString& jobName, const PdfPageFormat& format)
        = 0;
    // The system print dialog: true printed, false cancelled.
    virtual QFuture<bool> printWithDialog(
        const QByteArray& pdf, const QString& jobName, const PdfPageFormat& format)
        = 0;
    // Hands a PDF file to the user: here it is saved where the save dialog says. True when saved,
    // false when cancelled.
    virtual QFuture<bool> sharePdf(const QByteArray& pdf, const QString& fileName) = 0;
};

// Where direct prints go and how long the print system may take over one job.
struct PrintSystem {
    // CUPS's scheduler (a host name or a socket path); empty: the system's own (CUPS_SERVER, the
    // client configuration, the local scheduler). Not used with the Windows spooler.
    QString server;
    // A print system that has not taken or refused the job by then has stopped answering: the job
    // fails with PrintError::Reason::noAnswer instead of holding its caller.
    std::chrono::milliseconds answerWithin = WinPrinters::timeout;
};

// The print service of the running system. Direct prints go to CUPS (Linux) or the Windows
// spooler, each on a fresh background worker; the dialogs are the screens'.
class SystemPrintService : public PrintService {
public:
    explicit SystemPrintService(
        std::shared_ptr<PrintDialogs> dialogs, FileOps* files = nullptr, PrintSystem system = {});

    QFuture<bool> printDirect(const QByteArray& pdf, const QString& printerUrl, const QString& printerName,
        const QString& jobName, const PdfPageFormat& format) override;
    QFuture<bool> printWithDialog(
        const QByteArray& pdf, const QString& jobName, const PdfPageFormat& format) override;
    QFuture<bool> sharePdf(const QByteArray& pdf, const QString& fileName) override;

    // The worker's body, blocking: one job on the named printer through the platform's print
    // system. Here `printerUrl` is the CUPS destination ("queue" or "queue/instance"); on Windows
    // the spooler's printer name. The job asks for the paper of the document's own page (for a
    // roll, the first page's size) at its own scale. Throws PrintError.
    static bool printDirectSync(const QByteArray& pdf, const QString& printerUrl, const QString& printerName,
        const QString& jobName, const PdfPageFormat& format, const PrintSystem& system = {});

private:
    std::shared_ptr<PrintDialogs> _dialogs;
    FileOps* _files;
    PrintSystem _system;
};

} // namespace tavlo
