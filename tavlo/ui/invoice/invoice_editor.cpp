/*
 * Opens an invoice document into the InvoiceState it is given and applies the changes made in its
 * header. _load() runs the opening as one chain: currencies, stores, defaults and delivery methods
 * come first, then _loadDocument() lays a held ticket or a stored invoice over them, and
 * doneLoading() releases the page. The defaults must come before the document, since they clear
 * the head, the party and the lines. Reads finish later, possibly after the screen has gone, so
 * steps check _shown() before they use it. Changes are announced through changed().
 */
#include "tavlo/ui/invoice/invoice_editor.h"

#include "tavlo/core/app_error.h"
#include "tavlo/core/discount.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/hw_watch.h"
#include "tavlo/devices/scale_live.h"
#include "tavlo/documents/flow_futures.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/l10n/invoice_editor_texts.h"
#include "tavlo/services/money.h"
#include "tavlo/services/paid_info.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/store_defaults.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/save_run.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tavlo {

// The editor is a child of the screen and is deleted with it. The state is held by reference and
// must outlive the editor.
InvoiceEditor::InvoiceEditor(InvoiceState& state, QWidget* screen, BeginSave beginSave)
    : QObject(screen)
    , output(InvoiceOutput::standard(screen))
    , _state(state)
    , _screen(screen)
    , _beginSave(std::move(beginSave))
    , _readOnly(ReadOnlyState::First::Deleted, EditorTexts::deletedReadOnly, EditorTexts::partlyOpened)
{
}

InvoiceEditor::~InvoiceEditor()
{
    // Gives the devices back even when nobody called dispose() before. A second call does nothing,
    // because the held flags are cleared by the first.
    dispose();
}

bool InvoiceEditor::saveRunning() const
{
    // The editor does not keep the run alive. A run that has been destroyed and one that has ended
    // both count as not running.
    const std::shared_ptr<SaveRun> run = _running.lock();
    return run && !run->ended();
}

ControlContext InvoiceEditor::_control() const
{
    return ContextX::control(_screen);
}

const L& InvoiceEditor::_l() const
{
    return ContextX::l(_screen);
}

Settings& InvoiceEditor::_settings() const
{
    return ContextX::settings(_screen);
}

QString InvoiceEditor::_text(const UiText& text) const
{
    return text.of(_l());
}

QString InvoiceEditor::_text(const UiText& text, const QStringList& args) const
{
    return text.of(_l(), args);
}

void InvoiceEditor::_snack(const QString& text)
{
    // Messages of work that ends after the screen has gone are dropped, as there is nothing left
    // to show them on.
    if (_shown())
        ContextX::snack(_screen, text);
}

void InvoiceEditor::_failed(std::exception_ptr error, const std::optional<QString>& prefix)
{
    // A null error shows nothing, so a caller with no exception at hand has to make one, as
    // _loadFailed() does.
    if (_shown() && error)
        ContextX::snackError(_screen, error, prefix);
}

// ---- Opening

void InvoiceEditor::didChangeDependencies()
{
    // This can be called again, but the opening must run once. The flag is part of the state, so
    // another editor on the same state does not load it over the user's entries either.
    if (_state.started || !_shown())
        return;
    _state.started = true;
    // The reading is only started here. The devices below are acquired while it is still under
    // way.
    _load();
    Settings& settings = _settings();
    if (settings.scaleMode() == QLatin1String("device")) {
        // The flag records that this document holds the scale, so dispose() releases just what was
        // acquired. The display below is handled in the same way.
        _state.scaleHeld = true;
        ScaleLive::instance().acquire(ScaleDeviceConfig::fromSettings(settings));
    }
    if (_state.saleSide()) {
        if (CustDisplay::wanted(settings)) {
            _state.displayHeld = true;
            CustDisplay::instance().acquire(&settings);
        }
        // After the first frame, so that the check never delays the page.
        QTimer::singleShot(0, this, [this] {
            if (_shown())
                HwWatch::instance().saleOpened(&_settings());
        });
    }
}

void InvoiceEditor::dispose()
{
    if (_state.scaleHeld) {
        _state.scaleHeld = false;
        ScaleLive::instance().release();
    }
    if (_state.displayHeld) {
        _state.displayHeld = false;
        CustDisplay::instance().release();
    }
}

