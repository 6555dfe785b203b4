#pragma once

#include "tavlo/ui/settings_section.h"

class QCheckBox;

namespace tavlo {

class NumField;
class SettingsFrame;

// Tax: the switch, and while it is on the sale and purchase rates (the number read, 0 when none;
// no clamp) and whether prices include tax. Switching it off hides the rates and keeps them.
class TaxSection : public SettingsSection {
    Q_OBJECT
public:
    explicit TaxSection(SettingsFrame* frame, QWidget* parent = nullptr);

    QCheckBox* enabledSwitch() const { return _enabled; }
    QWidget* ratesBlock() const { return _rates; }
    NumField* saleField() const { return _sale; }
    NumField* buyField() const { return _buy; }
    QCheckBox* includeSwitch() const { return _include; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QCheckBox* _enabled;
    QWidget* _rates;
    NumField* _sale;
    NumField* _buy;
    QCheckBox* _include;
};

} // namespace tavlo
