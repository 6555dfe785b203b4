#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the appearance page, in both languages.
namespace tavlo::ThemeTexts {

inline constexpr UiText title { u"Appearance", u"المظهر" };
inline constexpr UiText pickForMe { u"Pick for me", u"اختر لي" };
inline constexpr UiText original { u"Original", u"الأصلي" };
inline constexpr UiText dark { u"Dark", u"داكن" };
// Followed by the name of the palette that was picked.
inline constexpr UiText pickedPrefix { u"Appearance: ", u"المظهر الآن: " };

// The palettes' display names, by id.
inline constexpr UiText teal { u"Turquoise", u"فيروزي" };
inline constexpr UiText navy { u"Navy", u"كحلي" };
inline constexpr UiText blue { u"Blue", u"أزرق" };
inline constexpr UiText white { u"White", u"أبيض" };
inline constexpr UiText plum { u"Plum", u"برقوقي" };
inline constexpr UiText sand { u"Sand", u"رملي" };
inline constexpr UiText night { u"Night", u"ليلي" };

} // namespace tavlo::ThemeTexts
