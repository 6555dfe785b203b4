/*
 * Holds the wording of one screen as compile-time constants, each pairing an English text with its
 * Arabic one. Both halves are UTF-16 literals given by position, English first, so a new entry has
 * to keep that order. Because the constants are inline, many source files can include them and
 * still share one object for each.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the receipt and payment voucher screen, in both languages; "{0}" marks where a
// value goes.
namespace tavlo::VoucherTexts {

// The form.
inline constexpr UiText date { u"Date", u"التاريخ" };
inline constexpr UiText customer { u"Customer", u"زبون" };
inline constexpr UiText supplier { u"Supplier", u"مورد" };
inline constexpr UiText expense { u"Expense", u"مصروف" };
inline constexpr UiText party { u"Party", u"الطرف" };
inline constexpr UiText selectParty { u"Select party", u"اختر الطرف" };
inline constexpr UiText amount { u"Amount", u"المبلغ" };
inline constexpr UiText note { u"Note", u"البيان" };
inline constexpr UiText linkedInvoice { u"Linked invoice", u"الفاتورة المرتبطة" };
inline constexpr UiText none { u"None", u"لا شيء" };
inline constexpr UiText save { u"Save", u"حفظ" };
inline constexpr UiText print { u"Print", u"طباعة" };
inline constexpr UiText remove { u"Delete", u"حذف" };
// Both languages carry the same {0}, and a translation that dropped it would lose the currency.
// With USD filled in, the English reads "Currency kept as chosen (USD)."
inline constexpr UiText currencyKept { u"Currency kept as chosen ({0}).", u"بقيت العملة كما اخترتها ({0})." };

// The checks of a save, in their order.
inline constexpr UiText needExpense { u"Expense", u"مصروف" };
inline constexpr UiText needParty { u"Select a customer or supplier", u"اختر زبوناً أو مورداً" };
// The wording rules out zero itself, so it fits an amount of 0 as well as a negative one.
inline constexpr UiText needAmount { u"Enter an amount greater than zero", u"أدخل مبلغاً أكبر من صفر" };
inline constexpr UiText invalidNumber { u"Invalid number", u"رقم غير صحيح" };

// Save, print, delete.
inline constexpr UiText saved { u"Saved", u"تم الحفظ" };
inline constexpr UiText printFailed { u"Printing failed", u"فشلت الطباعة" };
inline constexpr UiText deleteRecord { u"Delete this record?", u"حذف هذا السجل؟" };
inline constexpr UiText thankYou { u"Thank you", u"شكراً لكم" };
inline constexpr UiText deletedReadOnly {
    u"This voucher is deleted: it can be viewed and printed, not changed",
    u"هذا السند محذوف: يمكن عرضه وطباعته دون تعديله"
};
inline constexpr UiText partlyOpened { u"The voucher did not open completely: it cannot be saved",
    u"لم يُفتح السند كاملاً: لا يمكن حفظه" };

} // namespace tavlo::VoucherTexts
