#pragma once

#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings_keys.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace tavlo {

// The one typed view of the configuration: a getter with its default (and clamp or allowed
// values) and a setter for every key, over the preferences store's memory. Reads never wait.
// Every setter changes memory at once and emits `changed` once afterwards, except the silent
// ones (window bounds, backup bookkeeping, fold states, the recovery hash, the creation of the
// install id). UI thread only.
class Settings : public QObject {
    Q_OBJECT
public:
    // The store must be loaded (see `load`) and outlive the settings.
    explicit Settings(SafePrefsStore& store, QObject* parent = nullptr);

    // Waits for the store's first read and wraps it. Fails as the first read failed; without a
    // store (none installed) fails with AppError.
    static QFuture<std::shared_ptr<Settings>> load(SafePrefsStore* store = SafePrefsStore::instance());

    // Moves with every change of a stored value, silent setters included: a reader that keeps
    // settings it read compares it instead of looking them up again.
    quint64 revision() const { return _store.revision(); }

    // The local time used for backup bookkeeping; tests pin it.
    void setClock(std::function<QDateTime()> now) { _now = std::move(now); }

    // Stores a text, boolean, integer or finite real number by its kind; any other value stores
    // nothing. Notifies in every case. For the few keys that pages keep for themselves.
    void set(const QString& key, const QVariant& value);

