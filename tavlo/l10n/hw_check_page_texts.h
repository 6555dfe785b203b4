#pragma once

#include "tavlo/core/ui_text.h"

// The device check page and its test question, in both languages. The page's title and hint are
// the settings section's own (`L::hwCheck`, `L::hwCheckHint`); device names, states and issue
// sentences come from HwText.
namespace tavlo::HwCheckPageTexts {

inline constexpr UiText checkAll { u"Check all", u"فحص الكل" };
inline constexpr UiText copyReport { u"Copy report", u"نسخ التقرير" };
inline constexpr UiText exportLog { u"Export log", u"تصدير السجل" };
// {0}: working, {1}: not working, {2}: warnings.
inline constexpr UiText summary { u"Working {0}, not working {1}, warnings {2}",
    u"يعمل {0}، لا يعمل {1}، تحذير {2}" };
inline constexpr UiText confirmed { u"Confirmed by a test", u"تأكّد بالتجربة" };
inline constexpr UiText scanHint { u"Scan any barcode here", u"امسح أي باركود هنا" };

// The actions of a device.
inline constexpr UiText test { u"Test", u"تجربة" };
inline constexpr UiText findPole { u"Find the display", u"بحث عن الشاشة" };
inline constexpr UiText openQueue { u"Open print queue", u"فتح قائمة الطباعة" };

// The question after a test.
inline constexpr UiText printed { u"Did the test slip print in full?", u"هل طُبعت ورقة التجربة كاملة؟" };
inline constexpr UiText sampleCart { u"See the sample cart on the customer screen?",
    u"هل ظهرت السلة التجريبية على شاشة الزبون؟" };
inline constexpr UiText poleLed { u"Do you see 12345.67 on the LED?",
    u"هل ظهر الرقم 12345.67 على شاشة LED؟" };
inline constexpr UiText poleText { u"See TAVLO TEST on the pole display?",
    u"هل ظهر TAVLO TEST على شاشة العمود؟" };
inline constexpr UiText drawerOpened { u"Did the drawer open?", u"هل انفتح الدرج؟" };
inline constexpr UiText no { u"No", u"لا" };
inline constexpr UiText yes { u"Yes", u"نعم" };

// Snack bar lines.
inline constexpr UiText reportCopied { u"Copied: paste it into WhatsApp or a message",
    u"نُسخ التقرير: الصقه في واتساب أو رسالة." };
inline constexpr UiText logSaved { u"Log saved", u"حُفظ السجل" };
inline constexpr UiText saveLogTitle { u"Save the diagnostics log", u"حفظ سجل التشخيص" };

} // namespace tavlo::HwCheckPageTexts
