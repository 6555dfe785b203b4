/*
 * Holds the wording for a transfer from the list through the document and its printed sheet to
 * receiving or returning the goods. Only the item count uses a {0}; the other texts with a value
 * are joined from pieces, whose end spaces and punctuation must be kept. Goods on the way appear
 * in several forms, as a status, a label before a value and an answer to a save, so a change of
 * term has to be made in each.
 */
#pragma once

#include "tavlo/core/ui_text.h"
#include "tavlo/core/ui_texts.h"

// The texts of the transfer screens (the list, the document, the receive dialog), in both
// languages.
namespace tavlo::TransferTexts {

// The list.
inline constexpr UiText listTitle { u"Transfers", u"المناقلات" };
inline constexpr UiText newTransfer { u"New transfer", u"مناقلة جديدة" };
inline constexpr UiText nothingFound { u"Nothing found", u"لا نتائج" };
// The English picks its word by the number, "1 item" but "3 items", while the Arabic uses one form
// for every count.
inline constexpr UiText items { u"{0} {0|item|items}", u"{0} مادة" };
// The Arabic arrow points left, so that it still leads from the first name to the second when read
// from right to left.
inline constexpr UiText arrow { u" → ", u" ← " };

// The status of a transfer.
inline constexpr UiText statusDone { u"Done", u"تمت" };
inline constexpr UiText statusOnTheWay { u"On the way", u"في الطريق" };
inline constexpr UiText statusReceived { u"Received", u"مستلمة" };

// The document.
inline constexpr UiText title { u"Transfer", u"مناقلة" };
inline constexpr UiText needTwoStores { u"A transfer needs two stores: Settings → Stores",
    u"المناقلة تحتاج مستودعين: الإعدادات ← المستودعات" };
inline constexpr UiText oneStageHint { u"One stage: quantities move on save",
    u"مرحلة واحدة: تنتقل الكميات عند حفظ المناقلة." };
inline constexpr UiText date { u"Date", u"التاريخ" };
inline constexpr UiText fromStore { u"From store", u"من مستودع" };
inline constexpr UiText toStore { u"To store", u"إلى مستودع" };
inline constexpr UiText note { u"Note", u"البيان" };
inline constexpr UiText addItem { u"Add item", u"إضافة مادة" };
inline constexpr UiText unit { u"Unit", u"الوحدة" };
inline constexpr UiText qty { u"Qty", u"الكمية" };
inline constexpr UiText remove { u"Delete", u"حذف" };
inline constexpr UiText sent { u"Sent", u"المرسَل" };
inline constexpr UiText received { u"Received", u"المستلَم" };
inline constexpr UiText returned { u"Returned", u"المُعاد" };
// Ends in a colon and a space for the value that follows; statusOnTheWay is the same phrase
// standing alone.
inline constexpr UiText onTheWay { u"On the way: ", u"في الطريق: " };
inline constexpr UiText send { u"Send", u"إرسال" };
inline constexpr UiText save { u"Save", u"حفظ" };
inline constexpr UiText printA4 { u"Print A4", u"طباعة A4" };
inline constexpr UiText sharePdf { u"Share PDF", u"مشاركة PDF" };
inline constexpr UiText print { u"Print", u"طباعة" };

// The checks and answers of a save.
inline constexpr UiText serviceRefused { u"A service has no stock to move", u"الخدمة لا مخزون لها لتُنقل" };
inline constexpr UiText twoStores { u"Choose two different stores", u"اختر مستودعين مختلفين" };
inline constexpr UiText addLine { u"Add at least one line", u"أضف سطراً واحداً على الأقل" };
// Followed by the items' names with nameJoin between them: "Stock will go negative for: Tea,
// Sugar".
inline constexpr UiText negativeStock { u"Stock will go negative for: ", u"سيصبح المخزون سالباً للمواد: " };
inline constexpr UiText nameJoin { u", ", u"، " };
// Tells the user that a step is left, which the plain saved text does not: the goods still have to
// be received.
inline constexpr UiText savedOnTheWay { u"Saved, on the way: receive from Transfers",
    u"حُفظت المناقلة والبضاعة في الطريق. استلمها من المناقلات." };
inline constexpr UiText saved { u"Saved", u"تم الحفظ" };

// The printed sheet.
inline constexpr UiText barcode { u"Barcode", u"الباركود" };
inline constexpr UiText name { u"Name", u"الاسم" };

// Receiving and returning.
inline constexpr UiText receive { u"Receive", u"استلام" };
inline constexpr UiText returnRest { u"Return the rest to the source", u"إعادة الباقي للمصدر" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
// Followed by the source store's name and `question`.
inline constexpr UiText returnAsk { u"Return the rest on the way to ", u"إعادة ما بقي في الطريق إلى " };
// The Arabic has its own mirrored question mark, so the sign cannot be shared between the
// languages.
inline constexpr UiText question { u"?", u"؟" };

} // namespace tavlo::TransferTexts
