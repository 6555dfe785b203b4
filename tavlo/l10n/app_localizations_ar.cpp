/*
 * Supplies the Arabic wording of the interface, mostly as fixed strings compiled into the program.
 * Longer hints are handed on to shared UiTexts entries, which receive this object as their
 * argument. A few methods build their text at run time from a document name, a line number or an
 * invoice count. No method here reads or changes a field, so calls may come in any order and the
 * same arguments follow the same path.
 */
#include "tavlo/l10n/app_localizations_ar.h"

#include "tavlo/core/ui_texts.h"

#include <cstdlib>

namespace tavlo {

// QStringLiteral turns the text into UTF-16 data at compile time, so its argument has to be a
// literal and not a variable. The compiler must read this source in the encoding it was saved in,
// or the Arabic letters come out garbled. The unit is part of the label, so a number shown beside
// it is read as millimetres.
QString LAr::a4MarginMm() const
{
    return QStringLiteral("هامش A4 (مم)");
}
QString LAr::a4Printer() const
{
    return QStringLiteral("طابعة A4");
}
QString LAr::about() const
{
    return QStringLiteral("حول");
}
QString LAr::aboutBy() const
{
    return QStringLiteral("QUV Tavlo من أولفان قوف");
}
QString LAr::aboutUpgradeTitle() const
{
    return QStringLiteral("عندما يكبر المحل");
}
QString LAr::adminPassword() const
{
    return QStringLiteral("كلمة مرور المدير");
}
// The language is named in its own script, and the English class returns the same text. A user who
// cannot read the current language can therefore still recognise this choice; translating it per
// language would lose that.
QString LAr::arabic() const
{
    return QStringLiteral("العربية");
}
QString LAr::askEachTime() const
{
    return QStringLiteral("اسأل كل مرة (نافذة الطباعة)");
}
QString LAr::backup() const
{
    return QStringLiteral("النسخ الاحتياطي");
}
QString LAr::backupFolder() const
{
    return QStringLiteral("مجلد النسخ الاحتياطي التلقائي");
}
// The wording lives in the UiTexts entry of the same name, so a change to the hint is made there
// and not here. The entry is given this object and may call its other labels, but calling this
// same method back would recurse without end.
QString LAr::backupFolderHint() const
{
    return UiTexts::backupFolderHint.of(*this);
}
// One of the few hints held here as a literal. Changing it affects Arabic alone, and the English
// wording has to be edited separately to stay in step.
QString LAr::backupHint() const
{
    return QStringLiteral("احتفظ بنسخة خارج هذا الهاتف");
}
QString LAr::backupNow() const
{
    return QStringLiteral("نسخ احتياطي الآن");
}
QString LAr::cashDrawer() const
{
    return QStringLiteral("درج النقد");
}
QString LAr::cashDrawerHint() const
{
    return UiTexts::cashDrawerHint.of(*this);
}
QString LAr::changePassword() const
{
    return QStringLiteral("تغيير كلمة السر");
}
QString LAr::chooseFolder() const
{
    return QStringLiteral("اختر مجلداً");
}
QString LAr::chooseLogo() const
{
    return QStringLiteral("اختيار الشعار");
}
// The column heading uses a different Arabic word for discount than lineDiscounts() and
// lineDiscountFor() do. A search for one term will not find the other when the wording is changed.
QString LAr::colDis() const
{
    return QStringLiteral("الحسم");
}
QString LAr::colName() const
{
    return QStringLiteral("المادة");
}
QString LAr::colPrice() const
{
    return QStringLiteral("السعر");
}
QString LAr::colQty() const
{
    return QStringLiteral("الكمية");
}
QString LAr::colTotal() const
{
    return QStringLiteral("الإجمالي");
}
QString LAr::columnWidth() const
{
    return QStringLiteral("العرض");
}
QString LAr::colUnit() const
{
    return QStringLiteral("الوحدة");
}
QString LAr::currencies() const
{
    return QStringLiteral("دليل العملات");
}
QString LAr::custDisplay() const
{
    return QStringLiteral("شاشة الزبون");
}
// The label counts lines of paper feed, unlike the margin labels, which are in millimetres. A
// value converted to another unit would need a new label in both languages.
QString LAr::cutFeed() const
{
    return QStringLiteral("التغذية قبل القص (أسطر)");
}
QString LAr::deleteTransactions() const
{
    return QStringLiteral("إلغاء الحركات");
}
QString LAr::deleteTransactionsSettingsHint() const
{
    return UiTexts::deleteTransactionsSettingsHint.of(*this);
}
QString LAr::deliveryMethods() const
{
    return QStringLiteral("وسائط التوصيل");
}
QString LAr::diagnostics() const
{
    return QStringLiteral("التشخيص");
}
QString LAr::diagnosticsHint() const
{
    return UiTexts::diagnosticsHint.of(*this);
}
// The text ends in its own colon because a choice such as discountValue() is meant to complete it.
// A caller that adds punctuation would show it twice.
QString LAr::discountStartsAs() const
{
    return QStringLiteral("في كل مستند جديد، يبدأ الخصم بـ:");
}
QString LAr::discountValue() const
{
    return QStringLiteral("قيمة");
}
QString LAr::downloadTemplate() const
{
    return QStringLiteral("ملف نموذج");
}
// This differs from none() in Arabic, although the English class returns the same word for both.
// Merging the two methods because they look alike in English would change the Arabic text of one
// of them.
QString LAr::drawerNone() const
{
    return QStringLiteral("بدون");
}
QString LAr::drawerOnCashSale() const
{
    return QStringLiteral("فتح بعد البيع النقدي");
}
QString LAr::drawerPin() const
{
    return QStringLiteral("رِجل النبضة");
}
// A phrase that starts with "on", like drawerSerial(), so it reads as an answer to cashDrawer()
// and makes little sense as a standalone title.
QString LAr::drawerPrinter() const
{
    return QStringLiteral("على طابعة الإيصالات");
}
QString LAr::drawerSerial() const
{
    return QStringLiteral("على منفذ COM");
}
// Left in Latin script for the same reason that arabic() keeps Arabic script: readers of English
// must be able to find it while the interface is in Arabic.
QString LAr::english() const
{
    return QStringLiteral("English");
}
QString LAr::errPartFailed() const
{
    return QStringLiteral("تعذّر عرض هذا الجزء");
}
QString LAr::expenses() const
{
    return QStringLiteral("المصاريف");
}
QString LAr::exportLog() const
{
    return QStringLiteral("تصدير السجل");
}
QString LAr::hwCheck() const
{
    return QStringLiteral("فحص الأجهزة");
}
QString LAr::hwCheckHint() const
{
    return UiTexts::hwCheckHint.of(*this);
}
// The wording offers Excel as well as CSV, although the method name mentions CSV alone. Check the
// text, not the name, when the accepted formats change.
QString LAr::importFromCsv() const
{
    return QStringLiteral("استيراد من Excel أو CSV");
}
QString LAr::importItems() const
{
    return QStringLiteral("استيراد المواد");
}
QString LAr::importItemsHint() const
{
    return UiTexts::importItemsHint.of(*this);
}
QString LAr::invoiceStyle() const
{
    return QStringLiteral("شاشة فاتورة المبيع");
}
QString LAr::itemGroups() const
{
    return QStringLiteral("مجموعات المواد");
}
QString LAr::language() const
{
    return QStringLiteral("اللغة");
}
QString LAr::lineDiscounts() const
{
    return QStringLiteral("الخصومات");
}
QString LAr::lists() const
{
    return QStringLiteral("الدلائل");
}
QString LAr::loadSampleData() const
{
    return QStringLiteral("تحميل البيانات التجريبية");
}
QString LAr::login() const
{
    return QStringLiteral("تسجيل الدخول");
}
QString LAr::logo() const
{
    return QStringLiteral("الشعار");
}
QString LAr::maintenance() const
{
    return QStringLiteral("الصيانة");
}
QString LAr::marginLeft() const
{
    return QStringLiteral("اليسار (مم)");
}
QString LAr::marginRight() const
{
    return QStringLiteral("اليمين (مم)");
}
QString LAr::marginsHint() const
{
    return UiTexts::marginsHint.of(*this);
}
QString LAr::marginTest() const
{
    return QStringLiteral("اختبار الهوامش");
}
QString LAr::marginTop() const
{
    return QStringLiteral("الأعلى (مم)");
}
QString LAr::mntSettingsHint() const
{
    return UiTexts::mntSettingsHint.of(*this);
}
QString LAr::none() const
{
    return QStringLiteral("لا شيء");
}
QString LAr::olvaneData() const
{
    return QStringLiteral("بيانات Olvane");
}
QString LAr::olvaneDataHint() const
{
    return UiTexts::olvaneDataHint.of(*this);
}
QString LAr::olvaneExport() const
{
    return QStringLiteral("تصدير بيانات تافلو");
}
QString LAr::olvaneImport() const
{
    return QStringLiteral("استيراد من Olvane");
}
QString LAr::olvaneUndo() const
{
    return QStringLiteral("تراجع عن آخر استيراد");
}
QString LAr::openDrawer() const
{
    return QStringLiteral("فتح الدرج");
}
QString LAr::openingStock() const
{
    return QStringLiteral("بضاعة أول المدة");
}
QString LAr::paperA4() const
{
    return QStringLiteral("A4 (PDF)");
}
QString LAr::paperThermal() const
{
    return QStringLiteral("ورق الإيصالات");
}
QString LAr::paperWidth() const
{
    return QStringLiteral("عرض الورق");
}
QString LAr::payMethods() const
{
    return QStringLiteral("وسائط الدفع");
}
QString LAr::phone() const
{
    return QStringLiteral("الهاتف");
}
QString LAr::poleDisplay() const
{
    return QStringLiteral("شاشة العمود (سطران أو LED بثمانية أرقام)");
}
QString LAr::pricesIncludeTax() const
{
    return QStringLiteral("الأسعار شاملة الضريبة");
}
QString LAr::printColumns() const
{
    return QStringLiteral("الأعمدة");
}
QString LAr::printCopies() const
{
    return QStringLiteral("عدد النسخ");
}
QString LAr::printCopiesHint() const
{
    return UiTexts::printCopiesHint.of(*this);
}
QString LAr::printDesign() const
{
    return QStringLiteral("تصميم الطباعة");
}
QString LAr::printersHint() const
{
    return UiTexts::printersHint.of(*this);
}
QString LAr::printFooterHint() const
{
    return UiTexts::printFooterHint.of(*this);
}
QString LAr::printHeaderHint() const
{
    return UiTexts::printHeaderHint.of(*this);
}
QString LAr::printMainEquivalent() const
{
    return QStringLiteral("طباعة القيمة بالعملة الرئيسية تحت الصافي");
}
QString LAr::printNote() const
{
    return QStringLiteral("طباعة البيان مع الفاتورة");
}
QString LAr::printNoteHint() const
{
    return UiTexts::printNoteHint.of(*this);
}
QString LAr::printOneCopy() const
{
    return QStringLiteral("طباعة نسخة واحدة");
}
QString LAr::printPreview() const
{
    return QStringLiteral("معاينة");
}
// Arabic expresses two copies with a dual noun and no digit. That is why one and two copies have
// separate complete labels; putting a number in front of a single noun would not give this form.
QString LAr::printTwoCopies() const
{
    return QStringLiteral("طباعة نسختين");
}
QString LAr::purchaseTaxRate() const
{
    return QStringLiteral("نسبة ضريبة الشراء %");
}
QString LAr::receiptPrinter() const
{
    return QStringLiteral("طابعة الإيصالات");
}
QString LAr::removeLogo() const
{
    return QStringLiteral("إزالة الشعار");
}
QString LAr::repairData() const
{
    return QStringLiteral("إصلاح البيانات");
}
QString LAr::requireLogin() const
{
    return QStringLiteral("طلب كلمة السر عند التشغيل");
}
QString LAr::restore() const
{
    return QStringLiteral("استعادة من ملف");
}
// The percent sign belongs to the label, so the value beside it is read as a percentage: 15 means
// fifteen percent, while a fraction such as 0.15 would be misread.
QString LAr::saleTaxRate() const
{
    return QStringLiteral("نسبة ضريبة البيع %");
}
QString LAr::sampleData() const
{
    return QStringLiteral("بيانات تجريبية");
}
QString LAr::sampleDataHint() const
{
    return UiTexts::sampleDataHint.of(*this);
}
QString LAr::scale() const
{
    return QStringLiteral("الميزان");
}
QString LAr::scaleDevice() const
{
    return QStringLiteral("ميزان متصل");
}
QString LAr::scaleDeviceHint() const
{
    return UiTexts::scaleDeviceHint.of(*this);
}
QString LAr::scaleLabel() const
{
    return QStringLiteral("ملصق باركود");
}
QString LAr::scaleLabelHint() const
{
    return UiTexts::scaleLabelHint.of(*this);
}
QString LAr::scaleManual() const
{
    return QStringLiteral("يدوي");
}
QString LAr::scaleManualHint() const
{
    return QStringLiteral("الكاشير يقرأ الميزان ويكتب الوزن.");
}
QString LAr::scalePatterns() const
{
    return QStringLiteral("أنماط باركود الملصق");
}
QString LAr::selectPrinter() const
{
    return QStringLiteral("اختر الطابعة");
}
QString LAr::settings() const
{
    return QStringLiteral("الإعدادات");
}
QString LAr::shopName() const
{
    return QStringLiteral("اسم المحل");
}
QString LAr::shortcuts() const
{
    return QStringLiteral("لوحة المفاتيح");
}
// Key names stay in Latin letters and each stands before its action in the string. This is display
// text with no link to the key bindings, so a changed shortcut must be edited here and in the
// English class as well.
QString LAr::shortcutsHint() const
{
    return QStringLiteral(
        "Ctrl+S حفظ · Ctrl+P حفظ وطباعة · Ctrl+N فاتورة جديدة · F2 حقل الباركود · F11 ملء الشاشة");
}
QString LAr::showRates() const
{
    return QStringLiteral("إظهار سعر الصرف");
}
QString LAr::showToday() const
{
    return QStringLiteral("إظهار بطاقة اليوم");
}
QString LAr::stores() const
{
    return QStringLiteral("المستودعات");
}
QString LAr::storesList() const
{
    return QStringLiteral("دليل المستودعات");
}
// The adjective is feminine to agree with the Arabic word for screen in invoiceStyle(). Reusing it
// beside a masculine noun would be a grammar mistake that the English text does not reveal.
QString LAr::styleNormal() const
{
    return QStringLiteral("عادية");
}
QString LAr::styleTouch() const
{
    return QStringLiteral("لمس");
}
QString LAr::tax() const
{
    return QStringLiteral("الضريبة");
}
QString LAr::taxEnabled() const
{
    return QStringLiteral("تفعيل الضريبة");
}
QString LAr::testPrint() const
{
    return QStringLiteral("طباعة تجريبية");
}
QString LAr::theme() const
{
    return QStringLiteral("المظهر");
}
QString LAr::thermalMargins() const
{
    return QStringLiteral("هوامش الإيصال");
}
QString LAr::touchKeyboard() const
{
    return QStringLiteral("كيبورد الويندوز");
}
QString LAr::touchKeyboardAlways() const
{
    return QStringLiteral("دائماً");
}
QString LAr::touchKeyboardAlwaysHint() const
{
    return UiTexts::touchKeyboardAlwaysHint.of(*this);
}
QString LAr::touchKeyboardHint() const
{
    return UiTexts::touchKeyboardHint.of(*this);
}
QString LAr::touchKeyboardOff() const
{
    return QStringLiteral("إقفال الميزة");
}
QString LAr::touchKeyboardOffHint() const
{
    return QStringLiteral("لا يُظهر البرنامج كيبورد الويندوز أبداً.");
}
QString LAr::touchKeyboardOnTouch() const
{
    return QStringLiteral("عند اللمس");
}
QString LAr::touchKeyboardOnTouchHint() const
{
    return UiTexts::touchKeyboardOnTouchHint.of(*this);
}
QString LAr::touchKeyboardTest() const
{
    return QStringLiteral("تجربة الكيبورد");
}
QString LAr::userName() const
{
    return QStringLiteral("اسم المستخدم");
}
QString LAr::version() const
{
    return QStringLiteral("الإصدار");
}
QString LAr::windowsPrinters() const
{
    return QStringLiteral("الطابعات (ويندوز)");
}
QString LAr::xcenter() const
{
    return QStringLiteral("المركز العام (XCenter)");
}

// The literal ends with a space that separates it from the name. The name is appended unchanged,
// so it should already be in Arabic, and an empty name leaves the phrase ending in that space.
QString LAr::lineDiscountFor(const QString& documentName) const
{
    return QStringLiteral("السماح بخصم السطر في ") + documentName;
}

QString LAr::printHeaderLine(int line) const
{
    return QStringLiteral("سطر الترويسة ") + QString::number(line);
}

QString LAr::printFooterLine(int line) const
{
    return QStringLiteral("سطر التذييل ") + QString::number(line);
}

// Arabic plural forms: explicit 0, 1 and 2, then few (3-10) and many (11-99) by the last two
// digits; every other count takes the singular noun like many.
QString LAr::todayInvoices(int count) const
{
    // The three exact counts leave first because their texts contain no digits. Without these
    // checks, 0, 1 and 2 would reach the last return and appear as a number followed by the
    // singular noun.
    if (count == 0)
        return QStringLiteral("لا فواتير");
    if (count == 1)
        return QStringLiteral("فاتورة واحدة");
    if (count == 2)
        return QStringLiteral("فاتورتان");
    // The remainder is taken before abs, so even the smallest int is handled: it leaves -48, and
    // abs gives 48, whereas abs on the full value would overflow. For a negative count, C++ gives
    // a negative remainder, hence the abs: -5 becomes 5.
    const int rest = std::abs(count % 100);
    // Both ends are included. 103 leaves 3 and takes the plural noun, as does 110 with 10, while
    // 111 leaves 11 and falls through. The remainder only picks the noun; the text shows the full
    // count.
    if (rest >= 3 && rest <= 10)
        return QString::number(count) + QStringLiteral(" فواتير");
    // Also reached by remainders 0, 1 and 2 of larger counts, so 100, 101 and 102 keep their
    // digits and take the singular noun. The exact forms above apply to the whole count, not to
    // its last two digits.
    return QString::number(count) + QStringLiteral(" فاتورة");
}

} // namespace tavlo
