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
        QPointer<Settings> keep(&settings);
        return undo_point::guard<T>(
            undo_point::take(database, settings, folder(), fileName()), std::move(action),
            [keep, kind](const undo_point::Taken& taken) {
                if (keep)
                    recordPoint(*keep, taken, kind);
            },
            [keep] {
                if (keep)
                    clearPoint(*keep);
            });
    }

    // The kind of the undoable last delete; none when there is none (a missing file or time
    // clears the record).
    static QFuture<std::optional<db::WipeKind>> pending(Settings& settings);
    // Drops the point when it is newer than `time` (always without a time).
    static void dropIfNewer(Settings& settings, const std::optional<QDateTime>& time);

private:
    static void recordPoint(Settings& settings, const undo_point::Taken& taken, db::WipeKind kind);
    static void clearPoint(Settings& settings);
};

} // namespace tavlo
