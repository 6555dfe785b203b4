#pragma once

#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/page.h"

#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QString>

#include <functional>
#include <type_traits>
#include <utility>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QListView;
class QPushButton;
class QSpacerItem;
class QStackedWidget;
class QVBoxLayout;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

// The base of the settings-style list pages: the app bar with its back, a list over the page's
// model (a RowModel) with an optional note in its place while it is empty, the floating add button,
// and the way a row is edited: its dialog through the dialog host, then for a delete the
// confirmation, the delete and the in-use refusal. A database swap reloads the page; the page
// follows its rows through a stream it hands to `keep` in `load`. A page may bring its own view
// (`setView`) and put the list among other sections (`setBody`). UI thread only.
class ListPage : public Page {
    Q_OBJECT
public:
    // The object names of the page and its parts.
    struct Names {
        QString page;
        QString appBar;
        QString list;
        QString add;
        // The area that shows the list or, while it is empty, the note.
        QString area = {};
    };

    ListPage(const QString& title, const Names& names, const QString& addText, QWidget* parent);

    quv::QuvAppBar* appBar() const { return _bar; }
    // Null when the page's body holds no list.
    QListView* list() const { return _list; }
    QPushButton* addButton() const { return _add; }
    // Whether the empty note stands in for the list.
    bool showsEmpty() const;
    // How many dialog answers have been carried out (refusals and cancels included).
    int actionsDone() const { return _actionsDone; }

signals:
    // A dialog's answer has been carried out (or came to nothing).
    void acted();

protected:
    // Shows `model` in the list, each row painted by `delegate` (the list takes it).
    void setRows(QAbstractItemModel* model, QAbstractItemDelegate* delegate);
    // Puts the page's own `view` (its own drag or margins) in place of the default list, with the
    // list's object name and its clicks going to `rowClicked`. The view keeps its own room for the
    // add button. Called before `setRows` and `setBody`.
    void setView(QListView* view);
    // Puts `body` where the list was, for a page whose list sits among other sections (or that
    // shows no list): the page puts `list()` into it beforehand; a body without it drops the list.
    // The body keeps its own room for the add button.
    void setBody(QWidget* body);
    // Shows `note` in place of the list while `showEmpty(true)`.
    void setEmptyNote(QWidget* note);
    void showEmpty(bool empty);

    // Shows the add text on the button itself, beside a smaller icon, at the width it needs.
    void labelAddButton();

    // A click on row `row` of the model, and on the add button; the defaults do nothing.
    virtual void rowClicked(int row);
    virtual void addClicked();

    // Opens the dialog `make()` returns through the dialog host and calls `apply` with its
    // `answer()` once it closes (the answer type's default when it went without closing). Nothing
    // opens without a host.
    template <typename Make, typename Apply> void editInDialog(Make make, Apply apply)
    {
        using Dialog = std::remove_pointer_t<decltype(make())>;
        using Answer = std::decay_t<decltype(std::declval<Dialog&>().answer())>;
        UiHost* host = dialogHost();
        if (!host)
            return;
        Dialog* dialog = make();
        QPointer<Dialog> guard(dialog);
        QFuture<Answer> answer = runDialog<Answer>(
            *host, dialog, [guard](int) { return guard ? guard->answer() : Answer {}; }, Answer {});
        act(answer, std::move(apply));
    }

    // Asks `question`; once confirmed while the page shows, runs `remove` and tells `inUse` in the
    // snack bar when it answers false (the row is still in use). Each way ends in `done`.
    void confirmDelete(const QString& question, std::function<QFuture<bool>()> remove, const QString& inUse);

    // Counts a dialog answer as carried out and says so.
    void done();

    void resizeEvent(QResizeEvent* event) override;

private:
    UiHost* dialogHost() const;
    void placeAdd();
    void dropBand();

    quv::QuvAppBar* _bar = nullptr;
    QStackedWidget* _stack = nullptr;
    QListView* _list = nullptr;
    // What the area shows while the list is not empty: the list or the page's body.
    QWidget* _main = nullptr;
    QSpacerItem* _band = nullptr;
    QWidget* _empty = nullptr;
    QPushButton* _add = nullptr;
    int _actionsDone = 0;
    bool _labelledAdd = false;
};

} // namespace tavlo
