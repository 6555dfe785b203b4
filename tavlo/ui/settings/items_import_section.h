#pragma once

#include "tavlo/ui/settings_section.h"

#include <QFuture>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;

namespace tavlo {

class SettingsFrame;
struct ImportPlan;

// The items import from a spreadsheet and its template file (items_import_actions.cpp); both run
// under the frame's busy runner and are off while it is busy.
class ItemsImportSection : public SettingsSection {
    Q_OBJECT
public:
    explicit ItemsImportSection(SettingsFrame* frame, QWidget* parent = nullptr);

    QPushButton* importButton() const { return _import; }
    QPushButton* templateButton() const { return _template; }

    // The items import from a spreadsheet, after its preview.
    void importCsv();
    // The items template, in the language of the settings, saved where the user chooses.
    void saveTemplate();

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    bool _busy() const;
    // Reads and plans `file` into `found`, as the busy runner's action.
    QFuture<void> _planItems(
        const QString& file, bool english, std::shared_ptr<std::shared_ptr<const ImportPlan>> found);
    void _applyItems(std::shared_ptr<const ImportPlan> plan, bool english);

    QLabel* _hint;
    QPushButton* _import;
    QPushButton* _template;
};

} // namespace tavlo
