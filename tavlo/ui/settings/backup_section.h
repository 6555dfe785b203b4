#pragma once

#include "tavlo/ui/settings_section.h"

#include <QPointer>

class QLabel;
class QPushButton;

namespace tavlo {

class SettingsPage;

// Backup: a copy of the database to a chosen file, the restore of a picked file and the repair
// dialog; all three are off while the page is busy.
class BackupSection : public SettingsSection {
    Q_OBJECT
public:
    BackupSection(SettingsPage* page, QWidget* parent = nullptr);

    QPushButton* backupButton() const { return _backup; }
    QPushButton* restoreButton() const { return _restore; }
    QPushButton* repairButton() const { return _repair; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QPointer<SettingsPage> _page;
    QLabel* _hint;
    QPushButton* _backup;
    QPushButton* _restore;
    QPushButton* _repair;
};

} // namespace tavlo
