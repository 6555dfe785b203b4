#pragma once

#include <QString>

namespace tavlo::db {

// Where the program keeps its own files: the platform's application-support directory. Tests point
// it at a temporary folder.
class AppDirs {
public:
    // The directory, created when missing.
    static QString supportDir();
    // Makes supportDir() answer `dir` from now on; an empty text restores the platform's directory.
    static void setSupportDir(const QString& dir);

    // "tavlo.sqlite" in the support directory.
    static QString databaseFile();
};

} // namespace tavlo::db
