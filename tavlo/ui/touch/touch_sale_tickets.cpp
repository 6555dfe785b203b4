#include "tavlo/core/app_error.h"
#include "tavlo/db/app_database.h"
#include "tavlo/documents/doc_step.h"
#include "tavlo/l10n/ticket_texts.h"
#include "tavlo/services/diag.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/routes/doc_routes.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/touch/touch_sale_page.h"

// The ticket operations of the touch sale screen: parking the cart, loading, switching and
// deleting tickets, and the checkout through the invoice editor.

namespace tavlo {

namespace {

bool touchTicketDamaged(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DamagedTicketError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

void TouchSalePage::_unbusy()
{
    _s.busy = false;
    rebuild();
}

QFuture<void> TouchSalePage::_persist()
{
    auto done = docDoneWhile(this);
    auto fail = docFailInto(done);
    if (!_s.cart.empty()) {
        const QString text = HeldTicket::encode(_s._toJson());
        if (!_s.ticketId) {
            docStep(
                db().holdInvoice(22, QString(), text), this,
                [this, done](qint64 hid) {
                    _s.ticketId = hid;
                    rebuild();
                    done->finish();
                },
                fail);
        } else {
            docStep(
                db().updateHeld(*_s.ticketId, text), this, [done] { done->finish(); }, fail);
        }
        return done->future();
    }
    if (!_s.ticketId) {
        _s.extra = TicketJson::object();
        done->finish();
        return done->future();
    }
    const qint64 hid = *_s.ticketId;
    docStep(
        db().deleteHeld(hid), this,
        [this, hid, done] {
            if (_s.ticketId == hid)
                _s.ticketId.reset();
            _s.extra = TicketJson::object();
            rebuild();
            done->finish();
        },
        fail);
    return done->future();
}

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
        _s._setCurrency(found, ticket.rate());
    else
        _s._setCurrency(main);
    _s.cart.clear();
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

QFuture<void> TouchSalePage::_loadTicket(std::optional<qint64> hid)
{
    _s.cart.clear();
    _s.extra = TicketJson::object();
    _s.ticketId = hid;
    rebuild();
    if (!hid)
        return _setDefaultCurrency();
    auto done = docDoneWhile(this);
    // A ticket that could not be read is let go, so that no later parking overwrites it.
    auto fail = [this, hid, done](std::exception_ptr error) {
        if (_s.ticketId == hid)
            _s.ticketId.reset();
        rebuild();
        docFailInto(done)(error);
    };
    auto finishWith = [this, done, fail](QFuture<void> step) {
        docStep(
            step, this, [done] { done->finish(); }, fail);
    };
    docStep(
        db().heldById(*hid), this,
        [this, hid, done, fail, finishWith](const std::optional<db::HeldInvoice>& row) {
            if (!row) {
                if (_s.ticketId == hid)
                    _s.ticketId.reset();
                finishWith(_setDefaultCurrency());
                return;
            }
            TouchTicket ticket;
            try {
                ticket = TouchTicket::read(row->json);
            } catch (...) {
                const std::exception_ptr error = std::current_exception();
                if (!touchTicketDamaged(error)) {
                    fail(error);
                    return;
                }
                _unreadable(error);
                finishWith(_setDefaultCurrency());
                return;
            }
            db::AppDatabase& database = db();
            std::vector<QFuture<std::optional<db::ItemView>>> reads;
            for (const TouchTicket::Line& line : ticket.lines)
                reads.push_back(database.itemById(line.mid));
            const qint64 cid = ticket.cid();
            QFuture<std::optional<db::Currency>> found = cid >= 1
                ? database.currencyById(cid)
                : QtFuture::makeReadyFuture(std::optional<db::Currency>());
            docStep(
                found, this,
                [this, ticket, reads, done, fail](const std::optional<db::Currency>& currency) {
                    QFuture<std::optional<db::Currency>> main = currency
                        ? QtFuture::makeReadyFuture(std::optional<db::Currency>())
                        : db().mainCurrency();
                    docStep(
                        main, this,
                        [this, ticket, reads, currency, done, fail](
                            const std::optional<db::Currency>& mainCur) {
                            docAllSteps(
                                reads, this,
                                [this, ticket, currency, mainCur, done](
                                    const std::vector<std::optional<db::ItemView>>& items) {
                                    _applyTicket(ticket, currency, mainCur, items);
                                    done->finish();
                                },
                                fail);
                        },
                        fail);
                },
                fail);
        },
        fail);
    return done->future();
}

QFuture<void> TouchSalePage::_switch(std::optional<qint64> hid)
{
    if (_s.busy)
        return QtFuture::makeReadyFuture();
    if (!hid && !_s.ticketId && _s.cart.empty())
        return QtFuture::makeReadyFuture();
    _s.busy = true;
    rebuild();
    auto done = docDoneWhile(this);
    // A failure anywhere leaves the screen usable: busy goes and the error is shown.
    auto fail = [this, done](std::exception_ptr error) {
        _unbusy();
        if (error)
            failed(error);
        done->finish();
    };
    docStep(
        _persist(), this,
        [this, hid, done, fail] {
            docStep(
                _loadTicket(hid), this,
                [this, done, fail] {
                    docStep(
                        _loadStock(), this,
                        [this, done] {
                            _unbusy();
                            done->finish();
                        },
                        fail);
                },
                fail);
        },
        fail);
    return done->future();
}

QFuture<void> TouchSalePage::_deleteTicket(const db::HeldInvoice& ticket)
{
    auto done = docDoneWhile(this);
    auto fail = [this, done](std::exception_ptr error) {
        if (error)
            failed(error);
        done->finish();
    };
    const qint64 hid = ticket.hid;
    docStep(
        confirm(control(), TicketTexts::deleteRecord.of(l())), this,
        [this, hid, done, fail](bool ok) {
            if (!ok) {
                done->finish();
                return;
            }
            docStep(
                db().deleteHeld(hid), this,
                [this, hid, done, fail] {
                    if (_s.ticketId != hid) {
                        done->finish();
                        return;
                    }
                    _s.cart.clear();
                    _s.extra = TicketJson::object();
                    _s.ticketId.reset();
                    rebuild();
                    docStep(
                        _loadStock(), this, [done] { done->finish(); }, fail);
                },
                fail);
        },
        fail);
    return done->future();
}

QFuture<void> TouchSalePage::_checkout()
{
    if (_s.cart.empty() || _s.busy)
        return QtFuture::makeReadyFuture();
    _s.busy = true;
    rebuild();
    auto done = docDoneWhile(this);
    auto fail = [this, done](std::exception_ptr error) {
        _unbusy();
        if (error)
            failed(error);
        done->finish();
    };
    docStep(
        _persist(), this,
        [this, done, fail] {
            const std::optional<qint64> id = _s.ticketId;
            docStep(
                openInvoice(this, 22, std::nullopt, id), this,
                [this, id, done, fail](bool) {
                    // Gone after a save: the cart comes back empty in the default currency.
                    docStep(
                        _loadTicket(id), this,
                        [this, done, fail] {
                            docStep(
                                _loadStock(), this,
                                [this, done] {
                                    _unbusy();
                                    done->finish();
                                },
                                fail);
                        },
                        fail);
                },
                fail);
        },
        fail);
    return done->future();
}

} // namespace tavlo
