#include "tavlo/core/discount.h"
#include "tavlo/core/doc_types.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/devices/cash_drawer.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/documents/flow_futures.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/documents/save_rules.h"
#include "tavlo/l10n/invoice_editor_texts.h"
#include "tavlo/services/money.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/currency/list_rate.h"
#include "tavlo/ui/invoice/invoice_editor.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavlo {

// One save from its first check to its end. While it lives the editor refuses a second save;
// `end` (or, on a path that drops the run, the destructor) lets the next one in and finishes the
// save's future.
struct InvoiceEditor::SaveRun {
    SaveRun(InvoiceEditor* owner, bool print)
        : editor(owner)
        , printAfter(print)
        , done(std::make_shared<QPromise<void>>())
        , guard(owner->_saves.begin())
    {
        done->start();
    }
    ~SaveRun() { end(); }
    SaveRun(const SaveRun&) = delete;
    SaveRun& operator=(const SaveRun&) = delete;

    void end()
    {
        if (ended)
            return;
        ended = true;
        if (guard)
            guard->end();
        if (editor) {
            if (editor->_state.saving) {
                editor->_state.saving = false;
                emit editor->changed();
            }
        }
        done->finish();
    }

    QPointer<InvoiceEditor> editor;
    bool printAfter = false;
    std::shared_ptr<QPromise<void>> done;
    std::shared_ptr<SaveGuard::Run> guard;
    bool ended = false;
    // The document had no stored head when the writing began.
    bool wasNew = false;
};

void InvoiceEditor::_refuse(const QString& message)
{
    _snack(message);
}

QFuture<void> InvoiceEditor::_save(bool printAfter)
{
    // A second request while one runs (a double tap, a held shortcut) would post the document twice.
    if (!_shown() || _saves.running())
        return QtFuture::makeReadyFuture();
    if (readOnly()) {
        _refuse(_text(*_readOnly.reason()));
        return QtFuture::makeReadyFuture();
    }
    auto run = std::make_shared<SaveRun>(this, printAfter);
    QFuture<void> future = run->done->future();
    if (const std::optional<QString> refusal = _plainChecks()) {
        _refuse(*refusal);
        run->end();
        return future;
    }
    _check(run);
    return future;
}

Flow InvoiceEditor::_saveFlow(std::shared_ptr<SaveRun> run)
{
    Flow flow(this, [this](std::exception_ptr error) { _failed(error); });
    flow.finally([run] { run->end(); });
    return flow;
}

QFuture<void> InvoiceEditor::_endSave(std::shared_ptr<SaveRun> run)
{
    run->end();
    return QtFuture::makeReadyFuture();
}

std::optional<QString> InvoiceEditor::_plainChecks()
{
    InvoiceState& s = _state;
    if (s.lines.empty())
        return _text(EditorTexts::addLine);
    if (s.howBill == 2 && !s.party) {
        s.headerOpen = true;
        emit changed();
        return _text(EditorTexts::creditNeedsParty);
    }
    for (size_t i = 0; i < s.lines.size(); ++i) {
        const InvoiceLine& line = s.lines[i];
        // Named only in a refusal: a Save that passes formats no text a line.
        const auto ln = [&] {
            return _text(EditorTexts::lineRef, { QString::number(i + 1), line.item.mat.aNa });
        };
        if (!std::isfinite(line.qty) || line.qty <= 0)
            return _text(EditorTexts::qtyNotPositive, { ln() });
        if (line.qty * line.cu > 1e7)
            return _text(EditorTexts::qtyTooLarge, { ln(), Fmt::qty(line.qty) });
        if (!std::isfinite(line.price) || line.price < 0 || line.price > 1e12)
            return _text(EditorTexts::priceNotAccepted, { ln(), Fmt::qty(line.price) });
    }
    if (!std::isfinite(s.rate) || s.rate <= 0) {
        s.headerOpen = true;
        emit changed();
        return _text(EditorTexts::rateNotPositive);
    }
    for (const InvoiceLine& line : s.lines) {
        const double dis = line.dis();
        if (std::isnan(dis) || dis < 0 || dis > line.gross() + 0.005)
            return _text(EditorTexts::lineDiscountTooLarge, { line.item.mat.aNa });
    }
    if (!Discount::valid(s.invDisPct, s._disBase(), s._disInput())) {
        s._totalsOpen = true;
        emit changed();
        return _text(s.invDisPct ? EditorTexts::percentOver100 : EditorTexts::discountOverAmount);
    }
    if (s.iType == 22 && s.howBill == 1) {
        const PaidInfo paid = s._paidInfo();
        if (!paid.isEmpty() && paid.change() < -0.005)
            return _text(EditorTexts::paidLess);
    }
    return std::nullopt;
}

