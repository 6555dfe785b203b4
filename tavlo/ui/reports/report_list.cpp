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

quv::QuvTextStyle reportListAmountStyle(const ReportListEntry& entry)
{
    const QColor colour = entry.amountColour.value_or(quv::C::ink());
    return quv::T::bold(entry.largeAmount ? 16 : 14, colour);
}

} // namespace

void ReportListModel::setEntries(int count, EntryAt entryAt)
{
    beginResetModel();
    _count = std::max(0, count);
    _entryAt = std::move(entryAt);
    endResetModel();
}

ReportListEntry ReportListModel::entry(int row) const
{
    if (row < 0 || row >= _count || !_entryAt)
        return {};
    return _entryAt(row);
}

int ReportListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : _count;
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return entry(index.row()).title;
}

ReportListDelegate::ReportListDelegate(bool compact, QObject* parent)
    : QStyledItemDelegate(parent)
    , _compact(compact)
{
}

QSize ReportListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return { std::max(1, option.rect.width()), _compact ? compactHeight : rowHeight };
}

void ReportListDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const ReportListModel*>(index.model());
    if (!model)
        return;
    const ReportListEntry entry = model->entry(index.row());
    const Qt::LayoutDirection dir = option.direction;
    const QRect row = option.rect;
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver)
        p.fillRect(row, quv::C::coatShade());

    // Laid out left to right, then mirrored for the direction.
    const auto placed = [&](const QRect& ltr) { return QStyle::visualRect(dir, row, ltr); };
    int start = row.left() + reportListSide;
    int end = row.right() - reportListSide;
    if (!entry.badge.isEmpty()) {
        const QRect badge
            = placed(QRect(start, row.center().y() - reportListBadge / 2, reportListBadge, reportListBadge));
        p.setPen(Qt::NoPen);
        p.setBrush(quv::C::accentSoft());
        p.drawEllipse(badge);
        const quv::QuvTextStyle badgeStyle = quv::T::semi(12, quv::C::accentDeep());
        p.setFont(badgeStyle.font());
        p.setPen(badgeStyle.colour);
        p.drawText(badge, Qt::AlignCenter, entry.badge);
        start += reportListBadge + reportListGap;
    }
    if (!entry.amount.isEmpty()) {
        const quv::QuvTextStyle style = reportListAmountStyle(entry);
        const int width
            = std::min(DocAmount::paintedWidth(entry.amount, entry.amountSecond, style), (end - start) / 2);
        DocAmount::paint(p, placed(QRect(end - width, row.top(), width, row.height())), entry.amount,
            entry.amountSecond, style, dir);
        end -= width + reportListGap;
    }
    const quv::QuvTextStyle titleStyle = quv::T::semi(_compact ? 14 : 15, quv::C::ink());
    const quv::QuvTextStyle subStyle = quv::T::reg(quv::C::sub(), _compact ? 12 : 13);
    const QFontMetrics titleMetrics(titleStyle.font());
    const QFontMetrics subMetrics(subStyle.font());
    const int textWidth = std::max(0, end - start);
    const bool hasSub = !entry.subtitle.isEmpty();
    const int height = titleMetrics.height() + (hasSub ? subMetrics.height() + 2 : 0);
    int top = row.top() + (row.height() - height) / 2;
    const Qt::Alignment lead = QStyle::visualAlignment(dir, Qt::AlignLeft | Qt::AlignVCenter);
    p.setFont(titleStyle.font());
    p.setPen(titleStyle.colour);
    p.drawText(placed(QRect(start, top, textWidth, titleMetrics.height())), int(lead),
        titleMetrics.elidedText(entry.title, Qt::ElideRight, textWidth));
    if (hasSub) {
        top += titleMetrics.height() + 2;
        p.setFont(subStyle.font());
        p.setPen(subStyle.colour);
        p.drawText(placed(QRect(start, top, textWidth, subMetrics.height())), int(lead),
            subMetrics.elidedText(entry.subtitle, Qt::ElideRight, textWidth));
    }
    p.setPen(quv::C::line());
    p.drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    p.restore();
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
    connect(_view, &QListView::clicked, this, [this](const QModelIndex& index) { tap(index.row()); });
    addWidget(_view);
    setCurrentWidget(_blank);
}

void ReportList::showBlank()
{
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
    if (row < 0 || row >= count() || !_onTap)
        return;
    // The function may replace the rows; a copy outlives that.
    OnTap onTap = _onTap;
    onTap(row);
}

} // namespace tavlo
