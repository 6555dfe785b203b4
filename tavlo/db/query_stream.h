#pragma once

#include "tavlo/db/db_fwd.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tavlo::db {

// The part of a query stream that does not depend on the answer's type: it listens to the
// worker's notices and decides when the query runs again.
class StreamCore : public QObject {
    Q_OBJECT
public:
    StreamCore(DbWorker* worker, QSet<QString> reads, QObject* receiver);
    ~StreamCore() override;

    // Starts the first run. Called once, after the run function is set.
    void start();
    bool isRunning() const { return _running; }

protected:
    // Submits one run; `finished` must be called on the UI thread when it is over.
    virtual void runOnce() = 0;
    // Called by a finished run: tells whether its answer is current and may be delivered.
    bool finished();
    // Runs `job` on the worker; `done` is called on the UI thread with the job's failure (null when
    // it succeeded), unless the stream has gone by then. Nothing runs once the worker is gone.
    void submit(std::function<void(DbContext&)> job, std::function<void(std::exception_ptr)> done);

private:
    void onTablesUpdated(const QSet<QString>& tables);

    QPointer<DbWorker> _worker;
    QSet<QString> _reads;
    bool _running = false;
    bool _stale = false;
    bool _alive = true;
};

// A query that runs again whenever a table it reads is written, delivering each new answer on the
// UI thread. When notices come faster than answers, only the latest answer is delivered. The
// stream stops when it is destroyed or when its receiver goes.
template <typename T> class QueryStream : public StreamCore {
public:
    using Query = std::function<T(DbContext&)>;
    using Answer = std::function<void(const T&)>;
    using Failure = std::function<void(std::exception_ptr)>;

    QueryStream(DbWorker* worker, QSet<QString> reads, QObject* receiver, Query query, Answer answer,
        Failure failure = {})
        : StreamCore(worker, std::move(reads), receiver)
        , _query(std::move(query))
        , _answer(std::move(answer))
        , _failure(std::move(failure))
    {
    }

protected:
    void runOnce() override
    {
        // The answer is kept for the UI thread, which reads it once the job is over: when the
        // stream goes first, it is simply dropped, and it always arrives through the event loop,
        // never inside watch() itself.
        auto value = std::make_shared<std::optional<T>>();
        submit([query = _query, value](DbContext& c) { value->emplace(query(c)); },
            [this, value](std::exception_ptr error) {
                if (!finished())
                    return;
                if (!error)
                    _answer(**value);
                else if (_failure)
                    _failure(error);
            });
    }

private:
    Query _query;
    Answer _answer;
    Failure _failure;
};

// Starts a stream; keep the pointer for as long as the answers are wanted.
template <typename T>
std::unique_ptr<QueryStream<T>> watch(DbWorker* worker, QSet<QString> reads, QObject* receiver,
    typename QueryStream<T>::Query query, typename QueryStream<T>::Answer answer,
    typename QueryStream<T>::Failure failure = {})
{
    auto stream = std::make_unique<QueryStream<T>>(
        worker, std::move(reads), receiver, std::move(query), std::move(answer), std::move(failure));
    stream->start();
    return stream;
}

} // namespace tavlo::db
