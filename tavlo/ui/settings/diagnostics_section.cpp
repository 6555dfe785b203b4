#include "tavlo/ui/settings/diagnostics_section.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {
constexpr char32_t exportLogGlyph = 0xE868; // bug_report
} // namespace

DiagnosticsSection::DiagnosticsSection(SettingsPage* page, QWidget* parent)
    : SettingsSection(QStringLiteral("diagnostics"), parent)
    , _page(page)
{
    setObjectName(QStringLiteral("section.diagnostics"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _hint = settingsHint(QStringLiteral("set.diagnosticsHint"));
    column->addWidget(_hint);
    _export = settingsButton(QStringLiteral("set.exportLog"), QStringLiteral("outlined"), exportLogGlyph);
    column->addWidget(_export, 0, Qt::AlignLeading);
    connect(_export, &QPushButton::clicked, this, [this] {
        if (_page)
            _page->_exportLog();
    });
}

QVariant DiagnosticsSection::read(const Settings& settings) const
{
    return QVariantList { settings.locale(), _page && _page->busy() };
}

void DiagnosticsSection::render(const Settings&)
{
    const L& texts = l();
    _hint->setText(texts.diagnosticsHint());
    _export->setText(texts.exportLog());
    _export->setEnabled(!(_page && _page->busy()));
}

} // namespace tavlo
