#pragma once

#include "tavlo/ui/settings_section.h"

class QLabel;
class QPushButton;

namespace tavlo {

class SettingsFrame;

// The admin password: without one, "Set admin password"; with one, the choice of locked
// sections, its change, a new recovery code and its removal. None of them waits for the page's
// long actions.
class AdminSection : public SettingsSection {
    Q_OBJECT
public:
    AdminSection(SettingsFrame* frame, QWidget* parent = nullptr);

    // The first admin password opens the whole page; the others leave the level as it is.
    void setAdminPassword();
    void changeAdminPassword();
    void pickLocks();
    void newRecoveryCode();
    void removeAdminPassword();

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QLabel* _hint;
    QPushButton* _set;
    QWidget* _existing;
    QPushButton* _pick;
    QPushButton* _change;
    QPushButton* _recovery;
    QPushButton* _remove;
};

} // namespace tavlo
