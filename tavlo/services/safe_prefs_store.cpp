/*
 * Keeps the settings in a memory map and mirrors that map to one JSON file. The disk functions at
 * the top load, write and repair the file on a one-thread pool, each with its own copy of the Disk
 * values. Their results come back to the store's thread, which alone touches the map, the promises
 * and the flags. A change waits for the first read, edits the map and joins the one pending save.
 * The first read also fills in the disk path, so saves and repairs are chained behind it.
 */
#include "tavlo/services/safe_prefs_store.h"

#include "tavlo/core/app_error.h"
#include "tavlo/core/flow.h"
#include "tavlo/core/json_depth.h"
#include "tavlo/core/run_on.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/failed_future.h"
#include "tavlo/services/diag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace tavlo {

QPointer<SafePrefsStore> SafePrefsStore::_instance;

namespace {

using Json = SafePrefsStore::Json;
using Disk = SafePrefsStore::Disk;

// Writes through target + ".tmp" and renames it over the target. A rename refused by the file
// system is tried five times in all (20, 40, 60, 80 ms apart); after that the text goes straight
// into the target, so that the change is not lost.
void atomicWrite(const Disk& disk, const QString& target, const QByteArray& text)
{
    static constexpr int waits[] = { 20, 40, 60, 80 };
    const QString tmp = target + QStringLiteral(".tmp");
    // The complete text is in the temporary file before the target is touched; if this write
    // throws, the target still holds its old content.
    disk.files->writeFlushed(tmp, text);
    for (int attempt = 0;; ++attempt) {
        try {
            disk.files->rename(tmp, target);
            return;
        } catch (const FileSystemError&) {
            // Failed attempts 0 to 3 sleep for waits[0] to waits[3]. Attempt 4 must leave the loop
            // here, before it would index past the array.
            if (attempt == 4)
                break;
            disk.sleep(waits[attempt]);
        }
    }
    // If this write throws, the temporary file stays behind and the next runLoad removes it.
    disk.files->writeFlushed(target, text);
    disk.files->remove(tmp);
}

// A file that decoded, with the exact text it decoded from.
struct ReadPrefs {
    // Kept so that runLoad can compare it with the ".bak" copy byte for byte and write it there
    // unchanged, not encoded again.
    QByteArray text;
    Json map;
};

// Missing, oversized, unreadable and undecodable files all give the same empty answer, and no
// exception leaves. A caller that must tell a missing file from a damaged one asks for its
// existence separately.
std::optional<ReadPrefs> readPrefsFile(const Disk& disk, const QString& path)
{
    try {
        if (!disk.files->exists(path))
            return std::nullopt;
        // The size first: a huge file is damage and is never read whole.
        const qint64 size = disk.files->size(path);
        if (size < 0 || size > SafePrefsStore::maxFileBytes)
            return std::nullopt;
        std::optional<QByteArray> data = disk.files->read(path);
        if (!data)
            return std::nullopt;
        std::optional<Json> map = SafePrefsStore::decode(*data);
        if (!map)
            return std::nullopt;
        return ReadPrefs { std::move(*data), std::move(*map) };
    } catch (...) {
        return std::nullopt;
    }
}

// Renames the unreadable file to a dated name and keeps only the three newest of those.
std::optional<QString> setAside(const Disk& disk, const QString& path)
{
    const QString target
        = path + QStringLiteral(".damaged-") + disk.now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    try {
        disk.files->rename(path, target);
    } catch (...) {
        // The damaged file then stays in place, and the atomicWrite that both callers run
        // afterwards replaces it.
        return std::nullopt;
    }
    // Removing old copies is optional work: the file has already been moved, so a failure here
    // must not hide its new name from the caller.
    try {
        const QFileInfo info(path);
        QStringList copies
            = disk.files->list(info.absolutePath(), info.fileName() + QStringLiteral(".damaged-"));
        // The stamp has a fixed width and runs from year to second, so descending text order is
        // newest first. With five copies, indexes 3 and 4 are removed.
        std::sort(copies.begin(), copies.end(), std::greater<QString>());
        for (qsizetype i = 3; i < copies.size(); ++i) {
            if (!disk.files->remove(copies[i]))
                break;
        }
    } catch (...) {
    }
    return target;
}

// Made on the disk thread and taken in on the store's thread. The defaults describe a first start:
// an empty map, nothing healed, nothing to log.
struct LoadResult {
    Json map = Json::object();
    PrefsHeal heal = PrefsHeal::none;
    QStringList logs;
    std::exception_ptr error;
};

// A readable main file wins and refreshes the copy; otherwise the copy restores the main file;
// otherwise a damaged main file gives way to an empty map. Log lines are only collected here,
// because the log function belongs to the store's thread.
LoadResult runLoad(const Disk& disk)
{
    LoadResult r;
    const QString& f = disk.path;
    const QString b = f + QStringLiteral(".bak");
    try {
        disk.files->remove(f + QStringLiteral(".tmp"));
    } catch (...) {
    }
    const bool fExists = disk.files->exists(f);
    std::optional<ReadPrefs> fRead = fExists ? readPrefsFile(disk, f) : std::nullopt;
    if (fRead) {
        // The copy takes exactly the text that decoded, never a second read of F.
        try {
            // The copy is read only when its size already matches, and written only when its
            // content differs, so a start with unchanged settings writes nothing.
            const qint64 copySize = disk.files->size(b);
            std::optional<QByteArray> copy;
            if (copySize == qint64(fRead->text.size()))
                copy = disk.files->read(b);
            if (!copy || *copy != fRead->text)
                atomicWrite(disk, b, fRead->text);
        } catch (...) {
            // The copy is refreshed at the next good load.
        }
        r.map = std::move(fRead->map);
        return r;
    }
    std::optional<Json> bMap;
    if (std::optional<ReadPrefs> bRead = readPrefsFile(disk, b))
        bMap = std::move(bRead->map);
    // No main file and no usable copy is not reported as damage: heal stays none, nothing is
    // written, and the file appears with the first save.
    if (!fExists && !bMap)
        return r; // a first start
    if (fExists) {
        const std::optional<QString> moved = setAside(disk, f);
        r.logs << QStringLiteral("settings file damaged, kept as ")
                + moved.value_or(QStringLiteral("(could not move)"));
    } else {
        r.logs << QStringLiteral("settings file missing, copy found");
    }
    r.heal = bMap ? PrefsHeal::restored : PrefsHeal::reset;
    r.logs << (bMap ? QStringLiteral("settings restored from the last good copy")
                    : QStringLiteral("settings reset: no good copy"));
    r.map = bMap.value_or(Json::object());
    // A failure here makes the whole first read fail, even if the copy gave good values, because
    // takeIn then leaves the map unloaded.
    try {
        atomicWrite(disk, f, SafePrefsStore::encode(r.map));
    } catch (...) {
        r.error = std::current_exception();
    }
    return r;
}

struct RepairResult {
    bool repaired = false;
    std::exception_ptr error;
};

// A main file that still decodes is left alone, even when its content differs from `text`. A
// missing file counts as needing repair and is written without setting anything aside.
RepairResult runRepair(const Disk& disk, const QByteArray& text)
{
    RepairResult r;
    if (readPrefsFile(disk, disk.path))
        return r;
    try {
        if (disk.files->exists(disk.path))
            setAside(disk, disk.path);
        atomicWrite(disk, disk.path, text);
        r.repaired = true;
    } catch (...) {
        r.error = std::current_exception();
    }
    return r;
}

} // namespace

