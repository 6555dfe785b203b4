#pragma once

#include "tavlo/services/safe_prefs_store.h"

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

    // The local time used for backup bookkeeping; tests pin it.
    void setClock(std::function<QDateTime()> now) { _now = std::move(now); }

    // Stores a text, boolean, integer or finite real number by its kind; any other value stores
    // nothing. Notifies in every case. For the few keys that pages keep for themselves.
    void set(const QString& key, const QVariant& value);

    // Plain keys.
    QString shopName() const { return _text(QStringLiteral("shopName"), QString()); }
    void setShopName(const QString& value) { set(QStringLiteral("shopName"), value); }
    QString phone() const { return _text(QStringLiteral("phone"), QString()); }
    void setPhone(const QString& value) { set(QStringLiteral("phone"), value); }
    QString country() const { return _text(QStringLiteral("country"), QStringLiteral("SY")); }
    void setCountry(const QString& value) { set(QStringLiteral("country"), value); }
    QString locale() const { return _text(QStringLiteral("locale"), QStringLiteral("ar")); }
    void setLocale(const QString& value) { set(QStringLiteral("locale"), value); }
    QString themeId() const { return _text(QStringLiteral("theme"), QString()); }
    void setThemeId(const QString& value) { set(QStringLiteral("theme"), value); }
    QString currency() const { return _text(QStringLiteral("currency"), QStringLiteral("ل.س")); }
    void setCurrency(const QString& value) { set(QStringLiteral("currency"), value); }
    bool showRates() const { return _bool(QStringLiteral("showRates"), true); }
    void setShowRates(bool value) { set(QStringLiteral("showRates"), value); }
    bool showToday() const { return _bool(QStringLiteral("showToday"), true); }
    void setShowToday(bool value) { set(QStringLiteral("showToday"), value); }
    qint64 defaultUnit() const { return _id(QStringLiteral("defaultUnit"), 0); }
    void setDefaultUnit(qint64 value) { set(QStringLiteral("defaultUnit"), value); }
    QString invoiceStyle() const { return _text(QStringLiteral("invoiceStyle"), QStringLiteral("normal")); }
    void setInvoiceStyle(const QString& value) { set(QStringLiteral("invoiceStyle"), value); }
    bool taxEnabled() const { return _bool(QStringLiteral("taxEnabled"), false); }
    void setTaxEnabled(bool value) { set(QStringLiteral("taxEnabled"), value); }
    bool pricesIncludeTax() const { return _bool(QStringLiteral("pricesIncludeTax"), false); }
    void setPricesIncludeTax(bool value) { set(QStringLiteral("pricesIncludeTax"), value); }
    double saleTaxRate() const { return _real(QStringLiteral("saleTaxRate"), 0.0); }
    void setSaleTaxRate(double value) { set(QStringLiteral("saleTaxRate"), value); }
    double purchaseTaxRate() const { return _real(QStringLiteral("purchaseTaxRate"), 0.0); }
    void setPurchaseTaxRate(double value) { set(QStringLiteral("purchaseTaxRate"), value); }
    qint64 stockStore() const { return _id(QStringLiteral("stockStore"), 0); }
    void setStockStore(qint64 value) { set(QStringLiteral("stockStore"), value); }
    qint64 purchaseStore() const { return _id(QStringLiteral("purchaseStore"), 0); }
    void setPurchaseStore(qint64 value) { set(QStringLiteral("purchaseStore"), value); }
    qint64 saleStore() const { return _id(QStringLiteral("saleStore"), 0); }
    void setSaleStore(qint64 value) { set(QStringLiteral("saleStore"), value); }
    qint64 purchaseReturnStore() const { return _id(QStringLiteral("purchaseReturnStore"), 0); }
    void setPurchaseReturnStore(qint64 value) { set(QStringLiteral("purchaseReturnStore"), value); }
    qint64 saleReturnStore() const { return _id(QStringLiteral("saleReturnStore"), 0); }
    void setSaleReturnStore(qint64 value) { set(QStringLiteral("saleReturnStore"), value); }
    bool transferTwoStage() const { return _bool(QStringLiteral("transferTwoStage"), false); }
    void setTransferTwoStage(bool value) { set(QStringLiteral("transferTwoStage"), value); }
    QString printPaper() const { return _text(QStringLiteral("printPaper"), QStringLiteral("thermal")); }
    void setPrintPaper(const QString& value) { set(QStringLiteral("printPaper"), value); }
    int printDots() const { return _int(QStringLiteral("printDots"), 0); }
    void setPrintDots(int value) { set(QStringLiteral("printDots"), std::clamp<int>(value, 0, 832)); }
    double printMarginTop() const { return _real(QStringLiteral("printMarginTop"), 2.0); }
    void setPrintMarginTop(double value)
    {
        set(QStringLiteral("printMarginTop"), std::clamp<double>(value, 0.0, 20.0));
    }
    double printMarginR() const { return _real(QStringLiteral("printMarginR"), 3.0); }
    void setPrintMarginR(double value)
    {
        set(QStringLiteral("printMarginR"), std::clamp<double>(value, 0.0, 15.0));
    }
    double printMarginL() const { return _real(QStringLiteral("printMarginL"), 3.0); }
    void setPrintMarginL(double value)
    {
        set(QStringLiteral("printMarginL"), std::clamp<double>(value, 0.0, 15.0));
    }
    int printCutFeed() const { return _int(QStringLiteral("printCutFeed"), 5); }
    void setPrintCutFeed(int value) { set(QStringLiteral("printCutFeed"), std::clamp<int>(value, 0, 12)); }
    bool printNote() const { return _bool(QStringLiteral("printNote"), true); }
    void setPrintNote(bool value) { set(QStringLiteral("printNote"), value); }
    bool printMainEquivalent() const { return _bool(QStringLiteral("printMainEquivalent"), true); }
    void setPrintMainEquivalent(bool value) { set(QStringLiteral("printMainEquivalent"), value); }
    QString logoPath() const { return _text(QStringLiteral("logoPath"), QString()); }
    void setLogoPath(const QString& value) { set(QStringLiteral("logoPath"), value); }
    double a4Margin() const { return _real(QStringLiteral("a4Margin"), 10.0); }
    void setA4Margin(double value) { set(QStringLiteral("a4Margin"), std::clamp<double>(value, 3.0, 30.0)); }
    QString drawerMode() const { return _text(QStringLiteral("drawerMode"), QStringLiteral("none")); }
    void setDrawerMode(const QString& value) { set(QStringLiteral("drawerMode"), value); }
    QString drawerPort() const { return _text(QStringLiteral("drawerPort"), QString()); }
    void setDrawerPort(const QString& value) { set(QStringLiteral("drawerPort"), value); }
    int drawerBaud() const { return _int(QStringLiteral("drawerBaud"), 9600); }
    void setDrawerBaud(int value) { set(QStringLiteral("drawerBaud"), value); }
    bool drawerOnCashSale() const { return _bool(QStringLiteral("drawerOnCashSale"), true); }
    void setDrawerOnCashSale(bool value) { set(QStringLiteral("drawerOnCashSale"), value); }
    QString scaleMode() const { return _text(QStringLiteral("scaleMode"), QStringLiteral("manual")); }
    void setScaleMode(const QString& value) { set(QStringLiteral("scaleMode"), value); }
    QString scalePort() const { return _text(QStringLiteral("scalePort"), QString()); }
    void setScalePort(const QString& value) { set(QStringLiteral("scalePort"), value); }
    int scaleBaud() const { return _int(QStringLiteral("scaleBaud"), 9600); }
    void setScaleBaud(int value) { set(QStringLiteral("scaleBaud"), value); }
    int scaleProtocol() const { return _int(QStringLiteral("scaleProtocol"), 0); }
    void setScaleProtocol(int value) { set(QStringLiteral("scaleProtocol"), value); }
    int scaleDecimals() const { return _int(QStringLiteral("scaleDecimals"), 3); }
    void setScaleDecimals(int value) { set(QStringLiteral("scaleDecimals"), std::clamp<int>(value, 0, 4)); }
    bool scaleUnitLb() const { return _bool(QStringLiteral("scaleUnitLb"), false); }
    void setScaleUnitLb(bool value) { set(QStringLiteral("scaleUnitLb"), value); }
    int scaleTimeoutMs() const { return _int(QStringLiteral("scaleTimeoutMs"), 1500); }
    void setScaleTimeoutMs(int value)
    {
        set(QStringLiteral("scaleTimeoutMs"), std::clamp<int>(value, 200, 10000));
    }
    int scaleStableReads() const { return _int(QStringLiteral("scaleStableReads"), 2); }
    void setScaleStableReads(int value)
    {
        set(QStringLiteral("scaleStableReads"), std::clamp<int>(value, 1, 10));
    }
    bool scaleAutoWrite() const { return _bool(QStringLiteral("scaleAutoWrite"), true); }
    void setScaleAutoWrite(bool value) { set(QStringLiteral("scaleAutoWrite"), value); }
    bool scaleRejectZero() const { return _bool(QStringLiteral("scaleRejectZero"), true); }
    void setScaleRejectZero(bool value) { set(QStringLiteral("scaleRejectZero"), value); }
    QString scalePatterns() const { return _text(QStringLiteral("scalePatterns"), QStringLiteral("[]")); }
    void setScalePatterns(const QString& value) { set(QStringLiteral("scalePatterns"), value); }
    bool poleEnabled() const { return _bool(QStringLiteral("poleEnabled"), false); }
    void setPoleEnabled(bool value) { set(QStringLiteral("poleEnabled"), value); }
    QString polePort() const { return _text(QStringLiteral("polePort"), QString()); }
    void setPolePort(const QString& value) { set(QStringLiteral("polePort"), value); }
    int poleBaud() const { return _int(QStringLiteral("poleBaud"), 9600); }
    void setPoleBaud(int value) { set(QStringLiteral("poleBaud"), value); }
    int poleProtocol() const { return _int(QStringLiteral("poleProtocol"), 0); }
    void setPoleProtocol(int value) { set(QStringLiteral("poleProtocol"), value); }
    int poleCols() const { return _int(QStringLiteral("poleCols"), 20); }
    void setPoleCols(int value) { set(QStringLiteral("poleCols"), std::clamp<int>(value, 8, 40)); }
    QString poleIdleText() const { return _text(QStringLiteral("poleIdleText"), QString()); }
    void setPoleIdleText(const QString& value) { set(QStringLiteral("poleIdleText"), value); }
    bool custDispEnabled() const { return _bool(QStringLiteral("custDispEnabled"), false); }
    void setCustDispEnabled(bool value) { set(QStringLiteral("custDispEnabled"), value); }
    QString custDispScreen() const { return _text(QStringLiteral("custDispScreen"), QString()); }
    void setCustDispScreen(const QString& value) { set(QStringLiteral("custDispScreen"), value); }
    QString custDispImagePath() const { return _text(QStringLiteral("custDispImagePath"), QString()); }
    void setCustDispImagePath(const QString& value) { set(QStringLiteral("custDispImagePath"), value); }
    QString custDispWelcome() const { return _text(QStringLiteral("custDispWelcome"), QString()); }
    void setCustDispWelcome(const QString& value) { set(QStringLiteral("custDispWelcome"), value); }
    bool custDispLiveWeight() const { return _bool(QStringLiteral("custDispLiveWeight"), true); }
    void setCustDispLiveWeight(bool value) { set(QStringLiteral("custDispLiveWeight"), value); }
    QString backupDir() const { return _text(QStringLiteral("backupDir"), QString()); }
    void setBackupDir(const QString& value) { set(QStringLiteral("backupDir"), value); }
    QString importUndoPath() const { return _text(QStringLiteral("importUndoPath"), QString()); }
    void setImportUndoPath(const QString& value) { set(QStringLiteral("importUndoPath"), value); }
    bool requireLogin() const { return _bool(QStringLiteral("requireLogin"), false); }
    void setRequireLogin(bool value) { set(QStringLiteral("requireLogin"), value); }

    // Written by the special setters below, or by nothing in the program.
    QString a4PrinterUrl() const { return _text(QStringLiteral("a4PrinterUrl"), QString()); }
    QString a4PrinterName() const { return _text(QStringLiteral("a4PrinterName"), QString()); }
    QString receiptPrinterUrl() const { return _text(QStringLiteral("receiptPrinterUrl"), QString()); }
    QString receiptPrinterName() const { return _text(QStringLiteral("receiptPrinterName"), QString()); }
    QString printerConn() const { return _text(QStringLiteral("printerConn"), QStringLiteral("bt")); }
    QString printerMac() const { return _text(QStringLiteral("printerMac"), QString()); }
    QString printerName() const { return _text(QStringLiteral("printerName"), QString()); }
    QString printerUsbId() const { return _text(QStringLiteral("printerUsbId"), QString()); }
    QString printerUsbName() const { return _text(QStringLiteral("printerUsbName"), QString()); }
    int printerUsbBaud() const { return _int(QStringLiteral("printerUsbBaud"), 9600); }
    QString backupFailedWhy() const { return _text(QStringLiteral("backupFailedWhy"), QString()); }
    QString deleteUndoPath() const { return _text(QStringLiteral("deleteUndoPath"), QString()); }
    QString deleteUndoKind() const { return _text(QStringLiteral("deleteUndoKind"), QString()); }
    QString maintUndoPath() const { return _text(QStringLiteral("maintUndoPath"), QString()); }
    QString userName() const { return _text(QStringLiteral("userName"), QString()); }
    int paperWidth() const { return _int(QStringLiteral("paperWidth"), 58); }
    int drawerPin() const { return _int(QStringLiteral("drawerPin"), 0); }
    int custDispLines() const { return _int(QStringLiteral("custDispLines"), 153); }
    int custDispTotals() const { return _int(QStringLiteral("custDispTotals"), 15); }
    bool samplesLoaded() const { return _bool(QStringLiteral("samplesLoaded"), false); }
    QString windowBounds() const { return _text(QStringLiteral("windowBounds"), QString()); }

    // Special setters.
    void setUserName(const QString& value) { set(QStringLiteral("userName"), value.trimmed()); }
    // On a change of width the printable width goes back to the paper's standard.
    void setPaperWidth(int width);
    void setDrawerPin(int pin) { set(QStringLiteral("drawerPin"), pin == 1 ? 1 : 0); }
    void setCustDispLines(int bits) { set(QStringLiteral("custDispLines"), bits & 511); }
    void setCustDispTotals(int bits) { set(QStringLiteral("custDispTotals"), bits & 15); }
    void setSamplesLoaded(bool) { set(QStringLiteral("samplesLoaded"), true); }
    // Silent; writes only when the text differs from the stored one.
    void setWindowBounds(const QString& bounds);

    // Copies per print, 1..2 also when read.
    int printCopies() const { return std::clamp(_int(QStringLiteral("printCopies"), 1), 1, 2); }
    void setPrintCopies(int copies) { set(QStringLiteral("printCopies"), std::clamp(copies, 1, 2)); }

    // None while the user has not chosen.
    std::optional<bool> invoiceTiles() const;
    void setInvoiceTiles(bool on) { set(QStringLiteral("invoiceTiles"), on); }

    // "touch", "always" or "off"; anything else reads as "touch".
    QString touchKeyboard() const;
    void setTouchKeyboard(const QString& policy) { set(QStringLiteral("touchKeyboard"), policy); }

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
    // The raw stored footer line n, none while unset.
    std::optional<QString> printFooter(int n) const;
    void setPrintHeader(int n, const QString& text);
    void setPrintFooter(int n, const QString& text);

    // Derived.
    bool hasPassword() const { return !_text(QStringLiteral("passwordHash"), {}).isEmpty(); }
    bool hasAdmin() const { return !_text(QStringLiteral("adminHash"), {}).isEmpty(); }
    int thermalDots() const;
    bool printerIsUsb() const { return printerConn() == QLatin1String("usb"); }
    bool printerReady() const { return printerIsUsb() ? !printerUsbId().isEmpty() : !printerMac().isEmpty(); }
    bool scaleDevice() const { return scaleMode() == QLatin1String("device"); }
    bool scaleLabels() const { return scaleMode() == QLatin1String("label"); }

    // The random salt of the password hashes, created (silently) on first use.
    QString installId();

    // Backup bookkeeping (silent) and undo points.
    std::optional<QDateTime> backupOkAt() const { return _time(QStringLiteral("backupOkAt")); }
    std::optional<QDateTime> backupFailedAt() const { return _time(QStringLiteral("backupFailedAt")); }
    void recordBackup(bool ok, const QString& why = {});
    std::optional<QDateTime> deleteUndoAt() const { return _time(QStringLiteral("deleteUndoAt")); }
    void setDeleteUndo(const QString& path, const QString& kind, const QDateTime& at);
    void clearDeleteUndo() { set(QStringLiteral("deleteUndoPath"), QString()); }
    std::optional<QDateTime> maintUndoAt() const { return _time(QStringLiteral("maintUndoAt")); }
    void setMaintUndo(const QString& path, const QString& what, const QDateTime& at);
    void clearMaintUndo() { set(QStringLiteral("maintUndoPath"), QString()); }
    // The shop name before the last ERP import; else the current shop name.
    QString importUndoShop() const;
    void setImportUndoShop(const QString& name) { set(QStringLiteral("importUndoShop"), name); }
    void setImportUndoCurrency(const QString& symbol) { set(QStringLiteral("importUndoCurrency"), symbol); }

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
    void _notify() { emit changed(); }

    SafePrefsStore& _store;
    std::function<QDateTime()> _now;
};

} // namespace tavlo
