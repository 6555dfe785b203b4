/*
 * Stores moves in fixed-size blocks in the order they are appended, oldest first, and reads them
 * newest first by reversing the index. A name has to be added before a row is made from a move
 * that carries its index. Rows are built on request from the move and that name.
 */
#include "tavlo/db/stock_move_list.h"

#include <cmath>

namespace tavlo::db {

static_assert(sizeof(StockMoveList::Move) == 32, "a year holds a million moves");

StockMoveList::StockMoveList()
    : _data(std::make_shared<Data>())
{
}

const StockMoveList::Move& StockMoveList::move(size_t i) const
{
    // With 5000 moves, i = 0 gives 4999: block 1, slot 903. An i not below size() would wrap
    // round.
    const size_t at = _data->size - 1 - i;
    return _data->blocks[at / kBlock][at % kBlock];
}

StockMoveRow StockMoveList::operator[](size_t i) const
{
    const Move& m = move(i);
    StockMoveRow row;
    row.date = QDateTime::fromSecsSinceEpoch(qint64(std::trunc(m.date)));
    row.type = m.type;
    row.itemName = nameOf(m);
    row.quantity = m.quantity;
    if (m.wid != kNoStore)
        row.wid = m.wid;
    return row;
}

quint32 StockMoveList::addName(QString name)
{
    _data->names.push_back(std::move(name));
    return quint32(_data->names.size() - 1);
}

void StockMoveList::append(const Move& m)
{
    if (_data->size % kBlock == 0) {
        _data->blocks.emplace_back();
        _data->blocks.back().reserve(kBlock);
    }
    _data->blocks.back().push_back(m);
    ++_data->size;
}

void StockMoveList::clearMoves()
{
    _data->blocks.clear();
    _data->size = 0;
}

size_t StockMoveList::bytes() const
{
    size_t n = _data->blocks.size() * kBlock * sizeof(Move) + _data->names.size() * sizeof(QString);
    for (const QString& name : _data->names)
        n += size_t(name.capacity()) * sizeof(QChar);
    return n;
}

} // namespace tavlo::db
