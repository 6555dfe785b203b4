/*
 * Builds the tax block and keeps it in step with the stored settings. The two switches go both
 * ways: a click stores the value and render shows what is stored. The rate fields are filled once,
 * at construction, from the texts the frame keeps; after that each edit updates those texts and
 * stores the number, while render sets only their labels.
 */
#include "tavlo/ui/settings/tax_section.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_field_texts.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tavlo {

TaxSection::TaxSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("tax"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.tax"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _enabled = settingsSwitch(QStringLiteral("taxEnabled"));
    column->addWidget(_enabled);
    // clicked comes from the user and not from setChecked, so render can set the switch without
    // storing it again.
    connect(_enabled, &QCheckBox::clicked, this,
        [this](bool on) { store([on](Settings& s) { s.setTaxEnabled(on); }); });

    _rates = new QWidget;
    _rates->setObjectName(QStringLiteral("set.taxRates"));
    auto* ratesColumn = new QVBoxLayout(_rates);
    ratesColumn->setContentsMargins(0, 0, 0, 0);
    ratesColumn->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The section may have no parent yet, so the texts are looked up from the frame's widget;
    // without a frame the fields get a null pointer.
    const L* texts = frame() ? &ContextX::l(frame()->frameWidget()) : nullptr;
    _sale = new NumField(texts, QString());
    _sale->setObjectName(QStringLiteral("set.saleTaxRate"));
    _buy = new NumField(texts, QString());
    _buy->setObjectName(QStringLiteral("set.purchaseTaxRate"));
    row->addWidget(_sale, 1);
    row->addWidget(_buy, 1);
    ratesColumn->addLayout(row);
    _include = settingsSwitch(QStringLiteral("pricesIncludeTax"));
    ratesColumn->addWidget(_include);
    column->addWidget(_rates);
    // Hidden until the first render knows whether tax is on; an explicit hide survives the showing
    // of the parent.
    _rates->hide();
    if (frame()) {
        _sale->setText(frame()->fieldTexts().saleTax());
        _buy->setText(frame()->fieldTexts().buyTax());
    }
    connect(_sale->input(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (frame())
            frame()->fieldTexts().setSaleTax(text);
        // Text with no number in it stores 0: "abc" stays in the frame's texts as typed while the
        // rate becomes 0.
        const double rate = SettingsFieldTexts::numberOr(text, 0);
        store([rate](Settings& s) { s.setSaleTaxRate(rate); });
    });
    connect(_buy->input(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (frame())
            frame()->fieldTexts().setBuyTax(text);
        const double rate = SettingsFieldTexts::numberOr(text, 0);
        store([rate](Settings& s) { s.setPurchaseTaxRate(rate); });
    });
    connect(_include, &QCheckBox::clicked, this,
        [this](bool on) { store([on](Settings& s) { s.setPricesIncludeTax(on); }); });
}

QVariant TaxSection::read(const Settings& settings) const
{
    // The rates are not listed, so typing one, say 5 and then 15, gives an equal list and no
    // render.
    return QVariantList { settings.locale(), settings.taxEnabled(), settings.pricesIncludeTax() };
}

void TaxSection::render(const Settings& settings)
{
    const L& texts = l();
    _enabled->setText(texts.taxEnabled());
    _enabled->setChecked(settings.taxEnabled());
    _rates->setVisible(settings.taxEnabled());
    _sale->setLabel(texts.saleTaxRate());
    _buy->setLabel(texts.purchaseTaxRate());
    _include->setText(texts.pricesIncludeTax());
    _include->setChecked(settings.pricesIncludeTax());
}

} // namespace tavlo
