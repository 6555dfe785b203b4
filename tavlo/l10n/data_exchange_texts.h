#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the settings page's ERP exchange and items import, in both languages; "{0}" marks
// where a value goes. Texts the short-text catalogue explains are in UiTexts.
namespace tavlo::DataExchangeTexts {

// The link line.
inline constexpr UiText notLinked { u"Not linked to Olvane", u"غير مرتبط بـ Olvane" };
inline constexpr UiText linkedTo { u"Linked to ", u"مرتبط بـ " };

// A picked file that is no ERP exchange file ("tavlo" is UiTexts::olvaneErrTavlo).
inline constexpr UiText errVersion { u"File from a newer version: update QUV Tavlo",
    u"ملف من إصدار أحدث: حدّث QUV Tavlo" };
inline constexpr UiText errNotOlvane { u"Not an Olvane export for QUV Tavlo",
    u"هذا ليس ملفاً صدّره Olvane لـ QUV Tavlo." };
inline constexpr UiText errDamaged { u"Damaged file: export it again from Olvane",
    u"الملف تالف. صدّره من Olvane مرة أخرى." };

// The confirmation of an ERP import.
inline constexpr UiText firstTitle { u"First import from Olvane", u"استيراد أول مرة من Olvane" };
inline constexpr UiText refreshTitle { u"Catalogue refresh from Olvane", u"تحديث الدليل من Olvane" };
inline constexpr UiText from { u"From: ", u"من: " };
// {0}: new items, {1}: updated items, {2}: new parties, {3}: updated parties, {4}: groups.
inline constexpr UiText planCounts { u"Items: {0} new, {1} updated\nCustomers and suppliers: {2} new, {3} "
                                     u"updated\nGroups: {4}",
    u"المواد: {0} جديدة، {1} محدَّثة\nالزبائن والموردون: {2} جدد، {3} محدَّثون\nالمجموعات: {4}" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
inline constexpr UiText import { u"Import", u"استيراد" };
// {0}: items written, {1}: parties written.
inline constexpr UiText imported { u"Imported: {0} items, {1} customers and suppliers.",
    u"تم الاستيراد: {0} مادة، {1} زبوناً ومورداً." };
inline constexpr UiText undone { u"Done: data back as before the import",
    u"تم. عادت البيانات كما كانت قبل الاستيراد." };

// An ERP file refused for a text beyond textFieldMax. {0}: the part of the file (below), {1}: the
// row's number in it, {2}: the key, {3}: the text's length, {4}: the most a text may hold.
inline constexpr UiText errTextTooLong { u"The file's {0}, row {1}: \"{2}\" holds {3} characters, more "
                                         u"than the {4} a text may have. Nothing was imported.",
    u"في الملف، {0}، السطر {1}: في \"{2}\" {3} حرفاً، أكثر من {4} حرفاً يُسمح بها للنص. لم يُستورد شيء." };
inline constexpr UiText partCurrencies { u"currencies", u"العملات" };
inline constexpr UiText partUnits { u"units", u"الوحدات" };
inline constexpr UiText partMethods { u"pay and delivery methods", u"طرق الدفع والتوصيل" };
inline constexpr UiText partExpenses { u"expense kinds", u"أنواع المصاريف" };
inline constexpr UiText partGroups { u"item groups", u"مجموعات المواد" };
inline constexpr UiText partItems { u"items", u"المواد" };
inline constexpr UiText partParties { u"customers and suppliers", u"العملاء والموردون" };
inline constexpr UiText partLink { u"link", u"بيانات الربط" };

// The items import.
inline constexpr UiText sheetFilter { u"Spreadsheets", u"جداول البيانات" };
inline constexpr UiText noNameColumn { u"No name column. File headers: ", u"لا عمود للاسم. عناوين الملف: " };
inline constexpr UiText previewTitle { u"Import preview", u"معاينة الاستيراد" };
// {0}: new items, {1}: updates, {2}: rows with errors.
inline constexpr UiText previewCounts { u"{0} new, {1} updated, {2} rows with errors",
    u"{0} جديد، {1} تحديث، {2} سطر فيه خطأ" };
inline constexpr UiText ignoredColumns { u"Ignored columns: ", u"أعمدة متجاهَلة: " };
// {0}: the row's number in the file, {1}: what is wrong.
inline constexpr UiText badLine { u"Line {0}: {1}", u"سطر {0}: {1}" };
inline constexpr UiText more { u"…", u"…" };
inline constexpr UiText saveBadRows { u"Save the rows with errors", u"حفظ الأسطر التي فيها خطأ" };
// {0}: added, {1}: updated, {2}: units created.
inline constexpr UiText itemsDone { u"Done: {0} new, {1} updated, {2} units",
    u"تم: {0} جديد، {1} تحديث، {2} وحدة" };
// {0}: groups created; follows itemsDone after "  ·  ".
inline constexpr UiText groupsCreated { u"{0} groups created", u"أُنشئت {0} مجموعات" };
inline constexpr UiText badRowsTitle { u"Items import rows with errors",
    u"أسطر استيراد المواد التي فيها خطأ" };
inline constexpr UiText colLine { u"Line", u"السطر" };
inline constexpr UiText colCode { u"Code", u"الرمز" };
inline constexpr UiText colName { u"Name", u"الاسم" };
inline constexpr UiText colProblem { u"Problem", u"الخطأ" };

} // namespace tavlo::DataExchangeTexts
