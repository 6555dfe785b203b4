/*
 * Maps a document type code to its English and Arabic names and lets inLang pick one; a new code
 * needs its own case here to get a name.
 */
#include "tavlo/ui/controls/doc_type_name.h"

#include "tavlo/ui/controls/lang_text.h"

namespace tavlo {

QString docTypeName(const L& l, int type)
{
    switch (type) {
    case 7:
        return inLang(l, "Receipt Voucher", "سند قبض");
    case 8:
        return inLang(l, "Payment Voucher", "سند صرف");
    case 20:
        return inLang(l, "Purchase Invoice", "فاتورة شراء");
    case 21:
        return inLang(l, "Purchase Return", "مرتجع شراء");
    case 22:
        return inLang(l, "Sale Invoice", "فاتورة مبيع");
    case 23:
        return inLang(l, "Sale Return", "مرتجع مبيع");
    case 31:
        return inLang(l, "Transfer", "مناقلة");
    case 32:
        return inLang(l, "Transfer in", "مناقلة إدخال");
    case 33:
        return inLang(l, "Transfer out", "مناقلة إخراج");
    // Both codes share one name, so the name can't be turned back into a code.
    case 120:
    case 122:
        return inLang(l, "Stock Adjustment", "تسوية جرد");
    default:
        return {};
    }
}

} // namespace tavlo
