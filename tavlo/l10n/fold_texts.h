#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the foldable sections, in both languages.
namespace tavlo::FoldTexts {

inline constexpr UiText collapseAll { u"Collapse all", u"طي الكل" };
inline constexpr UiText expandAll { u"Expand all", u"فتح الكل" };

} // namespace tavlo::FoldTexts
