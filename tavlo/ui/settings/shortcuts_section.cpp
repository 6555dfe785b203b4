/*
 * Shows the keyboard shortcuts as a line of text taken from the translations. Nothing here is
 * stored, and the text depends only on the language, so read returns just the locale and render
 * fetches the text again.
 */
#include "tavlo/ui/settings/shortcuts_section.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/settings/settings_controls.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavlo {

ShortcutsSection::ShortcutsSection(QWidget* parent)
    : SettingsSection(QStringLiteral("shortcuts"), parent)
{
    setObjectName(QStringLiteral("section.shortcuts"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _line = settingsHint(QStringLiteral("set.shortcutsHint"));
    // Key names read left to right in Arabic too.
    _line->setLayoutDirection(Qt::LeftToRight);
    _line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Lets the user select the line with the mouse and copy it.
    _line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(_line);
}

QVariant ShortcutsSection::read(const Settings& settings) const
{
    return settings.locale();
}

void ShortcutsSection::render(const Settings&)
{
    _line->setText(l().shortcutsHint());
}

} // namespace tavlo
