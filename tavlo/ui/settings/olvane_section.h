#pragma once

#include "tavlo/ui/settings_section.h"

#include <QFuture>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;

namespace quv {
class QuvGlyph;
}

namespace tavlo {

class L;
class SettingsFrame;
struct OlvaneImportPlan;
struct OlvaneLink;

// The data exchange with the ERP: the link line over the page's stored link (read anew for each
// data generation: "Not linked" while that read is on its way), the import and the export, and
// the undo of the last import while its copy is recorded. The long actions run under the frame's
// busy runner and are off while it is busy (olvane_actions.cpp).
class OlvaneSection : public SettingsSection {
    Q_OBJECT
public:
    explicit OlvaneSection(SettingsFrame* frame, QWidget* parent = nullptr);

    // "Linked to " and the link's title, or "Not linked to Olvane" without a link.
    static QString linkText(const L& l, const OlvaneLink* link);

    QLabel* linkLine() const { return _link; }
    quv::QuvGlyph* linkIcon() const { return _linkIcon; }
    QPushButton* importButton() const { return _import; }
    QPushButton* exportButton() const { return _export; }
    QPushButton* undoButton() const { return _undo; }

    // The ERP import: the picked file read and checked, its plan counted and confirmed, then an
    // undo copy and the import. A refused file or plan says why and changes nothing.
    void importOlvane();
    // Swaps the copy from before the last ERP import back in, with the shop name of then.
    void undoOlvaneImport();
    // The exchange file of the whole database, saved where the user chooses.
    void exportOlvane();

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    struct ImportState;

    bool _busy() const;
    // Reads and plans `file` into `state`, as the busy runner's action.
    QFuture<void> _planOlvane(const QString& file, std::shared_ptr<ImportState> state);
    void _applyOlvane(std::shared_ptr<OlvaneImportPlan> plan, bool english);

    QLabel* _hint;
    quv::QuvGlyph* _linkIcon;
    QLabel* _link;
    QPushButton* _import;
    QPushButton* _export;
    QPushButton* _undo;
};

} // namespace tavlo
