#include "tavlo/ui/invoice/invoice_editor.h"

#include "tavlo/core/app_error.h"
#include "tavlo/core/discount.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/hw_watch.h"
#include "tavlo/devices/scale_live.h"
#include "tavlo/documents/doc_step.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/l10n/invoice_editor_texts.h"
#include "tavlo/services/money.h"
#include "tavlo/services/paid_info.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/store_defaults.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

InvoiceEditor::InvoiceEditor(InvoiceState& state, QWidget* screen)
    : QObject(screen)
    , output(InvoiceOutput::standard(screen))
    , _state(state)
    , _screen(screen)
    , _readOnly(ReadOnlyState::First::Deleted, EditorTexts::deletedReadOnly, EditorTexts::partlyOpened)
{
}

InvoiceEditor::~InvoiceEditor()
{
    dispose();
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
    if (_shown())
        ContextX::snack(_screen, text);
}

void InvoiceEditor::_failed(std::exception_ptr error, const std::optional<QString>& prefix)
{
    if (_shown() && error)
        ContextX::snackError(_screen, error, prefix);
}

std::function<void(std::exception_ptr)> InvoiceEditor::_failThenFinish(std::shared_ptr<QPromise<void>> done)
{
    return [this, done](std::exception_ptr error) {
        _failed(error);
        done->finish();
    };
}

// ---- Opening

