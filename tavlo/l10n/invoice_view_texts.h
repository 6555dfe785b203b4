/*
 * Holds the short labels for the invoice lines, the line editor and the totals, as English and
 * Arabic pairs without placeholders.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the invoice editor's line cards, line editor and totals panel, in both languages.
namespace tavlo::InvoiceViewTexts {

inline constexpr UiText deleteLine { u"Delete", u"حذف" };
inline constexpr UiText tax { u"Tax", u"الضريبة" };
inline constexpr UiText unit { u"Unit", u"الوحدة" };
inline constexpr UiText weight { u"Weight", u"الوزن" };
inline constexpr UiText qty { u"Qty", u"الكمية" };
inline constexpr UiText price { u"Price", u"السعر" };
inline constexpr UiText discount { u"Discount", u"الحسم" };
// Same wording as EditorTexts::percentOver100, so the line editor and the save give one message
// for one mistake; edit both together.
inline constexpr UiText percentOver { u"A percentage cannot be over 100", u"لا يمكن أن تتجاوز النسبة 100" };
inline constexpr UiText discountOver { u"The discount is more than the amount", u"الخصم أكبر من المبلغ" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
inline constexpr UiText ok { u"OK", u"موافق" };
inline constexpr UiText subtotal { u"Subtotal", u"المجموع" };
inline constexpr UiText deliveryFee { u"Delivery fee", u"أجرة التوصيل" };
inline constexpr UiText net { u"Net", u"الصافي" };
// The text stops before the currency and ends without a space, so whatever follows it must bring
// its own.
inline constexpr UiText netIn { u"Net in", u"الصافي بـ" };
inline constexpr UiText paid { u"Paid", u"المدفوع" };
inline constexpr UiText addCurrency { u"Add a currency", u"إضافة عملة" };
inline constexpr UiText change { u"Change", u"الباقي" };
// The counterpart of change: with a net of 45, paying 50 gives a change of 5, while paying 40
// leaves 5 still due.
inline constexpr UiText stillDue { u"Still due", u"المتبقي" };
inline constexpr UiText save { u"Save", u"حفظ" };
inline constexpr UiText print { u"Print", u"طباعة" };

} // namespace tavlo::InvoiceViewTexts