// What the checks read (the attributes of items not yet known, the party's balance, the stock of
// the items in the store) comes in one job; the rules are then applied in their order.
QFuture<void> InvoiceEditor::_check(std::shared_ptr<SaveRun> run)
{
    const InvoiceState& s = _state;
    db::SaveCheckAsk ask;
    for (const InvoiceLine& line : s.lines) {
        const qint64 mid = line.item.mat.mid;
        const bool asked
            = std::any_of(ask.items.begin(), ask.items.end(), [&](const db::Mat& m) { return m.mid == mid; });
        if (!asked && !s.xdefCache.count(mid))
            ask.items.push_back(line.item.mat);
    }
    if (s.iType == 22 && s.howBill == 2 && s.party && s.party->maxBalance > 0)
        ask.party = s.party->mid;
    if (DocType::stockMode(s.iType) < 0) {
        for (const InvoiceLine& line : s.lines) {
            const qint64 mid = line.item.mat.mid;
            if (line.item.mat.isMat != 11
                && std::find(ask.stockItems.begin(), ask.stockItems.end(), mid) == ask.stockItems.end())
                ask.stockItems.push_back(mid);
        }
        ask.wid = s.wid;
        if (s.head)
            ask.storedGuid = s.head->guid;
    }
    // With nothing to offer between the checks and the write, the worker judges and, when every
    // rule passes, writes in the same job; a refusal or a question comes back here as the facts.
    if (!s.rateByHand)
        return _checkAndWrite(run, std::move(ask));
    return startSettled(
        _saveFlow(run)
            .then([this, ask = std::move(ask)]() mutable {
                return ContextX::db(_screen).posting().saveCheckFacts(std::move(ask));
            })
            .then([this, run](const db::SaveCheckFacts& facts) { return _judge(run, facts); }));
}

QFuture<void> InvoiceEditor::_checkAndWrite(std::shared_ptr<SaveRun> run, db::SaveCheckAsk ask)
{
    return startSettled(
        _saveFlow(run)
            .then([this, run, ask = std::move(ask)]() mutable {
                run->wasNew = !_state.head;
                auto rules = std::make_shared<const SaveRules>(SaveRules::of(_state));
                db::SaveJudge passes
                    = [rules](const db::SaveCheckFacts& facts) { return judgeSave(*rules, facts).passes(); };
                QFuture<db::CheckedSave> saved
                    = ContextX::db(_screen).posting().saveCheckedInvoice(std::move(ask), std::move(passes),
                        _headToWrite(), _lineRows(), !_state.head, _state.ticketId);
                // The screen shows the save while the worker checks and writes.
                _state.saving = true;
                emit changed();
                return saved;
            })
            .then([this, run](const db::CheckedSave& answer) {
                if (!answer.written) {
                    _state.saving = false;
                    emit changed();
                    return _judge(run, answer.facts);
                }
                for (const auto& [mid, defs] : answer.facts.attributes)
                    _state.xdefCache[mid] = defs;
                _state.head = answer.written;
                _state.ticketId.reset();
                return _afterWrite(run);
            }));
}

QFuture<void> InvoiceEditor::_judge(std::shared_ptr<SaveRun> run, const db::SaveCheckFacts& facts)
{
    if (!_shown())
        return _endSave(run);
    InvoiceState& s = _state;
    for (const auto& [mid, defs] : facts.attributes)
        s.xdefCache[mid] = defs;
    const SaveVerdict verdict = judgeSave(SaveRules::of(s), facts);
    switch (verdict.kind) {
    case SaveVerdict::Kind::Pass:
        return _afterChecks(run);
    case SaveVerdict::Kind::Unanswered:
        _refuse(_text(EditorTexts::requiredAnswer, { verdict.item, verdict.attribute }));
        return _endSave(run);
    case SaveVerdict::Kind::OverCredit:
        _refuse(_text(EditorTexts::overCreditLimit,
            { verdict.party, Fmt::money(verdict.balance), Fmt::money(verdict.limit) }));
        return _endSave(run);
    case SaveVerdict::Kind::ShortStock:
        return _askStock(run, verdict.shortItems);
    }
    return _endSave(run);
}

