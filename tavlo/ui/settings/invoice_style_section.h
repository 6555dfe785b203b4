#pragma once

#include "tavlo/ui/settings_section.h"

class QPushButton;

namespace tavlo {

// The sale invoice screen: normal or touch; with touch, home offers the touch sale.
class InvoiceStyleSection : public SettingsSection {
    Q_OBJECT
public:
    explicit InvoiceStyleSection(QWidget* parent = nullptr);

    QPushButton* normalButton() const { return _normal; }
    QPushButton* touchButton() const { return _touch; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QPushButton* _normal;
    QPushButton* _touch;
};

} // namespace tavlo
