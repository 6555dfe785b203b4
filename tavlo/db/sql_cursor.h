#pragma once

#include "tavlo/db/sql_value.h"

#include <QtGlobal>

#include <sqlite3.h>

#include <string_view>

namespace tavlo::db {

// The row a statement stands on while DbContext::each steps through its answer. Cells are read by
// position and converted the way SQLite converts them (NULL reads 0 or empty); nothing is copied.
// A cursor is valid only inside the callback that receives it. The readers are inline: a pass over
// a million rows calls them ten million times.
class SqlCursor {
public:
    explicit SqlCursor(sqlite3_stmt* stmt)
        : _stmt(stmt)
    {
    }

    bool isNull(int column) const { return sqlite3_column_type(_stmt, column) == SQLITE_NULL; }
    bool isText(int column) const { return sqlite3_column_type(_stmt, column) == SQLITE_TEXT; }
    bool isInteger(int column) const { return sqlite3_column_type(_stmt, column) == SQLITE_INTEGER; }
    // An INTEGER or REAL cell.
    bool isNumber(int column) const
    {
        const int type = sqlite3_column_type(_stmt, column);
        return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    }
    qint64 integer(int column) const { return sqlite3_column_int64(_stmt, column); }
    double real(int column) const { return sqlite3_column_double(_stmt, column); }
    // The cell as UTF-8 bytes; valid until the cursor moves to the next row.
    std::string_view utf8(int column) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
        return text ? std::string_view(text, size_t(sqlite3_column_bytes(_stmt, column)))
                    : std::string_view();
    }

    // The cell as the row readers of DbContext::select see it, for the rare cell that is not of
    // the kind a pass expects.
    SqlValue value(int column) const
    {
        switch (sqlite3_column_type(_stmt, column)) {
        case SQLITE_INTEGER:
            return SqlValue(qint64(integer(column)));
        case SQLITE_FLOAT:
            return SqlValue(real(column));
        case SQLITE_NULL:
            return SqlValue();
        default: {
            const std::string_view text = utf8(column);
            return SqlValue(QString::fromUtf8(text.data(), qsizetype(text.size())));
        }
        }
    }

private:
    sqlite3_stmt* _stmt;
};

} // namespace tavlo::db
