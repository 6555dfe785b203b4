#pragma once

// The statements of the data check and its repairs. The reads hand over the tested values as
// stored, with their storage class, so that the rules (tavlo/services/maintenance.h) can tell a
// number from a text that looks like one; they never write. The repairs change one row each and
// return the number of rows they actually changed: a value already as wanted counts 0. An
// identifying column (id, GUID, type, number) holding NULL fails the read with AppError.
#include "tavlo/db/db_context.h"
#include "tavlo/db/maintenance/maintenance_types.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tavlo::db::maintenance {

// The storage class of a cell, as SQLite's typeof names it.
enum class Storage { null, integer, real, text, blob };

// A tested cell. A blob holds the text "x'" + the hex of its first 16 bytes + "'" (a blob's bytes
// are no text to show).
struct Cell {
    SqlValue value;
    Storage storage = Storage::null;
};

// The first value of each row of "PRAGMA quick_check", as text.
QStringList quickCheck(DbContext& c);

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
// In MID order.
std::vector<ItemRow> items(DbContext& c);
QSet<qint64> liveUnitIds(DbContext& c);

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
std::vector<LineRow> suspiciousLines(DbContext& c);

// Per GUID_Mat over the live lines: the sum of Quant x Price - Dis and of TaxTotal.
struct LineSums {
    double net = 0;
    double tax = 0;
};
std::unordered_map<QString, LineSums> lineSums(DbContext& c);
QSet<qint64> livePartyIds(DbContext& c);
// The ids of the live main currencies (one in a sound file).
QSet<qint64> mainCurrencyIds(DbContext& c);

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
// The live invoices of the table in IID order, one at a time.
void eachInvoice(DbContext& c, MntInvoiceTable table, const std::function<void(const InvoiceRow&)>& fn);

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
// The live vouchers in PID order, one at a time.
void eachVoucher(DbContext& c, const std::function<void(const VoucherRow&)>& fn);

// Picture rows holding a text longer than bigLimit characters in Image or Image2 to Image5.
qint64 bigPictureCount(DbContext& c, qint64 bigLimit);
std::vector<qint64> bigPictureIds(DbContext& c, qint64 bigLimit);
// The five picture texts of a row (Image first); none when the row is gone.
using PictureTexts = std::array<std::optional<QString>, 5>;
std::optional<PictureTexts> pictureRow(DbContext& c, qint64 id);
// Image keeps its old text where none is given; the other four are written as given.
int writePictureRow(DbContext& c, qint64 id, const PictureTexts& texts);

// ---- Repairs, each one statement on one row, run inside the caller's transaction. A value that
// is sound by now (mended by hand since the check) is left alone and counts 0.
// The item's stored names and code, deleted or not; none when it has no row.
struct ItemTexts {
    QString aNa;
    QString eNa;
    QString code;
};
std::optional<ItemTexts> itemTexts(DbContext& c, qint64 mid);
int writeItemNames(DbContext& c, qint64 mid, const QString& aNa, const QString& eNa, const QDateTime& now);
// Whether another live item already has exactly that code.
bool codeTaken(DbContext& c, const QString& code, qint64 mid);
int writeItemCode(DbContext& c, qint64 mid, const QString& code, const QDateTime& now);
// The item's price row is made when it has none, with the other prices at 0. Writes only a price
// that is not a finite number.
int writePrice(DbContext& c, qint64 mid, MntPriceColumn column, double value);
int writeOpeningQuantity(DbContext& c, qint64 mid, double value);
// Unit 2 or 3: its id to NULL and its factor to 0.
int dropUnit(DbContext& c, qint64 mid, int unit);
int resetScaleDigits(DbContext& c, qint64 mid);
int deleteLine(DbContext& c, qint64 vid);
int writeInvoiceLTotal(DbContext& c, MntInvoiceTable table, const QString& guid, double value);
// Rate 1 and LTotal = Total, in whichever invoice table holds the GUID.
int resetInvoiceRate(DbContext& c, const QString& guid);
int writeVoucherLTotal(DbContext& c, const QString& guid, double value);
// Names every table a repair may write, for the notice after the commit.
void markRepaired(DbContext& c);

} // namespace tavlo::db::maintenance
