#pragma once

// The ledger: parties, currencies, pay and delivery methods, expense kinds, balances,
// statements and the document lists.
// Reached as db.ledger() on the one AppDatabase (tavlo/db/app_database.h); every operation returns
// a future and runs on the database worker, as the facade's other areas do.
#include "tavlo/db/db_area.h"
#include "tavlo/db/db_fwd.h"

#include <QDateTime>
#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavlo::db {

class LedgerDb : DbArea {
public:
    // Parties, currencies, pay and delivery methods, expense kinds, balances, statements, lists.
    template <typename T> using OnLedgerAnswer = std::function<void(const T&)>;
    template <typename T> using OnKeptAnswer = std::function<void(std::shared_ptr<const T>)>;
    using OnLedgerError = std::function<void(std::exception_ptr)>;

    // Master-data saves: with the key present they update the row (and UpdatedAt), without it they
    // insert it with its own GUID or a new one. They return the row's key.
    QFuture<qint64> saveParty(CustSuppCompanion row);
    QFuture<qint64> saveCurrency(CListCompanion row);
    QFuture<qint64> savePayMethod(EmpProfCompanion row);
    QFuture<qint64> saveExpense(ExpensesCompanion row);

    // Logical deletes; false when the row is still in use.
    QFuture<bool> deleteParty(qint64 mid);
    QFuture<bool> deleteCurrency(qint64 cid);
    // No use check: documents keep the method's id. The number of rows changed.
    QFuture<int> deletePayMethod(qint64 natId);
    QFuture<bool> deleteExpense(qint64 expId);

    // Parties.
    QFuture<bool> partyHasMovements(qint64 mid);
    // Any row, deleted ones too.
    QFuture<std::optional<Party>> partyById(qint64 mid);
    // Live customers and suppliers together, by Arabic name.
    QFuture<std::vector<Party>> allParties();
    // Live parties of one kind by Arabic name; a non-blank search keeps those whose names or
    // telephone hold it (LIKE, so Latin letters match in any case).
    std::unique_ptr<QueryStream<std::vector<Party>>> watchParties(int mType, const QString& search,
        QObject* receiver, OnLedgerAnswer<std::vector<Party>> onAnswer, OnLedgerError onError = {});

    // Currencies: live ones, the main currency first, then by Arabic name.
    using CurrencyList = std::shared_ptr<const std::vector<Currency>>;
    QFuture<std::vector<Currency>> currencies();
    std::unique_ptr<QueryStream<std::vector<Currency>>> watchCurrencies(
        QObject* receiver, OnLedgerAnswer<std::vector<Currency>> onAnswer, OnLedgerError onError = {});
    // The same list through the answer memo; currenciesKept never reads the database.
    QFuture<CurrencyList> currenciesKeptRead();
    CurrencyList currenciesKept();
    std::unique_ptr<QueryStream<std::vector<Currency>>> watchCurrenciesKept(
        QObject* receiver, OnKeptAnswer<std::vector<Currency>> onAnswer, OnLedgerError onError = {});
    // Every row, deleted ones included, in table order.
    QFuture<std::vector<Currency>> allCurrencies();
    std::unique_ptr<QueryStream<std::vector<Currency>>> watchAllCurrencies(
        QObject* receiver, OnLedgerAnswer<std::vector<Currency>> onAnswer, OnLedgerError onError = {});
    QFuture<std::optional<Currency>> mainCurrency();
    QFuture<std::optional<Currency>> currencyById(qint64 cid);
    // The first of the ids that names a live currency, else the main currency.
    QFuture<std::optional<Currency>> firstLiveCurrency(std::vector<qint64> candidates);
    // Whether anything recorded (documents, prices, openings, credit limits) depends on the main
    // currency.
    QFuture<bool> hasMainCurrencyData();
    // Makes the currency the main one and re-bases every rate on it; false while data depends on
    // the main currency, or for a missing or deleted currency.
    QFuture<bool> setMainCurrency(qint64 cid);

