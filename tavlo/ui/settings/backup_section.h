#pragma once

#include "tavlo/ui/settings_section.h"

#include <memory>

class QLabel;
class QPushButton;

namespace tavlo {

class BackupDialogs;
class SettingsFrame;

// Backup: a copy of the database to a chosen file, the restore of a picked file and the repair
// dialog; all three are off while the page is busy.
class BackupSection : public SettingsSection {
    Q_OBJECT
public:
    BackupSection(SettingsFrame* frame, QWidget* parent = nullptr);

    // The save dialog, then a copy of the database there, in the busy runner. A file the program
    // uses (the live database, its journals, the support folder) is refused before anything is
    // written.
    void backupNow();
    // A picked file, checked whole, replaces the database (the current one kept aside); the undo
    // points go.
    void restore();
    void repair();

    QPushButton* backupButton() const { return _backup; }
    QPushButton* restoreButton() const { return _restore; }
    QPushButton* repairButton() const { return _repair; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    std::shared_ptr<BackupDialogs> _backupFiles();

    QLabel* _hint;
    QPushButton* _backup;
    QPushButton* _restore;
    QPushButton* _repair;
};

} // namespace tavlo
