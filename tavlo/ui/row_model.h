#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

namespace tavlo {

// One column of a RowModel: its header, what a cell shows, how the text sits, and optionally the
// value the column sorts by (the shown value when absent) and a second line or colour per role.
template <typename Row> struct RowColumn {
    using Cell = std::function<QVariant(const Row&)>;

    RowColumn(QString title, Cell display, Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignVCenter,
        Cell sortKey = nullptr, std::vector<std::pair<int, Cell>> roles = std::vector<std::pair<int, Cell>>())
        : title(std::move(title))
        , display(std::move(display))
        , alignment(alignment)
        , sortKey(std::move(sortKey))
        , roles(std::move(roles))
    {
    }

    QString title;
    Cell display;
    Qt::Alignment alignment;
    Cell sortKey;
    // Further roles (Qt::ToolTipRole, Qt::ForegroundRole, a custom role ...) answered per row.
    std::vector<std::pair<int, Cell>> roles;
};

// A list or grid over a vector of rows, described by its columns: the one model the screens' lists
// use in place of a widget per row. Cells are computed when a view asks for them, so a list of
// 100,000 rows costs one vector. `sortRole` answers each column's sort key. UI thread only.
template <typename Row> class RowModel : public QAbstractTableModel {
public:
    static constexpr int sortRole = Qt::UserRole + 1;

    explicit RowModel(std::vector<RowColumn<Row>> columns, QObject* parent = nullptr)
        : QAbstractTableModel(parent)
        , _columns(std::move(columns))
    {
    }

    // Replaces every row (one model reset).
    void setRows(std::vector<Row> rows)
    {
        beginResetModel();
        _rows = std::move(rows);
        endResetModel();
    }
    // Adds rows at the end (one insert).
    void appendRows(std::vector<Row> rows)
    {
        if (rows.empty())
            return;
        const int first = int(_rows.size());
        beginInsertRows({}, first, first + int(rows.size()) - 1);
        _rows.insert(_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        endInsertRows();
    }
    // Replaces row `index` and tells the views its cells changed.
    void setRow(int index, Row row)
    {
        if (index < 0 || index >= int(_rows.size()))
            return;
        _rows[size_t(index)] = std::move(row);
        emit dataChanged(this->index(index, 0), this->index(index, columnCount() - 1));
    }
    void clear() { setRows({}); }

    const std::vector<Row>& rows() const { return _rows; }
    // The row at `index`, or null outside the list.
    const Row* rowAt(int index) const
    {
        return index >= 0 && index < int(_rows.size()) ? &_rows[size_t(index)] : nullptr;
    }
    const std::vector<RowColumn<Row>>& columns() const { return _columns; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(_columns.size());
    }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        const Row* row = rowAt(index.row());
        if (!row || index.column() < 0 || index.column() >= int(_columns.size()))
            return {};
        const RowColumn<Row>& column = _columns[size_t(index.column())];
        switch (role) {
        case Qt::DisplayRole:
            return column.display ? column.display(*row) : QVariant();
        case Qt::TextAlignmentRole:
            return QVariant(int(column.alignment));
        case sortRole:
            if (column.sortKey)
                return column.sortKey(*row);
            return column.display ? column.display(*row) : QVariant();
        default:
            for (const auto& [r, fn] : column.roles) {
                if (r == role)
                    return fn ? fn(*row) : QVariant();
            }
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= int(_columns.size()))
            return QAbstractTableModel::headerData(section, orientation, role);
        if (role == Qt::DisplayRole)
            return _columns[size_t(section)].title;
        if (role == Qt::TextAlignmentRole)
            return QVariant(int(_columns[size_t(section)].alignment));
        return {};
    }

private:
    std::vector<RowColumn<Row>> _columns;
    std::vector<Row> _rows;
};

} // namespace tavlo
