/*
 * Pairs the English and Arabic wording used by the document lists. No text here has a placeholder,
 * so each can be shown as it stands once the language is picked.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the document lists, in both languages.
namespace tavlo::DocListTexts {

inline constexpr UiText nothingFound { u"Nothing found", u"لا نتائج" };
inline constexpr UiText cashCustomer { u"Cash customer", u"زبون نقدي" };
inline constexpr UiText cashSupplier { u"Cash supplier", u"مورد نقدي" };
inline constexpr UiText credit { u"Credit", u"آجل" };
inline constexpr UiText cash { u"Cash", u"نقدي" };
inline constexpr UiText tickets { u"Tickets", u"الفواتير المفتوحة" };
inline constexpr UiText held { u"Held", u"معلّقة" };
inline constexpr UiText add { u"Add", u"إضافة" };

} // namespace tavlo::DocListTexts
