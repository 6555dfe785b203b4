#pragma once

#include "tavlo/ui/settings_section.h"

class QLabel;

namespace tavlo {

class SettingsFrame;
class SettingsTile;

// Maintenance: the tile of the data check page, which locks as the tile key "maintenance".
class MaintenanceSection : public SettingsSection {
    Q_OBJECT
public:
    MaintenanceSection(SettingsFrame* frame, QWidget* parent = nullptr);

    SettingsTile* tile() const { return _tile; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QLabel* _hint;
    SettingsTile* _tile;
};

} // namespace tavlo
