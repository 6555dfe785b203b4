#pragma once

// The sample data set's rows, as functions of the worker's connection.
#include "tavlo/db/db_context.h"
#include "tavlo/db/samples/sample_types.h"

#include <QDateTime>
#include <QStringList>

namespace tavlo::db::samples {

// The piece, kilogram, carton and bag units, each made when there is none of its name.
SampleUnits units(DbContext& c);
// The attribute, groups, items, parties and ten days of documents before `now`, each operation
// committing on its own. Answers the GUIDs of the items, parties and documents written.
QStringList writeDocuments(DbContext& c, SampleUnits units, QDateTime now);

} // namespace tavlo::db::samples
