/*
 * Moves the cart of the touch sale screen between memory and the held tickets of the posting
 * database. Switching and checkout follow one path: park the current cart, do the step in between,
 * load a ticket and read the stock again, with busy set from start to end. The ticket id in the
 * state binds the cart to its held row, and parking decides by it whether a row is written,
 * created or deleted, so it must be right before each parking.
 */
#include "tavlo/core/app_error.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/l10n/ticket_texts.h"
#include "tavlo/services/diag.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/routes/doc_routes.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/touch/touch_sale_page.h"

// The ticket operations of the touch sale screen: parking the cart, loading, switching and
// deleting tickets, and the checkout through the invoice editor.

namespace tavlo {

void TouchSalePage::_unbusy()
{
    _s.busy = false;
    rebuild();
}

// The cart and the ticket id give four cases: lines with a ticket update its row, lines without
// one create a row and bind it, an empty cart with a ticket deletes the row, and an empty cart
// without one only resets the extra data. An emptied cart therefore leaves no empty ticket behind.
QFuture<void> TouchSalePage::_persist()
{
    if (!_s.cart.empty()) {
        // Encoded at the call, so a change to the cart while the write is under way does not alter
        // what is stored.
        const QString text = HeldTicket::encode(_s.toJson());
        if (_s.ticketId) {
            return _partFlow()
                .then([this, hid = *_s.ticketId, text] { return db().posting().updateHeld(hid, text); })
                .start();
        }
        return _partFlow()
            .then([this, text] { return db().posting().holdInvoice(22, QString(), text); })
            .then([this](qint64 hid) {
                // From here on the next parking updates this row instead of holding a second one.
                _s.ticketId = hid;
                rebuild();
            })
            .start();
    }
    if (!_s.ticketId) {
        _s.extra = TicketJson::object();
        return QtFuture::makeReadyFuture();
    }
    const qint64 hid = *_s.ticketId;
    return _partFlow()
        .then([this, hid] { return db().posting().deleteHeld(hid); })
        .then([this, hid] {
            // Compared again because the delete took time: a ticket bound in the meantime stays
            // bound.
            if (_s.ticketId == hid)
                _s.ticketId.reset();
            _s.extra = TicketJson::object();
            rebuild();
        })
        .start();
}

// Runs inside a load, after `_loadTicket` has emptied the cart, so only the binding and the extra
// data are left to drop.
void TouchSalePage::_unreadable(std::exception_ptr error)
{
    // Not bound any more: no later parking may overwrite or delete what could not be read.
    _s.ticketId.reset();
    _s.extra = TicketJson::object();
    Diag::log(QStringLiteral("error"), QStringLiteral("held ticket: %1").arg(errorMessage(error)));
    ContextX::snack(this, TicketTexts::damaged.of(l()));
    rebuild();
}

void TouchSalePage::_applyTicket(const TouchTicket& ticket, const std::optional<db::Currency>& found,
    const std::optional<db::Currency>& main, const std::vector<std::optional<db::ItemView>>& items)
{
    _s.extra = ticket.extra;
    // A stored rate belongs to the currency it was written for; without it the list rate counts.
    if (found)
        _s.setCurrency(found, ticket.rate());
    else
        _s.setCurrency(main);
    _s.cart.clear();
    // Lines and items are matched by position. An item that was not found drops its line: lines A,
    // B and C without an item for B give a cart of A and C.
    for (size_t i = 0; i < ticket.lines.size() && i < items.size(); ++i) {
        if (!items[i])
            continue;
        const TouchTicket::Line& l = ticket.lines[i];
        TouchCartLine line;
        line.item = *items[i];
        line.qty = l.qty;
        line.price = l.price;
        line.disAmt = l.disAmt;
        line.disPct = l.disPct;
        line.xcenter = l.xcenter;
        _s.cart.push_back(std::move(line));
    }
    rebuild();
}

// Binds the id and empties the cart first, then reads. No id gives a new cart in the default
// currency; a row that is missing or damaged ends the same way, with the ticket unbound.
QFuture<void> TouchSalePage::_loadTicket(std::optional<qint64> hid)
{
    _s.cart.clear();
    _s.extra = TicketJson::object();
    _s.ticketId = hid;
    rebuild();
    if (!hid)
        return _setDefaultCurrency();
    // Set only when the steps before it ran through. The missing and the damaged ticket get that
    // far too, but they have unbound the ticket themselves by then.
    auto read = std::make_shared<bool>(false);
    return _partFlow()
        .then([this, hid] { return db().posting().heldById(*hid); })
        .then([this, hid](const std::optional<db::HeldInvoice>& row) {
            if (!row) {
                if (_s.ticketId == hid)
                    _s.ticketId.reset();
                return _setDefaultCurrency();
            }
            TouchTicket ticket;
            try {
                ticket = TouchTicket::read(row->json);
            } catch (const DamagedTicketError&) {
                _unreadable(std::current_exception());
                return _setDefaultCurrency();
            }
            return _readTicket(ticket);
        })
        .then([read] { *read = true; })
        // A ticket that could not be read is let go, so that no later parking overwrites it.
        .finally([this, hid, read] {
            if (*read)
                return;
            if (_s.ticketId == hid)
                _s.ticketId.reset();
            rebuild();
        })
        .start();
}

QFuture<void> TouchSalePage::_readTicket(const TouchTicket& ticket)
{
    db::AppDatabase& database = db();
    std::vector<QFuture<std::optional<db::ItemView>>> reads;
    for (const TouchTicket::Line& line : ticket.lines)
        reads.push_back(database.catalogue().itemById(line.mid));
    // An id below 1 counts as no currency and is not looked up; the main currency is then read in
    // its place.
    const qint64 cid = ticket.cid();
    QFuture<std::optional<db::Currency>> found = cid >= 1
        ? database.ledger().currencyById(cid)
        : QtFuture::makeReadyFuture(std::optional<db::Currency>());
    // Holds both answers for the last step, as each step is handed only the result of the one
    // before it.
    struct Currencies {
        std::optional<db::Currency> found;
        std::optional<db::Currency> main;
    };
    auto currencies = std::make_shared<Currencies>();
    return _partFlow()
        .then([found] { return found; })
        .then([this, currencies](const std::optional<db::Currency>& currency) {
            currencies->found = currency;
            return currency ? QtFuture::makeReadyFuture(std::optional<db::Currency>())
                            : db().ledger().mainCurrency();
        })
        .then([reads, currencies](const std::optional<db::Currency>& main) {
            currencies->main = main;
            return allOf(reads);
        })
        .then([this, ticket, currencies](const std::vector<std::optional<db::ItemView>>& items) {
            _applyTicket(ticket, currencies->found, currencies->main, items);
        })
        .start();
}

// Parking has to end before loading begins, because `_loadTicket` empties the cart and binds
// another id; in the other order the lines would be lost.
QFuture<void> TouchSalePage::_switch(std::optional<qint64> hid)
{
    if (_s.busy)
        return QtFuture::makeReadyFuture();
    // A new empty cart is asked for and one is already open.
    if (!hid && !_s.ticketId && _s.cart.empty())
        return QtFuture::makeReadyFuture();
    _s.busy = true;
    rebuild();
    // A failure anywhere leaves the screen usable: busy goes and the error is shown.
    return flow()
        .then([this] { return _persist(); })
        .then([this, hid] { return _loadTicket(hid); })
        .then([this] { return _loadStock(); })
        .finally([this] { _unbusy(); })
        .start();
}

QFuture<void> TouchSalePage::_deleteTicket(const db::HeldInvoice& ticket)
{
    const qint64 hid = ticket.hid;
    return flow()
        .ask([this] { return confirm(control(), TicketTexts::deleteRecord.of(l())); })
        .then([this, hid] { return db().posting().deleteHeld(hid); })
        .then([this, hid] {
            // Only the open ticket takes the cart with it; after deleting another parked ticket
            // the cart stays as it is.
            if (_s.ticketId != hid)
                throw Flow::Finish();
            _s.cart.clear();
            _s.extra = TicketJson::object();
            _s.ticketId.reset();
            rebuild();
            return _loadStock();
        })
        .start();
}

QFuture<void> TouchSalePage::_checkout()
{
    if (_s.cart.empty() || _s.busy)
        return QtFuture::makeReadyFuture();
    _s.busy = true;
    rebuild();
    // Filled after parking and not here: a cart that was never held gets its ticket id only then.
    auto id = std::make_shared<std::optional<qint64>>();
    return flow()
        .then([this] { return _persist(); })
        .then([this, id] {
            *id = _s.ticketId;
            // The editor is given the cart by its ticket id alone, so the held row must be up to
            // date by now. The same id is loaded afterwards whatever the editor answers, which
            // brings back a cart whose ticket still exists.
            return openInvoice(this, 22, std::nullopt, *id);
        })
        // Gone after a save: the cart comes back empty in the default currency.
        .then([this, id](bool) { return _loadTicket(*id); })
        .then([this] { return _loadStock(); })
        .finally([this] { _unbusy(); })
        .start();
}

} // namespace tavlo
