// The meta store, the file copy and the row counts.
#include "tavlo/db/schema_setup/schema_setup.h"

#include "tavlo/db/app_error.h"
#include "tavlo/db/file_replace.h"
#include "tavlo/db/schema/tables.h"

#include <QFile>

namespace tavlo::db::schema_setup {

std::optional<QString> metaGet(DbContext& c, const QString& key)
{
    const auto row = c.selectFirst(QStringLiteral("SELECT Value FROM tblTavloMeta WHERE Key = ?"), { key });
    if (!row)
        return std::nullopt;
    return row->value(QStringLiteral("Value")).toText();
}

void metaSet(DbContext& c, const QString& key, const QString& value)
{
    c.execute(QStringLiteral("INSERT INTO tblTavloMeta (Key, Value) VALUES (?, ?) "
                             "ON CONFLICT(Key) DO UPDATE SET Value = excluded.Value"),
        { key, value }, { QStringLiteral("tblTavloMeta") });
}

void backupTo(DbContext& c, const QString& path)
{
    // SQLite refuses a VACUUM inside a transaction; say so plainly.
    if (c.inTransaction())
        throw AppError(QStringLiteral("A copy of the database cannot be made inside a transaction"));
    // A -wal or -shm file left beside an older copy of that name would be read into the new copy
    // as its own when it is opened: they go with the file they belonged to.
    for (const QString& file :
        { path + QStringLiteral("-wal"), path + QStringLiteral("-shm"), path + QStringLiteral("-journal") }) {
        if (QFile::exists(file) && !QFile::remove(file))
            throw AppError(QStringLiteral("Could not replace the file %1").arg(file));
    }
    // The copy is written beside the target and renamed over it once whole, so an interrupted
    // copy never stands under the target's name and the older copy stays until then. Read through
    // the connection, the copy holds every commit, also those still in the -wal file. The target
    // is bound, so no path can break out of the statement.
    // SQLite writes the copy through a journal of its own, "<part>-journal", which a copy cut off
    // by a crash leaves behind; it goes with the part it belonged to.
    const QString part = path + QStringLiteral(".part");
    const QString partJournal = part + QStringLiteral("-journal");
    for (const QString& file : { part, partJournal }) {
        if (QFile::exists(file) && !QFile::remove(file))
            throw AppError(QStringLiteral("Could not replace the file %1").arg(file));
    }
    try {
        c.execute(QStringLiteral("VACUUM INTO ?"), { part });
        replaceFileAtomically(part, path);
    } catch (...) {
        QFile::remove(part);
        QFile::remove(partJournal);
        throw;
    }
}

Counts counts(DbContext& c)
{
    static const std::pair<const char*, const char*> kinds[] = {
        { "items", "tblMats" },
        { "parties", "tblCustSupp" },
        { "sales", "tblSaleInvoice" },
        { "purchases", "tblBayInvoice" },
        { "vouchers", "tblTakePayment" },
        { "counts", "tblMatSettlement" },
    };
    Counts result;
    for (const auto& [key, table] : kinds) {
        const qint64 n = c.scalar(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE IsDelete = 0")
                                      .arg(QLatin1String(table)))
                             .toInt();
        result.emplace_back(QString::fromLatin1(key), n);
    }
    return result;
}

} // namespace tavlo::db::schema_setup