    // The keys of settings_keys.h: a getter and a setter for each plain and each clamped key, a
    // getter for each key with a special setter, and `<name>Key()` naming each key in the store.
#define TAVLO_SETTING_KEY(name, key)                                                                         \
    static QString name##Key()                                                                               \
    {                                                                                                        \
        return QStringLiteral(key);                                                                          \
    }
#define TAVLO_SETTING_GET(getter, key, kind, fallback)                                                       \
    TAVLO_SETTING_KEY(getter, key)                                                                           \
    settings_kind::kind##Value getter() const                                                                \
    {                                                                                                        \
        return _##kind(getter##Key(), fallback);                                                             \
    }
#define TAVLO_SETTING_PLAIN(getter, setter, key, kind, fallback)                                             \
    TAVLO_SETTING_GET(getter, key, kind, fallback)                                                           \
    void setter(const settings_kind::kind##Value& value)                                                     \
    {                                                                                                        \
        set(getter##Key(), value);                                                                           \
    }
#define TAVLO_SETTING_CLAMPED(getter, setter, key, kind, fallback, low, high)                                \
    TAVLO_SETTING_GET(getter, key, kind, fallback)                                                           \
    void setter(const settings_kind::kind##Value& value)                                                     \
    {                                                                                                        \
        set(getter##Key(), std::clamp<settings_kind::kind##Value>(value, low, high));                        \
    }
    TAVLO_SETTINGS_PLAIN(TAVLO_SETTING_PLAIN)
    TAVLO_SETTINGS_CLAMPED(TAVLO_SETTING_CLAMPED)
    TAVLO_SETTINGS_READ(TAVLO_SETTING_GET)
    TAVLO_SETTINGS_SPECIAL(TAVLO_SETTING_KEY)
#undef TAVLO_SETTING_CLAMPED
#undef TAVLO_SETTING_PLAIN
#undef TAVLO_SETTING_GET
#undef TAVLO_SETTING_KEY

    // Special setters.
    void setUserName(const QString& value)
    {
        set(userNameKey(), value.trimmed());
    }
    // On a change of width the printable width goes back to the paper's standard.
    void setPaperWidth(int width);
    void setDrawerPin(int pin)
    {
        set(drawerPinKey(), pin == 1 ? 1 : 0);
    }
    void setCustDispLines(int bits)
    {
        set(custDispLinesKey(), bits & 511);
    }
    void setCustDispTotals(int bits)
    {
        set(custDispTotalsKey(), bits & 15);
    }
    void setSamplesLoaded(bool)
    {
        set(samplesLoadedKey(), true);
    }
    // Silent; writes only when the text differs from the stored one.
    void setWindowBounds(const QString& bounds);

    // Copies per print, 1..2 also when read.
    int printCopies() const
    {
        return std::clamp(_int(printCopiesKey(), 1), 1, 2);
    }
    void setPrintCopies(int copies)
    {
        set(printCopiesKey(), std::clamp(copies, 1, 2));
    }

    // None while the user has not chosen.
    std::optional<bool> invoiceTiles() const;
    void setInvoiceTiles(bool on)
    {
        set(invoiceTilesKey(), on);
    }

    // "touch", "always" or "off"; anything else reads as "touch".
    QString touchKeyboard() const;
    void setTouchKeyboard(const QString& policy)
    {
        set(touchKeyboardKey(), policy);
    }

    // Per document type or per column.
    qint64 defaultCurrency(int docType) const;
    void setDefaultCurrency(int docType, qint64 currencyId);
    bool lineDiscount(int docType) const;
    void setLineDiscount(int docType, bool on);
    bool discountPercent(int docType) const;
    void setDiscountPercent(int docType, bool on);
    bool printColumn(const QString& column) const;
    void setPrintColumn(const QString& column, bool on);
    int printColumnWidth(const QString& column) const;
    void setPrintColumnWidth(const QString& column, int width);
    // "fold." + scope + "." + section; none while nothing is remembered. Silent.
    std::optional<bool> foldOpen(const QString& scopedKey) const;
    QFuture<bool> setFoldOpen(const QString& scopedKey, bool open);

    // Header and footer lines of printed documents, trimmed, empty ones dropped.
    QStringList printHeaderLines() const;
    QStringList printFooterLines(const QString& defaultFirstLine) const;
    // The raw stored header line n (1..3), empty while unset.
    QString printHeader(int n) const;
    // The raw stored footer line n, none while unset.
    std::optional<QString> printFooter(int n) const;
    void setPrintHeader(int n, const QString& text);
    void setPrintFooter(int n, const QString& text);

    // Derived.
    bool hasPassword() const
    {
        return !_text(passwordHashKey(), {}).isEmpty();
    }
    bool hasAdmin() const
    {
        return !_text(adminHashKey(), {}).isEmpty();
    }
    int thermalDots() const;
    bool printerIsUsb() const
    {
        return printerConn() == QLatin1String("usb");
    }
    bool printerReady() const
    {
        return printerIsUsb() ? !printerUsbId().isEmpty() : !printerMac().isEmpty();
    }
    bool scaleDevice() const
    {
        return scaleMode() == QLatin1String("device");
    }
    bool scaleLabels() const
    {
        return scaleMode() == QLatin1String("label");
    }

    // The random salt of the password hashes, created (silently) on first use.
    QString installId();

    // Backup bookkeeping (silent) and undo points.
    std::optional<QDateTime> backupOkAt() const
    {
        return _time(backupOkAtKey());
    }
    std::optional<QDateTime> backupFailedAt() const
    {
        return _time(backupFailedAtKey());
    }
    void recordBackup(bool ok, const QString& why = {});
    std::optional<QDateTime> deleteUndoAt() const
    {
        return _time(deleteUndoAtKey());
    }
    void setDeleteUndo(const QString& path, const QString& kind, const QDateTime& at);
    // A point recorded before its action runs is open until its action has succeeded: one left
    // open by an earlier run is offered only when that run's action committed.
    void openDeleteUndo(const QString& path, const QString& kind, const QDateTime& at);
    void confirmDeleteUndo()
    {
        set(deleteUndoOpenKey(), false);
    }
    void clearDeleteUndo()
    {
        _put(deleteUndoOpenKey(), false);
        set(deleteUndoPathKey(), QString());
    }
    std::optional<QDateTime> maintUndoAt() const
    {
        return _time(maintUndoAtKey());
    }
    void setMaintUndo(const QString& path, const QString& what, const QDateTime& at);
    void openMaintUndo(const QString& path, const QString& what, const QDateTime& at);
    void confirmMaintUndo()
    {
        set(maintUndoOpenKey(), false);
    }
    void clearMaintUndo()
    {
        _put(maintUndoOpenKey(), false);
        set(maintUndoPathKey(), QString());
    }
    // Finishes once every change made so far has been saved (or its save has failed).
    QFuture<void> settled();
    // The shop name before the last ERP import; else the current shop name.
    QString importUndoShop() const;
    void setImportUndoShop(const QString& name)
    {
        set(importUndoShopKey(), name);
    }
    void setImportUndoCurrency(const QString& symbol)
    {
        set(importUndoCurrencyKey(), symbol);
    }

    // Printers: identifier and name together, one notice.
    void setA4Printer(const QString& id, const QString& name);
    void setReceiptPrinter(const QString& id, const QString& name);

    // Settings sections locked behind the admin password; stored sorted.
    static QSet<QString> defaultLockedSections();
    QSet<QString> lockedSections() const;
    void setLockedSections(const QSet<QString>& sections);

    // Passwords: only hashes are kept, salted with the install id.
    void setPassword(const QString& password);
    bool checkPassword(const QString& password);
    void setAdmin(const QString& password);
    bool checkAdmin(const QString& password);
    // Upper case, only A-Z and 0-9 kept.
    static QString normalizeRecovery(const QString& code);
    QFuture<bool> setRecovery(const QString& code); // silent
    bool checkRecovery(const QString& code);
    // Removes the admin and recovery hashes; the login password can only be replaced.
    void clearAdmin();

    // Local ISO-8601 text as settings keep times.
    static QString isoText(const QDateTime& at);
    static std::optional<QDateTime> parseIso(const QString& text);

signals:
    void changed();

private:
    const SafePrefsStore::Json* _raw(const QString& key) const;
    QString _text(const QString& key, const QString& unset) const;
    bool _bool(const QString& key, bool unset) const;
    int _int(const QString& key, int unset) const;
    qint64 _id(const QString& key, qint64 unset) const;
    double _real(const QString& key, double unset) const;
    std::optional<QDateTime> _time(const QString& key) const;
    QFuture<bool> _put(const QString& key, SafePrefsStore::Json value);
    void _remove(const QString& key);
    QString _hash(const QString& value);
    void _notify()
    {
        emit changed();
    }

    SafePrefsStore& _store;
    std::function<QDateTime()> _now;
};

} // namespace tavlo
