/*
 * Shows the catalogue as a plain list, as foldable group sections, or as a "nothing found" note,
 * switching between them in one stack. Stream answers, typed text and group picks each store their
 * value and then call _render, which alone decides what is shown. It compares the current list
 * objects, search and group with what each view was last filled from, so an unchanged view is left
 * as it is. Sections are built from _grouping, and a section makes its rows only when it opens.
 * The scan button feeds the same search field as typing does.
 */
#include "tavlo/ui/items/items_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/item_stream.h"
#include "tavlo/l10n/items_texts.h"
#include "tavlo/ui/controls/floating_button.h"
#include "tavlo/ui/controls/scan_page.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/fold.h"
#include "tavlo/ui/items/groups_page.h"
#include "tavlo/ui/items/item_edit_page.h"
#include "tavlo/ui/items/item_row_delegate.h"
#include "tavlo/ui/items/item_rows_model.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/shell/settings_lock.h"
#include "tavlo/ui/tiles/group_chips.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace tavlo {

namespace {

namespace ItemsT = ItemsTexts;

constexpr char32_t itemsSearchGlyph = 0xE8B6; // search
constexpr char32_t itemsScanGlyph = 0xE4F7; // barcode reader
constexpr char32_t itemsGroupsGlyph = 0xE574; // category
constexpr char32_t itemsAddGlyph = 0xE145; // add

void setUpItemList(QListView* view)
{
    view->setFrameShape(QFrame::NoFrame);
    // The view measures one row and uses that height for the rest, so the delegate must give all
    // rows the same size.
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFocusPolicy(Qt::NoFocus);
    view->setMouseTracking(true);
    // setItemDelegate does not take ownership; the view as parent frees the delegate.
    view->setItemDelegate(new ItemRowDelegate(view));
}

} // namespace

// ---- A section's body