QFuture<void> InvoiceEditor::_load()
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    // Failures of any step, including those inside _loadDocument() and defaults(), arrive at this
    // one handler.
    Flow flow(this, [this](std::exception_ptr error) { _loadFailed(error); });
    flow.then([this] { return ContextX::db(_screen).ledger().currencies(); })
        .then([this](const std::vector<db::Currency>& currencies) {
            if (!_shown())
                throw Flow::Stop();
            _state.currencies = currencies;
            // The stored invoice's store is offered even when it is deleted or a transit store.
            return _state.guid ? ContextX::db(_screen).posting().invoiceByGuid(*_state.guid)
                               : QtFuture::makeReadyFuture(std::optional<db::InvoiceHead>());
        })
        .then([this](const std::optional<db::InvoiceHead>& stored) {
            return ContextX::db(_screen).stock().storesWith(stored ? stored->wid : std::nullopt);
        })
        .then([this](const std::vector<db::Store>& stores) {
            if (!_shown())
                throw Flow::Stop();
            _state.stores = stores;
            // Has to finish before _loadDocument() starts: it empties the head, the party and the
            // lines that are then filled from the stored invoice.
            return defaults();
        })
        .onlyIf([this] { return _shown(); })
        .then([this] {
            _state.ticketId = _state.heldId;
            // Only the sale side has delivery methods. Other documents pass an empty list on, and
            // the next step leaves the state's list untouched.
            return _state.saleSide() ? ContextX::db(_screen).ledger().deliveryMethods()
                                     : QtFuture::makeReadyFuture(std::vector<db::PayMethod>());
        })
        .then([this](const std::vector<db::PayMethod>& methods) {
            if (_state.saleSide())
                _state.deliveryMethods = methods;
            return _loadDocument();
        });
    // A read that ended without an answer leaves the document as unreadable as a failed one. The
    // failures have had their end already.
    return thenOn(flow.start(), this, [this](QFuture<void> end) {
        try {
            // The future has already ended, so this does not wait. It rethrows a failure, which
            // the flow's handler has shown, and the catch keeps it from being shown twice.
            end.waitForFinished();
        } catch (...) {
            return;
        }
        if (end.isCanceled())
            _loadFailed(nullptr);
    });
}

void InvoiceEditor::_loadFailed(std::exception_ptr error)
{
    if (!_shown())
        return;
    // _failed() ignores a null error, so an end without an answer gets an error of its own to be
    // reported.
    _failed(error ? error : std::make_exception_ptr(AppError(QStringLiteral("the invoice did not load"))),
        _text(EditorTexts::openFailed));
    // What a stored invoice lacks now would be lost by a save: it stays for viewing only.
    if (_state.guid)
        _readOnly.setPartlyLoaded(true);
    // The page leaves its loading state after a failure too. doneLoading() is not used, so no
    // stock is read and the code field is not given the focus.
    _state.loading = false;
    emit changed();
}

// The parts of the opening below hand their failures and their ends without an answer on to
// `_load` through their futures, which shows them once.

