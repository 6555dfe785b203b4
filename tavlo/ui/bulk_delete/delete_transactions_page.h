#pragma once

#include "tavlo/db/wipe/wipe_types.h"
#include "tavlo/ui/page.h"

#include <array>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

// The page on which the shop empties one kind of data at a time: a card per kind with what its
// delete removes, the delete inside the delete undo point, the undo of the last delete, and the
// way to the page that deletes chosen items.
//
// Busy from a confirmed delete or undo until it ended; meanwhile, and while a question is open,
// every action is refused. The database is looked up on each use, so an undo that reopens it is
// followed. UI thread only.
class DeleteTransactionsPage : public Page {
    Q_OBJECT
public:
    static constexpr int kindCount = 7;

    explicit DeleteTransactionsPage(QWidget* parent = nullptr);

    // Pushes the page above `from`.
    static void open(QWidget* from);

    // The counts last read; none before the first load has finished.
    const std::optional<db::WipeCounts>& counts() const { return _counts; }
    // The kind of the undoable last delete.
    std::optional<db::WipeKind> pending() const { return _pending; }
    bool busy() const { return _busy; }

    quv::QuvAppBar* appBar() const { return _bar; }
    QPushButton* deleteButton(db::WipeKind kind) const;
    QPushButton* chooseItemsButton() const { return _choose; }
    QPushButton* undoButton() const { return _undo; }
    QLabel* whatLabel(db::WipeKind kind) const;
    QLabel* keptLabel(db::WipeKind kind) const;
    QProgressBar* busyBar() const { return _busyBar; }
    QLabel* deletingLabel() const { return _deleting; }

protected:
    void load() override;

private:
    struct Card {
        QLabel* what = nullptr;
        QLabel* kept = nullptr;
        QPushButton* remove = nullptr;
    };
    QWidget* _card(db::WipeKind kind);
    void _render();
    void _setBusy(bool on);
    // Every end of a delete or its undo: no longer asking; once it ran, idle and read again.
    void _endAction(bool busy);
    bool _refused() const { return _busy || _asking; }
    // The undo button's offer: the pending kind with the time of its point, when both read.
    bool _undoOffered() const;

    std::optional<db::WipeCounts> _counts;
    std::optional<db::WipeKind> _pending;
    bool _busy = false;
    // A question of this page is open.
    bool _asking = false;

    quv::QuvAppBar* _bar = nullptr;
    QStackedWidget* _stack = nullptr;
    QWidget* _body = nullptr;
    QProgressBar* _busyBar = nullptr;
    QPushButton* _undo = nullptr;
    QLabel* _deleting = nullptr;
    QPushButton* _choose = nullptr;
    std::array<Card, kindCount> _cards;

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // The user's actions, as the buttons start them.
    void _delete(db::WipeKind kind);
    void _undoLast();
    void _chooseItems();
};

} // namespace tavlo
