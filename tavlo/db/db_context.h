#pragma once

#include "tavlo/db/sql_row.h"
#include "tavlo/db/sql_value.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <any>
#include <functional>
#include <list>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;

namespace tavlo::db {

class SqlCursor;

// The database connection as the jobs on the worker see it. Only the worker thread ever holds one;
// it is handed to each job for the time the job runs.
class DbContext {
public:
    // What a commit's notice tells of the table whose keys are followed (see followKeys): the keys
    // it changed there, and what the follower's summary read for them right after the commit,
    // before any other job (empty when it gave none).
    struct KeysChange {
        QSet<qint64> keys;
        std::any summary;
    };
    // The tables of a commit and, when the commit wrote the followed table, its change there; null
    // when the keys are not known.
    using ChangedKeys = std::shared_ptr<const KeysChange>;
    using KeysSummary = std::function<std::any(DbContext&, const QSet<qint64>&)>;
    using NoticeSink = std::function<void(const QSet<QString>&, const ChangedKeys&)>;

    DbContext(sqlite3* handle, QString path, NoticeSink sink);
    ~DbContext();
    DbContext(const DbContext&) = delete;
    DbContext& operator=(const DbContext&) = delete;

    // Runs a query with bound values and returns every row.
    SqlRows select(const QString& sql, const SqlArgs& args = {});
    // Runs a query and hands each row to `fn` as it is stepped, keeping none: for answers too large
    // to hold as rows. `fn` runs no statement of its own on this context.
    void each(const QString& sql, const SqlArgs& args, const std::function<void(const SqlCursor&)>& fn);
    // The first row, or none.
    std::optional<SqlRow> selectFirst(const QString& sql, const SqlArgs& args = {});
    // The first column of the first row; NULL when there is no row.
    SqlValue scalar(const QString& sql, const SqlArgs& args = {});
    // Runs a statement with bound values; `writes` names the tables it changes, so that a notice
    // goes out once the change is committed. Returns the number of rows changed.
    int execute(const QString& sql, const SqlArgs& args = {}, const QStringList& writes = {});
    // As execute, returning the row id of the inserted row.
    qint64 insert(const QString& sql, const SqlArgs& args = {}, const QStringList& writes = {});
    // Runs several statements without bound values (schema scripts, fixtures).
    void executeScript(const QString& sql, const QStringList& writes = {});

    // Runs `fn` in a transaction. A nested call joins the open transaction; a failure anywhere rolls
    // back everything, and the outermost call commits. `fn` takes no arguments.
    template <typename F> auto transaction(F&& fn) -> std::invoke_result_t<F>
    {
        beginTransaction();
        if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
            try {
                fn();
            } catch (...) {
                endTransaction(false);
                throw;
            }
            endTransaction(true);
        } else {
            auto result = [&] {
                try {
                    return fn();
                } catch (...) {
                    endTransaction(false);
                    throw;
                }
            }();
            endTransaction(true);
            return result;
        }
    }

    // Runs `fn` inside the open transaction as a part of its own: a failure in it takes back its
    // writes alone and is rethrown, and the transaction can still commit what came before.
    void savepoint(const std::function<void()>& fn);

    bool inTransaction() const { return _depth > 0; }
    // Names tables as written without running a statement (for example after a script).
    void markWritten(const QStringList& tables);

    int userVersion();
    void setUserVersion(int version);
    qint64 lastInsertRowId() const;
    int changes() const;
    const QString& path() const { return _path; }
    sqlite3* handle() const { return _db; }

    // From now on, each notice that names `table` carries the values of `keyColumn` (an integer
    // column) of the rows its commit inserted, deleted or changed in the columns `columns`,
    // gathered by temporary triggers on this connection. A commit that names the table without
    // the triggers having seen a row (a script, a copied file) carries none: its keys are unknown,
    // and so are they after a statement that failed once it had noted some.
    // With `summary`, the notice also carries what it reads for those keys.
    void followKeys(
        const QString& table, const QString& keyColumn, const QStringList& columns, KeysSummary summary = {});

    // `fn` runs at the end of every transaction that commits, before its COMMIT, inside it: for
    // what keeps a summary of the transaction's writes in the file. A failure in it is its own:
    // the transaction commits without what it wrote.
    void beforeCommit(std::function<void(DbContext&)> fn);

    // How many statements have failed on this connection once stepped: whoever follows its writes
    // through triggers learns from a change that a statement may have taken back rows they passed on.
    quint64 failedStatements() const { return _failedStatements; }

    // Notices are held back while the connection opens and migrates.
    void setNoticesEnabled(bool on) { _noticesEnabled = on; }

    // Each transaction that changed rows also rewrites the file's first page as it commits (the
    // application id, as it stands), so that the page, whose change counter SQLite moves with each
    // write of it, moves with every commit: the log's record tells the file's states apart by it.
    void setFirstPageInEachCommit(bool on);
    // A connection that may not write: a transaction reads only, without the write lock.
    void setReadOnly(bool on) { _readOnly = on; }

    // A value of type T kept with this connection for the code that runs on it (for example the
    // main store's id), value-initialised on first use. A rollback drops every such value, so none
    // outlives the writes it may have been read from; hold no reference across a transaction.
    template <typename T> T& local()
    {
        auto& slot = _locals[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

private:
    sqlite3_stmt* prepare(const QString& sql);
    void release(sqlite3_stmt* stmt);
    void bind(sqlite3_stmt* stmt, const SqlArgs& args, const QString& sql);
    // Steps to the next row: true on a row, false at the end; a failure releases the statement and
    // throws its error.
    bool stepRow(sqlite3_stmt* stmt, const QString& sql);
    [[noreturn]] void fail(const QString& sql);
    void beginTransaction();
    void endTransaction(bool ok);
    void flushNotices();
    ChangedKeys takeChangedKeys();
    void dropKeysOfTransaction();
    // The triggers' function: notes one key of the followed table.
    static void noteKey(sqlite3_context* call, int count, sqlite3_value** values);

    sqlite3* _db;
    QString _path;
    NoticeSink _sink;
    int _depth = 0;
    bool _rollbackOnly = false;
    bool _noticesEnabled = true;
    bool _firstPageInEachCommit = false;
    bool _readOnly = false;
    qint64 _applicationId = 0;
    qint64 _changesAtBegin = 0;
    QSet<QString> _pending;
    QString _followedTable; // empty: no keys are followed
    KeysSummary _keysSummary;
    std::vector<std::function<void(DbContext&)>> _beforeCommit;
    // The keys the triggers noted since the last notice that named the followed table, repeats
    // included; kept in memory, since a temporary table costs each commit a write of its own.
    std::vector<qint64> _notedKeys;
    size_t _notedAtBegin = 0; // where the open transaction's keys start
    size_t _notedAtStatement = 0; // where the running statement's keys start
    bool _keysUnknown = false;
    quint64 _failedStatements = 0;
    std::unordered_map<std::type_index, std::shared_ptr<void>> _locals;

    // Prepared statements kept by their text, least recently used dropped first.
    std::list<QString> _lru;
    std::unordered_map<QString, std::pair<sqlite3_stmt*, std::list<QString>::iterator>> _cache;
};

} // namespace tavlo::db
