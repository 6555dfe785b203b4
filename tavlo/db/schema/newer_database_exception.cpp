/*
 * Builds the two-language error for a too new schema and keeps both version numbers for the
 * caller.
 */
#include "tavlo/db/schema/newer_database_exception.h"

namespace tavlo::db {

namespace {
QString newerText(int found, int supported)
{
    // The first arg fills %1 and the second %2: found 12, supported 11 gives "schema 12, this
    // build reads up to 11".
    return QStringLiteral(
        "بيانات Tavlo هذه من إصدار أحدث، شغّل آخر إصدار من البرنامج.\n"
        "This Tavlo data was made by a newer version (schema %1, this build reads up to %2). "
        "Run the latest build.")
        .arg(found)
        .arg(supported);
}
} // namespace

NewerDatabaseException::NewerDatabaseException(int foundVersion, int supportedVersion)
    : AppError(newerText(foundVersion, supportedVersion))
    , _foundVersion(foundVersion)
    , _supportedVersion(supportedVersion)
{
}

} // namespace tavlo::db
