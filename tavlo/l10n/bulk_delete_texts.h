#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the bulk delete pages, in both languages. The hints and confirmations that the
// short-text catalogue explains are in core/ui_texts.h.
namespace tavlo::BulkDeleteTexts {

// The kinds' titles.
inline constexpr UiText titleSales { u"Sales invoices", u"فواتير المبيع" };
inline constexpr UiText titlePurchases { u"Purchase invoices", u"فواتير الشراء" };
inline constexpr UiText titleWarehouse { u"Warehouse transactions", u"الحركات المستودعية" };
inline constexpr UiText titleAccounting { u"Accounting transactions", u"الحركات المحاسبية" };
inline constexpr UiText titleSuppliers { u"Suppliers", u"الموردون" };
inline constexpr UiText titleCustomers { u"Customers", u"الزبائن" };
inline constexpr UiText titleItems { u"Items", u"المواد" };

// What a delete removes; {0} is the number.
inline constexpr UiText whatSales { u"{0} {0|sales invoice|sales invoices}", u"{0} فاتورة مبيع" };
inline constexpr UiText whatSaleReturns { u"{0} {0|sales return|sales returns}", u"{0} مرتجع مبيع" };
inline constexpr UiText whatParked { u"{0} {0|parked invoice|parked invoices}", u"{0} فاتورة معلّقة" };
inline constexpr UiText whatPurchases { u"{0} {0|purchase invoice|purchase invoices}", u"{0} فاتورة شراء" };
inline constexpr UiText whatPurchaseReturns { u"{0} {0|purchase return|purchase returns}",
    u"{0} مرتجع شراء" };
inline constexpr UiText whatCounts { u"{0} {0|stock count|stock counts}", u"{0} جرد" };
inline constexpr UiText whatDamaged { u"{0} damaged goods", u"مواد تالفة: {0}" };
inline constexpr UiText whatTransfers { u"{0} {0|transfer|transfers}", u"{0} مناقلة" };
inline constexpr UiText whatOpeningItems { u"opening stock of {0} {0|item|items}",
    u"بضاعة أول المدة لـ {0} مادة" };
inline constexpr UiText whatCountDrafts { u"{0} {0|count draft|count drafts}", u"{0} جرد احتياطي" };
inline constexpr UiText whatReceipts { u"{0} {0|receipt voucher|receipt vouchers}", u"{0} سند قبض" };
inline constexpr UiText whatPayments { u"{0} {0|payment voucher|payment vouchers}", u"{0} سند صرف" };
inline constexpr UiText whatPartyOpenings {
    u"opening balances of {0} {0|customer or supplier|customers and suppliers}",
    u"الرصيد الافتتاحي لـ {0} زبون ومورد"
};
inline constexpr UiText whatSuppliers { u"{0} {0|supplier|suppliers}", u"{0} مورد" };
inline constexpr UiText whatCustomers { u"{0} {0|customer|customers}", u"{0} زبون" };
inline constexpr UiText whatItems { u"{0} {0|item|items}", u"{0} مادة" };

// The delete-documents page.
// {0}: the title of the kind, {1}: the date and time of the delete.
// The title of the undo's question.
inline constexpr UiText undoTitle { u"Undo the last delete", u"تراجع عن آخر حذف" };
inline constexpr UiText undoLast { u"Undo the last delete ({0}, {1})", u"تراجع عن آخر حذف ({0}، {1})" };
inline constexpr UiText deleting { u"Deleting…", u"جارٍ الحذف…" };
inline constexpr UiText nothingToDelete { u"Nothing to delete", u"لا يوجد شيء للحذف" };
inline constexpr UiText itemsStay { u"{0} stay: they have movement", u"يبقى {0}: عليها حركة" };
inline constexpr UiText partiesStay { u"{0} stay: they have documents", u"يبقى {0}: عليهم مستندات" };
inline constexpr UiText chooseItems { u"Choose items", u"اختيار المواد" };
inline constexpr UiText deleteButton { u"Delete", u"حذف" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
// {0}: the title of the kind.
inline constexpr UiText deleteTitle { u"Delete {0}?", u"حذف {0}؟" };
// {0}: what was deleted (a wipeWhat text).
inline constexpr UiText deleted { u"Deleted: {0}", u"تم الحذف: {0}" };
// {0}: the title of the kind.
inline constexpr UiText undone { u"The delete of {0} was undone.", u"تم التراجع عن حذف {0}." };

// The delete-items page.
inline constexpr UiText search { u"Search", u"بحث" };
inline constexpr UiText allGroups { u"All", u"الكل" };
inline constexpr UiText noGroup { u"No group", u"بدون مجموعة" };
// {0}: the free items shown.
inline constexpr UiText noMovement { u"No movement: {0}", u"بلا حركة: {0}" };
inline constexpr UiText tickAll { u"Tick all", u"تأشير الكل" };
inline constexpr UiText untickAll { u"Untick all", u"إلغاء التأشير" };
inline constexpr UiText noFreeHere { u"No items without movement here.", u"لا توجد هنا مواد بلا حركة." };
// {0}: the kept items shown.
inline constexpr UiText haveMovement { u"Have movement, they stay: {0}", u"عليها حركة، تبقى: {0}" };
// {0}: the items picked.
inline constexpr UiText deleteItems { u"Delete {0} {0|item|items}", u"حذف {0} مادة" };
inline constexpr UiText deleteItemsTitle { u"Delete {0} {0|item|items}?", u"حذف {0} مادة؟" };
// {0}: the items deleted.
inline constexpr UiText itemsDeleted { u"{0} items deleted", u"حُذفت {0} مادة" };
inline constexpr UiText itemsKeptNow { u"{0} kept: they have movement now",
    u"بقيت {0} مادة لأن عليها حركة الآن" };
inline constexpr UiText keptJoin { u"  ·  ", u"  ·  " };

} // namespace tavlo::BulkDeleteTexts
