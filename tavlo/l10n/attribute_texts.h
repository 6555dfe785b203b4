#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the item attributes, in both languages.
namespace tavlo::AttributeTexts {

inline constexpr UiText answer { u"Answer", u"الإجابة" };

// The attributes page and its dialog. The page's title is L::xcenter.
inline constexpr UiText typeChoice { u"Choice list", u"قائمة خيارات" };
inline constexpr UiText typeText { u"Text", u"نص" };
inline constexpr UiText typeNumber { u"Number", u"رقم" };
inline constexpr UiText required { u"Required", u"إلزامي" };
inline constexpr UiText add { u"Add", u"إضافة" };
inline constexpr UiText attribute { u"Attribute", u"الخاصية" };
inline constexpr UiText name { u"Name", u"الاسم" };
inline constexpr UiText nameEn { u"Name (English)", u"الاسم بالإنجليزية" };
inline constexpr UiText type { u"Type", u"النوع" };
inline constexpr UiText choices { u"Choices (one per line)", u"الخيارات (كل خيار في سطر)" };
inline constexpr UiText remove { u"Delete", u"حذف" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
inline constexpr UiText save { u"Save", u"حفظ" };
inline constexpr UiText deleteRecord { u"Delete this record?", u"حذف هذا السجل؟" };
inline constexpr UiText inUse { u"Cannot delete: answers exist on invoice lines",
    u"لا يمكن الحذف: توجد إجابات على أسطر فواتير" };
inline constexpr UiText nothingFound { u"Nothing found", u"لا نتائج" };

// The attributes report. Its title is HomeTexts::attributesReport.
inline constexpr UiText qty { u"Qty", u"الكمية" };

} // namespace tavlo::AttributeTexts
