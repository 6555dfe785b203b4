#pragma once

#include "tavlo/services/grid_col.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tavlo {

// A table ready for export, texts only: what the A4 layout prints and the CSV file holds.
// `headers`, `widths`, `numeric` and every row have one entry per column. A table a page builds
// itself gives the same list for `rows` and `csvRows` and no footers.
struct ReportTable {
    QString title;
    // Period and filters; may be empty.
    QString subtitle;
    QStringList headers;
    // Relative widths: the page is divided in these proportions.
    QList<double> widths;
    QList<bool> numeric;
    QList<QStringList> rows;
    QList<QStringList> csvRows;
    std::optional<QStringList> footer;
    std::optional<QStringList> csvFooter;
};

// The export of the rows a grid shows, in the order given (the user's sort and folded groups do
// not apply). A numeric footer loses its "," groups in the CSV footer.
template <typename T>
ReportTable reportTable(const QString& title, const QString& subtitle, const std::vector<GridCol<T>>& columns,
    const std::vector<T>& rows)
{
    ReportTable table;
    table.title = title;
    table.subtitle = subtitle;
    bool anyFooter = false;
    for (const GridCol<T>& column : columns) {
        table.headers.append(column.title);
        table.widths.append(column.width);
        table.numeric.append(column.numeric);
        anyFooter = anyFooter || bool(column.footer);
    }
    table.rows.reserve(qsizetype(rows.size()));
    table.csvRows.reserve(qsizetype(rows.size()));
    for (const T& row : rows) {
        QStringList shown;
        QStringList csv;
        for (const GridCol<T>& column : columns) {
            shown.append(column.cellText(row));
            csv.append(column.csvText(row));
        }
        table.rows.append(std::move(shown));
        table.csvRows.append(std::move(csv));
    }
    if (anyFooter) {
        QStringList footer;
        QStringList csvFooter;
        for (const GridCol<T>& column : columns) {
            const QString text = column.footer ? column.footer(rows) : QString();
            footer.append(text);
            csvFooter.append(column.numeric ? QString(text).remove(u',') : text);
        }
        table.footer = std::move(footer);
        table.csvFooter = std::move(csvFooter);
    }
    return table;
}

} // namespace tavlo
