#include "tavlo/ui/transfers/transfers_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/app_scope.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/transfer_texts.h"
#include "tavlo/ui/controls/fixed_row_delegate.h"
#include "tavlo/ui/controls/theme_text.h"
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
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <algorithm>

namespace tavlo {

namespace {

namespace TT = TransferTexts;

constexpr int transferRowHeight = 84;
constexpr int transferBadgeSize = 40;

// Wraps `text` into at most `lines` lines of `width`, the last one cut with an ellipsis.
QStringList transferWrapped(const QString& text, const QFont& font, int width, int lines)
{
    QStringList out;
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    int start = 0;
    while (out.size() < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        start = line.textStart();
        if (out.size() == lines - 1) {
            out.append(metrics.elidedText(text.mid(start), Qt::ElideRight, width));
            break;
        }
        out.append(text.mid(start, line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

// Paints one transfer card: the number badge, the route and the subtitle, the status chip.
class TransferRowDelegate : public FixedRowDelegate {
public:
    explicit TransferRowDelegate(QObject* parent)
        : FixedRowDelegate(transferRowHeight, parent)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        paintBackground(painter, option, index);

        const Qt::LayoutDirection dir = option.direction;
        const QRect card = option.rect.adjusted(12, 4, -12, -4);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter->setPen(quv::C::line());
        painter->setBrush(quv::C::coat());
        painter->drawPath(outline);

        const QRect inner = card.adjusted(12, 8, -12, -8);
        // The badge on the leading side.
        const QRect badge = QStyle::visualRect(dir, inner,
            QRect(inner.left(), inner.center().y() - transferBadgeSize / 2, transferBadgeSize,
                transferBadgeSize));
        painter->setPen(Qt::NoPen);
        painter->setBrush(quv::C::accentSoft());
        painter->drawEllipse(badge);
        QFont badgeFont = option.font;
        badgeFont.setWeight(QFont::DemiBold);
        painter->setFont(badgeFont);
        painter->setPen(quv::C::accentDeep());
        painter->drawText(badge, Qt::AlignCenter,
            QFontMetrics(badgeFont).elidedText(
                index.data(TransfersPage::numberRole).toString(), Qt::ElideRight, badge.width() - 4));

        // The chip on the trailing side.
        QFont chipFont = ThemeText::labelSmall().font();
        const QString status = index.data(TransfersPage::statusRole).toString();
        const QFontMetrics chipMetrics(chipFont);
        const int chipW = chipMetrics.horizontalAdvance(status) + 2 * TransferStatusChip::padX;
        const int chipH = chipMetrics.height() + 2 * TransferStatusChip::padY;
        const QRect chip = QStyle::visualRect(
            dir, inner, QRect(inner.right() - chipW + 1, inner.center().y() - chipH / 2, chipW, chipH));
        QPainterPath chipPath;
        chipPath.addRoundedRect(QRectF(chip), TransferStatusChip::radius, TransferStatusChip::radius);
        painter->fillPath(chipPath, index.data(TransfersPage::statusColourRole).value<QColor>());
        painter->setFont(chipFont);
        painter->setPen(ThemeText::labelSmall().colour);
        painter->drawText(chip, Qt::AlignCenter, status);

        // The texts between them.
        const int textLeft = inner.left() + transferBadgeSize + 12;
        const int textWidth = std::max(10, inner.width() - transferBadgeSize - chipW - 24);
        const QRect text
            = QStyle::visualRect(dir, inner, QRect(textLeft, inner.top(), textWidth, inner.height()));
        const Qt::Alignment side = dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        QFont titleFont = option.font;
        titleFont.setWeight(QFont::DemiBold);
        QFont subFont = option.font;
        subFont.setPointSizeF(std::max(7.0, subFont.pointSizeF() - 1));
        const QStringList title
            = transferWrapped(index.data(Qt::DisplayRole).toString(), titleFont, text.width(), 2);
        const QStringList sub
            = transferWrapped(index.data(TransfersPage::subtitleRole).toString(), subFont, text.width(), 2);
        const int titleH = QFontMetrics(titleFont).height();
        const int subH = QFontMetrics(subFont).height();
        int y = text.top()
            + std::max(0, (text.height() - titleH * int(title.size()) - subH * int(sub.size())) / 2);
        painter->setFont(titleFont);
        painter->setPen(quv::C::ink());
        for (const QString& line : title) {
            painter->drawText(
                QRect(text.left(), y, text.width(), titleH), int(side | Qt::AlignVCenter), line);
            y += titleH;
        }
        painter->setFont(subFont);
        painter->setPen(quv::C::muted());
        for (const QString& line : sub) {
            painter->drawText(QRect(text.left(), y, text.width(), subH), int(side | Qt::AlignVCenter), line);
            y += subH;
        }
        painter->restore();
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
    : ListPage(TT::listTitle.of(ContextX::l(parent)),
        Names { QStringLiteral("transfersPage"), QStringLiteral("transfersAppBar"),
            QStringLiteral("transfers.list"), QStringLiteral("transfers.new") },
        TT::newTransfer.of(ContextX::l(parent)), parent)
{
    const L& texts = l();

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
    _empty->setGeometry(list()->viewport()->geometry());
}

} // namespace tavlo
