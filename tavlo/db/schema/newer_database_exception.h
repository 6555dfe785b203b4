#pragma once

#include "tavlo/db/app_error.h"

namespace tavlo::db {

// The file was written by a newer schema than this build reads; nothing in it may change.
class NewerDatabaseException : public AppError {
public:
    NewerDatabaseException(int foundVersion, int supportedVersion);
    int foundVersion() const { return _foundVersion; }
    int supportedVersion() const { return _supportedVersion; }

private:
    int _foundVersion;
    int _supportedVersion;
};

// The one reading of a stored schema version (SQLite's signed `user_version`, the same four
// bytes the file header holds): above the supported version, or negative, which no version of
// this program writes, the file is taken as newer and left as it is.
inline bool isNewerSchema(int stored, int supported)
{
    return stored > supported || stored < 0;
}

} // namespace tavlo::db
