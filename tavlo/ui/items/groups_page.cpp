/*
 * Shows the item groups as a list that can be reordered by dragging, and turns presses on a row
 * into a drag, an edit or a delete. The view keeps just the gesture's state and reports row
 * numbers through signals; the page looks the group up in its row model. Two database watches feed
 * the page, one with the groups and one with the item counts, and either may answer first. A
 * finished drag becomes a pending order that wins over the watched groups until an answer with the
 * same sequence of ids arrives.
 */
#include "tavlo/ui/items/groups_page.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/flow.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/l10n/items_texts.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/controls/two_line_delegate.h"
#include "tavlo/ui/items/group_dialogs.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPromise>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

namespace GroupsT = ItemsTexts;

constexpr char32_t groupsHandleGlyph = 0xE945; // drag_indicator
constexpr char32_t groupsBinGlyph = 0xE872; // delete

// A group row: the handle, the Arabic name over the second line, the bin, a divider under it and,
// while a drag hovers it, the accent's outline.
class GroupRowDelegate : public TwoLineDelegate {
public:
    explicit GroupRowDelegate(GroupListView* view)
        : TwoLineDelegate(groupRowLook(), view)
        , _view(view)
    {
    }

protected:
    // The drop mark is the only mark a group row shows: no hover or selection under it.
    void paintUnder(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override { }
    void paintIcon(
        QPainter* painter, const QRect& icon, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        quv::QuvSymbols::paint(*painter, icon, groupsHandleGlyph, quv::C::muted());
    }
    int trailingRoom(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The look's trailing margin already holds 12 px, so 48 + 4 - 12 = 40 px are asked for
        // here; together they make the bin's column and a gap of 4 px.
        return GroupListView::binWidth + 4 - groupsIconInset;
    }
    void paintExtras(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        painter->setRenderHint(QPainter::Antialiasing);
        // Has to match GroupListView::binRect(), or taps would land beside the painted bin.
        // QRect::right() is the last pixel inside, hence the + 1: a row over x 0 to 399 gives a
        // bin over 352 to 399, which visualRect() mirrors to 0 to 47 in a right-to-left layout.
        const QRect bin = QStyle::visualRect(option.direction, r,
            QRect(r.right() - GroupListView::binWidth + 1, r.top(), GroupListView::binWidth, r.height()));
        quv::QuvSymbols::paint(
            *painter, QRect(bin.center() - QPoint(12, 12), QSize(24, 24)), groupsBinGlyph, quv::C::muted());
        painter->setPen(QPen(quv::C::line(), 1));
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        // dragTarget() is -1 while no drag runs, which matches no row, so the outline needs no
        // further test.
        if (_view->dragTarget() == index.row()) {
            painter->setPen(QPen(quv::C::accent(), 2));
            // The 2 px pen reaches 1 px to each side of its path; drawing 1 px further in keeps
            // the outline inside its own row.
            painter->drawRect(r.adjusted(1, 1, -1, -1));
        }
    }

private:
    // The handle's glyph is centred in the handle's column; the texts start 4 px after it.
    static constexpr int groupsIconInset = (GroupListView::handleWidth - 24) / 2;
    static Look groupRowLook()
    {
        Look look;
        look.height = GroupListView::rowHeight;
        look.margins = QMargins(groupsIconInset, 8, groupsIconInset, 8);
        look.iconSize = 24;
        // Counted from the leading margin, which has already used 12 px: 48 + 4 - 12 = 40, so the
        // texts begin 52 px from the row's edge.
        look.textIndent = GroupListView::handleWidth + 4 - groupsIconInset;
        look.subtitleRole = GroupsPage::subtitleRole;
        return look;
    }

    GroupListView* _view;
};

} // namespace

// ---- The list

GroupListView::GroupListView(QWidget* parent)
    : QListView(parent)
{
    setObjectName(QStringLiteral("groups.list"));
    setFrameShape(QFrame::NoFrame);
    // Holds because groupRowLook() gives one fixed height for the rows; a look with varying
    // heights would have to drop this.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate reads dragTarget() back from this view while it paints, so whatever changes
    // _dragging or _dragTo must also update the viewport.
    setItemDelegate(new GroupRowDelegate(this));
}

