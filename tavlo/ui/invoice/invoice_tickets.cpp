/*
 * Turns the open document into a held ticket's JSON and back, and moves it between the editor and
 * the stored tickets. _state.ticketId says which ticket the document is bound to; a write updates
 * that one or, when unbound, creates a new one. Loading goes through _fromJson, which finishes its
 * reads before _applyTicket changes the state, and then through _resolveParkedLines. The flags
 * loading, parked and saving keep switching, holding and leaving from writing over each other.
 * Keys the editor does not know wait in _extra and are written back with the next write.
 */
#include "tavlo/ui/invoice/invoice_tickets.h"

#include "tavlo/core/flow.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/x_answer.h"
#include "tavlo/documents/doc_step.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/l10n/ticket_texts.h"
#include "tavlo/services/diag.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/invoice/invoice_lines.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>
#include <set>
#include <type_traits>

namespace tavlo {

namespace {

// The keys of the document that the editor writes and reads; every other key is kept as found.
bool editorTicketKey(const std::string& key)
{
    // The list must name each key _toJson writes. A key written there and missing here would be
    // kept in _extra at loading, and _toJson, which copies _extra last, would then put the old
    // value over the new one.
    static const std::set<std::string> known { "date", "howBill", "partyId", "retGuid", "cid", "rate",
        "curManual", "rateByHand", "paid", "changeCid", "payId", "deliveryId", "deliveryFee", "note",
        "invDis", "invDisPct", "wid", "lines" };
    return known.count(key) > 0;
}

// An attribute's answer once, at its first place, with its last value.
std::vector<db::XAnswer> ticketAnswersById(const std::vector<db::XAnswer>& answers)
{
    // Answers with ids 4, 7, 4 and values a, b, c come out as 4 with c, then 7 with b.
    std::vector<db::XAnswer> byId;
    for (const db::XAnswer& a : answers) {
        auto it = std::find_if(byId.begin(), byId.end(), [&a](const db::XAnswer& b) { return b.id == a.id; });
        if (it != byId.end())
            *it = a;
        else
            byId.push_back(a);
    }
    return byId;
}

bool isDamagedTicket(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const DamagedTicketError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The write of an unawaited park.
template <typename T> void reportTicketWrite(QFuture<T> write)
{
    // Bound to the application, not to the screen, because the write must still be followed to its
    // end after the page has closed.
    Flow(QCoreApplication::instance(), [](std::exception_ptr error) { ErrorReport::report(error); })
        .then([write] { return write; }) // a failure reaches the application's error bar
        .start();
}

} // namespace

InvoiceTickets::InvoiceTickets(InvoiceState& state, InvoiceLines& lines, QWidget* screen)
    : QObject(screen)
    , _state(state)
    , _lines(lines)
    , _screen(screen)
{
}

ControlContext InvoiceTickets::_control() const
{
    return ContextX::control(_screen.data());
}

void InvoiceTickets::_failed(std::exception_ptr error)
{
    if (error && _shown())
        ContextX::snackError(_screen, error);
}

// Ends the tie between the document and a ticket whose load failed. The id is compared first,
// because the document may be bound to another ticket by the time the load ends.
void InvoiceTickets::_letGo(qint64 hid)
{
    if (!_shown())
        return;
    // Not bound any more: no later write may overwrite or delete what could not be read.
    if (_state.ticketId == hid)
        _state.ticketId.reset();
    _extra = TicketJson::object();
    emit changed();
}

// Damage to the ticket's content goes to the log with the id and to the user as a fixed text;
// other errors, such as a failed query, are shown by _failed.
void InvoiceTickets::_sayUnreadable(qint64 hid, std::exception_ptr error)
{
    if (!_shown())
        return;
    if (isDamagedTicket(error)) {
        Diag::log(
            QStringLiteral("error"), QStringLiteral("held ticket %1: %2").arg(hid).arg(errorMessage(error)));
        ContextX::snack(_screen, inLang(&ContextX::l(_screen), TicketTexts::damaged));
    } else {
        _failed(error);
    }
}

// Ends the loading state set by switchTicket and deleteTicket. If doneLoading is wired, clearing
// the flag is left to it; otherwise it is cleared here. The signal comes last, so the screen
// rebuilds from the final state.
void InvoiceTickets::_finishLoading()
{
    if (!_shown())
        return;
    if (doneLoading)
        doneLoading();
    else
        _state.loading = false;
    emit changed();
}

// Resets the document through the wired defaults; without them just the lines are emptied and the
// other fields stay.
QFuture<void> InvoiceTickets::_runDefaults()
{
    if (defaults)
        return defaults();
    _state.lines.clear();
    return QtFuture::makeReadyFuture();
}

// ---- The JSON of the document

QString InvoiceTickets::_label() const
{
    return _state.party ? _state.party->aNa : QString();
}

// Writes absent values as null rather than leaving the key out, so the editor's keys are the same
// for each document. Amounts typed by the user are stored as text, which brings back exactly what
// was typed, even an empty or half-finished entry.
TicketJson InvoiceTickets::_toJson() const
{
    const InvoiceState& s = _state;
    TicketJson o = TicketJson::object();
    o["date"] = HeldTicket::dateText(s.date).toStdString();
    o["howBill"] = s.howBill;
    o["partyId"] = s.party ? TicketJson(s.party->mid) : TicketJson(nullptr);
    o["retGuid"] = s.retGuid ? TicketJson(s.retGuid->toStdString()) : TicketJson(nullptr);
    o["cid"] = s.cur ? TicketJson(s.cur->cid) : TicketJson(nullptr);
    o["rate"] = s.rate;
    o["curManual"] = s.curManual;
    o["rateByHand"] = s.rateByHand;
    TicketJson paid = TicketJson::array();
    for (const PaidRow& row : s.paidRows) {
        TicketJson p = TicketJson::object();
        p["cid"] = row.cid;
        p["amt"] = row.amtCtl.toStdString();
        paid.push_back(std::move(p));
    }
    o["paid"] = std::move(paid);
    o["changeCid"] = s.changeCid;
    o["payId"] = s.payId;
    o["deliveryId"] = s.deliveryId;
    o["deliveryFee"] = s.deliveryFeeCtl.toStdString();
    o["note"] = s.noteCtl.toStdString();
    o["invDis"] = s.invDisCtl.toStdString();
    o["invDisPct"] = s.invDisPct;
    o["wid"] = s.wid ? TicketJson(*s.wid) : TicketJson(nullptr);
    TicketJson lines = TicketJson::array();
    for (const InvoiceLine& line : s.lines)
        lines.push_back(line.toJson());
    o["lines"] = std::move(lines);
    for (auto it = _extra.begin(); it != _extra.end(); ++it) {
        if (!editorTicketKey(it.key()))
            o[it.key()] = it.value();
    }
    return o;
}

// Checks the ticket, reads what it refers to, and only then applies it. A ticket that fails the
// check, or a failed read, leaves the state untouched, and the failure lies in the future, where
// the callers look for it.
QFuture<void> InvoiceTickets::_fromJson(const TicketJson& object)
{
    try {
        HeldTicket::check(object);
    } catch (...) {
        return QtFuture::makeExceptionalFuture(std::current_exception());
    }
    if (!_shown())
        return QtFuture::makeReadyFuture();
    db::AppDatabase& database = ContextX::db(_screen);

    // Every read is started at once; the state changes only when all have answered.
    std::optional<QFuture<std::optional<db::Party>>> partyRead;
    // Three cases are kept apart: a missing or null partyId starts no read and leaves the
    // document's party as it is; a whole number is looked up; anything else counts as a party not
    // found and clears it.
    if (const auto it = object.find("partyId"); it != object.end() && !it->is_null()) {
        const std::optional<qint64> mid = db::jsonWholeNumber(*it);
        partyRead
            = mid ? database.ledger().partyById(*mid) : QtFuture::makeReadyFuture(std::optional<db::Party>());
    }
    const qint64 cid = HeldTicket::whole(object, "cid").value_or(0);
    QFuture<std::optional<db::Currency>> currencyRead = cid >= 1
        ? database.ledger().currencyById(cid)
        : QtFuture::makeReadyFuture(std::optional<db::Currency>());
    std::vector<QFuture<std::optional<db::ItemView>>> itemReads;
    // Read in the order of the ticket's lines, which _applyTicket relies on to pair them. The mid
    // is used without a test here, so it rests on the check at the top.
    for (const TicketJson& line : HeldTicket::lines(object))
        itemReads.push_back(database.catalogue().itemById(*HeldTicket::whole(line, "mid")));

    struct Answers {
        // The outer optional tells whether the ticket named a party, the inner one whether it was
        // found.
        std::optional<std::optional<db::Party>> party;
        std::optional<db::Currency> currency;
    };
    auto answers = std::make_shared<Answers>();
    // A failure goes into the future: the caller shows it.
    Flow read(this, nullptr);
    if (partyRead) {
        read.then([partyRead = *partyRead] { return partyRead; })
            .then([answers](const std::optional<db::Party>& party) { answers->party.emplace(party); });
    }
    read.then([currencyRead] { return currencyRead; })
        .then([answers, itemReads](const std::optional<db::Currency>& currency) {
            answers->currency = currency;
            return allOf(itemReads);
        })
        .then([this, object, answers](const std::vector<std::optional<db::ItemView>>& items) {
            if (_shown())
                _applyTicket(object, answers->party, answers->currency, items);
        });
    return read.start();
}

void InvoiceTickets::_applyTicket(const TicketJson& o, const std::optional<std::optional<db::Party>>& party,
    const std::optional<db::Currency>& currency, const std::vector<std::optional<db::ItemView>>& items)
{
    using namespace HeldTicket;
    // The ticket is carried over in one go, with no wait in between. Its lines are added to those
    // already there and nothing here empties the list, so the document has to be reset before, as
    // switchTicket does.
    InvoiceState& s = _state;
    const std::optional<QString> dateString = text(o, "date");
    const std::optional<QDateTime> date = dateString ? parseDate(*dateString) : std::nullopt;
    s.date = date ? *date : QDateTime::currentDateTime();
    s.howBill = int(whole(o, "howBill").value_or(1));
    const auto retGuid = o.find("retGuid");
    s.retGuid = retGuid != o.end() && retGuid->is_string()
        ? std::optional<QString>(QString::fromStdString(retGuid->get<std::string>()))
        : std::nullopt;
    // A ticket without payId or wid keeps the value the document already has, whereas a missing
    // deliveryId becomes 0.
    if (const std::optional<qint64> payId = whole(o, "payId"))
        s.payId = *payId;
    s.deliveryId = whole(o, "deliveryId").value_or(0);
    s.deliveryFeeCtl = text(o, "deliveryFee").value_or(QString());
    s.noteCtl = text(o, "note").value_or(QString());
    s.invDisCtl = text(o, "invDis").value_or(QString());
    if (const std::optional<qint64> wid = whole(o, "wid"))
        s.wid = *wid;
    // With no invDisPct in the ticket, a discount text such as "5" sets the flag to false; a blank
    // text leaves the flag as it was.
    if (o.contains("invDisPct"))
        s.invDisPct = isTrue(o, "invDisPct");
    else if (!s.invDisCtl.trimmed().isEmpty())
        s.invDisPct = false;
    if (party)
        s.party = *party;
    // A stored rate belongs to the currency it was written for; without it the list rate counts.
    if (currency)
        s.setCurrency(currency, real(o, "rate"));
    else
        s.setCurrency(s.mainCur());
    // Set after setCurrency, so that the ticket's values are the last word on both flags.
    s.curManual = isTrue(o, "curManual");
    s.rateByHand = isTrue(o, "rateByHand");
    // The paid rows are reset first, then replaced by the ticket's if it has at least one; an
    // empty or missing list keeps the rows of the reset.
    s.resetPaid({}, whole(o, "changeCid"));
    if (const auto paid = o.find("paid"); paid != o.end() && paid->is_array()) {
        std::vector<PaidRow> rows;
        for (const TicketJson& p : *paid) {
            if (p.is_object())
                rows.emplace_back(whole(p, "cid").value_or(0), text(p, "amt").value_or(QString()));
        }
        if (!rows.empty())
            s.paidRows = std::move(rows);
    }
    const TicketJson& list = lines(o);
    // items[i] belongs to list[i]. An item no longer found drops its line, and the index still
    // moves on, so the lines after it stay paired with their own items.
    for (size_t i = 0; i < items.size() && i < list.size(); ++i) {
        if (!items[i])
            continue;
        const TicketJson& l = list[i];
        double cu = real(l, "cu").value_or(1);
        if (!(cu > 0))
            cu = 1;
        const std::optional<QString> xcenter = text(l, "xcenter");
        s.lines.emplace_back(*items[i], int(whole(l, "unitNo").value_or(1)), cu, whole(l, "uid"),
            text(l, "unitName").value_or(QString()), *real(l, "qty"), *real(l, "price"),
            real(l, "taxRate").value_or(0), real(l, "dis").value_or(0), real(l, "disPct"), std::nullopt,
            ticketAnswersById(db::XAnswer::listFrom(xcenter)));
    }
    // Rebuilt from nothing, so keys of an earlier ticket do not slip into this one.
    _extra = TicketJson::object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!editorTicketKey(it.key()))
            _extra[it.key()] = it.value();
    }
    emit changed();
}

