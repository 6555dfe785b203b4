#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/item_view.h"
#include "tavlo/ui/page.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class DeleteItemRowsModel;
struct DeleteItemSource;

// The page that deletes chosen items: every item nothing uses starts ticked, items in use are
// listed apart with their reasons, a group chip and the search narrow what is shown, and only the
// ticked items that are shown are deleted, inside the delete undo point (kind "items"). The delete
// checks the uses again, so an item that gained one meanwhile stays and is reported as kept. The
// page closes with the number deleted (`closedWith`), or with nothing on Back.
//
// One list model over the shown rows, never a widget per item; the search keys are made once per
// load. While the delete or its question is open, every action is refused. A failed delete goes to
// the application's error bar. UI thread only.
class DeleteItemsPage : public Page {
    Q_OBJECT
public:
    explicit DeleteItemsPage(QWidget* parent = nullptr);
    ~DeleteItemsPage() override;

    bool loading() const { return _loading; }
    bool busy() const { return _busy; }
    const db::ItemList& items() const { return _items; }
    const db::ItemUses& uses() const { return _uses; }
    const std::vector<db::ItemGroup>& groups() const { return _groups; }
    bool isTicked(qint64 mid) const;
    qint64 groupFilter() const { return _filter; }
    const QString& searchText() const { return _search; }

    // Positions into `items()` of the shown items without uses and with uses, in list order.
    const std::vector<int>& freeShown() const { return _freeShown; }
    const std::vector<int>& keptShown() const { return _keptShown; }
    // The ticked free shown items: what the delete button deletes.
    std::vector<qint64> picked() const;
    bool allTicked() const;
    // The number deleted, once the delete has answered.
    std::optional<int> result() const { return _result; }

    quv::QuvAppBar* appBar() const { return _bar; }
    QLineEdit* searchField() const { return _searchField; }
    QAbstractButton* chip(qint64 id) const;
    std::vector<qint64> chipIds() const;
    QLabel* freeHeading() const { return _freeHeading; }
    QPushButton* tickAllButton() const { return _tickAllButton; }
    QListView* list() const { return _list; }
    DeleteItemRowsModel* rowsModel() const { return _model; }
    QPushButton* deleteButton() const { return _deleteButton; }

signals:
    void closedWith(int deleted);

protected:
    void load() override;

private:
    void _take(db::ItemList items, db::ItemUses uses, std::vector<db::ItemGroup> groups);
    void _buildChips();
    void _rebuild();
    void _renderControls();
    void _setBusy(bool on);

    db::ItemList _items;
    db::ItemUses _uses;
    std::vector<db::ItemGroup> _groups;
    // By position in `_items`.
    std::vector<char> _ticks;
    std::vector<char> _used;
    std::vector<QString> _keys;
    std::map<qint64, qint64> _groupCounts;
    qint64 _filter = 0;
    QString _search;
    // The search as items are matched: trimmed, in lower case.
    QString _wanted;
    bool _loading = true;
    bool _loaded = false;
    bool _busy = false;
    bool _asking = false;
    std::optional<int> _result;
    std::vector<int> _freeShown;
    std::vector<int> _keptShown;

    quv::QuvAppBar* _bar = nullptr;
    QStackedWidget* _stack = nullptr;
    QProgressBar* _busyBar = nullptr;
    QLineEdit* _searchField = nullptr;
    QScrollArea* _chipScroll = nullptr;
    QHBoxLayout* _chipRow = nullptr;
    std::vector<std::pair<qint64, QPushButton*>> _chips;
    QLabel* _freeHeading = nullptr;
    QPushButton* _tickAllButton = nullptr;
    QListView* _list = nullptr;
    std::unique_ptr<DeleteItemSource> _source;
    DeleteItemRowsModel* _model = nullptr;
    QWidget* _bottom = nullptr;
    QPushButton* _deleteButton = nullptr;

private:
    // Whether the item at that position passes the group filter and the search.
    bool _shown(int index) const;
    // 0: all items, -1: those without a group, else that group's; whatever the search and uses.
    qint64 _groupCount(qint64 id) const;
    void _setSearch(const QString& text);
    void _pickGroup(qint64 id);
    void _toggle(qint64 mid);
    // Ticks every free shown item, or unticks them all when all are ticked.
    void _tickAll();

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    void _delete(std::vector<qint64> picked);
};

} // namespace tavlo
