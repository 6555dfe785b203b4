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
        QPointer<Settings> keep(&settings);
        return undo_point::guard<T>(
            undo_point::take(database, settings, folder(), fileName()), std::move(action),
            [keep](const undo_point::Taken& taken) {
                if (keep)
                    recordPoint(*keep, taken);
            },
            [keep] {
                if (keep)
                    clearPoint(*keep);
            });
    }

    // Whether a repair can be undone; a missing file or time clears the record.
    static QFuture<bool> pending(Settings& settings);

private:
    static void recordPoint(Settings& settings, const undo_point::Taken& taken);
    static void clearPoint(Settings& settings);
    friend class MntUndoDrop;
};

class MntUndoDrop {
public:
    MntUndoDrop() = delete;
    // Drops the repair point when it is newer than `time` (always without a time).
    static void dropIfNewer(Settings& settings, const std::optional<QDateTime>& time);
};

} // namespace tavlo
