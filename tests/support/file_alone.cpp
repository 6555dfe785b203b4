/*
 * Runs one query on a database file opened immutable and read-only, and collects the first column
 * as text. A failed open or prepare gives an empty list; a failing step ends it with the rows read
 * so far.
 */
#include "support/file_alone.h"

#include <QUrl>

#include <sqlite3.h>

namespace tavlo::test {

QStringList columnOfFileAlone(const QString& path, const char* sql)
{
    QStringList out;
    sqlite3* handle = nullptr;
    // Encoding keeps a `?` or `#` in the path from being read as part of the URI's syntax.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
    if (sqlite3_open_v2(uri.constData(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(handle);
    return out;
}

} // namespace tavlo::test
