#pragma once

// The rows the data check's reads hand over: the tested values as stored, with their storage
// class, so that the rules (tavlo/services/maintenance.h) can tell a number from a text that looks
// like one.
#include "tavlo/db/db_fwd.h"
#include "tavlo/db/maintenance/maintenance_types.h"
#include "tavlo/db/sql_value.h"

#include <QString>

#include <array>
#include <optional>

namespace tavlo::db::maintenance {

// The storage class of a cell, as SQLite's typeof names it.
enum class Storage { null, integer, real, text, blob };

// A tested cell. A blob holds the text "x'" + the hex of its first 16 bytes + "'" (a blob's bytes
// are no text to show).
struct Cell {
    SqlValue value;
    Storage storage = Storage::null;
};

// A live item with its price row (absent: every price cell is NULL).
struct ItemRow {
    qint64 mid = 0;
    SqlValue aNa;
    SqlValue eNa;
    SqlValue code;
    Cell fBalance;
    SqlValue uid2;
    Cell cu2;
    SqlValue uid3;
    Cell cu3;
    qint64 scaleItem = 0;
    Cell scaleDigits;
    std::array<Cell, 5> prices; // in the order of kMntPriceColumns
};

// A live stock line that is suspicious: no live head, no item row at all, a tested value that is
// not a clean number, or a quantity of 0 or less or above 10000000.
struct LineRow {
    qint64 vid = 0;
    QString guidMat;
    int iType = 0;
    qint64 mid = 0;
    SqlValue ord;
    std::array<Cell, 4> values; // Quant, Price, Dis, Price1
    bool itemExists = false; // any tblMats row, deleted or not
    std::optional<int> headType; // of the first live head: sale, purchase, settlement (120), transfer (31)
    qint64 headNumber = 0;
};

inline const std::array<QString, 4> kLineValueColumns
    = { QStringLiteral("Quant"), QStringLiteral("Price"), QStringLiteral("Dis"), QStringLiteral("Price1") };

// Per GUID_Mat over the live lines: the sum of Quant x Price - Dis and of TaxTotal.
struct LineSums {
    double net = 0;
    double tax = 0;
};

struct InvoiceRow {
    QString guid;
    int iType = 0;
    qint64 iNum = 0;
    Cell iDate;
    SqlValue csId;
    int howBill = 0;
    SqlValue cid;
    Cell rate;
    Cell dis;
    Cell totDelivery;
    Cell total;
    Cell lTotal;
    SqlValue przWithTax;
};

struct VoucherRow {
    QString guid;
    int pType = 0;
    qint64 pNum = 0;
    Cell pDate;
    SqlValue csId;
    SqlValue expId;
    Cell total;
    Cell rate;
    Cell lTotal;
};

using PictureTexts = MntPictureTexts;

// The item's stored names and code, deleted or not; none when it has no row.
struct ItemTexts {
    QString aNa;
    QString eNa;
    QString code;
};

} // namespace tavlo::db::maintenance