SafePrefsStore::SafePrefsStore(Options options, QObject* parent)
    : QObject(parent)
    , _options(std::move(options))
{
    // Absent hooks are replaced once here, so the disk functions and _log call them without a
    // check. Each disk task later captures a copy of _disk.
    _disk.files = _options.files ? _options.files : &FileOps::real();
    _disk.sleep = _options.sleep ? _options.sleep : [](int ms) { QThread::msleep(ulong(ms)); };
    _disk.now = _options.now ? _options.now : [] { return QDateTime::currentDateTime(); };
    if (!_options.log)
        _options.log = [](const QString& tag, const QString& text) { Diag::log(tag, text); };
    // One thread keeps the tasks in the order they were queued and stops two of them from using
    // the same ".tmp" file at once.
    _pool.setMaxThreadCount(1);
}

SafePrefsStore::~SafePrefsStore()
{
    // Tasks already handed to the pool use the FileOps object through a plain pointer, so they
    // must end before the store goes.
    _pool.waitForDone();
}

SafePrefsStore* SafePrefsStore::install()
{
    Options options;
    options.directory = [] { return db::AppDirs::supportDir(); };
    return install(std::move(options));
}

SafePrefsStore* SafePrefsStore::install(Options options)
{
    // The old store goes first, so its disk tasks have ended before a new one can work on the same
    // files. The QPointer turns null by itself when the application object deletes the store.
    delete _instance.data();
    _instance = new SafePrefsStore(std::move(options), QCoreApplication::instance());
    return _instance.data();
}

