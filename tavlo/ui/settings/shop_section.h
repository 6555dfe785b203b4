#pragma once

#include "tavlo/ui/settings_section.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace tavlo {

class SettingsFrame;

// The shop: its name and phone (stored at every keystroke, as typed), the language (the whole
// program turns at once) and the default unit of new items (over the page's units; absent while
// they are on their way or when there are none).
class ShopSection : public SettingsSection {
    Q_OBJECT
public:
    ShopSection(SettingsFrame* frame, QWidget* parent = nullptr);

    QLineEdit* shopField() const { return _shop; }
    QLineEdit* phoneField() const { return _phone; }
    QComboBox* languageBox() const { return _language; }
    QComboBox* unitBox() const { return _unit; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QLabel* _shopCaption;
    QLineEdit* _shop;
    QLabel* _phoneCaption;
    QLineEdit* _phone;
    QLabel* _languageCaption;
    QComboBox* _language;
    QWidget* _unitBlock;
    QLabel* _unitCaption;
    QComboBox* _unit;
};

} // namespace tavlo
