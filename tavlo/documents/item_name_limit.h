#pragma once

#include "tavlo/core/ui_text.h"

#include <QString>

namespace tavlo {

// The longest item name the program takes in. The name is printed whole on a receipt (on lines of
// their own) and shown in two or three lines on the line card and the tiles: a longer one would
// fill a roll and never show whole on screen. Counted in UTF-16 units, as the name field counts.
inline constexpr int itemNameMax = 80;

namespace ItemNameTexts {
// Under the name field when typing or pasting went past the limit.
inline constexpr UiText tooLong { u"A name holds at most {0} characters", u"لا يتجاوز الاسم {0} حرفاً" };
// Under the name field of an item whose stored name is longer: the field shows it cut.
inline constexpr UiText cutStored { u"The name was longer than {0} characters and is cut",
    u"كان الاسم أطول من {0} حرفاً فقُصّ" };
// After an import that cut names.
inline constexpr UiText cutOnImport { u"Names cut to {0} characters: {1}", u"أسماء قُصّت إلى {0} حرفاً: {1}" };
} // namespace ItemNameTexts

// The name cut to `itemNameMax`, never inside a surrogate pair, without the blanks the cut
// leaves at its end. A name within the limit comes back as it is.
QString itemNameCut(const QString& name);

} // namespace tavlo