void InvoiceEditor::didChangeDependencies()
{
    if (_state.started || !_shown())
        return;
    _state.started = true;
    _load();
    Settings& settings = _settings();
    if (settings.scaleMode() == QLatin1String("device")) {
        _state.scaleHeld = true;
        ScaleLive::instance().acquire(ScaleDeviceConfig::fromSettings(settings));
    }
    if (_state._saleSide()) {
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
    auto done = docDone();
    _loadLists(done);
    return done->future();
}

void InvoiceEditor::_loadFailed(std::exception_ptr error, std::shared_ptr<QPromise<void>> done)
{
    if (_shown()) {
        _failed(error ? error : std::make_exception_ptr(AppError(QStringLiteral("the invoice did not load"))),
            _text(EditorTexts::openFailed));
        // What a stored invoice lacks now would be lost by a save: it stays for viewing only.
        if (_state.guid)
            _readOnly.setPartlyLoaded(true);
        _state.loading = false;
        emit changed();
    }
    done->finish();
}

void InvoiceEditor::_loadLists(std::shared_ptr<QPromise<void>> done)
{
    auto fail = [this, done](std::exception_ptr error) { _loadFailed(error, done); };
    docStep(
        ContextX::db(_screen).currencies(), this,
        [this, done, fail](std::vector<db::Currency> currencies) {
            if (!_shown())
                return done->finish();
            _state.currencies = std::move(currencies);
            // The stored invoice's store is offered even when it is deleted or a transit store.
            auto withStores = [this, done, fail](std::optional<qint64> storeOf) {
                docStep(
                    ContextX::db(_screen).storesWith(storeOf), this,
                    [this, done, fail](std::vector<db::Store> stores) {
                        if (!_shown())
                            return done->finish();
                        _state.stores = std::move(stores);
                        docStep(
                            _defaults(), this, [this, done] { _loadDocument(done); }, fail);
                    },
                    fail);
            };
            if (!_state.guid)
                return withStores(std::nullopt);
            docStep(
                ContextX::db(_screen).invoiceByGuid(*_state.guid), this,
                [withStores](std::optional<db::InvoiceHead> stored) {
                    withStores(stored ? stored->wid : std::nullopt);
                },
                fail);
        },
        fail);
}

void InvoiceEditor::_loadDocument(std::shared_ptr<QPromise<void>> done)
{
    if (!_shown())
        return done->finish();
    auto fail = [this, done](std::exception_ptr error) { _loadFailed(error, done); };
    _state.ticketId = _state.heldId;
    auto theDocument = [this, done, fail] {
        if (!_state.guid && _state.heldId) {
            if (!loadTicket) {
                _doneLoading();
                return done->finish();
            }
            docStep(
                loadTicket(*_state.heldId), this,
                [this, done] {
                    _doneLoading();
                    done->finish();
                },
                fail);
            return;
        }
        if (!_state.guid) {
            _doneLoading();
            return done->finish();
        }
        docStep(
            ContextX::db(_screen).invoiceByGuid(*_state.guid), this,
            [this, done](std::optional<db::InvoiceHead> stored) {
                if (!_shown())
                    return done->finish();
                if (!stored) {
                    _doneLoading();
                    return done->finish();
                }
                _loadBack(*stored, done);
            },
            fail);
    };
    if (!_state._saleSide())
        return theDocument();
    docStep(
        ContextX::db(_screen).deliveryMethods(), this,
        [this, theDocument](std::vector<db::PayMethod> methods) {
            _state.deliveryMethods = std::move(methods);
            theDocument();
        },
        fail);
}

void InvoiceEditor::_loadBack(const db::InvoiceHead& stored, std::shared_ptr<QPromise<void>> done)
{
    auto fail = [this, done](std::exception_ptr error) { _loadFailed(error, done); };
    _state.head = stored;
    _state.date = stored.iDate;
    _state.howBill = int(stored.howBill);
    _state.retGuid = stored.retGuid;
    _state.noteCtl = stored.iDoc;
    _state.payId = stored.payId;
    _state.deliveryId = stored.deliveryId;
    _state.deliveryFeeCtl = stored.totDelivery != 0 ? Fmt::qty(stored.totDelivery) : QString();
    _readOnly.setDeleted(stored.isDelete == 1);

    auto theRest = [this, stored, done, fail] {
        auto withCurrency = [this, stored, done, fail](std::optional<db::Currency> currency) {
            if (!_shown())
                return done->finish();
            if (!currency)
                currency = _state._mainCur();
            _state._setCurrency(currency, stored.rate);
            // A stored document's currency counts as chosen: a party change never replaces it.
            _state.curManual = true;
            const std::optional<PaidInfo> paid = PaidInfo::decode(stored.paidJson);
            if (paid)
                _state._resetPaid(paid->parts, paid->changeCid);
            else
                _state._resetPaid();
            if (stored.disPct) {
                _state.invDisPct = true;
                _state.invDisCtl = Discount::percentText(*stored.disPct);
            } else if (stored.dis != 0) {
                _state.invDisPct = false;
                _state.invDisCtl = Fmt::qty(stored.dis);
            }
            if (!stored.csId)
                return _loadBackLines(stored, done);
            docStep(
                ContextX::db(_screen).partyById(*stored.csId), this,
                [this, stored, done](std::optional<db::Party> party) {
                    _state.party = std::move(party);
                    _loadBackLines(stored, done);
                },
                fail);
        };
        if (stored.cid < 1)
            return withCurrency(std::nullopt);
        docStep(ContextX::db(_screen).currencyById(stored.cid), this, withCurrency, fail);
    };
    if (stored.wid) {
        _state.wid = stored.wid;
        return theRest();
    }
    docStep(
        ContextX::db(_screen).mainStoreId(), this,
        [this, theRest](qint64 main) {
            _state.wid = main;
            theRest();
        },
        fail);
}

void InvoiceEditor::_loadBackLines(const db::InvoiceHead& stored, std::shared_ptr<QPromise<void>> done)
{
    auto fail = [this, done](std::exception_ptr error) { _loadFailed(error, done); };
    auto finishLoad = [this, done] {
        if (!_shown())
            return done->finish();
        _doneLoading();
        if (_readOnly.deleted())
            _snack(_text(EditorTexts::deletedReadOnly));
        done->finish();
    };
    docStep(
        ContextX::db(_screen).linesOf(stored.guid), this,
        [this, fail, finishLoad](std::vector<db::MatMove> moves) {
            _state.lines.clear();
            _loadBackLine(
                std::make_shared<const std::vector<db::MatMove>>(std::move(moves)), 0, finishLoad, fail);
        },
        fail);
}

void InvoiceEditor::_loadBackLine(std::shared_ptr<const std::vector<db::MatMove>> rows, size_t i,
    std::function<void()> finish, std::function<void(std::exception_ptr)> fail)
{
    if (!_shown())
        return;
    if (i >= rows->size())
        return finish();
    const db::MatMove move = (*rows)[i];
    docStep(
        ContextX::db(_screen).itemById(move.mid), this,
        [this, rows, i, finish, fail, move](std::optional<db::ItemView> item) {
            // A line whose item is gone is dropped.
            if (!item)
                return _loadBackLine(rows, i + 1, finish, fail);
            docStep(
                _unitsOf(*item), this,
                [this, rows, i, finish, fail, move, item = *item](std::vector<db::UnitOption> units) {
                    const double cu = move.cu > 0 ? move.cu : 1;
                    QString unitName;
                    const auto same = std::find_if(units.begin(), units.end(),
                        [&](const db::UnitOption& u) { return u.index == move.unit; });
                    if (same != units.end())
                        unitName = same->name;
                    else if (!units.empty())
                        unitName = units.front().name;
                    // Quantities and prices are stored per base unit.
                    _state.lines.emplace_back(item, int(move.unit), cu, move.uid, unitName, move.quant / cu,
                        move.price * cu, move.taxRateLn, move.dis, move.disPct, move.lnGuid,
                        db::XAnswer::listFrom(move.xCenter));
                    _loadBackLine(rows, i + 1, finish, fail);
                },
                fail);
        },
        fail);
}

QFuture<std::vector<db::UnitOption>> InvoiceEditor::_unitsOf(const db::ItemView& item)
{
    return docCachedRead(_state.unitCache, item.mat.mid, this,
        [this, item] { return ContextX::db(_screen).unitOptions(item); });
}

QFuture<void> InvoiceEditor::_defaults()
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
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

    auto done = docDone();
    // The caller decides how a failure is shown.
    auto fail = [done](std::exception_ptr error) {
        if (error)
            done->setException(error);
        done->finish();
    };
    db::AppDatabase& database = ContextX::db(_screen);
    docStep(
        Money::defaultFor(database, settings, _state.iType), this,
        [this, done, fail](std::optional<db::Currency> currency) {
            _state._setCurrency(std::move(currency));
            _state.curManual = false;
            _state.netInCid.reset();
            _state._resetPaid();
            docStep(
                ContextX::db(_screen).defaultPayMethod(), this,
                [this, done, fail](std::optional<db::PayMethod> method) {
                    _state.payId = method ? method->natId : 0;
                    if (!_shown())
                        return done->finish();
                    docStep(
                        defaultStoreFor(ContextX::db(_screen), _settings(), _state.iType), this,
                        [this, done](qint64 store) {
                            _state.wid = store;
                            emit changed();
                            done->finish();
                        },
                        fail);
                },
                fail);
        },
        fail);
    return done->future();
}

