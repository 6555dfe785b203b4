#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the invoice editor's lines, in both languages.
namespace tavlo::InvoiceTexts {

inline constexpr UiText noItemWithBarcode { u"No item with this barcode", u"لا مادة بهذا الباركود" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
inline constexpr UiText createItem { u"Create item", u"إنشاء مادة" };
inline constexpr UiText labelNoWeight { u"The label carries no weight", u"الملصق لا يحمل وزناً" };
// The header of the tile sheet: "Lines: 3  ·  Net 12.50 $".
inline constexpr UiText linesNet { u"Lines: {0}  ·  Net {1} {2}", u"الأسطر: {0}  ·  الصافي {1} {2}" };

} // namespace tavlo::InvoiceTexts
