/*
 * Runs SQL on one SQLite connection and reports committed changes to a sink. A statement is taken
 * from a cache by its text, bound, stepped and released, and it must be released before the same
 * text runs again. Written table names and the keys noted by triggers gather in memory until the
 * outermost transaction commits; a rollback discards what that transaction gathered. Nested
 * transactions only move a depth counter, while savepoints can be undone on their own.
 */
#include "tavlo/db/db_context.h"

#include "tavlo/core/strict_utf8.h"
#include "tavlo/db/app_error.h"
#include "tavlo/db/sql_cursor.h"

#include <sqlite3.h>

#include <utility>

namespace tavlo::db {

namespace {
constexpr size_t kStatementCacheSize = 96;
constexpr size_t kMostNotedKeys = 1000000;
} // namespace

DbContext::DbContext(sqlite3* handle, QString path, NoticeSink sink)
    : _db(handle)
    , _path(std::move(path))
    , _sink(std::move(sink))
{
}

// The cached statements belong to this object and are finalized here; the connection handle is not
// closed.
DbContext::~DbContext()
{
    for (auto& [sql, entry] : _cache)
        sqlite3_finalize(entry.first);
}

void DbContext::fail(const QString& sql)
{
    throw SqliteError(sqlite3_extended_errcode(_db), QString::fromUtf8(sqlite3_errmsg(_db)), sql);
}

sqlite3_stmt* DbContext::prepare(const QString& sql)
{
    // Marks where this statement's keys will start, so that stepRow can tell whether it had noted
    // any when it fails.
    _notedAtStatement = _notedKeys.size();
    if (auto it = _cache.find(sql); it != _cache.end()) {
        // Splicing moves the list node itself, so the iterator kept in the cache stays valid.
        _lru.splice(_lru.begin(), _lru, it->second.second);
        return it->second.first;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail)
        != SQLITE_OK)
        fail(sql);
    // Text that is empty or only a comment prepares without an error but yields no statement.
    if (!stmt)
        throw SqliteError(SQLITE_MISUSE, QStringLiteral("empty statement"), sql);
    if (_cache.size() >= kStatementCacheSize) {
        // A copy, because pop_back destroys the string that is still needed to find the cache
        // entry.
        const QString oldest = _lru.back();
        _lru.pop_back();
        auto old = _cache.find(oldest);
        sqlite3_finalize(old->second.first);
        _cache.erase(old);
    }
    _lru.push_front(sql);
    _cache.emplace(sql, std::make_pair(stmt, _lru.begin()));
    return stmt;
}

// Makes a cached statement ready for its next use: the reset ends its run, and clearing the
// bindings keeps old values from reaching the next caller.
void DbContext::release(sqlite3_stmt* stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

void DbContext::bind(sqlite3_stmt* stmt, const SqlArgs& args, const QString& sql)
{
    // SQLite would run parameters left unbound as NULL without complaint, so the count is checked
    // first. It is the highest parameter number, hence a repeated ?1 needs one value.
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != int(args.size())) {
        release(stmt);
        throw SqliteError(SQLITE_RANGE,
            QStringLiteral("statement takes %1 values, %2 given").arg(expected).arg(args.size()), sql);
    }
    for (int i = 0; i < int(args.size()); ++i) {
        const SqlValue& v = args[size_t(i)];
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else if (v.isInteger()) {
            rc = sqlite3_bind_int64(stmt, i + 1, v.toInt());
        } else if (v.isReal()) {
            rc = sqlite3_bind_double(stmt, i + 1, v.toReal());
        } else {
            QByteArray utf8;
            try {
                // The conversion may throw, and the statement stays in the cache, so it is
                // released before the error goes on.
                utf8 = strictUtf8(v.toText());
            } catch (...) {
                release(stmt);
                throw;
            }
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since `utf8` is gone before the
            // statement is stepped.
            rc = sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) {
            release(stmt);
            fail(sql);
        }
    }
}

bool DbContext::stepRow(sqlite3_stmt* stmt, const QString& sql)
{
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    SqliteError error(sqlite3_extended_errcode(_db), QString::fromUtf8(sqlite3_errmsg(_db)), sql);
    release(stmt);
    ++_failedStatements;
    // What the failed statement undid of the keys it noted is not known here.
    if (_notedKeys.size() > _notedAtStatement)
        _keysUnknown = true;
    throw error;
}

