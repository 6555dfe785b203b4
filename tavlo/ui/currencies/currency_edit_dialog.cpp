/*
 * Builds the form for one currency, new or existing, and reports what was typed and which button
 * closed it. It saves nothing and checks nothing: answer returns the raw texts, and the currencies
 * page trims, parses and stores them. The name, symbol and rate inputs are linked, so the rate
 * input is relabelled while the others are edited. Buttons go through _close, which records the
 * action before the dialog ends.
 */
#include "tavlo/ui/currencies/currency_edit_dialog.h"

#include "quv_ui/src/palette.h"
#include "tavlo/l10n/currency_texts.h"
#include "tavlo/ui/controls/edit_dialog_parts.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/currency/rate_field.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

// A new currency starts with rate 0, meaning none entered; if it stays so, the page saves it as 1.
CurrencyEditDialog::CurrencyEditDialog(
    const L& l, const std::optional<db::Currency>& currency, const QString& mainSym, QWidget* parent)
    : QDialog(parent)
    , _l(l)
    , _isMain(currency && currency->isMain == 1)
    , _mainSym(mainSym)
    , _rate(currency ? currency->price : 0)
{
    const QString title = currency
        ? currency->aNa
        : CurrencyTexts::add.of(l) + QStringLiteral(" - ") + CurrencyTexts::currency.of(l);
    QVBoxLayout* column = startEditDialog(this, QStringLiteral("currencyDialog"), l.isEnglish(), title);

    _aNa = addDialogField(column, QStringLiteral("currency.aNa"), CurrencyTexts::name.of(l),
        currency ? currency->aNa : QString());
    _eNa = addDialogField(column, QStringLiteral("currency.eNa"), CurrencyTexts::englishName.of(l),
        currency ? currency->eNa : QString());
    _code = addDialogField(column, QStringLiteral("currency.code"), CurrencyTexts::symbol.of(l),
        currency ? currency->code : QString());
    if (!currency)
        _aNa->setFocus();

    RateFieldOptions rate;
    // The main currency shows a fixed rate of 1, whatever price is stored, and the input is
    // disabled below.
    rate.rate = _isMain ? 1 : _rate;
    // Reads the name and symbol fields, so these must have been created by now.
    rate.sym = _rateSymbol();
    rate.mainSym = mainSym;
    rate.onChanged = [this](double value) { _rate = value; };
    rate.autofocus = false;
    rate.enabled = !_isMain;
    rate.tinted = false;
    _rateField = new RateField(&l, rate);
    _rateField->setObjectName(QStringLiteral("currency.rate"));
    column->addWidget(_rateField);
    // The rate input names the currency as it is being typed.
    const auto follow = [this] { _rateField->update(_isMain ? 1 : _rate, _rateSymbol(), _mainSym); };
    // Connected after the rate input exists, since `follow` uses it. It passes the current _rate
    // back in, so retyping the name or symbol does not lose a rate already entered.
    connect(_aNa, &QLineEdit::textChanged, this, follow);
    connect(_code, &QLineEdit::textChanged, this, follow);

    _decimals = new NumField(&l, CurrencyTexts::decimals.of(l));
    _decimals->setObjectName(QStringLiteral("currency.decimals"));
    // A new currency is offered 2 decimals, the same value the page falls back to for unreadable
    // input.
    _decimals->setText(QString::number(currency ? currency->subCnt : 2));
    column->addWidget(_decimals);

    auto* buttons = new QDialogButtonBox;
    // A new currency has nothing to delete or promote, and the main one can be neither deleted nor
    // made main again, so both get just cancel and save.
    if (currency && !_isMain) {
        QPushButton* remove = addDialogButton(buttons, QStringLiteral("currency.delete"),
            CurrencyTexts::remove.of(l), QDialogButtonBox::DestructiveRole, QStringLiteral("text"));
        remove->setStyleSheet(QStringLiteral("color: %1;").arg(quv::C::danger().name()));
        connect(remove, &QPushButton::clicked, this, [this] { _close(CurrencyEdit::Action::remove); });
        QPushButton* main = addDialogButton(buttons, QStringLiteral("currency.setMain"),
            CurrencyTexts::setMain.of(l), QDialogButtonBox::ActionRole, QStringLiteral("text"));
        connect(main, &QPushButton::clicked, this, [this] { _close(CurrencyEdit::Action::setMain); });
    }
    QPushButton* cancel = addDialogButton(buttons, QStringLiteral("cancelButton"),
        CurrencyTexts::cancel.of(l), QDialogButtonBox::RejectRole, QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, [this] { _close(CurrencyEdit::Action::cancel); });
    QPushButton* save = addDialogButton(buttons, QStringLiteral("currency.save"), CurrencyTexts::save.of(l),
        QDialogButtonBox::AcceptRole, QStringLiteral("filled"));
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] { _close(CurrencyEdit::Action::save); });
    column->addWidget(buttons);
}

// Picks the first text that is not blank: the symbol, then the name, then the general word for a
// currency. A symbol of spaces with the name "Dinar" gives "Dinar".
QString CurrencyEditDialog::_rateSymbol() const
{
    const QString code = _code ? _code->text().trimmed() : QString();
    if (!code.isEmpty())
        return code;
    const QString name = _aNa ? _aNa->text().trimmed() : QString();
    if (!name.isEmpty())
        return name;
    return CurrencyTexts::currency.of(_l);
}

void CurrencyEditDialog::_close(CurrencyEdit::Action action)
{
    // Stored before done(), because the page reads action() as soon as the dialog reports that it
    // has closed.
    _action = action;
    // Cancel and every other way out that is not a button yield nothing.
    done(action == CurrencyEdit::Action::cancel ? QDialog::Rejected : QDialog::Accepted);
}

// Takes the action as an argument and the rest from the form as it stands. The rate is the last
// value reported by the rate input, while the decimals remain text for the page to parse.
CurrencyEdit CurrencyEditDialog::answer(CurrencyEdit::Action action) const
{
    CurrencyEdit edit;
    edit.action = action;
    edit.aNa = _aNa->text();
    edit.eNa = _eNa->text();
    edit.code = _code->text();
    edit.rate = _rate;
    edit.decimals = _decimals->text();
    return edit;
}

} // namespace tavlo
