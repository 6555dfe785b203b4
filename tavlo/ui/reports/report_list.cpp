/*
 * Draws the list shared by the report pages and switches between rows, a waiting bar, a text for
 * no rows and a blank page. The caller gives a row count and a function that makes one entry; the
 * model calls it whenever a row's data is needed and stores none of the entries. The delegate
 * takes its texts, badge and amount from those entries and shares out the row's width among them.
 * Rows have one fixed height, which lets long lists lay out without asking for each row.
 */
#include "tavlo/ui/reports/report_list.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/type.h"
#include "tavlo/ui/controls/doc_amount.h"
#include "tavlo/ui/controls/theme_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

constexpr int reportListSide = 16;
constexpr int reportListBadge = 28;
constexpr int reportListGap = 12;

// An entry without a colour of its own gets the ordinary ink colour. Drawing and measuring both
// use this style, so the measured width fits the painted text.
quv::QuvTextStyle reportListAmountStyle(const ReportListEntry& entry)
{
    const QColor colour = entry.amountColour.value_or(quv::C::ink());
    return quv::T::bold(entry.largeAmount ? 16 : 14, colour);
}

// The rank badge is the row's icon; without one the texts start at the content's edge.
TwoLineDelegate::Look reportListLook(bool compact)
{
    TwoLineDelegate::Look look;
    look.height = compact ? ReportListDelegate::compactHeight : ReportListDelegate::rowHeight;
    look.margins = QMargins(reportListSide, 4, reportListSide, 4);
    look.iconSize = reportListBadge;
    // The badge's width and the gap after it: 28 + 12 = 40 pixels before the texts.
    look.textIndent = reportListBadge + reportListGap;
    look.subtitleRole = ReportListModel::subtitleRole;
    look.centreLoneTitle = true;
    return look;
}

ReportListEntry reportListEntryOf(const QModelIndex& index)
{
    // An index from any other model, or an invalid one, gives an empty entry, so the callers need
    // no check of their own.
    const auto* model = qobject_cast<const ReportListModel*>(index.model());
    return model ? model->entry(index.row()) : ReportListEntry();
}

} // namespace

void ReportListModel::setEntries(int count, EntryAt entryAt)
{
    beginResetModel();
    // A negative count becomes 0, so rowCount cannot report fewer than no rows.
    _count = std::max(0, count);
    _entryAt = std::move(entryAt);
    _made = 0;
    endResetModel();
}

ReportListEntry ReportListModel::entry(int row) const
{
    if (row < 0 || row >= _count || !_entryAt)
        return {};
    // Counts the entries made since the last reset. Nothing is cached, and drawing one row asks
    // several times, so the row function should be cheap and give the same answer each time.
    ++_made;
    return _entryAt(row);
}

int ReportListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invisible root has rows, and a row has no children.
    return parent.isValid() ? 0 : _count;
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return entry(index.row()).title;
    if (role == subtitleRole)
        return entry(index.row()).subtitle;
    return {};
}

ReportListDelegate::ReportListDelegate(bool compact, QObject* parent)
    : TwoLineDelegate(reportListLook(compact), parent)
    , _compact(compact)
{
}

QSize ReportListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The width is kept at 1 or more for options that have no rectangle yet. The height does not
    // depend on the row, as the view's uniform item sizes require.
    return { std::max(1, option.rect.width()), look().height };
}

QFont ReportListDelegate::rowTitleFont(const QFont&) const
{
    return quv::T::semi(_compact ? 14 : 15, quv::C::ink()).font();
}

QFont ReportListDelegate::rowSubtitleFont(const QFont&) const
{
    return quv::T::reg(quv::C::sub(), _compact ? 12 : 13).font();
}

QColor ReportListDelegate::subtitleColour(const QModelIndex&) const
{
    return quv::C::sub();
}

int ReportListDelegate::leadingRoom(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    return reportListEntryOf(index).badge.isEmpty() ? 0 : look().textIndent;
}

int ReportListDelegate::_amountWidth(const QStyleOptionViewItem& option, const ReportListEntry& entry) const
{
    if (entry.amount.isEmpty())
        return 0;
    // At most half of what the badge leaves.
    const int room = option.rect.marginsRemoved(look().margins).width()
        - (entry.badge.isEmpty() ? 0 : look().textIndent);
    return std::min(
        DocAmount::paintedWidth(entry.amount, entry.amountSecond, reportListAmountStyle(entry)), room / 2);
}

int ReportListDelegate::trailingRoom(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ReportListEntry entry = reportListEntryOf(index);
    // The gap keeps the texts clear of the amount: an amount 144 wide reserves 156, and a row
    // without an amount reserves nothing.
    return entry.amount.isEmpty() ? 0 : _amountWidth(option, entry) + reportListGap;
}

void ReportListDelegate::paintUnder(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The hover shade covers the full row, margins included, and lies beneath the texts and the
    // badge.
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, quv::C::coatShade());
}

