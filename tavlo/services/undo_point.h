#pragma once

#include "tavlo/core/flow.h"
#include "tavlo/db/stop_point.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFuture>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace tavlo {

class Settings;
namespace db {
class AppDatabase;
}

// The common part of the undo points: a full copy of the database in the support directory made
// before an action, kept only when the action succeeded.
namespace undo_point {

struct Taken {
    QString path;
    QDateTime at;
};

// The time now, the copy at `dir`/`fileName` (the folder made when missing) and, with a backup
// folder set, that copy as an automatic backup. Fails when the copy fails.
QFuture<Taken> take(
    db::AppDatabase& database, Settings& settings, const QString& dir, const QString& fileName);

// Whether a point recorded at `at` (none or unreadable counts as newest) is newer than `than`.
bool newerThan(const std::optional<QDateTime>& at, const std::optional<QDateTime>& than);

// How a kind keeps its point in the settings.
struct Book {
    // Records the point as open, before the action runs.
    std::function<void(const Taken&)> open;
    // The action succeeded: the point is offered.
    std::function<void()> confirm;
    // The action failed: no point.
    std::function<void()> clear;
    // Finishes once the record is on disk.
    std::function<QFuture<void>()> settled;
};

// The points whose action runs in this process now; an open point of any other was left by a run
// that ended before its action did. UI thread only.
void beginAction(const QString& path);
void endAction(const QString& path);
bool actionRunning(const QString& path);

// Whether the action of an open point left by an earlier run committed: the live database no
// longer holds what the point's copy holds. When that cannot be told, it counts as committed, so
// the copy is offered rather than lost.
QFuture<bool> actionCommitted(const QString& path);

// Runs `action` inside a point: the point is recorded as open (and on disk) before the action,
// confirmed after its success; after its failure cleared and the point's file deleted, and the
// action's error goes on. A program killed between the action's commit and the confirmation
// leaves the open point for the next start to judge.
template <typename T> QFuture<T> guard(QFuture<Taken> taking, std::function<QFuture<T>()> action, Book book)
{
    auto* app = QCoreApplication::instance();
    // The point, once it is recorded as open.
    auto taken = std::make_shared<std::optional<Taken>>();
    const auto failed = [book, taken](std::exception_ptr) {
        if (!*taken)
            return; // no point was made
        book.clear();
        QFile::remove((*taken)->path);
        endAction((*taken)->path);
    };
    Flow flow(app, failed);
    flow.then([taking] { return taking; }).then([book, taken, app](const Taken& point) {
        *taken = point;
        beginAction(point.path);
        book.open(point);
        return endOf(book.settled(), app);
    });
    // An action that ended without an answer leaves its point open, for the next start to judge.
    flow.finally([taken](Flow::Ending how) {
        if (how == Flow::Ending::stopped && *taken)
            endAction((*taken)->path);
    });
    const auto confirm = [book, taken] {
        db::stop_point::reach("undo.done");
        book.confirm();
        endAction((*taken)->path);
    };
    if constexpr (std::is_void_v<T>) {
        return flow
            .then([action, app] {
                db::stop_point::reach("undo.opened");
                // An action without an answer that ends cancelled counts as done.
                return doneEvenIfCancelled(action(), app);
            })
            .then(confirm)
            .start();
    } else {
        return flow
            .then([action] {
                db::stop_point::reach("undo.opened");
                return action();
            })
            .then([confirm](T value) {
                confirm();
                return value;
            })
            .startAnswering();
    }
}

} // namespace undo_point

} // namespace tavlo
