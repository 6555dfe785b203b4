/*
 * Renders a ReportTable to PDF bytes, to be returned, printed or shared. _tableDocument builds one
 * section from title lines, a table block and a page footer, and throws when there are no columns.
 * buildTable, printTable and shareTable call it inside a try, so an exception comes back as a
 * failed future, and then pass the bytes on. The rendering is finished before they return.
 */
#include "tavlo/services/pdf_service.h"

#include "tavlo/core/app_error.h"
#include "tavlo/core/format.h"
#include "tavlo/db/failed_future.h"
#include "tavlo/services/pdf_fonts.h"
#include "tavlo/services/report_table.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/table_export.h"

#include <algorithm>
#include <cmath>

namespace tavlo {

namespace {

const QColor tableRuleColor(158, 158, 158);
const QColor tableHeadingFill(224, 224, 224);
const QColor tableZebraFill(245, 245, 245);
const QColor tableFooterFill(238, 238, 238);
const QColor tablePageFooterColor(97, 97, 97);
constexpr double tableCellSize = 8.5;
constexpr double tablePageFooterSize = 8.0;
// Between the body and the page footer.
constexpr double tablePageFooterGap = 6.0;

pdf::TextStyle tableSized(double points, bool bold = false)
{
    pdf::TextStyle style;
    style.size = points;
    style.bold = bold;
    return style;
}

// The texts of one row in the placed order: missing cells are empty, surplus ones are dropped.
std::vector<pdf::BlockPtr> tableRowCells(
    const QStringList& texts, const std::vector<int>& order, const QList<bool>& numeric, bool rtl, bool bold)
{
    // The numbers in order are source columns, so texts and numeric are both looked up by c and a
    // reversed row keeps its number flags on the right texts.
    std::vector<pdf::BlockPtr> cells;
    cells.reserve(order.size());
    for (const int c : order) {
        const QString text = c < texts.size() ? texts.at(c) : QString();
        cells.push_back(PdfService::cell(text, c < numeric.size() && numeric.at(c), rtl, bold));
    }
    return cells;
}

} // namespace

// A numeric cell is laid left to right whatever the table's direction, and is set against the edge
// opposite to the text: right in a left-to-right table, left in a right-to-left one.
pdf::BlockPtr PdfService::cell(const QString& text, bool numeric, bool rtl, bool bold)
{
    const pdf::TextStyle style = tableSized(tableCellSize, bold);
    if (numeric)
        return pdf::text(text, style, Qt::LeftToRight, rtl ? pdf::TextAlign::Left : pdf::TextAlign::Right);
    return pdf::text(text, style, std::nullopt, rtl ? pdf::TextAlign::Right : pdf::TextAlign::Left);
}

PdfPageFormat PdfService::_tableFormat(const ReportTable& table)
{
    // Seven columns still go upright, eight turn the page to landscape. printTable asks again, so
    // the answer must depend on the table alone to match the section.
    return table.headers.size() < 8 ? PdfPageFormat::a4() : PdfPageFormat::a4Landscape();
}

pdf::PdfDocument PdfService::_tableDocument(const ReportTable& table, bool rtl, const QDateTime& now) const
{
    const int count = int(table.headers.size());
    if (count == 0)
        throw AppError(QStringLiteral("the table has no columns"));

    std::vector<int> order(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c)
        order[size_t(c)] = c;
    // Three columns are placed as 2, 1, 0. Widths, heading, rows and footer are all read through
    // this order, which keeps them in line.
    if (rtl)
        std::reverse(order.begin(), order.end());

    pdf::TableSpec spec;
    spec.border = tableRuleColor;
    spec.borderWidth = 0.4;
    spec.padding = QMarginsF(3.0, 2.0, 3.0, 2.0);
    spec.repeatHeading = true;
    for (const int c : order) {
        // A width that is missing, not a number or not above 0 counts as one share.
        const double w = c < table.widths.size() ? table.widths.at(c) : 1.0;
        // Widths {2, 0} with three columns give the shares 2, 1 and 1. Infinity would pass w > 0,
        // hence isfinite.
        spec.widths.push_back(std::isfinite(w) && w > 0 ? w : 1.0);
    }
    spec.heading
        = pdf::TableRow(tableRowCells(table.headers, order, table.numeric, rtl, true), tableHeadingFill);
    spec.rows.reserve(size_t(table.rows.size()) + 1);
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        std::optional<QColor> fill;
        // r counts from 0, so the second and fourth rows are tinted; the footer row has its own
        // fill.
        if (r % 2 == 1)
            fill = tableZebraFill;
        spec.rows.emplace_back(tableRowCells(table.rows.at(r), order, table.numeric, rtl, false), fill);
    }
    if (table.footer)
        spec.rows.emplace_back(
            tableRowCells(*table.footer, order, table.numeric, rtl, true), tableFooterFill);

