#include "tavlo/documents/invoice_lines.h"

#include "tavlo/documents/doc_step.h"

#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/l10n/invoice_texts.h"
#include "tavlo/services/scale.h"
#include "tavlo/services/settings.h"

#include <QPointer>
#include <QPromise>

#include <memory>

namespace tavlo {

namespace {

template <typename T> std::shared_ptr<QPromise<T>> startedLinePromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

template <typename T> QFuture<T> finishedLineFuture(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

} // namespace

InvoiceLinesModel::InvoiceLinesModel(InvoiceState& state, QObject* parent)
    : QObject(parent)
    , _state(state)
{
}

std::function<void(std::exception_ptr)> InvoiceLinesModel::_failThenFinish(
    std::shared_ptr<QPromise<void>> done)
{
    return [this, done](std::exception_ptr error) {
        if (error)
            _failed(error);
        done->finish();
    };
}

// ---- Adding

QFuture<void> InvoiceLinesModel::_addItem(
    const db::ItemView& item, std::optional<double> price, std::optional<double> qty)
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    // A repeat of a counted item raises its first base-unit line; a line in another unit stays.
    if (item.mat.scaleItem != 1 && !qty) {
        for (InvoiceLine& line : _state.lines) {
            if (line.item.mat.mid == item.mat.mid && line.unitNo == 1) {
                line.qty += 1;
                emit changed();
                return QtFuture::makeReadyFuture();
            }
        }
    }
    auto done = docDone();
    auto fail = _failThenFinish(done);
    docStep(
        _units(item), this,
        [this, item, price, qty, done, fail](std::vector<db::UnitOption> units) {
            if (units.empty()) {
                done->finish();
                return;
            }
            const db::UnitOption base = units.front();
            const double unitPrice = price ? *price : _state._priceFor(item, base);
            if (item.mat.scaleItem == 1 && !qty) {
                docStep(
                    _weigh(item, _state.docSymbol(), base.name, unitPrice, _state.rate), this,
                    [this, item, base, done](std::optional<std::pair<double, double>> weighed) {
                        if (weighed)
                            _appendLine(item, base, weighed->first, weighed->second);
                        done->finish();
                    },
                    fail);
                return;
            }
            _appendLine(item, base, qty.value_or(1), unitPrice);
            done->finish();
        },
        fail);
    return done->future();
}

void InvoiceLinesModel::_appendLine(
    const db::ItemView& item, const db::UnitOption& base, double qty, double price)
{
    _state.lines.emplace_back(
        item, base.index, base.factor, base.uid, base.name, qty, price, _state._rateFor(item));
    emit changed();
}

QFuture<void> InvoiceLinesModel::_tapTile(const db::ItemView& item)
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    auto done = docDone();
    auto after = [this, done] {
        if (!_state.codeCtl.isEmpty()) {
            _state.codeCtl.clear();
            emit changed();
        }
        emit codeFocusRequested();
        done->finish();
    };
    docStep(_addItem(item), this, after, [after](std::exception_ptr) { after(); });
    return done->future();
}

QFuture<void> InvoiceLinesModel::_submitCode()
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    const QString text = _state.codeCtl.trimmed();
    _state.codeCtl.clear();
    // In tile mode the field is the tile filter, which follows the emptied field.
    if (_state._tiles())
        emit changed();
    if (text.isEmpty())
        return QtFuture::makeReadyFuture();
    auto done = docDone();
    docStep(
        _addByCode(text), this,
        [this, done] {
            emit codeFocusRequested();
            done->finish();
        },
        [done](std::exception_ptr) { done->finish(); });
    return done->future();
}

QFuture<void> InvoiceLinesModel::_addByCode(const QString& code)
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    auto done = docDone();
    auto fail = _failThenFinish(done);
    docStep(
        _addByLabel(code), this,
        [this, code, done, fail](bool handled) {
            if (handled) {
                done->finish();
                return;
            }
            docStep(
                _pickForCode(code), this,
                [this, code, done, fail](CodePick choice) {
                    if (choice.cancelled) {
                        done->finish();
                    } else if (choice.mid) {
                        docStep(
                            _addFound(_db().itemById(*choice.mid)), this, [done] { done->finish(); }, fail);
                    } else {
                        _offerNewItem(code, done);
                    }
                },
                fail);
        },
        fail);
    return done->future();
}

QFuture<void> InvoiceLinesModel::_addFound(const QFuture<std::optional<db::ItemView>>& found)
{
    auto done = docDone();
    auto fail = _failThenFinish(done);
    docStep(
        found, this,
        [this, done, fail](std::optional<db::ItemView> item) {
            if (!item) {
                done->finish();
                return;
            }
            docStep(
                _addItem(*item), this, [done] { done->finish(); }, fail);
        },
        fail);
    return done->future();
}

