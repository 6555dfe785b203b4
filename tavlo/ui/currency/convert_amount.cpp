/*
 * Converts an amount from another currency into a document's currency through a modal dialog, and
 * puts the result into a text input from a button. `convertAmount` builds the list of source
 * currencies, opens the dialog and gives a future that holds the value or none. The dialog's
 * callbacks share one `ConvertState`, so the currency picked last decides the label, the rate line
 * and the final value alike. `ConvertButton::press` runs that future in a flow and writes the
 * value to its input before it tells the caller.
 */
#include "tavlo/ui/currency/convert_amount.h"

#include "quv_ui/src/symbols.h"
#include "quv_ui/src/type.h"
#include "tavlo/core/flow.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/l10n/money_texts.h"
#include "tavlo/services/money.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/controls_look.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tavlo {

namespace {

constexpr char32_t convertGlyph = 0xEB70;

// A list rate of 0 or less counts as 1.
double usableListRate(const db::Currency& c)
{
    // The result must be positive: `convertRateLine` divides by it, and `convertedAmount` would
    // turn every amount into 0 with a zero source rate.
    return c.price > 0 ? c.price : 1;
}

// Goes through the main currency: `sourceRate` takes the amount there and `rate` takes it into the
// document's currency. For example 100 at a source rate of 0.5 is 50 in the main currency, and at
// a document rate of 2 that gives 25. With a `rate` of 0 or less the amount is only rounded, which
// also avoids dividing by zero.
double convertedAmount(double amount, double sourceRate, double rate)
{
    return rate > 0 ? round2(amount * sourceRate / rate) : round2(amount);
}

// Held by shared pointer, because the dialog's callbacks run after `convertAmount` has returned.
// Once the dialog is built only `source` changes. `src()` does no range check, so `sources` must
// not be empty and `source` must stay below its size.
struct ConvertState {
    std::vector<db::Currency> sources;
    size_t source = 0;
    QString mainSym;
    QString docSym;
    double rate = 1;

    const db::Currency& src() const { return sources[source]; }
    QString srcSym() const { return Money::symbol(src(), mainSym); }
};

// Writes the rate in the direction where the number is at least 1, so that small fractions are not
// shown. With a source rate of 0.5 and a document rate of 2, q is 0.25, so the line reads "1
// document unit = 4 source units"; with the rates swapped, q is 4 and the source unit comes first.
QString convertRateLine(const ConvertState& s)
{
    const double srcRate = usableListRate(s.src());
    // A document rate of 0 or less gives 1, the same one-to-one reading that `convertedAmount`
    // applies.
    const double q = s.rate > 0 ? srcRate / s.rate : 1;
    if (q >= 1)
        return QStringLiteral("1 ") + s.srcSym() + QStringLiteral(" = ") + Fmt::qty(q) + u' ' + s.docSym;
    return QStringLiteral("1 ") + s.docSym + QStringLiteral(" = ") + Fmt::qty(s.rate / srcRate) + u' '
        + s.srcSym();
}

} // namespace

