// The asynchronous forms of the ledger operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/ledger/ledger.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

namespace {

// The document lists carry the party's name, so they watch this table too. Otherwise a renamed
// party would keep its old name in an open list.
const QString kListParties = QStringLiteral("tblCustSupp");

} // namespace

std::unique_ptr<QueryStream<std::vector<DocDay>>> LedgerDb::watchDocDays(
    int type, QObject* receiver, OnKeptAnswer<std::vector<DocDay>> onAnswer, OnLedgerError onError)
{
    // The key and the table depend on the type, so each document type has its own kept answer. The
    // lambda binds the type because the query is handed nothing but the context.
    return _db._memo->keptWatch<std::vector<DocDay>>(
        ledger::daysKey(type), { ledger::docTable(type) }, receiver,
        [type](DbContext& c) { return ledger::docDays(c, type); }, std::move(onAnswer), std::move(onError),
        &ledger::sameDays);
}

std::shared_ptr<const std::vector<DocDay>> LedgerDb::docDaysKept(int type)
{
    // Key and table must match those in watchDocDays, or this would miss the days kept there.
    return _db._memo->keptNow<std::vector<DocDay>>(ledger::daysKey(type), { ledger::docTable(type) });
}

std::unique_ptr<QueryStream<std::vector<DocSummary>>> LedgerDb::watchInvoices(int type, const QDateTime& day,
    QObject* receiver, OnLedgerAnswer<std::vector<DocSummary>> onAnswer, OnLedgerError onError)
{
    // The day is captured by value: the query can run after the caller's reference has gone, and
    // again after later writes.
    return watch<std::vector<DocSummary>>(
        _db._worker.get(), { ledger::docTable(type), kListParties }, receiver,
        [type, day](DbContext& c) { return ledger::invoicesOn(c, type, day); }, std::move(onAnswer),
        std::move(onError));
}

std::unique_ptr<QueryStream<std::vector<DocSummary>>> LedgerDb::watchVouchers(int type, const QDateTime& day,
    QObject* receiver, OnLedgerAnswer<std::vector<DocSummary>> onAnswer, OnLedgerError onError)
{
    // A voucher without a party shows the name of its expense kind, so tblExpenses is watched
    // beside the vouchers and the parties.
    return watch<std::vector<DocSummary>>(
        _db._worker.get(), { QStringLiteral("tblTakePayment"), kListParties, QStringLiteral("tblExpenses") },
        receiver, [type, day](DbContext& c) { return ledger::vouchersOn(c, type, day); }, std::move(onAnswer),
        std::move(onError));
}

std::unique_ptr<QueryStream<std::vector<DocSummary>>> LedgerDb::watchDocsOn(int type, const QDateTime& day,
    QObject* receiver, OnKeptAnswer<std::vector<DocSummary>> onAnswer, OnLedgerError onError)
{
    // Keyed by type and day together, so two days of one type are kept apart. docsOnKept builds
    // the same key and table set to find this answer.
    return _db._memo->keptWatch<std::vector<DocSummary>>(
        ledger::docsKey(type, day), ledger::docTables(type), receiver,
        [type, day](DbContext& c) { return ledger::docsOn(c, type, day); }, std::move(onAnswer),
        std::move(onError), &ledger::sameDocs);
}

std::shared_ptr<const std::vector<DocSummary>> LedgerDb::docsOnKept(int type, const QDateTime& day)
{
    return _db._memo->keptNow<std::vector<DocSummary>>(ledger::docsKey(type, day), ledger::docTables(type));
}

QFuture<std::vector<DocSummary>> LedgerDb::accountingMovements(const QDateTime& from, const QDateTime& to)
{
    return _db.call<&ledger::accountingMovements>(from, to);
}

QFuture<std::vector<DocSummary>> LedgerDb::invoicesForParty(std::optional<qint64> partyId, int type)
{
    return _db.call<&ledger::invoicesForParty>(partyId, type);
}

QMetaObject::Connection LedgerDb::watchMoneyTables(QObject* receiver, std::function<void()> onChange)
{
    // The receiver is the connection's context object: Qt drops the connection when it is
    // destroyed and, by default, runs the lambda in its thread.
    return QObject::connect(_db._worker.get(), &DbWorker::tablesUpdated, receiver,
        [onChange = std::move(onChange)](const QSet<QString>& tables) {
            // One signal calls onChange at most once, however many of the three tables it names: a
            // set with tblSaleInvoice and tblTakePayment gives one call. A write to the parties
            // alone gives none.
            if (tables.contains(QStringLiteral("tblSaleInvoice"))
                || tables.contains(QStringLiteral("tblBayInvoice"))
                || tables.contains(QStringLiteral("tblTakePayment")))
                onChange();
        });
}

} // namespace tavlo::db
