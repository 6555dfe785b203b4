// The link's place in the meta store; apart from the rest of OlvaneLink, which needs no database.
#include "tavlo/services/olvane_link.h"

#include "tavlo/db/app_database.h"

namespace tavlo {

QFuture<std::optional<OlvaneLink>> OlvaneLink::read(db::AppDatabase& db)
{
    return db.metaGet(QString::fromLatin1(metaKey)).then([](std::optional<QString> text) {
        return fromText(text);
    });
}

QFuture<void> OlvaneLink::write(db::AppDatabase& db) const
{
    return db.metaSet(QString::fromLatin1(metaKey), toText());
}

} // namespace tavlo
