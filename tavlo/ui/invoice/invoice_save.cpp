#include "tavlo/core/discount.h"
#include "tavlo/core/doc_types.h"
#include "tavlo/core/format.h"
#include "tavlo/core/when_finished.h"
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
#include "tavlo/ui/save_run.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

namespace tavlo {

void InvoiceEditor::_refuse(const QString& message)
{
    _snack(message);
}

void InvoiceEditor::_showSaving(bool saving)
{
    if (_state.saving == saving)
        return;
    _state.saving = saving;
    emit changed();
}

// The save from its first check to the page's close. Each step goes on only while the screen is
// there; a refusal ends it quietly, a failure goes to the snack bar, and the one end below lifts
// the guard on every road. The drawer's pulse follows the save: the page closes without waiting
// for the port.
QFuture<void> InvoiceEditor::save(bool printAfter)
{
    // A second request while one runs (a double tap, a held shortcut) would post the document twice.
    if (!_shown() || saveRunning())
        return QtFuture::makeReadyFuture();
    if (readOnly()) {
        _refuse(_text(*_readOnly.reason()));
        return QtFuture::makeReadyFuture();
    }
    // The guard is the page's, which may outlive the editor by a moment as the page goes.
    QPointer<InvoiceEditor> self(this);
    std::shared_ptr<SaveRun> run = _beginSave(
        [self] {
            if (self)
                self->_showSaving(false);
        },
        printAfter);
    if (!run)
        return QtFuture::makeReadyFuture();
    _running = run;
    Flow flow(this, [this](std::exception_ptr error) { _failed(error); });
    flow.whileCurrent([this] { return _shown(); });
    flow.onlyIf([this] { return _passesPlainChecks(); });
    FlowOf<db::CheckedSave> answered = flow.then([this, run] { return _checkOrWrite(*run); });
    FlowOf<Checked> checked
        = std::move(answered).then([this](db::CheckedSave answer) { return _judge(std::move(answer)); });
    checked.ask([this](const Checked& c) { return _confirmShortStock(c.shortItems); });
    // The save goes on whatever became of the offer.
    if (_state.rateByHand)
        checked.ask([this] { return thenOn(_offerListRate(), this, [] { return true; }); });
    std::move(checked)
        .then([this, run](Checked c) { return _write(*run, std::move(c.written)); })
        .then([this, run](const db::InvoiceHead& written) { _saved(*run, written); })
        .then([this, run] { return run->printAfter ? print() : QtFuture::makeReadyFuture(); })
        .finally([this, run](FlowBase::Ending how) {
            // The close may take the editor: the save is over before the page is asked.
            QPointer<InvoiceEditor> self(this);
            const bool done = how == FlowBase::Ending::done;
            if (done)
                _drawerForSale(*run);
            run->end();
            if (done && self && _shown())
                emit closeRequested(true);
        })
        .start();
    return run->future();
}

bool InvoiceEditor::_passesPlainChecks()
{
    if (const std::optional<QString> refusal = _plainChecks()) {
        _refuse(*refusal);
        return false;
    }
    return true;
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
    if (!Discount::valid(s.invDisPct, s.disBase(), s.disInput())) {
        s._totalsOpen = true;
        emit changed();
        return _text(s.invDisPct ? EditorTexts::percentOver100 : EditorTexts::discountOverAmount);
    }
    if (s.iType == 22 && s.howBill == 1) {
        const PaidInfo paid = s.paidInfo();
        if (!paid.isEmpty() && paid.change() < -0.005)
            return _text(EditorTexts::paidLess);
    }
    return std::nullopt;
}

// What the checks read: the attributes of items not yet known, the party's balance, the stock of
// the items in the store.
db::SaveCheckAsk InvoiceEditor::_checkAsk() const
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
    return ask;
}

// What the checks need comes in one job. With nothing to offer between the checks and the write,
// the worker judges and, when every rule passes, writes in the same job; a refusal or a question
// comes back here as the facts.
QFuture<db::CheckedSave> InvoiceEditor::_checkOrWrite(SaveRun& run)
{
    db::PostingDb& posting = ContextX::db(_screen).posting();
    if (_state.rateByHand) {
        return thenOn(posting.saveCheckFacts(_checkAsk()), this, [](db::SaveCheckFacts facts) {
            return db::CheckedSave { std::move(facts), std::nullopt };
        });
    }
    run.wasNew = !_state.head;
    auto rules = std::make_shared<const SaveRules>(SaveRules::of(_state));
    db::SaveJudge passes
        = [rules](const db::SaveCheckFacts& facts) { return judgeSave(*rules, facts).passes(); };
    QFuture<db::CheckedSave> saved = posting.saveCheckedInvoice(
        _checkAsk(), std::move(passes), _headToWrite(), _lineRows(), !_state.head, _state.ticketId);
    // The screen shows the save while the worker checks and writes.
    _showSaving(true);
    return saved;
}

InvoiceEditor::Checked InvoiceEditor::_judge(db::CheckedSave answer)
{
    InvoiceState& s = _state;
    if (!answer.written)
        _showSaving(false);
    for (const auto& [mid, defs] : answer.facts.attributes)
        s.xdefCache[mid] = defs;
    if (answer.written)
        return { std::move(answer.written), {} };
    const SaveVerdict verdict = judgeSave(SaveRules::of(s), answer.facts);
    switch (verdict.kind) {
    case SaveVerdict::Kind::Pass:
        return {};
    case SaveVerdict::Kind::Unanswered:
        _refuse(_text(EditorTexts::requiredAnswer, { verdict.item, verdict.attribute }));
        throw Flow::Stop();
    case SaveVerdict::Kind::OverCredit:
        _refuse(_text(EditorTexts::overCreditLimit,
            { verdict.party, Fmt::money(verdict.balance), Fmt::money(verdict.limit) }));
        throw Flow::Stop();
    case SaveVerdict::Kind::ShortStock:
        return { std::nullopt, verdict.shortItems };
    }
    throw Flow::Stop();
}

