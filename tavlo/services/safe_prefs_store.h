#pragma once

#include "tavlo/services/file_ops.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavlo {

// What the load had to do: nothing (the file loaded, or a first start), the values came from the
// ".bak" copy, or no usable copy existed and the settings start empty.
enum class PrefsHeal { none, restored, reset };

// The store of every setting: one JSON object in one small file, with a ".bak" copy of the last
// file that loaded well, replaced atomically through a ".tmp" file. Unreadable files are set
// aside as ".damaged-<yyyyMMdd-HHmmss>" (the three newest stay). The memory map is the truth and
// is changed at once; saves write the whole map on a disk thread, one at a time, and the changes
// that arrive while a save waits all go into that save. Lives on the UI thread.
class SafePrefsStore : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    struct Options {
        // The directory of the settings file; called on the UI thread at the first read.
        std::function<QString()> directory;
        QString fileName = defaultFileName();
        FileOps* files = nullptr; // the real file system when none; must outlive the store
        // The waits between rename retries, in ms; called on the disk thread.
        std::function<void(int ms)> sleep;
        // The local time that names a set-aside copy; called on the disk thread.
        std::function<QDateTime()> now;
        // Where the store's own lines go; called on the UI thread. Diag::log when none.
        std::function<void(const QString& tag, const QString& text)> log;
    };

    // Every settings key is stored under this prefix.
    static QString keyPrefix() { return QStringLiteral("tavlo."); }
    static QString defaultFileName() { return QStringLiteral("tavlo-settings.json"); }

    explicit SafePrefsStore(Options options, QObject* parent = nullptr);
    ~SafePrefsStore() override;

    // Creates the store of the application-support directory and makes it the instance.
    static SafePrefsStore* install();
    static SafePrefsStore* install(Options options);
    // The installed store, or null.
    static SafePrefsStore* instance();

    // The load, started by the first request and kept for the whole run. When it fails every
    // later read and change of this run fails the same way.
    QFuture<void> firstRead();
    // The first read's answer waits for the event loop; when the file has been read already it
    // is taken in here and now instead. True when the first read has ended (well or not).
    bool takeFirstReadNow();
    bool isLoaded() const { return _loaded; }
    PrefsHeal heal() const { return _heal; }
    // The settings file's full path; empty before the first read.
    const QString& filePath() const { return _path; }

    // After the first read: a copy of the memory map, only the keys starting with `prefix`.
    QFuture<Json> getAll();
    QFuture<Json> getAllWithParameters(const QString& prefix);

    // The value in memory, or null when absent or not loaded yet. Never waits.
    const Json* peek(const QString& key) const;
    // Counts the changes of the memory map (the first read is one): a reader that keeps values
    // it took from the store reads them again when this has moved.
    quint64 revision() const { return _revision; }

    // After the first read: changes the memory map at once, then saves. The result is whether
    // the save reached the disk; a failed save is logged, never thrown.
    QFuture<bool> setValue(const QString& key, Json value);
    QFuture<bool> remove(const QString& key);

    // Finishes when no save is queued and the last save has ended.
    QFuture<void> settled();

    // Rewrites an unreadable settings file from memory (setting the bad one aside); false when
    // the file is readable and nothing needed repair.
    QFuture<bool> repairOnDisk();

    // A settings file holds flat values and lists of texts, a few kilobytes in all. Larger or
    // more deeply nested content is damage; refusing it keeps the recursive copies and writes of
    // the values (and the ".bak" copy) safe from a file made to exhaust the stack or the memory.
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;
    static constexpr int maxNesting = 8;

    // The decoder of the file content: none for empty or blank text, broken JSON, a JSON value
    // that is not an object, more than maxFileBytes or arrays and objects nested more than
    // maxNesting deep; null members are skipped.
    static std::optional<Json> decode(const QByteArray& text);
    // Compact UTF-8 JSON.
    static QByteArray encode(const Json& map);

    // The disk side, shared with the disk thread by value.
    struct Disk {
        FileOps* files = nullptr;
        std::function<void(int)> sleep;
        std::function<QDateTime()> now;
        QString path;
    };

private:
    QFuture<bool> _afterLoad(std::function<QFuture<bool>()> step);
    QFuture<bool> _save();
    void _startSave();
    void _releaseSettled();
    void _log(const QString& text);

    Options _options;
    Disk _disk;
    QString _path;
    Json _map = Json::object();
    PrefsHeal _heal = PrefsHeal::none;
    std::optional<QFuture<void>> _firstRead;
    std::function<bool()> _takeReadNow;
    bool _loaded = false;
    quint64 _revision = 0;
    std::shared_ptr<QPromise<bool>> _pending;
    bool _startQueued = false;
    bool _writing = false;
    std::vector<std::shared_ptr<QPromise<void>>> _settleWaiters;
    QThreadPool _pool; // the disk thread: loads, saves and repairs run on it one after the other

    static QPointer<SafePrefsStore> _instance;
};

} // namespace tavlo
