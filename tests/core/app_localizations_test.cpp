/*
 * Checks how a locale leads to the Arabic or the English catalogue, and what texts the two
 * catalogues then give. The LookupL tests go through lookupL and LDelegate, by name and by
 * QLocale, and expect an exception where the language is neither of the two. The Catalogue tests
 * construct LAr and LEn directly, so they don't depend on the lookup. Pointers to members of the
 * base class L let one table row call the same getter on both languages. The tests share only
 * constant data, so they can run in any order.
 */
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace tavlo {
namespace {

using Getter = QString (L::*)() const;

// Pairs a getter with its name, because a member pointer can't be printed in a failure message.
// The name also selects the exceptions in EachLanguageSpeaksInItsOwnScript, so it must be spelled
// exactly like the getter. A getter without a row in the table still compiles but isn't reached by
// that loop.
struct Member {
    const char* name;
    Getter get;
};

// Every text getter of the catalogue.
const Member allGetters[] = { { "a4MarginMm", &L::a4MarginMm }, { "a4Printer", &L::a4Printer },
    { "about", &L::about }, { "aboutBy", &L::aboutBy }, { "aboutUpgradeTitle", &L::aboutUpgradeTitle },
    { "adminPassword", &L::adminPassword }, { "arabic", &L::arabic }, { "askEachTime", &L::askEachTime },
    { "backup", &L::backup }, { "backupFolder", &L::backupFolder },
    { "backupFolderHint", &L::backupFolderHint }, { "backupHint", &L::backupHint },
    { "backupNow", &L::backupNow }, { "cashDrawer", &L::cashDrawer },
    { "cashDrawerHint", &L::cashDrawerHint }, { "changePassword", &L::changePassword },
    { "chooseFolder", &L::chooseFolder }, { "chooseLogo", &L::chooseLogo }, { "colDis", &L::colDis },
    { "colName", &L::colName }, { "colPrice", &L::colPrice }, { "colQty", &L::colQty },
    { "colTotal", &L::colTotal }, { "columnWidth", &L::columnWidth }, { "colUnit", &L::colUnit },
    { "currencies", &L::currencies }, { "custDisplay", &L::custDisplay }, { "cutFeed", &L::cutFeed },
    { "deleteTransactions", &L::deleteTransactions },
    { "deleteTransactionsSettingsHint", &L::deleteTransactionsSettingsHint },
    { "deliveryMethods", &L::deliveryMethods }, { "diagnostics", &L::diagnostics },
    { "diagnosticsHint", &L::diagnosticsHint }, { "discountStartsAs", &L::discountStartsAs },
    { "discountValue", &L::discountValue }, { "downloadTemplate", &L::downloadTemplate },
    { "drawerNone", &L::drawerNone }, { "drawerOnCashSale", &L::drawerOnCashSale },
    { "drawerPin", &L::drawerPin }, { "drawerPrinter", &L::drawerPrinter },
    { "drawerSerial", &L::drawerSerial }, { "english", &L::english }, { "errPartFailed", &L::errPartFailed },
    { "expenses", &L::expenses }, { "exportLog", &L::exportLog }, { "hwCheck", &L::hwCheck },
    { "hwCheckHint", &L::hwCheckHint }, { "importFromCsv", &L::importFromCsv },
    { "importItems", &L::importItems }, { "importItemsHint", &L::importItemsHint },
    { "invoiceStyle", &L::invoiceStyle }, { "itemGroups", &L::itemGroups }, { "language", &L::language },
    { "lineDiscounts", &L::lineDiscounts }, { "lists", &L::lists }, { "loadSampleData", &L::loadSampleData },
    { "login", &L::login }, { "logo", &L::logo }, { "maintenance", &L::maintenance },
    { "marginLeft", &L::marginLeft }, { "marginRight", &L::marginRight }, { "marginsHint", &L::marginsHint },
    { "marginTest", &L::marginTest }, { "marginTop", &L::marginTop },
    { "mntSettingsHint", &L::mntSettingsHint }, { "none", &L::none }, { "olvaneData", &L::olvaneData },
    { "olvaneDataHint", &L::olvaneDataHint }, { "olvaneExport", &L::olvaneExport },
    { "olvaneImport", &L::olvaneImport }, { "olvaneUndo", &L::olvaneUndo }, { "openDrawer", &L::openDrawer },
    { "openingStock", &L::openingStock }, { "paperA4", &L::paperA4 }, { "paperThermal", &L::paperThermal },
    { "paperWidth", &L::paperWidth }, { "payMethods", &L::payMethods }, { "phone", &L::phone },
    { "poleDisplay", &L::poleDisplay }, { "pricesIncludeTax", &L::pricesIncludeTax },
    { "printColumns", &L::printColumns }, { "printCopies", &L::printCopies },
    { "printCopiesHint", &L::printCopiesHint }, { "printDesign", &L::printDesign },
    { "printersHint", &L::printersHint }, { "printFooterHint", &L::printFooterHint },
    { "printHeaderHint", &L::printHeaderHint }, { "printMainEquivalent", &L::printMainEquivalent },
    { "printNote", &L::printNote }, { "printNoteHint", &L::printNoteHint },
    { "printOneCopy", &L::printOneCopy }, { "printPreview", &L::printPreview },
    { "printTwoCopies", &L::printTwoCopies }, { "purchaseTaxRate", &L::purchaseTaxRate },
    { "receiptPrinter", &L::receiptPrinter }, { "removeLogo", &L::removeLogo },
    { "repairData", &L::repairData }, { "requireLogin", &L::requireLogin }, { "restore", &L::restore },
    { "saleTaxRate", &L::saleTaxRate }, { "sampleData", &L::sampleData },
    { "sampleDataHint", &L::sampleDataHint }, { "scale", &L::scale }, { "scaleDevice", &L::scaleDevice },
    { "scaleDeviceHint", &L::scaleDeviceHint }, { "scaleLabel", &L::scaleLabel },
    { "scaleLabelHint", &L::scaleLabelHint }, { "scaleManual", &L::scaleManual },
    { "scaleManualHint", &L::scaleManualHint }, { "scalePatterns", &L::scalePatterns },
    { "selectPrinter", &L::selectPrinter }, { "settings", &L::settings }, { "shopName", &L::shopName },
    { "shortcuts", &L::shortcuts }, { "shortcutsHint", &L::shortcutsHint }, { "showRates", &L::showRates },
    { "showToday", &L::showToday }, { "stores", &L::stores }, { "storesList", &L::storesList },
    { "styleNormal", &L::styleNormal }, { "styleTouch", &L::styleTouch }, { "tax", &L::tax },
    { "taxEnabled", &L::taxEnabled }, { "testPrint", &L::testPrint }, { "theme", &L::theme },
    { "thermalMargins", &L::thermalMargins }, { "touchKeyboard", &L::touchKeyboard },
    { "touchKeyboardAlways", &L::touchKeyboardAlways },
    { "touchKeyboardAlwaysHint", &L::touchKeyboardAlwaysHint },
    { "touchKeyboardHint", &L::touchKeyboardHint }, { "touchKeyboardOff", &L::touchKeyboardOff },
    { "touchKeyboardOffHint", &L::touchKeyboardOffHint },
    { "touchKeyboardOnTouch", &L::touchKeyboardOnTouch },
    { "touchKeyboardOnTouchHint", &L::touchKeyboardOnTouchHint },
    { "touchKeyboardTest", &L::touchKeyboardTest }, { "userName", &L::userName }, { "version", &L::version },
    { "windowsPrinters", &L::windowsPrinters }, { "xcenter", &L::xcenter } };

// One letter from U+0621 to U+064A is enough, so a mixed text such as "المركز العام (XCenter)"
// counts as Arabic. Arabic punctuation such as U+061B, the vowel marks from U+064B on and the
// Arabic-Indic digits lie outside the range, so a text made only of those gives false.
bool hasArabicLetter(const QString& text)
{
    return std::any_of(
        text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0621 && c.unicode() <= 0x064A; });
}

// Region, encoding suffix and letter case must not change the result, and both "_" and "-" end the
// language part: "ar_SA.UTF-8" and "ar-EG" both give "ar".
TEST(LookupL, OnlyTheLanguageOfTheLocaleCounts)
{
    const struct {
        const char* name;
        const char* code;
    } cases[] = {
        { "ar", "ar" },
        { "en", "en" },
        { "ar_SA", "ar" },
        { "ar-EG", "ar" },
        { "en_US", "en" },
        { "EN", "en" },
        { "ar_SA.UTF-8", "ar" },
    };
    for (const auto& c : cases) {
        const auto l = lookupL(QString::fromLatin1(c.name));
        // This has to be an ASSERT: the next lines dereference the pointer, and an EXPECT would
        // carry on with a null one.
        ASSERT_TRUE(l) << c.name;
        EXPECT_EQ(l->localeCode(), QString::fromLatin1(c.code)) << c.name;
        // The QByteArray makes this a comparison of text; comparing two plain char pointers would
        // compare addresses.
        EXPECT_EQ(l->isEnglish(), QByteArray(c.code) == "en") << c.name;
    }
    // The QLocale overload is checked by concrete class: dynamic_cast gives null if the object is
    // of another one. The returned smart pointer lives until the end of the statement, so the raw
    // pointer is valid during the cast.
    EXPECT_NE(dynamic_cast<LAr*>(lookupL(QLocale(QLocale::Arabic, QLocale::SaudiArabia)).get()), nullptr);
    EXPECT_NE(dynamic_cast<LEn*>(lookupL(QLocale(QLocale::English, QLocale::UnitedKingdom)).get()), nullptr);
}

// There is no fallback language. "arabic" begins with "ar", and "e" is the beginning of "en", so
// the two show that the language part must match as a whole and not by prefix.
TEST(LookupL, OtherLanguagesRaise)
{
    for (const char* name : { "fr", "fr_FR", "", "C", "arabic", "e" })
        EXPECT_THROW(lookupL(QString::fromLatin1(name)), UnsupportedLocaleError) << name;
    EXPECT_THROW(lookupL(QLocale(QLocale::French, QLocale::France)), UnsupportedLocaleError);
    // Qt's C locale has a language value of its own, distinct from English, so it is refused too.
    EXPECT_THROW(lookupL(QLocale::c()), UnsupportedLocaleError);
    // That "fr" throws is already checked above; this block catches the exception only to read its
    // message.
    try {
        lookupL(QStringLiteral("fr"));
    } catch (const UnsupportedLocaleError& e) {
        // The quotation marks belong to the searched text, so the message must quote the refused
        // name; the letters "fr" inside some other word wouldn't do.
        EXPECT_TRUE(e.message().contains(QLatin1String("\"fr\""))) << e.message().toStdString();
    }
}

// Where lookupL throws for French, isSupported answers false, so a caller can ask before loading.
TEST(LookupL, DelegateSupportsArabicThenEnglish)
{
    // List equality includes the order, so swapping the two languages fails here.
    EXPECT_EQ(LDelegate::supportedLocales(), QStringList({ QStringLiteral("ar"), QStringLiteral("en") }));
    EXPECT_TRUE(LDelegate::isSupported(QLocale(QLocale::Arabic, QLocale::Egypt)));
    EXPECT_TRUE(LDelegate::isSupported(QStringLiteral("en_GB")));
    EXPECT_FALSE(LDelegate::isSupported(QLocale(QLocale::French)));
    EXPECT_FALSE(LDelegate::isSupported(QStringLiteral("fr")));
    EXPECT_FALSE(LDelegate::shouldReload());
    EXPECT_TRUE(LDelegate::load(QLocale(QLocale::English))->isEnglish());
}

// Catches a text left empty or put in the wrong catalogue: each Arabic text needs at least one
// Arabic letter, and an English text may have none. The exact wording isn't compared, apart from
// the two language names at the end.
TEST(Catalogue, EachLanguageSpeaksInItsOwnScript)
{
    const LAr ar;
    const LEn en;
    for (const Member& m : allGetters) {
        // The parentheses are needed because a call binds tighter than the member pointer
        // operator.
        const QString a = (ar.*m.get)();
        const QString e = (en.*m.get)();
        EXPECT_FALSE(a.isEmpty()) << m.name;
        EXPECT_FALSE(e.isEmpty()) << m.name;
        const QByteArray name(m.name);
        // The language menu names each language in its own script; "A4 (PDF)" is the same.
        if (name == "arabic" || name == "english" || name == "paperA4") {
            EXPECT_EQ(a, e) << m.name;
            // The script checks must be skipped here, since a text that is equal in both languages
            // fails one of them: "العربية" has Arabic letters in the English catalogue, and
            // "English" has none in the Arabic one.
            continue;
        }
        EXPECT_TRUE(hasArabicLetter(a)) << m.name << ": " << a.toStdString();
        EXPECT_FALSE(hasArabicLetter(e)) << m.name << ": " << e.toStdString();
    }
    // The loop has shown that both catalogues agree on these names, so checking one catalogue for
    // each name fixes the text in both.
    EXPECT_EQ(ar.arabic(), QStringLiteral("العربية"));
    EXPECT_EQ(en.english(), QStringLiteral("English"));
}

// Compares whole texts, so any change of wording or punctuation must be made here as well. The
// getters none and drawerNone are both "None" in English but differ in Arabic, so one can't stand
// in for the other.
TEST(Catalogue, TextsSharedWithOtherTablesStandAsGiven)
{
    const LAr ar;
    const LEn en;
    const struct {
        Getter get;
        const char16_t* en;
        const char16_t* ar;
    } cases[] = {
        { &L::none, u"None", u"لا شيء" },
        { &L::drawerNone, u"None", u"بدون" },
        { &L::colName, u"Item", u"المادة" },
        { &L::colDis, u"Discount", u"الحسم" },
        { &L::lineDiscounts, u"Discounts", u"الخصومات" },
        { &L::marginsHint, u"Nothing prints in the margins; try «Margin test»",
            u"لا يُطبع شيء في الهوامش؛ جرّب «اختبار الهوامش»" },
        { &L::scaleManualHint, u"The cashier types the weight from the scale",
            u"الكاشير يقرأ الميزان ويكتب الوزن." },
        { &L::touchKeyboardOffHint, u"The app never opens the Windows keyboard.",
            u"لا يُظهر البرنامج كيبورد الويندوز أبداً." },
        { &L::shortcutsHint,
            u"Ctrl+S save · Ctrl+P save and print · Ctrl+N new ticket · F2 barcode field · F11 full screen",
            u"Ctrl+S حفظ · Ctrl+P حفظ وطباعة · Ctrl+N فاتورة جديدة · F2 حقل الباركود · F11 ملء الشاشة" },
        { &L::xcenter, u"Attributes (XCenter)", u"المركز العام (XCenter)" },
        { &L::repairData, u"Repair data", u"إصلاح البيانات" },
    };
    for (const auto& c : cases) {
        // Here en is the catalogue and c.en the expected text. Called without a length, fromUtf16
        // reads up to the terminating zero of the literal.
        EXPECT_EQ((en.*c.get)(), QString::fromUtf16(c.en));
        EXPECT_EQ((ar.*c.get)(), QString::fromUtf16(c.ar));
    }
}

// The argument follows the text after a single space, with no colon or quotation marks. The Arabic
// text keeps the digits 0 to 9, as "12" shows, and a name passed in appears unchanged, so the
// caller gives it in the catalogue's language.
TEST(Catalogue, MethodsJoinTheirArgumentWithoutPunctuation)
{
    const LAr ar;
    const LEn en;
    EXPECT_EQ(en.printHeaderLine(1), QStringLiteral("Header line 1"));
    EXPECT_EQ(ar.printHeaderLine(1), QStringLiteral("سطر الترويسة 1"));
    EXPECT_EQ(en.printFooterLine(12), QStringLiteral("Footer line 12"));
    EXPECT_EQ(ar.printFooterLine(12), QStringLiteral("سطر التذييل 12"));
    EXPECT_EQ(en.lineDiscountFor(QStringLiteral("Sale")), QStringLiteral("Allow line discount on Sale"));
    EXPECT_EQ(
        ar.lineDiscountFor(QStringLiteral("المبيعات")), QStringLiteral("السماح بخصم السطر في المبيعات"));
}

// English has its own wording for 0 and 1 only. Arabic has it for 0, 1 and 2, without a digit, and
// from 3 on the last two digits decide: 3 to 10 take "فواتير", the rest "فاتورة". So 103 and 1005,
// ending in 03 and 05, go with 3, while 111 goes with 11. 101 and 102 keep their number and don't
// fall back to the special wordings of 1 and 2. The 1005 case also shows that no thousands
// separator is added.
TEST(Catalogue, TodayInvoicesFollowsEachLanguagesPluralRules)
{
    const LAr ar;
    const LEn en;
    const struct {
        int count;
        const char16_t* en;
        const char16_t* ar;
    } cases[] = {
        { 0, u"No invoices", u"لا فواتير" },
        { 1, u"1 invoice", u"فاتورة واحدة" },
        { 2, u"2 invoices", u"فاتورتان" },
        { 3, u"3 invoices", u"3 فواتير" },
        { 10, u"10 invoices", u"10 فواتير" },
        { 11, u"11 invoices", u"11 فاتورة" },
        { 99, u"99 invoices", u"99 فاتورة" },
        { 100, u"100 invoices", u"100 فاتورة" },
        { 101, u"101 invoices", u"101 فاتورة" },
        { 102, u"102 invoices", u"102 فاتورة" },
        { 103, u"103 invoices", u"103 فواتير" },
        { 111, u"111 invoices", u"111 فاتورة" },
        { 1005, u"1005 invoices", u"1005 فواتير" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(en.todayInvoices(c.count), QString::fromUtf16(c.en)) << c.count;
        EXPECT_EQ(ar.todayInvoices(c.count), QString::fromUtf16(c.ar)) << c.count;
    }
}

} // namespace
} // namespace tavlo
