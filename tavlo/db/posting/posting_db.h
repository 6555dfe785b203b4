#pragma once

// Posting: invoices and the editor's checked save, vouchers, held tickets, FIFO costing and
// invoice profits.
// Reached as db.posting() on the one AppDatabase (tavlo/db/app_database.h); every operation returns
// a future and runs on the database worker, as the facade's other areas do.
#include "tavlo/db/db_area.h"
#include "tavlo/db/db_fwd.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavlo::db {

class PostingDb : DbArea {
public:
    // Invoices, vouchers, held tickets, FIFO costing and invoice profits.
    // FIFO costing: rewrites Price1 of the costed moves of the items from their whole history. Each
    // chunk of 400 items runs as its own job and transaction, and progress is called on this
    // object's thread (posting::fifoRecost joins the caller's transaction and calls it on the
    // worker). Returns the number of moves changed (or that would change).
    QFuture<int> fifoRecost();
    QFuture<int> fifoRecost(FifoRecostOptions options);
    // Writes the missing "fifoOpen:" costs of the items that have an opening quantity.
    QFuture<void> ensureOpeningCosts(std::vector<qint64> mids);
    // Inserts or replaces the item's opening unit cost.
    QFuture<void> setOpeningCost(qint64 mid, double cost);
    // True once a full real re-cost has been recorded ("fifo.applied").
    QFuture<bool> fifoApplied();
    // True while a full re-cost is owed: a change's re-cost or a full run did not reach its end.
    QFuture<bool> recostOwed();
    // Item id -> opening unit cost, over every "fifoOpen:" row.
    QFuture<std::map<qint64, double>> fifoOpeningCosts();

    // Invoices (20 to 23): the head and its lines, posted in one transaction with the stock signs,
    // the first unit costs, the FIFO re-cost and, for a purchase, the items' purchase prices. The
    // answer is the head as stored (iid, wid and lTotal filled in). A head stored as deleted is
    // refused with DeletedDocumentError.
    QFuture<InvoiceHead> saveInvoice(InvoiceHead head, std::vector<MatMovesCompanion> lines);
    // The editor's save (tavlo/db/save_checks.h): what its checks read, as one job, and the
    // write, in one transaction with the next number of the type for a new head (`numberIt`)
    // and the deletion of the held ticket it came from; a failure writes nothing.
    QFuture<SaveCheckFacts> saveCheckFacts(SaveCheckAsk ask);
    QFuture<InvoiceHead> saveEditedInvoice(InvoiceHead head, std::vector<MatMovesCompanion> lines,
        bool numberIt, std::optional<qint64> heldTicket);
    // Both in one job and one transaction: the facts read, then the write when `passes` says so
    // (called on the worker with the facts). The answer carries the facts, and the head as written
    // or none.
    QFuture<CheckedSave> saveCheckedInvoice(SaveCheckAsk ask, SaveJudge passes, InvoiceHead head,
        std::vector<MatMovesCompanion> lines, bool numberIt, std::optional<qint64> heldTicket);
    // The highest number stored for the type (deleted invoices count), plus 1.
    QFuture<qint64> nextInvoiceNumber(int type);
    // The live lines, by Ord.
    QFuture<std::vector<MatMove>> linesOf(QString guid);
    // Deleted invoices included.
    QFuture<std::optional<InvoiceHead>> invoiceByGuid(QString guid);
    // Logical delete of the head and its moves, with the FIFO re-cost.
    QFuture<void> deleteInvoice(QString guid);

    // Vouchers (7 receipt, 8 payment): upsert on PID with LTotal = Total x rate; returns the PID.
    // A voucher stored as deleted is refused with DeletedDocumentError.
    QFuture<qint64> saveVoucher(TakePaymentsCompanion row);
    QFuture<qint64> nextVoucherNumber(int type);
    QFuture<std::optional<Voucher>> voucherByGuid(QString guid);
    QFuture<void> deleteVoucher(QString guid);

    // Held tickets: parked documents as JSON text, deleted for real.
    QFuture<qint64> holdInvoice(int type, QString label, QString json);
    // Sets the JSON; the label only when one is given and not empty.
    QFuture<void> updateHeld(qint64 hid, QString json, std::optional<QString> label = std::nullopt);
    QFuture<std::optional<HeldInvoice>> heldById(qint64 hid);
    QFuture<void> deleteHeld(qint64 hid);
    // The tickets of a type, newest first.
    std::unique_ptr<QueryStream<std::vector<HeldInvoice>>> watchHeld(int type, QObject* receiver,
        std::function<void(const std::vector<HeldInvoice>&)> onAnswer,
        std::function<void(std::exception_ptr)> onError = {});
    // The tickets of a type, HID ascending.
    std::unique_ptr<QueryStream<std::vector<HeldInvoice>>> watchTickets(int type, QObject* receiver,
        std::function<void(const std::vector<HeldInvoice>&)> onAnswer,
        std::function<void(std::exception_ptr)> onError = {});
    // The integer "mid" of every line of a ticket's JSON, in order; malformed text gives none.
    static std::vector<qint64> heldItemIds(const QString& json);

    // Revenue and FIFO cost of the live sales and sale returns of whole local days, newest first.
    QFuture<std::vector<InvoiceProfitRow>> invoiceProfits(QDateTime from, QDateTime to);
    // Quantity and FIFO value of the goods items (or the one item) at `at`, over all stores.
    QFuture<StockValueMap> fifoStockValue(std::optional<qint64> mid, QDateTime at);

private:
    friend class AppDatabase;
    using DbArea::DbArea;
};

} // namespace tavlo::db
