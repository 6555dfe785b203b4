/*
 * Connects the line model to a real screen: its hooks fetch the database, settings and texts
 * through the access scope, and turn dialogs, pickers and sheets into futures the model can wait
 * on. The item pickers read from a source made for one pick, and their answers are cut down to
 * item ids. Weighing, the item card and the tile sheet go through the replaceable `openers`, while
 * the pickers and the question about a new item are called directly. `_screen` is a guarded
 * pointer that turns null when the widget is destroyed.
 */
#include "tavlo/ui/invoice/invoice_lines.h"

#include "tavlo/documents/flow_futures.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/l10n/invoice_texts.h"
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
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tavlo {

namespace {

// The pickers' answer handed on as a future; a failed pick travels as its error, and a picker that
// ended without an answer ends the step without one.
template <typename T, typename Answer, typename Take>
QFuture<T> pickerAnswer(QFuture<Answer> answer, std::shared_ptr<void> keep, Take take)
{
    // The source answers the pick while it is open, so it lives until the picker has answered.
    return mapAnswer(std::move(answer), QCoreApplication::instance(),
        [keep, take](const Answer& picked) -> T { return take(picked); });
}

} // namespace

InvoiceLines::InvoiceLines(InvoiceState& state, QWidget* screen)
    : InvoiceLinesModel(state, screen)
    , _screen(screen)
{
}

ControlContext InvoiceLines::_control() const
{
    return ContextX::control(_screen);
}

db::AppDatabase& InvoiceLines::_db() const
{
    return ContextX::db(_screen);
}

const Settings& InvoiceLines::_settings() const
{
    return ContextX::settings(_screen);
}

const L& InvoiceLines::_texts() const
{
    return ContextX::l(_screen);
}

void InvoiceLines::_snack(const QString& text)
{
    ContextX::snack(_screen, text);
}

void InvoiceLines::_failed(std::exception_ptr error)
{
    // An error can arrive after a wait, when the screen may already be gone; it is then dropped
    // without a message.
    if (_shown())
        ContextX::snackError(_screen, error);
}

QFuture<std::optional<std::pair<double, double>>> InvoiceLines::_weigh(
    const db::ItemView& item, const QString& symbol, const QString& unitName, double price, double rate)
{
    return openers.weightFor(_control(), item, symbol, unitName, price, rate);
}

QFuture<CodePick> InvoiceLines::_pickForCode(const QString& code)
{
    // Shared rather than local: the picker takes the source by reference, and this function
    // returns before the user has answered.
    auto source = std::make_shared<AppItemSource>(&ContextX::db(_screen));
    return pickerAnswer<CodePick>(
        itemForCode(_control(), *source, code), source, [](const CodeChoice& choice) {
            // `mid` keeps its default when the choice carries no item, and `cancelled` travels
            // beside it, so the caller can tell a cancelled pick from one without an item.
            CodePick pick;
            pick.cancelled = choice.cancelled;
            if (choice.item)
                pick.mid = choice.item->mid;
            return pick;
        });
}

QFuture<std::optional<qint64>> InvoiceLines::_pickItem()
{
    auto source = std::make_shared<AppItemSource>(&ContextX::db(_screen));
    return pickerAnswer<std::optional<qint64>>(
        pickItem(_control(), *source, ContextX::settings(_screen).currency(), _state.wid), source,
        [](const std::optional<ItemEntry>& entry) {
            // An entry whose `mid` is 7 answers 7; a picker closed without a choice answers an
            // empty optional.
            return entry ? std::optional<qint64>(entry->mid) : std::nullopt;
        });
}

// Answers true only when the dialog ends as accepted, which the create button does. Cancel and
// Escape end it as rejected, and without a shown screen or a host the answer is false with no
// dialog made.
QFuture<bool> InvoiceLines::_askCreateItem(const QString& code)
{
    const ControlContext ctx = _control();
    if (!ctx.shown() || !ctx.host)
        return QtFuture::makeReadyFuture(false);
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
    // Push buttons in a dialog take Enter when they have the focus, unless this is switched off;
    // Enter then goes to the default button, which is the create button below.
    cancel->setAutoDefault(false);
    QPushButton* create
        = buttons->addButton(inLang(l, InvoiceTexts::createItem), QDialogButtonBox::AcceptRole);
    create->setObjectName(QStringLiteral("createItemButton"));
    create->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    return runDialog<bool>(
        *ctx.host, dialog, [](int result) { return result == QDialog::Accepted; }, false);
}

QFuture<std::optional<db::ItemView>> InvoiceLines::_openItemCard(const QString& code)
{
    return openers.itemCard(_control(), code);
}

QFuture<void> InvoiceLines::_openTileSheet(std::function<double(const db::ItemView&)> qtyOf,
    std::function<QFuture<void>(const db::ItemView&)> add, std::function<double(const db::ItemView&)> priceOf,
    std::function<std::optional<double>(const db::ItemView&)> stockOf, std::function<QString()> title,
    bool takesOut)
{
    return openers.tileSheet(_control(), std::move(qtyOf), std::move(add), std::move(priceOf),
        std::move(stockOf), std::move(title), takesOut);
}

QString InvoiceLines::stockLine(const L& l, const db::ItemView& item, bool inBaseUnit, double quantity) const
{
    QString unit;
    if (!inBaseUnit) {
        const auto it = _state.unitCache.find(item.mat.mid);
        // The units are taken from what the state has cached, without a read: if the item is not
        // in the cache, or its list is empty, an empty unit name is passed on. The first cached
        // entry counts as the base unit.
        if (it != _state.unitCache.end() && !it->second.empty())
            unit = it->second.front().name;
    }
    return stockText(&l, quantity, item.mat.scaleItem == 1, item.digits(), unit);
}

} // namespace tavlo
