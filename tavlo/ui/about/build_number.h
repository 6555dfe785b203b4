#pragma once

#include <QString>

namespace tavlo {

// The build number of the running program, as the build system stamped it.
QString buildNumber();

} // namespace tavlo