// Brings loaded lines up to date: today's tax rate for each, and the unit's name, id and factor
// where the ticket gave no unit name. The future completes after the units are in or their read
// has failed.
QFuture<void> InvoiceTickets::_resolveParkedLines()
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    // The stored tax rate never survives: the item's rate of today counts.
    for (InvoiceLine& line : _state.lines)
        line.taxRate = _state.rateFor(line.item);
    std::vector<QFuture<std::vector<db::UnitOption>>> reads;
    std::vector<qint64> mids;
    // mids and reads grow together, so units[i] later answers mids[i]. An item is asked once:
    // unnamed lines for items 5, 5 and 8 start two reads.
    for (const InvoiceLine& line : _state.lines) {
        const qint64 mid = line.item.mat.mid;
        if (!line.unitName.isEmpty() || std::find(mids.begin(), mids.end(), mid) != mids.end())
            continue;
        mids.push_back(mid);
        reads.push_back(_lines.unitsOf(line.item));
    }
    emit changed();
    if (reads.empty())
        return QtFuture::makeReadyFuture();
    auto done = docDone();
    // The lines keep what the ticket said about their units; a failure is shown here, and the
    // future completes all the same.
    Flow(this, [this](std::exception_ptr error) { _failed(error); })
        .then([reads = std::move(reads)] { return allOf(reads); })
        .then([this, mids](const std::vector<std::vector<db::UnitOption>>& units) {
            std::map<qint64, std::vector<db::UnitOption>> byItem;
            for (size_t i = 0; i < mids.size(); ++i)
                byItem[mids[i]] = units[i];
            // The lines are looked at anew, since they may have changed during the wait; one that
            // has got a name meanwhile is left alone.
            for (InvoiceLine& line : _state.lines) {
                const auto it = byItem.find(line.item.mat.mid);
                if (!line.unitName.isEmpty() || it == byItem.end() || it->second.empty())
                    continue;
                const std::vector<db::UnitOption>& options = it->second;
                auto option = std::find_if(options.begin(), options.end(),
                    [&line](const db::UnitOption& u) { return u.index == line.unitNo; });
                // A unitNo that the item does not offer falls back to its first unit, and cu then
                // takes that unit's factor.
                if (option == options.end())
                    option = options.begin();
                line.unitName = option->name;
                line.uid = option->uid;
                line.cu = option->factor;
            }
            emit changed();
        })
        .finally([done] { done->finish(); })
        .start();
    return done->future();
}