// Whether the sale goes on with items that it takes below zero; nothing is asked when none is.
QFuture<bool> InvoiceEditor::_confirmShortStock(const QStringList& names)
{
    if (names.isEmpty())
        return QtFuture::makeReadyFuture(true);
    const ControlContext ctx = _control();
    if (!ctx.shown() || !ctx.host)
        throw Flow::Stop();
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
    return runDialog<bool>(
        *ctx.host, dialog, [](int code) { return code == QDialog::Accepted; }, false);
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
            if (std::optional<db::Currency> again = _state.curById(_state.cur->cid))
                _state.cur = again;
        }
        emit changed();
    }));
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
    head.matTotal = s.matTotal();
    head.dis = s.discount();
    head.disPct = s.invDisPct && s.disInput() != 0 ? std::optional<double>(s.disInput()) : std::nullopt;
    head.taxRate
        = settings.taxEnabled() ? (s.saleSide() ? settings.saleTaxRate() : settings.purchaseTaxRate()) : 0;
    head.taxTotal = s.taxTotal();
    head.total = s.total();
    head.przWithTax = settings.taxEnabled() && settings.pricesIncludeTax() ? 1 : 0;
    head.retGuid = s.retGuid;
    head.deliveryId = s.saleSide() ? s.deliveryId : 0;
    head.totDelivery = s.deliveryAmount();
    head.paidJson = s.iType == 22 && s.howBill == 1 ? s.paidInfo().encode() : QString();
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
        m.taxTotal = _state.lineTax(line).tax;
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

// `written` is the head the check's own job wrote, if it did.
QFuture<db::InvoiceHead> InvoiceEditor::_write(SaveRun& run, std::optional<db::InvoiceHead> written)
{
    if (written)
        return QtFuture::makeReadyFuture(std::move(*written));
    run.wasNew = !_state.head;
    QFuture<db::InvoiceHead> saved = ContextX::db(_screen).posting().saveEditedInvoice(
        _headToWrite(), _lineRows(), !_state.head, _state.ticketId);
    // The screen shows the save while the worker writes.
    _showSaving(true);
    return saved;
}

void InvoiceEditor::_saved(const SaveRun& run, const db::InvoiceHead& written)
{
    _state.head = written;
    _state.ticketId.reset();
    // Only a sale posted now is done at the counter; a stored one saved again is not.
    if (_state.displayHeld && run.wasNew) {
        QString changeText;
        if (_state.paidOn()) {
            const PaidInfo paid = _state.paidInfo();
            if (!paid.isEmpty() && paid.change() > 0)
                changeText = Fmt::money(paid.change());
        }
        CustDisplay::instance().saleDone(Fmt::money(_state.total()), changeText);
    }
    _snack(_text(EditorTexts::saved));
}

// The drawer opens for the cash of a sale posted now, never for a stored one saved again. The
// pulse is handed to the device worker and not waited for; the page is closed by the time the
// port has it, so a failure is shown by the shell the page sat in.
void InvoiceEditor::_drawerForSale(const SaveRun& run)
{
    if (!_shown())
        return;
    const Settings& settings = _settings();
    const bool cashSale = _state.iType == 22 && _state.howBill == 1;
    if (!cashSale || !run.wasNew || settings.drawerMode() == QLatin1String("none")
        || !settings.drawerOnCashSale())
        return;
    QWidget* shell = _screen->parentWidget();
    if (!shell)
        return;
    const QString prefix = _text(EditorTexts::drawerFailed);
    QPointer<QWidget> shown(shell);
    QPointer<Settings> current(&_settings());
    Flow(shell,
        [shown, prefix](std::exception_ptr error) {
            if (shown)
                ContextX::snackError(shown, error, prefix);
        })
        .then([current] {
            if (!current)
                throw Flow::Stop();
            return CashDrawer::kick(*current);
        })
        .start();
}

// ---- Drawer and delete

QFuture<void> InvoiceEditor::openDrawer()
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    Settings* settings = &_settings();
    if (!settings->hasPassword() && !settings->hasAdmin())
        return _kickDrawer(true);
    QPointer<Settings> guarded(settings);
    PasswordChecks checks {
        [guarded](const QString& text) { return guarded && guarded->checkPassword(text); },
        [guarded](const QString& text) { return guarded && guarded->checkAdmin(text); },
    };
    return startSettled(Flow(this, [this](std::exception_ptr error) {
        _failed(error);
    }).ask([this, checks] {
          return askPassword(_control(), checks);
      }).then([this] { return _kickDrawer(true); }));
}

// A drawer that failed is shown; what asked for the pulse goes on however it ended.
QFuture<void> InvoiceEditor::_kickDrawer(bool sayDone)
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    return startSettled(Flow(this, [this](std::exception_ptr error) {
        _failed(error, _text(EditorTexts::drawerFailed));
    }).then([this] {
          return CashDrawer::kick(_settings());
      }).then([this, sayDone] {
        if (sayDone)
            _snack(_text(EditorTexts::drawerSent));
    }));
}

QFuture<void> InvoiceEditor::deleteRow()
{
    if (!_shown() || !_state.head || saveRunning())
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
