// The accounting movements: every live invoice and voucher of a period, newest first.
#include "tavlo/db/ledger/ledger.h"

#include "tavlo/core/prefetch.h"
#include "tavlo/db/id_map.h"
#include "tavlo/db/row_pass.h"
#include "tavlo/db/sql_cursor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <exception>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace tavlo::db::ledger {

namespace {

// One document as its table gave it. A year holds a hundred thousand: their Guid texts and local
// dates are made on threads of their own while SQLite reads on, and they are put in order only
// then.
struct MovementCells {
    qint64 secs = 0;
    qint64 number = 0;
    qint64 cid = 0;
    double total = 0;
    double lTotal = 0;
    double rate = 1;
    const QString* party = nullptr;
    int type = 0;
    int howBill = 0;
    // The Guid as its bytes when it is short text, as every Guid the program writes is.
    const QString* oddGuid = nullptr;
    quint8 guidSize = 0;
    std::array<char, 39> guidBytes;
};

QString guidOf(const MovementCells& cells)
{
    if (cells.oddGuid)
        return *cells.oddGuid;
    const char* bytes = cells.guidBytes.data();
    const auto ascii = std::all_of(
        bytes, bytes + cells.guidSize, [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    return ascii ? QString::fromLatin1(bytes, cells.guidSize) : QString::fromUtf8(bytes, cells.guidSize);
}

// The documents as they are read, and two threads that make their dates and their texts
// meanwhile. Each local date goes through the C library's zone under its lock, a fifth of a
// microsecond apiece, and each text is an allocation: each lane takes about as long as SQLite's
// reading, and trails it. A lane reads only documents published to it, and the array moves only
// while no lane reads it.
class MovementReader {
public:
    explicit MovementReader(size_t expected)
    {
        _docs.reserve(expected);
        _secs.reserve(expected);
        _dates.reserve(expected);
        _guids.reserve(expected);
        // A small shop's file is read before a thread would have started.
        if (expected < kWorthThreads)
            return;
        for (Lane& lane : _lanes) {
            try {
                lane.thread = std::thread([this, &lane] { convert(lane); });
            } catch (const std::system_error&) {
                // No thread to be had: finish() does the lane's work.
            }
        }
        try {
            // The answer's own array, its pages taken while SQLite reads; a table whose row ids
            // run far past its rows gets the rest when the documents are counted.
            _preparing = std::thread([this, expected] { _list.resize(std::min(expected, kMostPrepared)); });
        } catch (const std::system_error&) {
        }
    }
    // A pass that failed: the lanes stop after what they were given.
    ~MovementReader()
    {
        if (!_finished) {
            _finished = true;
            publish(_docs.size() | kFinishedBit);
            for (Lane& lane : _lanes) {
                if (lane.thread.joinable())
                    lane.thread.join();
            }
        }
        if (_preparing.joinable())
            _preparing.join();
    }
    MovementReader(const MovementReader&) = delete;
    MovementReader& operator=(const MovementReader&) = delete;

    MovementCells& add()
    {
        if (_docs.size() == _docs.capacity()) {
            publish(_docs.size());
            for (Lane& lane : _lanes) {
                if (lane.thread.joinable())
                    waitConverted(lane, _docs.size());
            }
            _docs.reserve(_docs.capacity() * 2 + 1024);
        }
        MovementCells& cells = _docs.emplace_back();
        if (_docs.size() % kBatch == 0)
            publish(_docs.size() - 1);
        return cells;
    }
    // A Guid that is no short text, for the document being filled.
    const QString* keep(QString guid) { return &_oddGuids.emplace_back(std::move(guid)); }

    // Every document made; rethrows what failed on a lane.
    void finish()
    {
        if (_finished)
            return;
        _finished = true;
        publish(_docs.size() | kFinishedBit);
        for (Lane& lane : _lanes) {
            if (lane.thread.joinable())
                lane.thread.join();
            else
                convert(lane);
        }
        for (Lane& lane : _lanes) {
            if (lane.failure)
                std::rethrow_exception(std::exchange(lane.failure, nullptr));
        }
    }

    // After finish().
    const std::vector<MovementCells>& docs() const { return _docs; }
    const std::vector<qint64>& secs() const { return _secs; }
    const std::vector<QDateTime>& dates() const { return _dates; }
    std::vector<QString>& guids() { return _guids; }
    // An array of as many documents, each as made by default.
    std::vector<DocSummary> takeList()
    {
        if (_preparing.joinable())
            _preparing.join();
        std::vector<DocSummary> list = std::move(_list);
        list.resize(_docs.size());
        // A few documents of a big file keep no big array.
        if (list.capacity() > 2 * list.size() + 1024)
            list.shrink_to_fit();
        return list;
    }

private:
    static constexpr size_t kFinishedBit = size_t(1) << (sizeof(size_t) * 8 - 1);
    static constexpr size_t kBatch = 512;
    static constexpr size_t kMostPrepared = size_t(1) << 18;
    static constexpr size_t kWorthThreads = 4096;

    // Every member has its initialiser, as the lanes are made from `dates` alone.
    struct Lane {
        bool dates = false;
        std::thread thread {};
        std::atomic<size_t> converted { 0 };
        std::exception_ptr failure {};
    };

    // Hands over the documents before `count`; the last one added may still be being filled.
    void publish(size_t count)
    {
        _published.store(count, std::memory_order_release);
        _published.notify_all();
    }
    static void waitConverted(Lane& lane, size_t count)
    {
        size_t now = lane.converted.load(std::memory_order_acquire);
        while (now < count) {
            lane.converted.wait(now, std::memory_order_acquire);
            now = lane.converted.load(std::memory_order_acquire);
        }
    }
    void convert(Lane& lane)
    {
        size_t at = lane.converted.load(std::memory_order_relaxed);
        for (;;) {
            const size_t published = _published.load(std::memory_order_acquire);
            const size_t ready = published & ~kFinishedBit;
            // After a failure the reading goes on to its end; its documents are dropped with it.
            if (lane.failure)
                at = ready;
            try {
                for (; at < ready; ++at) {
                    const MovementCells& cells = _docs[at];
                    if (lane.dates) {
                        _secs.push_back(cells.secs);
                        _dates.push_back(QDateTime::fromSecsSinceEpoch(cells.secs));
                    } else {
                        _guids.push_back(guidOf(cells));
                    }
                }
            } catch (...) {
                lane.failure = std::current_exception();
                at = ready;
            }
            lane.converted.store(at, std::memory_order_release);
            lane.converted.notify_all();
            if (published & kFinishedBit)
                return;
            _published.wait(published, std::memory_order_acquire);
        }
    }

    std::vector<MovementCells> _docs;
    // Where they stay put while more are added.
    std::deque<QString> _oddGuids;
    std::vector<DocSummary> _list;
    // The dates' lane.
    std::vector<qint64> _secs;
    std::vector<QDateTime> _dates;
    // The texts' lane.
    std::vector<QString> _guids;
    std::atomic<size_t> _published { 0 };
    std::array<Lane, 2> _lanes { Lane { true }, Lane { false } };
    bool _finished = false;
    std::thread _preparing;
};

// Work run on a thread of its own while the caller does its share, done by the time the object
// goes; where no thread is to be had, or the work is too small for one, it is done right there.
class AsideJob {
public:
    template <typename F> AsideJob(bool aside, F&& work)
    {
        if (aside) {
            try {
                _thread = std::thread(work);
                return;
            } catch (const std::system_error&) {
            }
        }
        work();
    }
    ~AsideJob()
    {
        if (_thread.joinable())
            _thread.join();
    }
    AsideJob(const AsideJob&) = delete;
    AsideJob& operator=(const AsideJob&) = delete;

private:
    std::thread _thread;
};

// The places of the documents newest first, a tie in the order they were read: a stable radix
// sort on the seconds before the latest, three passes over eight bytes a document.
std::vector<quint32> newestFirst(const std::vector<qint64>& secs)
{
    const size_t count = secs.size();
    std::vector<quint32> places(count);
    if (count == 0)
        return places;
    const auto [earliest, latest] = std::minmax_element(secs.begin(), secs.end());
    if (quint64(*latest) - quint64(*earliest) > 0xffffffffu) {
        // Dates over a century apart: the plain sort.
        for (size_t i = 0; i < count; ++i)
            places[i] = quint32(i);
        std::stable_sort(
            places.begin(), places.end(), [&](quint32 a, quint32 b) { return secs[a] > secs[b]; });
        return places;
    }
    struct Keyed {
        quint32 key;
        quint32 place;
    };
    std::vector<Keyed> keyed(count);
    for (size_t i = 0; i < count; ++i)
        keyed[i] = { quint32(quint64(*latest) - quint64(secs[i])), quint32(i) };
    std::vector<Keyed> spare(count);
    constexpr int kBits = 11;
    constexpr quint32 kMask = (1u << kBits) - 1;
    for (int shift = 0; shift < 32; shift += kBits) {
        std::array<size_t, kMask + 1> starts {};
        for (const Keyed& k : keyed)
            ++starts[(k.key >> shift) & kMask];
        size_t sum = 0;
        for (size_t& s : starts)
            sum += std::exchange(s, sum);
        for (const Keyed& k : keyed)
            spare[starts[(k.key >> shift) & kMask]++] = k;
        keyed.swap(spare);
    }
    for (size_t i = 0; i < count; ++i)
        places[i] = keyed[i].place;
    return places;
}

// The rows the table may hold at most, for the arrays' first size.
qint64 rowsAtMost(DbContext& c, const QString& table)
{
    return std::max<qint64>(0, c.scalar(QStringLiteral("SELECT MAX(rowid) FROM %1").arg(table)).toInt(0));
}

} // namespace

std::vector<DocSummary> accountingMovements(DbContext& c, const QDateTime& from, const QDateTime& to)
{
    const QDateTime start = dayStart(from);
    const QDateTime end = dayEnd(to);
    // Each table is read in one pass inside SQLite's loop (see RowPass), the names of the parties
    // and expense kinds once, as the LEFT JOINs on their ids found them, each shared by its
    // documents; the order is found on the documents' seconds rather than on dates that each
    // compare through the local zone.
    IdMap<QString> parties;
    parties.denseUpTo(c.scalar(QStringLiteral("SELECT MAX(MID) FROM tblCustSupp")).toInt(-1));
    c.each(QStringLiteral("SELECT MID, ANa FROM tblCustSupp"), {}, [&](const SqlCursor& r) {
        if (r.isInteger(0) && !r.isNull(1))
            parties[r.integer(0)] = r.value(1).toText();
    });
    IdMap<QString> expenses;
    c.each(QStringLiteral("SELECT ExpID, ANa FROM tblExpenses"), {}, [&](const SqlCursor& r) {
        if (r.isInteger(0) && !r.isNull(1))
            expenses[r.integer(0)] = r.value(1).toText();
    });
    const auto nameIn
        = [](const IdMap<QString>& names, const RowPass::Cells& r, int column) -> const QString* {
        return r.isInteger(column) ? names.find(r.integer(column)) : nullptr;
    };
    // The cells as SqlCursor::value reads them, the usual kinds without a detour.
    const auto whole = [](const RowPass::Cells& r, int column) {
        return r.isInteger(column) ? r.integer(column) : r.value(column).toInt();
    };
    const auto real = [](const RowPass::Cells& r, int column, double fallback) {
        return r.isNumber(column) ? r.real(column) : r.value(column).toReal(fallback);
    };
    const QString sales = QStringLiteral("tblSaleInvoice");
    const QString purchases = QStringLiteral("tblBayInvoice");
    const QString vouchers = QStringLiteral("tblTakePayment");
    const qint64 most = rowsAtMost(c, sales) + rowsAtMost(c, purchases) + rowsAtMost(c, vouchers);
    MovementReader reader(size_t(std::min<qint64>(most, qint64(1) << 22)));
    const auto keepGuid = [&reader](MovementCells& doc, const RowPass::Cells& r, int column) {
        const std::string_view bytes = r.isText(column) ? r.utf8(column) : std::string_view();
        if (r.isText(column) && bytes.size() <= doc.guidBytes.size()) {
            doc.guidSize = quint8(bytes.size());
            std::memcpy(doc.guidBytes.data(), bytes.data(), bytes.size());
        } else {
            doc.oddGuid
                = reader.keep(r.isText(column) ? QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))
                                               : r.value(column).toText());
        }
    };