// ---- Writing tickets

QFuture<void> InvoiceTickets::_writeTicket(const QString& label, const QString& text)
{
    db::AppDatabase& database = ContextX::db(_screen);
    // A first write binds the document to the new id, so that the next one updates the same ticket
    // instead of creating a second.
    if (_state.ticketId)
        return database.posting().updateHeld(*_state.ticketId, text, label);
    // A failure goes into the future: the caller shows it.
    return Flow(this, nullptr)
        .then([hold = database.posting().holdInvoice(_state.iType, label, text)] { return hold; })
        .then([this](qint64 hid) { _state.ticketId = hid; })
        .start();
}

// Brings the stored ticket in line with the document: lines are written, an emptied document
// deletes its ticket, and an empty one without a ticket does nothing.
QFuture<void> InvoiceTickets::_persistTicket()
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    if (!_state.lines.empty()) {
        const QString text = HeldTicket::encode(_toJson());
        return _writeTicket(_label(), text);
    }
    if (!_state.ticketId)
        return QtFuture::makeReadyFuture();
    const qint64 hid = *_state.ticketId;
    // A failure goes into the future: the caller shows it.
    return Flow(this, nullptr)
        .then([this, hid] { return ContextX::db(_screen).posting().deleteHeld(hid); })
        .then([this, hid] {
            if (_state.ticketId == hid)
                _state.ticketId.reset();
        })
        .start();
}

