/*
 * Shows, edits and saves one transfer of goods between two stores and runs what follows for a
 * two-stage one: receiving, returning the rest, printing and deleting. `_load` fills the state and
 * `_render` builds the form anew from it, while the fields write back into the state, which is
 * what gets saved. `_states` holds the lines as the database has them and `_lines` the copies
 * being edited; `_editable` decides which of the two the form shows. Database work runs in flows
 * of steps, and the stock figures are read apart from the document and put into the labels when
 * they arrive.
 */
#include "tavlo/ui/transfers/transfer_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/documents/doc_step.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/transfer_texts.h"
#include "tavlo/services/print_service.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/store_defaults.h"
#include "tavlo/services/table_pdf.h"
#include "tavlo/ui/controls/app_item_source.h"
#include "tavlo/ui/controls/clamped_label.h"
#include "tavlo/ui/controls/date_field.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/controls/pickers.h"
#include "tavlo/ui/controls/print_dialogs.h"
#include "tavlo/ui/controls/store_widgets.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/transfers/receive_dialog.h"
#include "tavlo/ui/transfers/transfer_sheet.h"
#include "tavlo/ui/transfers/transfer_status.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

namespace TT = TransferTexts;

constexpr int transferColumnWidth = 760;
constexpr int transferSideMargin = 12;

QFrame* transferCard(const QString& name)
{
    auto* card = new QFrame;
    card->setObjectName(name);
    card->setFrameShape(QFrame::StyledPanel);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 12px; }")
                            .arg(name, quv::C::line().name()));
    return card;
}

} // namespace

