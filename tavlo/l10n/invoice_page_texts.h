/*
 * Holds the fixed labels of the invoice editor's screen as English and Arabic pairs. None of them
 * has a placeholder, so a text can be shown as soon as the language is picked. Several pairs
 * repeat those of EditorTexts word for word, and since they are separate constants, a change of
 * wording has to be made in both places to keep the screen and the messages alike.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the invoice editor's screen, in both languages.
namespace tavlo::InvoicePageTexts {

inline constexpr UiText itemTiles { u"Item tiles", u"مربعات المواد" };
inline constexpr UiText openDrawer { u"Open drawer", u"فتح الدرج" };
inline constexpr UiText importExcel { u"Import invoice from Excel", u"استيراد فاتورة من Excel" };
inline constexpr UiText hold { u"Hold", u"تعليق" };
inline constexpr UiText print { u"Print", u"طباعة" };
inline constexpr UiText printRoll { u"Receipt roll", u"ورق الإيصالات" };
inline constexpr UiText printA4 { u"Print A4", u"طباعة A4" };
inline constexpr UiText sharePdf { u"Share PDF", u"مشاركة PDF" };
inline constexpr UiText remove { u"Delete", u"حذف" };
inline constexpr UiText emptyLines { u"Scan a barcode or search for an item",
    u"امسح باركوداً أو ابحث عن مادة" };
inline constexpr UiText date { u"Date", u"التاريخ" };
inline constexpr UiText cash { u"Cash", u"نقدي" };
inline constexpr UiText credit { u"Credit", u"آجل" };
inline constexpr UiText customer { u"Customer", u"زبون" };
inline constexpr UiText supplier { u"Supplier", u"مورد" };
// EditorTexts::cashCustomer has the same two texts; change them together, or the same customer
// gets two names.
inline constexpr UiText cashCustomer { u"Cash customer", u"زبون نقدي" };
inline constexpr UiText cashSupplier { u"Cash supplier", u"مورد نقدي" };
inline constexpr UiText store { u"Store", u"المستودع" };
inline constexpr UiText delivery { u"Delivery", u"التوصيل" };
inline constexpr UiText none { u"None", u"لا شيء" };
inline constexpr UiText deliveryFee { u"Delivery fee", u"أجرة التوصيل" };
inline constexpr UiText linkedInvoice { u"Linked invoice", u"الفاتورة المرتبطة" };
inline constexpr UiText note { u"Note", u"البيان" };
inline constexpr UiText codeEntry { u"Scan or type a code", u"امسح أو اكتب الكود" };
inline constexpr UiText addItem { u"Add item", u"إضافة مادة" };
// The Arabic word here is also the one ItemCardTexts::scan uses for scanning, so the two actions
// look alike in Arabic when no icon or place tells them apart.
inline constexpr UiText clearParty { u"Clear", u"مسح" };

} // namespace tavlo::InvoicePageTexts