// Asks for a name, writes the ticket and asks for the page to be closed. Cancel changes nothing.
// The name starts as the party's name and may be left blank.
QFuture<void> InvoiceTickets::holdTicket()
{
    const ControlContext ctx = _control();
    if (!ctx.shown() || !ctx.host)
        return QtFuture::makeReadyFuture();
    const L* l = ctx.l;
    auto* dialog = new QDialog(_screen);
    dialog->setObjectName(QStringLiteral("holdDialog"));
    dialog->setWindowTitle(inLang(l, TicketTexts::hold));
    auto* column = new QVBoxLayout(dialog);
    auto* caption = new QLabel(inLang(l, TicketTexts::nameOptional), dialog);
    caption->setObjectName(QStringLiteral("holdNameLabel"));
    column->addWidget(caption);
    auto* name = new QLineEdit(_label(), dialog);
    name->setObjectName(QStringLiteral("holdName"));
    caption->setBuddy(name);
    column->addWidget(name);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(inLang(l, TicketTexts::cancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFlat(true);
    cancel->setAutoDefault(false);
    QPushButton* hold = buttons->addButton(inLang(l, TicketTexts::hold), QDialogButtonBox::AcceptRole);
    hold->setObjectName(QStringLiteral("holdButton"));
    hold->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    name->setFocus();

    QFuture<std::optional<QString>> typed = runDialog<std::optional<QString>>(
        *ctx.host, dialog,
        [name](int result) {
            return result == QDialog::Accepted ? std::optional<QString>(name->text()) : std::nullopt;
        },
        std::nullopt);
    // Tells the finally step how far the write got: writing without written means it ended early
    // after parked was set, and only then is parked taken back.
    struct Hold {
        bool writing = false;
        bool written = false;
    };
    auto run = std::make_shared<Hold>();
    auto done = docDone();
    Flow(this, [this](std::exception_ptr error) { _failed(error); })
        .then([typed] { return typed; })
        .then([this, run](const std::optional<QString>& given) {
            if (!given || !_shown())
                throw Flow::Stop();
            const QString label = given->trimmed();
            const QString text = HeldTicket::encode(_toJson());
            // Parked from here on: leaving the page while the write runs must not write the cart
            // a second time.
            _state.parked = true;
            run->writing = true;
            return _writeTicket(label, text);
        })
        .then([this, run] {
            run->written = true;
            if (!_shown())
                return;
            ContextX::snack(_screen, inLang(&ContextX::l(_screen), TicketTexts::saved));
            emit changed();
            emit closeRequested();
        })
        // A write that did not come to its end leaves the cart unparked, for leaving to park.
        .finally([this, run, done] {
            if (run->writing && !run->written && _shown()) {
                _state.parked = false;
                emit changed();
            }
            done->finish();
        })
        .start();
    return done->future();
}

// Writes the cart when the page is left, without waiting. Text and label are built before the
// write starts, since the screen and its state may be gone before it ends.
void InvoiceTickets::parkOnLeave()
{
    const InvoiceState& s = _state;
    // A save that is writing takes the cart with it; a Hold has written it already.
    if (!_shown() || !s.ticketMode() || s.parked || s.loading || s.saving || s.lines.empty())
        return;
    // Set before the write starts, so a second call for the same leaving returns at the test
    // above.
    _state.parked = true;
    const QString text = HeldTicket::encode(_toJson());
    const QString label = _label();
    db::AppDatabase& database = ContextX::db(_screen);
    if (s.ticketId)
        reportTicketWrite(database.posting().updateHeld(*s.ticketId, text, label));
    else
        reportTicketWrite(database.posting().holdInvoice(s.iType, label, text));
}

// ---- Reading and switching

QFuture<void> InvoiceTickets::loadTicket(qint64 hid)
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    // Becomes true once reading and applying have passed without a failure; if it is still false
    // at the end, the document is unbound from the ticket.
    auto read = std::make_shared<bool>(false);
    auto done = docDone();
    Flow(this, [this, hid](std::exception_ptr error) { _sayUnreadable(hid, error); })
        .then([this, hid] { return ContextX::db(_screen).posting().heldById(hid); })
        .then([this](const std::optional<db::HeldInvoice>& row) {
            // A missing ticket applies nothing.
            return row ? _fromJson(HeldTicket::parse(row->json)) : QtFuture::makeReadyFuture();
        })
        .then([this, read] {
            *read = true;
            return _resolveParkedLines();
        })
        // Failures are shown here: the future completes normally at every end.
        .finally([this, hid, read, done] {
            if (!*read)
                _letGo(hid);
            done->finish();
        })
        .start();
    return done->future();
}

// Saves the current document to its ticket, resets the editor, then loads the wanted ticket; none
// as hid gives a new empty one. The order matters: if the save fails, nothing has been reset and
// the document stays open with its binding.
QFuture<void> InvoiceTickets::switchTicket(std::optional<qint64> hid)
{
    // A save writes, a Hold closes the page, a switch is under way: nothing to switch.
    if (!_shown() || _state.saving || _state.parked || _state.loading)
        return QtFuture::makeReadyFuture();
    // Already an empty new ticket.
    if (!hid && !_state.ticketId && _state.lines.empty())
        return QtFuture::makeReadyFuture();
    // Blocks a further switch and parkOnLeave until _finishLoading, as a half-loaded document must
    // not be written over a ticket.
    _state.loading = true;
    emit changed();
    struct Switch {
        bool written = false;
        bool reset = false;
    };
    auto run = std::make_shared<Switch>();
    auto done = docDone();
    Flow(this, [this](std::exception_ptr error) { _failed(error); })
        .then([this] { return _persistTicket(); })
        .then([this, run] {
            if (!_shown())
                throw Flow::Stop();
            run->written = true;
            return _runDefaults();
        })
        .then([this, hid, run] {
            run->reset = true;
            if (!_shown())
                throw Flow::Stop();
            // Bound before the load, so that _letGo finds hid and can unbind it if the ticket
            // cannot be read.
            _state.ticketId = hid;
            _extra = TicketJson::object();
            if (!hid)
                throw Flow::Finish();
            // loadTicket shows its own failures and completes normally, so they are not shown a
            // second time here.
            return loadTicket(*hid);
        })
        .finally([this, run, done] {
            // Nothing written: the document stays as it is. Written and not reset: the document
            // left is in its ticket; what the reset left behind is dropped unbound, so that
            // nothing overwrites that ticket.
            if (run->written && !run->reset) {
                _state.lines.clear();
                _state.ticketId.reset();
                _extra = TicketJson::object();
            }
            _finishLoading();
            done->finish();
        })
        .start();
    return done->future();
}

// Asks first, then deletes the stored ticket. The open document is reset only if it is bound to
// that ticket; deleting another one leaves it as it is.
QFuture<void> InvoiceTickets::deleteTicket(const db::HeldInvoice& row)
{
    const ControlContext ctx = _control();
    if (!ctx.shown() || _state.saving)
        return QtFuture::makeReadyFuture();
    // Copied because row is a reference that may no longer be valid once the question is answered.
    const qint64 hid = row.hid;
    struct Delete {
        bool resetting = false;
        bool reset = false;
    };
    auto run = std::make_shared<Delete>();
    auto done = docDone();
    Flow(this, [this](std::exception_ptr error) { _failed(error); })
        .ask([ctx] { return confirm(ctx, inLang(ctx.l, TicketTexts::deleteRecord)); })
        // A save that began meanwhile deletes the bound ticket itself.
        .onlyIf([this] { return _shown() && !_state.saving; })
        .then([this, hid] { return ContextX::db(_screen).posting().deleteHeld(hid); })
        .onlyIf([this, hid] { return _shown() && _state.ticketId == hid && !_state.loading; })
        .then([this, run] {
            // A new empty ticket; the deleted one is not written again.
            _state.ticketId.reset();
            _state.lines.clear();
            _extra = TicketJson::object();
            _state.loading = true;
            emit changed();
            // Set before _runDefaults, so a reset that fails still ends the loading state. If no
            // reset began, the finally step leaves loading alone, as it may belong to a switch
            // under way.
            run->resetting = true;
            return _runDefaults();
        })
        .then([run] { run->reset = true; })
        .finally([this, run, done] {
            if (run->resetting) {
                // A reset that did not come to its end leaves no lines behind.
                if (!run->reset)
                    _state.lines.clear();
                _finishLoading();
            }
            done->finish();
        })
        .start();
    return done->future();
}

} // namespace tavlo
