#pragma once

// The ledger area: parties, currencies, pay and delivery methods, expense kinds, balances,
// statements and the document lists, as functions of the worker's connection. Each write joins
// the caller's transaction, or runs in one of its own.
#include "tavlo/db/db_context.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/db/schema/c_list_table.h"
#include "tavlo/db/schema/emp_prof_table.h"
#include "tavlo/db/schema/expenses_table.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace tavlo::db::ledger {

// Parties, pay and delivery methods, expense kinds.
// Master-data saves: with the key present they update the row (and UpdatedAt), without it they
// insert it with its own GUID or a new one. They return the row's key.
qint64 saveParty(DbContext& c, CustSuppCompanion row);
// Parties.
bool partyHasMovements(DbContext& c, qint64 mid);
// Logical deletes; false when the row is still in use.
bool deleteParty(DbContext& c, qint64 mid);
// Any row, deleted ones too.
std::optional<Party> partyById(DbContext& c, qint64 mid);
// Live customers and suppliers together, by Arabic name.
std::vector<Party> allParties(DbContext& c);
qint64 savePayMethod(DbContext& c, EmpProfCompanion row);
// No use check: documents keep the method's id. The number of rows changed.
int deletePayMethod(DbContext& c, qint64 natId);
// Pay methods and delivery methods (Tp 50), by NatID.
std::vector<PayMethod> payMethods(DbContext& c, bool activeOnly = true);
// The first active cash box, else the first active method.
std::optional<PayMethod> defaultPayMethod(DbContext& c);
std::vector<PayMethod> deliveryMethods(DbContext& c);
qint64 saveExpense(DbContext& c, ExpensesCompanion row);
bool deleteExpense(DbContext& c, qint64 expId);
// Expense kinds, by ExpID.
std::vector<Expense> expensesList(DbContext& c);
std::optional<Expense> expenseById(DbContext& c, qint64 expId);
// Live parties of one kind by Arabic name; a non-blank search keeps those whose names or
// telephone hold it.
std::vector<Party> parties(DbContext& c, int mType, const QString& search);
// Pay methods, active or not.
std::vector<PayMethod> allPayMethods(DbContext& c);
// Delivery methods, active or not.
std::vector<PayMethod> allDeliveryMethods(DbContext& c);

// Currencies, their rates and the one main currency.
qint64 saveCurrency(DbContext& c, CListCompanion row);
bool deleteCurrency(DbContext& c, qint64 cid);
std::vector<Currency> currencies(DbContext& c);
// Every row, deleted ones included, in table order.
std::vector<Currency> allCurrencies(DbContext& c);
std::optional<Currency> mainCurrency(DbContext& c);
std::optional<Currency> currencyById(DbContext& c, qint64 cid);
// The first of the ids that names a live currency, else the main currency.
std::optional<Currency> firstLiveCurrency(DbContext& c, const std::vector<qint64>& candidates);
// Whether anything recorded (documents, prices, openings, credit limits) depends on the main
// currency.
bool hasMainCurrencyData(DbContext& c);
// Makes the currency the main one and re-bases every rate on it; false while data depends on
// the main currency, or for a missing or deleted currency.
bool setMainCurrency(DbContext& c, qint64 cid);

// Party balances, statements, debts and the per-party figures of a period.
// Whole local days: 00:00:00.000 and 23:59:59.999 of the calendar day of t.
QDateTime dayStart(const QDateTime& t);
QDateTime dayEnd(const QDateTime& t);
// Balances: credit invoices and vouchers naming the party by their local total, plus the
// opening balance by party kind. Every live party has an entry; deleted ones only for their
// documents.
PartyBalanceMap partyBalances(DbContext& c);
double partyBalance(DbContext& c, qint64 mid);
std::vector<LedgerRow> statement(
    DbContext& c, qint64 mid, std::optional<QDateTime> from, QDateTime to, bool withCash);
// Live parties of one kind whose balance is at least 0.005 either way, largest first; for
// suppliers the amount the shop owes is positive.
std::vector<PartyDebt> debts(DbContext& c, int mType);
PartyPeriods partyPeriods(DbContext& c, const QDateTime& from, const QDateTime& to);
// The memo key and the tables of the per-party figures of a period.
QString periodsKey(const QDateTime& start, const QDateTime& end);
const QSet<QString>& periodTables();
// The memo key and the tables of a statement.
const QSet<QString>& statementTables();
QString statementKey(qint64 mid, const QDateTime& to, std::optional<QDateTime> from, bool withCash);
// The party's opening plus `moved`; 0 for an unknown party.
double balanceAfter(DbContext& c, qint64 mid, double moved);

// Document lists and day lists.
// The document table of the type first, then the tables its lists join.
QSet<QString> docTables(int type);
bool sameDocs(const std::vector<DocSummary>& a, const std::vector<DocSummary>& b);
bool sameDays(const std::vector<DocDay>& a, const std::vector<DocDay>& b);
// The table that holds documents of the type, and the memo keys of the day lists.
QString docTable(int type);
QString daysKey(int type);
QString docsKey(int type, const QDateTime& day);
// The days of one type, newest first.
std::vector<DocDay> docDays(DbContext& c, int type);
// The invoices, the vouchers, or the documents of the type on one day.
std::vector<DocSummary> invoicesOn(DbContext& c, int type, const QDateTime& day);
std::vector<DocSummary> vouchersOn(DbContext& c, int type, const QDateTime& day);
std::vector<DocSummary> docsOn(DbContext& c, int type, const QDateTime& day);
// Every live invoice and voucher of the whole days, newest first.
std::vector<DocSummary> accountingMovements(DbContext& c, const QDateTime& from, const QDateTime& to);
// Live invoices of the type, of one party when given, newest first.
std::vector<DocSummary> invoicesForParty(DbContext& c, std::optional<qint64> partyId, int type);

} // namespace tavlo::db::ledger
