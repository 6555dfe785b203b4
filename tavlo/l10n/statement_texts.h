#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the account statement of one customer or supplier, in both languages. The title
// is HomeTexts::statement, shared with its home tile.
namespace tavlo::StatementTexts {

inline constexpr UiText filters { u"Filters", u"عوامل التصفية" };
inline constexpr UiText customer { u"Customer", u"زبون" };
inline constexpr UiText supplier { u"Supplier", u"مورد" };
inline constexpr UiText party { u"Party", u"الطرف" };
inline constexpr UiText selectParty { u"Select party", u"اختر الطرف" };
inline constexpr UiText showCash { u"Show cash invoices", u"عرض الفواتير النقدية" };
inline constexpr UiText shareText { u"Share as text", u"مشاركة كنص" };

// Grid columns.
inline constexpr UiText date { u"Date", u"التاريخ" };
inline constexpr UiText document { u"Document", u"المستند" };
inline constexpr UiText payMethod { u"Payment method", u"وسيلة الدفع" };
inline constexpr UiText note { u"Note", u"البيان" };
inline constexpr UiText debit { u"Debit", u"مدين" };
inline constexpr UiText credit { u"Credit", u"دائن" };
inline constexpr UiText cash { u"Cash", u"نقدي" };
inline constexpr UiText balance { u"Balance", u"الرصيد" };
inline constexpr UiText currency { u"Currency", u"العملة" };
inline constexpr UiText amount { u"Amount", u"المبلغ" };
inline constexpr UiText rate { u"Rate", u"عامل التحويل" };
inline constexpr UiText paid { u"Paid", u"المدفوع" };

inline constexpr UiText previousBalance { u"Previous balance", u"الرصيد السابق" };
inline constexpr UiText total { u"Total", u"الإجمالي" };
// The payment method of an invoice on account.
inline constexpr UiText onAccount { u"Credit", u"آجل" };
inline constexpr UiText change { u"Change", u"الباقي" };

} // namespace tavlo::StatementTexts
