#pragma once

#include <QDateTime>

namespace tavlo::db::test {

// Local date-time of a day at an hour.
inline QDateTime at(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

} // namespace tavlo::db::test
