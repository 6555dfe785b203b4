#pragma once

#include "tavlo/db/item_view.h"
#include "tavlo/ui/items/item_sections.h"
#include "tavlo/ui/page.h"

#include <QList>
#include <QListView>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class FoldHost;
class L;
class FoldSection;
class GroupChips;
class ItemRowsModel;

// The body of one open section of the grouped items list: the section's rows at their full
// height, scrolled by the page around it. One model over the section's positions, no widget per
// row.
class ItemSectionList : public QListView {
    Q_OBJECT
public:
    explicit ItemSectionList(ItemRowsModel* model, QWidget* parent = nullptr);
    ItemRowsModel* rowsModel() const { return _model; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    ItemRowsModel* _model;
};

// The items list: every live item with its code, prices and stock, narrowed by a search text (at
// once, as it is typed) and by a group chip; with neither, one foldable section per group ("No
// group" last), or the plain list when that gives fewer than two sections. A tap opens the item
// card; the add button opens an empty one; the groups button opens the item groups behind the
// settings lock of "groups".
//
// The catalogue and the groups it last saw show at once when the page opens, then both follow
// their streams. The grouping is made again only when the item list or the group list is a new
// object. Section bodies exist only while open. UI thread only.
class ItemsPage : public Page {
    Q_OBJECT
public:
    enum class View { waiting, nothingFound, flat, grouped };

    explicit ItemsPage(QWidget* parent = nullptr);

    static void open(QWidget* from);

    const QString& searchText() const { return _search; }
    qint64 selectedGroup() const { return _selected; }
    // 0 while a search is typed, else the selected group.
    qint64 shownGroup() const;

    View view() const { return _view; }
    // The sections of the grouped view as last made (also while the plain list shows them all).
    const std::vector<ItemSection>& sections() const { return _grouping.sections; }
    QList<FoldSection*> foldSections() const;
    // How many times the grouping was made.
    int groupings() const { return _groupings; }
    // How many times the grouped view was built.
    int groupedBuilds() const { return _groupedBuilds; }
    // How many times the groups page was opened from here.
    int groupsOpened() const { return _groupsOpened; }
    bool itemsAnswered() const { return _items != nullptr; }

    ItemRowsModel* flatModel() const { return _flatModel; }
    QListView* flatList() const { return _flat; }
    QScrollArea* groupedArea() const { return _groupedScroll; }
    QLineEdit* searchField() const { return _searchField; }
    GroupChips* chips() const { return _chips; }
    QToolButton* groupsButton() const { return _groupsButton; }
    QPushButton* addButton() const { return _add; }
    quv::QuvAppBar* appBar() const { return _bar; }
    QLabel* emptyLabel() const { return _empty; }

protected:
    void load() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _takeItems(const db::ItemList& items);
    void _takeGroups(const GroupList& groups);
    void _render();
    void _showFlat(std::optional<std::vector<int>> rows);
    void _showGrouped();
    void _buildSections();
    QWidget* _sectionBody(const ItemSection& section);
    void _placeAdd();
    std::shared_ptr<const L> scopeTexts() const;

    QString _search;
    qint64 _selected = 0;
    db::ItemList _items;
    GroupList _groups;
    ItemGrouping _grouping;
    int _groupings = 0;
    int _groupedBuilds = 0;
    int _groupsOpened = 0;
    View _view = View::waiting;
    // What the plain list and the grouped view were last filled from.
    struct FlatKey {
        db::ItemList items;
        QString search;
        qint64 group = 0;
        bool operator==(const FlatKey&) const = default;
    };
    std::optional<FlatKey> _flatKey;
    ItemGrouping _built;

    FoldHost* _fold = nullptr;
    quv::QuvAppBar* _bar = nullptr;
    QToolButton* _groupsButton = nullptr;
    QLineEdit* _searchField = nullptr;
    GroupChips* _chips = nullptr;
    QStackedWidget* _area = nullptr;
    QLabel* _empty = nullptr;
    QListView* _flat = nullptr;
    ItemRowsModel* _flatModel = nullptr;
    QScrollArea* _groupedScroll = nullptr;
    QWidget* _groupedBody = nullptr;
    QVBoxLayout* _groupedColumn = nullptr;
    QPushButton* _add = nullptr;

private:
    void _setSearch(const QString& text);
    void _addItem();
    void _openItem(const db::ItemView& item);
    void _openGroups();

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    void _pickGroup(qint64 id);
    void _scan();
};

} // namespace tavlo
