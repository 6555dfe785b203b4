#pragma once

#include "tavlo/ui/settings_section.h"

class QLabel;
class QPushButton;

namespace tavlo {

class SettingsFrame;

// Diagnostics: the export of the diagnostics log, off while the page is busy.
class DiagnosticsSection : public SettingsSection {
    Q_OBJECT
public:
    DiagnosticsSection(SettingsFrame* frame, QWidget* parent = nullptr);

    // The log saved where the user chooses; "Log saved" follows also a cancelled dialog.
    void exportLog();

    QPushButton* exportButton() const { return _export; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QLabel* _hint;
    QPushButton* _export;
};

} // namespace tavlo
