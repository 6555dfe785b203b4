#pragma once

#include "tavlo/ui/settings_section.h"

#include <QPointer>

class QLabel;
class QPushButton;

namespace tavlo {

class SettingsPage;

// The admin password: without one, "Set admin password"; with one, the choice of locked
// sections, its change, a new recovery code and its removal. None of them waits for the page's
// long actions.
class AdminSection : public SettingsSection {
    Q_OBJECT
public:
    AdminSection(SettingsPage* page, QWidget* parent = nullptr);

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QPointer<SettingsPage> _page;
    QLabel* _hint;
    QPushButton* _set;
    QWidget* _existing;
    QPushButton* _pick;
    QPushButton* _change;
    QPushButton* _recovery;
    QPushButton* _remove;
};

} // namespace tavlo
