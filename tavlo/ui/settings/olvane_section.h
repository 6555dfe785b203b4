#pragma once

#include "tavlo/ui/settings_section.h"

#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;

namespace quv {
class QuvGlyph;
}

namespace tavlo {

class L;
class SettingsPage;
struct OlvaneLink;

// The data exchange with the ERP: the link line over the page's stored link (read anew for each
// data generation: "Not linked" while that read is on its way), the import and the export, and
// the undo of the last import while its copy is recorded. The long actions are off while the page
// is busy.
class OlvaneSection : public SettingsSection {
    Q_OBJECT
public:
    explicit OlvaneSection(SettingsPage* page, QWidget* parent = nullptr);

    // "Linked to " and the link's title, or "Not linked to Olvane" without a link.
    static QString linkText(const L& l, const OlvaneLink* link);

    QLabel* linkLine() const { return _link; }
    quv::QuvGlyph* linkIcon() const { return _linkIcon; }
    QPushButton* importButton() const { return _import; }
    QPushButton* exportButton() const { return _export; }
    QPushButton* undoButton() const { return _undo; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    bool _busy() const;

    QPointer<SettingsPage> _page;
    QLabel* _hint;
    quv::QuvGlyph* _linkIcon;
    QLabel* _link;
    QPushButton* _import;
    QPushButton* _export;
    QPushButton* _undo;
};

} // namespace tavlo