ItemSectionList::ItemSectionList(ItemRowsModel* model, QWidget* parent)
    : QListView(parent)
    , _model(model)
{
    setObjectName(QStringLiteral("items.sectionList"));
    // The model arrives without a parent. Owned by the list, it goes when the section closes and
    // its body is deleted. Its rows must be set before this constructor runs, because the height
    // below is computed once.
    model->setParent(this);
    setUpItemList(this);
    setModel(model);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As tall as its rows: the page's scroll area moves it, and only the visible rows are painted.
    const qint64 height = qint64(model->rowCount()) * ItemRowDelegate::rowHeight;
    // The product is taken in 64 bits and capped at Qt's largest widget size, 16777215. If rows
    // were 64 high, 300000 of them would need 19200000 and be cut to that cap.
    setFixedHeight(int(std::min<qint64>(height, QWIDGETSIZE_MAX)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ItemSectionList::wheelEvent(QWheelEvent* event)
{
    // The page scrolls, not the section.
    event->ignore();
}

// ---- The page

ItemsPage::ItemsPage(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("itemsPage"));
    const L& texts = l();
    setLayoutDirection(texts.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);

    auto* inner = new QWidget;
    _fold = new FoldHost(QStringLiteral("items"), inner, false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_fold);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _groupsButton = new QToolButton;
    _groupsButton->setObjectName(QStringLiteral("items.groups"));
    _groupsButton->setAutoRaise(true);
    _groupsButton->setIcon(quv::QuvSymbols::icon(itemsGroupsGlyph, quv::C::onDeep()));
    _groupsButton->setIconSize(QSize(24, 24));
    _groupsButton->setToolTip(ItemsT::groupsButton.of(texts));
    _groupsButton->setAccessibleName(ItemsT::groupsButton.of(texts));
    connect(_groupsButton, &QToolButton::clicked, this, &ItemsPage::_openGroups);
    _bar = new quv::QuvAppBar(
        ItemsT::title.of(texts), quv::QuvAppBarOptions().withActions({ new FoldAllButton, _groupsButton }));
    _bar->setObjectName(QStringLiteral("itemsAppBar"));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    _searchField = new QLineEdit;
    _searchField->setObjectName(QStringLiteral("items.search"));
    _searchField->setPlaceholderText(ItemsT::search.of(texts));
    _searchField->setAccessibleName(ItemsT::search.of(texts));
    _searchField->setClearButtonEnabled(false);
    _searchField->addAction(
        quv::QuvSymbols::icon(itemsSearchGlyph, quv::C::muted()), QLineEdit::LeadingPosition);
    QAction* scan = _searchField->addAction(
        quv::QuvSymbols::icon(itemsScanGlyph, quv::C::muted()), QLineEdit::TrailingPosition);
    scan->setObjectName(QStringLiteral("items.scan"));
    scan->setToolTip(ItemsT::scan.of(texts));
    connect(scan, &QAction::triggered, this, &ItemsPage::_scan);
    connect(_searchField, &QLineEdit::textChanged, this, &ItemsPage::_setSearch);
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(12, 8, 12, 0);
    searchRow->addWidget(_searchField);
    column->addLayout(searchRow);

    _chips = new GroupChips(
        0, [this](qint64 id) { _pickGroup(id); }, QMargins(12, 8, 12, 8), false);
    column->addWidget(_chips);

    // The blank widget must be added first: _render shows it by index 0, while the other views are
    // chosen by pointer.
    _area = new QStackedWidget;
    _area->setObjectName(QStringLiteral("items.area"));
    _area->addWidget(new QWidget); // nothing before the first answer
    _empty = new QLabel(ItemsT::nothingFound.of(texts));
    _empty->setObjectName(QStringLiteral("items.empty"));
    _empty->setAlignment(Qt::AlignCenter);
    ThemeText::bodyLarge().applyTo(_empty);
    _area->addWidget(_empty);

    _flat = new QListView;
    _flat->setObjectName(QStringLiteral("items.list"));
    setUpItemList(_flat);
    _flat->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _flatModel = new ItemRowsModel(scopeTexts(), _flat);
    _flat->setModel(_flatModel);
    connect(_flat, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (const db::ItemView* item = _flatModel->itemAt(index.row()))
            _openItem(*item);
    });
    _area->addWidget(_flat);

    _groupedScroll = new QScrollArea;
    _groupedScroll->setObjectName(QStringLiteral("items.grouped"));
    _groupedScroll->setFrameShape(QFrame::NoFrame);
    _groupedScroll->setWidgetResizable(true);
    _groupedScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _groupedBody = new QWidget;
    _groupedColumn = new QVBoxLayout(_groupedBody);
    _groupedColumn->setContentsMargins(12, 10, 12, 88);
    _groupedColumn->setSpacing(8);
    // The stretch stays the last item and pushes the sections to the top; _buildSections inserts
    // in front of it.
    _groupedColumn->addStretch(1);
    _groupedScroll->setWidget(_groupedBody);
    _area->addWidget(_groupedScroll);
    column->addWidget(_area, 1);

    // The button is a child of the page and sits in no layout, so _placeAdd positions it on each
    // resize, and raise() below keeps it above the page's content.
    _add = new QPushButton(quv::QuvSymbols::icon(itemsAddGlyph, quv::C::onAccent()), QString(), this);
    _add->setObjectName(QStringLiteral("items.add"));
    _add->setProperty("quvKind", QStringLiteral("fab"));
    _add->setToolTip(ItemsT::add.of(texts));
    _add->setAccessibleName(ItemsT::add.of(texts));
    _add->setIconSize(QSize(24, 24));
    connect(_add, &QPushButton::clicked, this, &ItemsPage::_addItem);
    _add->raise();

    if (AppScope* scope = AppScope::find(this))
        connect(scope, &AppScope::databaseChanged, this, &ItemsPage::refresh);
}

// Gives null when the page has no scope above it, so the row models must be ready to take null
// texts.
std::shared_ptr<const L> ItemsPage::scopeTexts() const
{
    const AppScope* scope = AppScope::find(this);
    return scope ? scope->texts() : nullptr;
}

// Does nothing when `from` has no navigator around it.
void ItemsPage::open(QWidget* from)
{
    Navigator* nav = Navigator::of(from);
    if (!nav)
        return;
    nav->push(new ItemsPage(nav));
}

// A search looks through all groups, but _selected is kept, so clearing the text brings the chip
// back. With group 7 picked, "te" gives 0 and two spaces give 7 again.
qint64 ItemsPage::shownGroup() const
{
    return _search.trimmed().isEmpty() ? _selected : 0;
}

// The column's trailing stretch has no widget; the cast turns that null into null, and the stretch
// is skipped.
QList<FoldSection*> ItemsPage::foldSections() const
{
    QList<FoldSection*> out;
    for (int i = 0; i < _groupedColumn->count(); ++i) {
        if (auto* section = qobject_cast<FoldSection*>(_groupedColumn->itemAt(i)->widget()))
            out.append(section);
    }
    return out;
}

// Forgets what came from the earlier database objects before watching again. Clearing _built makes
// the next grouped view rebuild its sections, and clearing _flatKey makes the plain list refill.
// The kept items are set before the streams start, so a groups answer that comes at once already
// has items to render with. The callbacks hold a QPointer because they may run after the page is
// gone.
void ItemsPage::load()
{
    _items.reset();
    _groups.reset();
    _flatKey.reset();
    _built = {};
    QPointer<ItemsPage> self(this);
    // What the database still holds shows at once; the streams then follow the writes.
    _items = db().catalogue().catalogKept();
    keep(db().catalogue().watchGroupsKept(
        this,
        [self](std::shared_ptr<const std::vector<db::ItemGroup>> groups) {
            if (self)
                self->_takeGroups(groups);
        },
        streamFailure()));
    keep(db().catalogue().watchItems(
        this,
        [self](const db::ItemList& items) {
            if (self)
                self->_takeItems(items);
        },
        QString(), 0, streamFailure()));
    _render();
}

void ItemsPage::_takeItems(const db::ItemList& items)
{
    _items = items;
    _render();
}

void ItemsPage::_takeGroups(const GroupList& groups)
{
    _groups = groups;
    _render();
}

void ItemsPage::_setSearch(const QString& text)
{
    // A text equal to the stored one changes nothing, so no render is needed.
    if (text == _search)
        return;
    _search = text;
    _render();
}

void ItemsPage::_pickGroup(qint64 id)
{
    _selected = id;
    _render();
}

// Picks the view in a fixed order: no items yet means waiting; a search or group means the
// filtered plain list; an empty catalogue means the note; missing groups mean waiting again; the
// rest is grouped, or plain when there are fewer than two sections. A filtered list therefore does
// not wait for the groups.
void ItemsPage::_render()
{
    _chips->setSelected(shownGroup());
    if (!_items) {
        _view = View::waiting;
        _area->setCurrentIndex(0);
        return;
    }
    const qint64 group = shownGroup();
    if (group != 0 || !_search.trimmed().isEmpty()) {
        // The key holds the item list itself, so a new list from the stream never equals the old
        // one even if its contents match. The search is compared trimmed: going from "ab" to "ab "
        // keeps the rows already shown.
        const FlatKey key { _items, _search.trimmed(), group };
        if (_view == View::flat && _flatKey == key)
            return;
        std::vector<int> rows = db().catalogue().filterItemRows(_items, _search, group);
        if (rows.empty()) {
            // Without a key, the next search that finds rows fills the list anew.
            _flatKey.reset();
            _view = View::nothingFound;
            _area->setCurrentWidget(_empty);
            return;
        }
        _flatKey = key;
        return _showFlat(std::move(rows));
    }
    if (_items->empty()) {
        _flatKey.reset();
        _view = View::nothingFound;
        _area->setCurrentWidget(_empty);
        return;
    }
    if (!_groups) {
        // The sections wait for the groups.
        _view = View::waiting;
        _area->setCurrentIndex(0);
        return;
    }
    // Both lists are compared by object, not by content, so returning from a search reuses the
    // sections, while a new item or group list makes them again.
    if (!_grouping.madeFrom(_items, _groups)) {
        _grouping.items = _items;
        _grouping.groups = _groups;
        _grouping.sections = ItemGrouping::build(*_items, *_groups);
        ++_groupings;
    }
    if (_grouping.sections.size() < 2) {
        // This key can't match a filtered one, which has a non-empty search or a group other than
        // 0. No positions are passed, so the model shows the whole list.
        const FlatKey key { _items, QString(), 0 };
        if (_view == View::flat && _flatKey == key)
            return;
        _flatKey = key;
        return _showFlat(std::nullopt);
    }
    // The plain list must be refilled when it is next shown.
    _flatKey.reset();
    _showGrouped();
}

// Expects _flatKey to be set already; the caller records what these rows were made from. Without
// `rows` the list shows all of _items.
void ItemsPage::_showFlat(std::optional<std::vector<int>> rows)
{
    _flatModel->setRows(_items, std::move(rows));
    _view = View::flat;
    _area->setCurrentWidget(_flat);
}

void ItemsPage::_showGrouped()
{
    // Coming back from a search with the same two lists only switches the stack, so open sections
    // and the scroll position stay as they were.
    if (!_built.madeFrom(_grouping.items, _grouping.groups))
        _buildSections();
    _view = View::grouped;
    _area->setCurrentWidget(_groupedScroll);
}

void ItemsPage::_buildSections()
{
    // Read before the old sections go, since removing them shrinks the body and can pull the
    // scroll bar's value down.
    const int scrolled = _groupedScroll->verticalScrollBar()->value();
    // foldSections returns its own list, so taking widgets out of the column here does not disturb
    // the loop.
    for (FoldSection* old : foldSections()) {
        _groupedColumn->removeWidget(old);
        delete old;
    }
    const L& texts = l();
    int at = 0;
    for (const ItemSection& s : _grouping.sections) {
        const QString title = s.groupId ? s.name : ItemsT::noGroup.of(texts);
        // The body is made from the positions each time the section opens, and goes when it closes.
        std::vector<int> rows = s.rows;
        // The body builder keeps its own hold on the item list the positions were counted in. A
        // section opened after _items has been replaced still reads its rows from the matching
        // list.
        auto* section = new FoldSection(
            FoldSectionSpec(s.key, title)
                .withCount(int(s.rows.size()))
                .withPersist(true)
                .withBodyBuilder([this, items = _grouping.items, rows = std::move(rows)]() {
                    auto* model = new ItemRowsModel(scopeTexts());
                    model->setRows(items, rows);
                    auto* list = new ItemSectionList(model);
                    connect(list, &QListView::clicked, this, [this, model](const QModelIndex& index) {
                        if (const db::ItemView* item = model->itemAt(index.row()))
                            _openItem(*item);
                    });
                    return std::optional<QList<QWidget*>>(QList<QWidget*> { list });
                }));
        section->setObjectName(QStringLiteral("items.") + s.key);
        _groupedColumn->insertWidget(at++, section);
    }
    // Recorded last, so _built describes the sections now in the column; _showGrouped compares
    // against it.
    _built = _grouping;
    ++_groupedBuilds;
    // A rebuild after a write keeps the place the user scrolled to.
    _groupedBody->adjustSize();
    _groupedScroll->verticalScrollBar()->setValue(scrolled);
}

// The scanned code goes in through setText, so textChanged runs _setSearch just as for typed text.
// Without a code the search is left alone.
void ItemsPage::_scan()
{
    QPointer<ItemsPage> self(this);
    act(ScanPage::scan(control()), [self](const std::optional<QString>& code) {
        if (self && code)
            self->_searchField->setText(*code);
    });
}

void ItemsPage::_addItem()
{
    ItemEditArgs args;
    // Uses the picked chip and not shownGroup, so a new item starts in that group even while a
    // search is typed. With 0, no group is passed.
    if (_selected >= 1)
        args.group = _selected;
    // The list follows the card's writes through its stream.
    ItemEditPage::open(this, std::move(args));
}

void ItemsPage::_openItem(const db::ItemView& item)
{
    ItemEditArgs args;
    args.item = item;
    ItemEditPage::open(this, std::move(args));
}

// The lock is asked first, and the page must still be visible once it has answered. _groupsOpened
// counts in the last step, so a refused or abandoned request does not count.
void ItemsPage::_openGroups()
{
    flow()
        .ask([this] { return SettingsLock::allow(this, QStringLiteral("groups")); })
        .onlyIf([this] { return isVisible(); })
        .then([this] {
            ++_groupsOpened;
            return GroupsPage::open(this);
        })
        .start();
}

void ItemsPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    _placeAdd();
}

void ItemsPage::_placeAdd()
{
    placeFloatingButton(_add, this, _add->sizeHint().expandedTo(QSize(56, 56)));
}

} // namespace tavlo
