#pragma once

#include <QString>
#include <QStringList>

namespace tavlo {

// How the CUPS scheduler's view of a queue reads in the spooler's status bits that the printer
// snapshots carry (PRINTER_INFO_2 and JOB_INFO_1), so that one device check serves both systems.
namespace CupsStatus {

// printer-state (3 idle, 4 processing, 5 stopped) and printer-state-reasons.
quint32 printerBits(int state, const QStringList& reasons);
// printer-type bits and printer-is-accepting-jobs. A queue that takes no jobs prints nothing, so
// it counts as worked offline.
quint32 attributeBits(quint32 printerType, bool accepting);
// job-state: 3 pending, 4 held, 5 processing, 6 stopped; finished states give 0.
quint32 jobBits(int state);
// The port text of a device URI: the device name of a serial or parallel line ("ttyUSB0"),
// else the URI without its options.
QString portOf(const QString& deviceUri);

} // namespace CupsStatus

} // namespace tavlo
