#pragma once

#include "tavlo/core/ui_text.h"

// The texts of a report's share menu and of saving its table, in both languages.
namespace tavlo::GridTexts {

inline constexpr UiText share { u"Share", u"مشاركة" };
inline constexpr UiText printA4 { u"Print A4", u"طباعة A4" };
inline constexpr UiText sharePdf { u"Share PDF", u"مشاركة PDF" };
inline constexpr UiText exportCsv { u"Export CSV (Excel)", u"تصدير CSV (إكسل)" };
inline constexpr UiText saved { u"Saved", u"تم الحفظ" };
inline constexpr UiText printingFailed { u"Printing failed", u"فشلت الطباعة" };
// {0} is the file's name.
inline constexpr UiText replaceFile { u"{0} already exists. Replace it?",
    u"الملف {0} موجود مسبقاً. هل تريد استبداله؟" };
// The report grid's header button over its groups.
inline constexpr UiText collapseAll { u"Collapse all", u"طي الكل" };
inline constexpr UiText expandAll { u"Expand all", u"فتح الكل" };

} // namespace tavlo::GridTexts
