#pragma once

#include "tavlo/db/schema/c_list_row.h"
#include "tavlo/db/schema/cust_supp_row.h"
#include "tavlo/db/schema/emp_prof_row.h"
#include "tavlo/db/schema/expenses_row.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tavlo::db {

// Party id (MID) -> balance in the main currency; positive: the party owes the shop.
using PartyBalanceMap = QHash<qint64, double>;

// A party with the amount of its debt, as the debts report lists it.
using PartyDebt = std::pair<Party, double>;

// One line of a party statement.
struct LedgerRow {
    QDateTime date;
    int type = 0;
    qint64 number = 0;
    QString guid;
    QString note;
    double debit = 0;
    double credit = 0;
    // A cash invoice's local total, negated for returns; 0 on every other row.
    double cash = 0;
    bool isCash = false;
    qint64 payId = 0;
    qint64 cid = 0;
    double total = 0;
    double rate = 1;
    QString paidJson;

    bool operator==(const LedgerRow&) const = default;
};

// One party on the parties page: its balance before a period and its movements inside it.
struct PartyPeriodRow {
    Party party;
    double before = 0;
    double debit = 0;
    double credit = 0;
    std::optional<QDateTime> lastInvoice;
    std::optional<QDateTime> lastVoucher;

    // The later of the two last dates; absent when both are.
    std::optional<QDateTime> lastActivity() const
    {
        if (!lastInvoice)
            return lastVoucher;
        if (!lastVoucher)
            return lastInvoice;
        return *lastVoucher > *lastInvoice ? lastVoucher : lastInvoice;
    }

    bool operator==(const PartyPeriodRow&) const = default;
};

// Party kind (MType) -> its rows in Arabic-name order; the kinds in the order they first occur.
struct PartyPeriods {
    std::vector<std::pair<qint64, std::vector<PartyPeriodRow>>> kinds;

    // The rows of one kind; none when no live party has it.
    const std::vector<PartyPeriodRow>* of(qint64 mType) const
    {
        for (const auto& [kind, rows] : kinds) {
            if (kind == mType)
                return &rows;
        }
        return nullptr;
    }

    bool operator==(const PartyPeriods&) const = default;
};

// One document in a document list.
struct DocSummary {
    QString guid;
    int type = 0;
    qint64 number = 0;
    QDateTime date;
    // The party's Arabic name; for a voucher without party its expense kind's; else empty.
    QString party;
    double total = 0;
    double lTotal = 0;
    // 1 cash, 2 on account; 0 for a voucher.
    int howBill = 0;
    qint64 cid = 0;
    double rate = 1;

    bool operator==(const DocSummary&) const = default;
};

// One calendar day of a document type.
struct DocDay {
    QDateTime day; // local midnight
    int count = 0;
    double total = 0;

    bool operator==(const DocDay&) const = default;
};

} // namespace tavlo::db
