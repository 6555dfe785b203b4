#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the stock count screen and its file import, in both languages; "{0}" marks where a
// value goes. Texts the short-text catalogue explains are in UiTexts.
namespace tavlo::CountTexts {

// Reasons of skipped rows (the "shortened" one is UiTexts::countProblemShortened).
inline constexpr UiText noBarcode { u"no barcode", u"بلا باركود" };
inline constexpr UiText notFound { u"no item has this barcode", u"لا مادة بهذا الباركود" };
inline constexpr UiText ambiguous { u"more than one item has this barcode", u"الباركود على أكثر من مادة" };
inline constexpr UiText service { u"is a service, it has no stock", u"خدمة، لا مخزون لها" };
inline constexpr UiText noQuantity { u"no quantity", u"بلا كمية" };
inline constexpr UiText badQuantity { u"the quantity is not a number", u"الكمية ليست رقماً" };
inline constexpr UiText negativeQuantity { u"the quantity is negative", u"الكمية سالبة" };
// {0}: the most characters a text may hold.
inline constexpr UiText tooLong { u"a text is longer than {0} characters", u"فيه نص أطول من {0} حرفاً" };

// The import dialog.
// {0}: the sheet read, {1}: the other sheets joined by "، ".
inline constexpr UiText otherSheets { u"Read only \"{0}\"; the file also has: {1}",
    u"قُرئت الورقة \"{0}\" فقط. وفي الملف أيضاً: {1}." };
// {0}: rows considered, {1}: lines ready, {2}: rows skipped.
inline constexpr UiText importSummary { u"{0} {0|row|rows} · {1} ready · {2} skipped",
    u"{0} سطر · {1} جاهزة · {2} متروك" };
inline constexpr UiText mergeSum { u"Add together", u"تجميع الكميات" };
inline constexpr UiText mergeLast { u"Last quantity", u"آخر كمية" };
inline constexpr UiText skippedRows { u"Skipped rows", u"الأسطر المتروكة" };
inline constexpr UiText saveList { u"Save the list", u"حفظ القائمة" };
// {0}: the row number, {1}: the code, {2}: the reason.
inline constexpr UiText issueLine { u"Row {0}: {1} {2}", u"السطر {0}: {1} {2}" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
inline constexpr UiText import { u"Import", u"استيراد" };
inline constexpr UiText more { u"…", u"…" };
inline constexpr UiText skippedTitle { u"Count import skipped rows", u"الأسطر المتروكة من استيراد الجرد" };
inline constexpr UiText colRow { u"Row", u"السطر" };
inline constexpr UiText colBarcode { u"Barcode", u"الباركود" };
inline constexpr UiText colQuantity { u"Quantity", u"الكمية" };
inline constexpr UiText colReason { u"Reason", u"السبب" };

// The stock count screen.
inline constexpr UiText title { u"Stock Count", u"جرد المواد" };
// {0}: the draft's number.
inline constexpr UiText titleDraft { u"Stock Count · Draft #{0}", u"جرد المواد · احتياطي رقم {0}" };
inline constexpr UiText draftsTip { u"Count drafts", u"الجرد الاحتياطي" };
inline constexpr UiText postedCounts { u"Posted counts", u"التسويات المرحّلة" };
// {0}: the number of drafts.
inline constexpr UiText openDrafts { u"Open count drafts: {0}", u"جرد احتياطي مفتوح: {0}" };
inline constexpr UiText open { u"Open", u"فتح" };
inline constexpr UiText store { u"Store", u"المستودع" };
inline constexpr UiText search { u"Search", u"بحث" };
inline constexpr UiText importExcel { u"Import from Excel", u"استيراد من Excel" };
inline constexpr UiText note { u"Note", u"البيان" };
inline constexpr UiText saveDraft { u"Save draft", u"حفظ احتياطي" };
inline constexpr UiText post { u"Post count", u"ترحيل للفعلي" };
inline constexpr UiText noGroup { u"No group", u"بدون مجموعة" };
// {0}: items with an entry, {1}: items.
inline constexpr UiText entered { u"{0} / {1}", u"{0} / {1}" };
// {0}: the listed book stock.
inline constexpr UiText book { u"Book: {0}", u"الدفتري: {0}" };
// {0}: the book when counted, {1}: the book now.
inline constexpr UiText bookMoved { u"Book when counted: {0} · now: {1}",
    u"الدفتري عند الجرد: {0} · الآن: {1}" };
inline constexpr UiText counted { u"Counted", u"الفعلي" };
inline constexpr UiText noEntries { u"No quantities entered yet", u"لم تُدخل أي كمية بعد" };
// {0}: the draft's number.
inline constexpr UiText draftSaved { u"Draft #{0} saved", u"حُفظ الاحتياطي رقم {0}" };
// {0}: the draft's number.
inline constexpr UiText draftName { u"Draft #{0}", u"احتياطي رقم {0}" };
inline constexpr UiText noDifferences { u"No differences to save", u"لا فروق للحفظ" };
inline constexpr UiText deleteEmptyDraft { u"No differences to post. Delete this draft?",
    u"لا فروق للترحيل. حذف هذا الاحتياطي؟" };
// {0}: the number of items with a difference.
inline constexpr UiText postConfirm { u"Post count: {0}", u"ترحيل للفعلي: {0}" };
inline constexpr UiText saved { u"Saved", u"تم الحفظ" };
inline constexpr UiText newCount { u"New count", u"جرد جديد" };
inline constexpr UiText nothingFound { u"Nothing found", u"لا نتائج" };
// {0}: the number of lines.
inline constexpr UiText draftItems { u"{0} {0|item|items}", u"{0} مادة" };
inline constexpr UiText remove { u"Delete", u"حذف" };
inline constexpr UiText deleteConfirm { u"Delete this record?", u"حذف هذا السجل؟" };
inline constexpr UiText sheetFilter { u"Spreadsheets", u"جداول البيانات" };

} // namespace tavlo::CountTexts
