#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the items list and the item groups page, in both languages.
namespace tavlo::ItemsTexts {

// The items list.
inline constexpr UiText title { u"Items", u"المواد" };
inline constexpr UiText groupsButton { u"Item groups", u"مجموعات المواد" };
inline constexpr UiText search { u"Search", u"بحث" };
inline constexpr UiText scan { u"Scan", u"مسح" };
inline constexpr UiText add { u"Add", u"إضافة" };
inline constexpr UiText nothingFound { u"Nothing found", u"لا نتائج" };
inline constexpr UiText noGroup { u"No group", u"بدون مجموعة" };
inline constexpr UiText salePrice { u"Sale price", u"سعر البيع" };
inline constexpr UiText purchasePrice { u"Purchase price", u"سعر الشراء" };

// The item groups page.
inline constexpr UiText groupsTitle { u"Item groups", u"مجموعات المواد" };
inline constexpr UiText noGroupsYet { u"No groups yet: they sort items into chips",
    u"لا مجموعات بعد: تقسم المواد إلى أزرار" };
inline constexpr UiText dragHint { u"Drag the handle to order the chips", u"اسحب المقبض لترتيب الأزرار." };
inline constexpr UiText itemCount { u"{0} {0|item|items}", u"{0} مادة" };
inline constexpr UiText remove { u"Delete", u"حذف" };
inline constexpr UiText addGroup { u"New group", u"مجموعة جديدة" };

// The group dialog.
inline constexpr UiText newGroup { u"New group", u"مجموعة جديدة" };
inline constexpr UiText editGroup { u"Edit", u"تعديل" };
inline constexpr UiText name { u"Name", u"الاسم" };
inline constexpr UiText nameEn { u"Name (English)", u"الاسم بالإنجليزية" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
inline constexpr UiText save { u"Save", u"حفظ" };
// The question before a group is deleted: the group's Arabic name and its item count go in.
inline constexpr UiText deleteQuestion { u"Delete the group \"{0}\"? Its {1} {1|item stays|items stay}",
    u"حذف المجموعة «{0}»؟ تبقى موادها ({1})" };

} // namespace tavlo::ItemsTexts