// Sets up the helpers and the fixed widgets only; the database is not read before `load`. The
// present time is a starting value, which `_load` replaces with the date of a saved transfer.
TransferPage::TransferPage(std::optional<QString> guid, QWidget* parent)
    : EditorPage(parent)
    , _guid(std::move(guid))
    , _date(QDateTime::currentDateTime())
{
    setObjectName(QStringLiteral("transferPage"));
    const AppScope& scope = AppScope::of(this);
    setLayoutDirection(scope.l().isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    _datePicker = std::make_unique<CalendarDatePicker>(*scope.host(), &scope.l());
    _itemSource = std::make_shared<AppItemSource>(&scope.db());
    // Called once for each output, so every print or share has a service of its own, made with the
    // settings of that moment.
    _pdfMaker = [this](const Settings& settings) {
        return TablePdf::make(settings,
            std::make_shared<SystemPrintService>(
                std::make_shared<WidgetPrintDialogs>(ContextX::control(this))));
    };
    _build();
}

// Left to the base class, the children would be deleted after the page's own members were gone,
// and a late signal from a field would then write into destroyed state.
TransferPage::~TransferPage()
{
    markClosing();
    // The widgets call back into the state: they go first.
    const QObjectList kids = children();
    // Goes over a copy of the list, because deleting a child also takes it out of `children()`.
    for (QObject* kid : kids)
        delete kid;
}

// The result is what `_close` emits: true after a save, false after a delete. Without a navigator
// above `from` no page is made and the answer is false at once.
QFuture<bool> TransferPage::open(QWidget* from, std::optional<QString> guid)
{
    Navigator* nav = Navigator::of(from);
    if (!nav)
        return QtFuture::makeReadyFuture(false);
    return nav->pushForResult(new TransferPage(std::move(guid), nav));
}

// Only the first call reads; a second load would replace what the user has typed since.
void TransferPage::load()
{
    if (_started)
        return;
    _started = true;
    _load();
}

void TransferPage::_snack(const QString& text)
{
    if (_shown())
        ContextX::snack(this, text);
}

void TransferPage::_close(bool saved)
{
    closeEditor([this, saved] { emit finished(saved); });
}

QString TransferPage::_storeNameOf(qint64 wid) const
{
    const auto found = _storeMap.find(wid);
    return found == _storeMap.end() ? QString() : found->second.aNa;
}

// A new or a one-stage transfer can be changed at any time, a two-stage one only until something
// is received or returned. One line with 2 received out of 10 locks the whole document.
// `_setFrom`, `_setTo`, `_setDate` and `_render` all ask here, so they turn together once
// `_states` has been read again.
bool TransferPage::_editable() const
{
    if (!_saved || _saved->twoStage == 0)
        return true;
    return std::all_of(_states.begin(), _states.end(),
        [](const db::TransferLineState& s) { return s.received == 0.0 && s.returned == 0.0; });
}

// ---- Loading

QFuture<void> TransferPage::_load()
{
    // Each step needs the one before it: stores, head, lines, items, units, then the editable
    // lines and the stock of the source store. A new transfer goes through the same chain with
    // empty answers in the middle. Until the last step `_loading` stays set and the progress view
    // stands in place of the form.
    auto done = docDone();
    // The saved lines whose items are still there, with their items.
    auto kept = std::make_shared<std::vector<std::pair<db::TransferLineState, db::ItemView>>>();
    flow()
        .then([this] { return db().stock().storeMap(); })
        .then([this](const std::map<qint64, db::Store>& map) {
            // Kept beside `_stores` because it can hold stores that the list lacks; names are
            // looked up here.
            _storeMap = map;
            return db().stock().stores();
        })
        .then([this](const std::vector<db::Store>& stores) {
            _stores = stores;
            // Counts for a new transfer only; a saved one brings its own mode in the next step.
            _twoStage = settings().transferTwoStage();
            return _guid ? db().stock().transferByGuid(*_guid)
                         : QtFuture::makeReadyFuture(std::optional<db::Transfer>());
        })
        .then([this](const std::optional<db::Transfer>& transfer) {
            // Reached without a guid, or when the guid finds nothing. `_saved` stays empty, and
            // the page goes on as for a new transfer.
            if (!transfer)
                return QtFuture::makeReadyFuture(std::vector<db::TransferLineState>());
            _saved = transfer;
            _from = transfer->wid;
            _to = transfer->wid2;
            _date = transfer->rDate;
            _note = transfer->rDoc;
            _twoStage = transfer->twoStage == 1;
            return db().stock().transferLines(_saved->guid);
        })
        .then([this](const std::vector<db::TransferLineState>& states) {
            std::vector<QFuture<std::optional<db::ItemView>>> items;
            if (_saved) {
                _states = states;
                for (const db::TransferLineState& s : states)
                    items.push_back(db().catalogue().itemById(s.item.mid));
            }
            return allOf(std::move(items));
        })
        .then([this, kept](const std::vector<std::optional<db::ItemView>>& found) {
            // A line whose item cannot be found is left out.
            std::vector<QFuture<std::vector<db::UnitOption>>> options;
            for (size_t i = 0; i < found.size(); ++i) {
                if (!found[i])
                    continue;
                kept->emplace_back(_states[i], *found[i]);
                options.push_back(db().catalogue().unitOptions(*found[i]));
            }
            return allOf(std::move(options));
        })
        .then([this, kept](const std::vector<std::vector<db::UnitOption>>& all) {
            if (!_saved)
                return;
            _lines.clear();
            for (size_t i = 0; i < kept->size(); ++i) {
                const auto& [state, item] = (*kept)[i];
                // Stays empty when the saved unit is no longer among the item's options.
                std::optional<db::UnitOption> chosen;
                for (const db::UnitOption& o : all[i]) {
                    if (o.index == state.unit)
                        chosen = o;
                }
                TransferLine line(item, all[i], QString(), chosen);
                // Keeps the exact sent quantity beside its rounded text, so that saving an
                // untouched line sends the same amount: 10 in a unit of 3 reads 3.3333 but still
                // stands for 10.
                line.keep(transferQtyText(state.sent, line.unit.factor), state.sent);
                _lines.push_back(std::move(line));
            }
            // A deleted store of the saved transfer still shows by its name.
            for (const qint64 wid : { _saved->wid, _saved->wid2 }) {
                const bool listed = std::any_of(
                    _stores.begin(), _stores.end(), [wid](const db::Store& s) { return s.wid == wid; });
                const auto inMap = _storeMap.find(wid);
                if (!listed && inMap != _storeMap.end())
                    _stores.push_back(inMap->second);
            }
        })
        .then([this] {
            // A saved transfer keeps its stores; a new one starts from the default store.
            return _saved ? QtFuture::makeReadyFuture(qint64(0)) : defaultStoreFor(db(), settings(), 0);
        })
        .then([this](qint64 source) {
            if (_saved)
                return;
            _from = source;
            _to.reset();
            // The target starts as the first listed store that is not the source, so the two
            // differ from the beginning. If there is no such store it stays empty, and `_save`
            // refuses.
            for (const db::Store& s : _stores) {
                if (s.wid != source) {
                    _to = s.wid;
                    break;
                }
            }
        })
        // The stock figures end however they end: the document shows either way.
        .then([this] { return _refreshStock(); })
        .then([this] {
            // Must be cleared before the render, which builds no form while it is set.
            _loading = false;
            _render();
        })
        .finally([done] { done->finish(); })
        .start();
    return done->future();
}

// Reads the source store's stock for the items on the lines and fills the labels. Calls may
// overlap, for instance when the source is changed twice in a row: each takes a number from
// `_stockAsks`, and an answer whose number is no longer the latest is dropped. Without that, a
// slow answer for the first store could replace the figures of the second. With no source store
// nothing is read.
QFuture<void> TransferPage::_refreshStock()
{
    auto done = docDone();
    if (!_from) {
        done->finish();
        return done->future();
    }
    const qint64 source = *_from;
    const quint64 ask = ++_stockAsks;
    std::vector<qint64> mids;
    for (const TransferLine& line : _lines) {
        // An item on several lines is asked for once, and its lines share the figure.
        if (std::find(mids.begin(), mids.end(), line.item.mat.mid) == mids.end())
            mids.push_back(line.item.mat.mid);
    }
    std::vector<QFuture<double>> reads;
    for (const qint64 mid : mids)
        reads.push_back(db().stock().stockOfIn(mid, source));
    QFuture<std::vector<double>> figures = allOf(std::move(reads));
    flow()
        .then([figures] { return figures; })
        .then([this, mids, source, ask](const std::vector<double>& figures) {
            // Only the latest refresh applies.
            if (ask != _stockAsks)
                return;
            std::map<qint64, double> fresh;
            // What this transfer already took out of the store, saving it again puts back.
            const bool addBack = _saved && _saved->wid == source && _editable();
            // The figures come in the order of `mids`. With 5 in the store and 3 already sent by
            // this saved transfer, the label shows 8, which is what the edited lines can draw on.
            for (size_t i = 0; i < mids.size(); ++i)
                fresh[mids[i]] = figures[i] + (addBack ? transferSentOf(_states, mids[i]) : 0.0);
            _stock = std::move(fresh);
            _renderStock();
        })
        .finally([done] { done->finish(); })
        .start();
    return done->future();
}

// ---- Editing

void TransferPage::_setFrom(qint64 wid)
{
    if (!_editable())
        return;
    _from = wid;
    // The form is not rendered again for this; the new figures go into the labels that are already
    // there.
    _refreshStock();
}

// The stock shown is that of the source, so nothing is read again here. A target equal to the
// source is accepted for now and refused by `_save`.
void TransferPage::_setTo(qint64 wid)
{
    if (_editable())
        _to = wid;
}

void TransferPage::_setDate(const QDateTime& date)
{
    // A document that can no longer be changed keeps its date.
    if (_editable())
        _date = date;
}

// `optionIndex` is the unit's own index, not its place in the list. Only the unit changes: the
// quantity text stays as typed, and an index that matches no option leaves the line as it was.
void TransferPage::_setUnit(size_t line, int optionIndex)
{
    // The index was fixed when the card was built, so it is checked against the lines as they are
    // now.
    if (line >= _lines.size())
        return;
    for (const db::UnitOption& o : _lines[line].options) {
        if (o.index == optionIndex)
            _lines[line].unit = o;
    }
}

void TransferPage::_setQty(size_t line, const QString& text)
{
    if (line < _lines.size())
        _lines[line].qty = text;
}

// The lines after the removed one move up, while their cards still carry the old indexes, so the
// form has to be built again. The stock need not be read: the figures are held by item, not by
// line.
void TransferPage::_removeLine(size_t line)
{
    if (line >= _lines.size())
        return;
    _lines.erase(_lines.begin() + qsizetype(line));
    _render();
}

QFuture<void> TransferPage::_add()
{
    auto done = docDone();
    const QString currency = settings().currency();
    // A copy of the pointer goes into the step, so the source outlives the picker even if the page
    // goes first.
    auto source = _itemSource;
    flow()
        .then([this, source, currency] { return pickItem(control(), *source, currency, _from); })
        .then([this](const std::optional<ItemEntry>& entry) {
            if (!entry || !_shown())
                throw Flow::Stop();
            // Only the id is taken from the picker's entry; the line is built from the item as the
            // database has it now.
            return db().catalogue().itemById(entry->mid);
        })
        .then([this](const std::optional<db::ItemView>& item) {
            if (!item)
                throw Flow::Stop();
            return _addItem(*item);
        })
        .finally([done] { done->finish(); })
        .start();
    return done->future();
}

// Ends in one of three ways: an item with `isMat` 11 is refused with a message, a line of the same
// item in the unit with index 1 gets one more, and otherwise a new line is added once the units
// are read. A line of that item in another unit is left alone, so an item can stand on several
// lines.
QFuture<void> TransferPage::_addItem(const db::ItemView& item)
{
    auto done = docDone();
    if (item.mat.isMat == 11) {
        _snack(TT::serviceRefused.of(l()));
        done->finish();
        return done->future();
    }
    for (size_t i = 0; i < _lines.size(); ++i) {
        TransferLine& line = _lines[i];
        if (line.item.mat.mid == item.mat.mid && line.unit.index == 1) {
            // The exact quantity goes on; the text shows it rounded.
            const double next = line.quantity() + 1.0;
            // `next` counts in the line's unit, so it takes the factor to become the base
            // quantity. From 2.5 with a factor of 1 both become 3.5.
            line.keep(Fmt::qty(next), next * line.unit.factor);
            _render();
            done->finish();
            return done->future();
        }
    }
    flow()
        .then([this, item] { return db().catalogue().unitOptions(item); })
        .then([this, item](const std::vector<db::UnitOption>& options) {
            _lines.emplace_back(item, options);
            // Rendered before the stock is read, so the card is there at once; an item new to the
            // page shows zero until its figure arrives.
            _render();
            return _refreshStock();
        })
        .finally([done] { done->finish(); })
        .start();
    return done->future();
}

// ---- Saving and deleting

Flow TransferPage::_uncaughtFlow()
{
    // Used for deleting, receiving, returning and reloading, whose failures go to the error
    // report. `_save` has a handler of its own, because it must also end its run.
    return Flow(this, [](std::exception_ptr error) { ErrorReport::report(error); });
}

// Checks before it writes: two different stores, at least one line with a quantity, then the stock
// in the source store. The save run begins only after all of these, so a refusal or a declined
// question leaves nothing to undo.
QFuture<void> TransferPage::_save()
{
    auto done = docDone();
    const L& texts = l();
    if (!_from || !_to || *_from == *_to) {
        _snack(TT::twoStores.of(texts));
        done->finish();
        return done->future();
    }
    std::vector<TransferLine> kept;
    for (const TransferLine& line : _lines) {
        // A line without a quantity is left out of the save quietly; it does not stop the others.
        if (line.baseQty() > 0)
            kept.push_back(line);
    }
    if (kept.empty()) {
        _snack(TT::addLine.of(texts));
        done->finish();
        return done->future();
    }
    const std::vector<TransferNeed> needs = transferNeeds(kept);
    std::vector<QFuture<double>> reads;
    for (const TransferNeed& need : needs)
        reads.push_back(db().stock().stockOfIn(need.mid, *_from));
    QFuture<std::vector<double>> figures = allOf(std::move(reads));
    const qint64 source = *_from;
    // Shared by the steps and the failure handler. `run` is empty until the write is about to
    // begin, which tells the handler whether there is a run to end. `twoStage` notes the mode that
    // was sent, so the message at the end fits it.
    struct Saving {
        std::shared_ptr<SaveRun> run;
        bool twoStage = false;
    };
    auto saving = std::make_shared<Saving>();
    Flow(this,
        [this, saving](std::exception_ptr error) {
            if (!saving->run) {
                ErrorReport::report(error);
                return;
            }
            // Ended before the render, because ending the run drops `_busy`, and the render
            // enables the save button by it.
            saving->run->end();
            bool locked = false;
            try {
                // Thrown again only to learn its type. A state error means that the transfer can
                // no longer be changed, which the user is told in a message; any other error goes
                // to the report.
                std::rethrow_exception(error);
            } catch (const db::TransferStateError&) {
                locked = true;
            } catch (...) {
            }
            if (_shown())
                _render();
            if (locked)
                _snack(UiTexts::transferLocked.of(l()));
            else
                ErrorReport::report(error);
        })
        .then([figures] { return figures; })
        .ask([this, needs, source](const std::vector<double>& figures) {
            if (!_shown())
                throw Flow::Stop();
            // Saving a changed transfer replaces what it took before, so that amount counts as
            // available while the source is the same. With 2 in the store, 5 sent earlier and 6
            // needed now, 7 are available and the item is not listed. With another source nothing
            // is added.
            const bool addBack = _saved && _saved->wid == source;
            QStringList short_;
            for (size_t i = 0; i < needs.size(); ++i) {
                const double available = figures[i] + (addBack ? transferSentOf(_states, needs[i].mid) : 0.0);
                if (transferGoesNegative(available, needs[i].needed))
                    short_.append(needs[i].name);
            }
            // Too little stock is a question and not a refusal: the user sees the names of the
            // items and may save all the same.
            if (short_.isEmpty())
                return QtFuture::makeReadyFuture(true);
            return confirm(control(), TT::negativeStock.of(l()) + short_.join(TT::nameJoin.of(l())));
        })
        .onlyIf([this] { return _shown(); })
        .then([this, saving, kept] {
            db::TransferInput input;
            input.date = _date;
            input.from = *_from;
            // Only a saved transfer hands its guid along, which marks the save as a change to it.
            if (_saved)
                input.guid = _saved->guid;
            for (const TransferLine& line : kept)
                input.lines.push_back(line.input());
            input.note = _note.trimmed();
            input.to = *_to;
            input.twoStage = _twoStage;
            saving->twoStage = _twoStage;
            // One save at a time: `_busy` shows the running one.
            saving->run = beginSave([this] { _busy = false; });
            // Without a run this call stops before `_busy` is set and before anything is written.
            if (!saving->run)
                throw Flow::Stop();
            _busy = true;
            // Drawn before the write begins, so the save button is disabled while it runs.
            _render();
            return db().stock().saveTransfer(std::move(input));
        })
        .then([this, saving](const QString&) {
            saving->run->end();
            if (_shown()) {
                _snack(saving->twoStage ? TT::savedOnTheWay.of(l()) : TT::saved.of(l()));
                _close(true);
            }
        })
        .finally([done] { done->finish(); })
        .start();
    return done->future();
}

QFuture<void> TransferPage::_delete()
{
    auto done = docDone();
    if (!_saved) {
        done->finish();
        return done->future();
    }
    // Copied, so the transfer that was asked about is the one deleted, whatever `_saved` holds
    // when the answer comes.
    const QString guid = _saved->guid;
    _uncaughtFlow()
        .ask([this] {
            return confirm(
                control(), UiTexts::deleteTransferConfirm.of(l()), QStringLiteral("deleteTransferConfirm"));
        })
        .onlyIf([this] { return _shown(); })
        .then([this, guid] { return db().stock().deleteTransfer(guid); })
        .then([this] {
            // Closes with false even though the delete went through, since true stands for a save.
            if (_shown())
                _close(false);
        })
        .finally([done] { done->finish(); })
        .start();
    return done->future();
}

// ---- Receiving and returning

QFuture<void> TransferPage::_receive()
{
    // Asks what arrived and on which date, writes the receipt and reads the document again. No
    // dialog opens without a saved transfer, without a line that has an open rest, or without a
    // host to show it in.
    auto done = docDone();
    std::vector<ReceiveEntry> entries = receiveEntries(_states);
    UiHost* host = control().host;
    if (!_saved || entries.empty() || !host) {
        done->finish();
        return done->future();
    }
    using Answer = std::optional<std::pair<std::map<qint64, double>, QDateTime>>;
    auto* dialog
        = new ReceiveDialog(l(), std::move(entries), QDateTime::currentDateTime(), *_datePicker, this);
    // Watches the dialog: if it is gone when the answer is taken, the answer is empty and nothing
    // is received.
    QPointer<ReceiveDialog> guard(dialog);
    QFuture<Answer> answer = runDialog<Answer>(
        *host, dialog,
        [guard](int code) -> Answer {
            if (code != QDialog::Accepted || !guard)
                return std::nullopt;
            return std::make_pair(guard->quantities(), guard->date());
        },
        std::nullopt);
    const QString guid = _saved->guid;
    _uncaughtFlow()
        .then([answer] { return answer; })
        .then([this, guid](const Answer& got) {
            if (!got || !_shown())
                throw Flow::Stop();
            const auto& [quantities, date] = *got;
            // One line above zero is enough, so quantities of 0 and 3 are a valid partial receipt.
            // With zeros alone there is nothing to book, and the user gets a message instead.
            const bool any = std::any_of(
                quantities.begin(), quantities.end(), [](const auto& q) { return q.second > 0; });
            if (!any) {
                _snack(TT::addLine.of(l()));
                throw Flow::Stop();
            }
            return db().stock().receiveTransfer(guid, quantities, date);
        })
        .onlyIf([this] { return _shown(); })
        .then([this] {
            _snack(TT::saved.of(l()));
            // Needed for more than the figures: with a received quantity in `_states` the document
            // counts as locked, and the form changes from edit cards to saved ones.
            return _reload();
        })
        .finally([done] { done->finish(); })
        .start();
    return done->future();
}

QFuture<void> TransferPage::_returnRest()
{
    // Unlike `_receive` this asks no date and no quantities: after one question, which names the
    // source store, the return is written with the present time.
    auto done = docDone();
    if (!_saved) {
        done->finish();
        return done->future();
    }
    const QString guid = _saved->guid;
    const QString question = TT::returnAsk.of(l()) + _storeNameOf(_saved->wid) + TT::question.of(l());
    _uncaughtFlow()
        .ask([this, question] { return confirm(control(), question); })
        .onlyIf([this] { return _shown(); })
        .then([this, guid] { return db().stock().returnTransferRest(guid, QDateTime::currentDateTime()); })
        .onlyIf([this] { return _shown(); })
        .then([this] {
            _snack(TT::saved.of(l()));
            return _reload();
        })
        .finally([done] { done->finish(); })
        .start();
    return done->future();
}

// Brings `_saved` and `_states` up to date and leaves `_lines` alone. It follows a receipt or a
// return, after which the form is drawn from `_states`.
QFuture<void> TransferPage::_reload()
{
    auto done = docDone();
    if (!_saved) {
        done->finish();
        return done->future();
    }
    const QString guid = _saved->guid;
    // The head applies together with its lines.
    auto head = std::make_shared<std::optional<db::Transfer>>();
    _uncaughtFlow()
        .then([this, guid] { return db().stock().transferByGuid(guid); })
        .then([this, guid, head](const std::optional<db::Transfer>& transfer) {
            *head = transfer;
            return db().stock().transferLines(guid);
        })
        .then([this, head](const std::vector<db::TransferLineState>& states) {
            // If the head is not found any more the old one stays, so the code that reads `_saved`
            // still has a value.
            if (*head)
                _saved = *head;
            _states = states;
            if (_shown())
                _render();
        })
        .finally([done] { done->finish(); })
        .start();
    return done->future();
}

// ---- Printing

std::optional<ReportTable> TransferPage::_table() const
{
    // The sheet is made from the saved head and lines; edits that are not saved yet do not appear
    // on it.
    if (!_saved)
        return std::nullopt;
    return transferTable(l(), *_saved, _states, _storeMap);
}

// The output is started here directly, and the flow only waits for it. That flow hangs on the
// application and not on the page, so closing the page does not end the waiting.
QFuture<void> TransferPage::_print(bool share)
{
    auto done = docDone();
    const std::optional<ReportTable> table = _table();
    if (!table) {
        done->finish();
        return done->future();
    }
    std::shared_ptr<TablePdf> pdf = _pdfMaker(settings());
    // Right to left, as the sheet is laid out for the Arabic names.
    QFuture<void> out = share ? pdf->shareTable(*table, true) : pdf->printTable(*table, true);
    // The service lives until its output is done, even when the page goes first.
    Flow(QCoreApplication::instance(),
        [self = QPointer<TransferPage>(this)](std::exception_ptr error) {
            // The output may outlast the page, so a failure is shown only while the page is still
            // there.
            if (self)
                self->failed(error);
        })
        .then([pdf, out] { return out; })
        .finally([done] { done->finish(); })
        .start();
    return done->future();
}

// ---- The widgets

void TransferPage::_build()
{
    // Makes what stays for the life of the page: the app bar, the progress view and an empty
    // scroll area. The form that goes into the area is left to `_render`, which replaces it each
    // time.
    const L& texts = l();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Filled in the order of the list passed below, so index 0 is print and index 1 is delete.
    std::vector<QToolButton*> actions;
    _bar = makeAppBar(_guid ? TT::title.of(texts) : TT::newTransfer.of(texts),
        QStringLiteral("transferAppBar"),
        { { 0xE8AD, TT::print.of(texts), QStringLiteral("transfer.print") },
            { 0xE872, TT::remove.of(texts), QStringLiteral("transfer.delete") } },
        &actions);
    _printAction = actions[0];
    // A click opens the menu at once; the button has no action of its own.
    _printAction->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(_printAction);
    menu->setObjectName(QStringLiteral("transfer.printMenu"));
    QAction* printA4 = menu->addAction(TT::printA4.of(texts));
    printA4->setObjectName(QStringLiteral("transfer.printA4"));
    connect(printA4, &QAction::triggered, this, [this] { _print(false); });
    QAction* share = menu->addAction(TT::sharePdf.of(texts));
    share->setObjectName(QStringLiteral("transfer.share"));
    connect(share, &QAction::triggered, this, [this] { _print(true); });
    _printAction->setMenu(menu);
    _deleteAction = actions[1];
    connect(_deleteAction, &QToolButton::clicked, this, [this] { _delete(); });
    // Both stay hidden until `_render` finds a saved transfer, as a new one has nothing to print
    // or delete.
    _printAction->hide();
    _deleteAction->hide();
    column->addWidget(_bar);

    _loadingView = new QWidget;
    auto* loadingColumn = new QVBoxLayout(_loadingView);
    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("transfer.loading"));
    // A range from 0 to 0 makes Qt show a running bar without a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(200);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(progress, 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    column->addWidget(_loadingView, 1);

    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("transfer.scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->hide();
    column->addWidget(_scroll, 1);
}

// Centres the form by its side margins. A page 1000 wide gives (1000 - 760) / 2 = 120 on each
// side; one 700 wide gives -30, so the minimum of 12 counts and the form fills the rest. While
// loading there is no form to place.
void TransferPage::_placeColumn()
{
    if (!_formColumn)
        return;
    const int side = std::max(transferSideMargin, (width() - transferColumnWidth) / 2);
    _formColumn->setContentsMargins(side, 12, side, 24);
}

void TransferPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    _placeColumn();
}

