/*
 * Places a hint above a single tile that leads to the maintenance page through openMaintenance.
 * The frame creates the tile and also answers whether it is locked, both under the key
 * "maintenance". render() sets the texts and the lock mark, while read() reports the locale and
 * the lock state they depend on.
 */
#include "tavlo/ui/settings/maintenance_section.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/routes/settings_routes.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/settings/settings_tile.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavlo {

namespace {
constexpr char32_t maintenanceGlyph = 0xE3F3; // healing
} // namespace

MaintenanceSection::MaintenanceSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("maintenance"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.maintenance"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _hint = settingsHint(QStringLiteral("set.mntSettingsHint"));
    column->addWidget(_hint);
    _tile = frame()->listTile(QStringLiteral("maintenance"), QStringLiteral("settings.maintenance"),
        maintenanceGlyph, QString(), openMaintenance);
    column->addWidget(_tile);
}

QVariant MaintenanceSection::read(const Settings& settings) const
{
    // The lock state comes from the frame rather than from the settings passed in. Without a frame
    // it counts as not locked, and render() applies the same rule.
    return QVariantList { settings.locale(), frame() && frame()->isLocked(QStringLiteral("maintenance")) };
}

void MaintenanceSection::render(const Settings&)
{
    const L& texts = l();
    _hint->setText(texts.mntSettingsHint());
    _tile->setTitle(texts.maintenance());
    _tile->setLocked(frame() && frame()->isLocked(QStringLiteral("maintenance")));
}

} // namespace tavlo
