/*
 * Gives the process a TZ that names the system zone file when Linux started it without one.
 */
#include "tavlo/core/local_zone.h"

#include <QByteArray>
#include <QtGlobal>

namespace tavlo {

void pinLocalZone()
{
#if defined(Q_OS_LINUX)
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
}

} // namespace tavlo
