/*
 * Defines the interface texts as an abstract class with one virtual getter per text, and the way a
 * locale leads to a concrete catalogue. The getters come from a macro list that takes another
 * macro as its argument, so the base class and the language classes can be generated from the same
 * names. `lookupL` returns the chosen language as a pointer to `L`, and callers read texts through
 * that base without knowing which language they hold. `LDelegate` has no state: it answers which
 * locales are supported and passes loading on to `lookupL`.
 */
#pragma once

#include "tavlo/core/app_error.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>

// The fixed texts of the catalogue, one getter each; both languages implement every one.
#define TAVLO_L_TEXT_GETTERS(X)                                                                              \
    X(a4MarginMm)                                                                                            \
    X(a4Printer)                                                                                             \
    X(about)                                                                                                 \
    X(aboutBy)                                                                                               \
    X(aboutUpgradeTitle)                                                                                     \
    X(adminPassword)                                                                                         \
    X(arabic)                                                                                                \
    X(askEachTime)                                                                                           \
    X(backup)                                                                                                \
    X(backupFolder)                                                                                          \
    X(backupFolderHint)                                                                                      \
    X(backupHint)                                                                                            \
    X(backupNow)                                                                                             \
    X(cashDrawer)                                                                                            \
    X(cashDrawerHint)                                                                                        \
    X(changePassword)                                                                                        \
    X(chooseFolder)                                                                                          \
    X(chooseLogo)                                                                                            \
    X(colDis)                                                                                                \
    X(colName)                                                                                               \
    X(colPrice)                                                                                              \
    X(colQty)                                                                                                \
    X(colTotal)                                                                                              \
    X(columnWidth)                                                                                           \
    X(colUnit)                                                                                               \
    X(currencies)                                                                                            \
    X(custDisplay)                                                                                           \
    X(cutFeed)                                                                                               \
    X(deleteTransactions)                                                                                    \
    X(deleteTransactionsSettingsHint)                                                                        \
    X(deliveryMethods)                                                                                       \
    X(diagnostics)                                                                                           \
    X(diagnosticsHint)                                                                                       \
    X(discountStartsAs)                                                                                      \
    X(discountValue)                                                                                         \
    X(downloadTemplate)                                                                                      \
    X(drawerNone)                                                                                            \
    X(drawerOnCashSale)                                                                                      \
    X(drawerPin)                                                                                             \
    X(drawerPrinter)                                                                                         \
    X(drawerSerial)                                                                                          \
    X(english)                                                                                               \
    X(errPartFailed)                                                                                         \
    X(expenses)                                                                                              \
    X(exportLog)                                                                                             \
    X(hwCheck)                                                                                               \
    X(hwCheckHint)                                                                                           \
    X(importFromCsv)                                                                                         \
    X(importItems)                                                                                           \
    X(importItemsHint)                                                                                       \
    X(invoiceStyle)                                                                                          \
    X(itemGroups)                                                                                            \
    X(language)                                                                                              \
    X(lineDiscounts)                                                                                         \
    X(lists)                                                                                                 \
    X(loadSampleData)                                                                                        \
    X(login)                                                                                                 \
    X(logo)                                                                                                  \
    X(maintenance)                                                                                           \
    X(marginLeft)                                                                                            \
    X(marginRight)                                                                                           \
    X(marginsHint)                                                                                           \
    X(marginTest)                                                                                            \
    X(marginTop)                                                                                             \
    X(mntSettingsHint)                                                                                       \
    X(none)                                                                                                  \
    X(olvaneData)                                                                                            \
    X(olvaneDataHint)                                                                                        \
    X(olvaneExport)                                                                                          \
    X(olvaneImport)                                                                                          \
    X(olvaneUndo)                                                                                            \
    X(openDrawer)                                                                                            \
    X(openingStock)                                                                                          \
    X(paperA4)                                                                                               \
    X(paperThermal)                                                                                          \
    X(paperWidth)                                                                                            \
    X(payMethods)                                                                                            \
    X(phone)                                                                                                 \
    X(poleDisplay)                                                                                           \
    X(pricesIncludeTax)                                                                                      \
    X(printColumns)                                                                                          \
    X(printCopies)                                                                                           \
    X(printCopiesHint)                                                                                       \
    X(printDesign)                                                                                           \
    X(printersHint)                                                                                          \
    X(printFooterHint)                                                                                       \
    X(printHeaderHint)                                                                                       \
    X(printMainEquivalent)                                                                                   \
    X(printNote)                                                                                             \
    X(printNoteHint)                                                                                         \
    X(printOneCopy)                                                                                          \
    X(printPreview)                                                                                          \
    X(printTwoCopies)                                                                                        \
    X(purchaseTaxRate)                                                                                       \
    X(receiptPrinter)                                                                                        \
    X(removeLogo)                                                                                            \
    X(repairData)                                                                                            \
    X(requireLogin)                                                                                          \
    X(restore)                                                                                               \
    X(saleTaxRate)                                                                                           \
    X(sampleData)                                                                                            \
    X(sampleDataHint)                                                                                        \
    X(scale)                                                                                                 \
    X(scaleDevice)                                                                                           \
    X(scaleDeviceHint)                                                                                       \
    X(scaleLabel)                                                                                            \
    X(scaleLabelHint)                                                                                        \
    X(scaleManual)                                                                                           \
    X(scaleManualHint)                                                                                       \
    X(scalePatterns)                                                                                         \
    X(selectPrinter)                                                                                         \
    X(settings)                                                                                              \
    X(shopName)                                                                                              \
    X(shortcuts)                                                                                             \
    X(shortcutsHint)                                                                                         \
    X(showRates)                                                                                             \
    X(showToday)                                                                                             \
    X(stores)                                                                                                \
    X(storesList)                                                                                            \
    X(styleNormal)                                                                                           \
    X(styleTouch)                                                                                            \
    X(tax)                                                                                                   \
    X(taxEnabled)                                                                                            \
    X(testPrint)                                                                                             \
    X(theme)                                                                                                 \
    X(thermalMargins)                                                                                        \
    X(touchKeyboard)                                                                                         \
    X(touchKeyboardAlways)                                                                                   \
    X(touchKeyboardAlwaysHint)                                                                               \
    X(touchKeyboardHint)                                                                                     \
    X(touchKeyboardOff)                                                                                      \
    X(touchKeyboardOffHint)                                                                                  \
    X(touchKeyboardOnTouch)                                                                                  \
    X(touchKeyboardOnTouchHint)                                                                              \
    X(touchKeyboardTest)                                                                                     \
    X(userName)                                                                                              \
    X(version)                                                                                               \
    X(windowsPrinters)                                                                                       \
    X(xcenter)

