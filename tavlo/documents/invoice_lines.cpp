/*
 * Adds lines to an open invoice from tile taps, codes and searches. An action builds a flow
 * guarded by the model, and the steps call one another through futures from startSettled, which
 * finish even when the inner flow failed; a failure is therefore shown once, by the flow in which
 * it happened. A code is tried as a weighing label, then as an item code, then offered as a new
 * item. These paths meet in _addItem, which reads the units, changes the lines of the shared state
 * and emits `changed`.
 */
#include "tavlo/documents/invoice_lines.h"

#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/documents/flow_futures.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/l10n/invoice_texts.h"
#include "tavlo/services/scale.h"
#include "tavlo/services/settings.h"

#include <QPointer>
#include <QPromise>

#include <memory>

namespace tavlo {

InvoiceLinesModel::InvoiceLinesModel(InvoiceState& state, QObject* parent)
    : QObject(parent)
    , _state(state)
{
}

// The model is the guard, so steps that capture `this` do not run once it is gone.
Flow InvoiceLinesModel::_lineFlow()
{
    return Flow(this, [this](std::exception_ptr error) { _failed(error); });
}

// ---- Adding

QFuture<void> InvoiceLinesModel::_addItem(
    const db::ItemView& item, std::optional<double> price, std::optional<double> qty)
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    // A repeat of a counted item raises its first base-unit line; a line in another unit stays.
    if (item.mat.scaleItem != 1 && !qty) {
        // Two taps on the same counted item give one line with quantity 2. That line keeps its
        // price, even when a `price` was passed in.
        for (InvoiceLine& line : _state.lines) {
            if (line.item.mat.mid == item.mat.mid && line.unitNo == 1) {
                line.qty += 1;
                emit changed();
                return QtFuture::makeReadyFuture();
            }
        }
    }
    // Set in the second step and read again in the last one, whose own input is only the weighing
    // answer.
    auto base = std::make_shared<db::UnitOption>();
    return startSettled(
        _lineFlow()
            .then([this, item] { return unitsOf(item); })
            .then([this, item, price, qty, base](const std::vector<db::UnitOption>& units) {
                // Stop ends the flow quietly: no line is added and no error is shown.
                if (units.empty())
                    throw Flow::Stop();
                *base = units.front();
                const double unitPrice = price ? *price : _state.priceFor(item, *base);
                // A counted item, or a weighed one whose quantity is already known from a label,
                // is appended at once, and Finish skips the weighing step below. Only a weighed
                // item without a quantity goes on to _weigh.
                if (item.mat.scaleItem != 1 || qty) {
                    _appendLine(item, *base, qty.value_or(1), unitPrice);
                    throw Flow::Finish();
                }
                return _weigh(item, _state.docSymbol(), base->name, unitPrice, _state.rate);
            })
            .then([this, item, base](const std::optional<std::pair<double, double>>& weighed) {
                // The price comes from the answer of _weigh and not from unitPrice, which was only
                // what the weighing started from. A cancelled weighing adds nothing.
                if (weighed)
                    _appendLine(item, *base, weighed->first, weighed->second);
            }));
}

void InvoiceLinesModel::_appendLine(
    const db::ItemView& item, const db::UnitOption& base, double qty, double price)
{
    // Discount, guid and answers start at their defaults. The tax rate is fixed in the line at
    // this moment, from rateFor.
    _state.lines.emplace_back(
        item, base.index, base.factor, base.uid, base.name, qty, price, _state.rateFor(item));
    emit changed();
}

QFuture<void> InvoiceLinesModel::tapTile(const db::ItemView& item)
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    // However the adding ended, the field is emptied and takes the next scan.
    return startSettled(_lineFlow().then([this, item] { return _addItem(item); }).finally([this] {
        // `changed` is emitted only when there was text to clear; the focus request below goes out
        // either way.
        if (!_state.codeCtl.isEmpty()) {
            _state.codeCtl.clear();
            emit changed();
        }
        emit codeFocusRequested();
    }));
}

QFuture<void> InvoiceLinesModel::submitCode()
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    // Copied before the field is cleared, because the flow works with the text after that.
    const QString text = _state.codeCtl.trimmed();
    _state.codeCtl.clear();
    // In tile mode the field is the tile filter, which follows the emptied field.
    if (_state.tiles())
        emit changed();
    if (text.isEmpty())
        return QtFuture::makeReadyFuture();
    // The future of _addByCode finishes after a failure or a dismissed choice too, so the focus
    // returns to the field in those cases as well.
    return startSettled(_lineFlow().then([this, text] { return _addByCode(text); }).then([this] {
        emit codeFocusRequested();
    }));
}

QFuture<void> InvoiceLinesModel::_addByCode(const QString& code)
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    // onlyIf ends the flow when the label step answered true, so a text handled as a label is not
    // looked up as an item code afterwards.
    return startSettled(_lineFlow()
                            .then([this, code] { return _addByLabel(code); })
                            .onlyIf([](bool handled) { return !handled; })
                            .then([this, code] { return _pickForCode(code); })
                            .then([this, code](const CodePick& choice) {
                                // Dismissing the choice ends here. Only a code that names no item
                                // leads on to the question about creating one.
                                if (choice.cancelled)
                                    throw Flow::Stop();
                                if (choice.mid)
                                    return _addFound(_db().catalogue().itemById(*choice.mid));
                                return _offerNewItem(code);
                            }));
}

// Takes a future so that a lookup by id and the item card share one path: a failure of either is
// reported by this flow, and an empty answer adds nothing.
QFuture<void> InvoiceLinesModel::_addFound(const QFuture<std::optional<db::ItemView>>& found)
{
    return startSettled(
        _lineFlow().then([found] { return found; }).then([this](const std::optional<db::ItemView>& item) {
            if (!item)
                throw Flow::Stop();
            return _addItem(*item);
        }));
}