// Builds the form from the state each time instead of updating it. A new form loses focus and
// cursor, so a setter that runs while the user types, such as `_setQty`, must not call this.
void TransferPage::_render()
{
    if (closing())
        return;
    ++_renders;
    const L& texts = l();
    const bool editable = _editable();
    _loadingView->setVisible(_loading);
    _scroll->setVisible(!_loading);
    _printAction->setVisible(_saved.has_value());
    _deleteAction->setVisible(_saved.has_value());
    _bar->setTitle(_saved ? TT::title.of(texts) + QStringLiteral(" #") + QString::number(_saved->rNo)
                          : TT::newTransfer.of(texts));

    // The old form goes after this frame: a button of it may be what called.
    if (QWidget* old = _scroll->takeWidget())
        old->deleteLater();
    // These pointers lead into the form that is about to be deleted. They are emptied here so that
    // stock figures arriving later do not write into labels that are gone.
    _lineLabels.clear();
    _twoStoresHint = nullptr;
    _fromField = nullptr;
    _toField = nullptr;
    _saveButton = nullptr;
    _receiveButton = nullptr;
    _returnButton = nullptr;
    if (_loading) {
        _formColumn = nullptr;
        return;
    }

    _form = new QWidget;
    _form->setObjectName(QStringLiteral("transfer.form"));
    _formColumn = new QVBoxLayout(_form);
    _formColumn->setSpacing(12);
    _placeColumn();

    // The same limit of two stores keeps the save button disabled further down.
    if (_stores.size() < 2) {
        _twoStoresHint = new QLabel(TT::needTwoStores.of(texts));
        _twoStoresHint->setObjectName(QStringLiteral("transfer.needStores"));
        _twoStoresHint->setWordWrap(true);
        quv::QuvTextStyle style = ThemeText::bodySmall();
        style.colour = quv::C::danger();
        style.applyTo(_twoStoresHint);
        _formColumn->addWidget(_twoStoresHint);
    }
    const QString modeHint
        = _twoStage ? UiTexts::transferTwoStagesHint.of(texts) : TT::oneStageHint.of(texts);
    auto* hint
        = new HintText(&texts, modeHint, _twoStage ? QStringLiteral("transferTwoStagesHint") : QString());
    hint->setObjectName(QStringLiteral("transfer.modeHint"));
    _formColumn->addWidget(hint);
    if (_saved) {
        auto* chipRow = new QHBoxLayout;
        chipRow->addWidget(new TransferStatusChip(texts, *_saved));
        chipRow->addStretch(1);
        _formColumn->addLayout(chipRow);
    }

    auto* date = new DateField(
        TT::date.of(texts), _date, [this](const QDateTime& value) { _setDate(value); }, *_datePicker);
    date->setObjectName(QStringLiteral("transfer.date"));
    _formColumn->addWidget(date);
    _fromField = new StoreField(
        _stores, _from, TT::fromStore.of(texts), [this](qint64 wid) { _setFrom(wid); }, editable);
    _fromField->setObjectName(QStringLiteral("transfer.from"));
    _formColumn->addWidget(_fromField);
    _toField = new StoreField(
        _stores, _to, TT::toStore.of(texts), [this](qint64 wid) { _setTo(wid); }, editable);
    _toField->setObjectName(QStringLiteral("transfer.to"));
    _formColumn->addWidget(_toField);
    auto* noteCaption = new QLabel(TT::note.of(texts));
    ThemeText::bodySmall().applyTo(noteCaption);
    _formColumn->addWidget(noteCaption);
    auto* note = new QLineEdit(_note);
    note->setObjectName(QStringLiteral("transfer.note"));
    note->setAccessibleName(TT::note.of(texts));
    note->setEnabled(editable);
    note->setMinimumHeight(44);
    // Kept as typed, with its spaces; `_save` trims it. No render follows, so the cursor stays
    // where it is.
    connect(note, &QLineEdit::textEdited, this, [this](const QString& text) { _note = text; });
    _formColumn->addWidget(note);

    if (editable) {
        auto* add = new QPushButton(quv::QuvSymbols::icon(0xE145, quv::C::accent()), TT::addItem.of(texts));
        add->setObjectName(QStringLiteral("transfer.add"));
        add->setProperty("quvKind", QStringLiteral("outlined"));
        add->setMinimumHeight(44);
        connect(add, &QPushButton::clicked, this, [this] { _add(); });
        _formColumn->addWidget(add);
        // The cards are added in line order, so a card's index is also the place of its label in
        // `_lineLabels`, which `_renderStock` relies on.
        for (size_t i = 0; i < _lines.size(); ++i)
            _formColumn->addWidget(_editLine(i));
        // Reads "send" only for a new two-stage transfer, whose first save puts the goods on the
        // way; saving it again only changes it.
        _saveButton = new QPushButton(_twoStage && !_saved ? TT::send.of(texts) : TT::save.of(texts));
        _saveButton->setObjectName(QStringLiteral("transfer.save"));
        _saveButton->setProperty("quvKind", QStringLiteral("filled"));
        _saveButton->setMinimumHeight(48);
        _saveButton->setEnabled(!_busy && _stores.size() >= 2);
        connect(_saveButton, &QPushButton::clicked, this, [this] { _save(); });
        _formColumn->addWidget(_saveButton);
    } else {
        // A locked document is drawn from the database lines, which carry the received and
        // returned quantities that `_lines` lack.
        for (const db::TransferLineState& state : _states)
            _formColumn->addWidget(_savedLine(state));
    }
    // Independent of `_editable`: a two-stage transfer that was just sent shows the save button
    // and these two, while one received in part shows only these.
    if (_saved && _saved->twoStage == 1 && _saved->isPending == 1) {
        _receiveButton = new QPushButton(TT::receive.of(texts));
        _receiveButton->setObjectName(QStringLiteral("transfer.receive"));
        _receiveButton->setProperty("quvKind", QStringLiteral("filled"));
        _receiveButton->setMinimumHeight(48);
        connect(_receiveButton, &QPushButton::clicked, this, [this] { _receive(); });
        _formColumn->addWidget(_receiveButton);
        _returnButton = new QPushButton(TT::returnRest.of(texts));
        _returnButton->setObjectName(QStringLiteral("transfer.returnRest"));
        _returnButton->setProperty("quvKind", QStringLiteral("outlined"));
        _returnButton->setMinimumHeight(48);
        connect(_returnButton, &QPushButton::clicked, this, [this] { _returnRest(); });
        _formColumn->addWidget(_returnButton);
    }
    _formColumn->addStretch(1);
    _scroll->setWidget(_form);
    // The new labels of the edit cards are still empty; they are filled from the figures already
    // held, without another read.
    _renderStock();
}

