#pragma once

#include "tavlo/ui/settings_section.h"

#include <QFuture>
#include <QList>
#include <QPointer>

class QPushButton;

namespace tavlo {

class SettingsFrame;

// Delivery methods: one chip per method (selected while active; selecting stores it at once, its
// delete mark deletes the method without asking) and the "Add" chip with its name dialog. The
// chips follow the page's stream of methods.
class DeliverySection : public SettingsSection {
    Q_OBJECT
public:
    DeliverySection(SettingsFrame* frame, QWidget* parent = nullptr);

    // The chips and the add dialog; a failed write goes to the error bar.
    void setDeliveryActive(qint64 natId, bool active);
    void deleteDelivery(qint64 natId);
    void addDelivery();

    QPushButton* addChip() const { return _add; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    template <typename T> void _deliveryWrite(QFuture<T> write);

    QWidget* _chips;
    QList<QPointer<QWidget>> _shown;
    QPushButton* _add;
};

} // namespace tavlo
