#include "tavlo/ui/transfers/transfer_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/db/app_database.h"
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
    _pdfMaker = [this](const Settings& settings) {
        return TablePdf::make(settings,
            std::make_shared<SystemPrintService>(
                std::make_shared<WidgetPrintDialogs>(ContextX::control(this))));
    };
    _build();
}

TransferPage::~TransferPage()
{
    markClosing();
    // The widgets call back into the state: they go first.
    const QObjectList kids = children();
    for (QObject* kid : kids)
        delete kid;
}

QFuture<bool> TransferPage::open(QWidget* from, std::optional<QString> guid)
{
    Navigator* nav = Navigator::of(from);
    if (!nav)
        return QtFuture::makeReadyFuture(false);
    return nav->pushForResult(new TransferPage(std::move(guid), nav));
}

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

void TransferPage::_uncaught(std::exception_ptr error, const std::shared_ptr<QPromise<void>>& done)
{
    if (error)
        ErrorReport::report(error);
    done->finish();
}

QString TransferPage::_storeNameOf(qint64 wid) const
{
    const auto found = _storeMap.find(wid);
    return found == _storeMap.end() ? QString() : found->second.aNa;
}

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
    auto done = docDone();
    auto fail = [this, done](std::exception_ptr error) {
        if (error)
            failed(error);
        done->finish();
    };
    docStep(
        db().storeMap(), this,
        [this, done, fail](const std::map<qint64, db::Store>& map) {
            _storeMap = map;
            docStep(
                db().stores(), this,
                [this, done, fail](const std::vector<db::Store>& stores) {
                    _stores = stores;
                    _twoStage = settings().transferTwoStage();
                    if (!_guid) {
                        _finishLoad(done);
                        return;
                    }
                    docStep(
                        db().transferByGuid(*_guid), this,
                        [this, done, fail](const std::optional<db::Transfer>& transfer) {
                            if (!transfer) {
                                _finishLoad(done);
                                return;
                            }
                            _saved = transfer;
                            _from = transfer->wid;
                            _to = transfer->wid2;
                            _date = transfer->rDate;
                            _note = transfer->rDoc;
                            _twoStage = transfer->twoStage == 1;
                            _loadLines(done);
                        },
                        fail);
                },
                fail);
        },
        fail);
    return done->future();
}

QFuture<void> TransferPage::_loadLines(std::shared_ptr<QPromise<void>> done)
{
    auto fail = [this, done](std::exception_ptr error) {
        if (error)
            failed(error);
        done->finish();
    };
    docStep(
        db().transferLines(_saved->guid), this,
        [this, done, fail](const std::vector<db::TransferLineState>& states) {
            _states = states;
            std::vector<QFuture<std::optional<db::ItemView>>> items;
            for (const db::TransferLineState& s : states)
                items.push_back(db().itemById(s.item.mid));
            docAllSteps(
                std::move(items), this,
                [this, done, fail](std::vector<std::optional<db::ItemView>> found) {
                    // A line whose item cannot be found is left out.
                    auto kept
                        = std::make_shared<std::vector<std::pair<db::TransferLineState, db::ItemView>>>();
                    std::vector<QFuture<std::vector<db::UnitOption>>> options;
                    for (size_t i = 0; i < found.size(); ++i) {
                        if (!found[i])
                            continue;
                        kept->emplace_back(_states[i], *found[i]);
                        options.push_back(db().unitOptions(*found[i]));
                    }
                    docAllSteps(
                        std::move(options), this,
                        [this, done, kept](std::vector<std::vector<db::UnitOption>> all) {
                            _lines.clear();
                            for (size_t i = 0; i < kept->size(); ++i) {
                                const auto& [state, item] = (*kept)[i];
                                std::optional<db::UnitOption> chosen;
                                for (const db::UnitOption& o : all[i]) {
                                    if (o.index == state.unit)
                                        chosen = o;
                                }
                                TransferLine line(item, all[i], QString(), chosen);
                                line.keep(transferQtyText(state.sent, line.unit.factor), state.sent);
                                _lines.push_back(std::move(line));
                            }
                            // A deleted store of the saved transfer still shows by its name.
                            for (const qint64 wid : { _saved->wid, _saved->wid2 }) {
                                const bool listed = std::any_of(_stores.begin(), _stores.end(),
                                    [wid](const db::Store& s) { return s.wid == wid; });
                                const auto inMap = _storeMap.find(wid);
                                if (!listed && inMap != _storeMap.end())
                                    _stores.push_back(inMap->second);
                            }
                            _finishLoad(done);
                        },
                        fail);
                },
                fail);
        },
        fail);
    return done->future();
}

