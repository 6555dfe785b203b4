#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/ui/attributes/x_center_edit_dialog.h"
#include "tavlo/ui/page.h"
#include "tavlo/ui/row_model.h"

#include <QString>

#include <optional>
#include <vector>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class L;

// The item attributes asked on invoice lines: the list that follows the database, and the dialog
// that adds, edits and deletes one. The page keeps no data of its own. UI thread only.
class XCenterPage : public Page {
    Q_OBJECT
public:
    // A role of the list's model: the second line of a row.
    static constexpr int subtitleRole = Qt::UserRole + 2;
    static constexpr int badgeRole = Qt::UserRole + 3;

    explicit XCenterPage(QWidget* parent = nullptr);

    // Pushes the page on the navigator above `from`; nothing without one.
    static void open(QWidget* from);

    // 3 "Text", 4 "Number", anything else "Choice list".
    static QString typeName(const L& l, qint64 type);
    // The type name, with "  ·  Required" for a required attribute.
    static QString subtitle(const L& l, const db::XCenter& attribute);

    // The live attributes as last answered; none before the first answer.
    const std::optional<std::vector<db::XCenter>>& attributes() const { return _attributes; }
    QListView* list() const { return _list; }
    RowModel<db::XCenter>* model() const { return _model; }
    // The centred "Nothing found", shown for an empty answer.
    QLabel* emptyLabel() const { return _empty; }
    QPushButton* addButton() const { return _add; }
    quv::QuvAppBar* appBar() const { return _bar; }
    // How many dialog answers have been carried out (refusals and nothing-to-do included).
    int actionsDone() const { return _actionsDone; }

    // Reads the attribute's choices, then opens the dialog for it (or for a new one).
    void _edit(const std::optional<db::XCenter>& attribute);
    // Carries out what the dialog of `attribute` was closed with.
    void _apply(const std::optional<db::XCenter>& attribute, const XCenterEdit& edit);

signals:
    // A dialog's answer has been carried out (or came to nothing).
    void acted();

protected:
    void load() override;

private:
    void _take(const std::vector<db::XCenter>& rows);
    void _delete(const db::XCenter& attribute);
    void _save(const std::optional<db::XCenter>& attribute, const XCenterEdit& edit);
    void _done();

    std::optional<std::vector<db::XCenter>> _attributes;
    quv::QuvAppBar* _bar = nullptr;
    QStackedWidget* _stack = nullptr;
    QListView* _list = nullptr;
    RowModel<db::XCenter>* _model = nullptr;
    QLabel* _empty = nullptr;
    QPushButton* _add = nullptr;
    int _actionsDone = 0;
};

} // namespace tavlo
