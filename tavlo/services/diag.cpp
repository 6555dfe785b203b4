/*
 * Writes log lines to a file from a background thread and reads them back as one text. Diag
 * formats a line and pushes it to the current Sink, whose thread takes the queue in batches,
 * writes and flushes them. One process-wide State holds the path and the sink under its own mutex,
 * and the sink has a second mutex for its queue. Until initAt has opened a file, and again after
 * close, there is no sink and log drops its lines.
 */
#include "tavlo/services/diag.h"

#include "tavlo/db/app_dirs.h"
#include "tavlo/services/file_ops.h"
#include "tavlo/services/safe_text.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace tavlo {

namespace {

// Appends lines on its own thread so that callers never wait for the disk.
class Sink {
public:
    explicit Sink(std::FILE* file)
        : _file(file)
        , _thread([this] { run(); })
    {
    }

    ~Sink()
    {
        {
            // Set under the lock, so the writer cannot test its condition, miss the stop and then
            // sleep through the wake-up.
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        // The writer empties the queue before it ends, so the file may be closed only after the
        // join.
        _thread.join();
        std::fclose(_file);
    }

    void push(QByteArray line)
    {
        {
            std::lock_guard lock(_mutex);
            _queue.push_back(std::move(line));
            ++_queued;
        }
        _wake.notify_all();
    }

    void flush()
    {
        std::unique_lock lock(_mutex);
        // The target is fixed on entry, so lines pushed later do not prolong the wait: with 5
        // queued and 3 written it waits for 5.
        const quint64 target = _queued;
        _done.wait(lock, [&] { return _written >= target; });
    }

private:
    void run()
    {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [&] { return _stop || !_queue.empty(); });
            // Stopping waits for an empty queue, so lines pushed before the destructor ran are
            // still written.
            if (_queue.empty() && _stop)
                return;
            std::deque<QByteArray> batch;
            // Taking the whole queue at once lets the disk work run without the lock, so push does
            // not wait for it.
            batch.swap(_queue);
            lock.unlock();
            for (const QByteArray& line : batch)
                std::fwrite(line.constData(), 1, size_t(line.size()), _file); // a failing write is ignored
            std::fflush(_file);
            lock.lock();
            // Counted only after fflush, since flush() takes this number as proof that the lines
            // have left the buffer.
            _written += batch.size();
            _done.notify_all();
        }
    }

    std::FILE* _file;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _done;
    std::deque<QByteArray> _queue;
    quint64 _queued = 0;
    quint64 _written = 0;
    bool _stop = false;
    // Declared last because the thread starts during construction and run() uses the members
    // above, which must be initialized by then.
    std::thread _thread;
};

struct State {
    std::mutex mutex;
    QString path;
    std::unique_ptr<Sink> sink;
};

State& state()
{
    static State s;
    return s;
}

QString osName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QSysInfo::kernelType();
#endif
}

} // namespace

void Diag::init()
{
    try {
        initAt(db::AppDirs::supportDir());
    } catch (...) {
        // Logging must never disturb the shop.
    }
}

void Diag::initAt(const QString& directory)
{
    std::unique_ptr<Sink> old;
    {
        std::lock_guard lock(state().mutex);
        old = std::move(state().sink);
        state().path = QDir(directory).filePath(QStringLiteral("tavlo-diag.log"));
    }
    // The old writer must finish and close its file before the same file is measured and renamed.
    old.reset();

    const QString path = logPath();
    const QString older = path + QStringLiteral(".1");
    FileOps& files = FileOps::real();
    try {
        // A file of exactly 1048576 bytes is rotated; one byte less is appended to.
        if (files.size(path) >= rotateAt) {
            if (!files.remove(older))
                return;
            files.rename(path, older);
        }
    } catch (...) {
        return;
    }
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "ab");
    if (!file)
        return;
    {
        std::lock_guard lock(state().mutex);
        state().sink = std::make_unique<Sink>(file);
    }
    log(QStringLiteral("app"),
        QStringLiteral("start ") + osName() + QLatin1Char(' ') + QSysInfo::prettyProductName());
}

QString Diag::formatLine(const QDateTime& at, const QString& tag, const QString& text)
{
    QString clean = SafeText::server(text);
    // A line break must not let a text forge a log line of its own.
    clean.replace(QLatin1Char('\n'), QLatin1Char(' '));
    clean.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return QString::number(at.date().year()) + at.toString(QStringLiteral("-MM-dd HH:mm:ss.zzz"))
        + QStringLiteral(" [") + tag + QStringLiteral("] ") + clean;
}

void Diag::log(const QString& tag, const QString& text)
{
    try {
        {
            std::lock_guard lock(state().mutex);
            // Spares the formatting when the log is closed. The lock is released while the line is
            // built, so the sink is tested again before the push.
            if (!state().sink)
                return;
        }
        QByteArray line = formatLine(QDateTime::currentDateTime(), tag, text).toUtf8();
        line.append('\n');
        std::lock_guard lock(state().mutex);
        if (state().sink)
            state().sink->push(std::move(line));
    } catch (...) {
    }
}

void Diag::flush()
{
    // Held during the wait so that close cannot destroy the sink meanwhile.
    std::lock_guard lock(state().mutex);
    if (state().sink)
        state().sink->flush();
}

QString Diag::dump()
{
    flush();
    const QString path = logPath();
    if (path.isEmpty())
        return {};
    FileOps& files = FileOps::real();
    auto readText = [&](const QString& p) {
        const auto data = files.read(p);
        if (!data)
            throw FileSystemError(QStringLiteral("read"), p, QStringLiteral("cannot read"));
        return QString::fromUtf8(*data);
    };
    QString out;
    if (files.exists(path))
        out = readText(path);
    const QString older = path + QStringLiteral(".1");
    if (files.exists(older))
        out += QStringLiteral("\n----- older -----\n") + readText(older);
    return out;
}

QString Diag::logPath()
{
    std::lock_guard lock(state().mutex);
    return state().path;
}

bool Diag::isOpen()
{
    std::lock_guard lock(state().mutex);
    return state().sink != nullptr;
}

void Diag::close()
{
    // Declared outside the locked block, so the writer is joined after the state mutex is free.
    std::unique_ptr<Sink> old;
    {
        std::lock_guard lock(state().mutex);
        old = std::move(state().sink);
    }
}

} // namespace tavlo
