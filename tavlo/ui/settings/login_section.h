#pragma once

#include "tavlo/ui/settings_section.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavlo {

class SettingsFrame;

// Login: the user name (shown, not changed here), the password at start and the button of the
// login password's dialog.
class LoginSection : public SettingsSection {
    Q_OBJECT
public:
    LoginSection(SettingsFrame* frame, QWidget* parent = nullptr);

    // The login password's dialog.
    void changePassword();

    QPushButton* changeButton() const { return _change; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QLabel* _userCaption;
    QLineEdit* _user;
    QCheckBox* _require;
    QPushButton* _change;
};

} // namespace tavlo
