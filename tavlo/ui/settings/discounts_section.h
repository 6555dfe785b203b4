#pragma once

#include "tavlo/ui/settings_section.h"

#include <QList>

class QCheckBox;
class QLabel;

namespace tavlo {

class DiscountModeToggle;

// Per document type (sale invoice 22, sale return 23, purchase invoice 20, purchase return 21):
// whether its lines take a discount, and whether a new document's discounts start as a
// percentage.
class DiscountsSection : public SettingsSection {
    Q_OBJECT
public:
    explicit DiscountsSection(QWidget* parent = nullptr);

    // The document types in the order shown.
    static QList<int> docTypes();

    QCheckBox* lineSwitch(int docType) const;
    DiscountModeToggle* modeToggle(int docType) const;

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    struct Type {
        int docType;
        QCheckBox* line;
        QLabel* name;
        DiscountModeToggle* mode;
    };
    QList<Type> _types;
    QLabel* _startsAs;
};

} // namespace tavlo
