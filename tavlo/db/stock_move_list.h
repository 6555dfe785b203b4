#pragma once

#include "tavlo/db/report_types.h"

#include <QString>

#include <cstddef>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

namespace tavlo::db {

// The stock moves of the movements report, newest first. A year holds a million of them, so each
// move is kept in 32 bytes (its date as stored, quantity, store, type and the index of its item's
// name) and its row, with the date and the name, is made only when it is asked for, as a list
// paints it. Copies share the moves; a list is not changed once its report has made it.
class StockMoveList {
public:
    struct Move {
        // Vdate as SQLite orders it; a fraction of a second is cut off when the row is made.
        double date = 0;
        double quantity = 0;
        qint64 wid = kNoStore;
        qint32 type = 0;
        quint32 name = 0;
    };
    static constexpr qint64 kNoStore = std::numeric_limits<qint64>::min();

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = StockMoveRow;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = StockMoveRow;

        Iterator(const StockMoveList* list, size_t at)
            : _list(list)
            , _at(at)
        {
        }
        StockMoveRow operator*() const { return (*_list)[_at]; }
        Iterator& operator++()
        {
            ++_at;
            return *this;
        }
        bool operator==(const Iterator& other) const { return _at == other._at; }
        bool operator!=(const Iterator& other) const { return _at != other._at; }

    private:
        const StockMoveList* _list;
        size_t _at;
    };

    StockMoveList();

    size_t size() const { return _data->size; }
    bool empty() const { return _data->size == 0; }
    // The i-th move, newest first.
    const Move& move(size_t i) const;
    const QString& nameOf(const Move& m) const { return _data->names[m.name]; }
    // The i-th move as a row, newest first.
    StockMoveRow operator[](size_t i) const;
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }

    // Building, on the worker, before the list is handed on: the names, then the moves oldest
    // first (the order the dated index gives them).
    quint32 addName(QString name);
    void append(const Move& m);
    // Leaves the names.
    void clearMoves();
    // The memory the moves and names take, for the timing programs.
    size_t bytes() const;

private:
    // Blocks of a fixed size: the moves grow without the copy, and the twice the memory, of a
    // vector's growth.
    static constexpr size_t kBlock = 4096;
    struct Data {
        std::vector<std::vector<Move>> blocks;
        std::vector<QString> names;
        size_t size = 0;
    };
    std::shared_ptr<Data> _data;
};

} // namespace tavlo::db
