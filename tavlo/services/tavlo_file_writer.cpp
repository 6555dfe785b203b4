#include "tavlo/services/tavlo_file_writer.h"

#include "tavlo/core/app_error.h"
#include "tavlo/services/sha256.h"
#include "tavlo/services/tavlo_file.h"
#include "tavlo/services/tavlo_file_parts.h"

#include <quazip/quazip.h>

#include <zlib.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tavlo {

using namespace tavlo_file_parts;

namespace {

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

struct TavloFileWriter::State {
    QIODevice* out = nullptr;
    QDateTime time;
    // The text not yet cut into a piece, and how much of it came before.
    QByteArray pending;
    qint64 cut = 0;
    Sha256::Stream digest;

    std::optional<QuaZip> zip;
    std::optional<RawEntry> entry;
    quint32 crc = 0;
    bool first = true;

    // Pieces cut and not yet written, oldest first; the threads take them from `next` on.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Piece>> queue;
    std::deque<std::shared_ptr<Piece>> waiting;
    std::vector<std::thread> threads;
    bool stopping = false;

    void work()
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
                piece->text = {};
                piece->done = true;
            }
            changed.notify_all();
        }
    }

    void open()
    {
        zip.emplace(out);
        startArchive(*zip);
        entry.emplace(*zip, QString(TavloFile::jsonEntry), time);
    }

    // Writes the oldest piece once it is deflated.
    void writeOldest()
    {
        std::shared_ptr<Piece> piece;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return queue.front()->done; });
            piece = std::move(queue.front());
            queue.pop_front();
        }
        if (piece->failed)
            throw AppError(QStringLiteral("Could not compress the archive entry"));
        entry->write(piece->deflated);
        crc = first ? piece->crc : quint32(crc32_combine(crc, piece->crc, z_off_t(kPiece)));
        first = false;
    }

    void dispatch(QByteArray text, bool last)
    {
        if (!zip)
            open();
        digest.add(text);
        auto piece = std::make_shared<Piece>();
        if (cut > 0)
            piece->dictionary = pendingWindow;
        pendingWindow = text.right(kWindow);
        cut += text.size();
        piece->text = std::move(text);
        piece->last = last;
        const int limit = deflateThreads();
        if (threads.empty())
            for (int i = 0; i < limit; ++i)
                threads.emplace_back([this] { work(); });
        {
            std::lock_guard lock(mutex);
            queue.push_back(piece);
            waiting.push_back(piece);
        }
        changed.notify_all();
        // A piece or two more than the threads keep them busy; more would only take memory.
        while (qsizetype(queue.size()) > limit + 1)
            writeOldest();
    }

    QByteArray pendingWindow;

    ~State()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            waiting.clear();
        }
        changed.notify_all();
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
    s.pending.append(json);
    // A piece is cut once more text follows it, and only for a text long enough to be deflated in
    // pieces: a shorter one is packed whole at the end, as TavloFile packs it.
    if (size() < kParallelFrom)
        return;
    qsizetype from = 0;
    while (s.pending.size() - from > kPiece) {
        s.dispatch(s.pending.mid(from, kPiece), false);
        from += kPiece;
    }
    if (from > 0)
        s.pending.remove(0, from);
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
    const qint64 total = size();
    // The last piece's CRC joins the others with its own length.
    const qsizetype lastSize = s.pending.size();
    s.dispatch(std::exchange(s.pending, {}), true);
    while (s.queue.size() > 1)
        s.writeOldest();
    {
        std::shared_ptr<Piece> piece;
        {
            std::unique_lock lock(s.mutex);
            s.changed.wait(lock, [&] { return s.queue.front()->done; });
            piece = std::move(s.queue.front());
            s.queue.pop_front();
        }
        if (piece->failed)
            throw AppError(QStringLiteral("Could not compress the archive entry"));
        s.entry->write(piece->deflated);
        s.crc = s.first ? piece->crc : quint32(crc32_combine(s.crc, piece->crc, z_off_t(lastSize)));
    }
    s.entry->close(total, s.crc);
    writeEntry(*s.zip, QString(TavloFile::digestEntry), s.digest.hex(), s.time);
    finishArchive(*s.zip);
}

} // namespace tavlo
