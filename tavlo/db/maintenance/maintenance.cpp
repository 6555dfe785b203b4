/*
 * Reads live items, stock lines, invoices and vouchers for a data check, with the raw value and
 * storage class of the cells under test, and makes the single repairs. A tested cell takes two
 * select columns, so each select list and the index numbers that read it must change together.
 * Several repairs repeat the fault in their WHERE clause, so a row mended since it was read is
 * left alone and adds nothing to the returned count. A NULL in a required column ends a read with
 * an AppError.
 */
#include "tavlo/db/maintenance/maintenance.h"

#include "tavlo/core/app_error.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/sql_cursor.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tavlo::db {

// The result is pasted into SQL as a column name, so it comes from fixed literals only. The switch
// has no default, which lets a compiler warn when a new enumerator is not handled; a value outside
// the enum reaches the throw.
QString mntPriceColumnName(MntPriceColumn column)
{
    switch (column) {
    case MntPriceColumn::price1:
        return QStringLiteral("Price1");
    case MntPriceColumn::price3:
        return QStringLiteral("Price3");
    case MntPriceColumn::price4:
        return QStringLiteral("Price4");
    case MntPriceColumn::priceU1:
        return QStringLiteral("PriceU1");
    case MntPriceColumn::priceU2:
        return QStringLiteral("PriceU2");
    }
    throw AppError(QStringLiteral("unknown price column"));
}

// Works like mntPriceColumnName, for table names that are pasted into statements.
QString mntInvoiceTableName(MntInvoiceTable table)
{
    switch (table) {
    case MntInvoiceTable::sale:
        return QStringLiteral("tblSaleInvoice");
    case MntInvoiceTable::purchase:
        return QStringLiteral("tblBayInvoice");
    }
    throw AppError(QStringLiteral("unknown invoice table"));
}

} // namespace tavlo::db