QFuture<void> InvoiceEditor::_loadDocument()
{
    // A stored invoice's guid comes first, then a held ticket, and with neither the document is
    // new and keeps the defaults.
    if (!_state.guid && _state.heldId) {
        // Without a ticket reader there is nothing to put on top of the defaults, so the document
        // opens with those.
        if (!loadTicket) {
            doneLoading();
            return QtFuture::makeReadyFuture();
        }
        const qint64 hid = *_state.heldId;
        return Flow(this, nullptr)
            // However the ticket's reading ended, the document opens.
            .then([this, hid] { return doneEvenIfCancelled(loadTicket(hid), this); })
            .then([this] { doneLoading(); })
            .start();
    }
    if (!_state.guid) {
        doneLoading();
        return QtFuture::makeReadyFuture();
    }
    // Each step receives only the result of the one before it. The head is needed by several later
    // steps, so it is kept in a shared pointer that lives as long as the chain.
    auto stored = std::make_shared<std::optional<db::InvoiceHead>>();
    return Flow(this, nullptr)
        .then([this] { return ContextX::db(_screen).posting().invoiceByGuid(*_state.guid); })
        .then([this, stored](const std::optional<db::InvoiceHead>& found) {
            if (!_shown())
                throw Flow::Stop();
            // With no invoice under this guid the page still opens, on the defaults, and the
            // remaining steps are left out.
            if (!found) {
                doneLoading();
                throw Flow::Finish();
            }
            *stored = found;
            _loadBack(*found);
            // An invoice stored without a store is shown under the main one.
            return found->wid ? QtFuture::makeReadyFuture(*found->wid)
                              : ContextX::db(_screen).stock().mainStoreId();
        })
        .then([this, stored](qint64 wid) {
            _state.wid = wid;
            const db::InvoiceHead& head = **stored;
            // A currency id below 1 means none is recorded. No currency is read then, and
            // _loadBackMoney() falls back to the main one.
            return head.cid < 1 ? QtFuture::makeReadyFuture(std::optional<db::Currency>())
                                : ContextX::db(_screen).ledger().currencyById(head.cid);
        })
        .then([this, stored](const std::optional<db::Currency>& currency) {
            if (!_shown())
                throw Flow::Stop();
            const db::InvoiceHead& head = **stored;
            _loadBackMoney(head, currency);
            return head.csId ? ContextX::db(_screen).ledger().partyById(*head.csId)
                             : QtFuture::makeReadyFuture(std::optional<db::Party>());
        })
        .then([this, stored](const std::optional<db::Party>& party) {
            const db::InvoiceHead& head = **stored;
            // Without a party id the party stays empty, as defaults() left it.
            if (head.csId)
                _state.party = party;
            return ContextX::db(_screen).posting().linesOf(head.guid);
        })
        .then([this](const std::vector<db::MatMove>& moves) {
            // The steps made by _loadBackLines() append, so the list must be empty before they
            // run.
            _state.lines.clear();
            return _loadBackLines(moves);
        })
        .onlyIf([this] { return _shown(); })
        .then([this] {
            // Comes after all lines are in, so the page is not released with half a document. The
            // notice about a deleted invoice follows, once the page can be seen.
            doneLoading();
            if (_readOnly.deleted())
                _snack(_text(EditorTexts::deletedReadOnly));
        })
        .start();
}

void InvoiceEditor::_loadBack(const db::InvoiceHead& stored)
{
    // A head in the state marks the document as stored. doneLoading() uses that to leave the focus
    // alone.
    _state.head = stored;
    _state.date = stored.iDate;
    _state.howBill = int(stored.howBill);
    _state.retGuid = stored.retGuid;
    _state.noteCtl = stored.iDoc;
    _state.payId = stored.payId;
    _state.deliveryId = stored.deliveryId;
    // A fee of zero is shown as an empty field and not as a typed 0.
    _state.deliveryFeeCtl = stored.totDelivery != 0 ? Fmt::qty(stored.totDelivery) : QString();
    _readOnly.setDeleted(stored.isDelete == 1);
}

void InvoiceEditor::_loadBackMoney(const db::InvoiceHead& stored, std::optional<db::Currency> currency)
{
    if (!currency)
        currency = _state.mainCur();
    // The rate saved with the invoice is passed along, so that its amounts keep the meaning they
    // had when it was stored.
    _state.setCurrency(currency, stored.rate);
    // A stored document's currency counts as chosen: a party change never replaces it.
    _state.curManual = true;
    // Payment details that cannot be decoded give the default payment rows.
    const std::optional<PaidInfo> paid = PaidInfo::decode(stored.paidJson);
    if (paid)
        _state.resetPaid(paid->parts, paid->changeCid);
    else
        _state.resetPaid();
    // A stored percentage takes precedence over an amount, because the amount can be worked out
    // from it. When neither is stored, the mode set by defaults() stays.
    if (stored.disPct) {
        _state.invDisPct = true;
        _state.invDisCtl = Discount::percentText(*stored.disPct);
    } else if (stored.dis != 0) {
        _state.invDisPct = false;
        _state.invDisCtl = Fmt::qty(stored.dis);
    }
}

