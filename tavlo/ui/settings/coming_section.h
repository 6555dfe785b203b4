#pragma once

#include "tavlo/ui/settings_section.h"

class QLabel;

namespace tavlo {

// A section whose controls are not in the program yet: the one line "This page is on its way.".
class ComingSection : public SettingsSection {
    Q_OBJECT
public:
    explicit ComingSection(const QString& key, QWidget* parent = nullptr);

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QLabel* _line;
};

} // namespace tavlo
