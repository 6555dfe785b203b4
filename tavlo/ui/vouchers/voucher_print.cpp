/*
 * Builds one receipt document from the voucher state and the settings, filling a field set that is
 * moved into the result at the end. Neither input is changed.
 */
#include "tavlo/ui/vouchers/voucher_print.h"

#include "tavlo/core/format.h"
#include "tavlo/documents/foreign_text.h"
#include "tavlo/documents/voucher_state.h"
#include "tavlo/l10n/voucher_texts.h"
#include "tavlo/services/money.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/doc_type_name.h"

namespace tavlo {

ReceiptDoc voucherReceiptDoc(const VoucherState& s, const Settings& settings, const L& l)
{
    const QString mainSym = settings.currency();
    const double amount = s.amount();
    ReceiptDoc::Fields f;
    f.shop = settings.shopName();
    f.title = docTypeName(l, s.pType);
    // The target alone picks the name: an expense voucher ignores a party that is set, and a
    // missing kind or party leaves the name empty.
    if (s.target == VoucherTarget::expense)
        f.party = s.expenseKind ? s.expenseKind->aNa : QString();
    else
        f.party = s.party ? s.party->aNa : QString();
    f.payText = s.noteCtl.trimmed();
    f.currency = Money::symbol(s.cur, mainSym);
    f.number = s.voucher ? s.voucher->pNum : 0;
    f.date = s.date;
    f.subtotal = amount;
    f.total = amount;
    f.labels = voucherLabels(l);
    // An amount of 10 at a rate of 3.5 adds a row of 35, rounded by round2 before it is formatted.
    if (s.isForeign() && settings.printMainEquivalent())
        f.extraRows.append(
            { VoucherTexts::amount.of(l) + u' ' + mainSym, Fmt::money(round2(amount * s.rate)) });
    f.header = settings.printHeaderLines();
    f.footer = settings.printFooterLines(VoucherTexts::thankYou.of(l));
    f.headRows = foreignPrintRows(l, s.cur, mainSym, s.rate);
    return ReceiptDoc(std::move(f));
}

} // namespace tavlo