void TransferPage::_finishLoad(std::shared_ptr<QPromise<void>> done)
{
    auto fail = [this, done](std::exception_ptr error) {
        if (error)
            failed(error);
        done->finish();
    };
    auto refresh = [this, done, fail] {
        docStep(
            _refreshStock(), this,
            [this, done] {
                _loading = false;
                _render();
                done->finish();
            },
            fail);
    };
    if (_saved) {
        refresh();
        return;
    }
    docStep(
        defaultStoreFor(db(), settings(), 0), this,
        [this, refresh](qint64 source) {
            _from = source;
            _to.reset();
            for (const db::Store& s : _stores) {
                if (s.wid != source) {
                    _to = s.wid;
                    break;
                }
            }
            refresh();
        },
        fail);
}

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
        if (std::find(mids.begin(), mids.end(), line.item.mat.mid) == mids.end())
            mids.push_back(line.item.mat.mid);
    }
    std::vector<QFuture<double>> reads;
    for (const qint64 mid : mids)
        reads.push_back(db().stockOfIn(mid, source));
    docAllSteps(
        std::move(reads), this,
        [this, done, mids, source, ask](std::vector<double> figures) {
            // Only the latest refresh applies.
            if (ask == _stockAsks) {
                std::map<qint64, double> fresh;
                // What this transfer already took out of the store, saving it again puts back.
                const bool addBack = _saved && _saved->wid == source && _editable();
                for (size_t i = 0; i < mids.size(); ++i)
                    fresh[mids[i]] = figures[i] + (addBack ? transferSentOf(_states, mids[i]) : 0.0);
                _stock = std::move(fresh);
                _renderStock();
            }
            done->finish();
        },
        [this, done](std::exception_ptr error) {
            if (error)
                failed(error);
            done->finish();
        });
    return done->future();
}

// ---- Editing

void TransferPage::_setFrom(qint64 wid)
{
    if (!_editable())
        return;
    _from = wid;
    _refreshStock();
}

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

void TransferPage::_setUnit(size_t line, int optionIndex)
{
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
    auto source = _itemSource;
    docStep(
        pickItem(control(), *source, currency, _from), this,
        [this, done, source](const std::optional<ItemEntry>& entry) {
            if (!entry || !_shown()) {
                done->finish();
                return;
            }
            docStep(
                db().itemById(entry->mid), this,
                [this, done](const std::optional<db::ItemView>& item) {
                    if (!item) {
                        done->finish();
                        return;
                    }
                    docStep(
                        _addItem(*item), this, [done] { done->finish(); },
                        [done](std::exception_ptr) { done->finish(); });
                },
                [this, done](std::exception_ptr error) {
                    if (error)
                        failed(error);
                    done->finish();
                });
        },
        [this, done](std::exception_ptr error) {
            if (error)
                failed(error);
            done->finish();
        });
    return done->future();
}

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
            line.keep(Fmt::qty(next), next * line.unit.factor);
            _render();
            done->finish();
            return done->future();
        }
    }
    docStep(
        db().unitOptions(item), this,
        [this, done, item](const std::vector<db::UnitOption>& options) {
            _lines.emplace_back(item, options);
            _render();
            docStep(
                _refreshStock(), this, [done] { done->finish(); },
                [done](std::exception_ptr) { done->finish(); });
        },
        [this, done](std::exception_ptr error) {
            if (error)
                failed(error);
            done->finish();
        });
    return done->future();
}

