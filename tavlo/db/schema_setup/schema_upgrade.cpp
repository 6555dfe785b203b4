// Creation of a new file, the upgrade of older files to version 11 and the steps of every open.
#include "tavlo/db/schema_setup/schema_setup.h"

#include "tavlo/db/schema/foreign_database_error.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stock/move_sums.h"
#include "tavlo/db/stock/stock.h"

#include <any>
#include <iterator>

namespace tavlo::db::schema_setup {

namespace {

const TableDescription& schemaTable(const QString& name)
{
    const TableDescription* table = AppDatabaseSchema::table(name);
    if (!table)
        throw AppError(QStringLiteral("No table %1 in the schema").arg(name));
    return *table;
}

// The layer's create-if-missing.
void createIfMissing(DbContext& c, const QString& table)
{
    c.executeScript(schemaTable(table).createStatement(), { table });
}

QString q(const char* text)
{
    return QString::fromLatin1(text);
}

// Step below 3: every move without a date takes the date of its document.
void fillMoveDates(DbContext& c)
{
    c.execute(QStringLiteral("UPDATE tblMatMoves SET Vdate = COALESCE("
                             "(SELECT s.IDate FROM tblSaleInvoice s WHERE s.Guid = tblMatMoves.GUID_Mat), "
                             "(SELECT b.IDate FROM tblBayInvoice b WHERE b.Guid = tblMatMoves.GUID_Mat), "
                             "(SELECT t.SDate FROM tblMatSettlement t WHERE t.Guid = tblMatMoves.GUID_Mat)) "
                             "WHERE Vdate IS NULL"),
        {}, { q("tblMatMoves") });
}

// Step below 3: the free-text unit of each item becomes a row of tblUnits.
void mapUnitTexts(DbContext& c)
{
    const SqlRows texts
        = c.select(QStringLiteral("SELECT DISTINCT TRIM(Unit) AS u FROM tblMats WHERE TRIM(Unit) <> ''"));
    for (const SqlRow& row : texts) {
        const QString u = row.value(q("u")).toText();
        SqlValue uid
            = c.scalar(QStringLiteral("SELECT UID FROM tblUnits WHERE ANa = ? ORDER BY UID LIMIT 1"), { u });
        if (uid.isNull())
            uid = c.insert(QStringLiteral("INSERT INTO tblUnits (GUID, ANa) VALUES (?, ?)"), { newGuid(), u },
                { q("tblUnits") });
        c.execute(
            QStringLiteral("UPDATE tblMats SET UID = ? WHERE TRIM(Unit) = ?"), { uid, u }, { q("tblMats") });
    }
}

void seedAllDefaults(DbContext& c)
{
    stock::ensureMainStore(c);
    const auto isEmpty = [&](const char* table) {
        return c.scalar(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(q(table))).toInt() == 0;
    };
    if (isEmpty("tblCList")) {
        c.insert(QStringLiteral("INSERT INTO tblCList (GUID, ANa, ENa, Code, Price, IsMain, SubCnt) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            { newGuid(), QStringLiteral("ليرة سورية"), QStringLiteral("Syrian pound"), QStringLiteral("ل.س"),
                1.0, 1, 0 },
            { q("tblCList") });
    }
    if (isEmpty("tblEmpProf")) {
        c.insert(QStringLiteral("INSERT INTO tblEmpProf (GUID, ANa, ENa, Tp) VALUES (?, ?, ?, ?)"),
            { newGuid(), QStringLiteral("الصندوق"), QStringLiteral("Cash"), 37 }, { q("tblEmpProf") });
    }
    if (isEmpty("tblExpenses")) {
        static const std::pair<const char*, const char*> kinds[] = {
            { "أجرة محل", "Shop rent" },
            { "كهرباء", "Electricity" },
            { "ماء", "Water" },
            { "هاتف", "Phone" },
            { "إنترنت", "Internet" },
            { "مصاريف سيارة", "Car expenses" },
            { "رواتب", "Salaries" },
            { "نظافة", "Cleaning" },
            { "صيانة", "Maintenance" },
            { "مصاريف أخرى", "Other expenses" },
        };
        for (const auto& [ar, en] : kinds) {
            c.insert(QStringLiteral("INSERT INTO tblExpenses (GUID, ANa, ENa) VALUES (?, ?, ?)"),
                { newGuid(), QString::fromUtf8(ar), QString::fromUtf8(en) }, { q("tblExpenses") });
        }
    }
}

// A file without a schema version is taken only when it holds no tables but this schema's (none
// at all, or those of a first open that did not finish); another program's file stays untouched.
void refuseForeignFile(DbContext& c)
{
    QStringList foreign;
    for (const SqlRow& row : c.select(QStringLiteral("SELECT name FROM sqlite_master "
                                                     "WHERE type IN ('table', 'view') AND name NOT LIKE "
                                                     "'sqlite\\_%' ESCAPE '\\' ORDER BY name"))) {
        const QString name = row.at(0).toText();
        if (!AppDatabaseSchema::table(name))
            foreign << name;
    }
    if (!foreign.isEmpty())
        throw ForeignDatabaseError(c.path(), foreign);
}

} // namespace

void create(DbContext& c)
{
    refuseForeignFile(c);
    AppDatabaseSchema::createAll(c);
}

void createTable(DbContext& c, const QString& table)
{
    const qint64 n
        = c.scalar(
               QStringLiteral("SELECT COUNT(*) AS n FROM sqlite_master WHERE type = 'table' AND name = ?"),
               { table })
              .toInt();
    if (n == 0)
        createIfMissing(c, table);
}

bool addColumn(DbContext& c, const QString& table, const QString& column)
{
    const QString definition = schemaTable(table).columnDefinition(column);
    if (definition.isEmpty())
        throw AppError(QStringLiteral("No column %1.%2 in the schema").arg(table, column));
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    const SqlRows info = c.select(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted));
    for (const SqlRow& row : info) {
        if (row.value(q("name")).toText().toLower() == column.toLower())
            return false;
    }
    c.executeScript(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, definition), { table });
    return true;
}

