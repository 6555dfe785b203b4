#pragma once

#include "tavlo/ui/settings_section.h"

class QLabel;
class QPushButton;

namespace tavlo {

class SettingsFrame;

// Sample data: the button that loads the sample set, until it was loaded (or refused for a shop
// with items of its own) once.
class SampleDataSection : public SettingsSection {
    Q_OBJECT
public:
    SampleDataSection(SettingsFrame* frame, QWidget* parent = nullptr);

    void loadSampleData();

    QPushButton* loadButton() const { return _load; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QLabel* _hint;
    QPushButton* _load;
};

} // namespace tavlo
