/*
 * Gives the home screen, its today card and the reports one shared set of names, so a changed
 * wording shows wherever the constant is used. Apart from the application title, each entry is an
 * English and Arabic pair resolved by language at the point of use. The comments group entries by
 * where they first belong, not by where they may be used.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the home screen, the today card, the reports menu and the period reports, in both
// languages. Several appear in more than one of these places, so each is defined once here.
namespace tavlo::HomeTexts {

// A plain view and not a pair, because the title reads the same in both languages; it therefore
// has no language to choose. The view owns no characters, which is sound here since a string
// literal lives as long as the program.
inline constexpr QStringView appTitle { u"QUV Tavlo" };
inline constexpr UiText appearance { u"Appearance", u"المظهر" };

// Sections and tiles of the home screen.
inline constexpr UiText sales { u"Sales", u"المبيعات" };
inline constexpr UiText purchases { u"Purchases", u"المشتريات" };
inline constexpr UiText accounts { u"Money and accounts", u"الصندوق والحسابات" };
inline constexpr UiText stock { u"Stock", u"المخزون" };
inline constexpr UiText other { u"Reports and settings", u"التقارير والإعدادات" };
inline constexpr UiText sale { u"Sale", u"مبيع" };
inline constexpr UiText touchSale { u"Touch sale", u"بيع باللمس" };
inline constexpr UiText saleReturn { u"Sale Return", u"مرتجع مبيع" };
inline constexpr UiText purchase { u"Purchase", u"شراء" };
inline constexpr UiText purchaseReturn { u"Purchase Return", u"مرتجع شراء" };
// The Arabic names the voucher itself. The plural entry, receipts, uses a different Arabic word
// for the amounts received, so neither can stand in for the other; payment and payments differ in
// the same way.
inline constexpr UiText receipt { u"Receipt", u"سند قبض" };
inline constexpr UiText payment { u"Payment", u"سند صرف" };
inline constexpr UiText statement { u"Account Statement", u"كشف حساب" };
inline constexpr UiText parties { u"Customers & Suppliers", u"الزبائن والموردون" };
inline constexpr UiText items { u"Items", u"المواد" };
// CountTexts::title holds the same words as a separate constant, so a new wording has to be
// entered in both to keep the tile and the screen alike.
inline constexpr UiText stockCount { u"Stock Count", u"جرد المواد" };
inline constexpr UiText damaged { u"Damaged Goods", u"مواد تالفة" };
inline constexpr UiText transfers { u"Transfers", u"المناقلات" };
inline constexpr UiText reports { u"Reports", u"التقارير" };
inline constexpr UiText settings { u"Settings", u"الإعدادات" };

// The today card.
inline constexpr UiText today { u"Today", u"اليوم" };
inline constexpr UiText cashBox { u"Cash box", u"الصندوق" };

// The reports menu.
inline constexpr UiText dailySummary { u"Daily summary", u"الملخص اليومي" };
inline constexpr UiText comparison { u"Comparison", u"المقارنات" };
inline constexpr UiText itemProfit { u"Item profit", u"أرباح المواد" };
inline constexpr UiText invoiceProfits { u"Invoice profits", u"أرباح الفواتير" };
// Also the title of the report itself. The Arabic is not a word-for-word match of the English, so
// a change to one language does not tell what the other should become.
inline constexpr UiText attributesReport { u"Attributes report", u"تقرير المركز العام" };
inline constexpr UiText generalInventory { u"General item inventory", u"جرد المواد العام" };
inline constexpr UiText movements { u"Movements", u"الحركات" };
inline constexpr UiText customerDebts { u"Customer debts", u"ديون الزبائن" };
inline constexpr UiText supplierBalances { u"Supplier balances", u"أرصدة الموردين" };

// The period bar.
inline constexpr UiText thisMonth { u"This month", u"هذا الشهر" };
inline constexpr UiText allTime { u"All time", u"كل الفترة" };

// The daily summary and the comparison.
inline constexpr UiText documents { u"Documents", u"المستندات" };
inline constexpr UiText damagedCost { u"Damaged (cost)", u"التالف (بالكلفة)" };
inline constexpr UiText receipts { u"Receipts", u"المقبوضات" };
inline constexpr UiText payments { u"Payments", u"المدفوعات" };
// Equal in wording to ExpensesTexts::title but independent of it: editing one leaves the other as
// it was.
inline constexpr UiText expenses { u"Expenses", u"المصاريف" };
inline constexpr UiText cashIn { u"Cash in", u"وارد الصندوق" };
inline constexpr UiText cashOut { u"Cash out", u"صادر الصندوق" };
inline constexpr UiText profit { u"Profit", u"الربح" };
inline constexpr UiText supplierDebts { u"Supplier debts", u"ديون الموردين" };
inline constexpr UiText share { u"Share", u"مشاركة" };
inline constexpr UiText period { u"Period", u"الفترة" };
inline constexpr UiText returns { u"Returns", u"المرتجعات" };
inline constexpr UiText daily { u"Daily", u"يومي" };
inline constexpr UiText weekly { u"Weekly", u"أسبوعي" };
inline constexpr UiText monthly { u"Monthly", u"شهري" };
inline constexpr UiText nothingFound { u"Nothing found", u"لا نتائج" };

} // namespace tavlo::HomeTexts
