#pragma once

#include "tavlo/core/when_finished.h"
#include "tavlo/db/app_error.h"
#include "tavlo/db/db_worker.h"
#include "tavlo/db/failed_future.h"
#include "tavlo/db/query_stream.h"

#include <QFuture>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThread>

#include <any>
#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace tavlo::db {

// The answer memo: answers of read queries kept per key with the generation of the tables they
// were read from. A generation is the number of committed writes to those tables that this memo
// has been told of (by the worker's committed notice, which goes out before tablesUpdated: a stream
// that re-asks on a notice never meets an answer the write made stale); an answer read at an older
// generation is stale. At most 40 answers are kept,
// the oldest key dropped first. It lives on the thread that made it (the UI thread) and is used
// from there only.
class AnswerMemo {
public:
    // Counts the worker's table notices, received in `context`, once the first generation is asked.
    AnswerMemo(DbWorker* worker, QObject* context);
    ~AnswerMemo();
    AnswerMemo(const AnswerMemo&) = delete;
    AnswerMemo& operator=(const AnswerMemo&) = delete;

    // The sum of the write counts of the tables; starts the counting on the first call.
    qint64 generation(const QSet<QString>& tables);
    void keepAnswer(const QString& key, qint64 generation, std::any answer);
    // Stops counting: after the connection closes nothing is kept any more.
    void stop();

    template <typename T> std::shared_ptr<const T> keptNow(const QString& key, const QSet<QString>& tables)
    {
        assertThread();
        if (_worker->isClosed())
            return {};
        return keptAt<T>(key, generation(tables));
    }

    // The kept answer when current; else compute's answer, kept when no write to `tables` was
    // noticed while it ran.
    template <typename T>
    QFuture<std::shared_ptr<const T>> keep(
        const QString& key, const QSet<QString>& tables, std::function<QFuture<T>()> compute)
    {
        assertThread();
        if (_worker->isClosed())
            return failedFuture<std::shared_ptr<const T>>(std::make_exception_ptr(DatabaseClosedError()));
        const qint64 g = generation(tables);
        if (auto kept = keptAt<T>(key, g))
            return QtFuture::makeReadyFuture(kept);
        return thenOn(compute(), _context, [this, key, tables, g](T value) {
            auto answer = std::make_shared<const T>(std::move(value));
            if (generation(tables) == g)
                keepAnswer(key, g, std::any(answer));
            return answer;
        });
    }

    // A query stream whose first answer is the current kept one (delivered at once); the first
    // live answer is left out when `same` finds it equal to that. Every live answer is kept.
    template <typename T>
    std::unique_ptr<QueryStream<T>> keptWatch(const QString& key, const QSet<QString>& tables,
        QObject* receiver, std::function<T(DbContext&)> query,
        std::function<void(std::shared_ptr<const T>)> onAnswer,
        std::function<void(std::exception_ptr)> onError, std::function<bool(const T&, const T&)> same)
    {
        auto pending = std::make_shared<std::shared_ptr<const T>>(keptNow<T>(key, tables));
        if (*pending)
            onAnswer(*pending);
        // The memo goes with its context; a stream may outlive both.
        QPointer<QObject> alive(_context);
        return watch<T>(
            _worker, tables, receiver, std::move(query),
            [this, alive, key, tables, pending, onAnswer, same](const T& v) {
                auto answer = std::make_shared<const T>(v);
                if (alive)
                    keepAnswer(key, generation(tables), std::any(answer));
                if (*pending) {
                    const auto first = std::move(*pending);
                    pending->reset();
                    if (same && same(*first, v))
                        return;
                }
                onAnswer(answer);
            },
            std::move(onError));
    }

    template <typename T> static bool sameList(const std::vector<T>& a, const std::vector<T>& b)
    {
        return a == b;
    }

private:
    template <typename T> std::shared_ptr<const T> keptAt(const QString& key, qint64 generation) const
    {
        const auto it = _kept.find(key);
        if (it == _kept.end() || it->second.generation != generation)
            return {};
        if (const auto* p = std::any_cast<std::shared_ptr<const T>>(&it->second.answer))
            return *p;
        return {};
    }

    void assertThread() const { Q_ASSERT(QThread::currentThread() == _thread); }
    void onTablesUpdated(const QSet<QString>& tables);

    struct Kept {
        qint64 generation = 0;
        std::any answer;
    };

    DbWorker* _worker;
    QObject* _context;
    QThread* _thread;
    QMetaObject::Connection _subscription;
    bool _counting = false;
    QHash<QString, qint64> _writeCounts;
    std::map<QString, Kept> _kept;
    std::deque<QString> _keptOrder;
};

} // namespace tavlo::db
