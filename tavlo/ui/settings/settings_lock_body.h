#pragma once

#include "tavlo/ui/settings_section.h"

class QLabel;
class QPushButton;

namespace tavlo {

class SettingsFrame;

// A section's body as the lock rules show it: the body itself, or, while the section is locked,
// one row in its place: the lock icon, "Locked by the admin password" and "Unlock", which asks
// for the admin password. It follows the settings (an admin password set or removed, the locked
// set changed, the language) and the page's level.
class SettingsLockBody : public SettingsSection {
    Q_OBJECT
public:
    SettingsLockBody(SettingsFrame* frame, const QString& key, QWidget* body, QWidget* parent = nullptr);

    bool showsLocked() const { return _locked; }
    QWidget* body() const { return _body; }
    QPushButton* unlockButton() const { return _unlock; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QWidget* _body;
    QWidget* _row;
    QLabel* _text;
    QPushButton* _unlock;
    bool _locked = false;
};

} // namespace tavlo
