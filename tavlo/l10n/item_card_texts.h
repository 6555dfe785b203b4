/*
 * Holds the labels and messages of the item card as English and Arabic pairs. Most stand alone,
 * while the two length messages take their limit as a value, so a new limit needs no new wording.
 * The refusal to delete is put together from parts: a general sentence with a placeholder and a
 * group of reasons written as clauses to go into it. Keep both halves in step when either is
 * reworded, in each language.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the item card, in both languages.
namespace tavlo::ItemCardTexts {

inline constexpr UiText add { u"Add", u"إضافة" };
inline constexpr UiText items { u"Items", u"المواد" };
inline constexpr UiText remove { u"Delete", u"حذف" };
inline constexpr UiText pictures { u"Pictures", u"الصور" };
inline constexpr UiText barcode { u"Barcode", u"الباركود" };
inline constexpr UiText scan { u"Scan", u"مسح" };
inline constexpr UiText name { u"Name", u"الاسم" };
inline constexpr UiText nameEn { u"Name (English)", u"الاسم بالإنجليزية" };
inline constexpr UiText required { u"Required", u"مطلوب" };
// Under a text field whose text is beyond textFieldMax; {0}: that limit.
inline constexpr UiText nameTooLong { u"A name holds at most {0} characters", u"لا يتجاوز الاسم {0} حرفاً" };
inline constexpr UiText codeTooLong { u"A barcode holds at most {0} characters",
    u"لا يتجاوز الباركود {0} حرفاً" };
inline constexpr UiText group { u"Group", u"المجموعة" };
inline constexpr UiText noGroup { u"No group", u"بدون مجموعة" };
inline constexpr UiText newGroup { u"New group", u"مجموعة جديدة" };
inline constexpr UiText service { u"Service (no stock)", u"خدمة (بلا مخزون)" };
inline constexpr UiText scale { u"Sold by weight (scale)", u"يُباع بالوزن (ميزان)" };
// This is a count of digits after the decimal point: 3 lets a weight be written as 1.250, and 0
// leaves whole numbers.
inline constexpr UiText weightDecimals { u"Weight decimals", u"كسور الوزن" };
inline constexpr UiText salePrice { u"Sale price", u"سعر البيع" };
inline constexpr UiText purchasePrice { u"Purchase price", u"سعر الشراء" };
inline constexpr UiText openingQty { u"Opening quantity", u"الكمية الافتتاحية" };
inline constexpr UiText openingPerStore { u"Opening stock per store", u"بضاعة أول المدة لكل مستودع" };
inline constexpr UiText balancePerStore { u"Balance per store", u"الرصيد حسب المستودع" };
// The rate is a percentage and not a fraction: 15 means 15 %, which adds 15 to a price of 100,
// while 0.15 would add only 0.15.
inline constexpr UiText saleTax { u"Sale tax rate %", u"نسبة ضريبة البيع %" };
inline constexpr UiText purchaseTax { u"Purchase tax rate %", u"نسبة ضريبة الشراء %" };
inline constexpr UiText units { u"Units", u"الوحدات" };
inline constexpr UiText attributes { u"Attributes", u"الخصائص" };
inline constexpr UiText baseUnit { u"Base unit", u"الوحدة الأساسية" };
inline constexpr UiText unit2 { u"Unit 2", u"الوحدة 2" };
inline constexpr UiText unit3 { u"Unit 3", u"الوحدة 3" };
// The factor says how many base units make one of the larger unit, as unitHint explains. For a box
// of 12 pieces with the piece as base unit it is 12, so 3 boxes are 36 pieces.
inline constexpr UiText factor { u"Factor", u"المعامل" };
inline constexpr UiText unitPrice { u"Sale price of unit", u"سعر بيع الوحدة" };
inline constexpr UiText unitHint { u"base units in one", u"كم وحدة أساسية فيها" };
inline constexpr UiText noUnit { u"None", u"لا شيء" };
inline constexpr UiText newUnitTitle { u"New unit name", u"اسم وحدة جديدة" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
inline constexpr UiText save { u"Save", u"حفظ" };
inline constexpr UiText saved { u"Saved", u"تم الحفظ" };
inline constexpr UiText deleteRecord { u"Delete this record?", u"حذف هذا السجل؟" };
// A complete sentence for the one case of documents; cannotDelete below takes its reason as a
// value instead.
inline constexpr UiText cannotDeleteDocuments { u"Cannot delete: there are documents on this record",
    u"لا يمكن الحذف: يوجد مستندات على هذا السجل" };
// {0}: the reasons of itemUsesText.
inline constexpr UiText cannotDelete { u"Cannot delete: {0}", u"لا يمكن الحذف: {0}" };

// The reasons an item cannot be deleted.
inline constexpr UiText usedByDocuments { u"it has documents", u"عليها مستندات" };
// Like the other reasons, this is a clause in lower case without a full stop, because it follows
// the colon of cannotDelete: "Cannot delete: it has an opening quantity".
inline constexpr UiText usedByOpening { u"it has an opening quantity", u"لها كمية أول المدة" };
inline constexpr UiText usedByCountDraft { u"it is in an open count draft", u"في جرد احتياطي مفتوح" };
inline constexpr UiText usedByParked { u"it is on a parked invoice", u"في فاتورة معلّقة" };

} // namespace tavlo::ItemCardTexts
