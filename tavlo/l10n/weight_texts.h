/*
 * Supplies the wording for taking a weight from a scale or a scanned label, each constant giving
 * English first and Arabic second. The states of the scale have their own texts, as do the ways a
 * scanned label can fail. Two of the texts end in a space because a value is meant to follow them.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the weight dialog and of the weighing of a new line, in both languages.
namespace tavlo::WeightTexts {

inline constexpr UiText sameWeightAgain { u"Same weight as the last line. Add again?",
    u"الوزن نفسه كالسطر السابق. إضافته مرة أخرى؟" };
// The trailing space belongs to the text in both languages: with "kg" appended the English reads
// "Price per kg", and without the space it would run together.
inline constexpr UiText pricePer { u"Price per ", u"السعر لكل " };
inline constexpr UiText unit { u"Unit", u"الوحدة" };
inline constexpr UiText weight { u"Weight", u"الوزن" };
inline constexpr UiText scanLabel { u"Scan the scale label", u"امسح ملصق الميزان" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
inline constexpr UiText ok { u"OK", u"موافق" };
inline constexpr UiText weightAboveZero { u"Weight must be more than zero",
    u"الوزن يجب أن يكون أكبر من صفر" };
inline constexpr UiText scaleOff { u"Scale off", u"الميزان مطفأ" };
inline constexpr UiText connecting { u"Connecting…", u"جارٍ الاتصال…" };
// One text covers two conditions, so it does not tell the user which of them applies.
inline constexpr UiText notZeroed { u"Scale not zeroed or overloaded", u"الميزان غير مصفّر أو محمّل زيادة" };
inline constexpr UiText noReply { u"No reply from the scale", u"لا رد من الميزان" };
inline constexpr UiText liveWeight { u"Live weight", u"الوزن الحي" };
inline constexpr UiText moving { u"moving", u"يتحرك" };
inline constexpr UiText port { u"Port", u"المنفذ" };
inline constexpr UiText reply { u"Reply", u"الرد" };
inline constexpr UiText parser { u"Parser", u"التحليل" };
// There is no {0} here; the value goes after the colon and space, so 3 gives "Damaged readings
// skipped: 3".
inline constexpr UiText skippedReadings { u"Damaged readings skipped: ", u"قراءات تالفة تم تجاهلها: " };
inline constexpr UiText tare { u"Tare", u"فارغ" };
inline constexpr UiText zero { u"Zero", u"تصفير" };
inline constexpr UiText readScale { u"Read scale", u"قراءة الميزان" };
inline constexpr UiText readingScale { u"Reading the scale…", u"جارٍ قراءة الميزان…" };
inline constexpr UiText noPatternMatches { u"No pattern matches", u"لا نمط ينطبق" };
inline constexpr UiText noItemWithBarcode { u"No item with this barcode", u"لا مادة بهذا الباركود" };
inline constexpr UiText labelNoWeight { u"The label carries no weight", u"الملصق لا يحمل وزناً" };

} // namespace tavlo::WeightTexts
