// The asynchronous forms of the posting operations.
#include "tavlo/core/when_finished.h"
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/posting/recost_owed.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stop_point.h"

namespace tavlo::db {

namespace {

struct RecostRun {
    FifoRecostOptions options;
    std::vector<posting::RecostSlice> chunks;
    size_t next = 0;
    int done = 0;
    int all = 0;
    int changed = 0;
    QPromise<int> promise;
};

// The answers come through watchers the context owns: a continuation in the context crashed once
// in the toolkit under load (its promise started after it had gone).
// Each chunk is its own job and transaction, so the event loop turns (and progress shows) between
// chunks, and chunks already written stay written when a later one fails.
void recostNext(DbWorker* worker, QObject* context, std::shared_ptr<RecostRun> run)
{
    // A chunk with nothing to walk only counts as handled.
    while (run->next < run->chunks.size() && run->chunks[run->next].costed.empty()) {
        run->done += run->chunks[run->next++].handled;
        if (run->options.progress)
            run->options.progress(run->done, run->all);
    }
    if (run->next >= run->chunks.size()) {
        const bool mark = !run->options.mids && !run->options.dryRun;
        whenFinished(worker->run([mark](DbContext& c) {
            if (mark) {
                c.transaction([&] {
                    posting::markFifoApplied(c);
                    posting::clearRecostOwed(c);
                });
            }
        }),
            context, [run](QFuture<void> f) {
                try {
                    f.waitForFinished();
                    run->promise.addResult(run->changed);
                } catch (...) {
                    run->promise.setException(std::current_exception());
                }
                run->promise.finish();
            });
        return;
    }
    stop_point::reach("fifo.recost.chunk");
    posting::RecostSlice& slice = run->chunks[run->next++];
    std::vector<qint64> chunk = std::move(slice.costed);
    const int size = slice.handled;
    whenFinished(
        worker->run([chunk = std::move(chunk), since = run->options.since, dry = run->options.dryRun](
                        DbContext& c) { return posting::recostChunk(c, chunk, since, dry); }),
        context, [worker, context, run, size](QFuture<int> f) {
            try {
                run->changed += f.result();
            } catch (...) {
                run->promise.setException(std::current_exception());
                run->promise.finish();
                return;
            }
            run->done += size;
            if (run->options.progress)
                run->options.progress(run->done, run->all);
            recostNext(worker, context, run);
        });
}

} // namespace

QFuture<int> PostingDb::fifoRecost()
{
    return fifoRecost(FifoRecostOptions());
}

QFuture<int> PostingDb::fifoRecost(FifoRecostOptions options)
{
    if (_db.isClosed())
        return failedFuture<int>(std::make_exception_ptr(DatabaseClosedError()));
    stop_point::reach("fifo.recost.start");
    auto run = std::make_shared<RecostRun>();
    run->options = std::move(options);
    run->promise.start();
    QFuture<int> answer = run->promise.future();
    DbWorker* worker = _db._worker.get();
    whenFinished(worker->run([full = !run->options.mids && !run->options.dryRun, mids = run->options.mids](
                                 DbContext& c) {
        // A full run cut off midway leaves items costed two ways; the mark has it finished.
        if (full)
            posting::markRecostOwed(c);
        return posting::recostSlices(c, mids);
    }),
        &_db, [worker, db = &_db, run](QFuture<std::vector<posting::RecostSlice>> f) {
            try {
                run->chunks = f.result();
                for (const posting::RecostSlice& slice : run->chunks)
                    run->all += slice.handled;
            } catch (...) {
                run->promise.setException(std::current_exception());
                run->promise.finish();
                return;
            }
            if (run->options.mids && run->chunks.empty()) {
                run->promise.addResult(0);
                run->promise.finish();
                return;
            }
            recostNext(worker, db, run);
        });
    return answer;
}

QFuture<void> PostingDb::ensureOpeningCosts(std::vector<qint64> mids)
{
    return _db.call<&posting::ensureOpeningCosts>(std::move(mids));
}

QFuture<void> PostingDb::setOpeningCost(qint64 mid, double cost)
{
    return _db.call<&posting::setOpeningCost>(mid, cost);
}

QFuture<bool> PostingDb::recostOwed()
{
    return _db.call<&posting::recostOwed>();
}

QFuture<bool> PostingDb::fifoApplied()
{
    return _db.call<&posting::fifoApplied>();
}

QFuture<std::map<qint64, double>> PostingDb::fifoOpeningCosts()
{
    return _db.call<&posting::fifoOpeningCosts>();
}

} // namespace tavlo::db
