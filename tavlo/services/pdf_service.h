#pragma once

#include "tavlo/services/pdf_document.h"
#include "tavlo/services/pdf_layout.h"
#include "tavlo/services/pdf_page_format.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QMarginsF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavlo {

class PdfFonts;
class PrintService;
class ReceiptDoc;
class ReceiptLine;
struct ReceiptLabels;
struct ReportTable;
class Settings;

// Turns printable documents into PDF. A plain object over the settings, made for one use; the
// faces are kept process-wide. This part holds what every layout shares: the roll format and its
// margins, the faces, the rules that choose the direction of each text, and the output of the
// bytes to a printer or the print dialog through the print service.
class PdfService {
public:
    explicit PdfService(const Settings& settings, std::shared_ptr<PrintService> printer = {})
        : _settings(settings)
        , _printer(std::move(printer))
    {
    }

    // Loads the shop logo of `logoPath` and prepares its PDF picture, so that the first print does
    // not wait for it. Never fails: a failure is logged under "printer".
    static QFuture<void> warmLogo(const Settings& settings);

    // The receipt for the paper roll: one page per copy, each as tall as its content.
    QFuture<QByteArray> buildRoll(const ReceiptDoc& doc, bool rtl, int copies = 1) const;
    // The receipt on the receipt printer (or through the print dialog when none is chosen), as
    // the job "title number".
    QFuture<void> printRoll(const ReceiptDoc& doc, int copies = 1, bool rtl = true) const;
    // A label taking the room the value leaves, a 6 pt gap, and the bold value at its natural
    // width, aligned at their tops.
    static pdf::BlockPtr row(const QString& label, const QString& value, bool rtl, bool bold = false,
        std::optional<double> size = std::nullopt);

    // The logo as a document prints it: its PDF picture and printed size; no bytes without a logo.
    struct RollLogo {
        QByteArray bytes;
        QSizeF size;
    };
    // The logo of the settings fitted into a square of side `maxSide`; never fails: a logo that
    // cannot be had is left out.
    QFuture<RollLogo> fittedLogo(double maxSide) const;

    // The A4 invoice or voucher: one page flow per copy, each starting on a new page.
    QFuture<QByteArray> build(const ReceiptDoc& doc, bool rtl, int copies = 1) const;
    // The A4 layout on the A4 printer (or through the print dialog when none is chosen), as the
    // job "title number".
    QFuture<void> printA4(const ReceiptDoc& doc, int copies, bool rtl) const;
    // The A4 layout, one copy, handed to the platform's share of a file as "title-number.pdf". A
    // share the user cancelled is no error.
    QFuture<void> sharePdf(const ReceiptDoc& doc, bool rtl) const;
    // A totals line: the label at the start side, the bold value at the end side, centred
    // vertically; 13 pt bold when `bold`, else 11 pt.
    static pdf::BlockPtr kv(const QString& label, const QString& value, bool rtl, bool bold = false);
    // The text of the line table's column `key` for `line`; empty for an unknown key.
    static QString cell(const ReceiptLine& line, const QString& key);

    // One column of the A4 line table.
    struct A4Column {
        QString key;
        QString caption;
        double width = 0.0;
    };

    // A report table as one flowing A4 document: portrait below 8 columns, landscape from 8.
    QFuture<QByteArray> buildTable(const ReportTable& table, bool rtl) const;
    // One job named after the table's title on the A4 printer, or through the print dialog.
    QFuture<void> printTable(const ReportTable& table, bool rtl = true) const;
    // The same document handed to the platform's share of a file, named as the CSV export with
    // ".pdf" in place of ".csv".
    QFuture<void> shareTable(const ReportTable& table, bool rtl = true) const;
    // One table cell: numeric columns left to right and aligned at the page's end side of the
    // reading (right in a left-to-right document, left in a right-to-left one); others follow
    // the document and are aligned at its start side.
    static pdf::BlockPtr cell(const QString& text, bool numeric, bool rtl, bool bold = false);

    // Lays a document out with the given number of copies in it (each starting on a new page).
    using Builder = std::function<QByteArray(int copies)>;

    // Lays a document out with the logo and the given number of copies in it.
    using LogoBuilder = std::function<QByteArray(const RollLogo& logo, int copies)>;
    // "{width}x{height}" in whole points, "roll" for the height of a roll.
    static QString sizeText(const PdfPageFormat& format);

    // Test prints. The test receipt goes through `printRoll` (one copy, right to left) with
    // `shopText` as the shop; the A4 test page is the job "A4 test" on the A4 printer; the margin
    // ruler is the job "Margin test" on the receipt printer. Without a chosen printer each goes
    // to the print dialog.
    QFuture<void> testRoll(const QString& shopText) const;
    QFuture<void> testA4(const QString& text) const;
    QFuture<void> marginTestRoll() const;

    // The document faces, loaded once per process; throws AppError when an asset cannot be read.
    static const PdfFonts& fonts();