SqlRows DbContext::select(const QString& sql, const SqlArgs& args)
{
    sqlite3_stmt* stmt = prepare(sql);
    bind(stmt, args, sql);
    const int columns = sqlite3_column_count(stmt);
    // The rows share one list of column names instead of each holding its own.
    auto names = std::make_shared<std::vector<QString>>();
    names->reserve(size_t(columns));
    for (int c = 0; c < columns; ++c)
        names->push_back(QString::fromUtf8(sqlite3_column_name(stmt, c)));
    SqlRows rows;
    while (stepRow(stmt, sql)) {
        std::vector<SqlValue> values;
        values.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                values.emplace_back(qint64(sqlite3_column_int64(stmt, c)));
                break;
            case SQLITE_FLOAT:
                values.emplace_back(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_NULL:
                values.emplace_back();
                break;
            default: {
                // The text is fetched before its length, because the fetch may convert the value
                // and the length must be that of the converted form. Blobs come through here too
                // and are read as UTF-8.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                values.emplace_back(QString::fromUtf8(text, sqlite3_column_bytes(stmt, c)));
            }
            }
        }
        rows.emplace_back(names, std::move(values));
    }
    release(stmt);
    return rows;
}

void DbContext::each(const QString& sql, const SqlArgs& args, const std::function<void(const SqlCursor&)>& fn)
{
    sqlite3_stmt* stmt = prepare(sql);
    bind(stmt, args, sql);
    const SqlCursor cursor(stmt);
    while (stepRow(stmt, sql)) {
        try {
            fn(cursor);
        } catch (...) {
            // Stopped half way, a statement may leave undone what its triggers passed on.
            ++_failedStatements;
            release(stmt);
            throw;
        }
    }
    release(stmt);
}

std::optional<SqlRow> DbContext::selectFirst(const QString& sql, const SqlArgs& args)
{
    SqlRows rows = select(sql, args);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

SqlValue DbContext::scalar(const QString& sql, const SqlArgs& args)
{
    const auto row = selectFirst(sql, args);
    if (!row || row->size() == 0)
        return {};
    return row->at(0);
}

int DbContext::execute(const QString& sql, const SqlArgs& args, const QStringList& writes)
{
    sqlite3_stmt* stmt = prepare(sql);
    bind(stmt, args, sql);
    // Rows the statement returns are stepped over and dropped; it has to reach its end for the
    // work to be complete.
    while (stepRow(stmt, sql)) { }
    release(stmt);
    markWritten(writes);
    // SQLite counts for INSERT, UPDATE and DELETE only, so after another kind of statement this is
    // still the count of the last such one.
    return sqlite3_changes(_db);
}

qint64 DbContext::insert(const QString& sql, const SqlArgs& args, const QStringList& writes)
{
    execute(sql, args, writes);
    return lastInsertRowId();
}

void DbContext::executeScript(const QString& sql, const QStringList& writes)
{
    char* message = nullptr;
    const size_t noted = _notedKeys.size();
    // The script stops at its first failing statement. Outside a transaction, the statements
    // before it stay in effect.
    if (sqlite3_exec(_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : QString();
        sqlite3_free(message);
        ++_failedStatements;
        if (_notedKeys.size() > noted)
            _keysUnknown = true;
        throw SqliteError(sqlite3_extended_errcode(_db), text, sql);
    }
    markWritten(writes);
}

void DbContext::markWritten(const QStringList& tables)
{
    if (tables.isEmpty())
        return;
    for (const QString& t : tables)
        _pending.insert(t);
    // Outside a transaction the statement has already committed by itself, so the notice can go at
    // once; inside one it waits for endTransaction.
    if (_depth == 0)
        flushNotices();
}

void DbContext::noteKey(sqlite3_context* call, int, sqlite3_value** values)
{
    auto* self = static_cast<DbContext*>(sqlite3_user_data(call));
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || self->_keysUnknown)
        return;
    const qint64 key = sqlite3_value_int64(values[0]);
    // The check below looks at the last key only: 5, 5, 7, 5 is kept as 5, 7, 5, and
    // takeChangedKeys removes the remaining repeat.
    std::vector<qint64>& noted = self->_notedKeys;
    // A write over many rows of one key (moves walked by item) notes it once.
    if (!noted.empty() && noted.back() == key)
        return;
    // So many that whoever follows them reads everything again anyway: unknown, and nothing kept.
    if (noted.size() >= kMostNotedKeys) {
        self->_keysUnknown = true;
        // Swapping with an empty vector gives the memory back, which clear() would not. The two
        // marks point into the list and so return to zero with it.
        std::vector<qint64>().swap(noted);
        self->_notedAtBegin = 0;
        self->_notedAtStatement = 0;
        return;
    }
    // A C++ exception must not pass through SQLite's C code, so running out of memory is turned
    // into an error of the statement.
    try {
        noted.push_back(key);
    } catch (...) {
        sqlite3_result_error_nomem(call);
    }
}

void DbContext::followKeys(
    const QString& table, const QString& keyColumn, const QStringList& columns, KeysSummary summary)
{
    // The names are the schema's own literals, never input. The triggers live in this connection's
    // temporary schema and hand each key to this context; the function may be called from no
    // trigger or view of a file's own schema.
    if (sqlite3_create_function_v2(_db, "tavlo_note_key", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, this, noteKey,
            nullptr, nullptr, nullptr)
        != SQLITE_OK)
        fail(QStringLiteral("tavlo_note_key"));
    const auto note = [&](const char* row) {
        return QStringLiteral("SELECT tavlo_note_key(%1.%2);").arg(QLatin1String(row), keyColumn);
    };
    // The update trigger notes the old and the new key: a row moved from key 3 to key 5 reports
    // both. It fires only when a statement sets one of `columns`.
    executeScript(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS TavloKeysInsert AFTER INSERT ON main.%1 "
                                 "BEGIN %2 END;"
                                 "CREATE TEMP TRIGGER IF NOT EXISTS TavloKeysUpdate AFTER UPDATE OF %3 ON "
                                 "main.%1 BEGIN %4 %2 END;"
                                 "CREATE TEMP TRIGGER IF NOT EXISTS TavloKeysDelete AFTER DELETE ON main.%1 "
                                 "BEGIN %4 END;")
                      .arg(table, note("NEW"), columns.join(QStringLiteral(", ")), note("OLD")));
    _followedTable = table;
    _keysSummary = std::move(summary);
}

