#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the purchase-invoice spreadsheet import, in both languages; "{0}" marks where a
// value goes. Texts the short-text catalogue explains are in UiTexts.
namespace tavlo::InvoiceImportTexts {

// Reasons of skipped rows (the "shortened" one is UiTexts::countProblemShortened).
inline constexpr UiText noItem { u"no code and no name", u"بلا كود ولا اسم" };
inline constexpr UiText notFoundNoName { u"no item with this code, no name",
    u"لا مادة بهذا الكود ولا اسم لإنشائها" };
inline constexpr UiText badQty { u"the quantity is not a number", u"الكمية ليست رقماً" };
inline constexpr UiText zeroQty { u"the quantity is zero", u"الكمية صفر" };
inline constexpr UiText negativeQty { u"the quantity is negative", u"الكمية سالبة" };
inline constexpr UiText badPrice { u"the price is not a number", u"السعر ليس رقماً" };
inline constexpr UiText negativePrice { u"the price is negative", u"السعر سالب" };
// {0}: the most characters a text may hold.
inline constexpr UiText tooLong { u"a text is longer than {0} characters", u"فيه نص أطول من {0} حرفاً" };

// The dialog.
inline constexpr UiText title { u"Import invoice from Excel", u"استيراد فاتورة من Excel" };
// {0}: the sheet read, {1}: the other sheets joined.
inline constexpr UiText otherSheets { u"Read only \"{0}\"; the file also has: {1}",
    u"قُرئت الورقة \"{0}\" فقط. وفي الملف أيضاً: {1}." };
// {0}: the file row number of the title row.
inline constexpr UiText titleRow { u"Row {0} holds the column titles", u"السطر {0} فيه عناوين الأعمدة" };
inline constexpr UiText fieldCode { u"Barcode", u"الباركود" };
inline constexpr UiText fieldName { u"Name", u"الاسم" };
inline constexpr UiText fieldQty { u"Qty", u"الكمية" };
inline constexpr UiText fieldPrice { u"Price", u"السعر" };
inline constexpr UiText fieldUnit { u"Unit", u"الوحدة" };
inline constexpr UiText fieldSalePrice { u"Sale price", u"سعر البيع" };
inline constexpr UiText noColumn { u"—", u"—" };
// {0}: rows counted, {1}: ready, {2}: skipped.
inline constexpr UiText summary { u"{0} {0|row|rows} · {1} ready · {2} skipped",
    u"{0} سطر · {1} جاهز · {2} متروك" };
inline constexpr UiText found { u"Items found: {0}", u"مواد موجودة: {0}" };
inline constexpr UiText byName { u"{0} of them by name (file code differs)",
    u"منها {0} بالاسم (كود الملف غير كود المحل)" };
inline constexpr UiText addNew { u"Add the new items ({0})", u"إضافة المواد الجديدة ({0})" };
inline constexpr UiText addNewOn { u"Uses the file's code, name and purchase price",
    u"تُنشأ بكود الملف واسمه، وسعر الشراء من الملف." };
inline constexpr UiText addNewOff { u"Their lines are left out.", u"أسطرها تُترك." };
inline constexpr UiText unpriced { u"{0} {0|line|lines} unpriced: last purchase price used",
    u"{0} سطر بلا سعر: يُؤخذ آخر سعر شراء." };
inline constexpr UiText unknownUnits { u"{0} {0|line|lines} with unknown units: base unit used",
    u"{0} سطر بوحدة ليست للمادة: تُؤخذ الوحدة الأساسية." };
inline constexpr UiText repeated { u"{0} {0|item|items} repeated: their quantities added together",
    u"{0} مادة تكررت بنفس الوحدة والسعر: جُمعت كمياتها." };
inline constexpr UiText more { u"…", u"…" };
inline constexpr UiText skippedRows { u"Skipped rows", u"الأسطر المتروكة" };
inline constexpr UiText saveList { u"Save the list", u"حفظ القائمة" };
// {0}: the row number, {1}: the code (or name), {2}: the reason.
inline constexpr UiText issueLine { u"Row {0}: {1} {2}", u"السطر {0}: {1} {2}" };
inline constexpr UiText addedHint { u"Lines are added; nothing saved until you save",
    u"تُضاف الأسطر، ولا يُحفظ شيء قبل الحفظ" };
inline constexpr UiText needColumn { u"Choose the code column or the name column.",
    u"اختر عمود الكود أو عمود الاسم." };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
inline constexpr UiText import { u"Import", u"استيراد" };

// The list of skipped rows as a file.
inline constexpr UiText listTitle { u"Rows left out of the invoice import",
    u"الأسطر المتروكة من استيراد الفاتورة" };
inline constexpr UiText colRow { u"Row", u"السطر" };
inline constexpr UiText colBarcode { u"Barcode", u"الباركود" };
inline constexpr UiText colName { u"Name", u"الاسم" };
inline constexpr UiText colReason { u"Reason", u"السبب" };

// The editor's side.
// {0}: the shared code (or name).
inline constexpr UiText pickTitle { u"Code {0} is on several items. Pick one:",
    u"الكود {0} على أكثر من مادة. اختر المادة:" };
// {0}: lines left without an item.
inline constexpr UiText leftOut { u"{0} {0|line|lines} left out (no item picked)",
    u"تُرك {0} سطر لم تُختر مادته" };

} // namespace tavlo::InvoiceImportTexts
