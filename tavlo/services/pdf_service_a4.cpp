/*
 * Lays a receipt document out on A4 pages and delivers the PDF as bytes, as print jobs or through
 * the share path. Fonts are called for first, then the logo is fitted to a square, and only then
 * does _a4Document turn settings, document and logo into blocks and sections. a4AfterLogo carries
 * this chain for building and sharing, while printing passes the layout as a callback to
 * _outCopiesAfterLogo. Errors from the fonts or the layout reach the caller through the returned
 * future.
 */
#include "tavlo/services/pdf_service.h"

#include "tavlo/core/format.h"
#include "tavlo/db/failed_future.h"
#include "tavlo/services/pdf_fonts.h"
#include "tavlo/services/printing.h"
#include "tavlo/services/settings.h"

#include <QPromise>

#include <algorithm>
#include <array>
#include <type_traits>

namespace tavlo {

namespace {

// Serves both as the largest side asked of fittedLogo and as the side of the logo box in the head,
// so the two have to change together.
constexpr double a4LogoSide = 70.0;
const QColor a4RuleColor(117, 117, 117);
const QColor a4HeadingFill(224, 224, 224);

pdf::TextStyle a4Sized(double points, bool bold = false)
{
    pdf::TextStyle style;
    style.size = points;
    style.bold = bold;
    return style;
}

// The line table's columns in their order of the page, left to right, before any reversal.
const std::array<QString, 6>& a4ColumnKeys()
{
    // The same keys select the stored switch and width in _a4Columns, the caption in a4Caption and
    // the text in cell. A key added here but not to the last two would print a column with an
    // empty heading and empty cells.
    static const std::array<QString, 6> keys { QStringLiteral("name"), QStringLiteral("unit"),
        QStringLiteral("qty"), QStringLiteral("price"), QStringLiteral("dis"), QStringLiteral("total") };
    return keys;
}

QString a4Caption(const ReceiptLabels& labels, const QString& key)
{
    if (key == u"name")
        return labels.item;
    if (key == u"unit")
        return labels.unit;
    if (key == u"qty")
        return labels.qty;
    if (key == u"price")
        return labels.price;
    if (key == u"dis")
        return labels.discount;
    if (key == u"total")
        return labels.total;
    return {};
}

// Lays the document out once the logo is known and hands the result on; the steps hold a copy of
// the service, which may be gone by then.
template <typename T>
QFuture<T> a4AfterLogo(const PdfService& service, std::function<QFuture<T>(const PdfService::RollLogo&)> next)
{
    // Calling fonts() before the logo is asked for turns a font failure into a failed future at
    // once, and no layout is started.
    try {
        PdfService::fonts();
    } catch (...) {
        return db::failedFuture<T>(std::current_exception());
    }
    auto out = std::make_shared<QPromise<T>>();
    out->start();
    QFuture<T> future = out->future();
    // The step takes the future itself and not its value, so it also runs when the logo failed;
    // result() then rethrows inside the try below.
    service.fittedLogo(a4LogoSide).then([next, out](QFuture<PdfService::RollLogo> logo) {
        auto fail = [out](std::exception_ptr error) {
            out->setException(error);
            out->finish();
        };
        QFuture<T> step;
        try {
            // The layout runs inside next, so its exceptions are caught here too. Otherwise the
            // promise would be dropped unfinished and the caller would see a cancelled future
            // without the reason.
            step = next(logo.result());
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        step.then([out, fail](QFuture<T> done) {
            try {
                // A void future has no value to pass on; waitForFinished() is called for its
                // rethrow of a stored exception. For other types result() does both.
                if constexpr (std::is_void_v<T>)
                    done.waitForFinished();
                else
                    out->addResult(done.result());
            } catch (...) {
                fail(std::current_exception());
                return;
            }
            out->finish();
        });
    });
    return future;
}

} // namespace

pdf::BlockPtr PdfService::kv(const QString& label, const QString& value, bool rtl, bool bold)
{
    // The value is bold in both cases. The flag adds weight to the label and lifts both texts from
    // 11 to 13, which sets the net line apart in the totals box.
    const pdf::TextStyle labelStyle = bold ? a4Sized(13.0, true) : a4Sized(11.0);
    const pdf::TextStyle valueStyle = a4Sized(bold ? 13.0 : 11.0, true);
    // The label sits at the start side at its own width whatever its direction, so that an
    // Arabic label in a left-to-right document does not drift towards the value. A long amount
    // moves under the label rather than break a word of it.
    return pdf::beside(pdf::column({ _mixed(label, rtl, labelStyle) }, pdf::Cross::Start),
        _mixed(value, rtl, valueStyle), 0.0, pdf::Cross::Center);
}

QString PdfService::cell(const ReceiptLine& line, const QString& key)
{
    if (key == u"name")
        return line.name();
    if (key == u"unit")
        return line.unit();
    if (key == u"qty")
        return line.qtyText();
    if (key == u"price")
        return Fmt::money(line.price());
    // A zero discount leaves its cell blank, while a zero price or total is still written as an
    // amount.
    if (key == u"dis")
        return line.discount() == 0.0 ? QString() : Fmt::money(line.discount());
    if (key == u"total")
        return Fmt::money(line.total());
    return {};
}

std::vector<PdfService::A4Column> PdfService::_a4Columns(const ReceiptLabels& labels, bool rtl) const
{
    // The heading and the rows in _a4Blocks both follow this one list, so a column switched off in
    // the settings is missing from both. Widths below 1 are raised to it: a stored 0 or -5 becomes
    // 1.0.
    std::vector<A4Column> columns;
    for (const QString& key : a4ColumnKeys()) {
        if (_settings.printColumn(key))
            columns.push_back({ key, a4Caption(labels, key), double(_settings.printColumnWidth(key)) });
    }
    // A stored width below the settings page's range must not make a column vanish or turn the
    // table inside out.
    for (A4Column& column : columns)
        column.width = std::max(column.width, 1.0);
    // The table takes its cells left to right, so a right-to-left page needs the list turned:
    // name, qty, total becomes total, qty, name, with the name at the right edge. Caption and
    // width move along because they are part of the same record.
    if (rtl)
        std::reverse(columns.begin(), columns.end());
    return columns;
}

QMarginsF PdfService::_a4Margins() const
{
    // The factor takes the setting from millimetres to the unit of the page format; one value
    // serves all four sides.
    const double side = _settings.a4Margin() * PdfPageFormat::mm;
    return QMarginsF(side, side, side, side);
}

std::vector<pdf::BlockPtr> PdfService::_a4Blocks(const ReceiptDoc& doc, bool rtl, const RollLogo& logo) const
{
    // Blocks are collected from top to bottom: head, note, line table, totals, footer. Parts
    // without content are skipped together with the gap that belongs to them.
    const ReceiptLabels& labels = doc.labels();
    const pdf::TextStyle base;
    std::vector<pdf::BlockPtr> blocks;
    auto add = [&blocks](pdf::BlockPtr block) { blocks.push_back(std::move(block)); };

    // Head: logo box, main column, side column, aligned at their tops from the start side.
    std::vector<pdf::BlockPtr> main;
    if (!doc.shop().isEmpty())
        main.push_back(free(doc.shop(), rtl, a4Sized(18.0, true)));
    const QStringList headerLines = doc.headerLines();
    for (const QString& line : headerLines)
        main.push_back(free(line, rtl, a4Sized(10.5)));
    if (!headerLines.isEmpty())
        main.push_back(pdf::gap(4.0));
    main.push_back(free(doc.title(), rtl, a4Sized(14.0)));

    std::vector<pdf::BlockPtr> side;
    side.push_back(free(labels.number + QStringLiteral(": ") + QString::number(doc.number()), rtl, base));
    side.push_back(free(labels.date + QStringLiteral(": ") + Fmt::dateTime(doc.date()), rtl, base));
    const pdf::TextStyle headStyle = base.bolded();
    // Label and value are two items and not one joined text, so each goes through _mixed on its
    // own and the gap of 4 between them is fixed.
    for (const ReceiptRow& head : doc.headRows()) {
        side.push_back(
            pdf::row({ pdf::RowItem::natural(_mixed(head.first + QLatin1Char(':'), rtl, headStyle)),
                         pdf::RowItem::fixed(pdf::space(4.0), 4.0),
                         pdf::RowItem::natural(_mixed(head.second, rtl, headStyle)) },
                pdf::Cross::Start));
    }
    if (!doc.party().isEmpty())
        side.push_back(free(doc.party(), rtl, base));

    std::vector<pdf::RowItem> head;
    // Empty bytes are how fittedLogo reports that there is no logo. The box and its gap of 12 are
    // then both left out, and the main column starts at the margin.
    if (!logo.bytes.isEmpty()) {
        head.push_back(pdf::RowItem::fixed(
            pdf::box(pdf::image(logo.bytes, logo.size),
                pdf::BoxSpec::sized(a4LogoSide, a4LogoSide).align(pdf::Cross::Center, pdf::Cross::Center)),
            a4LogoSide));
        head.push_back(pdf::RowItem::fixed(pdf::space(12.0), 12.0));
    }
    // The main column flexes into the width that the logo box, the gap and the side column leave
    // over; the side column keeps its natural width.
    head.push_back(pdf::RowItem::flex(pdf::column(std::move(main), pdf::Cross::Start)));
    head.push_back(pdf::RowItem::natural(pdf::column(std::move(side), pdf::Cross::End)));
    add(pdf::row(std::move(head), pdf::Cross::Start));

    if (!doc.noteLine().isEmpty()) {
        add(pdf::gap(8.0));
        add(_noteText(doc, rtl, base));
    }
    add(pdf::gap(14.0));

    // The line table; its heading is printed once, above the first line.
    const std::vector<A4Column> columns = _a4Columns(labels, rtl);
    pdf::TableSpec table;
    table.border = a4RuleColor;
    table.borderWidth = 0.5;
    table.padding = QMarginsF(4.0, 4.0, 4.0, 4.0);
    std::vector<pdf::BlockPtr> heading;
    // Widths, heading and cells are all filled from columns in the same order, so entry i of each
    // belongs to the same column.
    for (const A4Column& column : columns) {
        table.widths.push_back(column.width);
        heading.push_back(free(column.caption, rtl, base.bolded()));
    }
    table.heading = pdf::TableRow(std::move(heading), a4HeadingFill);
    table.rows.reserve(size_t(doc.lines().size()));
    for (const ReceiptLine& line : doc.lines()) {
        std::vector<pdf::BlockPtr> cells;
        cells.reserve(columns.size());
        for (const A4Column& column : columns)
            cells.push_back(free(cell(line, column.key), rtl, base));
        table.rows.emplace_back(std::move(cells));
    }
    add(pdf::table(std::move(table)));
    add(pdf::gap(12.0));

    // The totals box at the end side of the page.
    std::vector<pdf::BlockPtr> totals;
    // The subtotal is shown only when something stands between it and the net amount. With a tax
    // of 5 and no discount or delivery the box reads subtotal, tax, rule, net; with all three at
    // zero it starts with the rule.
    if (doc.discount() != 0.0 || doc.tax() != 0.0 || doc.delivery() != 0.0)
        totals.push_back(kv(labels.subtotal, Fmt::money(doc.subtotal()), rtl));
    if (doc.discount() != 0.0)
        totals.push_back(kv(labels.discount, Fmt::money(doc.discount()), rtl));
    if (doc.tax() != 0.0)
        totals.push_back(kv(labels.tax, Fmt::money(doc.tax()), rtl));
    if (doc.delivery() != 0.0)
        totals.push_back(kv(labels.delivery, Fmt::money(doc.delivery()), rtl));
    totals.push_back(pdf::rule(1.0, 16.0));
    totals.push_back(kv(labels.net + QLatin1Char(' ') + doc.currency(), Fmt::money(doc.total()), rtl, true));
    for (const ReceiptRow& extra : doc.extraRows())
        totals.push_back(kv(extra.first, extra.second, rtl));
    if (!doc.payText().isEmpty())
        totals.push_back(pdf::column({ free(doc.payText(), rtl, base) }, pdf::Cross::Start));
    // The box fixes the width at 240 so that amounts line up, and the outer column moves the box
    // to the end side.
    add(pdf::column(
        { pdf::box(pdf::column(std::move(totals)), pdf::BoxSpec::sized(240.0)) }, pdf::Cross::End));

    const QStringList footerLines = doc.footerLines();
    if (!footerLines.isEmpty())
        add(pdf::gap(24.0));
    for (const QString& line : footerLines)
        add(free(line, rtl, base, pdf::TextAlign::Center));
    return blocks;
}

pdf::PdfDocument PdfService::_a4Document(
    const ReceiptDoc& doc, bool rtl, int copies, const RollLogo& logo) const
{
    pdf::PdfDocument pdfDoc(fonts(), doc.title() + QLatin1Char(' ') + QString::number(doc.number()));
    pdf::PdfDocument::Section section;
    section.format = PdfPageFormat::a4();
    section.margins = _a4Margins();
    section.direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
    // The blocks are built once and the same section is added for each copy. A count of 0 or less
    // still gives one copy.
    section.blocks = _a4Blocks(doc, rtl, logo);
    for (int i = 0; i < std::max(copies, 1); ++i)
        pdfDoc.add(section);
    return pdfDoc;
}

QString PdfService::_shareName(const ReceiptDoc& doc)
{
    // A title of Invoice and the number 12 give Invoice-12.pdf; the print job of the same document
    // is named with a space, Invoice 12.
    return doc.title() + QLatin1Char('-') + QString::number(doc.number()) + QStringLiteral(".pdf");
}

QFuture<QByteArray> PdfService::build(const ReceiptDoc& doc, bool rtl, int copies) const
{
    // All copies go into one PDF. The layout is already done when makeReadyFuture wraps the bytes,
    // which only gives the step the future type that a4AfterLogo expects.
    return a4AfterLogo<QByteArray>(*this, [self = *this, doc, rtl, copies](const RollLogo& logo) {
        return QtFuture::makeReadyFuture(self._a4Document(doc, rtl, copies, logo).toPdf());
    });
}

QFuture<void> PdfService::printA4(const ReceiptDoc& doc, int copies, bool rtl) const
{
    const QString jobName = doc.title() + QLatin1Char(' ') + QString::number(doc.number());
    try {
        fonts();
    } catch (...) {
        return db::failedFuture<void>(std::current_exception());
    }
    // The callback must lay out n copies, not the copies argument: n is the full count for the
    // print dialog but 1 for a chosen printer, which gets the same bytes once per copy.
    return _outCopiesAfterLogo(
        fittedLogo(a4LogoSide),
        [self = *this, doc, rtl](
            const RollLogo& logo, int n) { return self._a4Document(doc, rtl, n, logo).toPdf(); },
        copies, jobName, PdfPageFormat::a4(), _settings.a4PrinterUrl(), _settings.a4PrinterName());
}

QFuture<void> PdfService::sharePdf(const ReceiptDoc& doc, bool rtl) const
{
    // Sharing hands over a single copy. Service, document and direction are captured by value, so
    // nothing refers to the caller's arguments once this method has returned.
    return a4AfterLogo<void>(*this, [self = *this, doc, rtl](const RollLogo& logo) {
        return self._share(self._a4Document(doc, rtl, 1, logo).toPdf(), _shareName(doc));
    });
}

} // namespace tavlo
