/*
 * Makes the test prints: a sample receipt and a margin ruler for the receipt roll, and a page for
 * the A4 printer. testRoll sends its receipt through printRoll, the path that takes a ReceiptDoc.
 * testA4 and marginTestRoll render their own document to bytes, turn an exception into a failed
 * future, and otherwise give the bytes to _out with the printer chosen in the settings.
 */
#include "tavlo/services/pdf_service.h"

#include "tavlo/core/format.h"
#include "tavlo/db/failed_future.h"
#include "tavlo/services/pdf_fonts.h"
#include "tavlo/services/printing.h"
#include "tavlo/services/settings.h"

#include <algorithm>
#include <cmath>

namespace tavlo {

namespace {

// A centred line of the test pages: right to left when it has Arabic.
pdf::BlockPtr testPageLine(const QString& text, bool bold, double size)
{
    return PdfService::free(text, false, pdf::TextStyle {}.sized(size).bolded(bold), pdf::TextAlign::Center);
}

pdf::BlockPtr testPageFill(double width, double height)
{
    // The box has no child, so its size must be given here; the black background is what gets
    // drawn.
    pdf::BoxSpec spec = pdf::BoxSpec::sized(width, height);
    spec.background = QColor(Qt::black);
    return pdf::box(nullptr, spec);
}

} // namespace

ReceiptDoc PdfService::_testReceipt(const QString& shopText, const QString& currency, const QDateTime& now)
{
    ReceiptDoc::Fields f;
    f.shop = shopText;
    f.title = QStringLiteral("TEST");
    f.number = 0;
    f.date = now;
    f.party = QStringLiteral("QUV Tavlo");
    // Digits, Latin and Arabic letters in one line show whether the three come out together. Its
    // amounts of 1 agree with the subtotal and total below.
    f.lines = { ReceiptLine(QStringLiteral("1234567890 ABC أبجد"), 1, 1, 1) };
    f.subtotal = 1;
    f.total = 1;
    f.currency = currency;
    f.labels.number = QStringLiteral("#");
    f.footer = { Fmt::dateTime(now) };
    return ReceiptDoc(std::move(f));
}

QFuture<void> PdfService::testRoll(const QString& shopText) const
{
    return printRoll(_testReceipt(shopText, _settings.currency(), QDateTime::currentDateTime()), 1, true);
}

pdf::PdfDocument PdfService::_a4TestDocument(const QString& text, const QDateTime& now) const
{
    std::vector<pdf::BlockPtr> lines { pdf::gap(40),
        testPageLine(QStringLiteral("QUV Tavlo - A4 TEST"), true, 22), pdf::gap(12) };
    // Text of nothing but spaces counts as empty and adds no line.
    if (const QString trimmed = text.trimmed(); !trimmed.isEmpty())
        lines.push_back(testPageLine(trimmed, false, 18));
    lines.push_back(pdf::gap(12));
    lines.push_back(testPageLine(Fmt::dateTime(now), false, 14));
    lines.push_back(pdf::gap(24));
    lines.push_back(testPageLine(QStringLiteral("1234567890 ABC أبجد هوز"), false, 14));
    lines.push_back(pdf::gap(24));
    lines.push_back(pdf::rule(1, 1));

    pdf::PdfDocument doc(fonts(), QStringLiteral("A4 test"));
    pdf::PdfDocument::Section section;
    section.format = PdfPageFormat::a4();
    section.margins = _a4Margins();
    section.blocks.push_back(pdf::column(std::move(lines)));
    doc.add(std::move(section));
    return doc;
}

QFuture<void> PdfService::testA4(const QString& text) const
{
    QByteArray bytes;
    try {
        bytes = _a4TestDocument(text, QDateTime::currentDateTime()).toPdf();
    } catch (...) {
        return db::failedFuture<void>(std::current_exception());
    }
    return _out(bytes, QStringLiteral("A4 test"), PdfPageFormat::a4(), _settings.a4PrinterUrl(),
        _settings.a4PrinterName());
}

pdf::PdfDocument PdfService::_marginTestDocument() const
{
    constexpr double mm = PdfPageFormat::mm;
    const PdfPageFormat format = _rollFormat();
    const QMarginsF roll = _rollMargin(format);
    const double width = format.width;
    // The division can land just under a whole number, such as 79.9999999999 for 80 mm, and floor
    // would then lose the last millimetre; the small addition prevents that.
    const int wholeMm = int(std::floor(width / mm + 1e-9));

    std::vector<pdf::CanvasItem> ruler;
    ruler.push_back({ testPageFill(width, 0.8), QPointF(0, 0), width });
    for (int i = 0; i <= wholeMm; ++i) {
        // A tick is 0.6 pt wide and placed by its left edge, so one at the full width is moved
        // back by 0.6 to stay on the page.
        const double x = std::min(i * mm, width - 0.6);
        const double length = i % 5 == 0 ? 6.0 : 3.0;
        ruler.push_back({ testPageFill(0.6, length), QPointF(x, 0), 0.6 });
    }
    // Each label stays on the paper: a 6 pt label starts no closer than 12 pt to the right edge.
    const auto mark = [&](int value, double millimetres, double top) {
        // The 4 pt shift to the left brings the label nearer to its tick; at 0 mm it would give
        // -4, which the clamp raises to 0.
        const double left = std::clamp(millimetres * mm - 4.0, 0.0, width - 12.0);
        ruler.push_back({ pdf::text(QString::number(value), pdf::TextStyle {}.sized(6), Qt::LeftToRight,
                              pdf::TextAlign::Left),
            QPointF(left, top), std::nullopt });
    };
    // Two rows of labels: the upper counts from the left edge, the lower gives what remains of the
    // whole millimetres. On an 80 mm page, d = 30 puts 30 above 50.
    for (int d = 0; d <= wholeMm; d += 10) {
        mark(d, d, 8.0);
        mark(wholeMm - d, d, 17.0);
    }

    const pdf::TextStyle ends = pdf::TextStyle {}.sized(12);
    // The frame has no width of its own. It is put inside the inset box, whose padding is the
    // roll's side margins, so its sides show where those margins fall.
    pdf::BoxSpec frame = pdf::BoxSpec::sized(std::nullopt, 28);
    frame.border = QColor(Qt::black);
    frame.borderWidth = 1;
    frame.align(pdf::Cross::Stretch, pdf::Cross::Center);
    pdf::BoxSpec inset;
    inset.padding = QMarginsF(roll.left(), 0, roll.right(), 0);

    const QString dotsLine = QString::number(_settings.thermalDots()) + QStringLiteral(" dots   L ")
        + Fmt::qty(_settings.printMarginL()) + QStringLiteral("   R ") + Fmt::qty(_settings.printMarginR())
        + QStringLiteral(" mm");
    // The canvas is 30 pt high because the lower labels start at 17 pt and are 6 pt in size. In
    // the row below it, the flexible space pushes the two end marks apart to the edges.
    std::vector<pdf::BlockPtr> blocks {
        testPageLine(QStringLiteral("MARGIN TEST"), true, 12),
        testPageLine(dotsLine, false, 7),
        pdf::gap(4),
        pdf::canvas(std::move(ruler), 30),
        pdf::row({ pdf::RowItem::natural(pdf::text(QStringLiteral("|<"), ends, Qt::LeftToRight)),
            pdf::RowItem::flex(pdf::space(0)),
            pdf::RowItem::natural(pdf::text(QStringLiteral(">|"), ends, Qt::LeftToRight)) }),
        pdf::box(pdf::box(testPageLine(QStringLiteral("QUV 0123456789"), true, 12), frame), inset),
        pdf::gap(4),
        testPageLine(QStringLiteral("Both zeros visible = nothing is cut"), false, 7),
    };

    pdf::PdfDocument doc(fonts(), QStringLiteral("Margin test"));
    pdf::PdfDocument::Section section;
    section.format = format;
    // The side margins are 0 because the ruler is as wide as the page; the roll's own side margins
    // come in through the inset box alone.
    section.margins = QMarginsF(0, roll.top(), 0, 2 * mm);
    section.blocks.push_back(pdf::column(std::move(blocks)));
    doc.add(std::move(section));
    return doc;
}

QFuture<void> PdfService::marginTestRoll() const
{
    QByteArray bytes;
    try {
        bytes = _marginTestDocument().toPdf();
    } catch (...) {
        return db::failedFuture<void>(std::current_exception());
    }
    // _rollFormat is asked again here, so the printer is given the format the document was laid
    // out with as long as the settings stay the same.
    return _out(bytes, QStringLiteral("Margin test"), _rollFormat(), _settings.receiptPrinterUrl(),
        _settings.receiptPrinterName());
}

} // namespace tavlo