// The rectangle is computed for a left-to-right row and then mirrored by the layout direction.
// Without a model, or for a row that does not exist, it is empty and so contains no point.
QRect GroupListView::handleRect(int row) const
{
    const QRect r = visualRect(model() ? model()->index(row, 0) : QModelIndex());
    if (!r.isValid())
        return {};
    return QStyle::visualRect(layoutDirection(), r, QRect(r.left(), r.top(), handleWidth, r.height()));
}

QRect GroupListView::binRect(int row) const
{
    const QRect r = visualRect(model() ? model()->index(row, 0) : QModelIndex());
    if (!r.isValid())
        return {};
    return QStyle::visualRect(
        layoutDirection(), r, QRect(r.right() - binWidth + 1, r.top(), binWidth, r.height()));
}

// Returns -1 when there are no rows. With clamp off a point beside the rows also gives -1, which
// suits taps; with clamp on, a drag that leaves the list still has a target: among 5 rows, a point
// above the first gives 0 and one below the last gives 4.
int GroupListView::_rowAt(const QPoint& pos, bool clamp) const
{
    if (!model() || model()->rowCount() == 0)
        return -1;
    const QModelIndex at = indexAt(pos);
    if (at.isValid())
        return at.row();
    if (!clamp)
        return -1;
    return pos.y() < visualRect(model()->index(0, 0)).top() ? 0 : model()->rowCount() - 1;
}

// The base class is not called, so QListView's own press handling does not mix with these
// gestures. The old _pressed is dropped first, so a press that hits no row cannot leave an earlier
// row waiting for its release.
void GroupListView::mousePressEvent(QMouseEvent* event)
{
    _pressed = -1;
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const int row = _rowAt(pos, false);
    if (row < 0)
        return;
    // A press on the handle leaves _pressed at -1, so its release can end in a move but not in an
    // edit or a delete. The target starts as the row itself, which is why the outline shows before
    // the pointer has moved.
    if (handleRect(row).contains(pos)) {
        _dragging = true;
        _dragFrom = row;
        _dragTo = row;
        viewport()->update();
        return;
    }
    _pressed = row;
}

void GroupListView::mouseMoveEvent(QMouseEvent* event)
{
    if (!_dragging)
        return;
    const int to = _rowAt(event->position().toPoint(), true);
    if (to != _dragTo) {
        _dragTo = to;
        viewport()->update();
    }
}

// The drag is ended before moved() is emitted, because the page answers that signal by replacing
// the rows, and the repaint must no longer find a target. A drop on the starting row emits
// nothing.
void GroupListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (_dragging) {
        _dragging = false;
        const int to = _rowAt(pos, true);
        const int from = _dragFrom;
        viewport()->update();
        if (from >= 0 && to >= 0 && from != to)
            emit moved(from, to);
        return;
    }
    const int row = _rowAt(pos, false);
    // A tap counts only when press and release hit the same row; sliding from row 2 to row 3 does
    // neither edit nor delete. The exchange also clears the press for the next gesture.
    const int pressed = std::exchange(_pressed, -1);
    if (row < 0 || row != pressed)
        return;
    if (binRect(row).contains(pos))
        emit deleteRow(row);
    else
        emit editRow(row);
}

void GroupListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second tap counts as a new press.
    mousePressEvent(event);
}

