#pragma once

#include "tavlo/services/maintenance_types.h"

#include <QFuture>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace tavlo {

class Settings;
namespace db {
class AppDatabase;
class SqlValue;
} // namespace db

// The data check and its repairs over one open database; make one for each use. Called on the UI
// thread. Every read and rule runs as a job on the database worker (one job per step, so other
// work goes on between steps), picture re-encoding on a worker of its own; the UI thread only
// passes the answers on. When the database object goes first, the future is cancelled.
class Maintenance {
public:
    using Progress = std::function<void(double)>;

    explicit Maintenance(db::AppDatabase& database);

    // Reads everything and reports what is damaged or inconsistent; writes nothing. `settings` is
    // read at the call, for the scale label patterns. `progress` (optional) gets 1/9 .. 6/9 and 1
    // after the seven steps. A failing statement (a file too damaged to read) fails the future
    // with its error; a bad value is a finding, never an error.
    QFuture<MntReport> scan(const Settings& settings, Progress progress = {});

    // Repairs the findings of `kind` that carry a payload (others in the list are left alone) and
    // returns the number of rows changed: a finding that is already mended, or whose row is gone,
    // counts nothing. The row repairs run in one transaction (all or nothing) and send one table
    // notice after it; pictureBig is shrinkPictures and fifoCost the full FIFO re-cost, which call
    // `progress`.
    QFuture<int> fix(MntKind kind, const std::vector<MntIssue>& findings, Progress progress);

    // Re-encodes the oversized pictures, one row at a time and each row in its own statement, and
    // returns the number of rows rewritten; a row none of whose big pictures decodes is left as it
    // is and not counted.
    QFuture<int> shrinkPictures(Progress progress);

    // The text rules the check and the repairs share.
    // Marks and controls (direction marks, no-break space, BOM, tab, CR, LF) blanked, trimmed,
    // runs of blanks made one.
    static QString cleanName(QStringView text);
    // CountImport::cleanCode with every blank removed.
    static QString cleanCode(QStringView text);
    // A finite integer or real as it is, a text through Fmt::parse; nothing else has a number.
    static std::optional<double> numberOf(const db::SqlValue& value);

private:
    db::AppDatabase* _db;
};

} // namespace tavlo
