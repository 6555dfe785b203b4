// The kept FIFO tails built while the worker has nothing else to do: a file that came without them
// (by import, or from a version that kept none) would otherwise make the first sale of each item
// read the item's whole history.
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/schema_setup/schema_setup.h"
#include "tavlo/db/stop_point.h"

#include <chrono>
#include <limits>

namespace tavlo::db::posting {

namespace {

// Items walked at a time, between two looks at the queue: a few histories, a few milliseconds.
constexpr int kGroup = 4;
// Item ids looked over in one statement for a missing tail, so that a stretch of items that all
// have theirs costs a turn no more than a group does.
constexpr qint64 kSpan = 1024;
// A turn commits after this long, so that its write transaction stays short.
constexpr std::chrono::milliseconds kTurn { 8 };

// Where this connection's build stands: the items up to `after` are done. Lost with a rollback,
// after which the build looks over the items from the first again.
struct TailBuildPlace {
    std::optional<qint64> after;
};

} // namespace

bool buildFifoTailsStep(DbContext& c, const std::function<bool()>& jobWaiting)
{
    schema_setup::armFifoTails(c);
    const auto started = std::chrono::steady_clock::now();
    std::optional<qint64> place = c.local<TailBuildPlace>().after;
    qint64 after = 0;
    bool more = true;
    c.transaction([&] {
        const std::optional<SqlRow> ends
            = c.selectFirst(QStringLiteral("SELECT MIN(MID), MAX(MID) FROM tblMats"));
        if (!ends || ends->at(0).isNull()) {
            more = false;
            return;
        }
        const qint64 first = ends->at(0).toInt(0);
        const qint64 last = ends->at(1).toInt(0);
        // The first item counts as looked over once its tail is there: `after` stays a number.
        after = place ? *place : first == std::numeric_limits<qint64>::min() ? first : first - 1;
        for (;;) {
            if (after >= last) {
                more = false;
                return;
            }
            const qint64 spanEnd = quint64(last) - quint64(after) <= quint64(kSpan) ? last : after + kSpan;
            std::vector<qint64> ids;
            for (const SqlRow& r :
                c.select(QStringLiteral("SELECT m.MID FROM tblMats m WHERE m.MID > ?1 AND m.MID <= ?2 "
                                        "AND m.IsMat IS NOT 11 AND NOT EXISTS (SELECT 1 FROM TavloFifoTail t "
                                        "WHERE t.MID = m.MID) ORDER BY m.MID LIMIT ?3"),
                    { after, spanEnd, kGroup }))
                ids.push_back(r.at(0).toInt());
            // Fewer than a group: the span holds no other item without a tail.
            const qint64 next = ids.size() < size_t(kGroup) ? spanEnd : ids.back();
            keepFifoTails(c, ids);
            after = next;
            if (!ids.empty())
                stop_point::reach("fifo.tails.group");
            if (jobWaiting() || std::chrono::steady_clock::now() - started >= kTurn)
                return;
        }
    });
    c.local<TailBuildPlace>().after = after;
    stop_point::reach("fifo.tails.turn");
    return more;
}

} // namespace tavlo::db::posting