DbContext::ChangedKeys DbContext::takeChangedKeys()
{
    std::vector<qint64> noted;
    // The list is emptied before the summary runs, so a summary that throws leaves no old keys for
    // the next notice.
    noted.swap(_notedKeys);
    _notedAtBegin = 0;
    _notedAtStatement = 0;
    // Reading the unknown flag also clears it, so it spoils one notice and not those after it.
    if (std::exchange(_keysUnknown, false) || noted.empty())
        return nullptr;
    auto change = std::make_shared<KeysChange>();
    change->keys = QSet<qint64>(noted.begin(), noted.end());
    if (_keysSummary)
        change->summary = _keysSummary(*this, change->keys);
    return change;
}

void DbContext::flushNotices()
{
    if (_pending.isEmpty())
        return;
    QSet<QString> tables;
    // Taken out before the summary and the sink are called, so tables written meanwhile gather in
    // a fresh set.
    tables.swap(_pending);
    ChangedKeys keys;
    if (!_followedTable.isEmpty() && tables.contains(_followedTable)) {
        try {
            keys = takeChangedKeys();
        } catch (...) {
            // The write is committed; without its keys the notice still goes out, as unknown.
            keys = nullptr;
        }
    }
    // The keys were taken above even when notices are off, so they do not pile up until notices
    // are switched on.
    if (_noticesEnabled && _sink)
        _sink(tables, keys);
}

