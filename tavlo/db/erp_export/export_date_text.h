#pragma once

#include <QByteArray>

namespace tavlo::db::erp_export {

// The date text of the exchange file: local "yyyy-MM-ddTHH:mm:ss.zzz", with three more digits of
// microseconds only when they are not zero.
QByteArray exportDateText(qint64 microsSinceEpoch);

} // namespace tavlo::db::erp_export