QFuture<void> InvoiceEditor::_loadBackLines(const std::vector<db::MatMove>& moves)
{
    Flow flow(this, nullptr);
    auto item = std::make_shared<std::optional<db::ItemView>>();
    // The loop only queues steps, and they run after it, one line after the other. That keeps the
    // stored order and lets all lines share the one item holder. Each step copies its move, since
    // the vector passed in may be gone by the time it runs.
    for (const db::MatMove& move : moves) {
        flow.onlyIf([this] { return _shown(); })
            .then([this, mid = move.mid] { return ContextX::db(_screen).catalogue().itemById(mid); })
            .then([this, item](const std::optional<db::ItemView>& found) {
                *item = found;
                // A line whose item is gone is dropped.
                return found ? _unitsOf(*found) : QtFuture::makeReadyFuture(std::vector<db::UnitOption>());
            })
            .then([this, item, move](const std::vector<db::UnitOption>& units) {
                if (!*item)
                    return;
                // The factor is the number of base units in the line's unit, and anything not
                // above zero counts as 1 because it is a divisor. For a box of 12, a stored
                // quantity of 24 at 5 each becomes 2 boxes at 60.
                const double cu = move.cu > 0 ? move.cu : 1;
                QString unitName;
                // The unit is found by its index. When the item no longer has that unit, the name
                // of its first one is shown, while the stored index and factor are kept.
                const auto same = std::find_if(units.begin(), units.end(),
                    [&](const db::UnitOption& u) { return u.index == move.unit; });
                if (same != units.end())
                    unitName = same->name;
                else if (!units.empty())
                    unitName = units.front().name;
                // Quantities and prices are stored per base unit.
                _state.lines.emplace_back(**item, int(move.unit), cu, move.uid, unitName, move.quant / cu,
                    move.price * cu, move.taxRateLn, move.dis, move.disPct, move.lnGuid,
                    db::XAnswer::listFrom(move.xCenter));
            });
    }
    return flow.start();
}

QFuture<std::vector<db::UnitOption>> InvoiceEditor::_unitsOf(const db::ItemView& item)
{
    // The cache is kept in the state under the item's id, so an invoice that repeats an item can
    // use the same options again.
    return cachedRead(_state.unitCache, item.mat.mid, this,
        [this, item] { return ContextX::db(_screen).catalogue().unitOptions(item); });
}

QFuture<void> InvoiceEditor::defaults()
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    // The fields that need no reading are cleared at once. Currency, payment method and store
    // follow in the chain below, and changed() is sent only after the last of them.
    _state.head.reset();
    _state.date = QDateTime::currentDateTime();
    _state.howBill = 1;
    _state.party.reset();
    _state.retGuid.reset();
    _state.deliveryId = 0;
    _state.deliveryFeeCtl.clear();
    _state.noteCtl.clear();
    _state.invDisCtl.clear();
    _readOnly.clear();
    Settings& settings = _settings();
    _state.invDisPct = settings.discountPercent(_state.iType);
    _state.lines.clear();

    db::AppDatabase& database = ContextX::db(_screen);
    Flow flow(this, nullptr);
    flow.then([&database, &settings, type = _state.iType] {
            return Money::defaultFor(database, settings, type);
        })
        .then([this](const std::optional<db::Currency>& currency) {
            _state.setCurrency(currency);
            // Lets the currency follow the party again. _loadBackMoney() sets the flag when a
            // stored invoice is laid over these defaults.
            _state.curManual = false;
            _state.netInCid.reset();
            _state.resetPaid();
            return ContextX::db(_screen).ledger().defaultPayMethod();
        })
        .then([this](const std::optional<db::PayMethod>& method) {
            // 0 stands for no payment method.
            _state.payId = method ? method->natId : 0;
            if (!_shown())
                throw Flow::Stop();
            return defaultStoreFor(ContextX::db(_screen), _settings(), _state.iType);
        })
        .then([this](qint64 store) {
            _state.wid = store;
            emit changed();
        });
    // The caller decides how a failure is shown: it goes into the future, which finishes at every
    // other end.
    return doneEvenIfCancelled(flow.start(), this);
}

void InvoiceEditor::doneLoading()
{
    if (!_shown())
        return;
    // The page is released before the stock levels are read. They arrive later with a changed() of
    // their own.
    _state.loading = false;
    emit changed();
    loadStoreStock();
    // Only a document without a stored head asks for the code field. The request waits for the
    // next turn of the event loop, so that the handlers of changed() have finished first.
    if (!_state.head) {
        QTimer::singleShot(0, this, [this] {
            if (_shown())
                emit codeFocusRequested();
        });
    }
}

