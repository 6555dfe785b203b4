/*
 * Holds the wording of the invoice editor's messages and labels as compile-time pairs, English
 * first and Arabic second. Nothing here checks or formats: the code that uses a pair picks the
 * language and fills the numbered placeholders. The same number must mean the same value in both
 * languages, because one list of values serves whichever text is picked. Some texts are fragments
 * that get their sense from what is put in or added after them, so changing their case,
 * punctuation or spacing changes the finished sentence.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the invoice editor's opening, header, save, print, delete and drawer, in both
// languages; "{0}", "{1}" and "{2}" mark where the values go.
namespace tavlo::EditorTexts {

// Opening and header.
inline constexpr UiText currencyKept { u"Currency kept as chosen ({0}).", u"بقيت العملة كما اخترتها ({0})." };
inline constexpr UiText linkedInvoice { u"Linked invoice", u"الفاتورة المرتبطة" };
inline constexpr UiText none { u"None", u"لا شيء" };
inline constexpr UiText openFailed { u"Could not open the invoice", u"تعذّر فتح الفاتورة" };
inline constexpr UiText deletedReadOnly {
    u"This invoice is deleted: it can be viewed and printed, not changed",
    u"هذه الفاتورة محذوفة: يمكن عرضها وطباعتها دون تعديلها"
};
inline constexpr UiText partlyOpened { u"The invoice did not open completely: it cannot be saved",
    u"لم تُفتح الفاتورة كاملة: لا يمكن حفظها" };

// The checks of a save, in their order.
inline constexpr UiText addLine { u"Add at least one line", u"أضف سطراً واحداً على الأقل" };
inline constexpr UiText creditNeedsParty { u"A credit invoice needs a customer or supplier",
    u"الفاتورة الآجلة تحتاج زبوناً أو مورداً" };
// "line 2 (Soap)".
inline constexpr UiText lineRef { u"line {0} ({1})", u"السطر {0} ({1})" };
inline constexpr UiText qtyNotPositive { u"{0}: the quantity must be more than zero",
    u"{0}: الكمية يجب أن تكون أكبر من صفر" };
// A scanner types into whatever field has the focus, so a 13-digit barcode can land in the
// quantity as a number in the trillions. Showing that number as {1} lets the user recognise the
// code.
inline constexpr UiText qtyTooLarge { u"{0}: quantity {1} too large (barcode scanned in?)",
    u"{0}: الكمية {1} كبيرة جداً (باركود في خانة الكمية؟)" };
inline constexpr UiText priceNotAccepted { u"{0}: the price {1} is not acceptable",
    u"{0}: السعر {1} غير مقبول" };
inline constexpr UiText rateNotPositive { u"The rate must be above zero",
    u"سعر الصرف يجب أن يكون أكبر من صفر" };
inline constexpr UiText lineDiscountTooLarge { u"Discount on {0} exceeds the line",
    u"الخصم على {0} أكبر من قيمة السطر" };
// The wording sets the bound above 100, so exactly 100, a full discount, is not described as an
// error.
inline constexpr UiText percentOver100 { u"A percentage cannot be over 100",
    u"لا يمكن أن تتجاوز النسبة 100" };
inline constexpr UiText discountOverAmount { u"The discount is more than the amount",
    u"الخصم أكبر من المبلغ" };
inline constexpr UiText paidLess { u"Paid is less than the net.", u"المدفوع أقل من الصافي." };
inline constexpr UiText requiredAnswer { u"{0}: {1} (Required)", u"{0}: {1} (إلزامي)" };
inline constexpr UiText overCreditLimit { u"{0}: balance {1} over the credit limit {2}",
    u"{0}: الرصيد {1} يتجاوز سقف الدين {2}" };
// There is no placeholder, so the item names have to be joined on at the end. Keep the closing
// space in both languages, or the first name sticks to the colon.
inline constexpr UiText stockNegative { u"Stock will go negative for: ", u"سيصبح المخزون سالباً للمواد: " };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
inline constexpr UiText continueAnyway { u"Continue anyway", u"متابعة على أي حال" };
inline constexpr UiText saved { u"Saved", u"تم الحفظ" };

// Printing, the drawer and deleting.
inline constexpr UiText printFailed { u"Printing failed", u"فشلت الطباعة" };
inline constexpr UiText drawerFailed { u"Could not open the drawer", u"تعذّر فتح الدرج" };
inline constexpr UiText drawerSent { u"Drawer pulse sent", u"أُرسلت نبضة الدرج" };
inline constexpr UiText deleteRecord { u"Delete this record?", u"حذف هذا السجل؟" };
inline constexpr UiText cashCustomer { u"Cash customer", u"زبون نقدي" };
inline constexpr UiText cashSupplier { u"Cash supplier", u"مورد نقدي" };
inline constexpr UiText credit { u"Credit", u"آجل" };
inline constexpr UiText cash { u"Cash", u"نقدي" };
inline constexpr UiText thankYou { u"Thank you", u"شكراً لكم" };
inline constexpr UiText net { u"Net", u"الصافي" };
inline constexpr UiText paid { u"Paid", u"المدفوع" };
inline constexpr UiText change { u"Change", u"الباقي" };

} // namespace tavlo::EditorTexts
