#include "tavlo/ui/stock_docs/damaged_list_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/app_scope.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/l10n/stock_docs_texts.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/stock_docs/damaged_entry_page.h"
#include "tavlo/ui/stock_docs/damaged_view_page.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace tavlo {

namespace {

namespace DamagedListT = DamagedTexts;

constexpr int damagedRowHeight = 64;

// A write-off row: the number in a round badge, the date, the note under it, a thin divider.
class DamagedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), damagedRowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect row = option.rect;
        const Qt::LayoutDirection dir = option.direction;
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(row, quv::C::coatShade());
        painter->setPen(quv::C::line());
        painter->drawLine(row.bottomLeft(), row.bottomRight());

        const QRect badge
            = QStyle::visualRect(dir, row, QRect(row.left() + 16, row.center().y() - 20, 40, 40));
        painter->setPen(Qt::NoPen);
        painter->setBrush(quv::C::accentSoft());
        painter->drawEllipse(badge);
        QFont badgeFont = option.font;
        badgeFont.setWeight(QFont::DemiBold);
        painter->setFont(badgeFont);
        painter->setPen(quv::C::accentDeep());
        painter->drawText(badge, Qt::AlignCenter,
            QFontMetrics(badgeFont).elidedText(
                index.data(DamagedListPage::numberRole).toString(), Qt::ElideRight, badge.width() - 4));

        const QRect text = QStyle::visualRect(
            dir, row, QRect(row.left() + 72, row.top() + 8, row.width() - 88, row.height() - 16));
        // Absolute sides: the painter already runs right to left in an Arabic screen.
        const Qt::Alignment side
            = Qt::AlignAbsolute | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        const QRect top(text.left(), text.top(), text.width(), text.height() / 2);
        const QRect bottom(text.left(), top.bottom() + 1, text.width(), text.height() - top.height() - 1);
        painter->setFont(option.font);
        painter->setPen(quv::C::ink());
        painter->drawText(top, int(side | Qt::AlignBottom), index.data(Qt::DisplayRole).toString());
        QFont noteFont = option.font;
        noteFont.setPointSizeF(std::max(7.0, noteFont.pointSizeF() - 1));
        painter->setFont(noteFont);
        painter->setPen(quv::C::muted());
        painter->drawText(bottom, int(side | Qt::AlignTop),
            QFontMetrics(noteFont).elidedText(
                index.data(DamagedListPage::noteRole).toString(), Qt::ElideRight, bottom.width()));
        painter->restore();
    }
};

} // namespace

DamagedListPage::DamagedListPage(QWidget* parent)
    : ListPage(DamagedListT::title.of(ContextX::l(parent)),
        Names { QStringLiteral("damagedListPage"), QStringLiteral("damagedAppBar"),
            QStringLiteral("damaged.list"), QStringLiteral("damaged.add") },
        DamagedListT::add.of(ContextX::l(parent)), parent)
{
    const L& texts = l();
    std::vector<RowColumn<db::Settlement>> columns;
    columns.emplace_back(
        DamagedListT::title.of(texts),
        [](const db::Settlement& s) { return QVariant(Fmt::dateTime(s.sDate)); },
        Qt::AlignLeading | Qt::AlignVCenter, nullptr,
        std::vector<std::pair<int, RowColumn<db::Settlement>::Cell>> {
            { numberRole, [](const db::Settlement& s) { return QVariant(QString::number(s.sNum)); } },
            { noteRole, [](const db::Settlement& s) { return QVariant(s.sDoc); } },
        });
    _model = new RowModel<db::Settlement>(std::move(columns), this);
    setRows(_model, new DamagedRowDelegate(nullptr));
    // The rows paint their own hover.
    list()->setMouseTracking(true);
    list()->viewport()->setAutoFillBackground(false);

    _empty = new QLabel(DamagedListT::nothingFound.of(texts));
    _empty->setObjectName(QStringLiteral("damaged.empty"));
    _empty->setAlignment(Qt::AlignCenter);
    setEmptyNote(_empty);
    labelAddButton();
}

void DamagedListPage::open(QWidget* from)
{
    if (Navigator* nav = Navigator::of(from))
        nav->push(new DamagedListPage(nav));
}

void DamagedListPage::load()
{
    QPointer<DamagedListPage> self(this);
    keep(db().watchSettlements(
        1, this,
        [self](const std::vector<db::Settlement>& rows) {
            if (self)
                self->_take(rows);
        },
        streamFailure()));
}

void DamagedListPage::failed(std::exception_ptr error)
{
    ErrorReport::report(error);
}

void DamagedListPage::_take(const std::vector<db::Settlement>& rows)
{
    _answered = true;
    _model->setRows(rows);
    showEmpty(rows.empty());
}

void DamagedListPage::rowClicked(int row)
{
    _openRow(row);
}

void DamagedListPage::addClicked()
{
    _addNew();
}

void DamagedListPage::_openRow(int row)
{
    const db::Settlement* settlement = _model->rowAt(row);
    if (!settlement)
        return;
    if (Navigator* nav = Navigator::of(this))
        nav->push(new DamagedViewPage(*settlement, nav));
}

void DamagedListPage::_addNew()
{
    if (Navigator* nav = Navigator::of(this))
        nav->push(new DamagedEntryPage(nav));
}

} // namespace tavlo