SafePrefsStore* SafePrefsStore::instance()
{
    return _instance.data();
}

void SafePrefsStore::_log(const QString& text)
{
    _options.log(QStringLiteral("app"), text);
}

QFuture<void> SafePrefsStore::firstRead()
{
    if (_firstRead)
        return *_firstRead;
    try {
        _path = QDir(_options.directory()).filePath(_options.fileName);
    } catch (...) {
        _firstRead = db::failedFuture<void>(std::current_exception());
        return *_firstRead;
    }
    _disk.path = _path;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    _firstRead = promise->future();
    QFuture<LoadResult> reading = runOn(_pool, [disk = _disk] { return runLoad(disk); });
    // Taken in once: by the event loop, or sooner by `takeFirstReadNow`.
    auto taken = std::make_shared<bool>(false);
    // Both the continuation below and _takeReadNow can deliver the same result. Without the shared
    // flag the second delivery would overwrite changes made to the map since the first.
    auto takeIn = [this, promise, taken](LoadResult r) {
        if (*taken)
            return;
        *taken = true;
        for (const QString& line : r.logs)
            _log(line);
        // On an error the map, the revision and _loaded stay as they were, so peek goes on giving
        // null.
        if (r.error) {
            promise->setException(r.error);
        } else {
            // The state is set before the promise finishes, so whoever waits on the future finds
            // the map filled.
            _map = std::move(r.map);
            ++_revision;
            _heal = r.heal;
            _loaded = true;
        }
        promise->finish();
    };
    _takeReadNow = [reading, takeIn]() mutable {
        if (!reading.isFinished())
            return false;
        try {
            takeIn(reading.result());
        } catch (...) {
            return false;
        }
        return true;
    };
    thenOn(reading, this, std::move(takeIn));
    return *_firstRead;
}

bool SafePrefsStore::takeFirstReadNow()
{
    if (!_firstRead)
        return false;
    return _firstRead->isFinished() || (_takeReadNow && _takeReadNow());
}

QFuture<SafePrefsStore::Json> SafePrefsStore::getAll()
{
    return getAllWithParameters(keyPrefix());
}

QFuture<SafePrefsStore::Json> SafePrefsStore::getAllWithParameters(const QString& prefix)
{
    // The prefix becomes UTF-8 because the map's keys are std::string. An empty prefix matches
    // every key.
    return thenOn(firstRead(), this, [this, prefix = prefix.toStdString()](QFuture<void> f) {
        f.waitForFinished(); // rethrows the failure
        Json out = Json::object();
        for (const auto& [key, value] : _map.items()) {
            if (key.starts_with(prefix))
                out[key] = value;
        }
        return out;
    });
}

// The pointer leads into the map itself, so use it or copy the value before the next change of the
// map.
const SafePrefsStore::Json* SafePrefsStore::peek(const QString& key) const
{
    if (!_loaded)
        return nullptr;
    const auto it = _map.find(key.toStdString());
    return it == _map.end() ? nullptr : &*it;
}

// Once loaded, the step runs before this returns, so peek sees a new value right after setValue.
// Until then the step waits behind the first read.
QFuture<bool> SafePrefsStore::_afterLoad(std::function<QFuture<bool>()> step)
{
    if (_loaded)
        return step();
    return Flow(this, nullptr)
        .then([this] { return doneEvenIfCancelled(firstRead(), this); })
        .then(std::move(step))
        .startAnswering();
}

QFuture<bool> SafePrefsStore::setValue(const QString& key, Json value)
{
    return _afterLoad([this, key = key.toStdString(), value = std::move(value)]() mutable {
        _map[key] = std::move(value);
        ++_revision;
        return _save();
    });
}

