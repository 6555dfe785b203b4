#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the print preview and of its sample invoice, in both languages.
namespace tavlo::PrintPreviewTexts {

inline constexpr UiText hint { u"A sample invoice on the chosen paper",
    u"فاتورة نموذجية كما ستُطبع على الورق المختار." };
inline constexpr UiText failed { u"The preview could not be drawn", u"تعذرت المعاينة" };
inline constexpr UiText title { u"Print preview", u"معاينة الطباعة" };

// The sample invoice.
inline constexpr UiText party { u"Cash customer", u"زبون نقدي" };
inline constexpr UiText payText { u"Cash", u"نقدي" };
inline constexpr UiText item { u"Item {0}", u"مادة {0}" };
inline constexpr UiText thanks { u"Thank you", u"شكراً لكم" };
inline constexpr UiText note { u"Deliver in the evening (example)", u"التوصيل مساءً (مثال)" };

} // namespace tavlo::PrintPreviewTexts