void upgrade(DbContext& c, int from)
{
    if (isNewerSchema(from, kSchemaVersion))
        throw NewerDatabaseException(from, kSchemaVersion);

    const auto add = [&](const char* table, const char* column) { return addColumn(c, q(table), q(column)); };
    const auto create = [&](const char* table) { createIfMissing(c, q(table)); };
    const char* const invoices[] = { "tblSaleInvoice", "tblBayInvoice" };

    c.transaction([&] {
        if (from < 2) {
            add("tblCustSupp", "MaxBalance");
            add("tblMatSettlement", "SetKind");
        }
        if (from < 3) {
            for (const char* t : { "tblCList", "tblUnits", "tblEmpProf", "tblExpenses", "tblTavloHeld" })
                create(t);
            const bool unitAdded = add("tblMats", "UID");
            for (const char* col : { "UID2", "CU2", "UID3", "CU3" })
                add("tblMats", col);
            add("tblMatPrices", "PriceU1");
            add("tblMatPrices", "PriceU2");
            for (const char* t : invoices) {
                for (const char* col : { "CID", "Rate", "PayID" })
                    add(t, col);
                if (add(t, "LTotal"))
                    c.execute(QStringLiteral("UPDATE %1 SET LTotal = Total").arg(q(t)), {}, { q(t) });
            }
            for (const char* col : { "Vdate", "Unit", "CU", "UID", "Price1" })
                add("tblMatMoves", col);
            for (const char* col : { "ExpID", "CID", "Rate", "PayID" })
                add("tblTakePayment", col);
            if (add("tblTakePayment", "LTotal"))
                c.execute(
                    QStringLiteral("UPDATE tblTakePayment SET LTotal = Total"), {}, { q("tblTakePayment") });
            fillMoveDates(c);
            if (unitAdded)
                mapUnitTexts(c);
        }
        if (from < 5) {
            create("tblTavloMeta");
            create("tblTavloSample");
        }
        if (from < 6) {
            add("tblMats", "ScaleItem");
            add("tblMats", "ScaleDigits");
        }
        // Runs after the step below 6, as the versions were released.
        if (from < 4) {
            for (const char* t : { "tblXCenter", "tblXCenterDetails", "tblMatImage" })
                create(t);
            add("tblMats", "XCenterList");
            add("tblMatMoves", "XCenter");
            for (const char* t : invoices) {
                add(t, "DeliveryID");
                add(t, "TotDelivery");
            }
        }
        if (from < 7) {
            create("tblMatCategory");
            add("tblMats", "CATID");
        }
        if (from < 8) {
            add("tblCustSupp", "CID");
            for (const char* t : invoices)
                add(t, "PaidJson");
        }
        if (from < 9) {
            for (const char* col : { "Image2", "Image3", "Image4", "Image5" })
                add("tblMatImage", col);
            createTable(c, q("tblTavloCount"));
            createTable(c, q("tblTavloCountLine"));
        }
        if (from < 10) {
            for (const char* t : { "tblSaleInvoice", "tblBayInvoice", "tblMatMoves" })
                add(t, "DisPct");
        }
        if (from < 11) {
            for (const char* t : { "tblStocks", "tblMatBalance", "tblMatTransfer" })
                createTable(c, q(t));
            const char* const documents[]
                = { "tblSaleInvoice", "tblBayInvoice", "tblMatSettlement", "tblTavloCount" };
            for (const char* t : documents)
                add(t, "Wid");
            add("tblMatMoves", "WID");
            const qint64 main = stock::ensureMainStore(c);
            for (const char* t : documents)
                c.execute(
                    QStringLiteral("UPDATE %1 SET Wid = ? WHERE Wid IS NULL").arg(q(t)), { main }, { q(t) });
            c.execute(QStringLiteral("UPDATE tblMatMoves SET WID = ? WHERE WID IS NULL"), { main },
                { q("tblMatMoves") });
            c.execute(QStringLiteral("INSERT OR IGNORE INTO tblMatBalance (MID, WID, FBalance) "
                                     "SELECT MID, ?, FBalance FROM tblMats WHERE FBalance <> 0"),
                { main }, { q("tblMatBalance") });
        }
    });
}

