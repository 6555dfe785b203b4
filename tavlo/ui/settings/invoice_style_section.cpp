/*
 * Lets the user pick one of two invoice styles and shows which one is stored. A click only writes
 * the setting; render sets the checks from the settings, so the stored value decides what is
 * shown.
 */
#include "tavlo/ui/settings/invoice_style_section.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

InvoiceStyleSection::InvoiceStyleSection(QWidget* parent)
    : SettingsSection(QStringLiteral("invoiceStyle"), parent)
{
    setObjectName(QStringLiteral("section.invoiceStyle"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _normal = settingsSegment(QStringLiteral("set.styleNormal"));
    _touch = settingsSegment(QStringLiteral("set.styleTouch"));
    column->addWidget(settingsSegments(_normal, _touch));
    connect(_normal, &QPushButton::clicked, this,
        [this] { store([](Settings& s) { s.setInvoiceStyle(QStringLiteral("normal")); }); });
    connect(_touch, &QPushButton::clicked, this,
        [this] { store([](Settings& s) { s.setInvoiceStyle(QStringLiteral("touch")); }); });
}

QVariant InvoiceStyleSection::read(const Settings& settings) const
{
    // Both values that render draws from: the language for the texts, the style for the checks.
    return QVariantList { settings.locale(), settings.invoiceStyle() };
}

void InvoiceStyleSection::render(const Settings& settings)
{
    const L& texts = l();
    _normal->setText(texts.styleNormal());
    _touch->setText(texts.styleTouch());
    // Exactly "touch" selects touch. Every other stored value, an empty one or "Touch" included,
    // checks normal, so one segment is always checked.
    const bool touch = settings.invoiceStyle() == QLatin1String("touch");
    _normal->setChecked(!touch);
    _touch->setChecked(touch);
}

} // namespace tavlo
