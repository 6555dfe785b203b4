#pragma once

#include <QThreadPool>

namespace tavlo {

// The threads the program's own background work runs on (reading files, decoding pictures,
// copying the catalogue, making PDFs). Qt's painting splits large fills over the global pool and
// waits for them, so a long job of ours there would hold up every paint until it ended.
QThreadPool& backgroundPool();

} // namespace tavlo
