/*
 * Words the store list, the dialog for one store and the refusal to delete a store that is still
 * used. Sentences with a value are built from pieces, not from a {0}, so their end spaces and
 * punctuation matter.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the store list and its dialog, in both languages.
namespace tavlo::StoresPageTexts {

inline constexpr UiText title { u"Store list", u"دليل المستودعات" };
inline constexpr UiText add { u"Add a store", u"إضافة مستودع" };
inline constexpr UiText edit { u"Edit the store", u"تعديل المستودع" };
inline constexpr UiText manyStores { u"Each document picks its store", u"كل مستند يختار مستودعه" };
inline constexpr UiText oneStore { u"One store: add a second to get transfers",
    u"مستودع واحد: أضف ثانياً لتظهر المناقلات" };
inline constexpr UiText number { u"Number", u"الرقم" };
inline constexpr UiText main { u"Main", u"رئيسي" };
inline constexpr UiText name { u"Name", u"الاسم" };
inline constexpr UiText englishName { u"Name (English)", u"الاسم بالإنجليزية" };
// Called remove because delete is a C++ keyword.
inline constexpr UiText remove { u"Delete", u"حذف" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
inline constexpr UiText save { u"Save", u"حفظ" };
inline constexpr UiText required { u"Required", u"مطلوب" };
// Introduces the reasons below, which start in lower case to follow the colon: "Cannot delete the
// store: it has movements, it has opening stock".
inline constexpr UiText cannotDelete { u"Cannot delete the store: ", u"لا يمكن حذف المستودع: " };
// The store's name goes between this and askDeleteEnd: "Delete the store North?".
inline constexpr UiText askDelete { u"Delete the store ", u"حذف المستودع " };
inline constexpr UiText askDeleteEnd { u"?", u"؟" };

// What still uses a store, in the order they are listed.
inline constexpr UiText usesMoves { u"it has movements", u"فيه حركات" };
inline constexpr UiText usesOpening { u"it has opening stock", u"فيه بضاعة أول المدة" };
inline constexpr UiText usesDrafts { u"it has an open count draft", u"فيه جرد احتياطي مفتوح" };
inline constexpr UiText usesPending { u"it has a transfer on the way", u"مناقلة منه أو إليه في الطريق" };
inline constexpr UiText usesJoin { u", ", u"، " };

} // namespace tavlo::StoresPageTexts
