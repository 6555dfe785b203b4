// The data check: seven steps, each one job on the database worker that reads and applies the
// rules there, so that the UI thread only hands the findings on.
#include "tavlo/services/maintenance.h"

#include "tavlo/core/flow.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/fifo_engine.h"
#include "tavlo/db/health/health_db.h"
#include "tavlo/db/maintenance/mnt_session.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/services/image_service.h"
#include "tavlo/services/scale.h"
#include "tavlo/services/settings.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tavlo {

// Named, so that the helpers stay apart from other files of a unity batch.
namespace maintenance_scan {

using db::MntSession;
using namespace db::maintenance;

// Stored values longer than this are cut in a detail: a finding must stay readable whatever a
// damaged cell holds.
constexpr qsizetype kShownChars = 80;

// A cut text comes out at 81 characters, the ellipsis included.
QString shown(const QString& text)
{
    return text.size() <= kShownChars ? text : text.left(kShownChars) + QStringLiteral("…");
}

// A blob is turned away before its value is looked at, so callers need no check of their own
// before using the number.
std::optional<double> numberOf(const Cell& cell)
{
    if (cell.storage == Storage::blob)
        return std::nullopt;
    return Maintenance::numberOf(cell.value);
}

// The stored value as SQLite writes it as text, "null" for NULL, cut to a readable length.
QString storedText(const Cell& cell)
{
    if (cell.storage == Storage::null || cell.value.isNull())
        return QStringLiteral("null");
    if (cell.value.isReal()) {
        const double d = cell.value.toReal();
        if (std::isinf(d))
            return d > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
        // Fifteen digits in the short form drop the fraction of a whole real, so it is put back:
        // 3.0 prints as "3" and becomes "3.0", while 1e20 prints as "1e+20" and is left alone.
        QString text = QString::number(d, 'g', 15);
        if (!text.contains(u'.') && !text.contains(u'e'))
            text += QStringLiteral(".0");
        return text;
    }
    return shown(cell.value.toText());
}

// True for cells whose storage is wrong for a number column, even when the text in them reads as a
// number.
bool isTextual(const Cell& cell)
{
    return cell.storage == Storage::text || cell.storage == Storage::blob;
}

bool isInfinite(const Cell& cell)
{
    // Catches NaN along with both infinities.
    return cell.value.isReal() && !std::isfinite(cell.value.toReal());
}

// An id or other whole number the schema keeps as an integer; none for anything else.
std::optional<qint64> wholeOf(const db::SqlValue& value)
{
    // Text is never taken as an id, even "12"; a real is accepted only if it converts to a whole
    // number.
    if (value.isInteger())
        return value.toInt();
    if (value.isReal())
        return db::wholeNumberOf(value.toReal());
    return std::nullopt;
}

QString quoted(const QString& text)
{
    return QStringLiteral("«") + text + QStringLiteral("»");
}

// What the steps pass along and the final report is built from. The steps run one after another,
// so it needs no lock.
struct ScanState {
    std::vector<MntIssue> issues;
    // Live item id -> cleaned Arabic name, from the item step for the line step.
    QHash<qint64, QString> names;
    // Starts false and ends true only when costing is applied and no re-cost is owed; true skips
    // the trial re-cost.
    bool fifoApplied = false;
    // Lines the trial re-cost answered with; 0 when it was skipped.
    qint64 fifoLines = 0;
    qint64 bigPictures = 0;