QFuture<bool> SafePrefsStore::remove(const QString& key)
{
    return _afterLoad([this, key = key.toStdString()] {
        // Removing an absent key still moves the revision and still asks for a save.
        _map.erase(key);
        ++_revision;
        return _save();
    });
}

// At most one save is writing and one is pending. If changes B and C arrive while A is being
// written, both get the same future, and a single write holding both starts when A ends.
QFuture<bool> SafePrefsStore::_save()
{
    if (_pending)
        return _pending->future(); // it writes the map as it is when it starts
    _pending = std::make_shared<QPromise<bool>>();
    _pending->start();
    QFuture<bool> future = _pending->future();
    // No start is queued during a write, because the end of that write starts the pending save
    // itself.
    if (!_writing && !_startQueued) {
        // Started from the event loop, so that a burst of changes in one step becomes one write.
        _startQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                _startQueued = false;
                _startSave();
            },
            Qt::QueuedConnection);
    }
    return future;
}

void SafePrefsStore::_startSave()
{
    if (_writing || !_pending)
        return;
    // Taking the promise out of _pending closes this save: a change made from here on opens a new
    // one instead of joining a save whose text is already fixed.
    std::shared_ptr<QPromise<bool>> promise = std::move(_pending);
    _pending.reset();
    _writing = true;
    // The map is encoded here, on the store's thread, so the disk thread gets finished text and
    // never reads the live map.
    thenOn(runOn(_pool, [disk = _disk, text = encode(_map)] { atomicWrite(disk, disk.path, text); }), this,
        [this, promise](QFuture<void> f) {
            bool ok = true;
            try {
                f.waitForFinished();
            } catch (...) {
                // The map keeps the change after a failed write, so the next save that succeeds
                // carries it too.
                ok = false;
                const QString why = errorMessage(std::current_exception());
                qDebug().noquote() << QStringLiteral("Error saving preferences to disk: ") + why;
                _log(QStringLiteral("settings write failed: ") + why);
            }
            promise->addResult(ok);
            promise->finish();
            _writing = false;
            if (_pending)
                _startSave();
            else
                _releaseSettled();
        });
}

void SafePrefsStore::_releaseSettled()
{
    // The list is emptied before the promises finish, so a waiter added meanwhile belongs to the
    // next round.
    auto waiters = std::move(_settleWaiters);
    _settleWaiters.clear();
    for (auto& waiter : waiters)
        waiter->finish();
}

QFuture<void> SafePrefsStore::settled()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // The check runs from the event loop, so a change that reaches _save before then is waited for
    // as well.
    QTimer::singleShot(0, this, [this, promise] {
        if (_writing || _pending)
            _settleWaiters.push_back(promise);
        else
            promise->finish();
    });
    return promise->future();
}

QFuture<bool> SafePrefsStore::repairOnDisk()
{
    return Flow(this, nullptr)
        .then([this] { return doneEvenIfCancelled(firstRead(), this); })
        // The map as it is once the writes under way are on disk.
        .then([this] { return settled(); })
        .then([this] {
            return runOn(_pool, [disk = _disk, text = encode(_map)] { return runRepair(disk, text); });
        })
        .then([this](const RepairResult& r) {
            // Unlike a failed save, a failed repair reaches the caller as an exception.
            if (r.error)
                std::rethrow_exception(r.error);
            if (r.repaired)
                _log(QStringLiteral("repair: settings file rewritten from memory"));
            return r.repaired;
        })
        .startAnswering();
}

std::optional<SafePrefsStore::Json> SafePrefsStore::decode(const QByteArray& text)
{
    if (text.size() > maxFileBytes || text.trimmed().isEmpty()
        || !jsonNestsAtMost(std::string_view(text.constData(), size_t(text.size())), maxNesting))
        return std::nullopt;
    // The last argument turns parser exceptions off; broken text gives a discarded value, which
    // the next test catches.
    Json parsed = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    Json out = Json::object();
    for (auto& [key, value] : parsed.items()) {
        // Null means absent, so a null stored through setValue is gone after the next load.
        if (!value.is_null())
            out[key] = std::move(value);
    }
    return out;
}

QByteArray SafePrefsStore::encode(const Json& map)
{
    // Invalid UTF-8 in a value becomes the replacement character; the default handler would throw
    // and the save would be lost.
    const std::string text = map.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace tavlo