    static bool hasArabic(const QString& text);

    // One text block. In a right-to-left document it takes the page's direction when it has a
    // right-to-left letter; a text without one (a phone number, an e-mail, a tax number) keeps
    // its own order, set left to right from the page's start side. In a left-to-right document it
    // is right to left when it has Arabic.
    static pdf::BlockPtr free(const QString& text, bool rtl, const pdf::TextStyle& style = {},
        pdf::TextAlign align = pdf::TextAlign::Start);

private:
    const Settings& _settings;
    std::shared_ptr<PrintService> _printer;

private:
    // The blocks of one receipt, top to bottom.
    std::vector<pdf::BlockPtr> _rollBlocks(const ReceiptDoc& doc, bool rtl, const RollLogo& logo) const;
    // A4 portrait with `a4Margin` on all four sides.
    QMarginsF _a4Margins() const;
    std::vector<pdf::BlockPtr> _a4Blocks(const ReceiptDoc& doc, bool rtl, const RollLogo& logo) const;
    // "title-number.pdf".
    static QString _shareName(const ReceiptDoc& doc);
    // `_outCopies` once the logo is at hand, with the layout on a worker: the thread that asks (the
    // UI thread at the counter) never lays a document out, and the print dialog and the print
    // system are still reached from it. Asked from another thread, everything runs where the logo
    // arrives.
    QFuture<void> _outCopiesAfterLogo(QFuture<RollLogo> logo, LogoBuilder builder, int copies,
        const QString& jobName, const PdfPageFormat& format, const QString& printerUrl,
        const QString& printerName) const;
    // Hands the bytes to the platform's share of a file; a cancelled share is no error.
    QFuture<void> _share(const QByteArray& bytes, const QString& fileName) const;
    // A character of the Arabic block U+0600..U+06FF.
    static const QRegularExpression& _arabic();
    // An Arabic character, then groups of spaces, points, commas and hyphens followed by an
    // Arabic character: the words of one Arabic phrase.
    static const QRegularExpression& _arabicRun();

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // The logo of the settings fitted into a square of 0.6 x `printableWidth`.
    QFuture<RollLogo> _rollLogo(double printableWidth) const;
    pdf::PdfDocument _rollDocument(const ReceiptDoc& doc, bool rtl, int copies, const RollLogo& logo) const;
    // "qty [unit] × price [  −discount]".
    static QString _lineDetail(const ReceiptLine& line, bool unitColumn, bool discountColumn);
    // The shown columns in the order they stand from left to right on the page.
    std::vector<A4Column> _a4Columns(const ReceiptLabels& labels, bool rtl) const;
    pdf::PdfDocument _a4Document(const ReceiptDoc& doc, bool rtl, int copies, const RollLogo& logo) const;
    static PdfPageFormat _tableFormat(const ReportTable& table);
    // Throws AppError for a table without columns.
    pdf::PdfDocument _tableDocument(const ReportTable& table, bool rtl, const QDateTime& now) const;
    static QString _tableShareName(const QString& title, const QDate& today = QDate::currentDate());
    // Without a printer (`printerUrl` empty) one document holding all copies goes to the print
    // dialog; with one, a document of one copy is sent `copies` times, one job after the other,
    // named "job (i/n)" when there is more than one. A failed copy stops the ones after it.
    QFuture<void> _outCopies(const Builder& builder, int copies, const QString& jobName,
        const PdfPageFormat& format, const QString& printerUrl, const QString& printerName) const;
    // One job: the print dialog without a printer, else the printer directly. Logged under
    // "printer"; a failure, and a printer that did not take the job, is the future's error (a
    // cancelled dialog is none).
    QFuture<void> _out(const QByteArray& bytes, const QString& jobName, const PdfPageFormat& format,
        const QString& printerUrl, const QString& printerName) const;
    static ReceiptDoc _testReceipt(const QString& shopText, const QString& currency, const QDateTime& now);
    pdf::PdfDocument _a4TestDocument(const QString& text, const QDateTime& now) const;
    // The ruler over the full width of the roll and the box inside the margins.
    pdf::PdfDocument _marginTestDocument() const;
    // The 57 mm roll for paper below 80 mm, else the 80 mm roll.
    PdfPageFormat _rollFormat() const;
    // The page insets of a roll: the band the printer's head does not reach on each side, added
    // to the user's margins; 2 mm at the bottom.
    QMarginsF _rollMargin(const PdfPageFormat& format) const;
    // In a left-to-right document, a text of Arabic with Latin letters or digits becomes a flow of
    // pieces, each script in its own direction; anything else is `_free`.
    static pdf::BlockPtr _mixed(const QString& text, bool rtl, const pdf::TextStyle& style = {});
    // The note line; in a left-to-right document an Arabic note sits right to left behind its
    // caption.
    static pdf::BlockPtr _noteText(const ReceiptDoc& doc, bool rtl, const pdf::TextStyle& style = {});
};

} // namespace tavlo
