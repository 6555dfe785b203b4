#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tavlo {

// One row of a spreadsheet as the imports see it: the cells exactly as read (not trimmed), column 1
// first; a cell inside the list is never absent (an empty text instead).
struct SheetRow {
    // 1-based: the worksheet's row number for a workbook, the record number for CSV text.
    int number = 0;
    QStringList cells;

    friend bool operator==(const SheetRow&, const SheetRow&) = default;
};

// The neutral sheet every spreadsheet import starts from. Immutable once built.
struct SheetData {
    QString name; // the worksheet read; empty for CSV text and when nothing was read
    QList<SheetRow> rows; // only the non-blank rows, in file order
    QStringList otherSheets; // further visible, non-empty worksheets, in workbook order

    friend bool operator==(const SheetData&, const SheetData&) = default;
};

// A row is non-blank when one of its cells keeps characters after trimming white space.
inline bool isNonBlankRow(const QStringList& cells)
{
    for (const QString& cell : cells) {
        if (!QStringView(cell).trimmed().isEmpty())
            return true;
    }
    return false;
}

} // namespace tavlo
