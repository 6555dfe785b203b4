#pragma once

// The posting area: invoices, vouchers, held tickets, FIFO costing, invoice profits and the
// document numbers, as functions of the worker's connection. Each write joins the caller's
// transaction, or runs in one of its own.
#include "tavlo/db/db_context.h"
#include "tavlo/db/fifo_engine.h"
#include "tavlo/db/invoice_head.h"
#include "tavlo/db/invoice_profit.h"
#include "tavlo/db/line_revenue.h"
#include "tavlo/db/posting_errors.h"
#include "tavlo/db/save_checks.h"
#include "tavlo/db/schema/held_invoices_table.h"
#include "tavlo/db/schema/mat_moves_table.h"
#include "tavlo/db/schema/take_payments_table.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tavlo::db::posting {

// Earliest date and the item ids (first order) of a document's live moves.
struct DocMoves {
    std::optional<QDateTime> date;
    std::vector<qint64> mids;
};

// Invoices: posting a head with its lines, numbering, reading and the logical delete.
DocMoves docMoves(DbContext& c, const QString& guid);
// Sets Price1 and Price3 of the item's price row; inserts none.
void rememberPurchasePrice(DbContext& c, qint64 mid, double price);
// Invoices (20 to 23): the head and its lines, posted in one transaction with the stock signs,
// the first unit costs, the FIFO re-cost and, for a purchase, the items' purchase prices. The
// answer is the head as stored (iid, wid and lTotal filled in). A new invoice whose number a live
// invoice of its type holds gets the next free number. A head stored as deleted is refused with
// DeletedDocumentError.
void saveInvoice(DbContext& c, InvoiceHead& head, const std::vector<MatMovesCompanion>& lines);
// The highest number stored for the type (deleted invoices count), plus 1.
qint64 nextInvoiceNumber(DbContext& c, int type);
// The live lines, by Ord.
std::vector<MatMove> linesOf(DbContext& c, const QString& guid);
// Deleted invoices included.
std::optional<InvoiceHead> invoiceByGuid(DbContext& c, const QString& guid);
// Logical delete of the head and its moves, with the FIFO re-cost.
void deleteInvoice(DbContext& c, const QString& guid);
// saveInvoice, answering the head as stored.
InvoiceHead postInvoice(DbContext& c, InvoiceHead head, const std::vector<MatMovesCompanion>& lines);

// The editor's save: what its checks read, in one job, and its write in one transaction, with
// the head's number (when `numberIt`: the next of its type) and the deletion of the held ticket
// the document came from. A failure writes nothing.
SaveCheckFacts saveCheckFacts(DbContext& c, const SaveCheckAsk& ask);
InvoiceHead saveEditedInvoice(DbContext& c, InvoiceHead head, const std::vector<MatMovesCompanion>& lines,
    bool numberIt, std::optional<qint64> heldTicket);
CheckedSave saveCheckedInvoice(DbContext& c, const SaveCheckAsk& ask, const SaveJudge& passes,
    InvoiceHead head, const std::vector<MatMovesCompanion>& lines, bool numberIt,
    std::optional<qint64> heldTicket);

// Vouchers (7 receipt, 8 payment): upsert on PID with LTotal = Total x rate; returns the PID.
// A new voucher whose number a live voucher of its type holds gets the next free number. A
// voucher stored as deleted is refused with DeletedDocumentError.
qint64 saveVoucher(DbContext& c, TakePaymentsCompanion row);
qint64 nextVoucherNumber(DbContext& c, int type);
std::optional<Voucher> voucherByGuid(DbContext& c, QString guid);
void deleteVoucher(DbContext& c, QString guid);

// Held tickets: parked documents as JSON text, deleted for real.
qint64 holdInvoice(DbContext& c, int type, QString label, QString json);
// Sets the JSON; the label only when one is given and not empty.
void updateHeld(DbContext& c, qint64 hid, QString json, std::optional<QString> label);
std::optional<HeldInvoice> heldById(DbContext& c, qint64 hid);
void deleteHeld(DbContext& c, qint64 hid);
// The integer "mid" of every line of a ticket's JSON, in order; malformed text gives none.
std::vector<qint64> heldItemIds(const QString& json);
// The tickets of a type, newest first.
std::vector<HeldInvoice> heldNewestFirst(DbContext& c, int type);
// The tickets of a type, HID ascending.
std::vector<HeldInvoice> heldInOrder(DbContext& c, int type);