QFuture<void> InvoiceEditor::loadStoreStock()
{
    // With fewer than two stores there is no choice of store, so no separate stock reading is
    // made.
    if (!_shown() || _state.stores.size() < 2)
        return QtFuture::makeReadyFuture();
    // The main store, and the store whose stock is read.
    auto stores = std::make_shared<std::pair<qint64, qint64>>();
    return startSettled(Flow(this, [this](std::exception_ptr error) { _failed(error); })
                            .then([this] { return ContextX::db(_screen).stock().mainStoreId(); })
                            .then([this, stores](qint64 main) {
                                const qint64 store = _state.wid.value_or(main);
                                // Levels already held for this store are kept, so calling this
                                // after changes that left the store alone costs no second reading.
                                if (_state.storeStock && _state.storeStockWid == store)
                                    throw Flow::Stop();
                                *stores = { main, store };
                                return ContextX::db(_screen).stock().stockLevelsIn(store);
                            })
                            .then([this, stores](const QMap<qint64, double>& levels) {
                                // A reading for a store that is no longer the document's is dropped.
                                const auto [main, store] = *stores;
                                // A user who switches from store 1 to store 2 during the read
                                // would otherwise see store 1's levels under store 2.
                                if (_shown() && _state.wid.value_or(main) == store) {
                                    _state.storeStock = levels;
                                    _state.storeStockWid = store;
                                    emit changed();
                                }
                            }));
}

// ---- Header

void InvoiceEditor::setParty(const std::optional<db::Party>& party)
{
    if (!_shown())
        return;
    _state.party = party;
    emit changed();
    // The party is set in any case. The currency is looked at only when the party has one and it
    // differs from the document's.
    if (!party || party->cid <= 0 || (_state.cur && party->cid == _state.cur->cid))
        return;
    const std::optional<db::Currency> theirs = _state.curById(party->cid);
    if (!theirs)
        return;
    // A currency chosen by hand or loaded from a stored invoice is kept, and the user is told so,
    // since the party's currency might have been expected.
    if (_state.curManual) {
        _snack(_text(EditorTexts::currencyKept, { _state.docSymbol() }));
        return;
    }
    // Not marked as chosen by hand, so the next party can change the currency again.
    changeCurrency(theirs, false);
}

void InvoiceEditor::changeCurrency(const std::optional<db::Currency>& currency, bool manual)
{
    // The old rate and currency id are read first, because setCurrency() replaces both and the
    // conversion needs them.
    const double oldRate = _state.rate;
    if (manual)
        _state.curManual = true;
    const qint64 oldCid = _state.cur ? _state.cur->cid : 0;
    const qint64 newCid = currency ? currency->cid : 0;
    for (PaidRow& row : _state.paidRows) {
        // Only payment rows still without an amount move to the new currency. A typed amount was
        // entered in its own currency and stays there.
        if (row.cid == oldCid && row.amtCtl.trimmed().isEmpty())
            row.cid = newCid;
    }
    _state.setCurrency(currency);
    const double newRate = _state.rate;
    // Goes through the main currency: a price of 10 at rate 1500 becomes 15000 at rate 1. The
    // result is rounded to two places, so switching there and back may not restore the exact
    // amount.
    auto convert = [&](double amount) { return round2(amount * oldRate / newRate); };
    for (InvoiceLine& line : _state.lines) {
        line.price = convert(line.price);
        line.disAmt = convert(line.disAmt);
    }
    auto convertText = [&](QString& text) {
        // Text that is not a number, or is zero, stays as typed.
        const std::optional<double> value = Fmt::parse(text);
        if (value && *value != 0)
            text = Fmt::qty(convert(*value));
    };
    // A percentage holds in any currency, so only a discount given as an amount is converted. The
    // delivery fee is an amount in every case.
    if (!_state.invDisPct)
        convertText(_state.invDisCtl);
    convertText(_state.deliveryFeeCtl);
    emit changed();
}

void InvoiceEditor::rateTyped(double value)
{
    // Written as a negation so that NaN is turned away along with zero and negative values.
    if (!(value > 0))
        return;
    // Unlike changeCurrency(), this leaves the prices as they are: only the rate changes, and it
    // is marked as typed by hand.
    _state.rate = value;
    _state.rateByHand = true;
    emit changed();
}

void InvoiceEditor::setInvDisMode(bool isPercent)
{
    if (isPercent == _state.invDisPct)
        return;
    // The typed discount is carried over to the other mode against goods plus tax, so 150 of goods
    // with 15 of tax gives a base of 165. This happens before the mode changes, while the text
    // still belongs to the old one.
    _state.invDisCtl
        = Discount::flip(_state.invDisCtl, isPercent, round2(_state.matTotal() + _state.taxTotal()));
    _state.invDisPct = isPercent;
    emit changed();
}