namespace tavlo::db::maintenance {

namespace {

const QString kMats = QStringLiteral("tblMats");
const QString kPrices = QStringLiteral("tblMatPrices");
const QString kMoves = QStringLiteral("tblMatMoves");
const QString kSales = QStringLiteral("tblSaleInvoice");
const QString kPurchases = QStringLiteral("tblBayInvoice");
const QString kVouchers = QStringLiteral("tblTakePayment");

// The two select columns of a tested cell: its value (a blob shown by its first bytes) and its
// storage class. `column` is always a literal of this file.
QString cellColumns(const QString& column)
{
    // A blob of the bytes 01 FF is shown as x'01FF', and a longer one is cut after 16 bytes. The
    // second column takes the type of the stored cell, so a blob still reports itself as a blob
    // although its value is now text.
    return QStringLiteral("CASE typeof(%1) WHEN 'blob' THEN 'x''' || hex(substr(%1, 1, 16)) || '''' "
                          "ELSE %1 END, typeof(%1)")
        .arg(column);
}

// SQLite's typeof gives one of five names, so what is left after the four tests is null.
Storage storageOf(std::string_view type)
{
    if (type == "integer")
        return Storage::integer;
    if (type == "real")
        return Storage::real;
    if (type == "text")
        return Storage::text;
    if (type == "blob")
        return Storage::blob;
    return Storage::null;
}

// The cell at `column` and its storage class at the next one.
Cell cellAt(const SqlCursor& r, int column)
{
    return { r.value(column), storageOf(r.utf8(column + 1)) };
}

[[noreturn]] void nullIdentifier(const char* what)
{
    throw AppError(QStringLiteral("The data check found NULL in %1").arg(QLatin1String(what)));
}

qint64 requiredInt(const SqlCursor& r, int column, const char* what)
{
    // An identifier that is missing stops the whole read, because a finding without it could not
    // be tied to a row.
    if (r.isNull(column))
        nullIdentifier(what);
    return r.integer(column);
}

QString requiredText(const SqlCursor& r, int column, const char* what)
{
    if (r.isNull(column))
        nullIdentifier(what);
    const std::string_view text = r.utf8(column);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Whether a live head of any stock document has the line's GUID_Mat.
const QString kLiveHeadOfLine = QStringLiteral(
    "(EXISTS (SELECT 1 FROM tblSaleInvoice s WHERE s.Guid = m.GUID_Mat AND s.IsDelete = 0) "
    "OR EXISTS (SELECT 1 FROM tblBayInvoice b WHERE b.Guid = m.GUID_Mat AND b.IsDelete = 0) "
    "OR EXISTS (SELECT 1 FROM tblMatSettlement t WHERE t.Guid = m.GUID_Mat AND t.IsDelete = 0) "
    "OR EXISTS (SELECT 1 FROM tblMatTransfer r WHERE r.Guid = m.GUID_Mat AND r.IsDelete = 0))");

// Whether the cell is a finite integer or real.
QString cleanNumber(const QString& column)
{
    // The upper bound is the largest finite double, so infinity fails, and so does a number stored
    // as text. For a NULL cell the type test is 0, which makes the whole AND 0 and not NULL;
    // callers rely on this when they put NOT before it.
    return QStringLiteral("(typeof(%1) IN ('integer', 'real') AND abs(%1) <= 1.7976931348623157e308)")
        .arg(column);
}

} // namespace

QStringList quickCheck(DbContext& c)
{
    QStringList texts;
    // A sound file gives the single row "ok"; otherwise each row describes a problem. The lines
    // are passed on uninterpreted.
    c.each(QStringLiteral("PRAGMA quick_check"), {}, [&](const SqlCursor& r) {
        const std::string_view text = r.utf8(0);
        texts << QString::fromUtf8(text.data(), qsizetype(text.size()));
    });
    return texts;
}

std::vector<ItemRow> items(DbContext& c)
{
    // Positions count select columns, not list entries: FBalance takes 4 and 5, UID2 is 6, CU2
    // takes 7 and 8, UID3 is 9, CU3 takes 10 and 11, ScaleItem is 12, ScaleDigits takes 13 and 14.
    // The prices start at 15.
    QStringList columns = { QStringLiteral("m.MID"), QStringLiteral("m.ANa"), QStringLiteral("m.ENa"),
        QStringLiteral("m.Code"), cellColumns(QStringLiteral("m.FBalance")), QStringLiteral("m.UID2"),
        cellColumns(QStringLiteral("m.CU2")), QStringLiteral("m.UID3"), cellColumns(QStringLiteral("m.CU3")),
        QStringLiteral("m.ScaleItem"), cellColumns(QStringLiteral("m.ScaleDigits")) };
    // The order of kMntPriceColumns is also the order of row.prices, since the reader below goes
    // by index.
    for (MntPriceColumn column : kMntPriceColumns)
        columns << cellColumns(QStringLiteral("p.") + mntPriceColumnName(column));
    std::vector<ItemRow> rows;
    // The LEFT JOIN keeps an item that has no price row; its price cells then arrive with storage
    // class null.
    c.each(QStringLiteral("SELECT %1 FROM tblMats m LEFT JOIN tblMatPrices p ON p.MID = m.MID "
                          "WHERE m.IsDelete = 0 ORDER BY m.MID")
               .arg(columns.join(QStringLiteral(", "))),
        {}, [&](const SqlCursor& r) {
            ItemRow row;
            row.mid = requiredInt(r, 0, "tblMats.MID");
            row.aNa = r.value(1);
            row.eNa = r.value(2);
            row.code = r.value(3);
            row.fBalance = cellAt(r, 4);
            row.uid2 = r.value(6);
            row.cu2 = cellAt(r, 7);
            row.uid3 = r.value(9);
            row.cu3 = cellAt(r, 10);
            row.scaleItem = requiredInt(r, 12, "tblMats.ScaleItem");
            row.scaleDigits = cellAt(r, 13);
            // Each price takes two columns, so prices[2] is read from 19 with its type at 20.
            for (size_t i = 0; i < row.prices.size(); ++i)
                row.prices[i] = cellAt(r, 15 + int(i) * 2);
            rows.push_back(std::move(row));
        });
    return rows;
}

QSet<qint64> liveUnitIds(DbContext& c)
{
    QSet<qint64> ids;
    c.each(QStringLiteral("SELECT UID FROM tblUnits WHERE IsDelete = 0"), {},
        [&](const SqlCursor& r) { ids.insert(requiredInt(r, 0, "tblUnits.UID")); });
    return ids;
}

namespace {

// Strings found by their bytes, without a copy per lookup.
struct BytesHash {
    using is_transparent = void;
    // With is_transparent and std::equal_to<>, find and contains take a string_view directly. The
    // hash must give the same result for a view as for the stored string, which hashing everything
    // as a view ensures.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
using ByteSet = std::unordered_set<std::string, BytesHash, std::equal_to<>>;

// The detailed rows of the suspicious lines, at most this many ids a statement.
constexpr size_t kLineSlice = 500;

} // namespace

// Rows are in VID order within one slice of ids, while the slices follow the order of the first
// pass. Callers that need one overall order have to sort.
std::vector<LineRow> suspiciousLines(DbContext& c)
{
    // One plain pass over the lines decides which are suspicious, against the live heads and the
    // item ids held in memory: a search per line in four tables would cost the check more than
    // all its other reads together. Only those lines are then read in detail.
    ByteSet heads;
    // UNION ALL skips the work of removing duplicates, as the set drops them anyway.
    c.each(
        QStringLiteral("SELECT Guid FROM tblSaleInvoice WHERE IsDelete = 0 UNION ALL SELECT Guid FROM "
                       "tblBayInvoice WHERE IsDelete = 0 UNION ALL SELECT Guid FROM tblMatSettlement WHERE "
                       "IsDelete = 0 UNION ALL SELECT Guid FROM tblMatTransfer WHERE IsDelete = 0"),
        {}, [&](const SqlCursor& r) {
            // A head without a Guid cannot own a line, so it is left out.
            if (!r.isNull(0))
                heads.emplace(r.utf8(0));
        });
    std::unordered_set<qint64> itemIds;
    // Deleted items are included on purpose of the test: a line is suspicious when its item is
    // gone from the table, not when the item is only marked deleted.
    c.each(QStringLiteral("SELECT MID FROM tblMats"), {},
        [&](const SqlCursor& r) { itemIds.insert(r.integer(0)); });
    std::vector<qint64> suspicious;
    c.each(QStringLiteral(
               "SELECT VID, GUID_Mat, MID, Quant, Price, Dis, Price1 FROM tblMatMoves WHERE IsDelete = 0"),
        {}, [&](const SqlCursor& r) {
            // The NULL tests stand before the lookups so that a missing GUID or item id is never
            // read as a value.
            bool bad
                = r.isNull(1) || !heads.contains(r.utf8(1)) || r.isNull(2) || !itemIds.contains(r.integer(2));
            // Columns 3 to 6 are Quant, Price, Dis and Price1. The comparison is negated so that
            // NaN counts as bad along with infinity and sizes above 1e300.
            for (int column = 3; column <= 6 && !bad; ++column)
                bad = !r.isNumber(column) || !(std::abs(r.real(column)) <= 1e300);
            // The range is tested only once Quant is known to be a number. A quantity of 0 is
            // suspicious, 10000000 passes and 10000001 does not.
            if (!bad) {
                const double quant = r.real(3);
                bad = quant <= 0 || quant > 10000000.0;
            }
            if (bad)
                suspicious.push_back(requiredInt(r, 0, "tblMatMoves.VID"));
        });

    QStringList values;
    // kLineValueColumns sets the order of row.values. Its four cells fill columns 5 to 12, so the
    // item flag below is column 13; another entry in the list would shift that and the head
    // columns.
    for (const QString& column : kLineValueColumns)
        values << cellColumns(QStringLiteral("m.") + column);
    std::vector<LineRow> rows;
    // Slices keep the number of bound values per statement bounded: 1200 ids give statements of
    // 500, 500 and 200. With no suspicious line the loop does not run and the result is empty.
    for (size_t start = 0; start < suspicious.size(); start += kLineSlice) {
        const size_t end = std::min(suspicious.size(), start + kLineSlice);
        SqlArgs ids(suspicious.begin() + qsizetype(start), suspicious.begin() + qsizetype(end));
        // One question mark for each id of the slice, so the last, shorter slice gets a statement
        // of its own length.
        QStringList marks;
        for (size_t i = start; i < end; ++i)
            marks << QStringLiteral("?");
        // Both COALESCE lists ask the head tables in the same order, sale, purchase, settlement,
        // transfer, so that type and number come from the same head. The last two give the fixed
        // types 120 and 31. Without a live head both columns are NULL.
        const QString sql = QStringLiteral(
            "SELECT m.VID, m.GUID_Mat, m.IType, m.MID, m.Ord, %1, "
            "EXISTS (SELECT 1 FROM tblMats i WHERE i.MID = m.MID), "
            "COALESCE((SELECT s.IType FROM tblSaleInvoice s WHERE s.Guid = m.GUID_Mat AND s.IsDelete = 0), "
            "(SELECT b.IType FROM tblBayInvoice b WHERE b.Guid = m.GUID_Mat AND b.IsDelete = 0), "
            "(SELECT 120 FROM tblMatSettlement t WHERE t.Guid = m.GUID_Mat AND t.IsDelete = 0), "
            "(SELECT 31 FROM tblMatTransfer r WHERE r.Guid = m.GUID_Mat AND r.IsDelete = 0)), "
            "COALESCE((SELECT s.INum FROM tblSaleInvoice s WHERE s.Guid = m.GUID_Mat AND s.IsDelete = 0), "
            "(SELECT b.INum FROM tblBayInvoice b WHERE b.Guid = m.GUID_Mat AND b.IsDelete = 0), "
            "(SELECT t.SNum FROM tblMatSettlement t WHERE t.Guid = m.GUID_Mat AND t.IsDelete = 0), "
            "(SELECT r.RNo FROM tblMatTransfer r WHERE r.Guid = m.GUID_Mat AND r.IsDelete = 0)) "
            "FROM tblMatMoves m WHERE m.VID IN (%2) ORDER BY m.VID")
                                .arg(values.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        c.each(sql, ids, [&](const SqlCursor& r) {
            LineRow row;
            row.vid = requiredInt(r, 0, "tblMatMoves.VID");
            // A line that was picked for a NULL GUID_Mat or MID ends the read here or two lines on
            // with an AppError, because a LineRow needs both.
            row.guidMat = requiredText(r, 1, "tblMatMoves.GUID_Mat");
            row.iType = int(requiredInt(r, 2, "tblMatMoves.IType"));
            row.mid = requiredInt(r, 3, "tblMatMoves.MID");
            row.ord = r.value(4);
            for (size_t i = 0; i < row.values.size(); ++i)
                row.values[i] = cellAt(r, 5 + int(i) * 2);
            row.itemExists = r.integer(13) != 0;
            // Column 14 is NULL when no live head was found; the head fields then keep their
            // initial values.
            if (!r.isNull(14)) {
                row.headType = int(r.integer(14));
                row.headNumber = r.integer(15);
            }
            rows.push_back(std::move(row));
        });
    }
    return rows;
}

std::unordered_map<QString, LineSums> lineSums(DbContext& c)
{
    // Summed in one plain pass: grouping in SQL walks the lines in GUID order, one seek each.
    // Text and NULL cells count as SQLite's arithmetic counts them.
    std::unordered_map<std::string, LineSums, BytesHash, std::equal_to<>> byGuid;
    c.each(QStringLiteral("SELECT GUID_Mat, Quant, Price, Dis, TaxTotal FROM tblMatMoves WHERE IsDelete = 0"),
        {}, [&](const SqlCursor& r) {
            // A line without a GUID belongs to no document, so it enters no sum.
            if (r.isNull(0))
                return;
            const std::string_view guid = r.utf8(0);
            // The lookup uses the cursor's bytes; a std::string is made only for the first line of
            // each document.
            auto found = byGuid.find(guid);
            if (found == byGuid.end())
                found = byGuid.emplace(std::string(guid), LineSums()).first;
            // As in SQL, a NULL in any of the three makes the product NULL, which a sum skips, so
            // the line adds 0. Quant 3, Price 10 and Dis 5 add 25. The tax is added either way.
            const double net
                = r.isNull(1) || r.isNull(2) || r.isNull(3) ? 0.0 : r.real(1) * r.real(2) - r.real(3);
            found->second.net += net;
            found->second.tax += r.real(4);
        });
    // The keys become QString only now, once for each document instead of once for each line.
    std::unordered_map<QString, LineSums> sums;
    sums.reserve(byGuid.size());
    for (const auto& [guid, sum] : byGuid)
        sums.emplace(QString::fromStdString(guid), sum);
    return sums;
}

QSet<qint64> livePartyIds(DbContext& c)
{
    QSet<qint64> ids;
    c.each(QStringLiteral("SELECT MID FROM tblCustSupp WHERE IsDelete = 0"), {},
        [&](const SqlCursor& r) { ids.insert(requiredInt(r, 0, "tblCustSupp.MID")); });
    return ids;
}

// A set, because the stored data may mark no currency as main, or more than one; the caller can
// tell by its size.
QSet<qint64> mainCurrencyIds(DbContext& c)
{
    QSet<qint64> ids;
    c.each(QStringLiteral("SELECT CID FROM tblCList WHERE IsDelete = 0 AND IsMain = 1"), {},
        [&](const SqlCursor& r) { ids.insert(requiredInt(r, 0, "tblCList.CID")); });
    return ids;
}

void eachInvoice(DbContext& c, MntInvoiceTable table, const std::function<void(const InvoiceRow&)>& fn)
{
    // Columns by position: IDate 3 and 4, CSid 5, HowBill 6, CID 7, Rate 8 and 9, Dis 10 and 11,
    // TotDelivery 12 and 13, Total 14 and 15, LTotal 16 and 17, PrzWithTax 18.
    const QString sql
        = QStringLiteral("SELECT Guid, IType, INum, %1, CSid, HowBill, CID, %2, %3, %4, %5, %6, "
                         "PrzWithTax FROM %7 WHERE IsDelete = 0 ORDER BY IID")
              .arg(cellColumns(QStringLiteral("IDate")), cellColumns(QStringLiteral("Rate")),
                  cellColumns(QStringLiteral("Dis")), cellColumns(QStringLiteral("TotDelivery")),
                  cellColumns(QStringLiteral("Total")), cellColumns(QStringLiteral("LTotal")),
                  mntInvoiceTableName(table));
    // One row object serves the whole pass and is overwritten for each invoice, so fn must copy
    // what it wants to keep after it returns.
    InvoiceRow row;
    c.each(sql, {}, [&](const SqlCursor& r) {
        // The error texts name the bare column, since this code reads either invoice table.
        row.guid = requiredText(r, 0, "Guid");
        row.iType = int(requiredInt(r, 1, "IType"));
        row.iNum = requiredInt(r, 2, "INum");
        row.iDate = cellAt(r, 3);
        row.csId = r.value(5);
        row.howBill = int(requiredInt(r, 6, "HowBill"));
        row.cid = r.value(7);
        row.rate = cellAt(r, 8);
        row.dis = cellAt(r, 10);
        row.totDelivery = cellAt(r, 12);
        row.total = cellAt(r, 14);
        row.lTotal = cellAt(r, 16);
        row.przWithTax = r.value(18);
        fn(row);
    });
}

void eachVoucher(DbContext& c, const std::function<void(const VoucherRow&)>& fn)
{
    // Three tested cells follow ExpID, so Total is at 7, Rate at 9 and LTotal at 11, each with its
    // type one further on.
    const QString sql
        = QStringLiteral("SELECT Guid, Ptype, Pnum, %1, CSid, ExpID, %2, %3, %4 FROM tblTakePayment "
                         "WHERE IsDelete = 0 ORDER BY PID")
              .arg(cellColumns(QStringLiteral("Pdate")), cellColumns(QStringLiteral("Total")),
                  cellColumns(QStringLiteral("Rate")), cellColumns(QStringLiteral("LTotal")));
    // Reused for each voucher like the row in eachInvoice; the reference passed to fn shows the
    // next voucher afterwards.
    VoucherRow row;
    c.each(sql, {}, [&](const SqlCursor& r) {
        row.guid = requiredText(r, 0, "tblTakePayment.Guid");
        row.pType = int(requiredInt(r, 1, "tblTakePayment.Ptype"));
        row.pNum = requiredInt(r, 2, "tblTakePayment.Pnum");
        row.pDate = cellAt(r, 3);
        row.csId = r.value(5);
        row.expId = r.value(6);
        row.total = cellAt(r, 7);
        row.rate = cellAt(r, 9);
        row.lTotal = cellAt(r, 11);
        fn(row);
    });
}

namespace {

// The limit is bound once and used five times. An empty slot gives a NULL length, which does not
// stop another slot from matching, and a picture exactly at the limit is not big. For text, length
// counts characters. The OR chain has no brackets of its own, so a condition joined with AND would
// need them.
const QString kBigPicture = QStringLiteral(
    "length(Image) > ?1 OR length(Image2) > ?1 OR length(Image3) > ?1 OR length(Image4) > ?1 "
    "OR length(Image5) > ?1");

} // namespace

qint64 bigPictureCount(DbContext& c, qint64 bigLimit)
{
    // Shares its condition with bigPictureIds, so the count and the list of ids follow the same
    // rule.
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM tblMatImage WHERE ") + kBigPicture, { bigLimit })
        .toInt();
}

std::vector<qint64> bigPictureIds(DbContext& c, qint64 bigLimit)
{
    std::vector<qint64> ids;
    c.each(QStringLiteral("SELECT ID FROM tblMatImage WHERE ") + kBigPicture, { bigLimit },
        [&](const SqlCursor& r) { ids.push_back(requiredInt(r, 0, "tblMatImage.ID")); });
    return ids;
}

std::optional<PictureTexts> pictureRow(DbContext& c, qint64 id)
{
    const std::optional<SqlRow> row = c.selectFirst(
        QStringLiteral("SELECT Image, Image2, Image3, Image4, Image5 FROM tblMatImage WHERE ID = ?"), { id });
    // No row answers nullopt, while a row whose pictures are NULL answers five empty slots.
    if (!row)
        return std::nullopt;
    PictureTexts texts;
    for (int i = 0; i < 5; ++i) {
        if (!row->at(i).isNull())
            texts[size_t(i)] = row->at(i).toText();
    }
    return texts;
}

int writePictureRow(DbContext& c, qint64 id, const PictureTexts& texts)
{
    MatImagesCompanion row;
    // The first picture differs from the rest: without a text its field is left unset, whereas an
    // empty slot from 2 to 5 is set to NULL. Pass the full set from pictureRow with the changes
    // made in it, or stored pictures in those slots are lost.
    if (texts[0])
        row.image = *texts[0];
    const auto slot = [&](size_t i) { return texts[i] ? Field<QString>(*texts[i]) : Field<QString>::null(); };
    row.image2 = slot(1);
    row.image3 = slot(2);
    row.image4 = slot(3);
    row.image5 = slot(4);
    return updateRows(c, row, QStringLiteral("ID = ?"), { id });
}

std::optional<ItemTexts> itemTexts(DbContext& c, qint64 mid)
{
    // Deleted items are found too, as there is no IsDelete condition.
    const std::optional<SqlRow> row
        = c.selectFirst(QStringLiteral("SELECT ANa, ENa, Code FROM tblMats WHERE MID = ?"), { mid });
    if (!row)
        return std::nullopt;
    return ItemTexts { row->at(0).toText(), row->at(1).toText(), row->at(2).toText() };
}

int writeItemNames(DbContext& c, qint64 mid, const QString& aNa, const QString& eNa, const QDateTime& now)
{
    MatsCompanion row;
    row.aNa = aNa;
    row.eNa = eNa;
    // The caller supplies the time, so several writes of one repair can carry the same moment.
    row.updatedAt = now;
    return updateRows(c, row, QStringLiteral("MID = ?"), { mid });
}

bool codeTaken(DbContext& c, const QString& code, qint64 mid)
{
    // The item itself is excluded, so its own present code is not reported as taken, and the code
    // of a deleted item is free to use.
    return c
        .selectFirst(
            QStringLiteral("SELECT 1 FROM tblMats WHERE Code = ? AND MID <> ? AND IsDelete = 0 LIMIT 1"),
            { code, mid })
        .has_value();
}

int writeItemCode(DbContext& c, qint64 mid, const QString& code, const QDateTime& now)
{
    MatsCompanion row;
    row.code = code;
    row.updatedAt = now;
    // IS NOT compares NULL like a value: an item without a code gets one, while an item that
    // already has this code is not touched and keeps its UpdatedAt.
    return updateRows(c, row, QStringLiteral("MID = ? AND Code IS NOT ?"), { mid, code });
}

int writePrice(DbContext& c, qint64 mid, MntPriceColumn column, double value)
{
    // An upsert, so that an item without a price row gets one; a price that is a clean number by
    // now (set again since the check) is left alone and not counted.
    const QString name = mntPriceColumnName(column);
    // Inside the update, tblMatPrices names the stored row and excluded the row that was to be
    // inserted. A stored text 'abc' is replaced by the new value, while a stored 12.5 stays and
    // the count is 0.
    return c.execute(
        QStringLiteral("INSERT INTO tblMatPrices (MID, %1) VALUES (?, ?) ON CONFLICT(MID) DO UPDATE "
                       "SET %1 = excluded.%1 WHERE NOT %2")
            .arg(name, cleanNumber(QStringLiteral("tblMatPrices.") + name)),
        { mid, value }, { kPrices });
}

int writeOpeningQuantity(DbContext& c, qint64 mid, double value)
{
    // The guard repeats the test for a bad cell, and a NULL quantity passes it as well, so it is
    // filled with the value.
    return c.execute(QStringLiteral("UPDATE tblMats SET FBalance = ? WHERE MID = ? AND NOT %1")
                         .arg(cleanNumber(QStringLiteral("FBalance"))),
        { value, mid }, { kMats });
}

int dropUnit(DbContext& c, qint64 mid, int unit)
{
    // A unit that works by now (mended by hand since the check) stays.
    const auto drop = [&](const QString& uid, const QString& cu) {
        // The unit goes when its id is not a live unit, or its factor is no clean number or not
        // above 0. A live UID2 with CU2 = 12 stays; with CU2 = 0 it is cleared. The OR group needs
        // its brackets, or the MID condition would no longer limit it.
        return c.execute(
            QStringLiteral("UPDATE tblMats SET %1 = NULL, %2 = 0 WHERE MID = ? AND %1 IS NOT NULL "
                           "AND (%1 NOT IN (SELECT UID FROM tblUnits WHERE IsDelete = 0) "
                           "OR NOT %3 OR %2 <= 0)")
                .arg(uid, cu, cleanNumber(cu)),
            { mid }, { kMats });
    };
    if (unit == 2)
        return drop(QStringLiteral("UID2"), QStringLiteral("CU2"));
    if (unit == 3)
        return drop(QStringLiteral("UID3"), QStringLiteral("CU3"));
    // Reached before any statement has run, so a wrong unit number changes nothing.
    throw AppError(QStringLiteral("unit %1 is neither 2 nor 3").arg(unit));
}

int resetScaleDigits(DbContext& c, qint64 mid)
{
    // Only 0 to 4 stored as an integer is kept. A value outside that range, a NULL, or a number
    // held as text or real becomes 3.
    return c.execute(QStringLiteral("UPDATE tblMats SET ScaleDigits = 3 WHERE MID = ? AND NOT "
                                    "(typeof(ScaleDigits) = 'integer' AND ScaleDigits BETWEEN 0 AND 4)"),
        { mid }, { kMats });
}

// The statement gives tblMatMoves the alias m because kLiveHeadOfLine refers to m.GUID_Mat. A line
// whose GUID is NULL matches no head and can therefore be deleted.
int deleteLine(DbContext& c, qint64 vid)
{
    // Only while the line is still without a live head.
    return c.execute(
        QStringLiteral("UPDATE tblMatMoves AS m SET IsDelete = 1 WHERE m.VID = ? AND m.IsDelete = 0 "
                       "AND NOT %1")
            .arg(kLiveHeadOfLine),
        { vid }, { kMoves });
}

int writeInvoiceLTotal(DbContext& c, MntInvoiceTable table, const QString& guid, double value)
{
    const QString name = mntInvoiceTableName(table);
    // The value is bound twice, once to write and once to compare. IS NOT also catches a stored
    // NULL, and an equal total gives a count of 0.
    return c.execute(QStringLiteral("UPDATE %1 SET LTotal = ? WHERE Guid = ? AND LTotal IS NOT ?").arg(name),
        { value, guid, value }, { name });
}

int resetInvoiceRate(DbContext& c, const QString& guid)
{
    int changed = 0;
    // The Guid alone does not tell the table, so both are tried; the one without the invoice adds
    // 0.
    for (const QString& name : { kSales, kPurchases }) {
        // At rate 1 the local total equals the total, so both are set together. Rate 0, Total 50
        // and LTotal 0 become Rate 1 and LTotal 50; an invoice already in that state is not
        // counted.
        changed += c.execute(QStringLiteral("UPDATE %1 SET Rate = 1, LTotal = Total WHERE Guid = ? "
                                            "AND (Rate IS NOT 1 OR LTotal IS NOT Total)")
                                 .arg(name),
            { guid }, { name });
    }
    return changed;
}

int writeVoucherLTotal(DbContext& c, const QString& guid, double value)
{
    // Follows writeInvoiceLTotal: a total that already matches is not written again.
    return c.execute(
        QStringLiteral("UPDATE tblTakePayment SET LTotal = ? WHERE Guid = ? AND LTotal IS NOT ?"),
        { value, guid, value }, { kVouchers });
}

void markRepaired(DbContext& c)
{
    // Reports all six tables as written in one go, whichever of them the repairs really changed.
    c.markWritten({ kMats, kPrices, kMoves, kSales, kPurchases, kVouchers });
}

} // namespace tavlo::db::maintenance
