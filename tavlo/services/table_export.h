#pragma once

#include "tavlo/services/report_table.h"

#include <QByteArray>
#include <QDate>
#include <QFuture>
#include <QString>

#include <memory>
#include <optional>

class QIODevice;

namespace tavlo {

class TableSaveDialogs;

// The CSV file of a report table and its saving.
class TableExport {
public:
    TableExport() = delete;

    // U+FEFF, the header line, one line per CSV row, then the CSV footer when there is one.
    // Every line ends with CR LF; a field holding a double quote, comma, CR or LF is quoted with
    // its quotes doubled, any other field is written unchanged.
    static QString csv(const ReportTable& table);
    // The title with \ / : * ? " < > | as "-", trimmed ("report" when blank), then " ",
    // `today` as yyyy-MM-dd and ".csv".
    static QString fileName(const QString& title, const QDate& today = QDate::currentDate());
    // `path` with ".csv" appended unless it ends so in any case.
    static QString withCsvSuffix(const QString& path);

    // Asks where to save (title and suggested name from the table's title) and writes the
    // UTF-8 CSV there; an existing file is replaced only after `confirmReplace`. Yields the
    // written file, or none when the user cancelled either question. The bytes go through a
    // temporary file that replaces the target only once complete and flushed, so a failed write
    // leaves no half file; the failure (FileSystemError) is the future's error.
    static QFuture<std::optional<QString>> saveCsv(
        const ReportTable& table, std::shared_ptr<TableSaveDialogs> dialogs);

    // The replacing write of `saveCsv`; throws FileSystemError.
    static void writeFile(const QString& path, const QByteArray& bytes);
    // The same write of everything `source` holds, from its start, a chunk at a time.
    static void writeFile(const QString& path, QIODevice& source);
};

} // namespace tavlo