// What each language's catalogue declares for every getter.
#define TAVLO_L_GETTER_OVERRIDE(name) QString name() const override;

namespace tavlo {

// The catalogue of interface texts that live in one place, one implementation per language
// (`LAr`, `LEn`). It is also the language token that other text tables take to pick a side.
class L {
public:
    // The destructor must be virtual because `lookupL` hands out `LAr` and `LEn` objects as
    // `std::unique_ptr<L>`. They are destroyed through the base pointer, which would be undefined
    // behaviour without it.
    virtual ~L() = default;

    // "ar" or "en".
    const QString& localeCode() const { return _localeCode; }
    // The comparison is exact and case-sensitive, so a language class has to pass "en" itself to
    // the constructor. A code such as "en_US" or "EN" would answer false here and be taken for the
    // other language. With two catalogues, false means Arabic; a third language would make that
    // reading wrong wherever callers pick between two sides with this test.
    bool isEnglish() const { return _localeCode == QLatin1String("en"); }

    // Settings labels and hints. The hints read exactly as the short-text rows of the same
    // key, which find their long explanation by this text.
#define TAVLO_L_PURE_GETTER(name) virtual QString name() const = 0;
    // Each name in the list becomes one pure virtual getter: `X(about)` turns into `virtual
    // QString about() const = 0;`. The helper macro brings its own semicolon, which is why the
    // list has no separators. A name added to the list leaves a language class abstract until it
    // implements that getter, so creating it in `lookupL` stops compiling instead of showing a
    // blank text. A name removed from the list makes a leftover `override` fail in the same way.
    // The helper is undefined right after use, while the list stays defined for the language
    // classes.
    TAVLO_L_TEXT_GETTERS(TAVLO_L_PURE_GETTER)
#undef TAVLO_L_PURE_GETTER