    // The payload carries what a repair needs, such as an id or a corrected value. Findings added
    // without one only report.
    void add(MntKind kind, const MntPlace& place, QString detail = {}, MntPayload payload = {})
    {
        issues.push_back({ kind, place, std::move(detail), std::move(payload) });
    }
};

void checkIntegrity(MntSession& c, ScanState& s)
{
    // A sound database answers with the single text "ok". No answer at all counts as damage too.
    const QStringList texts = c.quickCheck();
    const QString joined = texts.join(QStringLiteral("; "));
    if (texts.isEmpty() || joined.toLower() != QLatin1String("ok"))
        s.add(MntKind::dbDamaged, MntPlace::whole(), joined);
}

void checkItems(MntSession& c, ScanState& s, const std::vector<ScalePattern>& patterns)
{
    const std::vector<ItemRow> rows = c.items();
    const QSet<qint64> units = c.liveUnitIds();
    // Patterns of code length 5 and 6 give 6. With no such pattern it stays empty, and the code
    // length check below is skipped.
    std::optional<int> longestCode; // of the enabled patterns that find items by barcode
    for (const ScalePattern& p : patterns) {
        if (p.matchBy == 2)
            longestCode = std::max(longestCode.value_or(p.codeLen), p.codeLen);
    }
    // The lookahead leaves the last digit standing: "00012" becomes "12" and "000" becomes "0".
    static const QRegularExpression leadingZeros(QStringLiteral("^0+(?=[0-9])"));

    // Cleaned lower-case code -> the places filed under it, codes in the order first filed.
    QHash<QString, std::vector<MntPlace>> byCode;
    // QHash keeps no order of its own, so this list makes the duplicate findings come out in item
    // order.
    QStringList codeOrder;

    for (const ItemRow& row : rows) {
        const QString aNa = row.aNa.toText();
        const QString eNa = row.eNa.toText();
        const QString code = row.code.toText();
        const QString name = Maintenance::cleanName(aNa);
        MntPlace place;
        place.itemId = row.mid;
        place.name = name;
        place.code = code.trimmed();
        s.names.insert(row.mid, name);

        // One finding covers both names. The detail quotes the Arabic one even when only the other
        // needs cleaning.
        if (name.isEmpty())
            s.add(MntKind::nameEmpty, place);
        else if (aNa != name || eNa != Maintenance::cleanName(eNa))
            s.add(MntKind::nameSpaces, place, quoted(shown(aNa)), row.mid);

        if (!code.isEmpty()) {
            const QString clean = Maintenance::cleanCode(code);
            if (clean != code) {
                s.add(MntKind::codeSpaces, place,
                    quoted(shown(code)) + QStringLiteral(" → ") + quoted(shown(clean)),
                    MntItemCode { row.mid, clean });
            }
            if (!clean.isEmpty()) {
                // Compared after cleaning and without regard to case, so "AB1" and " ab1" meet as
                // duplicates although they are stored differently.
                const QString key = clean.toLower();
                auto& filed = byCode[key];
                if (filed.empty())
                    codeOrder << key;
                filed.push_back(place);
            }
        }

        // Prices and column constants are matched by index, so the query must deliver the prices
        // in the order of `kMntPriceColumns`.
        for (size_t i = 0; i < row.prices.size(); ++i) {
            const Cell& cell = row.prices[i];
            const db::MntPriceColumn column = db::kMntPriceColumns[i];
            const QString columnName = db::mntPriceColumnName(column);
            // Storage is judged before value, because text can read as a sound number. "12.5" kept
            // as text is offered the fix 12.5, and unreadable text 0. A negative or huge number
            // gets no payload, as the right price cannot be derived from it.
            if (isTextual(cell)) {
                s.add(MntKind::priceText, place, columnName + QStringLiteral(" ") + quoted(storedText(cell)),
                    MntPriceFix { row.mid, column, numberOf(cell).value_or(0.0) });
            } else if (cell.storage == Storage::null || isInfinite(cell)) {
                s.add(MntKind::priceBad, place, columnName, MntPriceFix { row.mid, column, 0.0 });
            } else if (const std::optional<double> n = numberOf(cell); n && *n < 0) {
                s.add(MntKind::priceNegative, place, columnName + QStringLiteral(" ") + Fmt::money(*n));
            } else if (n && *n > 1e12) {
                s.add(MntKind::priceHuge, place, columnName + QStringLiteral(" ") + Fmt::qty(*n));
            }
        }

        // A blob is no number either: it is mended the same way.
        if (isTextual(row.fBalance)) {
            s.add(MntKind::qtyText, place, quoted(storedText(row.fBalance)),
                MntQtyFix { row.mid, numberOf(row.fBalance).value_or(0.0) });
        }

        const std::pair<const db::SqlValue*, const Cell*> unitCells[]
            = { { &row.uid2, &row.cu2 }, { &row.uid3, &row.cu3 } };
        // `n` is the unit's number as reported, so unit 2 sits at index 0.
        for (int n = 2; n <= 3; ++n) {
            const auto& [uid, factor] = unitCells[n - 2];
            // No unit id means the item has no such unit, and its factor does not matter.
            if (uid->isNull())
                continue;
            const std::optional<qint64> id = wholeOf(*uid);
            const std::optional<double> f = numberOf(*factor);
            // A unit is sound only with a live unit id and a factor above 0 stored as a number. A
            // factor of 0.0 on the second unit shows as "2: 0.0".
            if (!id || !units.contains(*id) || !f || *f <= 0 || isTextual(*factor)) {
                s.add(MntKind::unitBad, place,
                    QString::number(n) + QStringLiteral(": ") + storedText(*factor),
                    MntUnitFix { row.mid, n });
            }
        }

        if (row.scaleItem == 1) {
            const Cell& digits = row.scaleDigits;
            // NULL is allowed here; otherwise the value must be a whole number from 0 to 4 and
            // stored as a number.
            if (digits.storage != Storage::null) {
                const std::optional<double> d = numberOf(digits);
                if (!d || *d != std::trunc(*d) || *d < 0 || *d > 4 || isTextual(digits))
                    s.add(MntKind::scaleDigits, place, storedText(digits), row.mid);
            }
            if (longestCode) {
                QString barcode = code.trimmed();
                barcode.remove(leadingZeros);
                // Leading zeros do not count: "000123456" has 6 digits left, so with a longest
                // code of 5 the detail reads "6 > 5".
                if (!barcode.isEmpty() && barcode.size() > *longestCode) {
                    s.add(MntKind::scaleCodeLong, place,
                        QString::number(barcode.size()) + QStringLiteral(" > ")
                            + QString::number(*longestCode));
                }
            }
        }
    }

    for (const QString& key : codeOrder) {
        const std::vector<MntPlace>& group = byCode[key];
        // A code filed once is no duplicate. In a group of three, each item gets its own finding
        // naming the other two.
        if (group.size() < 2)
            continue;
        for (const MntPlace& place : group) {
            QStringList others;
            for (const MntPlace& other : group) {
                if (other.itemId != place.itemId)
                    others << other.name;
            }
            s.add(MntKind::codeDuplicate, place, others.join(QStringLiteral("، ")));
        }
    }

    // These findings belong to a pattern, not an item, so the place holds only the pattern's name.
    // The caller has already dropped disabled patterns.
    for (const ScalePattern& p : patterns) {
        const QStringList problems = p.problems();
        if (problems.isEmpty())
            continue;
        MntPlace place;
        place.pattern = p.name;
        s.add(MntKind::scalePattern, place, problems.join(u','));
    }
}

// Relies on the names the item step collected, so it must run after it. An item id not found there
// is shown as "#17".
void checkLines(MntSession& c, ScanState& s)
{
    for (const LineRow& row : c.suspiciousLines()) {
        MntPlace place;
        place.itemId = row.mid;
        place.name = s.names.contains(row.mid) ? s.names.value(row.mid) : QStringLiteral("#%1").arg(row.mid);
        // A line whose document head is missing falls back on its own type and gets the number 0.
        place.docType = row.headType.value_or(row.iType);
        place.guid = row.guidMat;
        place.number = row.headType ? row.headNumber : 0;
        place.line = int(wholeOf(row.ord).value_or(0) + 1);
        // An orphan is reported once, with the line's own id as payload, and its values are not
        // examined further.
        if (!row.headType) {
            s.add(MntKind::lineOrphan, place, {}, row.vid);
            continue;
        }
        if (!row.itemExists)
            s.add(MntKind::lineNoItem, place, QStringLiteral("#%1").arg(row.mid));
        QStringList parts;
        // All bad values of a line are gathered into one finding. Names and cells are paired by
        // index, with the quantity first.
        for (size_t i = 0; i < row.values.size(); ++i) {
            const Cell& cell = row.values[i];
            if (isTextual(cell) || cell.storage == Storage::null || isInfinite(cell))
                parts << kLineValueColumns[i] + QStringLiteral(" ") + quoted(storedText(cell));
        }
        // Zero is bad and exactly 1e7 still passes. A quantity kept as text can be listed twice,
        // once for its storage and once for its value.
        if (const std::optional<double> q = numberOf(row.values[0]); q && (*q <= 0 || *q > 1e7))
            parts << QStringLiteral("Quant ") + Fmt::qty(*q);
        if (!parts.isEmpty())
            s.add(MntKind::lineBadNumber, place, parts.join(QStringLiteral(" · ")));
    }
}

// The detail of a missing or implausible date, or none for a sound one.
std::optional<QString> dateProblem(const Cell& cell, const QDateTime& latest)
{
    if (cell.storage == Storage::null)
        return QStringLiteral("—");
    const std::optional<double> n = numberOf(cell);
    // The range test must come before the conversion below, as only times within it can be shown
    // as a date; anything else is reported as stored.
    const std::optional<qint64> secs = n ? db::wholeNumberOf(*n) : std::nullopt;
    // Beyond the years 1 to 9999 a time has no date to show.
    if (!secs || *secs < -62135596800LL || *secs > 253402300799LL)
        return storedText(cell);
    const QDateTime at = QDateTime::fromSecsSinceEpoch(*secs);
    // Years before 2000 and times after `latest` count as implausible though they are valid dates.
    if (at.date().year() < 2000 || at > latest)
        return Fmt::date(at);
    return std::nullopt;
}

void checkInvoices(MntSession& c, ScanState& s, const QDateTime& latest)
{
    // Read once before the loop, so that each invoice costs only lookups in memory.
    const QSet<qint64> parties = c.livePartyIds();
    const QSet<qint64> mains = c.mainCurrencyIds();
    const std::unordered_map<QString, LineSums> sums = c.lineSums();
    QSet<QString> numbers; // type "|" number, across both tables
    for (const db::MntInvoiceTable table : { db::MntInvoiceTable::sale, db::MntInvoiceTable::purchase }) {
        c.eachInvoice(table, [&](const InvoiceRow& row) {
            MntPlace place;
            place.docType = row.iType;
            place.guid = row.guid;
            place.number = row.iNum;
            // An unreadable total counts as 0 in the comparisons below.
            const double total = numberOf(row.total).value_or(0.0);
            const double lTotal = numberOf(row.lTotal).value_or(0.0);

            // The first invoice with a type and number passes and later ones are reported. The set
            // outlives the table loop, so a sale and a purchase can clash.
            const QString key = QStringLiteral("%1|%2").arg(row.iType).arg(row.iNum);
            if (numbers.contains(key))
                s.add(MntKind::invoiceNumberDup, place);
            else
                numbers.insert(key);

            const std::optional<double> rate = numberOf(row.rate);
            if (!rate || *rate <= 0 || isTextual(row.rate)) {
                // Invoices of the main currency carry its own id (older ones 0 or NULL): only
                // those are set to rate 1.
                const std::optional<qint64> cid
                    = row.cid.isNull() ? std::optional<qint64>(0) : wholeOf(row.cid);
                const bool mainCurrency = cid && (*cid == 0 || mains.contains(*cid));
                // Other currencies get an empty payload, since their rate cannot be known from
                // here.
                s.add(MntKind::invoiceRate, place, storedText(row.rate),
                    mainCurrency ? MntPayload(row.guid) : MntPayload());
            }
            // Not an alternative to the check above: a rate kept as the text "1.5" is reported
            // there and still used here. The tolerance lets one cent of rounding pass: for 100 at
            // 1.5, a stored 150.01 is accepted and 150.02 is reported.
            if (rate && *rate > 0 && std::abs(*rate * total - lTotal) > 0.011) {
                s.add(MntKind::invoiceLTotal, place,
                    Fmt::money(lTotal) + QStringLiteral(" ≠ ") + Fmt::money(*rate * total),
                    MntInvoiceTotal { table, row.guid, *rate * total });
            }

            // An invoice without summed lines has nothing to compare its total with.
            if (const auto found = sums.find(row.guid); found != sums.end()) {
                const bool taxIncluded = wholeOf(row.przWithTax) == 1;
                // With net 100, tax 15, discount 5 and delivery 10 the total is 120, or 105 when
                // the prices already include the tax.
                const double rebuilt = found->second.net + (taxIncluded ? 0.0 : found->second.tax)
                    - numberOf(row.dis).value_or(0.0) + numberOf(row.totDelivery).value_or(0.0);
                // The slack grows with the invoice, as rounding adds up over its lines: a total of
                // 1000 may be off by 0.15. There is no payload, as either side could be the wrong
                // one.
                if (std::abs(rebuilt - total) > std::abs(total) * 0.0001 + 0.05) {
                    s.add(MntKind::invoiceTotal, place,
                        Fmt::money(total) + QStringLiteral(" ≠ ") + Fmt::money(rebuilt));
                }
            }

            const std::optional<qint64> party = wholeOf(row.csId);
            // A party id above 0 must be a live one. A missing or zero party is accepted unless
            // `howBill` is 2.
            if ((party && *party > 0 && !parties.contains(*party))
                || (row.howBill == 2 && (!party || *party < 1)))
                s.add(MntKind::invoiceParty, place);

            if (const std::optional<QString> bad = dateProblem(row.iDate, latest))
                s.add(MntKind::dateBad, place, *bad);
        });
    }
}

void checkVouchers(MntSession& c, ScanState& s, const QDateTime& latest)
{
    const QSet<qint64> parties = c.livePartyIds();
    c.eachVoucher([&](const VoucherRow& row) {
        MntPlace place;
        place.docType = row.pType;
        place.guid = row.guid;
        place.number = row.pNum;
        const std::optional<double> total = numberOf(row.total);
        const std::optional<qint64> party = wholeOf(row.csId);
        // A voucher needs a positive total stored as a number, and either a live party or an
        // expense id.
        const bool sound = total && *total > 0 && !isTextual(row.total)
            && ((party && parties.contains(*party)) || !row.expId.isNull());
        if (!sound) {
            s.add(MntKind::voucherBad, place, storedText(row.total));
        } else {
            // Reached only for a sound voucher, so `total` holds a value. A missing rate counts as
            // 1, and a rate of 0 or less skips the comparison: 200 at 0.5 must give 100.
            const double rate = numberOf(row.rate).value_or(1.0);
            const double lTotal = numberOf(row.lTotal).value_or(0.0);
            if (rate > 0 && std::abs(*total * rate - lTotal) > 0.011) {
                s.add(MntKind::voucherLTotal, place,
                    Fmt::money(lTotal) + QStringLiteral(" ≠ ") + Fmt::money(*total * rate),
                    MntVoucherTotal { row.guid, *total * rate });
            }
        }
        if (const std::optional<QString> bad = dateProblem(row.pDate, latest))
            s.add(MntKind::dateBad, place, *bad);
    });
}

void checkPictures(MntSession& c, ScanState& s)
{
    // The count is kept for the report as well, and one finding stands for all big pictures
    // together.
    s.bigPictures = c.bigPictureCount(ImageService::bigLimit);
    if (s.bigPictures > 0)
        s.add(MntKind::pictureBig, MntPlace::whole(), QString::number(s.bigPictures), true);
}

} // namespace maintenance_scan