bool GroupListView::viewportEvent(QEvent* event)
{
    // Tool tips are answered completely here and the event is not passed on. The bin's rectangle
    // goes along with the text, so Qt takes the tip away once the pointer leaves the bin. Without
    // an AppScope the Arabic text is used.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = _rowAt(help->pos(), false);
        if (row >= 0 && binRect(row).contains(help->pos())) {
            const AppScope* scope = AppScope::find(this);
            QToolTip::showText(help->globalPos(),
                scope ? GroupsT::remove.of(scope->l()) : GroupsT::remove.ar.toString(), viewport(),
                binRect(row));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QListView::viewportEvent(event);
}

// ---- The page

GroupsPage::GroupsPage(QWidget* parent)
    : ListPage(GroupsT::groupsTitle.of(ContextX::l(parent)),
        Names { QStringLiteral("groupsPage"), QStringLiteral("groupsAppBar"), QStringLiteral("groups.list"),
            QStringLiteral("groups.add"), QStringLiteral("groups.area") },
        GroupsT::addGroup.of(ContextX::l(parent)), parent)
{
    const L& texts = l();
    // The rows take their own taps: only the handle drags, the bin deletes.
    _list = new GroupListView;
    setView(_list);
    auto* listPane = new QWidget;
    auto* listColumn = new QVBoxLayout(listPane);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    auto* hint = new QLabel(GroupsT::dragHint.of(texts));
    hint->setObjectName(QStringLiteral("groups.dragHint"));
    hint->setWordWrap(true);
    hint->setContentsMargins(16, 12, 16, 8);
    quv::QuvTextStyle hintStyle = ThemeText::bodySmall();
    hintStyle.colour = quv::C::muted();
    hintStyle.applyTo(hint);
    listColumn->addWidget(hint);

    // The subtitle cell looks up _counts when a row is asked for, not when the model is built, so
    // fresh counts need just a dataChanged(). The guarded pointer makes the cell return an empty
    // value once the page is gone.
    QPointer<GroupsPage> self(this);
    std::vector<RowColumn<db::ItemGroup>> columns;
    columns.emplace_back(
        GroupsT::groupsTitle.of(texts), [](const db::ItemGroup& g) { return QVariant(g.aNa); },
        Qt::AlignLeading | Qt::AlignVCenter, nullptr,
        std::vector<std::pair<int, RowColumn<db::ItemGroup>::Cell>> {
            { subtitleRole, [self](const db::ItemGroup& g) {
                 if (!self)
                     return QVariant();
                 return QVariant(rowSubtitle(self->l(), g, self->_counts ? &*self->_counts : nullptr));
             } } });
    _model = new RowModel<db::ItemGroup>(std::move(columns), this);
    setRows(_model, nullptr);
    // The delegate paints no hover mark, so hover events would bring nothing but repaints.
    _list->viewport()->setAttribute(Qt::WA_Hover, false);
    // The shown rows are passed, not the last answer: a second drag made while the first is still
    // pending builds on the order the user sees.
    connect(_list, &GroupListView::moved, this, [this](int from, int to) { _reorder(shown(), from, to); });
    connect(_list, &GroupListView::editRow, this, [this](int row) {
        if (const db::ItemGroup* g = _model->rowAt(row))
            _edit(*g);
    });
    connect(_list, &GroupListView::deleteRow, this, [this](int row) {
        if (const db::ItemGroup* g = _model->rowAt(row))
            _delete(*g);
    });
    listColumn->addWidget(_list, 1);
    setBody(listPane);

    _empty = new QLabel(GroupsT::noGroupsYet.of(texts));
    _empty->setObjectName(QStringLiteral("groups.empty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    _empty->setContentsMargins(24, 24, 24, 24);
    ThemeText::bodyLarge().applyTo(_empty);
    setEmptyNote(_empty);
}

QFuture<void> GroupsPage::open(QWidget* from)
{
    Navigator* nav = Navigator::of(from);
    if (!nav)
        return QtFuture::makeReadyFuture();
    // QPromise cannot be copied, so the handler shares it. Finishing on destroyed() covers each
    // way the page can go, not just the back button.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto* page = new GroupsPage(nav);
    QObject::connect(page, &QObject::destroyed, [promise] { promise->finish(); });
    nav->push(page);
    return promise->future();
}

// The insert position counts after the removal, and since `to` is below n it is at most the end of
// the shortened list. Moving 0 to 2 in A B C D leaves B C D and then gives B C A D; moving 3 to 1
// gives A D B C. Indexes out of range return the list unchanged.
std::vector<db::ItemGroup> GroupsPage::reordered(std::vector<db::ItemGroup> groups, int from, int to)
{
    const int n = int(groups.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return groups;
    db::ItemGroup moving = std::move(groups[size_t(from)]);
    groups.erase(groups.begin() + from);
    groups.insert(groups.begin() + to, std::move(moving));
    return groups;
}

bool GroupsPage::_sameOrder(
    const std::vector<db::ItemGroup>& pending, const std::vector<db::ItemGroup>& groups)
{
    // Only ids are compared, so a group renamed in the meantime does not keep the order pending.
    // The sizes come first because std::equal with three iterators would otherwise read past a
    // shorter second list.
    return pending.size() == groups.size()
        && std::equal(pending.begin(), pending.end(), groups.begin(),
            [](const db::ItemGroup& a, const db::ItemGroup& b) { return a.catId == b.catId; });
}

QString GroupsPage::rowSubtitle(
    const L& l, const db::ItemGroup& group, const std::map<qint64, qint64>* counts)
{
    // Counts that have not arrived and a group missing from them both show as 0.
    qint64 n = 0;
    if (counts) {
        const auto it = counts->find(group.catId);
        if (it != counts->end())
            n = it->second;
    }
    const QString items = GroupsT::itemCount.of(l, { QString::number(n) });
    if (group.eNa.isEmpty())
        return items;
    // Set apart, so that the count keeps its place after a Latin name on an Arabic screen.
    return firstStrongIsolate(group.eNa) + QStringLiteral("  ·  ") + items;
}

void GroupsPage::load()
{
    QPointer<GroupsPage> self(this);
    keep(db().catalogue().watchGroups(
        this,
        [self](const std::vector<db::ItemGroup>& groups) {
            if (self)
                self->_takeGroups(groups);
        },
        streamFailure()));
    keep(db().catalogue().watchGroupItemCounts(
        this,
        [self](const std::map<qint64, qint64>& counts) {
            if (self)
                self->_takeCounts(counts);
        },
        false, streamFailure()));
}

void GroupsPage::_takeGroups(const std::vector<db::ItemGroup>& groups)
{
    // An answer that still has the old order, such as one read before the write was done, does not
    // match and leaves the pending order on screen.
    _groups = groups;
    if (_pending && _sameOrder(*_pending, groups))
        _pending.reset();
    _render();
}

void GroupsPage::_takeCounts(const std::map<qint64, qint64>& counts)
{
    _counts = counts;
    // The rows themselves do not change, so a dataChanged() over them is enough and the scroll
    // position stays. The guard keeps an empty model from giving row -1 as the last one.
    if (!_model->rows().empty())
        emit _model->dataChanged(_model->index(0, 0), _model->index(_model->rowCount() - 1, 0));
}

void GroupsPage::_render()
{
    if (_pending) {
        _model->setRows(*_pending);
    } else if (_groups) {
        // An equal answer leaves the rows alone: no reset under the user's finger.
        if (_model->rows() != *_groups)
            _model->setRows(*_groups);
    }
    // _groups has no value before the first answer, so the note for an empty list cannot flash up
    // while the page is still loading.
    showEmpty(_groups && _groups->empty() && !_pending);
}

void GroupsPage::_reorder(const std::vector<db::ItemGroup>& groups, int from, int to)
{
    const int n = int(groups.size());
    if (from == to || from < 0 || to < 0 || from >= n || to >= n)
        return;
    std::vector<db::ItemGroup> copy = reordered(groups, from, to);
    std::vector<qint64> ids;
    ids.reserve(copy.size());
    for (const db::ItemGroup& g : copy)
        ids.push_back(g.catId);
    _pending = std::move(copy);
    _render();
    // Not waited for; a failure reaches the error bar and the pending order stays.
    db::AppDatabase& database = db();
    QFuture<void> write = database.catalogue().reorderGroups(std::move(ids));
    // The flow is given the database instead of the page and its steps touch nothing of the page,
    // so the write does not depend on the page staying open.
    Flow(&database, [](std::exception_ptr error) {
        ErrorReport::report(error);
    }).then([write] {
          return write;
      }).start();
}

void GroupsPage::_edit(const std::optional<db::ItemGroup>& group)
{
    editGroup(control(), group);
}

void GroupsPage::_delete(const db::ItemGroup& group)
{
    deleteGroupAsk(control(), group);
}

void GroupsPage::addClicked()
{
    // No group means a new one; a row's tap passes the group it found instead.
    _edit(std::nullopt);
}

} // namespace tavlo
