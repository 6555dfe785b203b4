/*
 * Holds the wording of the expense kinds page as constant pairs, English before Arabic, with no
 * placeholders to fill.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the expense kinds page, in both languages.
namespace tavlo::ExpensesTexts {

inline constexpr UiText title { u"Expenses", u"المصاريف" };
inline constexpr UiText add { u"Add", u"إضافة" };
inline constexpr UiText expense { u"Expense", u"مصروف" };
inline constexpr UiText name { u"Name", u"الاسم" };
inline constexpr UiText englishName { u"Name (English)", u"الاسم بالإنجليزية" };
inline constexpr UiText remove { u"Delete", u"حذف" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
inline constexpr UiText save { u"Save", u"حفظ" };
inline constexpr UiText deleteRecord { u"Delete this record?", u"حذف هذا السجل؟" };
// The Arabic participle is masculine to agree with the word for expense; CurrencyTexts::inUse has
// the feminine form, so the two cannot share one text.
inline constexpr UiText inUse { u"Cannot delete: used on vouchers", u"لا يمكن الحذف: مستخدم في سندات" };

} // namespace tavlo::ExpensesTexts
