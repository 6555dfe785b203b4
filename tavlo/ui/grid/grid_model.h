#pragma once

#include <QAbstractTableModel>

namespace tavlo {

struct GridFrame;

// The lines of a grid frame as a table: one row per entry (group or data row), one column per
// slot. Both parts of the grid view this one model, each hiding the other's columns; the cell
// painter reads the frame itself.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(const GridFrame* frame, QObject* parent = nullptr);

    // Runs `change` to the frame inside one model reset.
    template <typename F> void reset(F change)
    {
        beginResetModel();
        change();
        endResetModel();
    }
    void tipsChanged(const QString& leadTip);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const GridFrame* _frame;
    QString _leadTip;
};

} // namespace tavlo
