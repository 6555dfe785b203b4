/*
 * Presents a list of items of a stock count to a view. The model stores just the ids in row order
 * and a map from id to row; what a row shows is looked up in the count's state on each data()
 * call. A change of that state therefore becomes visible once refresh() or refreshAll() has
 * announced it. Edits leave through setData() as a signal and change nothing here.
 */
#include "tavlo/ui/stock_count/count_rows_model.h"

#include "tavlo/core/format.h"
#include "tavlo/documents/count_state.h"
#include "tavlo/l10n/count_texts.h"

#include <cmath>

namespace tavlo {

namespace {

// Quantities within this are the same book stock.
constexpr double countRowsSameBook = 1e-9;

} // namespace

// Both pointers are borrowed and used whenever a row is read, so they must outlive the model.
CountRowsModel::CountRowsModel(const CountState* state, const L* l, QObject* parent)
    : QAbstractListModel(parent)
    , _state(state)
    , _l(l)
{
}

void CountRowsModel::setMids(std::vector<qint64> mids)
{
    // The reset invalidates every persistent index, including the one an open editor writes
    // through.
    beginResetModel();
    _mids = std::move(mids);
    _rows.clear();
    _rows.reserve(qsizetype(_mids.size()));
    // The ids must be distinct: for 5, 7, 5 the later insert wins, rowOf(5) is 2, and refresh(5)
    // would leave row 0 stale.
    for (size_t i = 0; i < _mids.size(); ++i)
        _rows.insert(_mids[i], int(i));
    endResetModel();
}

void CountRowsModel::refresh(qint64 mid)
{
    const int row = rowOf(mid);
    // An id that is not listed is ignored, so the caller need not check first.
    if (row < 0)
        return;
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}

void CountRowsModel::refreshAll()
{
    // An empty list has no first and last index to announce.
    if (!_mids.empty())
        emit dataChanged(index(0), index(int(_mids.size()) - 1));
}

int CountRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_mids.size());
}

QVariant CountRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(_mids.size()))
        return {};
    const qint64 mid = _mids[size_t(index.row())];
    // An id the state does not know keeps its row, but the row is blank.
    const db::ItemView* item = _state->item(mid);
    if (!item)
        return {};
    const db::CountEntry* entry = _state->entry(mid);
    // Compares the book stock stored with the entry to the item's present one. The tolerance
    // absorbs rounding: 0.1 + 0.2 differs from 0.3 by far less than 1e-9.
    const bool moved = entry && std::abs(entry->book - item->stock) > countRowsSameBook;
    switch (role) {
    case Qt::DisplayRole:
        return item->mat.aNa;
    case midRole:
        return mid;
    case bookRole:
        if (moved)
            return CountTexts::bookMoved.of(*_l, { Fmt::qty(entry->book), Fmt::qty(item->stock) });
        return CountTexts::book.of(*_l, { Fmt::qty(item->stock) });
    case bookMovedRole:
        return moved;
    case Qt::EditRole:
    case countedRole:
        return _state->fieldText(mid);
    case diffRole: {
        if (!entry)
            return QString();
        const double diff = entry->counted - entry->book;
        // Only a surplus gets its sign here: counted 12 against book 10 puts "+" before the
        // formatted 2, while 8 against 10 passes -2 on as it is.
        return (diff > 0 ? QStringLiteral("+") : QString()) + Fmt::qty(diff);
    }
    case diffSignRole:
        if (!entry)
            return 0;
        return entry->counted > entry->book ? 1 : (entry->counted < entry->book ? -1 : 0);
    case hasEntryRole:
        return entry != nullptr;
    default:
        return {};
    }
}

bool CountRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= int(_mids.size()) || (role != Qt::EditRole && role != countedRole))
        return false;
    emit edited(_mids[size_t(index.row())], value.toString());
    // True means that the edit was passed on, not that it was stored, so no dataChanged is emitted
    // here.
    return true;
}

Qt::ItemFlags CountRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

} // namespace tavlo
