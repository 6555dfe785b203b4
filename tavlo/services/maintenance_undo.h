#pragma once

#include "tavlo/services/undo_point.h"

#include <QDateTime>
#include <QFuture>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace tavlo {

// The one-step undo of the last data-check repair: "before-maintenance.sqlite" in the support
// directory.
class MntUndo {
public:
    MntUndo() = delete;

    static QString fileName() { return QStringLiteral("before-maintenance.sqlite"); }
    static std::function<QString()> folder;

    template <typename T>
    static QFuture<T> guard(db::AppDatabase& database, Settings& settings, std::function<QFuture<T>()> action)
    {
        return undo_point::guard<T>(
            undo_point::take(database, settings, folder(), fileName()), std::move(action), book(settings));
    }

    // Whether a repair can be undone; a missing file or time clears the record, and so does a
    // point left open by an earlier run whose repair never committed.
    static QFuture<bool> pending(Settings& settings);

private:
    static undo_point::Book book(Settings& settings);
    friend class MntUndoDrop;
};

class MntUndoDrop {
public:
    MntUndoDrop() = delete;
    // Drops the repair point when it is newer than `time` (always without a time).
    static void dropIfNewer(Settings& settings, const std::optional<QDateTime>& time);
};

} // namespace tavlo
