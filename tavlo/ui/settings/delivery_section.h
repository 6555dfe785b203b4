#pragma once

#include "tavlo/ui/settings_section.h"

#include <QList>
#include <QPointer>

class QPushButton;

namespace tavlo {

class SettingsPage;

// Delivery methods: one chip per method (selected while active; selecting stores it at once, its
// delete mark deletes the method without asking) and the "Add" chip with its name dialog. The
// chips follow the page's stream of methods.
class DeliverySection : public SettingsSection {
    Q_OBJECT
public:
    DeliverySection(SettingsPage* page, QWidget* parent = nullptr);

    QPushButton* addChip() const { return _add; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QPointer<SettingsPage> _page;
    QWidget* _chips;
    QList<QPointer<QWidget>> _shown;
    QPushButton* _add;
};

} // namespace tavlo