void beforeOpen(DbContext& c)
{
    c.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    seedDefaults(c);
    c.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_MatMoves_MID_WID ON tblMatMoves (MID, WID)"));
    c.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_MatMoves_GUID ON tblMatMoves (GUID_Mat)"));
    // A scanned or typed code that the catalogue does not hold is asked of the table, which read
    // every item for it.
    c.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_Mats_Code ON tblMats (Code)"));
    // An item's pictures are read and replaced by its id; without this each of them reads every
    // picture row, and an import of many items with pictures grows with the square of their number.
    c.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_MatImage_Mid ON tblMatImage (Mid)"));
    // Whether a number is taken is asked at every post; without these it reads every head.
    c.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_SaleInvoice_Type_Num ON tblSaleInvoice (IType, INum)"));
    c.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_BayInvoice_Type_Num ON tblBayInvoice (IType, INum)"));
    // The FIFO re-cost of a post reads every live stock move of the items it names; from this index
    // alone they are a few neighbouring pages instead of one table page per move, scattered over the
    // year. Partial, so that only the queries of stock moves that count (Mode <> 0) can take it: a
    // report that scans every move keeps the table's own order.
    c.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS IX_MatMoves_FifoLive ON tblMatMoves (MID, IsDelete, Mode, IType, Vdate, "
        "Quant, Price, Dis, TaxTotal, Price1, GUID_Mat, WID) WHERE IsDelete = 0 AND Mode <> 0"));
    // The stock movements of a period read from this one alone, oldest first, so that a year's
    // million moves need no sort; about 28 bytes a move. Only a query that bounds Vdate can take
    // it, so the passes that sum per item keep the order of the index above.
    c.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_MatMoves_Dated ON tblMatMoves (Vdate, VID, IType, MID, "
                       "Quant, Mode, WID, IsDelete) WHERE IsDelete = 0 AND Mode <> 0 AND Vdate IS NOT NULL"));
    armFifoTails(c);
    reconcileOpeningsIfChanged(c);
    // The kept stock levels and catalogue follow the items whose moves a commit changed: after a
    // sale they sum those items again instead of every move. The notice of a small write carries
    // those items' sums, read right after its commit, so the catalogue takes them without asking.
    c.followKeys(QStringLiteral("tblMatMoves"), QStringLiteral("MID"),
        { QStringLiteral("MID"), QStringLiteral("Quant"), QStringLiteral("Mode"),
            QStringLiteral("IsDelete") },
        [](DbContext& ctx, const QSet<qint64>& mids) {
            return mids.size() <= stock::kMostSumsInANotice ? std::any(stock::stockSumsOf(ctx, mids))
                                                            : std::any();
        });
    // Those sums, and a Save's stock check, need not read an item's whole history each time.
    stock::keepMoveSums(c);
}

