/*
 * Holds the rules of a voucher between the typed fields and the stored row. The setters keep
 * dependent fields consistent, `firstProblem` tests what was entered, and `row` copies it out.
 * `row` does no checking itself, so call `firstProblem` first. The amount is parsed from its text
 * at each use, so there is no second copy to keep in step.
 */
#include "tavlo/documents/voucher_state.h"

#include "tavlo/core/format.h"
#include "tavlo/l10n/voucher_texts.h"
#include "tavlo/services/money.h"

#include <cmath>

namespace tavlo {

VoucherState::VoucherState(int type)
    : pType(type)
    , target(type == 8 ? VoucherTarget::supplier : VoucherTarget::customer)
{
}

std::vector<VoucherTarget> VoucherState::targets() const
{
    if (isPayment())
        return { VoucherTarget::customer, VoucherTarget::supplier, VoucherTarget::expense };
    return { VoucherTarget::customer, VoucherTarget::supplier };
}

double VoucherState::amount() const
{
    const std::optional<double> value = Fmt::parse(amountCtl.trimmed());
    // Text that parses to infinity or NaN also counts as 0, which `firstProblem` then refuses.
    return value && std::isfinite(*value) ? *value : 0.0;
}

double VoucherState::mainAmount() const
{
    // An amount of 12.5 at rate 3 gives 37.5.
    return round2(amount() * rate);
}

void VoucherState::setCurrency(const std::optional<db::Currency>& currency, double givenRate)
{
    cur = currency;
    if (givenRate > 0)
        rate = givenRate;
    else if (currency && currency->price > 0)
        rate = currency->price;
    else
        rate = 1;
    rateByHand = false;
}

void VoucherState::setTarget(VoucherTarget kind)
{
    // Without this return, choosing the current kind again would clear the chosen party.
    if (kind == target)
        return;
    target = kind;
    party.reset();
    expenseKind.reset();
    invGuid.reset();
}

std::optional<db::Currency> VoucherState::currencyById(qint64 cid) const
{
    for (const db::Currency& c : currencies) {
        if (c.cid == cid)
            return c;
    }
    return std::nullopt;
}

const UiText* VoucherState::firstProblem() const
{
    if (target == VoucherTarget::expense && !expenseKind)
        return &VoucherTexts::needExpense;
    if (target != VoucherTarget::expense && !party)
        return &VoucherTexts::needParty;
    // `amount()` turns unreadable text into 0, so blank, zero and negative entries all end here.
    if (!(amount() > 0))
        return &VoucherTexts::needAmount;
    if (!(rate > 0) || !std::isfinite(rate))
        return &VoucherTexts::invalidNumber;
    return nullptr;
}

db::TakePaymentsCompanion VoucherState::row(
    const QString& guid, qint64 number, std::optional<qint64> pid) const
{
    const bool toExpense = target == VoucherTarget::expense;
    db::TakePaymentsCompanion r;
    // `pid` is assigned only for a row that already exists.
    if (pid)
        r.pid = *pid;
    r.guid = guid;
    r.pType = pType;
    r.pNum = number;
    r.pDate = date;
    // The target decides which side is filled, so a row has a party or an expense, not both.
    if (!toExpense && party)
        r.csId = party->mid;
    else
        r.csId = nullptr;
    if (toExpense && expenseKind)
        r.expId = expenseKind->expId;
    else
        r.expId = nullptr;
    r.cid = cur ? cur->cid : 0;
    r.rate = rate;
    r.payId = payId;
    // The total stays in the voucher's own currency; `rate` beside it gives the main-currency
    // value.
    r.total = amount();
    r.pDoc = noteCtl.trimmed();
    if (!toExpense && invGuid)
        r.invGuid = *invGuid;
    else
        r.invGuid = nullptr;
    return r;
}

} // namespace tavlo