    // Pay methods and delivery methods (Tp 50), by NatID.
    QFuture<std::vector<PayMethod>> payMethods(bool activeOnly = true);
    std::unique_ptr<QueryStream<std::vector<PayMethod>>> watchPayMethods(
        QObject* receiver, OnLedgerAnswer<std::vector<PayMethod>> onAnswer, OnLedgerError onError = {});
    // The first active cash box, else the first active method.
    QFuture<std::optional<PayMethod>> defaultPayMethod();
    QFuture<std::vector<PayMethod>> deliveryMethods();
    // Active or not.
    std::unique_ptr<QueryStream<std::vector<PayMethod>>> watchDeliveryMethods(
        QObject* receiver, OnLedgerAnswer<std::vector<PayMethod>> onAnswer, OnLedgerError onError = {});

    // Expense kinds, by ExpID.
    QFuture<std::vector<Expense>> expensesList();
    std::unique_ptr<QueryStream<std::vector<Expense>>> watchExpenses(
        QObject* receiver, OnLedgerAnswer<std::vector<Expense>> onAnswer, OnLedgerError onError = {});
    QFuture<std::optional<Expense>> expenseById(qint64 expId);

    // Balances: credit invoices and vouchers naming the party by their local total, plus the
    // opening balance by party kind. Every live party has an entry; deleted ones only for their
    // documents.
    QFuture<PartyBalanceMap> partyBalances();
    QFuture<double> partyBalance(qint64 mid);
    // Over every document dated before that instant, opening included; 0 for an unknown party.
    QFuture<double> balanceBefore(qint64 mid, const QDateTime& date);
    // The party's documents from `from` (when given) to `to`, both as given, oldest first; cash
    // invoices as cash rows when `withCash`. The opening is never a row.
    QFuture<std::vector<LedgerRow>> statement(
        qint64 mid, const QDateTime& to, std::optional<QDateTime> from = std::nullopt, bool withCash = false);
    // Live parties of one kind whose balance is at least 0.005 either way, largest first; for
    // suppliers the amount the shop owes is positive.
    QFuture<std::vector<PartyDebt>> debts(int mType);
    // Every live party with its balance before the first day and its movements in the whole days.
    QFuture<PartyPeriods> partyPeriods(const QDateTime& from, const QDateTime& to);
    std::optional<PartyPeriods> partyPeriodsKept(const QDateTime& from, const QDateTime& to);

    // Document lists: the days of one type (newest first) and the documents of one day, through
    // the answer memo.
    std::unique_ptr<QueryStream<std::vector<DocDay>>> watchDocDays(
        int type, QObject* receiver, OnKeptAnswer<std::vector<DocDay>> onAnswer, OnLedgerError onError = {});
    std::shared_ptr<const std::vector<DocDay>> docDaysKept(int type);
    std::unique_ptr<QueryStream<std::vector<DocSummary>>> watchDocsOn(int type, const QDateTime& day,
        QObject* receiver, OnKeptAnswer<std::vector<DocSummary>> onAnswer, OnLedgerError onError = {});
    std::shared_ptr<const std::vector<DocSummary>> docsOnKept(int type, const QDateTime& day);
    std::unique_ptr<QueryStream<std::vector<DocSummary>>> watchInvoices(int type, const QDateTime& day,
        QObject* receiver, OnLedgerAnswer<std::vector<DocSummary>> onAnswer, OnLedgerError onError = {});
    std::unique_ptr<QueryStream<std::vector<DocSummary>>> watchVouchers(int type, const QDateTime& day,
        QObject* receiver, OnLedgerAnswer<std::vector<DocSummary>> onAnswer, OnLedgerError onError = {});
    // Every live invoice and voucher of the whole days, newest first.
    QFuture<std::vector<DocSummary>> accountingMovements(const QDateTime& from, const QDateTime& to);
    // Live invoices of the type, of one party when given, newest first.
    QFuture<std::vector<DocSummary>> invoicesForParty(std::optional<qint64> partyId, int type);
    // Calls onChange after every committed write to the invoice or voucher tables, until the
    // receiver goes or the connection is disconnected.
    QMetaObject::Connection watchMoneyTables(QObject* receiver, std::function<void()> onChange);

private:
    friend class AppDatabase;
    using DbArea::DbArea;
};

} // namespace tavlo::db
