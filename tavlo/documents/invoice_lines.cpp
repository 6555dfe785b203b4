#include "tavlo/documents/invoice_lines.h"

#include "tavlo/documents/doc_step.h"

#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/l10n/invoice_texts.h"
#include "tavlo/services/scale.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/app_item_source.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/pickers.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <type_traits>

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

InvoiceLines::InvoiceLines(InvoiceState& state, QWidget* screen)
    : QObject(screen)
    , _state(state)
    , _screen(screen)
{
}

ControlContext InvoiceLines::_control() const
{
    return ContextX::control(_screen);
}

void InvoiceLines::_failed(std::exception_ptr error)
{
    if (_shown())
        ContextX::snackError(_screen, error);
}

std::function<void(std::exception_ptr)> InvoiceLines::_failThenFinish(std::shared_ptr<QPromise<void>> done)
{
    return [this, done](std::exception_ptr error) {
        if (error)
            _failed(error);
        done->finish();
    };
}

// ---- Adding

QFuture<void> InvoiceLines::_addItem(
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
                    openers.weightFor(
                        _control(), item, _state.docSymbol(), base.name, unitPrice, _state.rate),
                    this,
                    [this, item, base, done](std::optional<Weighed> weighed) {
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

void InvoiceLines::_appendLine(const db::ItemView& item, const db::UnitOption& base, double qty, double price)
{
    _state.lines.emplace_back(
        item, base.index, base.factor, base.uid, base.name, qty, price, _state._rateFor(item));
    emit changed();
}

QFuture<void> InvoiceLines::_tapTile(const db::ItemView& item)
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

QFuture<void> InvoiceLines::_submitCode()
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

QFuture<void> InvoiceLines::_addByCode(const QString& code)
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
            // The source answers the pick among several items while it is open.
            auto source = std::make_shared<AppItemSource>(&ContextX::db(_screen));
            QPointer<InvoiceLines> self(this);
            whenFinished(itemForCode(_control(), *source, code), QCoreApplication::instance(),
                [self, source, code, done, fail](QFuture<CodeChoice> answer) mutable {
                    if (!self)
                        return;
                    CodeChoice choice;
                    try {
                        choice = answer.result();
                    } catch (...) {
                        fail(std::current_exception());
                        return;
                    }
                    if (choice.cancelled) {
                        done->finish();
                    } else if (choice.item) {
                        docStep(
                            self->_addFound(ContextX::db(self->_screen).itemById(choice.item->mid)),
                            self.data(), [done] { done->finish(); }, fail);
                    } else {
                        self->_offerNewItem(code, done);
                    }
                });
        },
        fail);
    return done->future();
}

QFuture<void> InvoiceLines::_addFound(const QFuture<std::optional<db::ItemView>>& found)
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

void InvoiceLines::_offerNewItem(const QString& code, const std::shared_ptr<QPromise<void>>& done)
{
    const ControlContext ctx = _control();
    if (!ctx.shown() || !ctx.host) {
        done->finish();
        return;
    }
    const L* l = ctx.l;
    auto* dialog = new QDialog(_screen);
    dialog->setObjectName(QStringLiteral("noItemDialog"));
    auto* column = new QVBoxLayout(dialog);
    auto* text = new QLabel(inLang(l, InvoiceTexts::noItemWithBarcode) + u'\n' + code, dialog);
    text->setObjectName(QStringLiteral("noItemText"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(inLang(l, InvoiceTexts::cancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFlat(true);
    cancel->setAutoDefault(false);
    QPushButton* create
        = buttons->addButton(inLang(l, InvoiceTexts::createItem), QDialogButtonBox::AcceptRole);
    create->setObjectName(QStringLiteral("createItemButton"));
    create->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);

    auto fail = _failThenFinish(done);
    docStep(
        runDialog<bool>(
            *ctx.host, dialog, [](int result) { return result == QDialog::Accepted; }, false),
        this,
        [this, code, done, fail](bool create) {
            if (!create) {
                done->finish();
                return;
            }
            docStep(
                openers.itemCard(_control(), code), this,
                [this, done, fail](std::optional<db::ItemView> item) {
                    if (!item) {
                        done->finish();
                        return;
                    }
                    docStep(
                        _addItem(*item), this, [done] { done->finish(); }, fail);
                },
                fail);
        },
        fail);
}

QFuture<bool> InvoiceLines::_addByLabel(const QString& text)
{
    if (!_shown())
        return finishedLineFuture(false);
    const Settings& settings = ContextX::settings(_screen);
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
        ScaleBarcode::findItem(ContextX::db(_screen), *scan), this,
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
                    ContextX::snack(_screen, inLang(&ContextX::l(_screen), InvoiceTexts::labelNoWeight));
                    answer(true);
                },
                fail);
        },
        fail);
    return done->future();
}

QFuture<void> InvoiceLines::_search()
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    auto done = docDone();
    auto fail = _failThenFinish(done);
    QPointer<InvoiceLines> self(this);
    if (_state._tiles() && !_state._wide()) {
        const QString symbol = _state.docSymbol();
        docStep(
            openers.tileSheet(
                _control(),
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
    auto source = std::make_shared<AppItemSource>(&ContextX::db(_screen));
    whenFinished(pickItem(_control(), *source, ContextX::settings(_screen).currency(), _state.wid),
        QCoreApplication::instance(),
        [self, source, done, fail](QFuture<std::optional<ItemEntry>> answer) mutable {
            if (!self)
                return;
            std::optional<ItemEntry> entry;
            try {
                entry = answer.result();
            } catch (...) {
                fail(std::current_exception());
                return;
            }
            if (!entry) {
                done->finish();
                return;
            }
            docStep(
                self->_addFound(ContextX::db(self->_screen).itemById(entry->mid)), self.data(),
                [done] { done->finish(); }, fail);
        });
    return done->future();
}

QString InvoiceLines::sheetTitle(const QString& symbol) const
{
    if (!_shown())
        return {};
    return InvoiceTexts::linesNet.of(
        ContextX::l(_screen), { QString::number(_state.lines.size()), Fmt::money(_state._total()), symbol });
}

// ---- Caches

QFuture<std::vector<db::UnitOption>> InvoiceLines::_units(const db::ItemView& item)
{
    return docCachedRead(_state.unitCache, item.mat.mid, this,
        [this, item] { return ContextX::db(_screen).unitOptions(item); });
}

QFuture<std::vector<db::XCenterDef>> InvoiceLines::_xdefs(const db::ItemView& item)
{
    return docCachedRead(_state.xdefCache, item.mat.mid, this,
        [this, item] { return ContextX::db(_screen).xCentersFor(item.mat); });
}

// ---- Stock text

QString InvoiceLines::_stockLine(const L& l, const db::ItemView& item, bool inBaseUnit, double quantity) const
{
    QString unit;
    if (!inBaseUnit) {
        const auto it = _state.unitCache.find(item.mat.mid);
        if (it != _state.unitCache.end() && !it->second.empty())
            unit = it->second.front().name;
    }
    return stockText(&l, quantity, item.mat.scaleItem == 1, item.digits(), unit);
}

} // namespace tavlo
