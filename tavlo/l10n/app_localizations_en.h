#pragma once

#include "tavlo/l10n/app_localizations.h"

namespace tavlo {

// The English catalogue (locale "en").
class LEn final : public L {
public:
    LEn()
        : L(QStringLiteral("en"))
    {
    }

    QString a4MarginMm() const override;
    QString a4Printer() const override;
    QString about() const override;
    QString aboutUpgradeTitle() const override;
    QString adminPassword() const override;
    QString arabic() const override;
    QString askEachTime() const override;
    QString backup() const override;
    QString backupFolder() const override;
    QString backupFolderHint() const override;
    QString backupHint() const override;
    QString backupNow() const override;
    QString cashDrawer() const override;
    QString cashDrawerHint() const override;
    QString changePassword() const override;
    QString chooseFolder() const override;
    QString chooseLogo() const override;
    QString colDis() const override;
    QString colName() const override;
    QString colPrice() const override;
    QString colQty() const override;
    QString colTotal() const override;
    QString columnWidth() const override;
    QString colUnit() const override;
    QString currencies() const override;
    QString custDisplay() const override;
    QString cutFeed() const override;
    QString deleteTransactions() const override;
    QString deleteTransactionsSettingsHint() const override;
    QString deliveryMethods() const override;
    QString diagnostics() const override;
    QString diagnosticsHint() const override;
    QString discountStartsAs() const override;
    QString discountValue() const override;
    QString downloadTemplate() const override;
    QString drawerNone() const override;
    QString drawerOnCashSale() const override;
    QString drawerPin() const override;
    QString drawerPrinter() const override;
    QString drawerSerial() const override;
    QString english() const override;
    QString errPartFailed() const override;
    QString expenses() const override;
    QString exportLog() const override;
    QString hwCheck() const override;
    QString hwCheckHint() const override;
    QString importFromCsv() const override;
    QString importItems() const override;
    QString importItemsHint() const override;
    QString invoiceStyle() const override;
    QString itemGroups() const override;
    QString language() const override;
    QString lineDiscounts() const override;
    QString lists() const override;
    QString loadSampleData() const override;
    QString login() const override;
    QString logo() const override;
    QString maintenance() const override;
    QString marginLeft() const override;
    QString marginRight() const override;
    QString marginsHint() const override;
    QString marginTest() const override;
    QString marginTop() const override;
    QString mntSettingsHint() const override;
    QString none() const override;
    QString olvaneData() const override;
    QString olvaneDataHint() const override;
    QString olvaneExport() const override;
    QString olvaneImport() const override;
    QString olvaneUndo() const override;
    QString openDrawer() const override;
    QString openingStock() const override;
    QString paperA4() const override;
    QString paperThermal() const override;
    QString paperWidth() const override;
    QString payMethods() const override;
    QString phone() const override;
    QString poleDisplay() const override;
    QString pricesIncludeTax() const override;
    QString printColumns() const override;
    QString printCopies() const override;
    QString printCopiesHint() const override;
    QString printDesign() const override;
    QString printersHint() const override;
    QString printFooterHint() const override;
    QString printHeaderHint() const override;
    QString printMainEquivalent() const override;
    QString printNote() const override;
    QString printNoteHint() const override;
    QString printOneCopy() const override;
    QString printPreview() const override;
    QString printTwoCopies() const override;
    QString purchaseTaxRate() const override;
    QString receiptPrinter() const override;
    QString removeLogo() const override;
    QString repairData() const override;
    QString requireLogin() const override;
    QString restore() const override;
    QString saleTaxRate() const override;
    QString sampleData() const override;
    QString sampleDataHint() const override;
    QString scale() const override;
    QString scaleDevice() const override;
    QString scaleDeviceHint() const override;
    QString scaleLabel() const override;
    QString scaleLabelHint() const override;
    QString scaleManual() const override;
    QString scaleManualHint() const override;
    QString scalePatterns() const override;
    QString selectPrinter() const override;
    QString settings() const override;
    QString shopName() const override;
    QString shortcuts() const override;
    QString shortcutsHint() const override;
    QString showRates() const override;
    QString showToday() const override;
    QString stores() const override;
    QString storesList() const override;
    QString styleNormal() const override;
    QString styleTouch() const override;
    QString tax() const override;
    QString taxEnabled() const override;
    QString testPrint() const override;
    QString theme() const override;
    QString thermalMargins() const override;
    QString touchKeyboard() const override;
    QString touchKeyboardAlways() const override;
    QString touchKeyboardAlwaysHint() const override;
    QString touchKeyboardHint() const override;
    QString touchKeyboardOff() const override;
    QString touchKeyboardOffHint() const override;
    QString touchKeyboardOnTouch() const override;
    QString touchKeyboardOnTouchHint() const override;
    QString touchKeyboardTest() const override;
    QString userName() const override;
    QString version() const override;
    QString windowsPrinters() const override;
    QString xcenter() const override;

    QString lineDiscountFor(const QString& documentName) const override;
    QString printHeaderLine(int line) const override;
    QString printFooterLine(int line) const override;
    QString todayInvoices(int count) const override;
};

} // namespace tavlo
