#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the opening stock page and the damaged goods screens, in both languages; "{0}"
// marks where a value goes. Texts the short-text catalogue explains are in UiTexts, the file import
// texts shared with the stock count in CountTexts.
namespace tavlo::OpeningTexts {

inline constexpr UiText title { u"Opening stock", u"بضاعة أول المدة" };
inline constexpr UiText importExcel { u"Import from Excel", u"استيراد من Excel" };
inline constexpr UiText store { u"Store", u"المستودع" };
inline constexpr UiText search { u"Search", u"بحث" };
inline constexpr UiText quantity { u"Opening quantity", u"الكمية الافتتاحية" };
inline constexpr UiText save { u"Save", u"حفظ" };
// {0}: the number of changed items.
inline constexpr UiText saveCount { u"Save ({0})", u"حفظ ({0})" };
inline constexpr UiText invalidNumber { u"Invalid number", u"رقم غير صحيح" };
inline constexpr UiText nothingChanged { u"Nothing changed", u"لا تغييرات للحفظ" };
// {0}: the number of items written.
inline constexpr UiText saved { u"Opening stock saved for {0} {0|item|items}",
    u"حُفظت بضاعة أول المدة لـ {0} مادة" };
inline constexpr UiText leave { u"Leave without saving the changes?", u"الخروج دون حفظ التغييرات؟" };
// {0}: the number of items filled in.
inline constexpr UiText filled { u"Quantities of {0} {0|item|items} filled in. Review, save",
    u"وُضعت كميات {0} مادة: راجعها ثم احفظ" };

// The import summary.
inline constexpr UiText importTitle { u"Import opening stock", u"استيراد بضاعة أول المدة" };
inline constexpr UiText importFormat { u"Column 1 barcode, column 2 quantity",
    u"العمود الأول الباركود والثاني الكمية" };

} // namespace tavlo::OpeningTexts

namespace tavlo::DamagedTexts {

inline constexpr UiText title { u"Damaged Goods", u"مواد تالفة" };
inline constexpr UiText kind { u"Damaged goods", u"مواد تالفة" };
inline constexpr UiText add { u"Add", u"إضافة" };
inline constexpr UiText nothingFound { u"Nothing found", u"لا نتائج" };
inline constexpr UiText hint { u"Items written off and removed from stock.", u"مواد تُشطب وتُخرج من الرصيد." };
inline constexpr UiText date { u"Date", u"التاريخ" };
inline constexpr UiText store { u"Store", u"المستودع" };
inline constexpr UiText note { u"Note", u"البيان" };
inline constexpr UiText scan { u"Scan", u"مسح" };
inline constexpr UiText addItem { u"Add item", u"إضافة مادة" };
inline constexpr UiText qty { u"Qty", u"الكمية" };
inline constexpr UiText save { u"Save", u"حفظ" };
inline constexpr UiText noBarcode { u"No item with this barcode", u"لا مادة بهذا الباركود" };
inline constexpr UiText atLeastOne { u"Add at least one line", u"أضف سطراً واحداً على الأقل" };
inline constexpr UiText saved { u"Saved", u"تم الحفظ" };
inline constexpr UiText askDelete { u"Delete this record?", u"حذف هذا السجل؟" };

} // namespace tavlo::DamagedTexts
