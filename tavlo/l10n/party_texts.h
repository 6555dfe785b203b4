/*
 * Holds the labels, filters and column titles for customers and suppliers as English and Arabic
 * pairs, shared by the list and the party card. Customers and suppliers use the same texts, so
 * those about balances have to hold for both, although a debt runs the opposite way for each. Two
 * texts take a number; the rest are shown as they stand.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the customers and suppliers list and of the party card, in both languages; "{0}"
// marks where a value goes.
namespace tavlo::PartyTexts {

// The card.
inline constexpr UiText add { u"Add", u"إضافة" };
inline constexpr UiText customer { u"Customer", u"زبون" };
inline constexpr UiText supplier { u"Supplier", u"مورد" };
inline constexpr UiText statement { u"Account Statement", u"كشف حساب" };
inline constexpr UiText remove { u"Delete", u"حذف" };
inline constexpr UiText name { u"Name", u"الاسم" };
inline constexpr UiText nameEn { u"Name (English)", u"الاسم بالإنجليزية" };
inline constexpr UiText phone { u"Phone", u"الهاتف" };
inline constexpr UiText taxNumber { u"Tax number", u"الرقم الضريبي" };
inline constexpr UiText address { u"Address", u"العنوان" };
inline constexpr UiText openingBalance { u"Opening balance", u"الرصيد الافتتاحي" };
// The sign is read by the kind of party: 500 on a customer means he owes the shop 500, and 500 on
// a supplier means the shop owes him 500. A negative amount turns each of them round.
inline constexpr UiText openingHint { u"Positive = the customer owes us / we owe the supplier",
    u"موجب = الزبون مدين لنا / نحن مدينون للمورد" };
inline constexpr UiText creditLimit { u"Credit limit", u"سقف الدين" };
// Zero switches the limit off and does not forbid credit, so a comparison of balance and limit has
// to leave out a limit of 0; otherwise a balance of 1 would already count as over it.
inline constexpr UiText limitHint { u"0 = no limit", u"0 = بلا سقف" };
inline constexpr UiText defaultCurrency { u"Default currency", u"العملة الافتراضية" };
inline constexpr UiText systemCurrency { u"System currency", u"عملة النظام" };
inline constexpr UiText save { u"Save", u"حفظ" };
inline constexpr UiText saved { u"Saved", u"تم الحفظ" };
inline constexpr UiText required { u"Required", u"مطلوب" };
inline constexpr UiText deleteRecord { u"Delete this record?", u"حذف هذا السجل؟" };
// The same two texts as ItemCardTexts::cannotDeleteDocuments, kept as a separate constant; reword
// both together.
inline constexpr UiText cannotDelete { u"Cannot delete: there are documents on this record",
    u"لا يمكن الحذف: يوجد مستندات على هذا السجل" };

// The list.
inline constexpr UiText title { u"Customers & Suppliers", u"الزبائن والموردون" };
inline constexpr UiText customers { u"Customers", u"الزبائن" };
inline constexpr UiText suppliers { u"Suppliers", u"الموردون" };
inline constexpr UiText filters { u"Filters", u"عوامل التصفية" };
inline constexpr UiText search { u"Search", u"بحث" };
inline constexpr UiText allBalances { u"All balances", u"كل الأرصدة" };
inline constexpr UiText owesUs { u"Owes us", u"مستحق عليه" };
inline constexpr UiText weOwe { u"We owe", u"مستحق له" };
// The case between owesUs and weOwe: a settled party belongs to neither of them.
inline constexpr UiText zeroBalance { u"Zero balance", u"رصيد صفري" };
inline constexpr UiText overLimit { u"Over credit limit", u"تجاوز سقف الدين" };
inline constexpr UiText anyActivity { u"Any activity", u"أي نشاط" };
// {0}: the number of days.
inline constexpr UiText noActivity { u"No activity {0}+ days", u"بلا حركة منذ {0} يوماً فأكثر" };
inline constexpr UiText nothingFound { u"Nothing found", u"لا نتائج" };
inline constexpr UiText number { u"No.", u"الرقم" };
inline constexpr UiText previousBalance { u"Previous balance", u"الرصيد السابق" };
inline constexpr UiText debit { u"Debit", u"مدين" };
// This is the credit side of an account, the opposite of debit. EditorTexts::credit has the same
// English word but means a sale on credit and has another Arabic word, so one cannot replace the
// other.
inline constexpr UiText credit { u"Credit", u"دائن" };
inline constexpr UiText balance { u"Balance", u"الرصيد" };
inline constexpr UiText lastInvoice { u"Last invoice", u"آخر فاتورة" };
inline constexpr UiText lastVoucher { u"Last voucher", u"آخر سند" };
// {0}: the number of rows shown.
inline constexpr UiText total { u"Total ({0})", u"المجموع ({0})" };
inline constexpr UiText edit { u"Edit", u"تعديل" };
inline constexpr UiText receivePayment { u"Receive payment", u"قبض دفعة" };
inline constexpr UiText makePayment { u"Make payment", u"صرف دفعة" };

} // namespace tavlo::PartyTexts
