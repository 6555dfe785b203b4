#pragma once

#include "tavlo/db/item_view.h"
#include "tavlo/services/items_import_plan.h"
#include "tavlo/services/sheet_data.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>

namespace tavlo {

namespace db {
class AppDatabase;
}
class Settings;

// CSV text of the spreadsheet imports: decoding by byte-order mark and the parser with its
// separator detection. Decoding and parsing never fail and keep no state between calls.
//
// And the items import: the columns of an items sheet found by their English or Arabic headers,
// the plan of which rows add, update or cannot be used, the writing of that plan, and the
// template file.
class CsvImport {
public:
    CsvImport() = delete;

    // UTF-16 after FF FE (little-endian) or FE FF (big-endian); else strict UTF-8 after an optional
    // EF BB BF, and Windows-1256 (one character per byte, ASCII as it is) when the bytes are no
    // valid UTF-8: files without a mark that are not UTF-8 come from spreadsheet programs on
    // Arabic Windows. Also used for the XML parts of workbooks.
    static QString decode(const QByteArray& bytes);

    // The records of `text` in order, each a list of cell texts (not trimmed, quotes removed),
    // with the separator of the first non-blank line. Blank records are kept except a last one,
    // so that the records keep their numbers.
    static QList<QStringList> parse(const QString& text);

    // As parse, handing each record to `take` as soon as it ends; `take` may move it away. A
    // record with more than `maxFields` fields (when not negative) raises
    // CountFileException(tooLarge) before its fields are held.
    static void parseRecords(
        const QString& text, const std::function<void(QStringList&)>& take, qsizetype maxFields = -1);

    // ---- Items import
    // The field keys, in their order: "code", "name", "nameEn", "unit", "group", "sale", "buy",
    // "opening", "weight".
    static const QStringList& itemFieldKeys();

    // Field key -> 0-based column. The first column that names a field keeps it; header cells
    // that name none are appended to `unknown`, trimmed (blank ones are skipped).
    static QMap<QString, int> mapHeader(const QStringList& header, QStringList& unknown);
    // Trimmed, lower case, without direction marks, byte-order marks and double quotes, runs of
    // white space as one blank.
    static QString normalized(QStringView text);
    // A by-weight cell: yes, no, or none for an empty or unknown word.
    static std::optional<bool> flag(QStringView text);

    // The first row is the header, the others are data rows numbered by `numbers` (position + 1
    // where it is shorter). Rows match the items by their stored Code, else by the trimmed Arabic
    // name; the later of two rows for one code (or, without code, one name) wins. Writes nothing,
    // and nothing a file holds makes it fail.
    static ImportPlan plan(
        const QList<QStringList>& rows, const db::ItemViews& items, const QList<int>& numbers);
    // The same over the sheet's rows, each numbered by its own number. Each row's cells are taken
    // out of `rows` as it is planned, so a big sheet is let go of while its plan grows; an updated
    // row keeps of its item only what the writing and the preview use.
    static ImportPlan plan(QList<SheetRow> rows, const db::ItemViews& items);
    // plan over the sheet's rows, on the background pool.
    static QFuture<ImportPlan> planInBackground(QList<SheetRow> rows, db::ItemViews items);

    // Writes the plan item after item, each in a transaction of its own, creating each unit and
    // group named by the file once. The settings (default unit, tax) are read now. An error stops
    // the writing there, the items before it stay saved, and the error reaches the future. The
    // database must outlive the future.
    static QFuture<ImportResult> apply(db::AppDatabase& database, const Settings& settings, ImportPlan plan);
    // The same over a plan shared with the caller, which the writing neither copies nor changes.
    static QFuture<ImportResult> apply(
        db::AppDatabase& database, const Settings& settings, std::shared_ptr<const ImportPlan> plan);

    // "tavlo-items.csv": UTF-8 with a byte-order mark, CR LF line ends, the header of the nine
    // fields and two sample rows, in Arabic or English.
    static QByteArray templateFile(bool arabic);

private:
    // Code units from byte pairs, joined as they are; a last odd byte is ignored.
    static QString _utf16(QByteArrayView bytes, bool littleEndian);

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // The most frequent of comma, semicolon and tab outside double quotes in `line`; ties go to
    // comma before semicolon before tab, and a line without any of them gives comma.
    static QChar _detectSeparator(QStringView line);
};

} // namespace tavlo
