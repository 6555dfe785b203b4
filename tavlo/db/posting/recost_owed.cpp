/*
 * Keeps the owed re-cost as a single keyed row in tblTavloMeta, where the row's presence is the
 * whole answer.
 */
#include "tavlo/db/posting/recost_owed.h"

#include "tavlo/db/schema_setup/schema_setup.h"

namespace tavlo::db::posting {

namespace {

const QString kOwedKey = QStringLiteral("fifo.owed");

} // namespace

void markRecostOwed(DbContext& c)
{
    // The time is only information: recostOwed tests for a value and doesn't read it.
    schema_setup::metaSet(c, kOwedKey, QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
}

void clearRecostOwed(DbContext& c)
{
    c.execute(QStringLiteral("DELETE FROM tblTavloMeta WHERE Key = ?"), { kOwedKey },
        { QStringLiteral("tblTavloMeta") });
}

bool recostOwed(DbContext& c)
{
    return schema_setup::metaGet(c, kOwedKey).has_value();
}

} // namespace tavlo::db::posting
