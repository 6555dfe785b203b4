#pragma once

#include <QThreadPool>

#include <memory>
#include <utility>

namespace tavlo {

// The threads the program's own background work runs on (reading files, decoding pictures,
// copying the catalogue, making PDFs). Qt's painting splits large fills over the global pool and
// waits for them, so a long job of ours there would hold up every paint until it ended.
QThreadPool& backgroundPool();

// `value`, shared, and freed on the background pool by whoever lets go of it last: freeing a big
// value (a plan of 100,000 rows, each with its item) takes tens of milliseconds, too long for the
// UI thread.
template <typename T> std::shared_ptr<const T> sharedFreedOnPool(T value)
{
    return std::shared_ptr<const T>(
        new T(std::move(value)), [](const T* held) { backgroundPool().start([held] { delete held; }); });
}

} // namespace tavlo
