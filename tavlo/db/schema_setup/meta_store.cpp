// The meta store and the row counts.
#include "tavlo/db/schema_setup/schema_setup.h"

#include "tavlo/db/schema/tables.h"

namespace tavlo::db::schema_setup {

std::optional<QString> metaGet(DbContext& c, const QString& key)
{
    const auto row = c.selectFirst(QStringLiteral("SELECT Value FROM tblTavloMeta WHERE Key = ?"), { key });
    // No value means the key has no row, which callers can tell apart from a key stored with empty
    // text.
    if (!row)
        return std::nullopt;
    return row->value(QStringLiteral("Value")).toText();
}

void metaSet(DbContext& c, const QString& key, const QString& value)
{
    // Inserting and overwriting are one statement, so setting a key twice leaves one row with the
    // later value and needs no lookup first.
    c.execute(QStringLiteral("INSERT INTO tblTavloMeta (Key, Value) VALUES (?, ?) "
                             "ON CONFLICT(Key) DO UPDATE SET Value = excluded.Value"),
        { key, value }, { QStringLiteral("tblTavloMeta") });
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
    // The result keeps the order of the list above. A table name cannot be a bound value, so it is
    // put into the SQL text from that fixed list. Rows whose IsDelete is not 0 are left out, and
    // receipts and payments count together as vouchers.
    for (const auto& [key, table] : kinds) {
        const qint64 n = c.scalar(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE IsDelete = 0")
                                      .arg(QLatin1String(table)))
                             .toInt();
        result.emplace_back(QString::fromLatin1(key), n);
    }
    return result;
}

} // namespace tavlo::db::schema_setup
