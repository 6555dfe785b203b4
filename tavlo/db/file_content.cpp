/*
 * Compares two database files through a fingerprint of each table. contentOf lists a file's
 * tables, feeds the values of each row into a RowHash and adds that hash to the table's TableSum;
 * sameContent then compares the two maps. A table found in one file only makes them differ. Column
 * names, indexes and triggers play no part, but the order of the columns does.
 */
#include "tavlo/db/file_content.h"

#include "tavlo/db/file_connection.h"

#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>

namespace tavlo::db {

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

Statement prepare(sqlite3* handle, const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        throwSqliteError(handle, rc, QString::fromStdString(sql));
    return Statement(stmt, sqlite3_finalize);
}

// FNV-1a, 64 bits.
struct RowHash {
    quint64 h = 14695981039346656037ull;
    // Goes on from the present h, so several calls hash their bytes as one run and their order
    // counts.
    void add(const void* data, size_t n)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
};

// Per table: the number of rows and the sum of their hashes, which no order of the rows changes.
struct TableSum {
    quint64 rows = 0;
    quint64 sum = 0;
    bool operator==(const TableSum&) const = default;
};

std::map<std::string, TableSum> contentOf(const QString& path)
{
    const FileConnection conn(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    std::map<std::string, TableSum> tables;
    {
        // ESCAPE makes the underscore literal, where a bare one matches any character:
        // sqlite_sequence is left out, while a table named sqlitex is kept.
        Statement names = prepare(conn.handle(),
            "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        int step;
        // The lookup alone enters the table with zero totals, so an empty table is compared too.
        while ((step = sqlite3_step(names.get())) == SQLITE_ROW)
            tables[reinterpret_cast<const char*>(sqlite3_column_text(names.get(), 0))];
        if (step != SQLITE_DONE)
            throwSqliteError(conn.handle(), step, path);
    }
    for (auto& [name, total] : tables) {
        std::string quoted = "\"";
        // A quote inside a quoted name is doubled: a"b is sent as "a""b".
        for (char ch : name)
            quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        Statement rows = prepare(conn.handle(), "SELECT * FROM " + quoted + "\"");
        const int columns = sqlite3_column_count(rows.get());
        int step;
        while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
            RowHash row;
            for (int i = 0; i < columns; ++i) {
                const int type = sqlite3_column_type(rows.get(), i);
                // The type goes in ahead of the value, so the integer 1 and the text 1 feed
                // different bytes; a NULL adds its type alone.
                row.add(&type, sizeof type);
                if (type == SQLITE_INTEGER) {
                    const sqlite3_int64 v = sqlite3_column_int64(rows.get(), i);
                    row.add(&v, sizeof v);
                } else if (type == SQLITE_FLOAT) {
                    const double v = sqlite3_column_double(rows.get(), i);
                    row.add(&v, sizeof v);
                } else if (type != SQLITE_NULL) {
                    const void* bytes = type == SQLITE_TEXT
                        ? static_cast<const void*>(sqlite3_column_text(rows.get(), i))
                        : sqlite3_column_blob(rows.get(), i);
                    // Asked for after the text or blob was fetched, so that it counts the bytes of
                    // that very form.
                    const int n = sqlite3_column_bytes(rows.get(), i);
                    // The length marks where the value ends, so its bytes cannot pass for the type
                    // and value of the next column. An empty blob comes as a null pointer and
                    // leaves just this 0.
                    row.add(&n, sizeof n);
                    if (bytes)
                        row.add(bytes, size_t(n));
                }
            }
            ++total.rows;
            // Added, not XORed, since two equal rows would cancel each other out under XOR. An
            // overflow wraps around, which is well defined for an unsigned number.
            total.sum += row.h;
        }
        if (step != SQLITE_DONE)
            throwSqliteError(conn.handle(), step, path);
    }
    return tables;
}

} // namespace

bool sameContent(const QString& a, const QString& b)
{
    return contentOf(a) == contentOf(b);
}

} // namespace tavlo::db
