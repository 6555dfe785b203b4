/*
 * Pairs each wording as a compile-time constant, English first and Arabic second. A caller picks
 * the language at the moment of use with `of`, as the editor does with `ST::name.of(l)`, so
 * nothing here holds a current language. Texts with numbered placeholders are templates: both
 * languages carry the same numbers, so one set of values fills either. Several sentences spell out
 * limits as plain digits, and a changed limit needs its sentence changed in both languages.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the weighing-label pattern page and its editor, in both languages. "Weight" and
// "No pattern matches" are the weight dialog's own (WeightTexts).
namespace tavlo::ScaleLabelTexts {

inline constexpr UiText title { u"Label barcode patterns", u"أنماط باركود الملصق" };
inline constexpr UiText noPatterns { u"No patterns yet: add a preset or custom",
    u"لا أنماط بعد. أضف نمطاً جاهزاً أو مخصصاً." };
inline constexpr UiText add { u"Add a pattern", u"إضافة نمط" };
// The digit counts are part of the text, not placeholders, so they do not follow a change to the
// preset they describe.
inline constexpr UiText addWeight { u"Weight label (2 + code 5 + grams 5)",
    u"ملصق وزن (2 + رمز 5 + غرامات 5)" };
inline constexpr UiText addPrice { u"Price label (2 + code 5 + price 5)", u"ملصق سعر (2 + رمز 5 + سعر 5)" };
inline constexpr UiText custom { u"Custom pattern", u"نمط مخصص" };
inline constexpr UiText pattern { u"Pattern", u"نمط" };
inline constexpr UiText totalPrice { u"Total price", u"السعر الإجمالي" };
inline constexpr UiText edit { u"Edit", u"تعديل" };

// The one-line description of a pattern.
inline constexpr UiText prefix { u"Prefix", u"البادئة" };
inline constexpr UiText codeStartsAt { u"Code starts at", u"بداية الرمز" };

// The barcode test.
inline constexpr UiText testTitle { u"Test a barcode", u"جرّب باركوداً" };
inline constexpr UiText barcode { u"Barcode", u"الباركود" };
// {0}: the pattern's name, {1}: the item code, {2}: the value word, {3}: the value.
inline constexpr UiText testLine { u"Pattern: {0} · code {1} · {2} {3}",
    u"النمط: {0} · الرمز {1} · {2} {3}" };
// Ends in a space in both languages, so what is appended needs no separator of its own.
inline constexpr UiText testItem { u"Item: ", u"المادة: " };
inline constexpr UiText testNoItem { u"No item with code ", u"لا مادة بالرمز " };
inline constexpr UiText soldByWeight { u"Sold by weight (scale)", u"يُباع بالوزن (ميزان)" };

// A stored list that could not be read.
inline constexpr UiText unreadable { u"The stored patterns could not be read",
    u"تعذّرت قراءة الأنماط المحفوظة" };
inline constexpr UiText unreadableNote { u"They stay as they are until you start a new list",
    u"تبقى كما هي حتى تبدأ قائمة جديدة" };
inline constexpr UiText startNewList { u"Start a new list", u"بدء قائمة جديدة" };
// Promises that the unreadable text is kept in the log; the action behind this question has to
// keep that true.
inline constexpr UiText askNewList {
    u"Start a new pattern list? The stored patterns could not be read; their text goes to the diagnostics "
    u"log.",
    u"بدء قائمة أنماط جديدة؟ تعذّرت قراءة الأنماط المحفوظة، ويُحفظ نصها في سجل التشخيص."
};

// The editor.
inline constexpr UiText name { u"Name", u"الاسم" };
inline constexpr UiText enabled { u"Enabled", u"مفعّل" };
// 0 has to be typed: the editor reads an emptied field as the preset's length, not as 0.
inline constexpr UiText barcodeLength { u"Barcode length (0 = any)", u"طول الباركود (0 = أي طول)" };
inline constexpr UiText valueInside { u"Value inside the barcode", u"القيمة داخل الباركود" };
inline constexpr UiText codeLength { u"Code length", u"طول الرمز" };
// Counted from 0, so a value that starts at 7 with 5 digits takes positions 7 to 11.
inline constexpr UiText valueStartsAt { u"Value starts at", u"بداية القيمة" };
inline constexpr UiText valueLength { u"Value length", u"طول القيمة" };
inline constexpr UiText valueDecimals { u"Value decimals", u"كسور القيمة" };
inline constexpr UiText codeMatches { u"Code matches", u"الرمز يطابق" };
inline constexpr UiText itemBarcode { u"Item barcode", u"باركود المادة" };
inline constexpr UiText itemNumber { u"Item number", u"رقم المادة" };
inline constexpr UiText stripZeros { u"Strip leading zeros from the code", u"حذف الأصفار البادئة من الرمز" };
inline constexpr UiText positionsNote { u"Positions count from 0 at the first digit.",
    u"المواضع تُعدّ من 0 عند أول رقم." };
inline constexpr UiText remove { u"Delete", u"حذف" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
inline constexpr UiText save { u"Save", u"حفظ" };

// The problems of a pattern; the numbers are the pattern's own.
inline constexpr UiText problemLength { u"Barcode length: 0 to 40", u"طول الباركود من 0 إلى 40" };
// Can be reached by typing: the editor's number fields carry input hints but no validator, and
// "-1" reads as a whole number.
inline constexpr UiText problemNegative { u"Positions cannot be below zero", u"المواضع لا تكون أقل من صفر" };
inline constexpr UiText problemCodeLen { u"The item code needs at least one digit",
    u"رقم المادة يحتاج خانة واحدة على الأقل" };
inline constexpr UiText problemValueLen { u"The value needs 1 to 12 digits",
    u"القيمة تحتاج من 1 إلى 12 خانة" };
// {0}: the start, {1}: the digits, {2}: where they end, {3}: the barcode length.
inline constexpr UiText problemCodeEnd {
    u"The item code (from position {0}, {1} digits) ends at {2}, past the barcode length {3}",
    u"رقم المادة (من الموضع {0}، {1} خانات) ينتهي عند {2}، بعد طول الباركود {3}"
};
// Takes the same four values in the same order as `problemCodeEnd`. A value from position 7 with 5
// digits needs position 11, while a barcode of length 10 stops at position 9.
inline constexpr UiText problemValueEnd {
    u"The value (from position {0}, {1} digits) ends at {2}, past the barcode length {3}",
    u"القيمة (من الموضع {0}، {1} خانات) تنتهي عند {2}، بعد طول الباركود {3}"
};
// A code from position 2 with 5 digits takes 2 to 6, so a value that starts at 6 shares a digit
// with it and one that starts at 7 does not.
inline constexpr UiText problemOverlap { u"The item code and the value overlap",
    u"رقم المادة والقيمة متداخلان" };
inline constexpr UiText problemPrefixDigits { u"The prefix must be digits only", u"البادئة أرقام فقط" };
inline constexpr UiText problemPrefixLong { u"The prefix is longer than the barcode",
    u"البادئة أطول من الباركود" };
// The same range that `ScalePatternDialog::entered` clamps to; the two have to change together.
inline constexpr UiText problemDecimals { u"Decimals must be between 0 and 6",
    u"الخانات العشرية من 0 إلى 6" };

} // namespace tavlo::ScaleLabelTexts
