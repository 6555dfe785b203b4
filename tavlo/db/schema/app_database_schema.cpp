/*
 * Holds the one ordered list of table descriptions that both lookup and creation walk. A lookup by
 * SQL name scans that list and then asks the found description for its column; creation runs the
 * create statement of each entry from first to last. A table left out of the list is therefore
 * neither found nor created.
 */
#include "tavlo/db/schema/app_database_schema.h"

#include "tavlo/db/db_context.h"

namespace tavlo::db {

const AppDatabaseSchema& AppDatabaseSchema::instance()
{
    // Built on the first call; C++ makes that initialization happen once even when threads arrive
    // together.
    static const AppDatabaseSchema schema;
    return schema;
}

const std::vector<const TableDescription*>& AppDatabaseSchema::tables()
{
    static const std::vector<const TableDescription*> all {
        &cList(),
        &units(),
        &empProf(),
        &expenses(),
        &xCenters(),
        &xCenterDetails(),
        &mats(),
        &matImages(),
        &matCategories(),
        &matPrices(),
        &custSupp(),
        &saleInvoices(),
        &bayInvoices(),
        &matMoves(),
        &takePayments(),
        &settlements(),
        &heldInvoices(),
        &tavloMeta(),
        &tavloSamples(),
        &countDrafts(),
        &countDraftLines(),
        &stocks(),
        &matBalances(),
        &matTransfers(),
    };
    return all;
}

const TableDescription* AppDatabaseSchema::table(const QString& sqlName)
{
    // The comparison is case-sensitive although SQLite's table names are not: "tblclist" finds
    // nothing where "tblCList" does.
    for (const TableDescription* t : tables()) {
        if (t->actualName() == sqlName)
            return t;
    }
    return nullptr;
}

QString AppDatabaseSchema::columnDefinition(const QString& table, const QString& column)
{
    const TableDescription* t = AppDatabaseSchema::table(table);
    return t ? t->columnDefinition(column) : QString();
}

void AppDatabaseSchema::createAll(DbContext& c)
{
    // One transaction keeps a failure part way from leaving half the tables behind.
    c.transaction([&] {
        for (const TableDescription* t : tables())
            c.execute(t->createStatement());
    });
}

} // namespace tavlo::db
