#pragma once

#include <QString>

// The keys of the settings, each declared once: its name in the store, its kind, its default and,
// for a clamped key, the range its setter keeps to. Settings generates its getters and setters
// from these lists, so that a getter and its setter cannot name different keys.
//
// Kinds: text (QString), bool, int, id (qint64), real (double). A value of another kind in the
// store reads as the default.

// X(getter, setter, "key", kind, default): read as stored, written as given.
#define TAVLO_SETTINGS_PLAIN(X)                                                                              \
    X(shopName, setShopName, "shopName", text, QString())                                                    \
    X(phone, setPhone, "phone", text, QString())                                                             \
    X(country, setCountry, "country", text, QStringLiteral("SY"))                                            \
    X(locale, setLocale, "locale", text, QStringLiteral("ar"))                                               \
    X(themeId, setThemeId, "theme", text, QString())                                                         \
    X(currency, setCurrency, "currency", text, QStringLiteral("ل.س"))                                        \
    X(showRates, setShowRates, "showRates", bool, true)                                                      \
    X(showToday, setShowToday, "showToday", bool, true)                                                      \
    X(defaultUnit, setDefaultUnit, "defaultUnit", id, 0)                                                     \
    X(invoiceStyle, setInvoiceStyle, "invoiceStyle", text, QStringLiteral("normal"))                         \
    X(taxEnabled, setTaxEnabled, "taxEnabled", bool, false)                                                  \
    X(pricesIncludeTax, setPricesIncludeTax, "pricesIncludeTax", bool, false)                                \
    X(saleTaxRate, setSaleTaxRate, "saleTaxRate", real, 0.0)                                                 \
    X(purchaseTaxRate, setPurchaseTaxRate, "purchaseTaxRate", real, 0.0)                                     \
    X(stockStore, setStockStore, "stockStore", id, 0)                                                        \
    X(purchaseStore, setPurchaseStore, "purchaseStore", id, 0)                                               \
    X(saleStore, setSaleStore, "saleStore", id, 0)                                                           \
    X(purchaseReturnStore, setPurchaseReturnStore, "purchaseReturnStore", id, 0)                             \
    X(saleReturnStore, setSaleReturnStore, "saleReturnStore", id, 0)                                         \
    X(transferTwoStage, setTransferTwoStage, "transferTwoStage", bool, false)                                \
    X(printPaper, setPrintPaper, "printPaper", text, QStringLiteral("thermal"))                              \
    X(printNote, setPrintNote, "printNote", bool, true)                                                      \
    X(printMainEquivalent, setPrintMainEquivalent, "printMainEquivalent", bool, true)                        \
    X(logoPath, setLogoPath, "logoPath", text, QString())                                                    \
    X(drawerMode, setDrawerMode, "drawerMode", text, QStringLiteral("none"))                                 \
    X(drawerPort, setDrawerPort, "drawerPort", text, QString())                                              \
    X(drawerBaud, setDrawerBaud, "drawerBaud", int, 9600)                                                    \
    X(drawerOnCashSale, setDrawerOnCashSale, "drawerOnCashSale", bool, true)                                 \
    X(scaleMode, setScaleMode, "scaleMode", text, QStringLiteral("manual"))                                  \
    X(scalePort, setScalePort, "scalePort", text, QString())                                                 \
    X(scaleBaud, setScaleBaud, "scaleBaud", int, 9600)                                                       \
    X(scaleProtocol, setScaleProtocol, "scaleProtocol", int, 0)                                              \
    X(scaleUnitLb, setScaleUnitLb, "scaleUnitLb", bool, false)                                               \
    X(scaleAutoWrite, setScaleAutoWrite, "scaleAutoWrite", bool, true)                                       \
    X(scaleRejectZero, setScaleRejectZero, "scaleRejectZero", bool, true)                                    \
    X(scalePatterns, setScalePatterns, "scalePatterns", text, QStringLiteral("[]"))                          \
    X(poleEnabled, setPoleEnabled, "poleEnabled", bool, false)                                               \
    X(polePort, setPolePort, "polePort", text, QString())                                                    \
    X(poleBaud, setPoleBaud, "poleBaud", int, 9600)                                                          \
    X(poleProtocol, setPoleProtocol, "poleProtocol", int, 0)                                                 \
    X(poleIdleText, setPoleIdleText, "poleIdleText", text, QString())                                        \
    X(custDispEnabled, setCustDispEnabled, "custDispEnabled", bool, false)                                   \
    X(custDispScreen, setCustDispScreen, "custDispScreen", text, QString())                                  \
    X(custDispImagePath, setCustDispImagePath, "custDispImagePath", text, QString())                         \
    X(custDispWelcome, setCustDispWelcome, "custDispWelcome", text, QString())                               \
    X(custDispLiveWeight, setCustDispLiveWeight, "custDispLiveWeight", bool, true)                           \
    X(backupDir, setBackupDir, "backupDir", text, QString())                                                 \
    X(importUndoPath, setImportUndoPath, "importUndoPath", text, QString())                                  \
    X(requireLogin, setRequireLogin, "requireLogin", bool, false)

