#pragma once

#include "tavlo/ui/settings_section.h"

class QLabel;
class QPushButton;

namespace tavlo {

class SettingsFrame;

// Delete transactions: the way to the bulk delete, in the error colour. The section never locks:
// the action asks for the admin password itself (and has one set up first when there is none).
class DeleteSection : public SettingsSection {
    Q_OBJECT
public:
    DeleteSection(SettingsFrame* frame, QWidget* parent = nullptr);

    // The bulk delete, behind the admin password, which is set up here first when there is none.
    void deleteTransactions();

    QPushButton* deleteButton() const { return _delete; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    void _paintInk();

    QLabel* _hint;
    QPushButton* _delete;
};

} // namespace tavlo
