#pragma once

#include "tavlo/core/ui_text.h"
#include "tavlo/documents/read_only_state.h"
#include "tavlo/documents/save_guard.h"
#include "tavlo/ui/page.h"
#include "tavlo/ui/save_run.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QToolButton;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

// The base of the document editors (invoice, voucher, transfer, stock count, damaged entry,
// opening stock). Beside what every page has it holds what an editor of one stored document
// needs once:
// - one save at a time: `beginSave` hands out the running save, or nothing while one runs;
// - the read-only states (deleted, partly loaded) with the sentence a refused save shows;
// - the close after a save, done once, however many answers ask for it;
// - the app bar with its buttons from a list, its back closing the editor;
// - a hook for the first show, before the first load.
// UI thread only.
class EditorPage : public Page {
    Q_OBJECT
public:
    explicit EditorPage(QWidget* parent = nullptr);
    ~EditorPage() override;

    // A save is running, from its first check to its end.
    bool saveRunning() const { return _saves.running(); }
    // A deleted document, or a stored one that could not be read completely: viewing and
    // printing only.
    bool readOnly() const { return deletedDocument() || _readOnly.partlyLoaded(); }
    bool partlyLoaded() const { return _readOnly.partlyLoaded(); }
    // The editor is leaving its navigator (after a save, a delete or the back action).
    bool closing() const { return _closing; }

    // One button of the app bar: its glyph, its tip (also its accessible name) and its key.
    struct BarButton {
        char32_t glyph;
        QString tip;
        QString objectName;
    };

protected:
    // Begins a save: the running save, or null while another runs. `onEnd` runs when it ends.
    std::shared_ptr<SaveRun> beginSave(std::function<void()> onEnd = {}, bool printAfter = false);

    // The sentences a refused save or delete shows for the two read-only states.
    void setReadOnlyTexts(const UiText& deleted, const UiText& partlyLoaded);
    void setDeleted(bool deleted) { _readOnly.setDeleted(deleted); }
    // Whether the document is stored as deleted; an editor whose state knows it says so here.
    virtual bool deletedDocument() const { return _readOnly.deleted(); }
    void setPartlyLoaded(bool partly) { _readOnly.setPartlyLoaded(partly); }
    // Why a save or a delete is refused: a partly loaded document says so first; empty when
    // the document is editable.
    QString readOnlyText() const;

    // Leaves the navigator once: `announce` runs first (a finished signal), then the editor
    // leaves while it is the page on top. A second call does nothing.
    void closeEditor(const std::function<void()>& announce = {});
    // Marks the editor as closing without leaving (it is being destroyed).
    void markClosing() { _closing = true; }

    // One button of the app bar, made from its line of the list.
    static QToolButton* barButton(const BarButton& button);
    // An app bar titled `title`, with a back that runs `back` (the close, unless given) and the
    // buttons in their order; the buttons made are handed back in the same order.
    quv::QuvAppBar* makeAppBar(const QString& title, const QString& objectName,
        const std::vector<BarButton>& buttons, std::vector<QToolButton*>* made = nullptr,
        std::function<void()> back = {});
    // As above, over actions made by the editor (a currency dropdown beside the buttons).
    quv::QuvAppBar* makeAppBar(const QString& title, const QString& objectName,
        const QList<QWidget*>& actions, std::function<void()> back = {});

    // Runs once, at the first show, before the first load starts.
    virtual void firstShown() { }

    void showEvent(QShowEvent* event) override;

private:
    SaveGuard _saves;
    // A partly loaded document says so before a deleted one here (the invoice editor's order is
    // the other way round).
    ReadOnlyState _readOnly { ReadOnlyState::First::PartlyLoaded };
    bool _closing = false;
    bool _firstShowDone = false;
};

} // namespace tavlo
