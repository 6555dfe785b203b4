#pragma once

#include "tavlo/db/item_view.h"
#include "tavlo/services/count_file_error.h"
#include "tavlo/services/count_import_plan.h"
#include "tavlo/services/sheet_data.h"
#include "tavlo/services/sheet_limits.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace tavlo {

// The first step of every spreadsheet import: the picked file's bytes become one SheetData.
class CountImport {
public:
    CountImport() = delete;

    // read() on a background worker of its own. A CountFileException, like any other error of the
    // worker, reaches the caller through the future with its type intact.
    static QFuture<SheetData> load(QByteArray bytes);

    // Chooses the reader by the leading bytes: D0 CF 11 E0 (8 bytes or more) is an old or
    // encrypted workbook (legacyExcel), "PK" a workbook (format errors become damaged), anything
    // else CSV text (a U+0000 in it is damaged). A file beyond SheetLimits is tooLarge.
    static SheetData read(const QByteArray& bytes, const SheetLimits& limits = {});
    // As read, handing the rows to `take` one by one, in order, the sheet's name and its other
    // sheets left out; `take` may move a row's cells away. The rows of CSV text are handed on as
    // they are read, so a big file's rows are never all held at once (a workbook's are read first).
    // Before the first row, `sized` (when given) learns how many rows there can be at most.
    static void readRows(QByteArray bytes, const SheetLimits& limits,
        const std::function<void(SheetRow&)>& take, const std::function<void(qsizetype)>& sized = {});

    // Codes and quantities as spreadsheets hand them over: direction marks, no-break spaces,
    // Eastern digits, a leading ' or = that forces text. Pure functions.
    //
    // Marks become blanks, the text is trimmed, Eastern digits become Western, a leading run of
    // ' and = goes, and the rest is trimmed again. Case and inner blanks stay.
    static QString cleanCode(QStringView text);
    // A number, or none. A comma is only ever a thousands separator (1,234.5; never 12,5);
    // Arabic decimal and thousands marks are understood; infinite or NaN results give none.
    static std::optional<double> quantity(QStringView text);
    // The key under which codes that a spreadsheet may have reshaped meet: lower case, "123.00"
    // as "123", and digits-only codes without their leading zeros ("000" as "0").
    static QString looseCode(QStringView cleanCode);

    // One line per item found, with every accepted quantity in file order, and the rows skipped
    // with their reasons. Codes are looked up among `items` only. Writes nothing.
    static CountImportPlan plan(const QList<SheetRow>& rows, const db::ItemViews& items);

private:
    static QString _westernDigits(QStringView text);
    // Whether `c` is removed (quantities) or blanked (codes) as an invisible mark.
    static bool _isMark(QChar c);
};

} // namespace tavlo
