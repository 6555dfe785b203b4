/*
 * Supplies fixed bilingual wording for the currencies page and the rate card. Each constant is a
 * compile-time pair, English first and Arabic second, and the reader's language is chosen only
 * where the text is used. The constants are inline, so including the header in several sources
 * still gives one definition of each.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the currencies page and the home screen's exchange-rate card, in both languages;
// "{0}" marks where a value goes.
namespace tavlo::CurrencyTexts {

inline constexpr UiText title { u"Currencies", u"دليل العملات" };
inline constexpr UiText mainCurrency { u"Main currency", u"العملة الأساسية" };
inline constexpr UiText defaultsHeading { u"Default currency per document", u"العملة الافتراضية لكل مستند" };
inline constexpr UiText defaultsHint { u"New documents open in this currency",
    u"المستند الجديد يُفتح بهذه العملة" };
inline constexpr UiText systemCurrency { u"System currency", u"عملة النظام" };
inline constexpr UiText add { u"Add", u"إضافة" };
inline constexpr UiText currency { u"Currency", u"العملة" };
inline constexpr UiText name { u"Name", u"الاسم" };
inline constexpr UiText englishName { u"Name (English)", u"الاسم بالإنجليزية" };
inline constexpr UiText symbol { u"Currency symbol", u"رمز العملة" };
inline constexpr UiText decimals { u"Decimals", u"الكسور" };
inline constexpr UiText remove { u"Delete", u"حذف" };
inline constexpr UiText setMain { u"Set as main", u"اعتماد كأساسية" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
inline constexpr UiText save { u"Save", u"حفظ" };
inline constexpr UiText isDefault { u"A default currency: change the defaults first",
    u"هذه عملة افتراضية: غيّر الافتراضيات أولاً" };
// The Arabic participle is feminine to agree with the word for currency, so this sentence does not
// fit a masculine noun unchanged.
inline constexpr UiText inUse { u"Cannot delete: used on documents", u"لا يمكن الحذف: مستخدمة في مستندات" };
inline constexpr UiText mainLocked { u"The main currency can't change now",
    u"لا يمكن تغيير العملة الأساسية الآن" };

// The exchange-rate card.
inline constexpr UiText ratesTitle { u"Exchange rate", u"سعر الصرف" };
// The trailing space belongs to the text in both languages. Appending 14:05 directly gives "Today
// 14:05"; without the space the two would run together.
inline constexpr UiText today { u"Today ", u"اليوم " };
inline constexpr UiText lastSet { u"Last set ", u"آخر تعديل " };

} // namespace tavlo::CurrencyTexts
