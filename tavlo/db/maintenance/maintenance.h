#pragma once

// The statements of the data check and its repairs. The reads hand over the tested values as
// stored, with their storage class, so that the rules (tavlo/services/maintenance.h) can tell a
// number from a text that looks like one; they never write. The repairs change one row each and
// return the number of rows they actually changed: a value already as wanted counts 0. An
// identifying column (id, GUID, type, number) holding NULL fails the read with AppError.
#include "tavlo/db/db_context.h"
#include "tavlo/db/maintenance/maintenance_rows.h"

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

// The first value of each row of "PRAGMA quick_check", as text.
QStringList quickCheck(DbContext& c);

// In MID order.
std::vector<ItemRow> items(DbContext& c);
QSet<qint64> liveUnitIds(DbContext& c);

std::vector<LineRow> suspiciousLines(DbContext& c);

std::unordered_map<QString, LineSums> lineSums(DbContext& c);
QSet<qint64> livePartyIds(DbContext& c);
// The ids of the live main currencies (one in a sound file).
QSet<qint64> mainCurrencyIds(DbContext& c);

// The live invoices of the table in IID order, one at a time.
void eachInvoice(DbContext& c, MntInvoiceTable table, const std::function<void(const InvoiceRow&)>& fn);

// The live vouchers in PID order, one at a time.
void eachVoucher(DbContext& c, const std::function<void(const VoucherRow&)>& fn);

// Picture rows holding a text longer than bigLimit characters in Image or Image2 to Image5.
qint64 bigPictureCount(DbContext& c, qint64 bigLimit);
std::vector<qint64> bigPictureIds(DbContext& c, qint64 bigLimit);
// The five picture texts of a row (Image first); none when the row is gone.
std::optional<PictureTexts> pictureRow(DbContext& c, qint64 id);
// Image keeps its old text where none is given; the other four are written as given.
int writePictureRow(DbContext& c, qint64 id, const PictureTexts& texts);

// ---- Repairs, each one statement on one row, run inside the caller's transaction. A value that
// is sound by now (mended by hand since the check) is left alone and counts 0.
// The item's stored names and code, deleted or not; none when it has no row.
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
