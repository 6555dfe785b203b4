/*
 * Holds the labels of the page for payment and delivery methods as English and Arabic pairs, among
 * them the country names and the kinds of payment method.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the pay and delivery methods page, in both languages.
namespace tavlo::PayMethodsTexts {

inline constexpr UiText title { u"Payment methods", u"وسائط الدفع" };
inline constexpr UiText country { u"Country", u"الدولة" };
inline constexpr UiText syria { u"Syria", u"سوريا" };
inline constexpr UiText saudi { u"Saudi Arabia", u"السعودية" };
inline constexpr UiText other { u"Other", u"أخرى" };
// A country name is meant to follow, as in "Add defaults for Syria". The closing space belongs to
// the text in both languages, so join the name without another one.
inline constexpr UiText addDefaults { u"Add defaults for ", u"إضافة الافتراضيات لـ " };
inline constexpr UiText cashBox { u"Cash box", u"صندوق نقدي" };
inline constexpr UiText card { u"Card", u"بطاقة" };
inline constexpr UiText wallet { u"Wallet / bank", u"محفظة / بنك" };
inline constexpr UiText delivery { u"Delivery methods", u"وسائط التوصيل" };
inline constexpr UiText add { u"Add", u"إضافة" };
inline constexpr UiText payMethod { u"Payment method", u"وسيلة الدفع" };
inline constexpr UiText name { u"Name", u"الاسم" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
inline constexpr UiText save { u"Save", u"حفظ" };

} // namespace tavlo::PayMethodsTexts
