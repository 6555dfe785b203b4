/*
 * Holds the wording of the data-check page: its buttons, its results, the parts that name the
 * place of a finding, and a title for each kind of finding. The titles are tied to MntKind by
 * position alone, so a kind added, removed or moved there needs the same change at the same place
 * in the table. The table takes its size from its entries, so a forgotten title is not reported
 * here: those after the gap would move up by one and name the wrong problem. Where English has two
 * word forms behind a number, Arabic keeps one.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the data-check page, in both languages. The hints the short-text catalogue
// explains are in tavlo/core/ui_texts.h.
namespace tavlo::MntTexts {

inline constexpr UiText title { u"Maintenance", u"الصيانة" };
inline constexpr UiText copyReport { u"Copy the report", u"نسخ التقرير" };
inline constexpr UiText reportCopied { u"Report copied", u"تم نسخ التقرير" };
inline constexpr UiText checkData { u"Check data", u"فحص البيانات" };
// FIFO costs what is sold from the oldest stock first. With 10 pieces bought at 2 and then 10 at
// 3, a sale of 12 costs 10 × 2 + 2 × 3 = 26, so applying it can change the profit of sales already
// made.
inline constexpr UiText applyFifo { u"Apply FIFO to the profits", u"تطبيق FIFO على الأرباح" };
inline constexpr UiText repairData { u"Repair data", u"إصلاح البيانات" };
inline constexpr UiText undoLast { u"Undo the last repair", u"تراجع عن آخر إصلاح" };
// The wording for no findings at all. From one finding on, problemsOfKinds fits, and its word
// forms follow the numbers: 5 and 2 give "5 problems of 2 kinds", 1 and 1 give "1 problem of 1
// kind".
inline constexpr UiText noProblems { u"No problems found", u"لا توجد مشاكل" };
// {0}: the findings, {1}: their kinds.
inline constexpr UiText problemsOfKinds { u"{0} {0|problem|problems} of {1} {1|kind|kinds}",
    u"{0} مشكلة من {1} أنواع" };
// {0}: how many rows the kind has.
inline constexpr UiText showAll { u"Show all ({0})", u"عرض الكل ({0})" };
inline constexpr UiText repair { u"Repair", u"إصلاح" };
// {0}: the rows the repair changed.
inline constexpr UiText repaired { u"Repaired: {0}", u"تم الإصلاح: {0}" };
// {0}: the lines whose cost changed, {1}: the seconds it took.
inline constexpr UiText fifoApplied { u"FIFO applied: {0} {0|line|lines} changed ({1} s)",
    u"FIFO: تغيّرت كلفة {0} سطراً ({1} ث)" };
inline constexpr UiText undone { u"The last repair was undone", u"تم التراجع عن آخر إصلاح" };

// Places of the findings.
// {0}: the pattern's name.
inline constexpr UiText patternPlace { u"Settings › scale label pattern «{0}»",
    u"الإعدادات › نمط باركود الميزان «{0}»" };
inline constexpr UiText patternUnnamed { u"Pattern", u"نمط" };
inline constexpr UiText wholeData { u"the whole data", u"البيانات كلها" };
// Unlike lineWord, this ends without a space, so the code that adds a number has to put one
// between.
inline constexpr UiText numberWord { u"No.", u"الرقم" };
inline constexpr UiText lineWord { u"line ", u"السطر " };

// The kinds' titles, in the order of MntKind.
inline constexpr UiText kindTitles[] = {
    { u"Damaged database", u"قاعدة بيانات تالفة" },
    { u"Names with extra spaces or hidden marks", u"أسماء فيها فراغات زائدة أو رموز مخفية" },
    { u"Items without a name", u"مواد بلا اسم" },
    { u"Codes with spaces or hidden marks", u"أرقام (باركود) فيها فراغات أو رموز مخفية" },
    { u"Same code on two items", u"رقم واحد على مادتين" },
    { u"Prices stored as text", u"أسعار محفوظة كنص" },
    { u"Empty or broken prices", u"أسعار فارغة أو تالفة" },
    { u"Prices below zero", u"أسعار أقل من صفر" },
    { u"Prices far too large", u"أسعار كبيرة جداً" },
    { u"Opening quantities stored as text", u"كميات أول المدة محفوظة كنص" },
    { u"Second or third units without a factor", u"وحدات ثانية أو ثالثة بلا معامل" },
    { u"Weighed items with wrong decimals", u"مواد بالوزن بخانات عشرية خاطئة" },
    { u"Weighed items whose code is longer than the label holds",
        u"مواد بالوزن رقمها أطول مما يحمله الملصق" },
    { u"Scale label patterns with a layout problem", u"أنماط باركود الميزان فيها خطأ في المواضع" },
    { u"Lines whose item is gone", u"أسطر مادتها محذوفة" },
    { u"Lines without a document", u"أسطر بلا مستند" },
    { u"Lines with a wrong quantity or price", u"أسطر بكمية أو سعر خاطئ" },
    { u"Invoice totals that differ from their lines", u"فواتير صافيها لا يطابق أسطرها" },
    { u"Invoices with a wrong main-currency total", u"فواتير صافيها بالعملة الرئيسية خاطئ" },
    { u"Invoices with a wrong currency rate", u"فواتير بسعر صرف خاطئ" },
    { u"Invoices with a missing customer or supplier", u"فواتير عميلها أو موردها مفقود" },
    { u"Invoice numbers used twice", u"أرقام فواتير مكررة" },
    { u"Vouchers with a wrong amount or party", u"سندات بمبلغ أو حساب خاطئ" },
    { u"Vouchers with a wrong main-currency amount", u"سندات مبلغها بالعملة الرئيسية خاطئ" },
    { u"Documents with a wrong date", u"مستندات بتاريخ خاطئ" },
    { u"Pictures larger than needed", u"صور أكبر من اللازم" },
    { u"Lines not costed by FIFO", u"أسطر لم تُحتسب كلفتها بـ FIFO" },
};

} // namespace tavlo::MntTexts
