/*
 * Reads and writes typed settings over the key-value store that the object refers to but does not
 * own. Getters go through a few typed readers, which fetch the stored JSON value and return the
 * caller's default when it is absent or of another type. Setters mostly end in `set`, which stores
 * one value and then emits `changed`; those that write several keys put the others silently first,
 * so that one notice covers the whole change. The password, admin and recovery checks share one
 * hash salted with the install id, so they depend on that id staying the same.
 */
#include "tavlo/services/settings.h"

#include "tavlo/core/strict_utf8.h"
#include "tavlo/core/when_finished.h"
#include "tavlo/db/failed_future.h"
#include "tavlo/services/password_hash.h"

#include <QUuid>

#include <cmath>
#include <limits>

namespace tavlo {

using Json = SafePrefsStore::Json;

namespace {

// Callers pass the bare name and the store's prefix is added here. `_raw`, `_put` and `_remove`
// all call this, so a name that already has the prefix would get it twice.
QString key(const QString& name)
{
    return SafePrefsStore::keyPrefix() + name;
}

} // namespace

Settings::Settings(SafePrefsStore& store, QObject* parent)
    : QObject(parent)
    , _store(store)
    , _now([] { return QDateTime::currentDateTime(); })
{
}

QFuture<std::shared_ptr<Settings>> Settings::load(SafePrefsStore* store)
{
    if (!store)
        return db::failedFuture<std::shared_ptr<Settings>>(
            std::make_exception_ptr(AppError(QStringLiteral("no settings store installed"))));
    // A file read already is taken in at once, without a turn of the event loop.
    if (store->takeFirstReadNow() && store->isLoaded())
        return QtFuture::makeReadyFuture(std::make_shared<Settings>(*store));
    return thenOn(store->firstRead(), store, [store] { return std::make_shared<Settings>(*store); });
}

const Json* Settings::_raw(const QString& name) const
{
    return _store.peek(key(name));
}

QString Settings::_text(const QString& name, const QString& unset) const
{
    const Json* v = _raw(name);
    return v && v->is_string() ? QString::fromStdString(v->get_ref<const std::string&>()) : unset;
}

bool Settings::_bool(const QString& name, bool unset) const
{
    const Json* v = _raw(name);
    return v && v->is_boolean() ? v->get<bool>() : unset;
}

// Only whole JSON numbers count: a stored 5.0 is a real number and reads as unset.
qint64 Settings::_id(const QString& name, qint64 unset) const
{
    const Json* v = _raw(name);
    if (!v || !v->is_number_integer())
        return unset;
    // The JSON parser keeps non-negative integers as unsigned. One above the signed range is
    // capped at the largest qint64, where a plain cast would turn it negative.
    if (v->is_number_unsigned())
        return qint64(std::min<quint64>(v->get<quint64>(), quint64(std::numeric_limits<qint64>::max())));
    return v->get<qint64>();
}

int Settings::_int(const QString& name, int unset) const
{
    // Read at 64 bits first and then clamped, so a stored 3000000000 gives 2147483647 and does not
    // wrap.
    const qint64 v = _id(name, unset);
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double Settings::_real(const QString& name, double unset) const
{
    const Json* v = _raw(name);
    // Integers are accepted too: a stored 2 reads as 2.0.
    return v && v->is_number() ? v->get<double>() : unset;
}

std::optional<QDateTime> Settings::_time(const QString& name) const
{
    return parseIso(_text(name, {}));
}

QFuture<bool> Settings::_put(const QString& name, Json value)
{
    return _store.setValue(key(name), std::move(value));
}

void Settings::_remove(const QString& name)
{
    _store.remove(key(name));
}

void Settings::set(const QString& name, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        // A broken character is refused, not stored as "?".
        _put(name, strictUtf8(value.toString()).toStdString());
        break;
    case QMetaType::Bool:
        _put(name, value.toBool());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        // Every integer kind is widened to 64 bits, so currency ids and small counts are stored
        // the same way.
        _put(name, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // NaN or infinity would reach the file as null, which reads back as unset.
        if (std::isfinite(value.toDouble()))
            _put(name, value.toDouble());
        break;
    default:
        break;
    }
    _notify();
}

void Settings::setPaperWidth(int width)
{
    // The old width has to be compared before the new one is stored. Storing the same width again
    // keeps a printable width set by hand; after a real change the removed key makes `thermalDots`
    // fall back to the standard for the new paper. The removal is silent and comes first, so
    // listeners woken by `set` see both changes.
    if (width != paperWidth())
        _remove(printDotsKey());
    set(paperWidthKey(), width);
}

void Settings::setWindowBounds(const QString& bounds)
{
    if (bounds != windowBounds())
        _put(windowBoundsKey(), bounds.toStdString());
}

std::optional<bool> Settings::invoiceTiles() const
{
    const Json* v = _raw(invoiceTilesKey());
    if (v && v->is_boolean())
        return v->get<bool>();
    return std::nullopt;
}

QString Settings::touchKeyboard() const
{
    const QString v = _text(touchKeyboardKey(), {});
    // The setter stores whatever text it is given, so the allowed values are enforced here, on
    // reading.
    if (v == QLatin1String("touch") || v == QLatin1String("always") || v == QLatin1String("off"))
        return v;
    return QStringLiteral("touch");
}

qint64 Settings::defaultCurrency(int docType) const
{
    // Each document type has its own key, made of a common stem and the type's number. 0 comes
    // back while nothing is stored.
    return _id(defaultCurrencyOfKey() + QString::number(docType), 0);
}

void Settings::setDefaultCurrency(int docType, qint64 currencyId)
{
    set(defaultCurrencyOfKey() + QString::number(docType), currencyId);
}

bool Settings::lineDiscount(int docType) const
{
    return _bool(lineDiscountOfKey() + QString::number(docType), true);
}

void Settings::setLineDiscount(int docType, bool on)
{
    set(lineDiscountOfKey() + QString::number(docType), on);
}

bool Settings::discountPercent(int docType) const
{
    return _bool(discountPercentOfKey() + QString::number(docType), false);
}

void Settings::setDiscountPercent(int docType, bool on)
{
    set(discountPercentOfKey() + QString::number(docType), on);
}

bool Settings::printColumn(const QString& column) const
{
    // These two columns are off until switched on; any other column name, even an unknown one,
    // starts as on.
    const bool unset = column != QLatin1String("dis") && column != QLatin1String("unit");
    return _bool(printColumnOfKey() + column, unset);
}

void Settings::setPrintColumn(const QString& column, bool on)
{
    set(printColumnOfKey() + column, on);
}

int Settings::printColumnWidth(const QString& column) const
{
    // Until a width is stored, the name column gets 5 and every other column 2.
    return _int(printColumnWidthOfKey() + column, column == QLatin1String("name") ? 5 : 2);
}

void Settings::setPrintColumnWidth(const QString& column, int width)
{
    set(printColumnWidthOfKey() + column, std::clamp(width, 1, 10));
}

std::optional<bool> Settings::foldOpen(const QString& scopedKey) const
{
    const Json* v = _raw(foldOfKey() + scopedKey);
    if (v && v->is_boolean())
        return v->get<bool>();
    return std::nullopt;
}

QFuture<bool> Settings::setFoldOpen(const QString& scopedKey, bool open)
{
    return _put(foldOfKey() + scopedKey, open);
}

QStringList Settings::printHeaderLines() const
{
    QStringList lines;
    for (int n = 1; n <= 3; ++n) {
        const QString line = _text(printHeaderOfKey() + QString::number(n), {}).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

QStringList Settings::printFooterLines(const QString& defaultFirstLine) const
{
    QStringList lines;
    for (const QString& raw : { _text(printFooterOfKey() + QStringLiteral("1"), defaultFirstLine),
             _text(printFooterOfKey() + QStringLiteral("2"), {}) }) {
        const QString line = raw.trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

QString Settings::printHeader(int n) const
{
    return _text(printHeaderOfKey() + QString::number(n), {});
}

// Unlike `printHeader`, this keeps "never set" apart from "set to empty", because only the former
// lets the default first line appear.
std::optional<QString> Settings::printFooter(int n) const
{
    const Json* v = _raw(printFooterOfKey() + QString::number(n));
    if (v && v->is_string())
        return QString::fromStdString(v->get_ref<const std::string&>());
    return std::nullopt;
}

void Settings::setPrintHeader(int n, const QString& text)
{
    set(printHeaderOfKey() + QString::number(n), text);
}

void Settings::setPrintFooter(int n, const QString& text)
{
    set(printFooterOfKey() + QString::number(n), text);
}

// A stored printable width below 200 is ignored in favour of the paper's standard: a paper width
// of 58 gives 384, one of 80 gives 576. Any other value is cut down to a multiple of 8, so 390 / 8
// * 8 gives 384.
int Settings::thermalDots() const
{
    const int dots = printDots();
    if (dots < 200) // unset reads as 0
        return paperWidth() < 80 ? 384 : 576;
    return dots / 8 * 8;
}

// Not const, because the first call may write. The new id is in the store's memory at once, so the
// next call returns the same one. Replacing a stored id would make every saved password, admin and
// recovery hash stop matching.
QString Settings::installId()
{
    const QString stored = _text(installIdKey(), {});
    if (!stored.isEmpty())
        return stored;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    _put(installIdKey(), id.toStdString());
    return id;
}

void Settings::recordBackup(bool ok, const QString& why)
{
    const std::string now = isoText(_now()).toStdString();
    if (ok) {
        // A success leaves the last failure's time and reason in place, so only comparing the two
        // times tells which came last.
        _put(backupOkAtKey(), now);
        return;
    }
    _put(backupFailedAtKey(), now);
    // The reason is cut to its first 300 characters.
    _put(backupFailedWhyKey(), why.left(300).toStdString());
}

QFuture<void> Settings::settled()
{
    return _store.settled();
}

void Settings::openDeleteUndo(const QString& path, const QString& kind, const QDateTime& at)
{
    // The open flag is written before the point itself, since `setDeleteUndo` ends with the notice
    // and listeners must find the point already marked open.
    _put(deleteUndoOpenKey(), true);
    setDeleteUndo(path, kind, at);
}

void Settings::openMaintUndo(const QString& path, const QString& what, const QDateTime& at)
{
    _put(maintUndoOpenKey(), true);
    setMaintUndo(path, what, at);
}

void Settings::setDeleteUndo(const QString& path, const QString& kind, const QDateTime& at)
{
    // Kind and time go in silently and the path last, through `set`, so the notice comes when all
    // three belong together. The open flag is not touched here.
    _put(deleteUndoKindKey(), kind.toStdString());
    _put(deleteUndoAtKey(), isoText(at).toStdString());
    set(deleteUndoPathKey(), path);
}

void Settings::setMaintUndo(const QString& path, const QString& what, const QDateTime& at)
{
    // Same order as in `setDeleteUndo`: the path comes last and carries the notice.
    _put(maintUndoWhatKey(), what.toStdString());
    _put(maintUndoAtKey(), isoText(at).toStdString());
    set(maintUndoPathKey(), path);
}

QString Settings::importUndoShop() const
{
    // A stored empty name is returned as it is; only a missing or non-text value falls back to the
    // current shop name.
    const Json* v = _raw(importUndoShopKey());
    if (v && v->is_string())
        return QString::fromStdString(v->get_ref<const std::string&>());
    return shopName();
}

void Settings::setA4Printer(const QString& id, const QString& name)
{
    _put(a4PrinterUrlKey(), id.toStdString());
    set(a4PrinterNameKey(), name);
}

void Settings::setReceiptPrinter(const QString& id, const QString& name)
{
    _put(receiptPrinterUrlKey(), id.toStdString());
    set(receiptPrinterNameKey(), name);
}

QSet<QString> Settings::defaultLockedSections()
{
    return { QStringLiteral("shop"), QStringLiteral("groups"), QStringLiteral("currencies"),
        QStringLiteral("payMethods"), QStringLiteral("expenses"), QStringLiteral("xcenter"),
        QStringLiteral("delivery"), QStringLiteral("lineDiscounts"), QStringLiteral("tax"),
        QStringLiteral("login"), QStringLiteral("backupFolder"), QStringLiteral("backup"),
        QStringLiteral("olvaneData"), QStringLiteral("importItems"), QStringLiteral("sampleData"),
        QStringLiteral("stores"), QStringLiteral("maintenance") };
}

QSet<QString> Settings::lockedSections() const
{
    const Json* v = _raw(lockedSectionsKey());
    // A stored empty list means that nothing is locked, which differs from no list at all: that
    // gives the defaults. Elements that are not text are skipped.
    if (!v || !v->is_array())
        return defaultLockedSections();
    QSet<QString> out;
    for (const Json& item : *v) {
        if (item.is_string())
            out.insert(QString::fromStdString(item.get_ref<const std::string&>()));
    }
    return out;
}

void Settings::setLockedSections(const QSet<QString>& sections)
{
    // A QSet has no fixed order; sorting makes equal sets produce the same stored list.
    QStringList sorted(sections.begin(), sections.end());
    std::sort(sorted.begin(), sorted.end());
    Json list = Json::array();
    for (const QString& s : sorted)
        list.push_back(s.toStdString());
    // `set` takes no lists, so the value is put directly and the notice is sent separately.
    _put(lockedSectionsKey(), std::move(list));
    _notify();
}

// May create the install id as a side effect when none is stored yet, which is why the check
// methods are not const.
QString Settings::_hash(const QString& value)
{
    return passwordHash(value, installId());
}

void Settings::setPassword(const QString& password)
{
    _put(passwordHashKey(), _hash(password).toStdString());
    _notify();
}

bool Settings::checkPassword(const QString& password)
{
    const QString stored = _text(passwordHashKey(), {});
    // Without a stored password every attempt fails, an empty one included.
    return !stored.isEmpty() && _hash(password) == stored;
}

void Settings::setAdmin(const QString& password)
{
    // The "admin:" prefix keeps this hash different from the login password's even when both words
    // are equal. `checkAdmin` must use the same prefix.
    _put(adminHashKey(), _hash(QStringLiteral("admin:") + password).toStdString());
    _notify();
}

bool Settings::checkAdmin(const QString& password)
{
    if (!hasAdmin())
        return false;
    return _hash(QStringLiteral("admin:") + password) == _text(adminHashKey(), {});
}

// Upper-casing comes first, so small letters survive the filter: "ab-12 cd" becomes "AB12CD".
// Setting and checking both go through here, so dashes, spaces and case in a typed code make no
// difference.
QString Settings::normalizeRecovery(const QString& code)
{
    QString out;
    for (const QChar c : code.toUpper()) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            out.append(c);
    }
    return out;
}

QFuture<bool> Settings::setRecovery(const QString& code)
{
    return _put(
        recoveryHashKey(), _hash(QStringLiteral("recovery:") + normalizeRecovery(code)).toStdString());
}

bool Settings::checkRecovery(const QString& code)
{
    const QString stored = _text(recoveryHashKey(), {});
    const QString normal = normalizeRecovery(code);
    // A code of nothing but dashes or spaces normalizes to an empty text and is refused before any
    // hashing.
    if (stored.isEmpty() || normal.isEmpty())
        return false;
    return _hash(QStringLiteral("recovery:") + normal) == stored;
}

void Settings::clearAdmin()
{
    // Both hashes are gone before the single notice, so no listener sees a recovery code without
    // its admin password.
    _remove(adminHashKey());
    _remove(recoveryHashKey());
    _notify();
}

QString Settings::isoText(const QDateTime& at)
{
    // Written without a zone offset, for example "2024-03-05T14:07:09.250", which `parseIso` reads
    // back as local time.
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> Settings::parseIso(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // Text with a "Z" or an offset is accepted as well and converted to local time below;
    // unreadable text gives none.
    QDateTime at = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return at.toLocalTime();
}

} // namespace tavlo