namespace {

const QString kOpeningsChanged = QStringLiteral("openings.changed");

// The mark, written so that it meets no conflict: a conflict policy of the statement that fires a
// trigger (an upsert's) overrides the trigger's own.
const char* const kOpeningsMark
    = "BEGIN INSERT INTO tblTavloMeta (Key, Value) SELECT 'openings.changed', '1' WHERE NOT EXISTS "
      "(SELECT 1 FROM tblTavloMeta WHERE Key = 'openings.changed'); END";

// Every write that can set tblMats.FBalance apart from its store openings leaves the mark, whoever
// makes it; the open reconciles only when the mark is there. An item deleted needs no mark: the
// reconciliation looks at the items there are.
const char* const kOpeningsTriggers[][2] = {
    { "TR_Openings_MatInsert",
        "CREATE TRIGGER IF NOT EXISTS TR_Openings_MatInsert AFTER INSERT ON tblMats "
        "WHEN NEW.FBalance <> 0 OR EXISTS (SELECT 1 FROM tblMatBalance WHERE MID = NEW.MID) " },
    { "TR_Openings_MatUpdate",
        "CREATE TRIGGER IF NOT EXISTS TR_Openings_MatUpdate AFTER UPDATE OF MID, FBalance ON tblMats "
        "WHEN NEW.FBalance IS NOT OLD.FBalance OR NEW.MID IS NOT OLD.MID " },
    { "TR_Openings_BalanceInsert",
        "CREATE TRIGGER IF NOT EXISTS TR_Openings_BalanceInsert AFTER INSERT ON tblMatBalance " },
    { "TR_Openings_BalanceUpdate",
        "CREATE TRIGGER IF NOT EXISTS TR_Openings_BalanceUpdate AFTER UPDATE ON tblMatBalance " },
    { "TR_Openings_BalanceDelete",
        "CREATE TRIGGER IF NOT EXISTS TR_Openings_BalanceDelete AFTER DELETE ON tblMatBalance " },
};

} // namespace

void reconcileOpeningsIfChanged(DbContext& c)
{
    c.transaction([&] {
        QStringList names;
        SqlArgs args;
        for (const auto& trigger : kOpeningsTriggers) {
            names << QStringLiteral("?");
            args.emplace_back(QString::fromLatin1(trigger[0]));
        }
        // One look at the schema and the mark; a file that lacks a trigger has had writes no mark
        // recorded.
        const std::optional<SqlRow> state = c.selectFirst(
            QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name IN (%1)), "
                "EXISTS (SELECT 1 FROM tblTavloMeta WHERE Key = ?%2)")
                .arg(names.join(QLatin1Char(',')))
                .arg(args.size() + 1),
            [&] {
                SqlArgs all = args;
                all.emplace_back(kOpeningsChanged);
                return all;
            }());
        const bool armed = state && state->at(0).toInt(0) == qint64(std::size(kOpeningsTriggers));
        const bool marked = state && state->at(1).toInt(0) != 0;
        if (armed && !marked)
            return;
        if (!armed) {
            for (const auto& trigger : kOpeningsTriggers)
                c.execute(QString::fromLatin1(trigger[1]) + QLatin1String(kOpeningsMark));
        }
        stock::reconcileOpenings(c, std::nullopt);
        // The reconciliation's own writes leave the mark too; what it wrote is in line.
        c.execute(QStringLiteral("DELETE FROM tblTavloMeta WHERE Key = ?"), { kOpeningsChanged },
            { QStringLiteral("tblTavloMeta") });
    });
}

void seedDefaults(DbContext& c)
{
    // All or nothing: an open cut off half way leaves no table with part of its defaults, which
    // the next open would take as filled.
    c.transaction([&] { seedAllDefaults(c); });
}

} // namespace tavlo::db::schema_setup
