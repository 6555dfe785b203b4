#pragma once

#include "tavlo/core/ui_text.h"

#include <QStringList>

// The pole display's settings and its finder, in both languages (the hints with longer
// explanations are in UiTexts).
namespace tavlo::PoleTexts {

// The command sets by their shown names, in the order of their values; the same in every language.
inline QStringList commandSets()
{
    return { QStringLiteral("Epson ESC/POS (DM-D)"), QStringLiteral("CD5220"), QStringLiteral("AEDEX"),
        QStringLiteral("LED 8-digit (numbers)") };
}

inline constexpr UiText commandSet { u"Command set", u"مجموعة الأوامر" };

// The settings section.
inline constexpr UiText sendSale { u"Send the sale to the pole display", u"إرسال البيع إلى شاشة العمود" };
inline constexpr UiText port { u"Port / device", u"المنفذ / الجهاز" };
inline constexpr UiText baud { u"Baud", u"السرعة" };
inline constexpr UiText cols { u"Characters per line", u"عدد الأحرف في السطر" };
inline constexpr UiText idleText { u"Idle text (Latin letters)", u"نص الانتظار (بأحرف لاتينية)" };
inline constexpr UiText connect { u"Connect", u"اتصال" };
inline constexpr UiText testText { u"Test text", u"نص تجريبي" };
inline constexpr UiText clear { u"Clear", u"مسح" };
inline constexpr UiText connected { u"Connected", u"متصل" };
inline constexpr UiText lastSent { u"Last sent", u"آخر إرسال" };
inline constexpr UiText refresh { u"Refresh", u"تحديث" };

// The finder.
inline constexpr UiText findTitle { u"Find the display", u"بحث عن الشاشة" };
inline constexpr UiText portsTried { u"Ports tried: ", u"المنافذ التي نجرّبها: " };
inline constexpr UiText start { u"Start", u"ابدأ" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
// {0}: the speed.
inline constexpr UiText stepAsk { u"Speed {0}: which number shows now?",
    u"السرعة {0}: ما الرقم الظاهر على الشاشة الآن؟" };
inline constexpr UiText nothingSeen { u"Nothing, or strange signs", u"لا شيء أو رموز غريبة" };
inline constexpr UiText couldNotWrite { u"Could not write to: ", u"لم نستطع الكتابة إلى: " };
// {0}: the port, {1}: the speed.
inline constexpr UiText found { u"Found: {0} at speed {1}. Saved in Settings.",
    u"وجدناها: {0} بسرعة {1}. حُفظت في الإعدادات." };
inline constexpr UiText done { u"Done", u"تم" };
inline constexpr UiText close { u"Close", u"إغلاق" };

// Ports, numbers and error details inside Arabic text read left to right.
inline QString ltr(const QString& text)
{
    return text.isEmpty() ? text : QChar(0x2066) + text + QChar(0x2069);
}

} // namespace tavlo::PoleTexts