QFuture<void> InvoiceEditor::_askStock(std::shared_ptr<SaveRun> run, const QStringList& names)
{
    const ControlContext ctx = _control();
    if (!ctx.shown() || !ctx.host)
        return _endSave(run);
    auto* dialog = new QDialog(_screen);
    dialog->setObjectName(QStringLiteral("stockWarningDialog"));
    auto* column = new QVBoxLayout(dialog);
    auto* text = new QLabel(_text(EditorTexts::stockNegative) + names.join(QStringLiteral("، ")), dialog);
    text->setObjectName(QStringLiteral("stockWarningText"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(_text(EditorTexts::cancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFlat(true);
    cancel->setAutoDefault(false);
    QPushButton* goOn = buttons->addButton(_text(EditorTexts::continueAnyway), QDialogButtonBox::AcceptRole);
    goOn->setObjectName(QStringLiteral("continueButton"));
    goOn->setAutoDefault(false);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    UiHost* host = ctx.host;
    return startSettled(_saveFlow(run)
                            .ask([host, dialog] {
                                return runDialog<bool>(
                                    *host, dialog, [](int code) { return code == QDialog::Accepted; }, false);
                            })
                            .onlyIf([this] { return _shown(); })
                            .then([this, run] { return _afterChecks(run); }));
}

QFuture<void> InvoiceEditor::_offerListRate()
{
    if (!_shown() || !_state.rateByHand)
        return QtFuture::makeReadyFuture();
    return startSettled(Flow(this, [this](std::exception_ptr error) {
        _failed(error);
    }).ask([this] {
          return offerListRate(_screen, _state.cur, _state.rate);
      }).onlyIf([this] {
            return _shown();
        }).then([this] {
              return ContextX::db(_screen).ledger().currencies();
          }).then([this](const std::vector<db::Currency>& currencies) {
        _state.currencies = currencies;
        if (_state.cur) {
            if (std::optional<db::Currency> again = _state._curById(_state.cur->cid))
                _state.cur = again;
        }
        emit changed();
    }));
}

QFuture<void> InvoiceEditor::_afterChecks(std::shared_ptr<SaveRun> run)
{
    if (!_shown())
        return _endSave(run);
    // Nothing to offer: the write goes at once, without a turn of the event loop.
    if (!_state.rateByHand)
        return _write(run);
    // The save goes on whatever the answer.
    return startSettled(
        _saveFlow(run).then([this] { return _offerListRate(); }).then([this, run] { return _write(run); }));
}

void InvoiceEditor::_fillHead(db::InvoiceHead& head) const
{
    const InvoiceState& s = _state;
    const Settings& settings = _settings();
    head.iDate = s.date;
    head.howBill = s.howBill;
    head.csId = s.party ? std::optional<qint64>(s.party->mid) : std::nullopt;
    head.iDoc = s.noteCtl.trimmed();
    head.cid = s.cur ? s.cur->cid : 0;
    head.rate = s.rate;
    head.payId = s.howBill == 1 ? s.payId : 0;
    head.matTotal = s._matTotal();
    head.dis = s._dis();
    head.disPct = s.invDisPct && s._disInput() != 0 ? std::optional<double>(s._disInput()) : std::nullopt;
    head.taxRate
        = settings.taxEnabled() ? (s._saleSide() ? settings.saleTaxRate() : settings.purchaseTaxRate()) : 0;
    head.taxTotal = s._taxTotal();
    head.total = s._total();
    head.przWithTax = settings.taxEnabled() && settings.pricesIncludeTax() ? 1 : 0;
    head.retGuid = s.retGuid;
    head.deliveryId = s._saleSide() ? s.deliveryId : 0;
    head.totDelivery = s._delivery();
    head.paidJson = s.iType == 22 && s.howBill == 1 ? s._paidInfo().encode() : QString();
    head.wid = s.wid;
}

std::vector<db::MatMovesCompanion> InvoiceEditor::_lineRows() const
{
    const int mode = DocType::stockMode(_state.iType);
    std::vector<db::MatMovesCompanion> rows;
    rows.reserve(_state.lines.size());
    for (const InvoiceLine& line : _state.lines) {
        db::MatMovesCompanion m;
        if (line.lnGuid)
            m.lnGuid = *line.lnGuid;
        m.mid = line.item.mat.mid;
        m.quant = line.qty * line.cu;
        m.price = line.price / line.cu;
        m.unit = line.unitNo;
        m.cu = line.cu;
        m.uid = line.uid;
        m.dis = line.dis();
        m.disPct = line.disPct;
        m.taxRateLn = line.taxRate;
        m.taxTotal = _state._lineTax(line).tax;
        m.mode = line.item.mat.isMat == 11 ? 0 : mode;
        if (line.answers.empty())
            m.xCenter = nullptr;
        else
            m.xCenter = db::XAnswer::encode(line.answers);
        rows.push_back(std::move(m));
    }
    return rows;
}

// A new document takes the next number of its type inside the write (the write is told so by
// `!_state.head`), and the held ticket it came from goes in the same transaction: a failure
// leaves both as they were.
db::InvoiceHead InvoiceEditor::_headToWrite() const
{
    db::InvoiceHead head
        = _state.head ? *_state.head : db::InvoiceHead(db::newGuid(), _state.date, 0, _state.iType);
    _fillHead(head);
    return head;
}

QFuture<void> InvoiceEditor::_write(std::shared_ptr<SaveRun> run)
{
    if (!_shown())
        return _endSave(run);
    return startSettled(_saveFlow(run)
                            .then([this, run] {
                                run->wasNew = !_state.head;
                                QFuture<db::InvoiceHead> saved
                                    = ContextX::db(_screen).posting().saveEditedInvoice(
                                        _headToWrite(), _lineRows(), !_state.head, _state.ticketId);
                                // The screen shows the save while the worker writes.
                                _state.saving = true;
                                emit changed();
                                return saved;
                            })
                            .then([this, run](const db::InvoiceHead& written) {
                                _state.head = written;
                                _state.ticketId.reset();
                                return _afterWrite(run);
                            }));
}

QFuture<void> InvoiceEditor::_afterWrite(std::shared_ptr<SaveRun> run)
{
    if (!_shown())
        return _endSave(run);
    // Only a sale posted now is done at the counter; a stored one saved again is not.
    if (_state.displayHeld && run->wasNew) {
        QString changeText;
        if (_state._paidOn()) {
            const PaidInfo paid = _state._paidInfo();
            if (!paid.isEmpty() && paid.change() > 0)
                changeText = Fmt::money(paid.change());
        }
        CustDisplay::instance().saleDone(Fmt::money(_state._total()), changeText);
    }
    _snack(_text(EditorTexts::saved));
    if (!run->printAfter)
        return _afterPrint(run);
    // A print that failed has said so; the save goes on to its end.
    return startSettled(
        _saveFlow(run).then([this] { return _print(); }).then([this, run] { return _afterPrint(run); }));
}

QFuture<void> InvoiceEditor::_afterPrint(std::shared_ptr<SaveRun> run)
{
    if (!_shown())
        return _endSave(run);
    auto close = [this, run] {
        QPointer<InvoiceEditor> self(this);
        run->end();
        if (self && _shown())
            emit closeRequested(true);
    };
    const Settings& settings = _settings();
    const bool cashSale = _state.iType == 22 && _state.howBill == 1;
    // The drawer opens for the cash of a sale posted now, never for a stored one saved again.
    if (!cashSale || !run->wasNew || settings.drawerMode() == QLatin1String("none")
        || !settings.drawerOnCashSale()) {
        close();
        return QtFuture::makeReadyFuture();
    }
    // A drawer that failed is shown; the sale is saved all the same and the page closes, however
    // the pulse ended.
    Flow flow(this, [this, close](std::exception_ptr error) {
        _failed(error, _text(EditorTexts::drawerFailed));
        close();
    });
    flow.then([this, settings = &settings] { return doneEvenIfCancelled(CashDrawer::kick(*settings), this); })
        .then(close)
        .finally([run] { run->end(); });
    return startSettled(flow);
}

// ---- Drawer and delete

QFuture<void> InvoiceEditor::_openDrawer()
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    Settings* settings = &_settings();
    if (!settings->hasPassword() && !settings->hasAdmin())
        return _kickDrawer();
    QPointer<Settings> guarded(settings);
    PasswordChecks checks {
        [guarded](const QString& text) { return guarded && guarded->checkPassword(text); },
        [guarded](const QString& text) { return guarded && guarded->checkAdmin(text); },
    };
    return startSettled(Flow(this, [this](std::exception_ptr error) {
        _failed(error);
    }).ask([this, checks] {
          return askPassword(_control(), checks);
      }).then([this] { return _kickDrawer(); }));
}

QFuture<void> InvoiceEditor::_kickDrawer()
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    return startSettled(Flow(this, [this](std::exception_ptr error) {
        _failed(error, _text(EditorTexts::drawerFailed));
    }).then([this] {
          return CashDrawer::kick(_settings());
      }).then([this] { _snack(_text(EditorTexts::drawerSent)); }));
}

QFuture<void> InvoiceEditor::_delete()
{
    if (!_shown() || !_state.head || _saves.running())
        return QtFuture::makeReadyFuture();
    if (readOnly()) {
        _refuse(_text(*_readOnly.reason()));
        return QtFuture::makeReadyFuture();
    }
    const QString guid = _state.head->guid;
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    Flow(this, [this](std::exception_ptr error) { _failed(error); })
        .ask([this] { return confirm(_control(), _text(EditorTexts::deleteRecord)); })
        .onlyIf([this] { return _shown(); })
        .then([this, guid] { return ContextX::db(_screen).posting().deleteInvoice(guid); })
        .then([this, done] {
            // The delete is over before the page is asked to close, which may take the editor.
            QPointer<InvoiceEditor> self(this);
            done->finish();
            if (self && _shown())
                emit closeRequested(false);
        })
        .finally([done] { done->finish(); })
        .start();
    return done->future();
}

} // namespace tavlo