// Kept FIFO tails (TavloFifoTail): an item's tail as its last walk left it. `tailOk` says that no
// move dated on the tail's last date has a stored cost a walk would change.
struct KeptFifoTail {
    FifoTail tail;
    bool tailOk = false;
};
QString fifoTailText(const FifoTail& tail);
// None when the text is not a tail this program wrote.
std::optional<FifoTail> fifoTailFromText(QStringView text, qint64 lastDate);
// A tail with a number that is not finite is not kept: its text would not read back.
bool fifoTailKeepable(const FifoTail& tail);
std::unordered_map<qint64, KeptFifoTail> readFifoTails(DbContext& c, const std::vector<qint64>& mids);
void writeFifoTails(DbContext& c, const std::vector<std::pair<qint64, KeptFifoTail>>& tails);

// Keeps the tails of the given items (at most 400) as their next re-cost would, without changing a
// cost: the opening costs the walks took where none was stored are recorded, without a notice.
void keepFifoTails(DbContext& c, const std::vector<qint64>& ids);
// One turn of the build of the missing tails, for the worker's idle time: in one transaction, the
// next few items (by MID) without a tail get the one their next re-cost would keep, until a job is
// waiting or a few milliseconds have passed. False once every item was looked over. Where it stands
// is kept with the connection; a new connection begins again, and finds the tails already built.
bool buildFifoTailsStep(DbContext& c, const std::function<bool()>& jobWaiting);

// FIFO costing: the chunked re-cost of items' moves, the opening costs and the full-run marker.
// Whether a walk's cost differs enough from the stored one to be written.
bool fifoCostDiffers(double cost, double stored);
// Re-costs at most 400 items; the writes run in one transaction (or join the open one).
int recostChunk(DbContext& c, const std::vector<qint64>& ids, std::optional<QDateTime> since, bool dryRun);
// One chunk of a run: the ids it counts as handled for the progress, and those of them it walks.
struct RecostSlice {
    int handled = 0;
    std::vector<qint64> costed;
};
// The run's chunks of at most 400 ids. A run over every item walks only the items with costed
// moves: no other item has a cost to change, an opening cost or a tail to write.
std::vector<RecostSlice> recostSlices(DbContext& c, const std::optional<std::vector<qint64>>& mids);
// Rewrites Price1 of the costed moves of the items from their whole history, chunk by chunk inside
// the caller's transaction (each chunk is all-or-nothing), calling progress on the worker. Returns
// the number of moves changed (or that would change).
int fifoRecost(DbContext& c, const FifoRecostOptions& options);
// The re-cost of the given items from `from` on.
void fifoRecost(DbContext& c, const std::vector<qint64>& mids, std::optional<QDateTime> from);
// Records that a full real re-cost has run ("fifo.applied").
void markFifoApplied(DbContext& c);
// Writes the missing "fifoOpen:" costs of the items that have an opening quantity.
void ensureOpeningCosts(DbContext& c, const std::vector<qint64>& mids);
// Inserts or replaces the item's opening unit cost.
void setOpeningCost(DbContext& c, qint64 mid, double cost);
// setOpeningCost for many items, in few statements; a repeated item keeps its last cost.
void setOpeningCosts(DbContext& c, const std::vector<std::pair<qint64, double>>& costs);
// True once a full real re-cost has been recorded ("fifo.applied").
bool fifoApplied(DbContext& c);
// Item id -> opening unit cost, over every "fifoOpen:" row.
std::map<qint64, double> fifoOpeningCosts(DbContext& c);

// Invoice profits and the FIFO stock value: read-only figures over the FIFO costs of the moves.
// Revenue and FIFO cost of the live sales and sale returns of whole local days, newest first.
std::vector<InvoiceProfitRow> invoiceProfits(DbContext& c, const QDateTime& from, const QDateTime& to);
// Quantity and FIFO value of the goods items (or the one item) at `at`, over all stores.
StockValueMap fifoStockValue(DbContext& c, std::optional<qint64> mid, const QDateTime& at);

} // namespace tavlo::db::posting