    // Where each table keeps the cells; a voucher has an expense kind and no way of payment.
    struct Columns {
        QString sql;
        int expense = -1;
        int total = 5;
        int lTotal = 6;
        int howBill = 7;
    };
    const QString invoices = QStringLiteral(
        "SELECT tavlo_pass(Guid, IType, INum, IDate, CSid, Total, LTotal, HowBill, CID, Rate)"
        " FROM %1 WHERE IsDelete = 0 AND IDate BETWEEN ?1 AND ?2");
    const Columns tables[] = {
        { invoices.arg(sales) },
        { invoices.arg(purchases) },
        { QStringLiteral("SELECT tavlo_pass(Guid, Ptype, Pnum, Pdate, CSid, ExpID, Total, LTotal, CID, Rate)"
                         " FROM %1 WHERE IsDelete = 0 AND Pdate BETWEEN ?1 AND ?2")
                .arg(vouchers),
            5, 6, 7, -1 },
    };
    for (const Columns& at : tables) {
        RowPass::run(c, at.sql, { start, end }, [&](const RowPass::Cells& r) {
            MovementCells& doc = reader.add();
            keepGuid(doc, r, 0);
            doc.type = int(whole(r, 1));
            doc.number = whole(r, 2);
            doc.secs = whole(r, 3);
            // The party's name, else a voucher's expense kind's, else empty (a NULL name too).
            doc.party = nameIn(parties, r, 4);
            if (!doc.party && at.expense >= 0)
                doc.party = nameIn(expenses, r, at.expense);
            doc.total = real(r, at.total, 0.0);
            doc.lTotal = real(r, at.lTotal, 0.0);
            if (at.howBill >= 0)
                doc.howBill = int(whole(r, at.howBill));
            doc.cid = whole(r, 8);
            doc.rate = real(r, 9, 1.0);
        });
    }
    reader.finish();

