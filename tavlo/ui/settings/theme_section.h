#pragma once

#include "tavlo/ui/settings_section.h"

class QCheckBox;

namespace tavlo {

class SettingsFrame;
class SettingsTile;

// Appearance: the tile to the palette page (its subtitle the palette in use) and the two switches
// of home's today and rates cards.
class ThemeSection : public SettingsSection {
    Q_OBJECT
public:
    ThemeSection(SettingsFrame* frame, QWidget* parent = nullptr);

    SettingsTile* themeTile() const { return _tile; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    SettingsTile* _tile;
    QCheckBox* _today;
    QCheckBox* _rates;
};

} // namespace tavlo
