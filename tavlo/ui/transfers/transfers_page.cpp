#include "tavlo/ui/transfers/transfers_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/app_scope.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/transfer_texts.h"
#include "tavlo/ui/controls/floating_button.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/controls/two_line_delegate.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/transfers/transfer_page.h"
#include "tavlo/ui/transfers/transfer_sheet.h"
#include "tavlo/ui/transfers/transfer_status.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

namespace TT = TransferTexts;

constexpr int transferRowHeight = 84;
constexpr int transferBadgeSize = 40;

// The status chip's size for `status`.
QSize transferChipSize(const QString& status)
{
    const QFontMetrics chipMetrics(ThemeText::labelSmall().font());
    return { chipMetrics.horizontalAdvance(status) + 2 * TransferStatusChip::padX,
        chipMetrics.height() + 2 * TransferStatusChip::padY };
}

// Paints one transfer card: the number badge, the route and the subtitle (each on up to two
// lines), the status chip.
class TransferRowDelegate : public TwoLineDelegate {
public:
    explicit TransferRowDelegate(QObject* parent)
        : TwoLineDelegate(transferRowLook(), parent)
    {
    }

protected:
    void paintUnder(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        paintBackground(painter, option, index);
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(transferCard(option.rect)).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter->setPen(quv::C::line());
        painter->setBrush(quv::C::coat());
        painter->drawPath(outline);
    }

    void paintIcon(QPainter* painter, const QRect& icon, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        paintBadge(painter, icon, index.data(TransfersPage::numberRole).toString(), option.font);
    }

    int trailingRoom(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return transferChipSize(index.data(TransfersPage::statusRole).toString()).width() + 12;
    }

    void paintExtras(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect inner = option.rect.marginsRemoved(look().margins);
        const QString status = index.data(TransfersPage::statusRole).toString();
        const QSize size = transferChipSize(status);
        const QRect chip = QStyle::visualRect(option.direction, inner,
            QRect(inner.right() - size.width() + 1, inner.center().y() - size.height() / 2, size.width(),
                size.height()));
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath chipPath;
        chipPath.addRoundedRect(QRectF(chip), TransferStatusChip::radius, TransferStatusChip::radius);
        painter->fillPath(chipPath, index.data(TransfersPage::statusColourRole).value<QColor>());
        painter->setFont(ThemeText::labelSmall().font());
        painter->setPen(ThemeText::labelSmall().colour);
        painter->drawText(chip, Qt::AlignCenter, status);
    }

private:
    // The card inside the row; the content sits 12 by 8 pixels inside the card.
    static QRect transferCard(const QRect& row) { return row.adjusted(12, 4, -12, -4); }

    static Look transferRowLook()
    {
        Look look;
        look.height = transferRowHeight;
        look.margins = QMargins(24, 12, 24, 12);
        look.iconSize = transferBadgeSize;
        look.textIndent = transferBadgeSize + 12;
        look.subtitleRole = TransfersPage::subtitleRole;
        look.titleLines = 2;
        look.subtitleLines = 2;
        return look;
    }
};

// A list whose last card stays clear of the floating button.
class TransferListView : public QListView {
public:
    using QListView::QListView;
    void keepBottomRoom(int room) { setViewportMargins(0, 0, 0, room); }
};

} // namespace

