/*
 * Lets the user pick items that have no recorded use and deletes them after a question. load()
 * reads items, uses and groups once, and _take() lays them out in vectors that share the position
 * in _items. A search or a group chip leads to _rebuild(), which sorts the matching items into
 * _freeShown and _keptShown and makes the rows; a tick only repaints and calls _renderControls().
 * _delete() gets picked(), the ticked items among those shown, and _busy and _asking turn changes
 * away while it asks or runs.
 */
#include "tavlo/ui/bulk_delete/delete_items_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/bulk_delete_texts.h"
#include "tavlo/services/delete_undo.h"
#include "tavlo/ui/bulk_delete/danger_button.h"
#include "tavlo/ui/bulk_delete/delete_item_rows.h"
#include "tavlo/ui/bulk_delete/delete_question.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/controls/waiting_panel.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/tiles/group_chip_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tavlo {

namespace {

namespace PickT = BulkDeleteTexts;

constexpr char32_t pickSearchGlyph = 0xE8B6; // search
constexpr char32_t pickDeleteGlyph = 0xE872; // delete
constexpr int pickChipHeight = 40;
constexpr int pickButtonWidth = 480;
constexpr int pickButtonHeight = 48;

// A choice chip holding its group's name and count.
class DeletePickChip : public QPushButton {
public:
    DeletePickChip(qint64 id, const QString& name, qint64 count, QWidget* parent)
        : QPushButton(parent)
        , label(new GroupChipLabel(name, count, this))
    {
        setObjectName(QStringLiteral("pick.chip%1").arg(id));
        setProperty("quvKind", QStringLiteral("chip"));
        setCheckable(true);
        auto* inner = new QHBoxLayout(this);
        inner->setContentsMargins(12, 4, 12, 4);
        inner->addWidget(label);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Listens to toggled rather than clicked, so the colours also follow setChecked() from
        // _renderControls().
        connect(this, &QAbstractButton::toggled, this, [this] { paintInk(); });
        paintInk();
    }
    QSize sizeHint() const override
    {
        const QSize inner = label->sizeHint();
        // The button has no text of its own, so its size comes from the label plus the two
        // 12-pixel margins: a label of 80 makes 104, and one of 10 makes 34, raised to 40.
        return { std::max(pickChipHeight, inner.width() + 24), pickChipHeight };
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
    void paintInk() { label->setInk(ThemeText::chipLabel(isChecked()), ThemeText::chipFill(isChecked())); }

    GroupChipLabel* label;
};

// Space on the current row ticks it, as a tap does.
class DeletePickSpaceTicks : public QObject {
public:
    DeletePickSpaceTicks(QListView* list, std::function<void(const QModelIndex&)> toggle)
        : QObject(list)
        , _list(list)
        , _toggle(std::move(toggle))
    {
        // The filter is a child of the list and goes with it, so the page keeps no pointer to it.
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == _list && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && _list->currentIndex().isValid()) {
            _toggle(_list->currentIndex());
            // Consumed, so the list does not handle the same key press itself.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QListView* _list;
    std::function<void(const QModelIndex&)> _toggle;
};

} // namespace

DeleteItemsPage::DeleteItemsPage(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("deleteItemsPage"));
    // A failed delete is no business of this page's: it reaches the error bar.
    setErrorRoute(ErrorRoute::ErrorBar);
    const L& texts = l();
    // Set on the page so that child widgets without a direction of their own take it over.
    setLayoutDirection(texts.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new quv::QuvAppBar(PickT::chooseItems.of(texts));
    _bar->setObjectName(QStringLiteral("deleteItemsAppBar"));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    _stack = new QStackedWidget;
    column->addWidget(_stack, 1);
    // Added first and so shown first, as index 0; _take() switches to index 1, the body, so the
    // order of these two matters.
    _stack->addWidget(waitingPanel(QStringLiteral("pick.loading")));

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("pick.body"));
    _stack->addWidget(body);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);

    _busyBar = thinBusyBar(QStringLiteral("pick.busy"));
    bodyColumn->addWidget(_busyBar);