// ---- Saving and deleting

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
        reads.push_back(db().stockOfIn(need.mid, *_from));
    const qint64 source = *_from;
    docAllSteps(
        std::move(reads), this,
        [this, done, needs, kept, source](std::vector<double> figures) {
            if (!_shown()) {
                done->finish();
                return;
            }
            const bool addBack = _saved && _saved->wid == source;
            QStringList short_;
            for (size_t i = 0; i < needs.size(); ++i) {
                const double available = figures[i] + (addBack ? transferSentOf(_states, needs[i].mid) : 0.0);
                if (transferGoesNegative(available, needs[i].needed))
                    short_.append(needs[i].name);
            }
            if (short_.isEmpty()) {
                _write(done, kept);
                return;
            }
            const QString question = TT::negativeStock.of(l()) + short_.join(TT::nameJoin.of(l()));
            docStep(
                confirm(control(), question), this,
                [this, done, kept](bool yes) {
                    if (!yes || !_shown()) {
                        done->finish();
                        return;
                    }
                    _write(done, kept);
                },
                [done](std::exception_ptr) { done->finish(); });
        },
        [this, done](std::exception_ptr error) { _uncaught(error, done); });
    return done->future();
}

void TransferPage::_write(std::shared_ptr<QPromise<void>> done, std::vector<TransferLine> kept)
{
    db::TransferInput input;
    input.date = _date;
    input.from = *_from;
    if (_saved)
        input.guid = _saved->guid;
    for (const TransferLine& line : kept)
        input.lines.push_back(line.input());
    input.note = _note.trimmed();
    input.to = *_to;
    input.twoStage = _twoStage;
    const bool twoStage = _twoStage;
    // One save at a time: `_busy` shows the running one.
    std::shared_ptr<SaveRun> run = beginSave([this] { _busy = false; });
    if (!run) {
        done->finish();
        return;
    }
    _busy = true;
    _render();
    docStep(
        db().saveTransfer(std::move(input)), this,
        [this, done, twoStage, run](const QString&) {
            run->end();
            if (_shown()) {
                _snack(twoStage ? TT::savedOnTheWay.of(l()) : TT::saved.of(l()));
                _close(true);
            }
            done->finish();
        },
        [this, done, run](std::exception_ptr error) {
            run->end();
            bool locked = false;
            try {
                if (error)
                    std::rethrow_exception(error);
            } catch (const db::TransferStateError&) {
                locked = true;
            } catch (...) {
            }
            if (_shown())
                _render();
            if (locked) {
                _snack(UiTexts::transferLocked.of(l()));
                done->finish();
                return;
            }
            _uncaught(error, done);
        });
}

QFuture<void> TransferPage::_delete()
{
    auto done = docDone();
    if (!_saved) {
        done->finish();
        return done->future();
    }
    const QString guid = _saved->guid;
    docStep(
        confirm(control(), UiTexts::deleteTransferConfirm.of(l()), QStringLiteral("deleteTransferConfirm")),
        this,
        [this, done, guid](bool yes) {
            if (!yes || !_shown()) {
                done->finish();
                return;
            }
            docStep(
                db().deleteTransfer(guid), this,
                [this, done] {
                    if (_shown())
                        _close(false);
                    done->finish();
                },
                [this, done](std::exception_ptr error) { _uncaught(error, done); });
        },
        [done](std::exception_ptr) { done->finish(); });
    return done->future();
}

// ---- Receiving and returning

QFuture<void> TransferPage::_receive()
{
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
    docStep(
        answer, this,
        [this, done, guid](const Answer& got) {
            if (!got || !_shown()) {
                done->finish();
                return;
            }
            const auto& [quantities, date] = *got;
            const bool any = std::any_of(
                quantities.begin(), quantities.end(), [](const auto& q) { return q.second > 0; });
            if (!any) {
                _snack(TT::addLine.of(l()));
                done->finish();
                return;
            }
            docStep(
                db().receiveTransfer(guid, quantities, date), this,
                [this, done] {
                    if (!_shown()) {
                        done->finish();
                        return;
                    }
                    _snack(TT::saved.of(l()));
                    docStep(
                        _reload(), this, [done] { done->finish(); },
                        [done](std::exception_ptr) { done->finish(); });
                },
                [this, done](std::exception_ptr error) { _uncaught(error, done); });
        },
        [done](std::exception_ptr) { done->finish(); });
    return done->future();
}

QFuture<void> TransferPage::_returnRest()
{
    auto done = docDone();
    if (!_saved) {
        done->finish();
        return done->future();
    }
    const QString guid = _saved->guid;
    const QString question = TT::returnAsk.of(l()) + _storeNameOf(_saved->wid) + TT::question.of(l());
    docStep(
        confirm(control(), question), this,
        [this, done, guid](bool yes) {
            if (!yes || !_shown()) {
                done->finish();
                return;
            }
            docStep(
                db().returnTransferRest(guid, QDateTime::currentDateTime()), this,
                [this, done] {
                    if (!_shown()) {
                        done->finish();
                        return;
                    }
                    _snack(TT::saved.of(l()));
                    docStep(
                        _reload(), this, [done] { done->finish(); },
                        [done](std::exception_ptr) { done->finish(); });
                },
                [this, done](std::exception_ptr error) { _uncaught(error, done); });
        },
        [done](std::exception_ptr) { done->finish(); });
    return done->future();
}

