/*
 * Shows the system's print and save dialogs in the program's language and carries out the print
 * that the user confirms. Printing runs in two stages: the dialog fills in a shared QPrinter, then
 * a flow bound to the application sends the PDF to it, so an accepted job does not depend on the
 * screen staying open. Choosing a save path only answers with the path and writes nothing.
 */
#include "tavlo/ui/controls/print_dialogs.h"

#include "tavlo/ui/controls/file_dialog_answer.h"

#include "tavlo/core/flow.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/toolkit_translation.h"
#include "tavlo/services/file_ops.h"
#include "tavlo/services/pdf_print_painter.h"
#include "tavlo/services/print_error.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>

namespace tavlo {

namespace {

// What the dialog's printer gets: the bytes themselves for a PDF file, else the painted pages.
bool printOnPicked(QPrinter& printer, const QByteArray& pdf)
{
    // Printing to a file can leave the printer name empty; the file then names the target in an
    // error.
    const QString name = printer.printerName().isEmpty() ? printer.outputFileName() : printer.printerName();
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        FileOps::real().writeFlushed(printer.outputFileName(), pdf);
        return true;
    }
    // A failed job is thrown and so fails the future, because an answer of false already means
    // that the user cancelled.
    if (!paintPdfOnPrinter(printer, pdf, name))
        throw PrintError(
            PrintError::Reason::refused, name, QStringLiteral("the printer did not finish the job"));
    return true;
}

// The system dialogs speak the program's language.
void followProgramLanguage(const L* l)
{
    ToolkitTranslation::use(l ? l->localeCode() : QStringLiteral("ar"));
}

} // namespace

WidgetPrintDialogs::WidgetPrintDialogs(ControlContext ctx)
    : _ctx(std::move(ctx))
{
}

QFuture<bool> WidgetPrintDialogs::printWithDialog(
    const QByteArray& pdf, const QString& jobName, const PdfPageFormat& format)
{
    if (!_ctx.shown() || !_ctx.host)
        return QtFuture::makeReadyFuture(false);
    // Done before the dialog is built, since texts looked up during construction would stay in the
    // former language.
    followProgramLanguage(_ctx.l);
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    // The format's sizes are in points: 595 by 842 is an upright A4 sheet. A roll sets no page
    // size here.
    if (!format.isRoll())
        printer->setPageSize(QPageSize(QSizeF(format.width, format.height), QPageSize::Point));
    auto* dialog = new QPrintDialog(printer.get(), _ctx.screen);
    dialog->setObjectName(QStringLiteral("printDialog"));
    // The dialog uses the printer until it is deleted.
    QObject::connect(dialog, &QObject::destroyed, [printer] {});

    // runDialog may already have closed and deleted the dialog when it returns, so the resizing
    // goes through a guarded pointer.
    QPointer<QPrintDialog> shown(dialog);
    QFuture<int> finished = runDialog<int>(
        *_ctx.host, dialog, [](int code) { return code; }, QDialog::Rejected);
    // The dialog fills in its printer's details once shown, in texts longer in some languages
    // than the size it was given: it grows to hold them whole.
    if (shown && shown->isVisible()) {
        shown->setMinimumSize(shown->minimumSize().expandedTo(shown->minimumSizeHint()));
        QSize size = shown->size().expandedTo(shown->sizeHint());
        if (const QScreen* screen = shown->screen())
            size = size.boundedTo(screen->availableGeometry().size());
        // The minimum is applied last and wins over the screen limit. A width of 500 with a hint
        // of 700, a screen of 640 and a minimum of 660 goes to 700, then 640, then 660.
        shown->resize(size.expandedTo(shown->minimumSize()));
    }
    return Flow(QCoreApplication::instance(), nullptr)
        .then([finished] { return finished; })
        .then([printer, pdf](int code) { return code == QDialog::Accepted && printOnPicked(*printer, pdf); })
        .startAnswering();
}

QFuture<std::optional<QString>> WidgetPrintDialogs::chooseSavePath(const QString& suggestedName)
{
    if (!_ctx.shown() || !_ctx.host)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    followProgramLanguage(_ctx.l);
    auto* dialog
        = newFileDialog(_ctx, QStringLiteral("saveDialog"), QFileDialog::AcceptSave, QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("PDF (*.pdf)"));
    // A name typed without an extension gets one: "report" becomes "report.pdf".
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->selectFile(suggestedName);
    return runFileDialog(*_ctx.host, dialog);
}

} // namespace tavlo
