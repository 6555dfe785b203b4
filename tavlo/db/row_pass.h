#pragma once

#include "tavlo/db/db_context.h"
#include "tavlo/db/sql_value.h"

#include <sqlite3.h>

#include <string_view>
#include <type_traits>

namespace tavlo::db {

// One pass over a large answer with the cells read inside SQLite's own loop: the statement calls
// the aggregate function tavlo_pass(...) with the cells of each row, and the pass hands them to the
// caller's function in the order SQLite visits the rows. Stepping out once per row and reading each
// cell through the column API costs a third more on a year of sale lines.
class RowPass {
public:
    // The cells of one row, read the way SqlCursor reads a column (NULL reads 0 or empty). Valid
    // only inside the function that receives them.
    class Cells {
    public:
        explicit Cells(sqlite3_value** values)
            : _values(values)
        {
        }
        bool isNull(int i) const { return sqlite3_value_type(_values[i]) == SQLITE_NULL; }
        bool isText(int i) const { return sqlite3_value_type(_values[i]) == SQLITE_TEXT; }
        bool isInteger(int i) const { return sqlite3_value_type(_values[i]) == SQLITE_INTEGER; }
        bool isNumber(int i) const
        {
            const int type = sqlite3_value_type(_values[i]);
            return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
        }
        qint64 integer(int i) const { return sqlite3_value_int64(_values[i]); }
        double real(int i) const { return sqlite3_value_double(_values[i]); }
        std::string_view utf8(int i) const
        {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(_values[i]));
            return text ? std::string_view(text, size_t(sqlite3_value_bytes(_values[i])))
                        : std::string_view();
        }
        // The cell as SqlCursor::value gives it, for the rare cell not of the kind a pass expects.
        SqlValue value(int i) const
        {
            switch (sqlite3_value_type(_values[i])) {
            case SQLITE_INTEGER:
                return SqlValue(qint64(integer(i)));
            case SQLITE_FLOAT:
                return SqlValue(real(i));
            case SQLITE_NULL:
                return SqlValue();
            default: {
                const std::string_view text = utf8(i);
                return SqlValue(QString::fromUtf8(text.data(), qsizetype(text.size())));
            }
            }
        }

    private:
        sqlite3_value** _values;
    };
    // What SQLite's step function calls for each row: the caller's function through one plain
    // call, inlined into its own loop body (a std::function would add a second indirect call).
    using Visit = void (*)(void* fn, const Cells& cells);

    // Runs `sql`, a statement whose one result column is tavlo_pass(cells...) with no GROUP BY, and
    // hands the cells of every row it visits to `visit`. An exception thrown by `visit` stops the
    // statement and comes out of here unchanged. `visit` runs no statement of its own on `c`.
    // An ORDER BY orders only the one answer row, not the visits: a caller that needs an order
    // checks it as the cells come.
    template <typename F> static void run(DbContext& c, const QString& sql, const SqlArgs& args, F&& visit)
    {
        using Fn = std::remove_reference_t<F>;
        runWith(c, sql, args, const_cast<void*>(static_cast<const void*>(&visit)),
            [](void* fn, const Cells& cells) { (*static_cast<Fn*>(fn))(cells); });
    }

private:
    static void runWith(DbContext& c, const QString& sql, const SqlArgs& args, void* fn, Visit visit);
};

} // namespace tavlo::db
