#pragma once

namespace tavlo {

// Call first thing in a program, before any local time is worked out. With TZ unset, glibc looks
// at /etc/localtime again for every local-time conversion, a file-system call that costs some
// twenty times the conversion itself; naming that file makes it read the zone once. A TZ that is
// set, even to nothing, is left as it is; on systems other than Linux this does nothing.
void pinLocalZone();

} // namespace tavlo
