/*
 * Lays a receipt document out as one narrow column for roll paper and returns the PDF or prints
 * it. buildRoll and printRoll both work out format and margins, call for the fonts, have the logo
 * fitted to the printable width and leave the rest to _rollDocument, whose blocks come from
 * _rollBlocks. There is no line table: each line is its name and, below it, a row with quantity
 * and price against the total.
 */
#include "tavlo/services/pdf_service.h"

#include "tavlo/core/format.h"
#include "tavlo/db/failed_future.h"
#include "tavlo/services/pdf_fonts.h"
#include "tavlo/services/printing.h"
#include "tavlo/services/settings.h"

#include <QPromise>

namespace tavlo {

namespace {

// A black rule 1 pt thick in the middle of a band 16 pt high.
pdf::BlockPtr rollDivider()
{
    return pdf::rule(1.0, 16.0);
}

pdf::TextStyle rollSized(double points, bool bold = false)
{
    pdf::TextStyle style;
    style.size = points;
    style.bold = bold;
    return style;
}

} // namespace

pdf::BlockPtr PdfService::row(
    const QString& label, const QString& value, bool rtl, bool bold, std::optional<double> size)
{
    // Without a size the base size applies. The value is bold in any case; the flag decides only
    // the weight of the label.
    const pdf::TextStyle labelStyle = rollSized(size.value_or(pdf::TextStyle::baseSize), bold);
    const pdf::TextStyle valueStyle = labelStyle.bolded();
    pdf::BlockPtr caption;
    // On a right-to-left page a label without Arabic is set left to right to keep its own order,
    // yet aligned right so that it stays at the start side. An Arabic label on a left-to-right
    // page is the opposite case and goes through _mixed.
    if (rtl) {
        caption = hasArabic(label) ? pdf::text(label, labelStyle)
                                   : pdf::text(label, labelStyle, Qt::LeftToRight, pdf::TextAlign::Right);
    } else {
        caption = hasArabic(label) ? _mixed(label, rtl, labelStyle) : pdf::text(label, labelStyle);
    }
    // A word of the label never breaks: a value too wide to leave room for it goes under it.
    return pdf::beside(caption, _mixed(value, rtl, valueStyle), 6.0);
}

QString PdfService::_lineDetail(const ReceiptLine& line, bool unitColumn, bool discountColumn)
{
    // Quantity 2, unit kg, price P and discount D give "2 kg × P  −D". With both columns switched
    // off the same line reads "2 × P". An empty unit or a zero discount is left out even when its
    // column is on.
    QString detail = line.qtyText();
    if (unitColumn && !line.unit().isEmpty())
        detail += QLatin1Char(' ') + line.unit();
    detail += QStringLiteral(" \u00D7 ") + Fmt::money(line.price());
    if (discountColumn && line.discount() != 0.0)
        detail += QStringLiteral("  \u2212") + Fmt::money(line.discount());
    return detail;
}

std::vector<pdf::BlockPtr> PdfService::_rollBlocks(
    const ReceiptDoc& doc, bool rtl, const RollLogo& logo) const
{
    // Only these two column switches count on a roll; name, quantity, price and total are printed
    // whatever the settings say about their columns.
    const bool unitColumn = _settings.printColumn(QStringLiteral("unit"));
    const bool discountColumn = _settings.printColumn(QStringLiteral("dis"));
    // Narrow paper gets smaller detail rows: a width of 58 uses 8.5, while exactly 80 already uses
    // 10.5.
    const double detailSize = _settings.paperWidth() < 80 ? 8.5 : 10.5;
    const pdf::TextStyle base;
    const pdf::TextStyle small = rollSized(10.0);
    const ReceiptLabels& labels = doc.labels();

    std::vector<pdf::BlockPtr> blocks;
    auto add = [&blocks](pdf::BlockPtr block) { blocks.push_back(std::move(block)); };

    // Empty bytes stand for no logo, and the gap below it goes too.
    if (!logo.bytes.isEmpty()) {
        add(pdf::column({ pdf::image(logo.bytes, logo.size) }, pdf::Cross::Center));
        add(pdf::gap(3.0));
    }
    if (!doc.shop().isEmpty())
        add(free(doc.shop(), rtl, rollSized(13.0, true), pdf::TextAlign::Center));
    const QStringList headerLines = doc.headerLines();
    for (const QString& line : headerLines)
        add(free(line, rtl, small, pdf::TextAlign::Center));
    if (!headerLines.isEmpty())
        add(pdf::gap(2.0));
    add(free(doc.title(), rtl, rollSized(11.0), pdf::TextAlign::Center));
    // The date is digits only; set left to right it keeps its order on a right-to-left page.
    add(pdf::beside(free(labels.number + QStringLiteral(": ") + QString::number(doc.number()), rtl, small),
        pdf::text(Fmt::dateTime(doc.date()), small, Qt::LeftToRight), 6.0));
    for (const ReceiptRow& head : doc.headRows())
        add(row(head.first, head.second, rtl, true, 10.0));
    if (!doc.party().isEmpty())
        add(free(doc.party(), rtl, base));
    if (!doc.noteLine().isEmpty())
        add(_noteText(doc, rtl, small));
    add(rollDivider());

    for (const ReceiptLine& line : doc.lines()) {
        add(free(line.name(), rtl, base));
        add(row(
            _lineDetail(line, unitColumn, discountColumn), Fmt::money(line.total()), rtl, false, detailSize));
    }
    // Without lines the divider above is enough; a second one would follow it directly.
    if (!doc.lines().isEmpty())
        add(rollDivider());

    // The subtotal appears only if a discount, tax or delivery row follows it; otherwise the net
    // row comes next.
    if (doc.discount() != 0.0 || doc.tax() != 0.0 || doc.delivery() != 0.0)
        add(row(labels.subtotal, Fmt::money(doc.subtotal()), rtl));
    if (doc.discount() != 0.0)
        add(row(labels.discount, Fmt::money(doc.discount()), rtl));
    if (doc.tax() != 0.0)
        add(row(labels.tax, Fmt::money(doc.tax()), rtl));
    if (doc.delivery() != 0.0)
        add(row(labels.delivery, Fmt::money(doc.delivery()), rtl));
    // With an empty currency the joined label would end in a space, which trimmed() removes.
    add(row((labels.net + QLatin1Char(' ') + doc.currency()).trimmed(), Fmt::money(doc.total()), rtl, true));
    for (const ReceiptRow& extra : doc.extraRows())
        add(row(extra.first, extra.second, rtl));
    if (!doc.payText().isEmpty())
        add(free(doc.payText(), rtl, base));

    const QStringList footerLines = doc.footerLines();
    if (!footerLines.isEmpty())
        add(pdf::gap(6.0));
    for (const QString& line : footerLines)
        add(free(line, rtl, small, pdf::TextAlign::Center));
    return blocks;
}

pdf::PdfDocument PdfService::_rollDocument(
    const ReceiptDoc& doc, bool rtl, int copies, const RollLogo& logo) const
{
    pdf::PdfDocument pdfDoc(fonts(), doc.title() + QLatin1Char(' ') + QString::number(doc.number()));
    pdf::PdfDocument::Section section;
    // The logo arrives already fitted to a width that the callers took from the same _rollFormat
    // and _rollMargin. A change to the page made only here would leave the logo at the old scale.
    section.format = _rollFormat();
    section.margins = _rollMargin(section.format);
    section.direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
    section.blocks = _rollBlocks(doc, rtl, logo);
    // One set of blocks serves all copies, and a count below 1 still gives one.
    for (int i = 0; i < std::max(copies, 1); ++i)
        pdfDoc.add(section);
    return pdfDoc;
}

QFuture<QByteArray> PdfService::buildRoll(const ReceiptDoc& doc, bool rtl, int copies) const
{
    const PdfPageFormat format = _rollFormat();
    // The margins depend on the format, and both are needed before the logo is requested. A width
    // of 200 with 10 on each side leaves 180, so _rollLogo asks for a side of at most 108.
    const QMarginsF margins = _rollMargin(format);
    try {
        fonts();
    } catch (...) {
        return db::failedFuture<QByteArray>(std::current_exception());
    }
    auto out = std::make_shared<QPromise<QByteArray>>();
    out->start();
    QFuture<QByteArray> future = out->future();
    // The service may be gone when the logo is ready: the steps hold a copy of it.
    _rollLogo(format.width - margins.left() - margins.right())
        .then([self = *this, doc, rtl, copies, out](QFuture<RollLogo> logo) {
            // The logo's result, the layout and toPdf() share one try, so a failure in any of them
            // is stored in out. finish() follows in both cases, as the caller's future stays open
            // until then.
            try {
                out->addResult(self._rollDocument(doc, rtl, copies, logo.result()).toPdf());
            } catch (...) {
                out->setException(std::current_exception());
            }
            out->finish();
        });
    return future;
}

QFuture<void> PdfService::printRoll(const ReceiptDoc& doc, int copies, bool rtl) const
{
    const PdfPageFormat format = _rollFormat();
    const QMarginsF margins = _rollMargin(format);
    try {
        fonts();
    } catch (...) {
        return db::failedFuture<void>(std::current_exception());
    }
    const QString jobName = doc.title() + QLatin1Char(' ') + QString::number(doc.number());
    // The printer is read from the settings now, before the logo is ready. An empty URL leads to
    // the dialog with all copies in one document, and the callback is then asked for that full
    // count; with a URL it lays out one copy. The format goes along for the print service and the
    // log line.
    return _outCopiesAfterLogo(
        _rollLogo(format.width - margins.left() - margins.right()),
        [self = *this, doc, rtl](
            const RollLogo& logo, int n) { return self._rollDocument(doc, rtl, n, logo).toPdf(); },
        copies, jobName, format, _settings.receiptPrinterUrl(), _settings.receiptPrinterName());
}

} // namespace tavlo
