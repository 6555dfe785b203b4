#include "tavlo/services/tavlo_file_writer.h"

#include "tavlo/core/app_error.h"
#include "tavlo/services/sha256.h"
#include "tavlo/services/tavlo_file.h"
#include "tavlo/services/tavlo_file_parts.h"

#include <quazip/quazip.h>

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tavlo {

using namespace tavlo_file_parts;

namespace {

constexpr int kStreamThreads = 2;

// One piece of the text on its way through the deflate.
struct Piece {
    QByteArray dictionary;
    QByteArray text;
    bool last = false;
    // Set by the thread that deflates it.
    QByteArray deflated;
    quint32 crc = 0;
    bool done = false;
    bool failed = false;
};

} // namespace

// The text is cut into pieces on the caller's thread; the pieces are deflated side by side on the
// deflate threads; one more thread takes them in order, adds them to the digest and writes them,
// so that the caller only copies the text.
struct TavloFileWriter::State {
    QIODevice* out = nullptr;
    QDateTime time;
    // The piece being filled, and how much of the text went into pieces before it.
    QByteArray pending;
    qint64 cut = 0;
    QByteArray window;

    // Touched by the writing thread only, until it is joined.
    Sha256::Stream digest;
    std::optional<QuaZip> zip;
    std::optional<RawEntry> entry;
    quint32 crc = 0;
    qint64 written = 0;

    std::mutex mutex;
    std::condition_variable changed;
    // Pieces cut and not yet written, oldest first; `waiting` those not yet taken to deflate.
    std::deque<std::shared_ptr<Piece>> queue;
    std::deque<std::shared_ptr<Piece>> waiting;
    std::vector<std::thread> threads;
    std::thread writing;
    bool stopping = false;
    bool lastCut = false;
    std::exception_ptr failure;

    void deflateLoop()
    {
        for (;;) {
            std::shared_ptr<Piece> piece;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stopping || !waiting.empty(); });
                if (waiting.empty())
                    return;
                piece = std::move(waiting.front());
                waiting.pop_front();
            }
            QByteArray deflated;
            bool failed = false;
            try {
                deflated = deflatePiece(piece->dictionary, piece->text, piece->last);
            } catch (...) {
                failed = true;
            }
            const auto crc = quint32(
                crc32(0, reinterpret_cast<const Bytef*>(piece->text.constData()), uInt(piece->text.size())));
            {
                std::lock_guard lock(mutex);
                piece->deflated = std::move(deflated);
                piece->crc = crc;
                piece->failed = failed;
                piece->done = true;
            }
            changed.notify_all();
        }
    }

    void writeLoop()
    {
        try {
            zip.emplace(out);
            startArchive(*zip);
            entry.emplace(*zip, QString(TavloFile::jsonEntry), time);
            for (;;) {
                std::shared_ptr<Piece> piece;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return stopping || (!queue.empty() && queue.front()->done); });
                    if (stopping)
                        return;
                    piece = queue.front();
                }
                if (piece->failed)
                    throw AppError(QStringLiteral("Could not compress the archive entry"));
                digest.add(piece->text);
                entry->write(piece->deflated);
                const qint64 size = piece->text.size();
                crc = written == 0 ? piece->crc : quint32(crc32_combine(crc, piece->crc, z_off_t(size)));
                written += size;
                {
                    std::lock_guard lock(mutex);
                    queue.pop_front();
                }
                changed.notify_all();
                if (piece->last)
                    return;
            }
        } catch (...) {
            std::lock_guard lock(mutex);
            failure = std::current_exception();
            stopping = true;
            waiting.clear();
        }
        changed.notify_all();
    }

    void rethrow()
    {
        std::lock_guard lock(mutex);
        if (failure)
            std::rethrow_exception(failure);
    }

    void dispatch(QByteArray text, bool last)
    {
        rethrow();
        auto piece = std::make_shared<Piece>();
        if (cut > 0)
            piece->dictionary = window;
        window = text.right(kWindow);
        cut += text.size();
        piece->text = std::move(text);
        piece->last = last;
        // A text that is still being written comes slower than a few threads deflate it; more
        // would only take the processor from the writing and the UI.
        const int limit = std::min(deflateThreads(), kStreamThreads);
        if (threads.empty()) {
            for (int i = 0; i < limit; ++i)
                threads.emplace_back([this] { deflateLoop(); });
            writing = std::thread([this] { writeLoop(); });
        }
        std::unique_lock lock(mutex);
        // A piece or two more than the threads keep them busy; more would only take memory.
        changed.wait(lock, [&] { return stopping || qsizetype(queue.size()) <= limit + 1; });
        if (failure)
            std::rethrow_exception(failure);
        queue.push_back(piece);
        waiting.push_back(piece);
        lock.unlock();
        changed.notify_all();
    }

    ~State()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            waiting.clear();
        }
        changed.notify_all();
        if (writing.joinable())
            writing.join();
        for (std::thread& t : threads)
            t.join();
    }
};

TavloFileWriter::TavloFileWriter(QIODevice* out, const QDateTime& time)
    : _s(std::make_unique<State>())
{
    _s->out = out;
    _s->time = time;
}

TavloFileWriter::~TavloFileWriter() = default;

qint64 TavloFileWriter::size() const
{
    return _s->cut + _s->pending.size();
}

void TavloFileWriter::append(QByteArrayView json)
{
    State& s = *_s;
    // A piece is cut once more text follows it, and only for a text long enough to be deflated in
    // pieces: a shorter one is packed whole at the end, as TavloFile packs it.
    while (!json.isEmpty()) {
        if (s.cut > 0 && s.pending.size() == kPiece) {
            s.dispatch(std::exchange(s.pending, {}), false);
            s.pending.reserve(kPiece);
        }
        const qsizetype room = s.cut > 0 ? kPiece - s.pending.size() : json.size();
        const qsizetype take = std::min(room, json.size());
        s.pending.append(json.first(take));
        json = json.sliced(take);
        // Until the text is long enough for pieces, it gathers whole; then its first pieces go.
        if (s.cut == 0 && s.pending.size() >= kParallelFrom) {
            qsizetype from = 0;
            while (s.pending.size() - from > kPiece) {
                s.dispatch(s.pending.mid(from, kPiece), false);
                from += kPiece;
            }
            s.pending.remove(0, from);
        }
    }
}

void TavloFileWriter::finish()
{
    State& s = *_s;
    if (size() < kParallelFrom) {
        const QByteArray sum = Sha256::hex(s.pending);
        QuaZip zip(s.out);
        startArchive(zip);
        writeEntry(zip, QString(TavloFile::jsonEntry), s.pending, s.time);
        writeEntry(zip, QString(TavloFile::digestEntry), sum, s.time);
        finishArchive(zip);
        s.pending = {};
        return;
    }
    // The rest, never empty: a piece goes only once more text follows it.
    s.dispatch(std::exchange(s.pending, {}), true);
    s.writing.join();
    s.rethrow();
    s.entry->close(s.written, s.crc);
    writeEntry(*s.zip, QString(TavloFile::digestEntry), s.digest.hex(), s.time);
    finishArchive(*s.zip);
}

} // namespace tavlo
