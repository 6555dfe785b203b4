#pragma once

#include <QtGlobal>

namespace tavlo::db {

// The units the sample items are counted in, found or made by name.
struct SampleUnits {
    qint64 piece = 0;
    qint64 kilogram = 0;
    qint64 carton = 0;
    qint64 bag = 0;
};

} // namespace tavlo::db