QFuture<void> TransferPage::_reload()
{
    auto done = docDone();
    if (!_saved) {
        done->finish();
        return done->future();
    }
    const QString guid = _saved->guid;
    auto fail = [this, done](std::exception_ptr error) { _uncaught(error, done); };
    docStep(
        db().transferByGuid(guid), this,
        [this, done, guid, fail](const std::optional<db::Transfer>& transfer) {
            docStep(
                db().transferLines(guid), this,
                [this, done, transfer](const std::vector<db::TransferLineState>& states) {
                    if (transfer)
                        _saved = transfer;
                    _states = states;
                    if (_shown())
                        _render();
                    done->finish();
                },
                fail);
        },
        fail);
    return done->future();
}

// ---- Printing

std::optional<ReportTable> TransferPage::_table() const
{
    if (!_saved)
        return std::nullopt;
    return transferTable(l(), *_saved, _states, _storeMap);
}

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
    docStep(
        out, QCoreApplication::instance(), [pdf, done] { done->finish(); },
        [self = QPointer<TransferPage>(this), pdf, done](std::exception_ptr error) {
            if (self && error)
                self->failed(error);
            done->finish();
        });
    return done->future();
}

// ---- The widgets

void TransferPage::_build()
{
    const L& texts = l();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    std::vector<QToolButton*> actions;
    _bar = makeAppBar(_guid ? TT::title.of(texts) : TT::newTransfer.of(texts),
        QStringLiteral("transferAppBar"),
        { { 0xE8AD, TT::print.of(texts), QStringLiteral("transfer.print") },
            { 0xE872, TT::remove.of(texts), QStringLiteral("transfer.delete") } },
        &actions);
    _printAction = actions[0];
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
    _printAction->hide();
    _deleteAction->hide();
    column->addWidget(_bar);

    _loadingView = new QWidget;
    auto* loadingColumn = new QVBoxLayout(_loadingView);
    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("transfer.loading"));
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
    connect(note, &QLineEdit::textEdited, this, [this](const QString& text) { _note = text; });
    _formColumn->addWidget(note);

    if (editable) {
        auto* add = new QPushButton(quv::QuvSymbols::icon(0xE145, quv::C::accent()), TT::addItem.of(texts));
        add->setObjectName(QStringLiteral("transfer.add"));
        add->setProperty("quvKind", QStringLiteral("outlined"));
        add->setMinimumHeight(44);
        connect(add, &QPushButton::clicked, this, [this] { _add(); });
        _formColumn->addWidget(add);
        for (size_t i = 0; i < _lines.size(); ++i)
            _formColumn->addWidget(_editLine(i));
        _saveButton = new QPushButton(_twoStage && !_saved ? TT::send.of(texts) : TT::save.of(texts));
        _saveButton->setObjectName(QStringLiteral("transfer.save"));
        _saveButton->setProperty("quvKind", QStringLiteral("filled"));
        _saveButton->setMinimumHeight(48);
        _saveButton->setEnabled(!_busy && _stores.size() >= 2);
        connect(_saveButton, &QPushButton::clicked, this, [this] { _save(); });
        _formColumn->addWidget(_saveButton);
    } else {
        for (const db::TransferLineState& state : _states)
            _formColumn->addWidget(_savedLine(state));
    }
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
        for (const db::UnitOption& o : line.options)
            unit->addItem(o.name, o.index);
        unit->setCurrentIndex(std::max(0, unit->findData(line.unit.index)));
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
    _lineLabels.append(line);
    return card;
}

void TransferPage::_renderStock()
{
    if (!_editable())
        return;
    const L& texts = l();
    for (qsizetype i = 0; i < _lineLabels.size() && size_t(i) < _lines.size(); ++i) {
        const TransferLine& line = _lines[size_t(i)];
        const auto found = _stock.find(line.item.mat.mid);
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
