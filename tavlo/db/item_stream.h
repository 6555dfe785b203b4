#pragma once

#include "tavlo/db/item_view.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

namespace tavlo::db {

class AppDatabase;

// A watched item list: the catalogue filtered by a search text and a group, sent when the stream
// starts and again after every write to items, prices or moves. Each notice starts a request and
// only the latest request's answer is delivered, so a burst of writes gives one list. Destroying
// the stream (or its receiver) cancels it; an answer still on its way then goes nowhere.
class ItemStream : public QObject {
public:
    using Answer = std::function<void(const ItemList&)>;
    // A failed read is not delivered as an answer; the stream keeps its last list.
    using Failure = std::function<void(std::exception_ptr)>;

    ItemStream(AppDatabase* db, QString search, qint64 group, QObject* receiver, Answer onAnswer,
        Failure onError = {});
    ~ItemStream() override;

    // Sends once, then follows the table notices. Called once.
    void start();
    void cancel();
    bool isCancelled() const { return _cancelled; }

private:
    void send();

    QPointer<AppDatabase> _db;
    QString _search;
    qint64 _group;
    QPointer<QObject> _receiver;
    bool _hasReceiver;
    Answer _onAnswer;
    Failure _onError;
    quint64 _requests = 0;
    bool _cancelled = false;
    QMetaObject::Connection _subscription;
};

} // namespace tavlo::db
