#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/ui/attributes/x_center_edit_dialog.h"
#include "tavlo/ui/list_page.h"
#include "tavlo/ui/row_model.h"

#include <QString>

#include <optional>
#include <vector>

class QLabel;

namespace tavlo {

class L;

// The item attributes asked on invoice lines: the list that follows the database, and the dialog
// that adds, edits and deletes one. The page keeps no data of its own. UI thread only.
class XCenterPage : public ListPage {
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
    RowModel<db::XCenter>* model() const { return _model; }
    // The centred "Nothing found", shown for an empty answer.
    QLabel* emptyLabel() const { return _empty; }

protected:
    void load() override;
    void rowClicked(int row) override;
    void addClicked() override;

private:
    void _take(const std::vector<db::XCenter>& rows);
    void _delete(const db::XCenter& attribute);
    void _save(const std::optional<db::XCenter>& attribute, const XCenterEdit& edit);

    std::optional<std::vector<db::XCenter>> _attributes;
    RowModel<db::XCenter>* _model = nullptr;
    QLabel* _empty = nullptr;

private:
    // Carries out what the dialog of `attribute` was closed with.
    void _apply(const std::optional<db::XCenter>& attribute, const XCenterEdit& edit);

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // Reads the attribute's choices, then opens the dialog for it (or for a new one).
    void _edit(const std::optional<db::XCenter>& attribute);
};

} // namespace tavlo
