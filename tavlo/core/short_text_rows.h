#pragma once

#include "tavlo/core/short_texts.h"
#include "tavlo/core/ui_text.h"

#include <QStringView>

#include <vector>

namespace tavlo {

struct ShortPointDef {
    ShortIcon icon;
    UiText phrase;
};

// One row of the short-text catalogue. `argKinds` has one letter per argument of the short text:
// "i" an integer, "s" a text.
struct ShortRow {
    QStringView key;
    ShortKind kind;
    QStringView argKinds;
    const UiText* shortText;
    UiText longText;
    std::vector<ShortPointDef> points;
};

// The table, in its fixed order (it decides which template wins when several match).
const std::vector<ShortRow>& shortTextRows();

} // namespace tavlo