void InvoiceEditor::_doneLoading()
{
    if (!_shown())
        return;
    _state.loading = false;
    emit changed();
    _loadStoreStock();
    if (!_state.head) {
        QTimer::singleShot(0, this, [this] {
            if (_shown())
                emit codeFocusRequested();
        });
    }
}

QFuture<void> InvoiceEditor::_loadStoreStock()
{
    if (!_shown() || _state.stores.size() < 2)
        return QtFuture::makeReadyFuture();
    auto done = docDone();
    auto fail = _failThenFinish(done);
    docStep(
        ContextX::db(_screen).mainStoreId(), this,
        [this, done, fail](qint64 main) {
            const qint64 store = _state.wid.value_or(main);
            if (_state.storeStock && _state.storeStockWid == store)
                return done->finish();
            docStep(
                ContextX::db(_screen).stockLevelsIn(store), this,
                [this, done, main, store](QMap<qint64, double> levels) {
                    // A reading for a store that is no longer the document's is dropped.
                    if (_shown() && _state.wid.value_or(main) == store) {
                        _state.storeStock = std::move(levels);
                        _state.storeStockWid = store;
                        emit changed();
                    }
                    done->finish();
                },
                fail);
        },
        fail);
    return done->future();
}

// ---- Header

void InvoiceEditor::_setParty(const std::optional<db::Party>& party)
{
    if (!_shown())
        return;
    _state.party = party;
    emit changed();
    if (!party || party->cid <= 0 || (_state.cur && party->cid == _state.cur->cid))
        return;
    const std::optional<db::Currency> theirs = _state._curById(party->cid);
    if (!theirs)
        return;
    if (_state.curManual) {
        _snack(_text(EditorTexts::currencyKept, { _state.docSymbol() }));
        return;
    }
    _changeCurrency(theirs, false);
}

