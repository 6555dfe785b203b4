#pragma once

#include <cstdint>

// The time SQLite's connections of this process spend writing and syncing the -wal files, so a
// Save's time can be split into its log's write, its commit's sync and the rest. Installed as the
// default file layer over the system's own, which does all the work; every connection opened after
// `install` goes through it.
namespace sync_clock {

struct Totals {
    std::int64_t walWriteNs = 0;
    std::int64_t walSyncNs = 0;
    std::int64_t walSyncs = 0;
};

void install();
Totals now();

} // namespace sync_clock
