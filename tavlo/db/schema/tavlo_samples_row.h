#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblTavloSample: the GUIDs of the rows the sample data set made.
#define TAVLO_TAVLOSAMPLES_COLUMNS(X) X(guid, "Guid", Text, NotNull, DefNone, NoConstraint, 5)
#define TAVLO_TAVLOSAMPLES_TABLE(T)                                                                          \
    T(TavloSamples, TavloSample, "tblTavloSample", "tavloSamples", 5, "Guid", nullptr,                       \
        TAVLO_TAVLOSAMPLES_COLUMNS, TAVLO_ROWID, TAVLO_NO_COPY)

TAVLO_TAVLOSAMPLES_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
