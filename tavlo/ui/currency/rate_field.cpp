/*
 * Keeps one rate as main-currency units per unit and shows it in a number field either as it
 * stands or as its reciprocal. Typing runs through the field's callback into _rate and on to the
 * caller. A rate from the caller and the flip button both go through _take, which writes the text
 * and the caption anew from _rate and _inverse.
 */
#include "tavlo/ui/currency/rate_field.h"

#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/l10n/money_texts.h"
#include "tavlo/services/money.h"
#include "tavlo/ui/controls/controls_look.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/currency/foreign_tag.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tavlo {

namespace {

constexpr char32_t flipGlyph = 0xE8D4;

} // namespace

RateField::RateField(const L* l, RateFieldOptions options, QWidget* parent)
    : QWidget(parent)
    , _l(l)
    , _options(std::move(options))
{
    NumFieldOptions numOptions;
    numOptions.allowNegative = false;
    numOptions.autofocus = _options.autofocus;
    numOptions.enabled = _options.enabled;
    if (_options.tinted)
        numOptions.fillColor = Foreign::soft();
    // An empty, zero or negative entry keeps the last good rate and tells the caller nothing,
    // which also keeps 1 / *v from dividing by zero. With _inverse set, a typed 4 is stored and
    // reported as 0.25.
    numOptions.onChanged = [this](std::optional<double> v) {
        if (!v || !(*v > 0))
            return;
        _rate = _inverse ? 1 / *v : *v;
        if (_options.onChanged)
            _options.onChanged(_rate);
    };
    if (_options.enabled) {
        _flip = new QToolButton;
        _flip->setObjectName(QStringLiteral("rate.flip"));
        _flip->setAutoRaise(true);
        _flip->setIcon(quv::QuvSymbols::icon(flipGlyph, look::ink()));
        _flip->setIconSize(QSize(20, 20));
        _flip->setToolTip(inLang(l, MoneyTexts::flipDirection));
        _flip->setFocusPolicy(Qt::NoFocus);
        numOptions.suffixIcon = _flip;
        connect(_flip, &QToolButton::clicked, this, &RateField::flip);
    }
    // The caption follows the direction, which is chosen below.
    _field = new NumField(l, QString(), std::move(numOptions), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_field);
    setFocusProxy(_field);
    _take(_options.rate, true);
}

QString RateField::text() const
{
    return _field->text();
}

void RateField::update(double rate, const QString& sym, const QString& mainSym)
{
    if (sym != _options.sym || mainSym != _options.mainSym) {
        _options.sym = sym;
        _options.mainSym = mainSym;
        _take(rate, true);
        return;
    }
    // A caller that hands back the rate just typed lands within the tolerance, so the text is not
    // rewritten under the cursor.
    if (std::abs(rate - _rate) > rateTolerance)
        _take(rate, false);
}

void RateField::flip()
{
    _inverse = !_inverse;
    // The new text is computed from _rate, not by inverting the number on show.
    _take(_rate, false);
}

void RateField::_take(double x, bool chooseDirection)
{
    _rate = x;
    // 0.25 is shown as 4 with the main currency first; 1 and above are shown as they are. Zero or
    // less is not inverse and gives an empty text below.
    if (chooseDirection)
        _inverse = x > 0 && x < 1;
    _field->setText(x > 0 ? Fmt::qty(_inverse ? 1 / x : x) : QString());
    _field->setLabel(_label());
}

QString RateField::_label() const
{
    const QString& first = _inverse ? _options.mainSym : _options.sym;
    const QString& second = _inverse ? _options.sym : _options.mainSym;
    return inLang(_l, MoneyTexts::rate) + QStringLiteral("  (1 ") + first + QStringLiteral(" = ? ") + second
        + u')';
}

} // namespace tavlo