QFuture<void> InvoiceEditor::pickReturnLink()
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    // A document of type 23 is offered invoices of type 22, any other one those of type 20.
    const int linkedType = _state.iType == 23 ? 22 : 20;
    const std::optional<qint64> partyId
        = _state.party ? std::optional<qint64>(_state.party->mid) : std::nullopt;
    // Filled in the same order as the candidates' buttons, so that the dialog's result can be
    // turned back into a guid. It is shared because the dialog ends in a later step.
    auto guids = std::make_shared<QStringList>();
    auto guid = std::make_shared<QString>();
    return startSettled(
        Flow(this, [this](std::exception_ptr error) { _failed(error); })
            .then([this, partyId, linkedType] {
                return ContextX::db(_screen).ledger().invoicesForParty(partyId, linkedType);
            })
            .then([this, guids](const std::vector<db::DocSummary>& candidates) {
                const ControlContext ctx = _control();
                // The screen may have gone while the candidates were being read, so the context is
                // checked again before a dialog is put on it.
                if (!ctx.shown() || !ctx.host)
                    throw Flow::Stop();
                auto* dialog = new QDialog(_screen);
                dialog->setObjectName(QStringLiteral("returnLinkDialog"));
                dialog->setWindowTitle(_text(EditorTexts::linkedInvoice));
                auto* column = new QVBoxLayout(dialog);
                auto* title = new QLabel(dialog->windowTitle(), dialog);
                column->addWidget(title);
                // Result 0 is a dismissed dialog, 1 "None", 2 and on the candidates in order.
                auto option = [dialog, column](int result, const QString& text) {
                    auto* button = new QPushButton(text, dialog);
                    button->setObjectName(QStringLiteral("linkOption%1").arg(result - 1));
                    button->setFlat(true);
                    // Without this, Qt would make the first button, "None", the default, and Enter
                    // would clear the link.
                    button->setAutoDefault(false);
                    QObject::connect(
                        button, &QPushButton::clicked, dialog, [dialog, result] { dialog->done(result); });
                    column->addWidget(button);
                };
                option(1, _text(EditorTexts::none));
                for (const db::DocSummary& doc : candidates) {
                    // The size is taken before the guid is appended: the first candidate gets
                    // result 2 and the second 3, which result - 2 turns back into the indexes 0
                    // and 1.
                    option(int(guids->size()) + 2,
                        QString::number(doc.number) + QStringLiteral("  ·  ") + Fmt::date(doc.date)
                            + QStringLiteral("  ·  ") + Fmt::money(doc.total));
                    guids->append(doc.guid);
                }
                return runDialog<int>(
                    *ctx.host, dialog, [](int code) { return code; }, 0);
            })
            .then([this, guids, guid](int result) {
                // A dismissed dialog leaves the present link alone, whereas "None" goes on and
                // clears it.
                if (result <= 0 || !_shown())
                    throw Flow::Stop();
                *guid = result == 1 ? QString() : guids->value(result - 2);
                return guid->isEmpty() ? QtFuture::makeReadyFuture(std::optional<db::InvoiceHead>())
                                       : ContextX::db(_screen).posting().invoiceByGuid(*guid);
            })
            .then([this, guid](const std::optional<db::InvoiceHead>& linked) {
                if (!_shown())
                    throw Flow::Stop();
                const std::optional<qint64> returnStore
                    = returnStoreFor(_settings(), _state.iType, _state.stores);
                _state.retGuid = guid->isEmpty() ? std::nullopt : std::optional<QString>(*guid);
                // The linked invoice's store is taken over only when returnStoreFor() names no
                // store for returns.
                if (!returnStore && linked && linked->wid) {
                    const qint64 w = *linked->wid;
                    // The store must be among those offered, or the document would carry one that
                    // the user cannot see in the list.
                    const bool offered = std::any_of(_state.stores.begin(), _state.stores.end(),
                        [w](const db::Store& s) { return s.wid == w; });
                    if (offered)
                        _state.wid = w;
                }
                emit changed();
                // The store may have changed just now, so its stock is read. If it is the same as
                // before, the reading ends early.
                return loadStoreStock();
            }));
}

} // namespace tavlo
