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
#include <QPushButton>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

namespace DamagedListT = DamagedTexts;

constexpr char32_t damagedAddGlyph = 0xE145; // add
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
    : Page(parent)
{
    setObjectName(QStringLiteral("damagedListPage"));
    setErrorRoute(ErrorRoute::ErrorBar);
    const L& texts = l();
    setLayoutDirection(texts.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new quv::QuvAppBar(DamagedListT::title.of(texts));
    _bar->setObjectName(QStringLiteral("damagedAppBar"));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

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
    _list = new QListView;
    _list->setObjectName(QStringLiteral("damaged.list"));
    _list->setModel(_model);
    _list->setItemDelegate(new DamagedRowDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setUniformItemSizes(true);
    _list->setMouseTracking(true);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->viewport()->setAutoFillBackground(false);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { _openRow(index.row()); });
    column->addWidget(_list, 1);

    _empty = new QLabel(DamagedListT::nothingFound.of(texts), this);
    _empty->setObjectName(QStringLiteral("damaged.empty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->hide();

    _add = new QPushButton(DamagedListT::add.of(texts), this);
    _add->setObjectName(QStringLiteral("damaged.add"));
    _add->setProperty("quvKind", QStringLiteral("fab"));
    _add->setIcon(quv::QuvSymbols::icon(damagedAddGlyph, quv::C::onAccent()));
    _add->setIconSize(QSize(20, 20));
    _add->setCursor(Qt::PointingHandCursor);
    connect(_add, &QPushButton::clicked, this, [this] { _addNew(); });
    _add->raise();

    if (AppScope* scope = AppScope::find(this))
        connect(scope, &AppScope::databaseChanged, this, &DamagedListPage::refresh);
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

void DamagedListPage::_take(const std::vector<db::Settlement>& rows)
{
    _answered = true;
    _model->setRows(rows);
    _empty->setVisible(rows.empty());
    _placeAdd();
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

void DamagedListPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    _placeAdd();
}

void DamagedListPage::_placeAdd()
{
    const int top = _bar->height();
    _empty->setGeometry(0, top, width(), std::max(0, height() - top));
    _empty->raise();
    _add->adjustSize();
    const QSize size = _add->sizeHint();
    const int margin = 16;
    const int y = height() - size.height() - margin;
    const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - size.width() - margin;
    _add->setGeometry(QRect(QPoint(x, y), size));
    _add->raise();
}

} // namespace tavlo
