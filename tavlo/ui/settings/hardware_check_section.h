#pragma once

#include "tavlo/ui/settings_section.h"

class QLabel;
class QPushButton;

namespace tavlo {

class SettingsFrame;

// The device check section: its hint and the button ("openHwCheck") that opens the device check
// page at the settings page's level of the moment.
class HardwareCheckSection : public SettingsSection {
    Q_OBJECT
public:
    explicit HardwareCheckSection(SettingsFrame* frame, QWidget* parent = nullptr);

    QLabel* hint() const { return _hint; }
    QPushButton* openButton() const { return _open; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QLabel* _hint;
    QPushButton* _open;
};

} // namespace tavlo
