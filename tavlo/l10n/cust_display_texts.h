#pragma once

#include "tavlo/core/ui_text.h"

#include <array>

// The texts of the customer display screen, in both languages (its live line's "moving" is the
// weight dialog's). The display's settings name its column switches with the same column titles.
namespace tavlo::CustDisplayTexts {

// The line columns by their index in the display's column set.
inline constexpr std::array<UiText, 9> columns { {
    { u"Item", u"المادة" },
    { u"Code", u"الرمز" },
    { u"Unit", u"الوحدة" },
    { u"Qty", u"الكمية" },
    { u"Price", u"السعر" },
    { u"Discount", u"الحسم" },
    { u"Tax", u"الضريبة" },
    { u"Total", u"الإجمالي" },
    { u"Total incl. tax", u"الإجمالي بالضريبة" },
} };

inline constexpr UiText subtotal { u"Subtotal", u"المجموع" };
inline constexpr UiText discount = columns[5];
inline constexpr UiText tax = columns[6];
inline constexpr UiText deliveryFee { u"Delivery fee", u"أجرة التوصيل" };
inline constexpr UiText paid { u"Paid", u"المدفوع" };
inline constexpr UiText change { u"Change", u"الباقي" };
inline constexpr UiText net { u"Net", u"الصافي" };
inline constexpr UiText rows { u"Rows", u"الأسطر" };
inline constexpr UiText welcome { u"Welcome", u"أهلاً وسهلاً" };
inline constexpr UiText closePreview { u"Close", u"إغلاق" };

// The title of column `index`; an index above the last (or below the first) gives the last
// column's, "Total incl. tax".
inline QString colName(const L& l, int index)
{
    const int last = int(columns.size()) - 1;
    return columns[size_t(index < 0 || index > last ? last : index)].of(l);
}

} // namespace tavlo::CustDisplayTexts
