/*
 * Keeps a bounded set of answers, each stored with a generation number derived from per-table
 * commit counts. Asking for a generation starts the counting, and stop ends it; the methods that
 * assert the thread must run on the creating one.
 */
#include "tavlo/db/answer_memo.h"

namespace tavlo::db {

namespace {
constexpr int kKeptAnswers = 40;
}

AnswerMemo::AnswerMemo(DbWorker* worker, QObject* context)
    : _worker(worker)
    , _context(context)
    , _thread(QThread::currentThread())
{
}

AnswerMemo::~AnswerMemo()
{
    QObject::disconnect(_subscription);
}

void AnswerMemo::stop()
{
    assertThread();
    QObject::disconnect(_subscription);
    _subscription = {};
    _counting = false;
}

void AnswerMemo::onTablesUpdated(const QSet<QString>& tables)
{
    assertThread();
    if (!_counting)
        return;
    for (const QString& t : tables)
        ++_writeCounts[t];
}

qint64 AnswerMemo::generation(const QSet<QString>& tables)
{
    assertThread();
    if (!_counting && !_worker->isClosed()) {
        _counting = true;
        if (!_subscription)
            _subscription = QObject::connect(_worker, &DbWorker::committed, _context,
                [this](const QSet<QString>& t, const DbContext::ChangedKeys&) { onTablesUpdated(t); });
    }
    // Counts only grow, so a counted commit to any of these tables raises the sum: 2 and 1 give 3,
    // then 4.
    qint64 sum = 0;
    for (const QString& t : tables)
        sum += _writeCounts.value(t, 0);
    return sum;
}

void AnswerMemo::keepAnswer(const QString& key, qint64 generation, std::any answer)
{
    assertThread();
    auto it = _kept.find(key);
    if (it != _kept.end()) {
        // A known key keeps its place in _keptOrder, so no key is queued twice.
        it->second = { generation, std::move(answer) };
        return;
    }
    _kept.emplace(key, Kept { generation, std::move(answer) });
    _keptOrder.push_back(key);
    // The 41st key drops the one first added.
    if (int(_keptOrder.size()) > kKeptAnswers) {
        _kept.erase(_keptOrder.front());
        _keptOrder.pop_front();
    }
}

} // namespace tavlo::db
