#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the touch sale screen, in both languages.
namespace tavlo::TouchSaleTexts {

inline constexpr UiText title { u"Touch sale", u"بيع باللمس" };
inline constexpr UiText cart { u"Cart", u"السلة" };
inline constexpr UiText clear { u"Clear", u"تفريغ" };
inline constexpr UiText checkout { u"Checkout", u"إتمام" };
inline constexpr UiText noWeight { u"The label carries no weight", u"الملصق لا يحمل وزناً" };
inline constexpr UiText noItem { u"No item with this barcode", u"لا مادة بهذا الباركود" };

} // namespace tavlo::TouchSaleTexts