    // "Allow line discount on " and the document name.
    virtual QString lineDiscountFor(const QString& documentName) const = 0;
    // Label of the header line `line` (counted from 1).
    virtual QString printHeaderLine(int line) const = 0;
    // Label of the footer line `line` (counted from 1).
    virtual QString printFooterLine(int line) const = 0;
    // The count of today's invoices in the plural form of the language.
    virtual QString todayInvoices(int count) const = 0;

protected:
    // Protected, as a catalogue is only built as the base part of a language class. The code is
    // taken by value and moved into the member, so a temporary string is not copied. Nothing is
    // checked here: the language class must pass exactly "ar" or "en", since `isEnglish()` and
    // users of `localeCode()` rely on that spelling.
    explicit L(QString localeCode)
        : _localeCode(std::move(localeCode))
    {
    }

private:
    // Set once by the constructor, with no setter, so switching the language means getting another
    // catalogue from `lookupL` rather than changing this one. `localeCode()` returns a reference
    // to this member; a caller that needs the code after the catalogue is destroyed must copy the
    // string. Being private, it is read through that getter by the language classes too.
    QString _localeCode;
};

// Raised by `lookupL` for a language other than Arabic or English.
class UnsupportedLocaleError : public AppError {
public:
    // `locale` is the name to show in the message, not the reduced language code: looking up
    // "fr_FR" reports "fr_FR", not "fr". The message is in English whatever the interface
    // language, because no catalogue was found to translate it. A handler for `AppError` catches
    // this error too.
    explicit UnsupportedLocaleError(const QString& locale);
};

// The catalogue of a locale: only its language counts ("ar_SA" is Arabic). Any language other
// than "ar" or "en" raises UnsupportedLocaleError.
std::unique_ptr<L> lookupL(const QLocale& locale);
// Takes the name as text. The language part ends at the first "_", "-", "." or "@" and is lowered
// in case, so "EN-us" gives the English catalogue. The remaining part must match in full: "ara" or
// an empty name raises the error. The result is not null, since the call either returns a
// catalogue or throws. Each call builds a new object that belongs to the caller, so two calls for
// the same language give two separate catalogues.
std::unique_ptr<L> lookupL(const QString& localeName);

// How the application picks a catalogue for its locale: the supported languages in order (the
// first is the fallback) and whether a locale is one of them.
class LDelegate {
public:
    // The order carries meaning, so a new code must not go in front unless it is to become the
    // fallback. Codes have to be in lower case, because `isSupported` looks up a lowered code with
    // a case-sensitive search. Adding a code here is not enough: without a matching branch in the
    // lookup, `isSupported` would answer true and `lookupL` would still throw. The list is built
    // anew on each call, so changing a returned copy affects nobody else.
    static QStringList supportedLocales() { return { QStringLiteral("ar"), QStringLiteral("en") }; }
    // Country and script play no part: "ar_EG" and "ar_SA" are both supported, "fr_FR" is not. The
    // C locale and a locale of any language count as unsupported. With the present list, false is
    // the answer for just those locales where `lookupL` would throw, so a caller can ask here
    // first and avoid the exception.
    static bool isSupported(const QLocale& locale);
    // The same test for a name as text, cut in the same way as for `lookupL`: "ar.UTF-8" is
    // supported. The name is not trimmed, so " ar" with a leading space is refused, as are an
    // empty name and "C".
    static bool isSupported(const QString& localeName);
    // Does not fall back on its own: an unsupported locale raises UnsupportedLocaleError from here
    // too. A caller that wants the fallback checks `isSupported` first and then loads the first
    // entry of `supportedLocales()`. The caller owns the returned catalogue and must keep it alive
    // while references to it are in use.
    static std::unique_ptr<L> load(const QLocale& locale) { return lookupL(locale); }
    // A catalogue's language is fixed when it is built, so there is nothing to refresh for an
    // unchanged locale. A change of language goes through `load` with the new locale instead.
    static bool shouldReload() { return false; }
};

} // namespace tavlo
