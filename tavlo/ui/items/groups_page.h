#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/ui/list_page.h"
#include "tavlo/ui/row_model.h"

#include <QFuture>
#include <QListView>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class QLabel;

namespace tavlo {

class L;

// The list of item groups a GroupsPage shows: only the handle at the start of a row starts a drag,
// a tap elsewhere edits the group and a tap on the trailing bin deletes it.
class GroupListView : public QListView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 64;
    static constexpr int handleWidth = 48;
    static constexpr int binWidth = 48;

    explicit GroupListView(QWidget* parent = nullptr);

    // Where the handle and the bin of a row are, in viewport coordinates (the layout direction
    // decides the side).
    QRect handleRect(int row) const;
    QRect binRect(int row) const;
    // The row a drag is over while one runs, else -1.
    int dragTarget() const { return _dragging ? _dragTo : -1; }

signals:
    void moved(int from, int to);
    void editRow(int row);
    void deleteRow(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    int _rowAt(const QPoint& pos, bool clamp) const;

    bool _dragging = false;
    int _dragFrom = -1;
    int _dragTo = -1;
    int _pressed = -1;
};

// The item groups: their list in chip order with the number of items in each, the dialogs that add,
// edit and delete them, and their order set by dragging. After a drag the new order shows at once
// and stays until the database answers with the same order. UI thread only.
class GroupsPage : public ListPage {
    Q_OBJECT
public:
    static constexpr int subtitleRole = Qt::UserRole + 2;

    explicit GroupsPage(QWidget* parent = nullptr);

    // Pushes the page above `from`; the future finishes once the page is gone (at once without a
    // navigator).
    static QFuture<void> open(QWidget* from);

    // `groups` with the group at `from` taken out and put in at `to` (its index afterwards).
    static std::vector<db::ItemGroup> reordered(std::vector<db::ItemGroup> groups, int from, int to);
    // The second line of a row: the English name when there is one, then the item count.
    static QString rowSubtitle(
        const L& l, const db::ItemGroup& group, const std::map<qint64, qint64>* counts);

    // What the list shows: the pending order when there is one, else the last answer.
    const std::vector<db::ItemGroup>& shown() const { return _model->rows(); }
    const std::optional<std::vector<db::ItemGroup>>& pending() const { return _pending; }
    bool answered() const { return _groups.has_value(); }
    GroupListView* list() const { return _list; }
    RowModel<db::ItemGroup>* model() const { return _model; }
    // Whether the centred hint for no groups shows (else the drag hint and the list).
    bool showsEmptyHint() const { return showsEmpty(); }

protected:
    void load() override;
    void addClicked() override;

private:
    void _takeGroups(const std::vector<db::ItemGroup>& groups);
    void _takeCounts(const std::map<qint64, qint64>& counts);
    void _render();

    std::optional<std::vector<db::ItemGroup>> _groups;
    std::optional<std::map<qint64, qint64>> _counts;
    std::optional<std::vector<db::ItemGroup>> _pending;

    QLabel* _empty = nullptr;
    GroupListView* _list = nullptr;
    RowModel<db::ItemGroup>* _model = nullptr;

private:
    void _edit(const std::optional<db::ItemGroup>& group);
    void _delete(const db::ItemGroup& group);

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // The same groups at every place.
    static bool _sameOrder(
        const std::vector<db::ItemGroup>& pending, const std::vector<db::ItemGroup>& groups);
    // Shows the new order at once and writes it; a drop at the old place does nothing.
    void _reorder(const std::vector<db::ItemGroup>& groups, int from, int to);
};

} // namespace tavlo
