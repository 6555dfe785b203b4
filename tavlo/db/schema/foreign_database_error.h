#pragma once

#include "tavlo/db/app_error.h"

#include <QStringList>

namespace tavlo::db {

// The file holds tables of another program and no schema version of this one; it is not taken
// over, and nothing in it is written. When a log file lay beside it, the open first kept the file
// and its log aside as the set `keptAs`, since SQLite folds such a log in at the first read.
class ForeignDatabaseError : public AppError {
public:
    ForeignDatabaseError(QString path, QStringList foreignTables, QString keptAs = {});
    const QString& path() const { return _path; }
    const QStringList& foreignTables() const { return _foreignTables; }
    const QString& keptAs() const { return _keptAs; }

private:
    QString _path;
    QStringList _foreignTables;
    QString _keptAs;
};

} // namespace tavlo::db
