/*
 * Shows a hint above one button and opens the device check page when that button is clicked. The
 * constructor builds both without a text from the language; render fills that in. No state is kept
 * beyond the two widgets.
 */
#include "tavlo/ui/settings/hardware_check_section.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/routes/hardware_routes.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t hwCheckGlyph = 0xE8B8; // settings gear

} // namespace

HardwareCheckSection::HardwareCheckSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("hardwareCheck"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.hardwareCheck"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _hint = settingsHint(QStringLiteral("set.hwCheckHint"));
    column->addWidget(_hint);
    _open = settingsButton(QStringLiteral("openHwCheck"), QStringLiteral("tonal"), hwCheckGlyph);
    column->addWidget(_open, 0, Qt::AlignLeading);
    connect(_open, &QPushButton::clicked, this, [this] {
        // The level is asked for at the click, not captured when the section is built. Without a
        // frame the click does nothing.
        if (frame())
            pushDeviceCheck(frame()->frameWidget(), frame()->level());
    });
}

QVariant HardwareCheckSection::read(const Settings& settings) const
{
    // The language is all that render's output depends on.
    return settings.locale();
}

void HardwareCheckSection::render(const Settings&)
{
    const L& texts = l();
    _hint->setText(texts.hwCheckHint());
    _open->setText(texts.hwCheck());
}

} // namespace tavlo
