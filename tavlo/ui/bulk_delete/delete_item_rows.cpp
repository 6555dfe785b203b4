/*
 * Turns rows of free and kept items into model cells and paints them. A row carries only its kind
 * and a position; the cell functions look up the item, its uses and its tick in the shared
 * DeleteItemSource when asked, so the owner can change ticks in place and then call
 * ticksChanged(). The delegate goes by the kind: item rows take the two-line layout with a check
 * box or a lock, the others are one line of text. The model keeps a bare pointer to the source,
 * which must stay alive as long as cells are read.
 */
#include "tavlo/ui/bulk_delete/delete_item_rows.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/ui/controls/item_card_row.h"

#include <QFontMetrics>
#include <QPainter>

namespace tavlo {

namespace {

constexpr char32_t rowTickedGlyph = 0xE834; // check_box
constexpr char32_t rowUntickedGlyph = 0xE835; // check_box_outline_blank
constexpr char32_t rowLockGlyph = 0xE897; // lock

using PickRow = DeleteItemRow;

// Null for the rows with index -1, for a position past the end and while no items are loaded, so
// the cells test the result before using it.
const db::ItemView* pickRowItem(const DeleteItemSource* s, const PickRow& row)
{
    return row.index >= 0 && s->items && row.index < int(s->items->size()) ? &(*s->items)[size_t(row.index)]
                                                                           : nullptr;
}

std::vector<RowColumn<PickRow>> pickRowColumns(const DeleteItemSource* s)
{
    const RowColumn<PickRow>::Cell title = [s](const PickRow& row) -> QVariant {
        // The two kinds that are no item answer first, since the lookup gives null for them.
        switch (row.kind) {
        case PickRow::Kind::noFree:
            return s->emptyText;
        case PickRow::Kind::keptHeading:
            return s->keptHeading;
        default:
            break;
        }
        const db::ItemView* item = pickRowItem(s, row);
        return item ? item->mat.aNa : QString();
    };
    const RowColumn<PickRow>::Cell second = [s](const PickRow& row) -> QVariant {
        const db::ItemView* item = pickRowItem(s, row);
        if (!item)
            return QString();
        if (row.kind == PickRow::Kind::free)
            return item->mat.code;
        // The default iterator only gives the expression its type when there are no uses; the next
        // line tests the pointer first and so does not compare it.
        const auto found = s->uses ? s->uses->find(item->mat.mid) : db::ItemUses::const_iterator();
        return s->uses && found != s->uses->end() ? itemUsesText(s->texts.get(), found->second) : QString();
    };
    const RowColumn<PickRow>::Cell check = [s](const PickRow& row) -> QVariant {
        // Anything but a free item with a known tick gives an invalid value.
        if (row.kind != PickRow::Kind::free || !s->ticks || row.index < 0
            || row.index >= int(s->ticks->size()))
            return {};
        return (*s->ticks)[size_t(row.index)] ? Qt::Checked : Qt::Unchecked;
    };
    const RowColumn<PickRow>::Cell kind = [](const PickRow& row) -> QVariant { return int(row.kind); };
    const RowColumn<PickRow>::Cell mid = [s](const PickRow& row) -> QVariant {
        const db::ItemView* item = pickRowItem(s, row);
        // The page tests this value for validity before it toggles, so a row without an item must
        // not answer 0.
        return item ? QVariant(item->mat.mid) : QVariant();
    };
    return { RowColumn<PickRow>(QString(), title, Qt::AlignLeading | Qt::AlignVCenter, nullptr,
        { { DeleteItemRowsModel::secondRole, second }, { DeleteItemRowsModel::tickRole, check },
            { DeleteItemRowsModel::kindRole, kind }, { DeleteItemRowsModel::midRole, mid },
            { Qt::AccessibleTextRole, title } }) };
}

} // namespace

DeleteItemRowsModel::DeleteItemRowsModel(const DeleteItemSource* source, QObject* parent)
    : RowModel<PickRow>(pickRowColumns(source), parent)
{
}

void DeleteItemRowsModel::ticksChanged()
{
    // An empty model has no last row to name, so nothing is sent. Naming the role tells views that
    // the texts are unchanged.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), { tickRole });
}

namespace {
TwoLineDelegate::Look pickRowLook()
{
    TwoLineDelegate::Look look;
    look.height = DeleteItemRowDelegate::rowHeight;
    look.subtitleRole = DeleteItemRowsModel::secondRole;
    // Two lines, because the reasons an item stays can be longer than a code.
    look.subtitleLines = 2;
    return look;
}
} // namespace

DeleteItemRowDelegate::DeleteItemRowDelegate(QObject* parent)
    : TwoLineDelegate(pickRowLook(), parent)
{
}

void DeleteItemRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto kind = PickRow::Kind(index.data(DeleteItemRowsModel::kindRole).toInt());
    if (kind == PickRow::Kind::free || kind == PickRow::Kind::kept) {
        TwoLineDelegate::paint(painter, option, index);
        return;
    }
    // A heading or the empty line: text on the page's ground, no hover.
    painter->save();
    // The view paints its rows with one painter, so the pen and font set below are undone by
    // restore() at the end.
    const QRect text = option.rect.marginsRemoved(look().margins);
    QFont font = option.font;
    if (kind == PickRow::Kind::keptHeading) {
        font.setWeight(QFont::DemiBold);
        painter->setPen(quv::C::sub());
        // A rule above the heading parts the two lists.
        painter->fillRect(
            QRect(option.rect.left(), option.rect.top(), option.rect.width(), 1), quv::C::line());
    } else {
        painter->setPen(quv::C::muted());
    }
    painter->setFont(font);
    // Absolute: the view's painter already runs in its direction.
    const Qt::Alignment side
        = Qt::AlignAbsolute | (option.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    painter->drawText(text, int(side | Qt::AlignVCenter),
        QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->restore();
}

void DeleteItemRowDelegate::paintIcon(
    QPainter* painter, const QRect& icon, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto kind = PickRow::Kind(index.data(DeleteItemRowsModel::kindRole).toInt());
    const bool enabled = option.state & QStyle::State_Enabled;
    if (kind == PickRow::Kind::kept) {
        quv::QuvSymbols::paint(*painter, icon, rowLockGlyph, quv::C::muted());
        return;
    }
    // A missing tick converts to 0, which is Qt::Unchecked.
    const bool ticked = index.data(DeleteItemRowsModel::tickRole).toInt() == Qt::Checked;
    // Disabled outranks ticked: the box turns to the faint line colour, and the glyph alone still
    // shows the tick.
    const QColor colour = !enabled ? quv::C::line() : (ticked ? quv::C::accent() : quv::C::sub());
    quv::QuvSymbols::paint(*painter, icon, ticked ? rowTickedGlyph : rowUntickedGlyph, colour);
}

} // namespace tavlo
