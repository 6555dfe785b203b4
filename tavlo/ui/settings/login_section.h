#pragma once

#include "tavlo/ui/settings_section.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavlo {

class SettingsPage;

// Login: the user name (shown, not changed here), the password at start and the button of the
// login password's dialog.
class LoginSection : public SettingsSection {
    Q_OBJECT
public:
    LoginSection(SettingsPage* page, QWidget* parent = nullptr);

    QPushButton* changeButton() const { return _change; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QPointer<SettingsPage> _page;
    QLabel* _userCaption;
    QLineEdit* _user;
    QCheckBox* _require;
    QPushButton* _change;
};

} // namespace tavlo
