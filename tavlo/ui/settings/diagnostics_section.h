#pragma once

#include "tavlo/ui/settings_section.h"

#include <QPointer>

class QLabel;
class QPushButton;

namespace tavlo {

class SettingsPage;

// Diagnostics: the export of the diagnostics log, off while the page is busy.
class DiagnosticsSection : public SettingsSection {
    Q_OBJECT
public:
    DiagnosticsSection(SettingsPage* page, QWidget* parent = nullptr);

    QPushButton* exportButton() const { return _export; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QPointer<SettingsPage> _page;
    QLabel* _hint;
    QPushButton* _export;
};

} // namespace tavlo