TransfersPage::TransfersPage(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("transfersPage"));
    const L& texts = l();
    setLayoutDirection(texts.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new quv::QuvAppBar(TT::listTitle.of(texts));
    _bar->setObjectName(QStringLiteral("transfersAppBar"));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    QPointer<TransfersPage> self(this);
    using Row = db::TransferSummary;
    std::vector<RowColumn<Row>> columns;
    columns.emplace_back(
        TT::listTitle.of(texts),
        [self](const Row& r) { return self ? QVariant(rowTitle(self->l(), self->_stores, r)) : QVariant(); },
        Qt::AlignLeading | Qt::AlignVCenter, nullptr,
        std::vector<std::pair<int, RowColumn<Row>::Cell>> {
            { subtitleRole,
                [self](const Row& r) { return self ? QVariant(rowSubtitle(self->l(), r)) : QVariant(); } },
            { numberRole, [](const Row& r) { return QVariant(QString::number(r.transfer.rNo)); } },
            { statusRole,
                [self](const Row& r) {
                    return self ? QVariant(transferStatus(self->l(), r.transfer)) : QVariant();
                } },
            { statusColourRole, [](const Row& r) { return QVariant(transferStatusColour(r.transfer)); } },
        });
    _model = new RowModel<Row>(std::move(columns), this);
    auto* list = new TransferListView;
    list->keepBottomRoom(bottomRoom);
    _list = list;
    _list->setObjectName(QStringLiteral("transfers.list"));
    _list->setModel(_model);
    _list->setItemDelegate(new TransferRowDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setUniformItemSizes(true);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { _open(index.row()); });
    column->addWidget(_list, 1);

    _empty = new QLabel(TT::nothingFound.of(texts), _list);
    _empty->setObjectName(QStringLiteral("transfers.empty"));
    _empty->setAlignment(Qt::AlignCenter);
    quv::QuvTextStyle emptyStyle = ThemeText::bodyLarge();
    emptyStyle.colour = quv::C::muted();
    emptyStyle.applyTo(_empty);
    _empty->hide();

    _new
        = new QPushButton(quv::QuvSymbols::icon(0xE145, quv::C::onAccent()), TT::newTransfer.of(texts), this);
    _new->setObjectName(QStringLiteral("transfers.new"));
    _new->setProperty("quvKind", QStringLiteral("fab"));
    _new->setAccessibleName(TT::newTransfer.of(texts));
    _new->setIconSize(QSize(24, 24));
    _new->setMinimumHeight(56);
    connect(_new, &QPushButton::clicked, this, [this] { _newTransfer(); });
    _new->raise();

    if (AppScope* scope = AppScope::find(this))
        connect(scope, &AppScope::databaseChanged, this, &TransfersPage::refresh);
}

void TransfersPage::open(QWidget* from)
{
    if (Navigator* nav = Navigator::of(from))
        nav->push(new TransfersPage(nav));
}

QString TransfersPage::rowTitle(
    const L& l, const std::map<qint64, db::Store>& stores, const db::TransferSummary& row)
{
    return transferRoute(l, stores, row.transfer.wid, row.transfer.wid2, true);
}

QString TransfersPage::rowSubtitle(const L& l, const db::TransferSummary& row)
{
    QStringList parts { Fmt::date(row.transfer.rDate), QString::number(row.lines) + TT::items.of(l) };
    if (!row.transfer.rDoc.isEmpty())
        parts.append(row.transfer.rDoc);
    return parts.join(QStringLiteral("  ·  "));
}

void TransfersPage::load()
{
    QPointer<TransfersPage> self(this);
    fetch(db().storeMap(), [self](const std::map<qint64, db::Store>& stores) {
        self->_stores = stores;
        self->keep(self->db().watchTransfers(
            self,
            [self](const std::vector<db::TransferSummary>& rows) {
                if (self)
                    self->_take(rows);
            },
            self->streamFailure()));
    });
}

void TransfersPage::_take(const std::vector<db::TransferSummary>& rows)
{
    _answered = true;
    _model->setRows(rows);
    _empty->setVisible(rows.empty());
    _placeButton();
}

void TransfersPage::_open(int index)
{
    if (const db::TransferSummary* row = _model->rowAt(index))
        TransferPage::open(this, row->transfer.guid);
}

void TransfersPage::_newTransfer()
{
    TransferPage::open(this, std::nullopt);
}

void TransfersPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    _placeButton();
}

void TransfersPage::_placeButton()
{
    placeFloatingButton(_new, this, _new->sizeHint().expandedTo(QSize(0, 56)));
    _empty->setGeometry(_list->viewport()->geometry());
}

} // namespace tavlo