    auto* top = new QVBoxLayout;
    top->setContentsMargins(16, 8, 16, 0);
    top->setSpacing(8);
    auto* hint = new HintText(&texts, UiTexts::deleteAllItemsHint.of(texts));
    hint->setObjectName(QStringLiteral("pick.hint"));
    top->addWidget(hint);
    _searchField = new QLineEdit;
    _searchField->setObjectName(QStringLiteral("pick.search"));
    _searchField->setPlaceholderText(PickT::search.of(texts));
    _searchField->setAccessibleName(PickT::search.of(texts));
    _searchField->addAction(
        quv::QuvSymbols::icon(pickSearchGlyph, quv::C::muted()), QLineEdit::LeadingPosition);
    connect(_searchField, &QLineEdit::textChanged, this, &DeleteItemsPage::_setSearch);
    top->addWidget(_searchField);
    bodyColumn->addLayout(top);

    _chipScroll = new QScrollArea;
    _chipScroll->setObjectName(QStringLiteral("pick.chips"));
    _chipScroll->setFrameShape(QFrame::NoFrame);
    // A chip's 40 pixels plus the strip's 8 above and 8 below, 56 in all.
    _chipScroll->setFixedHeight(pickChipHeight + 16);
    _chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipScroll->setWidgetResizable(true);
    auto* strip = new QWidget;
    _chipRow = new QHBoxLayout(strip);
    _chipRow->setContentsMargins(16, 8, 16, 8);
    _chipRow->setSpacing(8);
    // The stretch keeps the chips at the leading edge; _buildChips() relies on it being the last
    // entry of the row.
    _chipRow->addStretch(1);
    _chipScroll->setWidget(strip);
    // The scroll bars are off, so the strip can be dragged, with the mouse as well as by touch.
    QScroller::grabGesture(_chipScroll->viewport(), QScroller::LeftMouseButtonGesture);
    _chipScroll->hide();
    bodyColumn->addWidget(_chipScroll);

    auto* headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(16, 4, 16, 4);
    _freeHeading = new QLabel;
    _freeHeading->setObjectName(QStringLiteral("pick.freeHeading"));
    quv::T::semi(14, quv::C::sub()).applyTo(_freeHeading);
    headingRow->addWidget(_freeHeading, 1);
    _tickAllButton = new QPushButton;
    _tickAllButton->setObjectName(QStringLiteral("pick.tickAll"));
    _tickAllButton->setProperty("quvKind", QStringLiteral("text"));
    connect(_tickAllButton, &QPushButton::clicked, this, &DeleteItemsPage::_tickAll);
    headingRow->addWidget(_tickAllButton);
    bodyColumn->addLayout(headingRow);

