#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the item attributes, in both languages.
namespace tavlo::AttributeTexts {

inline constexpr UiText answer { u"Answer", u"الإجابة" };

} // namespace tavlo::AttributeTexts