    pdf::PdfDocument::Section section;
    section.format = _tableFormat(table);
    // The setting is in millimetres, the page in points: 10 becomes about 28.3.
    const double side = _settings.a4Margin() * PdfPageFormat::mm;
    section.margins = QMarginsF(side, side, side, side);
    section.direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
    const QString shop = _settings.shopName();
    if (!shop.isEmpty())
        section.blocks.push_back(free(shop, rtl, tableSized(15.0, true)));
    section.blocks.push_back(free(table.title, rtl, tableSized(13.0, true)));
    if (!table.subtitle.isEmpty())
        section.blocks.push_back(free(table.subtitle, rtl, tableSized(10.0)));
    section.blocks.push_back(pdf::gap(8.0));
    section.blocks.push_back(pdf::table(std::move(spec)));

    const QString stamp = Fmt::dateTime(now);
    // The section keeps this function after _tableDocument has returned, so stamp is captured by
    // value. Formatted once, the time is the same on each page.
    section.footer = [stamp](int page, int pageCount) {
        const pdf::TextStyle style = tableSized(tablePageFooterSize).coloured(tablePageFooterColor);
        const QString pages = QString::number(page) + QStringLiteral(" / ") + QString::number(pageCount);
        return pdf::row({ pdf::RowItem::flex(
                              pdf::column({ pdf::text(stamp, style, Qt::LeftToRight) }, pdf::Cross::Start)),
                            pdf::RowItem::natural(pdf::text(pages, style, Qt::LeftToRight)) },
            pdf::Cross::Start);
    };
    section.footerGap = tablePageFooterGap;

    pdf::PdfDocument doc(fonts(), table.title);
    doc.add(std::move(section));
    return doc;
}

QString PdfService::_tableShareName(const QString& title, const QDate& today)
{
    return TableExport::fileName(title, today).remove(QStringLiteral(".csv")) + QStringLiteral(".pdf");
}

QFuture<QByteArray> PdfService::buildTable(const ReportTable& table, bool rtl) const
{
    try {
        // Asked for before the layout, as _tableDocument takes the fonts only at its end; if this
        // throws, no block has been built.
        fonts();
        return QtFuture::makeReadyFuture(_tableDocument(table, rtl, QDateTime::currentDateTime()).toPdf());
    } catch (...) {
        return db::failedFuture<QByteArray>(std::current_exception());
    }
}

QFuture<void> PdfService::printTable(const ReportTable& table, bool rtl) const
{
    QByteArray bytes;
    try {
        fonts();
        bytes = _tableDocument(table, rtl, QDateTime::currentDateTime()).toPdf();
    } catch (...) {
        return db::failedFuture<void>(std::current_exception());
    }
    // Outside the try, since _out reports through its own future.
    return _out(bytes, table.title, _tableFormat(table), _settings.a4PrinterUrl(), _settings.a4PrinterName());
}

QFuture<void> PdfService::shareTable(const ReportTable& table, bool rtl) const
{
    QByteArray bytes;
    try {
        fonts();
        bytes = _tableDocument(table, rtl, QDateTime::currentDateTime()).toPdf();
    } catch (...) {
        return db::failedFuture<void>(std::current_exception());
    }
    return _share(bytes, _tableShareName(table.title));
}

} // namespace tavlo
