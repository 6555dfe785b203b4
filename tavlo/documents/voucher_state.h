#pragma once

#include "tavlo/db/ledger_types.h"
#include "tavlo/db/posting/posting_types.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace tavlo {

struct UiText;

// Who a voucher is from or to. `expense` is offered on payment vouchers only.
enum class VoucherTarget { customer, supplier, expense };

// What the voucher screen shows and edits: one amount in one currency, from or to a customer, a
// supplier or (payments) an expense kind, maybe naming the invoice it settles. Plain data with
// the rules that need no database; the screen does the reading and writing.
struct VoucherState {
    explicit VoucherState(int type);

    int pType = 7;
    // The stored voucher being edited; none for a new one.
    std::optional<db::Voucher> voucher;
    QDateTime date = QDateTime::currentDateTime();
    VoucherTarget target = VoucherTarget::customer;
    std::optional<db::Party> party;
    std::optional<db::Expense> expenseKind;
    std::optional<QString> invGuid;
    std::optional<db::Currency> cur;
    // Main-currency units per unit of `cur`.
    double rate = 1;
    bool rateByHand = false;
    // The currency is fixed: chosen by the user or taken from the stored voucher.
    bool curManual = false;
    // The live currencies, main first.
    std::vector<db::Currency> currencies;
    qint64 payId = 0;
    QString amountCtl;
    QString noteCtl;
    bool loading = true;
    bool saving = false;

    bool isPayment() const { return pType == 8; }
    bool isNew() const { return !voucher; }
    // A voucher stored as deleted: it can be viewed and printed, never saved or deleted again.
    bool isDeleted() const { return voucher && voucher->isDelete == 1; }
    // The currency is set and is not the main one.
    bool isForeign() const { return cur && cur->isMain != 1; }
    // The kinds offered, in their order.
    std::vector<VoucherTarget> targets() const;

    // The amount typed; 0 when blank or not a number.
    double amount() const;
    // The amount in main-currency units, rounded to cents.
    double mainAmount() const;

    // The currency and its rate: the given rate when above 0, else the currency's list rate when
    // above 0, else 1. The rate counts as not typed.
    void setCurrency(const std::optional<db::Currency>& currency, double givenRate = 0);
    // Another counterparty kind: party, expense kind and linked invoice are cleared. The same kind
    // changes nothing.
    void setTarget(VoucherTarget kind);
    // The live currency with that CID, none when not listed.
    std::optional<db::Currency> currencyById(qint64 cid) const;

    // The first check of a save that fails, in the order they run; none when all pass.
    const UiText* firstProblem() const;

    // The row a save writes, with the voucher's GUID and number settled by the caller (and the
    // PID of the stored row, when there is one).
    db::TakePaymentsCompanion row(const QString& guid, qint64 number, std::optional<qint64> pid) const;
};

} // namespace tavlo
