#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the customer display's settings and of its sample cart, in both languages. The
// column and totals switches take their titles from the display's own texts (cust_display_texts.h).
namespace tavlo::CustDisplaySettingsTexts {

inline constexpr UiText hint { u"Faces the customer: cart and totals while selling",
    u"الشاشة المواجهة للزبون: السلة والإجماليات أثناء البيع" };
inline constexpr UiText enabled { u"Show the customer display during sales",
    u"إظهار شاشة الزبون أثناء البيع" };
inline constexpr UiText screen { u"Screen", u"الشاشة" };
inline constexpr UiText detect { u"Detect screens", u"كشف الشاشات" };
inline constexpr UiText automatic { u"Automatic (the screen that is not this one)",
    u"تلقائي (الشاشة غير هذه)" };
// The note after a detection and the message of a detection or test that found no second screen.
inline constexpr UiText noSecondScreen { u"No second screen: connect it, press «Detect screens»",
    u"لم تُكتشف شاشة ثانية: وصّلها واضغط «كشف الشاشات»" };
inline constexpr UiText lineColumns { u"Line columns", u"أعمدة الأسطر" };
inline constexpr UiText totals { u"Totals", u"الإجماليات" };
inline constexpr UiText welcomeText { u"Welcome text", u"نص الترحيب" };
inline constexpr UiText idlePicture { u"Idle picture", u"صورة الانتظار" };
inline constexpr UiText choosePicture { u"Choose picture", u"اختيار صورة" };
inline constexpr UiText removePicture { u"Remove picture", u"إزالة الصورة" };
inline constexpr UiText pictureTooBig { u"The picture is too large for the customer display",
    u"الصورة أكبر من أن تُعرض على شاشة الزبون" };
inline constexpr UiText liveWeight { u"Show the live weight while weighing",
    u"إظهار الوزن الحي أثناء الوزن" };
inline constexpr UiText showSample { u"Show with a sample", u"إظهار بعيّنة" };
inline constexpr UiText hideDisplay { u"Hide display", u"إخفاء الشاشة" };
inline constexpr UiText previewHere { u"Preview on this screen", u"معاينة على هذه الشاشة" };
inline constexpr UiText showing { u"Display is showing", u"الشاشة ظاهرة" };
inline constexpr UiText hidden { u"Display is hidden", u"الشاشة مخفية" };
// Followed by ": " and the error's text.
inline constexpr UiText couldNotOpen { u"Could not open the display on that screen",
    u"تعذّر فتح الشاشة على تلك الشاشة" };

// The sample cart: "Sample item 1" ...; the unit of its counted lines.
inline constexpr UiText sampleItem { u"Sample item", u"مادة تجريبية" };
inline constexpr UiText sampleUnit { u"Unit", u"الوحدة" };

} // namespace tavlo::CustDisplaySettingsTexts