    _list = new QListView;
    _list->setObjectName(QStringLiteral("pick.list"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setUniformItemSizes(true);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, the list gets move events only while a button is pressed, too few for a
    // hover effect.
    _list->setMouseTracking(true);
    _list->setItemDelegate(new DeleteItemRowDelegate(_list));
    // Made before the model, which keeps the bare pointer; _take() later fills this same object
    // instead of replacing it.
    _source = std::make_unique<DeleteItemSource>();
    _model = new DeleteItemRowsModel(_source.get(), _list);
    _list->setModel(_model);
    // Shared by the tap and the Space key. The kind turns away headings and kept items, and the
    // item is passed on by its mid, since a row number changes with the filter.
    const auto toggleRow = [this](const QModelIndex& index) {
        const QVariant mid = index.data(DeleteItemRowsModel::midRole);
        if (index.data(DeleteItemRowsModel::kindRole).toInt() == int(DeleteItemRow::Kind::free)
            && mid.isValid())
            _toggle(mid.toLongLong());
    };
    connect(_list, &QListView::clicked, this, toggleRow);
    new DeletePickSpaceTicks(_list, toggleRow);
    bodyColumn->addWidget(_list, 1);

    auto* bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("pick.bottomBar"));
    bottom->setAutoFillBackground(true);
    // The dot in the object name is escaped, because a style sheet would otherwise read what
    // follows it as a class selector.
    bottom->setStyleSheet(
        QStringLiteral("#pick\\.bottomBar { background-color: %1; border-top: 1px solid %2; }")
            .arg(quv::C::coat().name(), quv::C::line().name()));
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(16, 10, 16, 10);
    _deleteButton = new DangerButton(pickDeleteGlyph, QString(), DangerButton::Look::filled);
    _deleteButton->setObjectName(QStringLiteral("pick.delete"));
    _deleteButton->setMaximumWidth(pickButtonWidth);
    _deleteButton->setFixedHeight(pickButtonHeight);
    _deleteButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(_deleteButton, &QPushButton::clicked, this, [this] { _delete(picked()); });
    bottomRow->addWidget(_deleteButton);
    column->addWidget(bottom);
    bottom->hide();
    _bottom = bottom;
}

// Defined here, where DeleteItemSource is a complete type, as the owning pointer needs that to
// delete it.
DeleteItemsPage::~DeleteItemsPage() = default;

void DeleteItemsPage::load()
{
    // Read once: ticks live only while the page is shown.
    if (_loaded)
        return;
    // Set before the first answer, so another load() during the reads does not start a second
    // chain.
    _loaded = true;
    db::AppDatabase& database = db();
    // The reads run one after another, each answer carried into the next callback, so _take() runs
    // once and only with all three at hand.
    fetch(database.catalogue().catalog(), [this](const db::ItemList& items) {
        fetch(db().catalogue().itemUses(), [this, items](const db::ItemUses& uses) {
            fetch(
                db().catalogue().groupsList(), [this, items, uses](const std::vector<db::ItemGroup>& groups) {
                    _take(items, uses, groups);
                });
        });
    });
}

void DeleteItemsPage::_take(db::ItemList items, db::ItemUses uses, std::vector<db::ItemGroup> groups)
{
    // A null list becomes an empty one, so the code that runs after loading can use _items without
    // testing it.
    _items = items ? std::move(items) : std::make_shared<const db::ItemViews>();
    _uses = std::move(uses);
    _groups = std::move(groups);
    const size_t n = _items->size();
    // Position i means the same item in _items, _ticks, _used and _keys. They are sized together
    // here and nowhere else; a filter changes only the lists of positions.
    _ticks.assign(n, 0);
    _used.assign(n, 0);
    _keys.clear();
    _keys.reserve(n);
    _groupCounts.clear();
    for (size_t i = 0; i < n; ++i) {
        const db::Mat& mat = (*_items)[i].mat;
        _used[i] = _uses.count(mat.mid) ? 1 : 0;
        // An unused item starts ticked, so the page opens with everything it can delete chosen,
        // and a used one starts unticked.
        _ticks[i] = _used[i] ? 0 : 1;
        // One lowered key per item; the separator is nothing a search can hold.
        _keys.push_back((mat.aNa + QChar(0x1F) + mat.eNa + QChar(0x1F) + mat.code).toLower());
        // Items without a group are counted under -1, the id that the chip and the filter use for
        // "no group".
        ++_groupCounts[mat.catId ? *mat.catId : -1];
    }
    // The uses and ticks are lent by pointer, so a change in _ticks is what the model reads next,
    // without a copy to keep in step.
    _source->items = _items;
    _source->uses = &_uses;
    _source->ticks = &_ticks;
    _source->texts = AppScope::of(this).texts();
    _source->emptyText = PickT::noFreeHere.of(l());
    // Cleared before the calls below, because _rebuild() and _renderControls() return at once
    // while it is set.
    _loading = false;
    _stack->setCurrentIndex(1);
    _bottom->show();
    // The chips come first: _rebuild() ends in _renderControls(), which marks the selected one.
    _buildChips();
    _rebuild();
}

bool DeleteItemsPage::isTicked(qint64 mid) const
{
    if (!_items)
        return false;
    for (size_t i = 0; i < _items->size(); ++i) {
        if ((*_items)[i].mat.mid == mid)
            return _ticks[i] != 0;
    }
    return false;
}

bool DeleteItemsPage::_shown(int index) const
{
    const db::Mat& mat = (*_items)[size_t(index)].mat;
    // The filter is 0 for all items, -1 for those without a group, or a group's id. With filter 7,
    // an item of group 3 and one without a group are both left out.
    if (_filter == -1 && mat.catId)
        return false;
    if (_filter > 0 && (!mat.catId || *mat.catId != _filter))
        return false;
    // The key joins both names and the code, so a match in one of them is enough.
    return _wanted.isEmpty() || _keys[size_t(index)].contains(_wanted);
}

qint64 DeleteItemsPage::_groupCount(qint64 id) const
{
    if (id == 0)
        return _items ? qint64(_items->size()) : 0;
    // Counts come from the full list and ignore the search; a group that no item names has no
    // entry and gives 0.
    const auto found = _groupCounts.find(id);
    return found == _groupCounts.end() ? 0 : found->second;
}

std::vector<qint64> DeleteItemsPage::picked() const
{
    std::vector<qint64> out;
    // Goes over the shown items only: if 5 free items are ticked and a search shows 2 of them,
    // those 2 are returned and the other ticks wait until their items show again.
    for (int i : _freeShown) {
        if (_ticks[size_t(i)])
            out.push_back((*_items)[size_t(i)].mat.mid);
    }
    return out;
}

bool DeleteItemsPage::allTicked() const
{
    // Tested for emptiness first, since all_of() is true for an empty range and would call an
    // empty list fully ticked.
    return !_freeShown.empty() && std::all_of(_freeShown.begin(), _freeShown.end(), [this](int i) {
        return _ticks[size_t(i)] != 0;
    });
}

void DeleteItemsPage::_buildChips()
{
    for (auto& [id, button] : _chips)
        delete button;
    _chips.clear();
    // Without groups there is nothing to choose between, so the strip stays hidden and the filter
    // keeps its value.
    if (_groups.empty()) {
        _chipScroll->hide();
        return;
    }
    const L& texts = l();
    std::vector<std::pair<qint64, QString>> wanted { { 0, PickT::allGroups.of(texts) },
        { -1, PickT::noGroup.of(texts) } };
    for (const db::ItemGroup& g : _groups)
        wanted.emplace_back(g.catId, g.aNa);
    for (const auto& [id, name] : wanted) {
        auto* chip = new DeletePickChip(id, name, _groupCount(id), _chipScroll->widget());
        const qint64 pick = id;
        connect(chip, &QPushButton::clicked, this, [this, pick] { _pickGroup(pick); });
        // Inserted before the trailing stretch: with 3 chips the row has 4 entries, and the next
        // chip goes in at index 3.
        _chipRow->insertWidget(_chipRow->count() - 1, chip);
        _chips.emplace_back(id, chip);
    }
    _chipScroll->show();
}

QAbstractButton* DeleteItemsPage::chip(qint64 id) const
{
    for (const auto& [cid, button] : _chips) {
        if (cid == id)
            return button;
    }
    return nullptr;
}

std::vector<qint64> DeleteItemsPage::chipIds() const
{
    std::vector<qint64> ids;
    for (const auto& [id, button] : _chips)
        ids.push_back(id);
    return ids;
}

void DeleteItemsPage::_rebuild()
{
    if (_loading)
        return;
    _freeShown.clear();
    _keptShown.clear();
    const int n = int(_items->size());
    for (int i = 0; i < n; ++i) {
        // The filter does not look at use, so an item that stays is still listed when it matches,
        // only in the second part.
        if (_shown(i))
            (_used[size_t(i)] ? _keptShown : _freeShown).push_back(i);
    }
    std::vector<DeleteItemRow> rows;
    // The two extra places are for the "no free item" line and the heading.
    rows.reserve(_freeShown.size() + _keptShown.size() + 2);
    for (int i : _freeShown)
        rows.push_back({ DeleteItemRow::Kind::free, i });
    // With no free item and 3 kept ones the list has 5 rows: this line, the heading and the three
    // items.
    if (_freeShown.empty())
        rows.push_back({ DeleteItemRow::Kind::noFree, -1 });
    // The model reads the heading from the source and not from the row, so the text is set before
    // the rows change.
    _source->keptHeading = PickT::haveMovement.of(l(), { QString::number(_keptShown.size()) });
    rows.push_back({ DeleteItemRow::Kind::keptHeading, -1 });
    for (int i : _keptShown)
        rows.push_back({ DeleteItemRow::Kind::kept, i });
    _model->setRows(std::move(rows));
    _renderControls();
}

void DeleteItemsPage::_renderControls()
{
    if (_loading)
        return;
    const L& texts = l();
    _busyBar->setVisible(_busy);
    for (auto& [id, button] : _chips) {
        // A checkable button flips itself when tapped, so the mark is set again from _filter: the
        // old chip loses it and a second tap on the current one does not clear it.
        button->setChecked(id == _filter);
        button->setEnabled(!_busy);
    }
    _searchField->setEnabled(!_busy);
    _freeHeading->setText(PickT::noMovement.of(texts, { QString::number(_freeShown.size()) }));
    _tickAllButton->setVisible(!_freeShown.empty());
    _tickAllButton->setText(allTicked() ? PickT::untickAll.of(texts) : PickT::tickAll.of(texts));
    _tickAllButton->setEnabled(!_busy);
    _list->setEnabled(!_busy);
    // Counts picked(), so the number on the button drops when a search hides ticked items, and at
    // 0 the button is disabled.
    const size_t count = picked().size();
    _deleteButton->setText(PickT::deleteItems.of(texts, { QString::number(count) }));
    _deleteButton->setEnabled(!_busy && count > 0);
}

void DeleteItemsPage::_setSearch(const QString& text)
{
    if (_busy || _asking || text == _search)
        return;
    _search = text;
    // Prepared like the keys, which are lower case: " Ab " searches for "ab", and spaces alone
    // match everything.
    _wanted = text.trimmed().toLower();
    _rebuild();
}

void DeleteItemsPage::_pickGroup(qint64 id)
{
    if (_busy || _asking)
        return;
    if (id != _filter) {
        _filter = id;
        _rebuild();
    } else {
        // Tapping the selected chip keeps it.
        _renderControls();
    }
}

void DeleteItemsPage::_toggle(qint64 mid)
{
    if (_busy || _asking || !_items)
        return;
    // Searches the free items shown, so the mid of a kept or hidden item changes nothing.
    for (int i : _freeShown) {
        if ((*_items)[size_t(i)].mat.mid == mid) {
            _ticks[size_t(i)] = _ticks[size_t(i)] ? 0 : 1;
            // A tick moves no row, so a repaint is enough and the rows need not be set again.
            _model->ticksChanged();
            _renderControls();
            return;
        }
    }
}

void DeleteItemsPage::_tickAll()
{
    if (_busy || _asking || _freeShown.empty())
        return;
    // Only the items shown: ticks of the hidden ones stay as they are.
    const char to = allTicked() ? 0 : 1;
    // With 3 items shown and one unticked, allTicked() is false and all 3 end up ticked; the next
    // tap unticks them.
    for (int i : _freeShown)
        _ticks[size_t(i)] = to;
    _model->ticksChanged();
    _renderControls();
}

void DeleteItemsPage::_setBusy(bool on)
{
    _busy = on;
    _renderControls();
}

void DeleteItemsPage::_delete(std::vector<qint64> chosen)
{
    if (_busy || _asking || _loading || chosen.empty())
        return;
    const QString n = QString::number(chosen.size());
    // Set before the flow starts, so a second tap cannot open another question.
    _asking = true;
    // Records whether this run still has to release the page. Shared, because the steps are
    // separate closures that run after this function has returned.
    auto busy = std::make_shared<bool>(false);
    flow()
        .ask([this, n] {
            const L& texts = l();
            return askDelete(control(), PickT::deleteItemsTitle.of(texts, { n }),
                UiTexts::deleteItemsConfirmBody.of(texts), QStringLiteral("deleteItemsConfirmBody"),
                PickT::deleteItems.of(texts, { n }));
        })
        .onlyIf([this] {
            // The question is over once this step runs; the delete goes on only if the page is
            // still on screen.
            _asking = false;
            return isVisible();
        })
        .then([this, chosen, busy] {
            _setBusy(true);
            *busy = true;
            db::AppDatabase& database = db();
            // The delete is handed over as a function, so the guard decides when it runs. It holds
            // its own copy of the chosen ids.
            return DeleteUndo::guard<std::vector<qint64>>(database, settings(), db::WipeKind::items,
                [&database, chosen] { return database.catalogue().deleteItems(chosen); });
        })
        .then([this, busy, asked = chosen.size()](const std::vector<qint64>& deleted) {
            // The answer names what went: an item that gained a use meanwhile is not in it.
            const int gone = int(deleted.size());
            // Sizes are unsigned, so they are compared before the subtraction, which could
            // otherwise wrap round. Asked for 5 with 3 deleted gives 2 kept.
            const int kept = int(asked > deleted.size() ? asked - deleted.size() : 0);
            QString text = PickT::itemsDeleted.of(l(), { QString::number(gone) });
            if (kept > 0)
                text += PickT::keptJoin.of(l()) + PickT::itemsKeptNow.of(l(), { QString::number(kept) });
            ContextX::snack(this, text);
            // Stored before the signal, so a listener that reads the page's result already finds
            // it.
            _result = gone;
            *busy = false; // the page closes busy
            emit closedWith(gone);
            closeIfTop();
        })
        .finally([this, busy] {
            // Cleared again for a run that ended before the step above did so. If the delete
            // failed, the shared flag is still true and the controls are enabled again; after a
            // success it is false and they stay disabled while the page closes.
            _asking = false;
            if (*busy)
                _setBusy(false);
        })
        .start();
}

} // namespace tavlo
