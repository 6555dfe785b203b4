#pragma once

#include "tavlo/db/app_error.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>

namespace tavlo {

// The catalogue of interface texts that live in one place, one implementation per language
// (`LAr`, `LEn`). It is also the language token that other text tables take to pick a side.
class L {
public:
    virtual ~L() = default;

    // "ar" or "en".
    const QString& localeCode() const { return _localeCode; }
    bool isEnglish() const { return _localeCode == QLatin1String("en"); }

    // Settings labels and hints. The hints read exactly as the short-text rows of the same
    // key, which find their long explanation by this text.
    virtual QString a4MarginMm() const = 0;
    virtual QString a4Printer() const = 0;
    virtual QString about() const = 0;
    virtual QString aboutUpgradeTitle() const = 0;
    virtual QString adminPassword() const = 0;
    virtual QString arabic() const = 0;
    virtual QString askEachTime() const = 0;
    virtual QString backup() const = 0;
    virtual QString backupFolder() const = 0;
    virtual QString backupFolderHint() const = 0;
    virtual QString backupHint() const = 0;
    virtual QString backupNow() const = 0;
    virtual QString cashDrawer() const = 0;
    virtual QString cashDrawerHint() const = 0;
    virtual QString changePassword() const = 0;
    virtual QString chooseFolder() const = 0;
    virtual QString chooseLogo() const = 0;
    virtual QString colDis() const = 0;
    virtual QString colName() const = 0;
    virtual QString colPrice() const = 0;
    virtual QString colQty() const = 0;
    virtual QString colTotal() const = 0;
    virtual QString columnWidth() const = 0;
    virtual QString colUnit() const = 0;
    virtual QString currencies() const = 0;
    virtual QString custDisplay() const = 0;
    virtual QString cutFeed() const = 0;
    virtual QString deleteTransactions() const = 0;
    virtual QString deleteTransactionsSettingsHint() const = 0;
    virtual QString deliveryMethods() const = 0;
    virtual QString diagnostics() const = 0;
    virtual QString diagnosticsHint() const = 0;
    virtual QString discountStartsAs() const = 0;
    virtual QString discountValue() const = 0;
    virtual QString downloadTemplate() const = 0;
    virtual QString drawerNone() const = 0;
    virtual QString drawerOnCashSale() const = 0;
    virtual QString drawerPin() const = 0;
    virtual QString drawerPrinter() const = 0;
    virtual QString drawerSerial() const = 0;
    virtual QString english() const = 0;
    virtual QString errPartFailed() const = 0;
    virtual QString expenses() const = 0;
    virtual QString exportLog() const = 0;
    virtual QString hwCheck() const = 0;
    virtual QString hwCheckHint() const = 0;
    virtual QString importFromCsv() const = 0;
    virtual QString importItems() const = 0;
    virtual QString importItemsHint() const = 0;
    virtual QString invoiceStyle() const = 0;
    virtual QString itemGroups() const = 0;
    virtual QString language() const = 0;
    virtual QString lineDiscounts() const = 0;
    virtual QString lists() const = 0;
    virtual QString loadSampleData() const = 0;
    virtual QString login() const = 0;
    virtual QString logo() const = 0;
    virtual QString maintenance() const = 0;
    virtual QString marginLeft() const = 0;
    virtual QString marginRight() const = 0;
    virtual QString marginsHint() const = 0;
    virtual QString marginTest() const = 0;
    virtual QString marginTop() const = 0;
    virtual QString mntSettingsHint() const = 0;
    virtual QString none() const = 0;
    virtual QString olvaneData() const = 0;
    virtual QString olvaneDataHint() const = 0;
    virtual QString olvaneExport() const = 0;
    virtual QString olvaneImport() const = 0;
    virtual QString olvaneUndo() const = 0;
    virtual QString openDrawer() const = 0;
    virtual QString openingStock() const = 0;
    virtual QString paperA4() const = 0;
    virtual QString paperThermal() const = 0;
    virtual QString paperWidth() const = 0;
    virtual QString payMethods() const = 0;
    virtual QString phone() const = 0;
    virtual QString poleDisplay() const = 0;
    virtual QString pricesIncludeTax() const = 0;
    virtual QString printColumns() const = 0;
    virtual QString printCopies() const = 0;
    virtual QString printCopiesHint() const = 0;
    virtual QString printDesign() const = 0;
    virtual QString printersHint() const = 0;
    virtual QString printFooterHint() const = 0;
    virtual QString printHeaderHint() const = 0;
    virtual QString printMainEquivalent() const = 0;
    virtual QString printNote() const = 0;
    virtual QString printNoteHint() const = 0;
    virtual QString printOneCopy() const = 0;
    virtual QString printPreview() const = 0;
    virtual QString printTwoCopies() const = 0;
    virtual QString purchaseTaxRate() const = 0;
    virtual QString receiptPrinter() const = 0;
    virtual QString removeLogo() const = 0;
    virtual QString repairData() const = 0;
    virtual QString requireLogin() const = 0;
    virtual QString restore() const = 0;
    virtual QString saleTaxRate() const = 0;
    virtual QString sampleData() const = 0;
    virtual QString sampleDataHint() const = 0;
    virtual QString scale() const = 0;
    virtual QString scaleDevice() const = 0;
    virtual QString scaleDeviceHint() const = 0;
    virtual QString scaleLabel() const = 0;
    virtual QString scaleLabelHint() const = 0;
    virtual QString scaleManual() const = 0;
    virtual QString scaleManualHint() const = 0;
    virtual QString scalePatterns() const = 0;
    virtual QString selectPrinter() const = 0;
    virtual QString settings() const = 0;
    virtual QString shopName() const = 0;
    virtual QString shortcuts() const = 0;
    virtual QString shortcutsHint() const = 0;
    virtual QString showRates() const = 0;
    virtual QString showToday() const = 0;
    virtual QString stores() const = 0;
    virtual QString storesList() const = 0;
    virtual QString styleNormal() const = 0;
    virtual QString styleTouch() const = 0;
    virtual QString tax() const = 0;
    virtual QString taxEnabled() const = 0;
    virtual QString testPrint() const = 0;
    virtual QString theme() const = 0;
    virtual QString thermalMargins() const = 0;
    virtual QString touchKeyboard() const = 0;
    virtual QString touchKeyboardAlways() const = 0;
    virtual QString touchKeyboardAlwaysHint() const = 0;
    virtual QString touchKeyboardHint() const = 0;
    virtual QString touchKeyboardOff() const = 0;
    virtual QString touchKeyboardOffHint() const = 0;
    virtual QString touchKeyboardOnTouch() const = 0;
    virtual QString touchKeyboardOnTouchHint() const = 0;
    virtual QString touchKeyboardTest() const = 0;
    virtual QString userName() const = 0;
    virtual QString version() const = 0;
    virtual QString windowsPrinters() const = 0;
    virtual QString xcenter() const = 0;