void InvoiceLinesModel::_offerNewItem(const QString& code, const std::shared_ptr<QPromise<void>>& done)
{
    auto fail = _failThenFinish(done);
    docStep(
        _askCreateItem(code), this,
        [this, code, done, fail](bool create) {
            if (!create) {
                done->finish();
                return;
            }
            docStep(
                _addFound(_openItemCard(code)), this, [done] { done->finish(); }, fail);
        },
        fail);
}

QFuture<bool> InvoiceLinesModel::_addByLabel(const QString& text)
{
    if (!_shown())
        return finishedLineFuture(false);
    const Settings& settings = _settings();
    const std::vector<ScalePattern> patterns = settings.scaleLabels()
        ? ScalePattern::decodeList(settings.scalePatterns())
        : std::vector<ScalePattern>();
    const std::optional<ScaleScan> scan = ScaleBarcode::tryParse(patterns, text);
    if (!scan)
        return finishedLineFuture(false);
    auto done = startedLinePromise<bool>();
    auto answer = [done](bool handled) {
        done->addResult(handled);
        done->finish();
    };
    // A read that failed is reported; the text is not tried as an item code after that.
    auto fail = [this, answer](std::exception_ptr error) {
        if (error)
            _failed(error);
        answer(true);
    };
    docStep(
        ScaleBarcode::findItem(_db(), *scan), this,
        [this, scan = *scan, answer, fail](std::optional<db::ItemView> item) {
            if (!item) {
                answer(false);
                return;
            }
            docStep(
                _units(*item), this,
                [this, scan, item = *item, answer, fail](std::vector<db::UnitOption> units) {
                    if (units.empty()) {
                        answer(true);
                        return;
                    }
                    const double unitPrice = _state._priceFor(item, units.front());
                    // A total-price label holds the pack's price in the main currency; the unit
                    // price is in the document currency.
                    ScaleScan inDocument = scan;
                    if (inDocument.mode == 2 && _state.rate > 0)
                        inDocument.value = inDocument.value / _state.rate;
                    const auto [quantity, price]
                        = ScaleBarcode::quantityFor(inDocument, item.digits(), unitPrice);
                    if (quantity > 0) {
                        docStep(
                            _addItem(item, price, quantity), this, [answer] { answer(true); }, fail);
                        return;
                    }
                    _snack(InvoiceTexts::labelNoWeight.of(_texts()));
                    answer(true);
                },
                fail);
        },
        fail);
    return done->future();
}

QFuture<void> InvoiceLinesModel::_search()
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    auto done = docDone();
    auto fail = _failThenFinish(done);
    if (_state._tiles() && !_state._wide()) {
        const QString symbol = _state.docSymbol();
        QPointer<InvoiceLinesModel> self(this);
        docStep(
            _openTileSheet(
                [self](const db::ItemView& item) { return self ? self->_state._inInvoice(item) : 0.0; },
                [self](const db::ItemView& item) {
                    return self ? self->_addItem(item) : QtFuture::makeReadyFuture();
                },
                [self](const db::ItemView& item) { return self ? self->_state._tilePrice(item) : 0.0; },
                [self](const db::ItemView& item) {
                    return self ? self->_state._stockOf(item) : std::optional<double>();
                },
                [self, symbol] { return self ? self->sheetTitle(symbol) : QString(); }, _state._takesOut()),
            this, [done] { done->finish(); }, fail);
        return done->future();
    }
    docStep(
        _pickItem(), this,
        [this, done, fail](std::optional<qint64> mid) {
            if (!mid) {
                done->finish();
                return;
            }
            docStep(
                _addFound(_db().itemById(*mid)), this, [done] { done->finish(); }, fail);
        },
        fail);
    return done->future();
}

QString InvoiceLinesModel::sheetTitle(const QString& symbol) const
{
    if (!_shown())
        return {};
    return InvoiceTexts::linesNet.of(
        _texts(), { QString::number(_state.lines.size()), Fmt::money(_state._total()), symbol });
}

// ---- Caches

QFuture<std::vector<db::UnitOption>> InvoiceLinesModel::_units(const db::ItemView& item)
{
    return docCachedRead(
        _state.unitCache, item.mat.mid, this, [this, item] { return _db().unitOptions(item); });
}

QFuture<std::vector<db::XCenterDef>> InvoiceLinesModel::_xdefs(const db::ItemView& item)
{
    return docCachedRead(
        _state.xdefCache, item.mat.mid, this, [this, item] { return _db().xCentersFor(item.mat); });
}

} // namespace tavlo
