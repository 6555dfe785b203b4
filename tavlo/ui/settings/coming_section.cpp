#include "tavlo/ui/settings/coming_section.h"

#include "tavlo/app_scope.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/settings/settings_controls.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavlo {

ComingSection::ComingSection(const QString& key, QWidget* parent)
    : SettingsSection(key, parent)
{
    setObjectName(QStringLiteral("section.") + key);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _line = settingsHint(QStringLiteral("set.coming"));
    column->addWidget(_line);
}

QVariant ComingSection::read(const Settings& settings) const
{
    return settings.locale();
}

void ComingSection::render(const Settings&)
{
    _line->setText(SettingsTexts::coming.of(l()));
}

} // namespace tavlo
