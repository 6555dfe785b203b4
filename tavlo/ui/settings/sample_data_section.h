#pragma once

#include "tavlo/ui/settings_section.h"

#include <QPointer>

class QLabel;
class QPushButton;

namespace tavlo {

class SettingsPage;

// Sample data: the button that loads the sample set, until it was loaded (or refused for a shop
// with items of its own) once.
class SampleDataSection : public SettingsSection {
    Q_OBJECT
public:
    SampleDataSection(SettingsPage* page, QWidget* parent = nullptr);

    QPushButton* loadButton() const { return _load; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QPointer<SettingsPage> _page;
    QLabel* _hint;
    QPushButton* _load;
};

} // namespace tavlo
