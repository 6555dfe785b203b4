/*
 * Shows the palette in use and two switches, and stores a switch when it is flipped. Two sources
 * can lead to a render: the settings notice that the base follows, and the palette's own signal,
 * which goes through reread. Both end in the same comparison of what read returns.
 */
#include "tavlo/ui/settings/theme_section.h"

#include "quv_ui/src/palette.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/settings/settings_tile.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/theme_page.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tavlo {

namespace {
constexpr char32_t themePaletteGlyph = 0xE40A;
} // namespace

ThemeSection::ThemeSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("theme"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.theme"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _tile = new SettingsTile(themePaletteGlyph, QString());
    _tile->setObjectName(QStringLiteral("set.theme"));
    column->addWidget(_tile);
    _today = settingsSwitch(QStringLiteral("set.showToday"));
    column->addWidget(_today);
    _rates = settingsSwitch(QStringLiteral("set.showRates"));
    column->addWidget(_rates);

    connect(_tile, &QAbstractButton::clicked, this, [this] {
        if (frame())
            ThemePage::open(frame()->frameWidget());
    });
    // toggled fires for setChecked as well as for a click, so render has to block it. The capture
    // by reference holds because store runs the change before it returns.
    connect(_today, &QCheckBox::toggled, this,
        [this](bool on) { store([&](Settings& s) { s.setShowToday(on); }); });
    connect(_rates, &QCheckBox::toggled, this,
        [this](bool on) { store([&](Settings& s) { s.setShowRates(on); }); });
    // The palette is the kit's; its change comes without a settings notice.
    connect(&quv::QuvTheme::changed(), &quv::QuvPaletteValue::valueChanged, this, &ThemeSection::reread);
}

QVariant ThemeSection::read(const Settings& settings) const
{
    // Without the palette name in this list a palette change would compare equal, and the tile
    // would keep the old subtitle.
    return QVariantList { settings.locale(), ThemePage::name(l(), quv::QuvTheme::p()), settings.showToday(),
        settings.showRates() };
}

void ThemeSection::render(const Settings& settings)
{
    const L& texts = l();
    _tile->setTitle(texts.theme());
    _tile->setSubtitle(ThemePage::name(texts, quv::QuvTheme::p()));
    // Without the blockers setChecked would emit toggled and write the value being shown back to
    // the settings. Each one lasts to the end of render.
    QSignalBlocker quietToday(_today);
    _today->setText(texts.showToday());
    _today->setChecked(settings.showToday());
    QSignalBlocker quietRates(_rates);
    _rates->setText(texts.showRates());
    _rates->setChecked(settings.showRates());
}

} // namespace tavlo
