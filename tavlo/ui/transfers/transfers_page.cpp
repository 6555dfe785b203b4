/*
 * Shows the transfers between stores as painted cards that follow the database. load() reads the
 * stores and then watches the transfers; the answers go through _take() into the row model, whose
 * column turns a row into title, subtitle, number, status and status colour by role.
 * TransferRowDelegate reads those roles back to draw the badge and the chip, so the role numbers
 * tie the two together. The stores have to come before the rows, since the titles look their names
 * up in _stores. A tap on a card or on the add button leads to TransferPage.
 */
#include "tavlo/ui/transfers/transfers_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/transfer_texts.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/controls/two_line_delegate.h"
#include "tavlo/ui/shell/access_scope.h"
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

#include <algorithm>

namespace tavlo {

namespace {

namespace TT = TransferTexts;

// Of these 84 pixels transferCard() leaves 76 for the card, and the row margins of 12 above and
// below leave 60 for the content.
constexpr int transferRowHeight = 84;
constexpr int transferBadgeSize = 40;

// The status chip's size for `status`.
QSize transferChipSize(const QString& status)
{
    // Font and padding are those of TransferStatusChip, so that the painted chip and the widget
    // come out alike.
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
        // The half pixel puts the path on pixel centres; on the pixel edges a thin outline would
        // blur over two rows of pixels.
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
        // The text stops 12 pixels before the chip, however long the status is in the current
        // language.
        return transferChipSize(index.data(TransfersPage::statusRole).toString()).width() + 12;
    }

    void paintExtras(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect inner = option.rect.marginsRemoved(look().margins);
        const QString status = index.data(TransfersPage::statusRole).toString();
        const QSize size = transferChipSize(status);
        // QRect::right() is the last pixel inside, hence the + 1: with inner.right() at 299 and a
        // chip 60 wide, the left edge is 240 and the chip covers 240 to 299. visualRect() then
        // mirrors it to the left side for a right-to-left layout.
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
        // 24 is the card's inset of 12 plus 12 inside it, and 12 is its inset of 4 plus 8. A
        // change in transferCard() needs the same change here.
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
    // setViewportMargins() is protected in Qt's scroll area, which is why this class exists.
    void keepBottomRoom(int room) { setViewportMargins(0, 0, 0, room); }
};

} // namespace

TransfersPage::TransfersPage(QWidget* parent)
    : ListPage(TT::listTitle.of(ContextX::l(parent)),
        Names { QStringLiteral("transfersPage"), QStringLiteral("transfersAppBar"),
            QStringLiteral("transfers.list"), QStringLiteral("transfers.new") },
        TT::newTransfer.of(ContextX::l(parent)), parent)
{
    const L& texts = l();

    // The cells live in the model and run whenever a view asks for data, so they hold a guarded
    // pointer and give an empty value once the page has gone.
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
    auto* view = new TransferListView;
    view->keepBottomRoom(bottomRoom);
    view->setFrameShape(QFrame::NoFrame);
    view->setUniformItemSizes(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setView(view);
    setRows(_model, new TransferRowDelegate(nullptr));

    // The note lies over the list, whose room stays under it.
    _empty = new QLabel(TT::nothingFound.of(texts), view);
    _empty->setObjectName(QStringLiteral("transfers.empty"));
    _empty->setAlignment(Qt::AlignCenter);
    quv::QuvTextStyle emptyStyle = ThemeText::bodyLarge();
    emptyStyle.colour = quv::C::muted();
    emptyStyle.applyTo(_empty);
    // Stays hidden until _take() has had an answer, so that a list still loading doesn't read as
    // empty.
    _empty->hide();

    labelAddButton();
    QPushButton* add = addButton();
    add->setAccessibleName(TT::newTransfer.of(texts));
    add->setIconSize(QSize(24, 24));
    add->setMinimumHeight(56);
}

void TransfersPage::open(QWidget* from)
{
    if (Navigator* nav = Navigator::of(from))
        nav->push(new TransfersPage(nav));
}

QString TransfersPage::rowTitle(
    const L& l, const std::map<qint64, db::Store>& stores, const db::TransferSummary& row)
{
    // wid is the source and wid2 the target. The last argument asks for isolated names, because
    // this text is meant for the screen.
    return transferRoute(l, stores, row.transfer.wid, row.transfer.wid2, true);
}

QString TransfersPage::rowSubtitle(const L& l, const db::TransferSummary& row)
{
    // A transfer of 3 lines with the note "urgent" gives the date, the items text for 3 and
    // "urgent"; without a note the third part and its separator are left out.
    QStringList parts { Fmt::date(row.transfer.rDate), TT::items.of(l, { QString::number(row.lines) }) };
    if (!row.transfer.rDoc.isEmpty())
        parts.append(row.transfer.rDoc);
    return parts.join(QStringLiteral("  ·  "));
}

// The watch starts inside the answer for the stores: started beside it, the first rows could be
// titled with empty store names. _stores is set just here, and later answers of the watch reuse
// it.
void TransfersPage::load()
{
    QPointer<TransfersPage> self(this);
    fetch(db().stock().storeMap(), [self](const std::map<qint64, db::Store>& stores) {
        self->_stores = stores;
        self->keep(self->db().stock().watchTransfers(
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
    // Tells an answer without rows from no answer yet.
    _answered = true;
    _model->setRows(rows);
    _empty->setVisible(rows.empty());
    _placeEmpty();
}

void TransfersPage::rowClicked(int row)
{
    _open(row);
}

void TransfersPage::addClicked()
{
    _newTransfer();
}

void TransfersPage::_open(int index)
{
    // An index without a row gives null, and nothing opens.
    if (const db::TransferSummary* row = _model->rowAt(index))
        TransferPage::open(this, row->transfer.guid);
}

void TransfersPage::_newTransfer()
{
    TransferPage::open(this, std::nullopt);
}

void TransfersPage::resizeEvent(QResizeEvent* event)
{
    ListPage::resizeEvent(event);
    _placeEmpty();
}

void TransfersPage::_placeEmpty()
{
    // The label is a child of the list and not of its viewport, so the viewport's geometry, given
    // in the list's coordinates, fits as it is. It leaves out the room kept for the button, which
    // centres the note in the visible part.
    _empty->setGeometry(list()->viewport()->geometry());
}

} // namespace tavlo
