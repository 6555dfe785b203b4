#pragma once

#include "tavlo/ui/settings_section.h"

class QLabel;

namespace tavlo {

// The keyboard shortcuts of the sale screens, as one left-to-right line; it changes nothing.
class ShortcutsSection : public SettingsSection {
    Q_OBJECT
public:
    explicit ShortcutsSection(QWidget* parent = nullptr);

    QLabel* line() const { return _line; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QLabel* _line;
};

} // namespace tavlo