void DbContext::beginTransaction()
{
    if (_depth == 0) {
        // The write lock is taken at the start: a deferred transaction that reads and then writes
        // while another process writes fails at once with "busy", past the busy timeout.
        execute(_readOnly ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
        _changesAtBegin = sqlite3_total_changes64(_db);
        _rollbackOnly = false;
        _notedAtBegin = _notedKeys.size();
    }
    // Raised only after BEGIN has succeeded; a BEGIN that fails leaves the depth at 0.
    ++_depth;
}

void DbContext::endTransaction(bool ok)
{
    // Runs before the depth drops, since savepoint refuses to work at depth 0. A transaction
    // opened inside `fn` reaches depth 2 and so does not start these functions again.
    if (_depth == 1 && ok && !_rollbackOnly) {
        for (const auto& fn : _beforeCommit) {
            try {
                savepoint([&] { fn(*this); });
            } catch (...) {
                // Taken back alone; a failure that ended the whole transaction fails the COMMIT.
            }
        }
    }
    --_depth;
    // The mark outlives the inner call: even if the outer code catches the inner failure and goes
    // on, the outermost end rolls everything back.
    if (!ok)
        _rollbackOnly = true;
    if (_depth > 0)
        return;
    if (_rollbackOnly) {
        _pending.clear();
        _locals.clear();
        dropKeysOfTransaction();
        _rollbackOnly = false;
        // A failed COMMIT may already have ended the transaction.
        if (!sqlite3_get_autocommit(_db))
            sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        // The outermost function succeeded but an earlier inner failure undid its work, so the
        // caller has to be told. With `ok` false, transaction() rethrows the original error
        // itself.
        if (ok)
            throw TransactionAbortedError();
        return;
    }
    try {
        // Compares the connection's running total of changed rows with its value at BEGIN, so a
        // transaction that only read does not cause a write.
        if (_firstPageInEachCommit && sqlite3_total_changes64(_db) != _changesAtBegin)
            execute(QStringLiteral("PRAGMA application_id = %1").arg(_applicationId));
        execute(QStringLiteral("COMMIT"));
    } catch (...) {
        _pending.clear();
        _locals.clear();
        dropKeysOfTransaction();
        // A COMMIT refused as busy leaves the transaction open, so it is rolled back here;
        // autocommit being on means it has already ended.
        if (!sqlite3_get_autocommit(_db))
            sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Comes after the COMMIT and at depth 0, so the summary and the sink see committed data.
    flushNotices();
}

void DbContext::setFirstPageInEachCommit(bool on)
{
    // Read once, when switched on, and that value is written back by later commits, so the
    // application id must be in place before this call.
    if (on)
        _applicationId = scalar(QStringLiteral("PRAGMA application_id")).toInt();
    _firstPageInEachCommit = on;
}

void DbContext::savepoint(const std::function<void()>& fn)
{
    if (_depth == 0)
        throw AppError(QStringLiteral("A savepoint needs an open transaction"));
    // Nested savepoints can share the name, because SQLite resolves it to the innermost one.
    execute(QStringLiteral("SAVEPOINT part"));
    const int depth = _depth;
    const bool rollbackOnly = _rollbackOnly;
    const std::size_t noted = _notedKeys.size();
    try {
        fn();
    } catch (...) {
        // What a nested transaction inside marked is the part's alone, as are its keys and locals.
        _depth = depth;
        _rollbackOnly = rollbackOnly;
        _locals.clear();
        // The list may have been emptied meanwhile for growing too long; resizing it up again
        // would add keys of zero.
        if (noted <= _notedKeys.size())
            _notedKeys.resize(noted);
        // ROLLBACK TO undoes the writes but leaves the savepoint open, so RELEASE has to follow.
        sqlite3_exec(_db, "ROLLBACK TO part", nullptr, nullptr, nullptr);
        sqlite3_exec(_db, "RELEASE part", nullptr, nullptr, nullptr);
        // Some failures (a full disk) end the whole transaction: nothing of it can commit then.
        if (sqlite3_get_autocommit(_db))
            _rollbackOnly = true;
        throw;
    }
    execute(QStringLiteral("RELEASE part"));
}

// The functions stay for the life of the connection and run in the order they were added.
void DbContext::beforeCommit(std::function<void(DbContext&)> fn)
{
    _beforeCommit.push_back(std::move(fn));
}

void DbContext::dropKeysOfTransaction()
{
    // A rollback takes back the rows whose keys the transaction noted.
    if (_notedAtBegin <= _notedKeys.size())
        _notedKeys.resize(_notedAtBegin);
}

int DbContext::userVersion()
{
    return int(scalar(QStringLiteral("PRAGMA user_version")).toInt());
}

void DbContext::setUserVersion(int version)
{
    // PRAGMA takes no bound values; the number is formatted here, never taken from text.
    executeScript(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

qint64 DbContext::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(_db);
}

int DbContext::changes() const
{
    return sqlite3_changes(_db);
}

} // namespace tavlo::db
