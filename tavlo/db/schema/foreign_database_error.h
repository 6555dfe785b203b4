#pragma once

#include "tavlo/db/app_error.h"

#include <QStringList>

namespace tavlo::db {

// The file holds tables of another program and no schema version of this one; it is not taken
// over, and nothing in it is written.
class ForeignDatabaseError : public AppError {
public:
    ForeignDatabaseError(QString path, QStringList foreignTables);
    const QString& path() const { return _path; }
    const QStringList& foreignTables() const { return _foreignTables; }

private:
    QString _path;
    QStringList _foreignTables;
};

} // namespace tavlo::db
