#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

namespace tavlo {

namespace db {
class AppDatabase;
}

// Fills the item catalogue and the answer memo of the first sale list after start, so that the
// first item picker and sale list open at once: the catalogue, then the days with sales, then the
// newest day's sales. Each read is asked only once the one before has answered, so whatever a
// screen asks meanwhile queues on the database worker ahead of the next one. A failure, or a
// database that is no longer the shop's (`current` returns another object), ends it silently.
class ListWarmup : public QObject {
    Q_OBJECT
public:
    using Current = std::function<db::AppDatabase*()>;

    // Starts on the next turn of the event loop; the object deletes itself when it ends, and ends
    // with `parent`.
    static ListWarmup* start(Current current, QObject* parent);

    // The sale type whose list is warmed.
    static constexpr int kSaleType = 22;

signals:
    void finished();

private:
    ListWarmup(Current current, QObject* parent);
    // The database to ask, or null when the one warmed so far was replaced.
    db::AppDatabase* _still();
    void _catalogue();
    void _days();
    void _sales(const QDateTime& day);
    void _dropStream();
    void _end();

    Current _current;
    db::AppDatabase* _db = nullptr;
    // The list stream of the step under way; it goes once it has answered.
    std::unique_ptr<QObject> _stream;
    bool _ended = false;
};

} // namespace tavlo