    // "Allow line discount on " and the document name.
    virtual QString lineDiscountFor(const QString& documentName) const = 0;
    // Label of the header line `line` (counted from 1).
    virtual QString printHeaderLine(int line) const = 0;
    // Label of the footer line `line` (counted from 1).
    virtual QString printFooterLine(int line) const = 0;
    // The count of today's invoices in the plural form of the language.
    virtual QString todayInvoices(int count) const = 0;

protected:
    explicit L(QString localeCode)
        : _localeCode(std::move(localeCode))
    {
    }

private:
    QString _localeCode;
};

// Raised by `lookupL` for a language other than Arabic or English.
class UnsupportedLocaleError : public AppError {
public:
    explicit UnsupportedLocaleError(const QString& locale);
};

// The catalogue of a locale: only its language counts ("ar_SA" is Arabic). Any language other
// than "ar" or "en" raises UnsupportedLocaleError.
std::unique_ptr<L> lookupL(const QLocale& locale);
std::unique_ptr<L> lookupL(const QString& localeName);

// How the application picks a catalogue for its locale: the supported languages in order (the
// first is the fallback) and whether a locale is one of them.
class LDelegate {
public:
    static QStringList supportedLocales() { return { QStringLiteral("ar"), QStringLiteral("en") }; }
    static bool isSupported(const QLocale& locale);
    static bool isSupported(const QString& localeName);
    static std::unique_ptr<L> load(const QLocale& locale) { return lookupL(locale); }
    static bool shouldReload() { return false; }
};

} // namespace tavlo
