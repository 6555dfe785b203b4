#include "tavlo/db/start_probe.h"

#include "tavlo/db/app_database.h"

namespace tavlo::db {

int probeOpen(DbContext& c)
{
    return int(c.select(QStringLiteral("SELECT 1")).size());
}

QFuture<int> probeOpen(AppDatabase& database)
{
    return database.run([](DbContext& c) { return probeOpen(c); });
}

std::optional<QString> mainCurrencySymbol(DbContext& c)
{
    const auto row = c.selectFirst(
        QStringLiteral("SELECT Code, ANa FROM tblCList WHERE IsMain = 1 ORDER BY IsDelete, CID LIMIT 1"));
    if (!row)
        return std::nullopt;
    const QString code = row->value(QStringLiteral("Code")).toText();
    return code.isEmpty() ? row->value(QStringLiteral("ANa")).toText() : code;
}

QFuture<std::optional<QString>> mainCurrencySymbol(AppDatabase& database)
{
    return database.run([](DbContext& c) { return mainCurrencySymbol(c); });
}

} // namespace tavlo::db