// Only a pointer is kept, so the database must outlive this object and any scan still running.
Maintenance::Maintenance(db::AppDatabase& database)
    : _db(&database)
{
}

QFuture<MntReport> Maintenance::scan(const Settings& settings, Progress progress)
{
    using namespace maintenance_scan;
    // The settings are read here, before the first step, so the steps work on their own copy of
    // the enabled patterns.
    std::vector<ScalePattern> patterns;
    for (ScalePattern& p : ScalePattern::decodeList(settings.scalePatterns())) {
        if (p.enabled)
            patterns.push_back(std::move(p));
    }
    db::AppDatabase* database = _db;
    // Shared by the closures of the chain, which keep it alive until the last step has answered,
    // even if this object is gone.
    auto state = std::make_shared<ScanState>();
    // Each step runs after the one before has answered, so the state is never shared between
    // threads at once.
    const auto job = [database, state](auto fn) {
        // Wraps a check as a flow step: the returned future finishes when the worker has run it,
        // and only then does the next step start.
        return [database, state, fn] {
            return database->health().maintenanceStep([state, fn](MntSession& c) { fn(c, *state); });
        };
    };
    const auto reached = [progress](double value) {
        // An empty callback is allowed and simply reports nothing.
        return [progress, value] {
            if (progress)
                progress(value);
        };
    };
    return Flow(database, nullptr)
        .then(job([](MntSession& c, ScanState& s) { checkIntegrity(c, s); }))
        .then(reached(1.0 / 9))
        .then(job([patterns](MntSession& c, ScanState& s) { checkItems(c, s, patterns); }))
        .then(reached(2.0 / 9))
        .then(job([](MntSession& c, ScanState& s) { checkLines(c, s); }))
        .then(reached(3.0 / 9))
        .then(job([](MntSession& c, ScanState& s) {
            // Dates up to 366 days ahead are accepted, so a document dated within the coming year
            // is not flagged. The clock is read when the step runs.
            checkInvoices(c, s, QDateTime::currentDateTime().addDays(366));
        }))
        .then(reached(4.0 / 9))
        .then(job([](MntSession& c, ScanState& s) {
            checkVouchers(c, s, QDateTime::currentDateTime().addDays(366));
        }))
        .then(reached(5.0 / 9))
        .then(job([](MntSession& c, ScanState& s) { checkPictures(c, s); }))
        .then(reached(6.0 / 9))
        .then([database] { return database->posting().fifoApplied(); })
        .then([state](bool applied) { state->fifoApplied = applied; })
        // A full re-cost that never reached its end counts as none run.
        .then([database] { return database->posting().recostOwed(); })
        .then([state](bool owed) {
            if (owed)
                state->fifoApplied = false;
        })
        .then([database, state] {
            // When costing is already applied, the step answers 0 at once. Otherwise a dry run
            // counts the lines a re-cost would touch.
            if (state->fifoApplied)
                return QtFuture::makeReadyFuture(0);
            db::FifoRecostOptions options;
            options.dryRun = true;
            return database->posting().fifoRecost(std::move(options));
        })
        .then([state](int lines) {
            // Zero lines leave no finding, whether the trial was skipped or found nothing.
            state->fifoLines = lines;
            if (lines > 0)
                state->add(MntKind::fifoCost, MntPlace::whole(), QString::number(lines), true);
        })
        .then(reached(1.0))
        .startAnswering([state] {
            // Moves the findings out of the state, so this has to stay the last step that uses
            // them.
            return MntReport { std::move(state->issues), state->fifoLines, state->bigPictures };
        });
}

} // namespace tavlo