QWidget* TransferPage::_editLine(size_t index)
{
    const L& texts = l();
    const TransferLine& line = _lines[index];
    auto* card = transferCard(QStringLiteral("transfer.line.") + QString::number(index));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    auto* textColumn = new QVBoxLayout;
    textColumn->setSpacing(2);
    auto* name = new ClampedLabel(line.item.mat.aNa, 2);
    ThemeText::bodyLarge().applyTo(name);
    textColumn->addWidget(name);
    auto* stock = new QLabel;
    stock->setObjectName(QStringLiteral("transfer.stock.") + QString::number(index));
    quv::QuvTextStyle stockStyle = ThemeText::bodySmall();
    stockStyle.colour = ThemeText::outline();
    stockStyle.applyTo(stock);
    textColumn->addWidget(stock);
    _lineLabels.append(stock);
    row->addLayout(textColumn, 1);
    // With a single unit there is nothing to choose, so the box is left out.
    if (line.options.size() > 1) {
        auto* unitColumn = new QVBoxLayout;
        unitColumn->setSpacing(2);
        auto* caption = new QLabel(TT::unit.of(texts));
        ThemeText::bodySmall().applyTo(caption);
        unitColumn->addWidget(caption);
        auto* unit = new QComboBox;
        unit->setObjectName(QStringLiteral("transfer.unit.") + QString::number(index));
        unit->setAccessibleName(TT::unit.of(texts));
        unit->setMinimumHeight(40);
        // The unit's own index goes along as item data because it need not equal the row; both the
        // selection and `_setUnit` go by it.
        for (const db::UnitOption& o : line.options)
            unit->addItem(o.name, o.index);
        // `findData` gives -1 when the line's unit is not among the options, and the box then
        // shows its first row.
        unit->setCurrentIndex(std::max(0, unit->findData(line.unit.index)));
        // `activated` comes only from a choice by the user, so filling the box above does not
        // change the line.
        connect(unit, &QComboBox::activated, this,
            [this, index, unit](int at) { _setUnit(index, unit->itemData(at).toInt()); });
        unitColumn->addWidget(unit);
        row->addLayout(unitColumn);
    }
    NumFieldOptions options;
    options.allowNegative = false;
    auto* qty = new NumField(&texts, TT::qty.of(texts), options);
    qty->setObjectName(QStringLiteral("transfer.qty.") + QString::number(index));
    qty->setText(line.qty);
    qty->setFixedWidth(130);
    // Connected after the text is set, so filling the field does not count as typing.
    connect(qty->input(), &QLineEdit::textChanged, this,
        [this, index](const QString& text) { _setQty(index, text); });
    row->addWidget(qty);
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("transfer.remove.") + QString::number(index));
    remove->setIcon(quv::QuvSymbols::icon(0xE872, quv::C::danger()));
    remove->setToolTip(TT::remove.of(texts));
    remove->setAccessibleName(TT::remove.of(texts));
    remove->setAutoRaise(true);
    remove->setIconSize(QSize(22, 22));
    remove->setMinimumSize(44, 44);
    connect(remove, &QToolButton::clicked, this, [this, index] { _removeLine(index); });
    row->addWidget(remove);
    return card;
}

