#include "tavlo/db/set_aside.h"

#include "tavlo/db/app_error.h"
#include "tavlo/db/file_replace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace tavlo::db {

namespace {

const QString setAsideMark = QStringLiteral(".damaged-");
const QStringList setAsideSuffixes { QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
    QStringLiteral("-journal") };

// A set's name split into what orders it: the stamp, then the number of the set in that second.
struct SetAsideName {
    QString base; // file name without a companion suffix
    QString stamp;
    int nth = 1;
};

QRegularExpression setAsidePattern(const QString& databaseName)
{
    return QRegularExpression(QStringLiteral("^(%1(\\d{8}-\\d{6})(?:-(\\d{1,6}))?)(-wal|-shm|-journal)?$")
                                  .arg(QRegularExpression::escape(databaseName + setAsideMark)));
}

std::optional<SetAsideName> parseSetAsideName(const QRegularExpression& pattern, const QString& fileName)
{
    const auto match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    SetAsideName out { match.captured(1), match.captured(2), 1 };
    if (match.hasCaptured(3))
        out.nth = match.captured(3).toInt();
    return out;
}

const QString shopMark = QStringLiteral(".shop");

// Whether the file holds a record the shop made: an item, a party or a document. Read as it
// stands, without touching its companions; a file that does not read as such a database counts
// as holding, and so does one beside a -wal with frames in it (32 bytes are the log's header),
// whose records the file may not show yet.
bool holdsShopData(const QString& path)
{
    if (QFileInfo(path + QStringLiteral("-wal")).size() > 32)
        return true;
    sqlite3* handle = nullptr;
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
    bool holds = true;
    if (sqlite3_open_v2(
            uri.constData(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        const char* sql
            = "SELECT EXISTS (SELECT 1 FROM tblMats) OR EXISTS (SELECT 1 FROM tblCustSupp) "
              "OR EXISTS (SELECT 1 FROM tblSaleInvoice) OR EXISTS (SELECT 1 FROM tblBayInvoice) "
              "OR EXISTS (SELECT 1 FROM tblTakePayment) OR EXISTS (SELECT 1 FROM tblMatSettlement) "
              "OR EXISTS (SELECT 1 FROM tblMatTransfer) OR EXISTS (SELECT 1 FROM tblMatMoves)";
        if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            holds = sqlite3_column_int(stmt, 0) != 0;
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(handle);
    return holds;
}

const QString restoredMark = QStringLiteral(".restored");

// The shop's records in the file alone: every row of its tables but the meta store's (which the
// open writes to), in their order on disk, with each value's type. Empty when the file cannot be
// read.
QByteArray shopDataDigest(const QString& path)
{
    sqlite3* handle = nullptr;
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool read = sqlite3_open_v2(uri.constData(), &handle,
                    SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
        == SQLITE_OK;
    QList<QByteArray> tables;
    const auto each = [&](const QByteArray& sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            read = false;
            return;
        }
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            row(stmt);
        read = read && rc == SQLITE_DONE;
        sqlite3_finalize(stmt);
    };
    if (read) {
        each("SELECT name FROM sqlite_schema WHERE type = 'table' AND name LIKE 'tbl%' "
             "AND name <> 'tblTavloMeta' ORDER BY name",
            [&](sqlite3_stmt* stmt) {
                tables.append(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
            });
    }
    for (const QByteArray& table : tables) {
        if (!read)
            break;
        hash.addData(table);
        QByteArray quoted = table;
        quoted.replace('"', "\"\"");
        each("SELECT * FROM \"" + quoted + "\" ORDER BY rowid", [&](sqlite3_stmt* stmt) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const char type = char(sqlite3_column_type(stmt, i));
                hash.addData(QByteArrayView(&type, 1));
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, i));
                const int size = sqlite3_column_bytes(stmt, i);
                hash.addData(QByteArray::number(size) + ':');
                if (bytes)
                    hash.addData(QByteArrayView(bytes, size));
            }
        });
    }
    sqlite3_close_v2(handle);
    return read ? hash.result().toHex() : QByteArray();
}

// The live file is the very one a restore put in place, with no work of the shop's since: a copy
// of it is another copy of what the restore took it from, not the shop's data.
bool untouchedSinceRestore(const QString& databaseFile)
{
    QFile mark(databaseFile + restoredMark);
    if (!mark.open(QIODevice::ReadOnly))
        return false;
    const QByteArray recorded = mark.readAll().trimmed();
    // A log with frames beside it: the file has taken work it does not show yet.
    if (recorded.isEmpty() || QFileInfo(databaseFile + QStringLiteral("-wal")).size() > 32)
        return false;
    return shopDataDigest(databaseFile) == recorded;
}

bool setAsideAnyFileOf(const QString& base)
{
    for (const QString& suffix : setAsideSuffixes) {
        if (QFileInfo::exists(base + suffix))
            return true;
    }
    return false;
}

// A second set within the same second gets its own name, numbered after every set of that second
// (a number freed by the trimming is not taken again, so the names keep the sets' order); none is
// ever written over.
QString newSetBase(const QString& databaseFile, const QDateTime& at)
{
    const QFileInfo db(databaseFile);
    const QString stamp = at.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString stamped = databaseFile + setAsideMark + stamp;
    const QRegularExpression pattern = setAsidePattern(db.fileName());
    int last = 0;
    for (const QString& name : db.absoluteDir().entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const auto set = parseSetAsideName(pattern, name);
        if (set && set->stamp == stamp)
            last = std::max(last, set->nth);
    }
    QString base = last == 0 ? stamped : stamped + u'-' + QString::number(last + 1);
    for (int nth = last + 2; setAsideAnyFileOf(base); ++nth)
        base = stamped + u'-' + QString::number(nth);
    return base;
}

// Whether any connection (of this process or another) holds a lock on the file: its log is then
// live, not a stray. Read from the kernel's list of locks, since opening and closing the file here
// would drop this process's own POSIX locks on it. Elsewhere than on Linux nothing is held.
bool heldByAConnection(const QString& path)
{
#ifdef Q_OS_LINUX
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    // "1: POSIX  ADVISORY  READ 1234 fe:00:5448752 128 128": the file as major:minor:inode.
    const QByteArray file = QByteArray::number(major(info.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(minor(info.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(quint64(info.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        for (const QByteArray& field : line.simplified().split(' ')) {
            if (field == file)
                return true;
        }
    }
    return false;
#else
    Q_UNUSED(path);
    return false;
#endif
}

} // namespace

QString SetAside::keep(
    const QString& databaseFile, bool move, const QDateTime& at, const QStringList& alsoKeep, Owner owner)
{
    const QString base = newSetBase(databaseFile, at);
    for (const QString& suffix : setAsideSuffixes) {
        const QString from = databaseFile + suffix;
        if (!QFileInfo(from).isFile())
            continue;
        if (move)
            replaceFileAtomically(from, base + suffix);
        else
            copyFileFlushed(from, base + suffix);
    }
    // A mark left where the user removed a set of this name is no mark of the new set.
    QFile::remove(base + shopMark);
    const bool shops = (owner == Owner::shop || holdsShopData(base)) && !untouchedSinceRestore(databaseFile);
    if (shops) {
        QFile mark(base + shopMark);
        if (!mark.open(QIODevice::WriteOnly))
            throw AppError(QStringLiteral("The mark of %1 cannot be written").arg(base));
    }
    trim(databaseFile, QStringList { base } + alsoKeep);
    return base;
}

QString SetAside::keepStrayLog(const QString& databaseFile, const QDateTime& at)
{
    const QString base = newSetBase(databaseFile, at);
    // The file first: a log moved before its copy was made would leave a set without the file.
    for (const QString& suffix : { QString(), QStringLiteral("-journal") }) {
        if (QFileInfo(databaseFile + suffix).isFile())
            copyFileFlushed(databaseFile + suffix, base + suffix);
    }
    for (const QString& suffix : { QStringLiteral("-wal"), QStringLiteral("-shm") }) {
        if (QFileInfo(databaseFile + suffix).isFile())
            replaceFileAtomically(databaseFile + suffix, base + suffix);
    }
    QFile::remove(base + shopMark);
    trim(databaseFile, { base });
    return base;
}

void SetAside::noteRestored(const QString& databaseFile)
{
    const QByteArray digest = shopDataDigest(databaseFile);
    if (digest.isEmpty()) {
        forgetRestored(databaseFile);
        return;
    }
    const QString mark = databaseFile + restoredMark;
    const QString part = mark + QStringLiteral(".part");
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(digest) != digest.size()) {
        QFile::remove(part);
        forgetRestored(databaseFile);
        return;
    }
    out.close();
    try {
        replaceFileAtomically(part, mark);
    } catch (...) {
        QFile::remove(part);
        forgetRestored(databaseFile);
    }
}

void SetAside::forgetRestored(const QString& databaseFile)
{
    QFile::remove(databaseFile + restoredMark);
}

bool SetAside::isShops(const QString& base)
{
    return QFileInfo::exists(base + shopMark);
}

void SetAside::release(const QString& base)
{
    QFile::remove(base + shopMark);
}

QString SetAside::setOf(const QString& databaseFile, const QString& path)
{
    const QFileInfo db(databaseFile);
    const QFileInfo file(path);
    if (db.absolutePath() != file.absolutePath())
        return {};
    const auto name = parseSetAsideName(setAsidePattern(db.fileName()), file.fileName());
    return name ? db.absoluteDir().filePath(name->base) : QString();
}

void SetAside::trim(const QString& databaseFile, const QStringList& keep)
{
    try {
        const QFileInfo db(databaseFile);
        const QDir dir = db.absoluteDir();
        const QRegularExpression pattern = setAsidePattern(db.fileName());
        std::vector<SetAsideName> sets;
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            auto set = parseSetAsideName(pattern, name);
            if (!set)
                continue;
            const bool seen = std::any_of(
                sets.begin(), sets.end(), [&](const SetAsideName& s) { return s.base == set->base; });
            if (!seen)
                sets.push_back(*set);
        }
        std::sort(sets.begin(), sets.end(), [](const SetAsideName& a, const SetAsideName& b) {
            if (a.stamp != b.stamp)
                return a.stamp > b.stamp;
            return a.nth > b.nth;
        });
        QStringList kept;
        for (const QString& path : keep) {
            const QString base = QFileInfo(path).fileName();
            const bool isSet = std::any_of(
                sets.begin(), sets.end(), [&](const SetAsideName& s) { return s.base == base; });
            if (isSet && !kept.contains(base))
                kept.append(base);
        }
        // A mark without its set: the user removed the set.
        const QString markPrefix = db.fileName() + setAsideMark;
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (name.startsWith(markPrefix) && name.endsWith(shopMark)) {
                const QString base = name.chopped(shopMark.size());
                if (!setAsideAnyFileOf(dir.filePath(base)))
                    QFile::remove(dir.filePath(name));
            }
        }
        // Besides the newest sets, the newest that took the shop's data: a later set-aside never
        // trims away the shop's own copy, and older ones of the shop's go as any.
        const auto newestShops = std::find_if(
            sets.begin(), sets.end(), [&](const SetAsideName& s) { return isShops(dir.filePath(s.base)); });
        for (const SetAsideName& set : sets) {
            if (kept.contains(set.base) || (newestShops != sets.end() && set.base == newestShops->base))
                continue;
            if (kept.size() < setsKept) {
                kept.append(set.base);
                continue;
            }
            for (const QString& suffix : setAsideSuffixes)
                QFile::remove(dir.filePath(set.base + suffix));
            QFile::remove(dir.filePath(set.base + shopMark));
        }
    } catch (...) {
    }
}

bool SetAside::strayLog(const QString& databaseFile)
{
    const bool walFilled = QFileInfo(databaseFile + QStringLiteral("-wal")).size() > 0;
    const bool journalFilled = QFileInfo(databaseFile + QStringLiteral("-journal")).size() > 0;
    if (!walFilled && !journalFilled)
        return false;
    if (!QFileInfo::exists(databaseFile))
        return true;
    // A log that a running connection writes (another copy of the program) is its own, not a stray.
    return !heldByAConnection(databaseFile) && !heldByAConnection(databaseFile + QStringLiteral("-shm"));
}

} // namespace tavlo::db