QFuture<std::optional<double>> convertAmount(QWidget* context, const std::vector<db::Currency>& currencies,
    const std::optional<db::Currency>& cur, double rate)
{
    auto state = std::make_shared<ConvertState>();
    for (const db::Currency& c : currencies) {
        // Leaves out the document's own currency, since converting into itself would change
        // nothing.
        if (!cur || c.cid != cur->cid)
            state->sources.push_back(c);
    }
    AppScope* scope = context ? AppScope::find(context) : nullptr;
    // Answers none at once, without a dialog. The code below relies on this check: it reads
    // `sources[source]` and dereferences the scope and its host.
    if (state->sources.empty() || !scope || !scope->host())
        return QtFuture::makeReadyFuture(std::optional<double>());
    // Preselects the main currency when it is among the sources; otherwise `source` stays 0, the
    // first one.
    for (size_t i = 0; i < state->sources.size(); ++i) {
        if (state->sources[i].isMain == 1) {
            state->source = i;
            break;
        }
    }
    const L& l = scope->l();
    state->mainSym = scope->settings().currency();
    state->docSym = Money::symbol(cur, state->mainSym);
    state->rate = rate;

    auto* dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("convertDialog"));
    dialog->setWindowTitle(MoneyTexts::convertTitle.of(l));
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(dialog->windowTitle(), dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    quv::T::semi(20).applyTo(heading);
    column->addWidget(heading);

    auto* fromLabel = new QLabel(MoneyTexts::fromCurrency.of(l), dialog);
    column->addWidget(fromLabel);
    auto* from = new QComboBox(dialog);
    from->setObjectName(QStringLiteral("convert.from"));
    from->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fromLabel->setBuddy(from);
    // The entries go in in the order of `sources`, so a combo index is also an index into that
    // vector. The change handler depends on this.
    for (const db::Currency& c : state->sources)
        from->addItem(c.aNa, c.cid);
    from->setCurrentIndex(int(state->source));
    column->addWidget(from);

    NumFieldOptions amountOptions;
    amountOptions.autofocus = true;
    amountOptions.suffix = state->srcSym();
    auto* amount = new NumField(&l, MoneyTexts::amount.of(l), amountOptions, dialog);
    amount->setObjectName(QStringLiteral("convert.amount"));
    column->addWidget(amount);

    auto* result = new QLabel(dialog);
    result->setObjectName(QStringLiteral("convert.result"));
    quv::T::bold(18).applyTo(result);
    column->addWidget(result);
    auto* rateLine = new QLabel(dialog);
    rateLine->setObjectName(QStringLiteral("convert.rate"));
    rateLine->setLayoutDirection(Qt::LeftToRight);
    rateLine->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    quv::T::reg(look::sub(), 12).applyTo(rateLine);
    column->addWidget(rateLine);

    // Recomputes both labels from the shared state and the input. An input without a value counts
    // as 0 here, so the result line still shows an amount, while accepting the dialog like that
    // gives none.
    auto refresh = [state, amount, result, rateLine] {
        const double typed = amount->value().value_or(0);
        const double value = convertedAmount(typed, usableListRate(state->src()), state->rate);
        result->setText(QStringLiteral("= ") + Fmt::money(value) + u' ' + state->docSym);
        // The rate reads left to right in both languages.
        rateLine->setText(ltrIsolate(convertRateLine(*state)));
    };
    // Connected after the list is filled and preselected, so building the combo does not run it.
    // `dialog` is the context object, which ends the connection together with the widgets that the
    // lambda points to.
    QObject::connect(from, &QComboBox::currentIndexChanged, dialog, [state, amount, refresh](int index) {
        if (index < 0 || size_t(index) >= state->sources.size())
            return;
        // The source must change before the suffix and the labels are updated, as both read it
        // through `src()`.
        state->source = size_t(index);
        amount->setSuffix(state->srcSym());
        refresh();
    });
    QObject::connect(amount->input(), &QLineEdit::textChanged, dialog, refresh);
    // Neither signal has fired yet, so the labels get their first text here.
    refresh();

    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(MoneyTexts::cancel.of(l), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Push buttons in a dialog are auto-default, and a focused one would take Enter. Turning it
    // off leaves Enter to OK.
    cancel->setAutoDefault(false);
    cancel->setProperty("quvKind", QStringLiteral("text"));
    QPushButton* ok = buttons->addButton(MoneyTexts::ok.of(l), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    ok->setProperty("quvKind", QStringLiteral("filled"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);

    return runDialog<std::optional<double>>(
        *scope->host(), dialog,
        [state, amount](int code) -> std::optional<double> {
            if (code != QDialog::Accepted)
                return std::nullopt;
            const std::optional<double> typed = amount->value();
            // Nothing typed and 0 both end as none, so the caller's input is not overwritten with
            // a zero.
            if (!typed || *typed == 0)
                return std::nullopt;
            // Uses the same function and state as the result label, so the value given is the one
            // shown.
            return convertedAmount(*typed, usableListRate(state->src()), state->rate);
        },
        std::nullopt);
}

// Converting needs a currency besides the document's own, so a shorter list gets no button.
// Callers have to expect null.
ConvertButton* ConvertButton::maybe(QLineEdit* controller, std::vector<db::Currency> currencies,
    std::optional<db::Currency> cur, double rate, std::function<void()> onConverted, QWidget* parent)
{
    if (currencies.size() < 2)
        return nullptr;
    return new ConvertButton(
        controller, std::move(currencies), std::move(cur), rate, std::move(onConverted), parent);
}

// The currencies, the document's currency and the rate are kept as they were at construction. A
// document whose rate or currency changes needs a new button.
ConvertButton::ConvertButton(QLineEdit* controller, std::vector<db::Currency> currencies,
    std::optional<db::Currency> cur, double rate, std::function<void()> onConverted, QWidget* parent)
    : QToolButton(parent)
    , _controller(controller)
    , _currencies(std::move(currencies))
    , _cur(std::move(cur))
    , _rate(rate)
    , _onConverted(std::move(onConverted))
{
    setObjectName(QStringLiteral("convertButton"));
    setAutoRaise(true);
    setIcon(quv::QuvSymbols::icon(convertGlyph, look::ink()));
    setIconSize(QSize(20, 20));
    // A click leaves the keyboard focus where it was, and Tab skips the button.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, &ConvertButton::press);
    takeTexts();
}

void ConvertButton::showEvent(QShowEvent* event)
{
    QToolButton::showEvent(event);
    // Repeated at each show, because the scope found from this widget can differ from the one at
    // construction, when it may not have been placed in its screen yet.
    takeTexts();
}

void ConvertButton::takeTexts()
{
    AppScope* scope = AppScope::find(this);
    setToolTip(inLang(scope ? &scope->l() : nullptr, MoneyTexts::convertTitle));
}

void ConvertButton::press()
{
    // A failed conversion is the application's uncaught error: it leaves this slot for its route.
    Flow(this, [](std::exception_ptr error) { std::rethrow_exception(error); })
        .then([this] { return convertAmount(this, _currencies, _cur, _rate); })
        .then([this](const std::optional<double>& value) {
            // None leaves the input as it is. `_controller` is a guarded pointer, so it reads as
            // null if the input was destroyed while the dialog was open.
            if (!value || !_controller)
                return;
            // The text is set before the callback, so `_onConverted` can read the new amount from
            // the input.
            _controller->setText(Fmt::qty(*value));
            if (_onConverted)
                _onConverted();
        })
        .start();
}

} // namespace tavlo
