/*
 * Shows the findings of one kind as a list that grows with its rows. The model maps a row to an
 * index in a shared report and produces texts and flags per role; the delegate turns those flags
 * into the row's mark and chevron. A change in the number of shown rows resets the model, and the
 * list answers that reset by fixing its height anew. Clicks and Enter leave the list as one signal
 * carrying the row, which the receiver looks up in the model again.
 */
#include "tavlo/ui/maintenance/finding_list.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/ui/controls/two_line_delegate.h"
#include "tavlo/ui/maintenance/maintenance_texts.h"

#include <QKeyEvent>
#include <QPainter>

namespace tavlo {

namespace {

constexpr char32_t repairMark = 59497;
constexpr char32_t infoMark = 59534;
constexpr char32_t chevronLtr = 0xE5CC; // chevron_right: forward in left to right
constexpr int chevronSize = 20;

class FindingDelegate : public TwoLineDelegate {
public:
    explicit FindingDelegate(QObject* parent)
        : TwoLineDelegate(look(), parent)
    {
    }

    // Static because the constructor calls it before the base class exists; `paintExtras` reads
    // the same margins from it.
    static Look look()
    {
        Look l;
        // `FindingList` multiplies the same constant by the row count to get its height, so a row
        // painted at another height would be cut off or leave a gap.
        l.height = FindingList::rowHeight;
        l.margins = QMargins(12, 4, 12, 4);
        l.iconSize = 18;
        l.textIndent = 30;
        l.subtitleRole = FindingModel::subtitleRole;
        l.centreLoneTitle = true;
        l.boldTitle = false;
        return l;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Left to itself a painter lays a text out by its first letter: an Arabic item name would
        // turn an English row, a Latin one an Arabic row.
        painter->save();
        painter->setLayoutDirection(option.direction);
        TwoLineDelegate::paint(painter, option, index);
        painter->restore();
    }

protected:
    void paintIcon(QPainter* painter, const QRect& icon, const QStyleOptionViewItem&,
        const QModelIndex& index) const override
    {
        const bool fixable = index.data(FindingModel::payloadRole).toBool();
        quv::QuvSymbols::paint(*painter, icon, fixable ? repairMark : infoMark,
            fixable ? quv::C::accent() : quv::C::lineStrong());
    }
    int trailingRoom(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // The chevron's 20 pixels and a gap of 8 are kept free of text; a row without a chevron
        // gives up nothing.
        return index.data(FindingModel::chevronRole).toBool() ? chevronSize + 8 : 0;
    }
    void paintExtras(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!index.data(FindingModel::chevronRole).toBool())
            return;
        // `right()` is the last pixel inside a QRect, hence the + 1. In a row 300 wide starting at
        // 0 the content spans 12 to 287 and the box 268 to 287; in right to left `visualRect`
        // moves it to 12 to 31.
        const QRect content = option.rect.marginsRemoved(look().margins);
        const QRect box(content.right() - chevronSize + 1, content.center().y() - chevronSize / 2,
            chevronSize, chevronSize);
        // The chevron points forward: mirrored with the row in right to left.
        const QRect placed = QStyle::visualRect(option.direction, option.rect, box);
        painter->save();
        // `visualRect` has moved the box but not turned the glyph, so the painter is flipped
        // around the box itself.
        if (option.direction == Qt::RightToLeft) {
            painter->translate(placed.center().x() * 2 + 1, 0);
            painter->scale(-1, 1);
        }
        quv::QuvSymbols::paint(*painter, placed, chevronLtr, quv::C::muted());
        painter->restore();
    }
};

} // namespace

FindingModel::FindingModel(
    const L* l, std::shared_ptr<const MntReport> report, std::vector<int> rows, QObject* parent)
    : QAbstractListModel(parent)
    , _l(l)
    , _report(std::move(report))
    , _rows(std::move(rows))
{
}

void FindingModel::setShown(int count)
{
    // With 40 findings, 100 becomes 40 and -1 becomes 0. An unchanged count skips the reset, which
    // would cost the views their selection.
    const int next = std::clamp(count, 0, total());
    if (next == _shown)
        return;
    beginResetModel();
    _shown = next;
    endResetModel();
}

const MntIssue* FindingModel::issueAt(int row) const
{
    if (!_report || row < 0 || row >= _shown)
        return nullptr;
    // Two steps: with `_rows` {3, 7, 9}, row 1 is issue 7 of the report. The indexes are not
    // checked here, so they must come from this very report. The pointer is into the report and
    // lives as long as that does.
    return &_report->issues[size_t(_rows[size_t(row)])];
}

int FindingModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : _shown;
}

QVariant FindingModel::data(const QModelIndex& index, int role) const
{
    const MntIssue* issue = issueAt(index.row());
    if (!issue)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return mntPlaceText(*_l, issue->place, true);
    case Qt::AccessibleTextRole:
        return mntPlaceText(*_l, issue->place);
    case subtitleRole:
        // Its own direction, so that a column name and its value read in order in Arabic too.
        return issue->detail.isEmpty() ? QString() : QChar(0x2068) + issue->detail + QChar(0x2069);
    case payloadRole:
        return issue->hasPayload();
    case chevronRole:
        // `MaintenancePage` tests the same condition before it opens a row, so a chevron promises
        // a row that reacts; keep the two alike.
        return issue->place.isItem() || issue->place.isDocument();
    default:
        return {};
    }
}

FindingList::FindingList(FindingModel* model, QWidget* parent)
    : QListView(parent)
    , _model(model)
{
    // The list takes ownership, so the model may be made without a parent and goes with the list.
    model->setParent(this);
    setModel(model);
    setItemDelegate(new FindingDelegate(this));
    setUniformItemSizes(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) { emit opened(index.row()); });
    connect(model, &QAbstractItemModel::modelReset, this, &FindingList::fitRows);
    // Rows set before the list existed sent their reset to nobody here, so the first height is set
    // by hand.
    fitRows();
}

void FindingList::fitRows()
{
    setFixedHeight(_model->rowCount() * rowHeight);
    updateGeometry();
}

QSize FindingList::sizeHint() const
{
    return { 200, _model->rowCount() * rowHeight };
}

void FindingList::keyPressEvent(QKeyEvent* event)
{
    // Handled here and not passed on, so that Enter ends in the same signal as a click. Without a
    // current row the key goes to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit opened(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace tavlo
