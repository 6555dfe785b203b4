/*
 * Supplies the headings, choices, column names and messages of several reports from one namespace,
 * each as an English and Arabic pair. Because the reports share the namespace, names must be
 * unique across it: the grid columns of the inventory and the invoice profits carry the prefix
 * "col", which lets colTotal stand beside total and colCost beside cost. Some of these pairs have
 * the same wording, but they are separate constants, so rewording one leaves the other as it was.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the list reports, the movements, the inventory and the invoice profits, in both
// languages. Titles that the reports menu shares stay in HomeTexts.
namespace tavlo::ReportTexts {

// Item profit.
inline constexpr UiText best { u"Best", u"الأفضل" };
inline constexpr UiText worst { u"Worst", u"الأسوأ" };
inline constexpr UiText qty { u"Qty", u"الكمية" };
inline constexpr UiText revenue { u"Revenue", u"المبيعات" };
inline constexpr UiText cost { u"Cost", u"الكلفة" };

// Debts.
inline constexpr UiText creditLimit { u"Credit limit", u"سقف الدين" };
inline constexpr UiText total { u"Total", u"الإجمالي" };

// Movements.
inline constexpr UiText stockMovements { u"Stock movements", u"الحركات المستودعية" };
inline constexpr UiText accountingMovements { u"Accounting movements", u"الحركات المحاسبية" };
inline constexpr UiText byItem { u"By item", u"حسب المادة" };
inline constexpr UiText allItems { u"All items", u"كل المواد" };
// Credit here means sold on account: the Arabic is the word for deferred payment, as in
// StatementTexts::onAccount. The credit column of a statement, StatementTexts::credit, has the
// same English but another Arabic word, so the two cannot be swapped.
inline constexpr UiText credit { u"Credit", u"آجل" };
inline constexpr UiText cash { u"Cash", u"نقدي" };

// Inventory.
inline constexpr UiText filters { u"Filters", u"عوامل التصفية" };
inline constexpr UiText showFirstBalance { u"Show first balance", u"عرض رصيد أول المدة" };
inline constexpr UiText showNoBalance { u"Show items with no balance", u"عرض المواد بلا رصيد" };
// Reads as the label for the three price choices that follow.
inline constexpr UiText valueAt { u"Value at", u"التقييم حسب" };
inline constexpr UiText costPrice { u"Cost price", u"سعر التكلفة" };
inline constexpr UiText lastPurchasePrice { u"Last purchase price", u"سعر آخر شراء" };
inline constexpr UiText salePrice { u"Sale price", u"سعر البيع" };
inline constexpr UiText noGroup { u"No group", u"بدون مجموعة" };
inline constexpr UiText colName { u"Name", u"الاسم" };
inline constexpr UiText colNumber { u"No.", u"الرقم" };
inline constexpr UiText colBarcode { u"Barcode", u"الباركود" };
inline constexpr UiText colUnit { u"Unit", u"الوحدة" };
// The Arabic speaks of the balance at the start of the period, the same words as in
// showFirstBalance. Keep the two alike, so that the filter and its column are recognised as one
// thing.
inline constexpr UiText colFirstBalance { u"First balance", u"رصيد أول المدة" };
inline constexpr UiText colPreviousBalance { u"Previous balance", u"الرصيد السابق" };
inline constexpr UiText colIn { u"In", u"وارد" };
inline constexpr UiText colOut { u"Out", u"صادر" };
inline constexpr UiText colBalance { u"Balance", u"الرصيد" };
inline constexpr UiText colPrice { u"Price", u"السعر" };
inline constexpr UiText colTotal { u"Total", u"الإجمالي" };
// {0}: the number of shown rows.
inline constexpr UiText nameFooter { u"Total ({0})", u"المجموع ({0})" };

// Invoice profits.
inline constexpr UiText colInvoiceNo { u"Invoice No.", u"رقم الفاتورة" };
inline constexpr UiText colProfit { u"Profit", u"الربح" };
inline constexpr UiText colRevenue { u"Revenue", u"المبيعات" };
inline constexpr UiText colCost { u"Cost", u"الكلفة" };
inline constexpr UiText colDate { u"Date", u"التاريخ" };
inline constexpr UiText colCustomer { u"Customer", u"زبون" };
inline constexpr UiText saleReturn { u"Return", u"مرتجع" };
inline constexpr UiText cashCustomer { u"Cash customer", u"زبون نقدي" };
// Has no {0}, so it cannot carry the cause of the error to the user.
inline constexpr UiText unexpectedError { u"An unexpected error in the program.",
    u"خطأ غير متوقع في البرنامج." };
// {0}: the main currency's symbol.
inline constexpr UiText profitHint { u"Revenue without tax, cost by FIFO, in {0}",
    u"الإيراد بلا ضريبة والكلفة بطريقة FIFO، بـ {0}" };

} // namespace tavlo::ReportTexts
