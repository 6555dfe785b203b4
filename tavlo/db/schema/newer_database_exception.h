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

} // namespace tavlo::db
