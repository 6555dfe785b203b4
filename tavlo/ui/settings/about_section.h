#pragma once

#include "tavlo/ui/settings_section.h"

namespace tavlo {

class SettingsTile;

// About: the brand mark, the product and its version; a tap opens the about page.
class AboutSection : public SettingsSection {
    Q_OBJECT
public:
    explicit AboutSection(QWidget* parent = nullptr);

    SettingsTile* tile() const { return _tile; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    SettingsTile* _tile;
};

} // namespace tavlo
