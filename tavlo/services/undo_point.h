#pragma once

#include "tavlo/core/when_finished.h"
#include "tavlo/db/stop_point.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFuture>
#include <QPromise>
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
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> out = promise->future();
    auto* app = QCoreApplication::instance();
    thenOn(taking, app, [=](QFuture<Taken> took) {
        Taken taken;
        try {
            taken = took.result();
        } catch (...) {
            promise->setException(std::current_exception());
            promise->finish();
            return;
        }
        beginAction(taken.path);
        auto failed = [=](std::exception_ptr error) {
            book.clear();
            QFile::remove(taken.path);
            endAction(taken.path);
            promise->setException(error);
            promise->finish();
        };
        book.open(taken);
        thenOn(book.settled(), app, [=](QFuture<void>) {
            db::stop_point::reach("undo.opened");
            QFuture<T> running;
            try {
                running = action();
            } catch (...) {
                failed(std::current_exception());
                return;
            }
            thenOn(running, app, [=](QFuture<T> done) {
                try {
                    if constexpr (std::is_void_v<T>) {
                        done.waitForFinished();
                    } else {
                        promise->addResult(done.result());
                    }
                } catch (...) {
                    failed(std::current_exception());
                    return;
                }
                db::stop_point::reach("undo.done");
                book.confirm();
                endAction(taken.path);
                promise->finish();
            });
        });
    });
    return out;
}

} // namespace undo_point

} // namespace tavlo