void InvoiceEditor::_changeCurrency(const std::optional<db::Currency>& currency, bool manual)
{
    const double oldRate = _state.rate;
    if (manual)
        _state.curManual = true;
    const qint64 oldCid = _state.cur ? _state.cur->cid : 0;
    const qint64 newCid = currency ? currency->cid : 0;
    for (PaidRow& row : _state.paidRows) {
        if (row.cid == oldCid && row.amtCtl.trimmed().isEmpty())
            row.cid = newCid;
    }
    _state._setCurrency(currency);
    const double newRate = _state.rate;
    auto convert = [&](double amount) { return round2(amount * oldRate / newRate); };
    for (InvoiceLine& line : _state.lines) {
        line.price = convert(line.price);
        line.disAmt = convert(line.disAmt);
    }
    auto convertText = [&](QString& text) {
        const std::optional<double> value = Fmt::parse(text);
        if (value && *value != 0)
            text = Fmt::qty(convert(*value));
    };
    if (!_state.invDisPct)
        convertText(_state.invDisCtl);
    convertText(_state.deliveryFeeCtl);
    emit changed();
}

void InvoiceEditor::_rateTyped(double value)
{
    if (!(value > 0))
        return;
    _state.rate = value;
    _state.rateByHand = true;
    emit changed();
}

void InvoiceEditor::_setInvDisMode(bool isPercent)
{
    if (isPercent == _state.invDisPct)
        return;
    _state.invDisCtl
        = Discount::flip(_state.invDisCtl, isPercent, round2(_state._matTotal() + _state._taxTotal()));
    _state.invDisPct = isPercent;
    emit changed();
}

QFuture<void> InvoiceEditor::_pickReturnLink()
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    const int linkedType = _state.iType == 23 ? 22 : 20;
    auto done = docDone();
    auto fail = _failThenFinish(done);
    const std::optional<qint64> partyId
        = _state.party ? std::optional<qint64>(_state.party->mid) : std::nullopt;
    docStep(
        ContextX::db(_screen).invoicesForParty(partyId, linkedType), this,
        [this, done, fail](std::vector<db::DocSummary> candidates) {
            const ControlContext ctx = _control();
            if (!ctx.shown() || !ctx.host)
                return done->finish();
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
                button->setAutoDefault(false);
                QObject::connect(
                    button, &QPushButton::clicked, dialog, [dialog, result] { dialog->done(result); });
                column->addWidget(button);
            };
            option(1, _text(EditorTexts::none));
            QStringList guids;
            for (const db::DocSummary& doc : candidates) {
                option(int(guids.size()) + 2,
                    QString::number(doc.number) + QStringLiteral("  ·  ") + Fmt::date(doc.date)
                        + QStringLiteral("  ·  ") + Fmt::money(doc.total));
                guids.append(doc.guid);
            }
            docStep(
                runDialog<int>(
                    *ctx.host, dialog, [](int code) { return code; }, 0),
                this,
                [this, guids, done, fail](int result) {
                    if (result <= 0 || !_shown())
                        return done->finish();
                    const QString guid = result == 1 ? QString() : guids.value(result - 2);
                    auto apply = [this, guid, done](std::optional<db::InvoiceHead> linked) {
                        if (!_shown())
                            return done->finish();
                        const std::optional<qint64> returnStore
                            = returnStoreFor(_settings(), _state.iType, _state.stores);
                        _state.retGuid = guid.isEmpty() ? std::nullopt : std::optional<QString>(guid);
                        if (!returnStore && linked && linked->wid) {
                            const qint64 w = *linked->wid;
                            const bool offered = std::any_of(_state.stores.begin(), _state.stores.end(),
                                [w](const db::Store& s) { return s.wid == w; });
                            if (offered)
                                _state.wid = w;
                        }
                        emit changed();
                        docStep(
                            _loadStoreStock(), this, [done] { done->finish(); },
                            [done](std::exception_ptr) { done->finish(); });
                    };
                    if (guid.isEmpty())
                        return apply(std::nullopt);
                    docStep(ContextX::db(_screen).invoiceByGuid(guid), this, apply, fail);
                },
                fail);
        },
        fail);
    return done->future();
}

} // namespace tavlo
