#pragma once

#include "tavlo/db/wipe/wipe_kind.h"
#include "tavlo/services/undo_point.h"

#include <QDateTime>
#include <QFuture>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace tavlo {

// The one-step undo of the last bulk delete: "before-delete.sqlite" in the support directory.
class DeleteUndo {
public:
    DeleteUndo() = delete;

    static QString fileName() { return QStringLiteral("before-delete.sqlite"); }
    // The directory of the point; tests replace it.
    static std::function<QString()> folder;

    // Runs `action` inside the point; fails with the action's error or that of the copy (then
    // the action does not run).
    template <typename T>
    static QFuture<T> guard(
        db::AppDatabase& database, Settings& settings, db::WipeKind kind, std::function<QFuture<T>()> action)
    {
        return undo_point::guard<T>(undo_point::take(database, settings, folder(), fileName()),
            std::move(action), book(settings, kind));
    }

    // The kind of the undoable last delete; none when there is none (a missing file or time
    // clears the record, and so does a point left open by an earlier run whose delete never
    // committed).
    static QFuture<std::optional<db::WipeKind>> pending(Settings& settings);
    // Drops the point when it is newer than `time` (always without a time).
    static void dropIfNewer(Settings& settings, const std::optional<QDateTime>& time);

private:
    static undo_point::Book book(Settings& settings, db::WipeKind kind);
};

} // namespace tavlo