QFuture<void> InvoiceLinesModel::_offerNewItem(const QString& code)
{
    // The card opens only after a yes, and the item saved there goes through _addFound, so it also
    // lands on the invoice.
    return startSettled(_lineFlow().ask([this, code] { return _askCreateItem(code); }).then([this, code] {
        return _addFound(_openItemCard(code));
    }));
}

// The caller needs an answer and not just an end, so this method keeps its own promise instead of
// using startSettled; the closing step fills it however the flow ended.
QFuture<bool> InvoiceLinesModel::_addByLabel(const QString& text)
{
    if (!_shown())
        return QtFuture::makeReadyFuture(false);
    const Settings& settings = _settings();
    // Decoded at each call, so a change of the settings applies to the next scan.
    const std::vector<ScalePattern> patterns = settings.scaleLabels()
        ? ScalePattern::decodeList(settings.scalePatterns())
        : std::vector<ScalePattern>();
    const std::optional<ScaleScan> scan = ScaleBarcode::tryParse(patterns, text);
    if (!scan)
        return QtFuture::makeReadyFuture(false);
    // Only a label whose item is missing is no label: a read that failed is reported, and the text
    // is not tried as an item code after that.
    auto handled = std::make_shared<bool>(true);
    // Holds the item for the step after the unit read, which receives only the units.
    auto found = std::make_shared<db::ItemView>();
    auto done = std::make_shared<QPromise<bool>>();
    done->start();
    _lineFlow()
        .then([this, scan = *scan] { return ScaleBarcode::findItem(_db(), scan); })
        .then([this, handled, found](const std::optional<db::ItemView>& item) {
            if (!item) {
                *handled = false;
                throw Flow::Stop();
            }
            *found = *item;
            return unitsOf(*item);
        })
        .then([this, scan = *scan, found](const std::vector<db::UnitOption>& units) {
            // `handled` stays true here: the label did name an item, although without a unit no
            // line can be made.
            if (units.empty())
                throw Flow::Stop();
            const db::ItemView& item = *found;
            const double unitPrice = _state.priceFor(item, units.front());
            // A total-price label holds the pack's price in the main currency; the unit price is in
            // the document currency.
            ScaleScan inDocument = scan;
            // At a rate of 2500 a label value of 5000 becomes 2, which can then be compared with
            // unitPrice. Only the copy is changed, and only for this mode.
            if (inDocument.mode == 2 && _state.rate > 0)
                inDocument.value = inDocument.value / _state.rate;
            const auto [quantity, price] = ScaleBarcode::quantityFor(inDocument, item.digits(), unitPrice);
            // Written as a negation so that NaN is turned away along with zero and negative
            // quantities.
            if (!(quantity > 0)) {
                _snack(InvoiceTexts::labelNoWeight.of(_texts()));
                throw Flow::Stop();
            }
            // Passing a quantity makes _addItem skip both the merging with an existing line and
            // the weighing, so each scanned label gets a line of its own.
            return _addItem(item, price, quantity);
        })
        .finally([handled, done] {
            // The result has to be added before finish, since a finished promise accepts no more
            // results.
            done->addResult(*handled);
            done->finish();
        })
        .start();
    return done->future();
}

QFuture<void> InvoiceLinesModel::search()
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    if (_state.tiles() && !_state.wide()) {
        const QString symbol = _state.docSymbol();
        // The sheet may call these functions after the step has returned, so each one checks the
        // pointer and gives a neutral answer once the model is gone.
        QPointer<InvoiceLinesModel> self(this);
        return startSettled(_lineFlow().then([this, self, symbol] {
            return _openTileSheet(
                [self](const db::ItemView& item) { return self ? self->_state.inInvoice(item) : 0.0; },
                [self](const db::ItemView& item) {
                    return self ? self->_addItem(item) : QtFuture::makeReadyFuture();
                },
                [self](const db::ItemView& item) { return self ? self->_state.tilePrice(item) : 0.0; },
                [self](const db::ItemView& item) {
                    return self ? self->_state.stockOf(item) : std::optional<double>();
                },
                [self, symbol] { return self ? self->sheetTitle(symbol) : QString(); },
                _state.takesOutStock());
        }));
    }
    return startSettled(
        _lineFlow().then([this] { return _pickItem(); }).then([this](const std::optional<qint64>& mid) {
            if (!mid)
                throw Flow::Stop();
            return _addFound(_db().catalogue().itemById(*mid));
        }));
}

QString InvoiceLinesModel::sheetTitle(const QString& symbol) const
{
    if (!_shown())
        return {};
    return InvoiceTexts::linesNet.of(
        _texts(), { QString::number(_state.lines.size()), Fmt::money(_state.total()), symbol });
}

// ---- Caches

QFuture<std::vector<db::UnitOption>> InvoiceLinesModel::unitsOf(const db::ItemView& item)
{
    // The cache belongs to the state, which outlives the model, so the reference that cachedRead
    // keeps until the read answers stays valid. Later calls for the same item id get a ready
    // future.
    return cachedRead(
        _state.unitCache, item.mat.mid, this, [this, item] { return _db().catalogue().unitOptions(item); });
}

QFuture<std::vector<db::XCenterDef>> InvoiceLinesModel::xdefs(const db::ItemView& item)
{
    return cachedRead(_state.xdefCache, item.mat.mid, this,
        [this, item] { return _db().catalogue().xCentersFor(item.mat); });
}

} // namespace tavlo