void ReportListDelegate::paintIcon(
    QPainter* painter, const QRect& icon, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const QString badge = reportListEntryOf(index).badge;
    if (badge.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // The circle is filled without an outline; the pen is set again below, since the number could
    // not be drawn without one.
    painter->setPen(Qt::NoPen);
    painter->setBrush(quv::C::accentSoft());
    painter->drawEllipse(icon);
    const quv::QuvTextStyle badgeStyle = quv::T::semi(12, quv::C::accentDeep());
    painter->setFont(badgeStyle.font());
    painter->setPen(badgeStyle.colour);
    painter->drawText(icon, Qt::AlignCenter, badge);
}

void ReportListDelegate::paintExtras(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect row = option.rect;
    const ReportListEntry entry = reportListEntryOf(index);
    if (!entry.amount.isEmpty()) {
        const QRect inner = row.marginsRemoved(look().margins);
        const int width = _amountWidth(option, entry);
        // QRect's right is the last pixel inside, hence the + 1. With inner from 16 to 343 and a
        // width of 144 the amount starts at 200; visualRect mirrors that to 16 in a right-to-left
        // layout.
        const QRect ltr(inner.right() - width + 1, row.top(), width, row.height());
        DocAmount::paint(*painter, QStyle::visualRect(option.direction, inner, ltr), entry.amount,
            entry.amountSecond, reportListAmountStyle(entry), option.direction);
    }
    painter->setPen(quv::C::line());
    // The dividing line lies on the row's own last pixel line, so neighbouring rows do not paint
    // over it.
    painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
}

ReportList::ReportList(const QString& nothingText, bool compact, QWidget* parent)
    : QStackedWidget(parent)
{
    _blank = new QWidget;
    addWidget(_blank);

    _waiting = new QWidget;
    auto* waitColumn = new QVBoxLayout(_waiting);
    _progress = new QProgressBar;
    _progress->setObjectName(QStringLiteral("reportListProgress"));
    // An equal minimum and maximum make the bar show activity without a percentage.
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setMaximumWidth(240);
    waitColumn->addStretch(1);
    waitColumn->addWidget(_progress, 0, Qt::AlignHCenter);
    waitColumn->addStretch(1);
    addWidget(_waiting);

    _nothing = new QLabel(nothingText);
    _nothing->setObjectName(QStringLiteral("reportListNothing"));
    _nothing->setAlignment(Qt::AlignCenter);
    quv::QuvTextStyle quiet = ThemeText::bodyLarge();
    quiet.colour = ThemeText::outline();
    quiet.applyTo(_nothing);
    addWidget(_nothing);

    _model = new ReportListModel(this);
    _view = new QListView;
    _view->setObjectName(QStringLiteral("reportListView"));
    _view->setModel(_model);
    _view->setItemDelegate(new ReportListDelegate(compact, _view));
    // Every row has the same height: a list of a million moves lays out at once.
    _view->setUniformItemSizes(true);
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _view->setFrameShape(QFrame::NoFrame);
    _view->setMouseTracking(true);
    _view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Clicks go through tap, so a call from code meets the same checks as a real click.
    connect(_view, &QListView::clicked, this, [this](const QModelIndex& index) { tap(index.row()); });
    addWidget(_view);
    setCurrentWidget(_blank);
}

void ReportList::showBlank()
{
    // Dropping the row function also releases the data it holds, and clearing _onTap keeps an old
    // handler from meeting rows that are gone.
    _model->setEntries(0, {});
    _onTap = {};
    setCurrentWidget(_blank);
}

void ReportList::showWaiting()
{
    _model->setEntries(0, {});
    _onTap = {};
    setCurrentWidget(_waiting);
}

// Replaces rows and tap function together, so a tap cannot reach the handler of an earlier list. A
// count of 0 shows the text for no rows, which differs from the blank page.
void ReportList::setEntries(int count, ReportListModel::EntryAt entryAt, OnTap onTap)
{
    _model->setEntries(count, std::move(entryAt));
    _onTap = std::move(onTap);
    setCurrentWidget(count > 0 ? static_cast<QWidget*>(_view) : _nothing);
}

bool ReportList::showsBlank() const
{
    return currentWidget() == _blank;
}

bool ReportList::showsWaiting() const
{
    return currentWidget() == _waiting;
}

bool ReportList::showsNothing() const
{
    return currentWidget() == _nothing;
}

bool ReportList::showsRows() const
{
    return currentWidget() == _view;
}

int ReportList::count() const
{
    return _model->rowCount();
}

void ReportList::tap(int row)
{
    // A row out of range or a list without a tap function is ignored, so callers may pass any
    // number.
    if (row < 0 || row >= count() || !_onTap)
        return;
    // The function may replace the rows; a copy outlives that.
    OnTap onTap = _onTap;
    onTap(row);
}

} // namespace tavlo