// X(getter, setter, "key", kind, default, low, high): the setter keeps the value within low..high.
#define TAVLO_SETTINGS_CLAMPED(X)                                                                            \
    X(printDots, setPrintDots, "printDots", int, 0, 0, 832)                                                  \
    X(printMarginTop, setPrintMarginTop, "printMarginTop", real, 2.0, 0.0, 20.0)                             \
    X(printMarginR, setPrintMarginR, "printMarginR", real, 3.0, 0.0, 15.0)                                   \
    X(printMarginL, setPrintMarginL, "printMarginL", real, 3.0, 0.0, 15.0)                                   \
    X(printCutFeed, setPrintCutFeed, "printCutFeed", int, 5, 0, 12)                                          \
    X(a4Margin, setA4Margin, "a4Margin", real, 10.0, 3.0, 30.0)                                              \
    X(scaleDecimals, setScaleDecimals, "scaleDecimals", int, 3, 0, 4)                                        \
    X(scaleTimeoutMs, setScaleTimeoutMs, "scaleTimeoutMs", int, 1500, 200, 10000)                            \
    X(scaleStableReads, setScaleStableReads, "scaleStableReads", int, 2, 1, 10)                              \
    X(poleCols, setPoleCols, "poleCols", int, 20, 8, 40)

// X(getter, "key", kind, default): read here; written by a setter with its own rule, or by nothing
// in the program.
#define TAVLO_SETTINGS_READ(X)                                                                               \
    X(a4PrinterUrl, "a4PrinterUrl", text, QString())                                                         \
    X(a4PrinterName, "a4PrinterName", text, QString())                                                       \
    X(receiptPrinterUrl, "receiptPrinterUrl", text, QString())                                               \
    X(receiptPrinterName, "receiptPrinterName", text, QString())                                             \
    X(printerConn, "printerConn", text, QStringLiteral("bt"))                                                \
    X(printerMac, "printerMac", text, QString())                                                             \
    X(printerName, "printerName", text, QString())                                                           \
    X(printerUsbId, "printerUsbId", text, QString())                                                         \
    X(printerUsbName, "printerUsbName", text, QString())                                                     \
    X(printerUsbBaud, "printerUsbBaud", int, 9600)                                                           \
    X(backupFailedWhy, "backupFailedWhy", text, QString())                                                   \
    X(deleteUndoPath, "deleteUndoPath", text, QString())                                                     \
    X(deleteUndoKind, "deleteUndoKind", text, QString())                                                     \
    X(maintUndoPath, "maintUndoPath", text, QString())                                                       \
    X(deleteUndoOpen, "deleteUndoOpen", bool, false)                                                         \
    X(maintUndoOpen, "maintUndoOpen", bool, false)                                                           \
    X(userName, "userName", text, QString())                                                                 \
    X(paperWidth, "paperWidth", int, 58)                                                                     \
    X(drawerPin, "drawerPin", int, 0)                                                                        \
    X(custDispLines, "custDispLines", int, 153)                                                              \
    X(custDispTotals, "custDispTotals", int, 15)                                                             \
    X(samplesLoaded, "samplesLoaded", bool, false)                                                           \
    X(windowBounds, "windowBounds", text, QString())

// X(name, "key"): the keys (and, ending in "Of", the key prefixes) that only hand-written getters
// and setters use.
#define TAVLO_SETTINGS_SPECIAL(X)                                                                            \
    X(printCopies, "printCopies")                                                                            \
    X(invoiceTiles, "invoiceTiles")                                                                          \
    X(touchKeyboard, "touchKeyboard")                                                                        \
    X(installId, "installId")                                                                                \
    X(passwordHash, "passwordHash")                                                                          \
    X(adminHash, "adminHash")                                                                                \
    X(recoveryHash, "recoveryHash")                                                                          \
    X(backupOkAt, "backupOkAt")                                                                              \
    X(backupFailedAt, "backupFailedAt")                                                                      \
    X(deleteUndoAt, "deleteUndoAt")                                                                          \
    X(maintUndoAt, "maintUndoAt")                                                                            \
    X(maintUndoWhat, "maintUndoWhat")                                                                        \
    X(importUndoShop, "importUndoShop")                                                                      \
    X(importUndoCurrency, "importUndoCurrency")                                                              \
    X(lockedSections, "lockedSections")                                                                      \
    X(defaultCurrencyOf, "defCur.")                                                                          \
    X(lineDiscountOf, "lineDis.")                                                                            \
    X(discountPercentOf, "disPercent.")                                                                      \
    X(printColumnOf, "printCol.")                                                                            \
    X(printColumnWidthOf, "printColW.")                                                                      \
    X(foldOf, "fold.")                                                                                       \
    X(printHeaderOf, "printHeader")                                                                          \
    X(printFooterOf, "printFooter")

namespace tavlo::settings_kind {
// The C++ type of each kind.
using textValue = QString;
using boolValue = bool;
using intValue = int;
using idValue = qint64;
using realValue = double;
} // namespace tavlo::settings_kind
