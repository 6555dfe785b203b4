#pragma once

#include "tavlo/ui/settings_section.h"

#include <QPointer>

class QLabel;
class QPushButton;

namespace tavlo {

class SettingsPage;

// The items import from a spreadsheet and its template file; both are off while the page is busy.
class ItemsImportSection : public SettingsSection {
    Q_OBJECT
public:
    explicit ItemsImportSection(SettingsPage* page, QWidget* parent = nullptr);

    QPushButton* importButton() const { return _import; }
    QPushButton* templateButton() const { return _template; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    bool _busy() const;

    QPointer<SettingsPage> _page;
    QLabel* _hint;
    QPushButton* _import;
    QPushButton* _template;
};

} // namespace tavlo
