#include "tavlo/ui/about/build_number.h"

// The build stamps this file alone with the project's version.
#ifndef TAVLO_BUILD_NUMBER
#define TAVLO_BUILD_NUMBER "0"
#endif

namespace tavlo {

QString buildNumber()
{
    return QStringLiteral(TAVLO_BUILD_NUMBER);
}

} // namespace tavlo