    const std::vector<MovementCells>& docs = reader.docs();
    const std::vector<QDateTime>& dates = reader.dates();
    std::vector<QString>& guids = reader.guids();
    const std::vector<quint32> places = newestFirst(reader.secs());
    std::vector<DocSummary> list = reader.takeList();
    // The places follow the dates, not the order of writing: each document is asked for ahead of
    // its turn, so that the walk does not wait on memory for each. Two threads take half each.
    const auto gather = [&](size_t from, size_t to) {
        constexpr size_t kAhead = 12;
        for (size_t i = from; i < to; ++i) {
            if (i + kAhead < to) {
                const quint32 next = places[i + kAhead];
                prefetchForRead(&docs[next]);
                prefetchForRead(&guids[next]);
                prefetchForRead(&dates[next]);
            }
            const quint32 at = places[i];
            const MovementCells& cells = docs[at];
            DocSummary& doc = list[i];
            doc.guid = std::move(guids[at]);
            doc.type = cells.type;
            doc.number = cells.number;
            doc.date = dates[at];
            if (cells.party)
                doc.party = *cells.party;
            doc.total = cells.total;
            doc.lTotal = cells.lTotal;
            doc.howBill = cells.howBill;
            doc.cid = cells.cid;
            doc.rate = cells.rate;
        }
    };
    constexpr size_t kWorthAThread = 8192;
    const size_t half = places.size() / 2;
    {
        AsideJob second(places.size() >= kWorthAThread, [&] { gather(half, places.size()); });
        gather(0, half);
    }
    return list;
}

} // namespace tavlo::db::ledger