// A read-only card with quantities in the line's saved unit. Sent and received are shown even at
// zero, returned and on the way only above it: 10 sent, 4 received, none returned and 6 open gives
// three parts.
QWidget* TransferPage::_savedLine(const db::TransferLineState& state)
{
    const L& texts = l();
    auto* card = transferCard(QStringLiteral("transfer.saved.") + QString::number(state.ord));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(2);
    auto* name = new ClampedLabel(state.item.aNa, 2);
    ThemeText::bodyLarge().applyTo(name);
    column->addWidget(name);
    const auto shown = [&state](double base) { return ltrIsolate(transferQtyText(base, state.factor)); };
    QStringList parts { TT::sent.of(texts) + QStringLiteral(": ") + shown(state.sent),
        TT::received.of(texts) + QStringLiteral(": ") + shown(state.received) };
    if (state.returned > 0)
        parts.append(TT::returned.of(texts) + QStringLiteral(": ") + shown(state.returned));
    if (state.openRest() > 0)
        parts.append(TT::onTheWay.of(texts) + shown(state.openRest()));
    auto* line = new QLabel(parts.join(QStringLiteral("  ·  ")));
    line->setObjectName(QStringLiteral("transfer.parts"));
    line->setWordWrap(true);
    quv::QuvTextStyle style = ThemeText::bodySmall();
    style.colour = ThemeText::outline();
    style.applyTo(line);
    column->addWidget(line);
    // Collected like the stock labels so that `lineTexts` works for a locked document too.
    // `_renderStock` returns early for such a document, or it would write stock figures over these
    // parts.
    _lineLabels.append(line);
    return card;
}

void TransferPage::_renderStock()
{
    if (!_editable())
        return;
    const L& texts = l();
    // Bounded by both lists because they can differ: during loading the lines are there before any
    // label is.
    for (qsizetype i = 0; i < _lineLabels.size() && size_t(i) < _lines.size(); ++i) {
        const TransferLine& line = _lines[size_t(i)];
        const auto found = _stock.find(line.item.mat.mid);
        // An item without a figure, as when its read has not come back yet, shows as zero.
        const double figure = found == _stock.end() ? 0.0 : found->second;
        _lineLabels[i]->setText(stockText(&texts, figure, line.item.mat.scaleItem == 1, line.item.digits()));
    }
}

QStringList TransferPage::lineTexts() const
{
    QStringList out;
    for (const QLabel* label : _lineLabels)
        out.append(label->text());
    return out;
}

} // namespace tavlo
