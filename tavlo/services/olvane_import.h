#pragma once

#include "tavlo/services/exchange_limits.h"
#include "tavlo/services/olvane_link.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QFuture>
#include <QLatin1String>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tavlo::db {
class AppDatabase;
}

namespace tavlo {

class Settings;

enum class OlvaneImportMode {
    first, // the file's data replaces the shop's catalogue and documents
    refresh, // the catalogue of the linked source is brought up to date
};

enum class OlvaneImportBlock {
    none,
    notEmpty, // a first import into a shop that holds data of its own
    otherLink, // the shop is linked to another source
};

// What an import of one picked file would do; built once and used for the confirmation and the
// apply that follows it.
struct OlvaneImportPlan {
    std::shared_ptr<const nlohmann::ordered_json> fileData;
    OlvaneLink link;
    OlvaneImportMode mode = OlvaneImportMode::first;
    OlvaneImportBlock block = OlvaneImportBlock::none;
    std::optional<OlvaneLink> oldLink;
    int itemsNew = 0;
    int itemsUpdated = 0;
    int partiesNew = 0;
    int partiesUpdated = 0;
    int groupCount = 0;
    QString asOf;
};

// The counts of what an apply wrote.
struct OlvaneImportResult {
    int itemsNew = 0;
    int itemsUpdated = 0;
    int partiesNew = 0;
    int partiesUpdated = 0;

    bool operator==(const OlvaneImportResult&) const = default;
};

// The acceptance test and preview of an ERP exchange file, and the readers of its loosely typed
// values. The file's JSON is decoded keeping whole numbers apart from reals (1 and 1.0 differ in
// text form), as nlohmann::ordered_json does.
class OlvaneImport {
public:
    using Json = nlohmann::ordered_json;

    OlvaneImport() = delete;

    // Format errors of parse besides those of TavloFile::unpack, compared by the settings page.
    static constexpr QLatin1String ownExport { "tavlo" };
    static constexpr QLatin1String version { "version" };
    static constexpr QLatin1String notOlvane { "notOlvane" };

    // The decoded file object of an ERP file with "app" "olvane", a "schemaVersion" whose whole
    // part is 4 and a valid "link". Raises KindedError(ErrorKind::format): TavloFile's messages,
    // "not a Tavlo data file" for text that is not JSON (or nests deeper, or holds more values,
    // than the limits), "tavlo" for this program's own export, "version" for another or an
    // unreadable schema version, "notOlvane" for anything else. Safe on any thread.
    static Json parse(const QByteArray& bytes, const ExchangeLimits& limits = {});

    // The plan of importing `data` (what parse answered) into the database; reads only, on the
    // worker. The database must outlive the future.
    static QFuture<OlvaneImportPlan> plan(db::AppDatabase& db, std::shared_ptr<const Json> data);
    // Whether the shop holds data of its own (beyond the sample set and the defaults): decides
    // whether a first import is allowed.
    static QFuture<bool> hasOwnData(db::AppDatabase& db);

    // Writes a plan whose block is none (not tested here): the wipe of a first import, the master
    // data, the openings and the link in one transaction on the worker (any failure keeps nothing),
    // then the FIFO re-cost of every item, then on a first import the currency and, when none is
    // set, the shop name. A failed re-cost fails the future with the import kept and the settings
    // untouched. Pictures are re-encoded on the picture service's worker. Call on the UI thread;
    // the database and the settings must outlive the future.
    static QFuture<OlvaneImportResult> apply(db::AppDatabase& db, Settings& settings, OlvaneImportPlan plan);

    // Value readers of the file's rows.
    // Text: "" for missing or null, else the value's text form trimmed: integers in plain digits,
    // reals in their shortest form with ".0" after whole numbers, true and false as words.
    static QString s0(const Json* value);
    static QString s0(const Json& row, const char* key);
    // The objects of the array under `key`, in file order; other elements skipped.
    static std::vector<const Json*> rows(const Json& file, const char* key);

    // The value's text form, untrimmed: what _s0 trims.
    static QString textForm(const Json& value);
    // A real as its shortest round-trip digits: 100.0, 0.1, 1e+21, 1.5e-7.
    static QString realText(double value);

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // A number as a real; else _s0 parsed as a finite real; 0 when missing or unreadable.
    static double _d(const Json& row, const char* key);
    // _d rounded to the nearest integer, halves away from zero (clamped to the 64-bit range).
    static qint64 _i(const Json& row, const char* key);
    static bool _eq(const QString& a, const QString& b);
};

} // namespace tavlo
