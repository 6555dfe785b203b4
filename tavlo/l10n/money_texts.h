#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the money rules and the currency controls, in both languages; "{0}" and "{1}"
// mark where the values go (`MoneyTexts::rateOf.of(l, {name})`).
namespace tavlo::MoneyTexts {

inline constexpr UiText rate { u"Rate", u"عامل التحويل" };
inline constexpr UiText flipDirection { u"Flip direction", u"اعكس الاتجاه" };
inline constexpr UiText currency { u"Currency", u"العملة" };
inline constexpr UiText convertTitle { u"Convert from another currency", u"تحويل من عملة أخرى" };
inline constexpr UiText fromCurrency { u"From currency", u"من عملة" };
inline constexpr UiText amount { u"Amount", u"المبلغ" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
inline constexpr UiText ok { u"OK", u"موافق" };
inline constexpr UiText save { u"Save", u"حفظ" };
// The title of the list-rate dialog and the label of the printed rate row.
inline constexpr UiText rateOf { u"{0} rate", u"سعر صرف {0}" };
inline constexpr UiText offerListRate { u"Update the {0} rate to {1}?", u"تحديث سعر صرف {0} إلى {1}؟" };
// The label before the change in a payment's text.
inline constexpr UiText change { u"Change", u"الباقي" };

} // namespace tavlo::MoneyTexts
