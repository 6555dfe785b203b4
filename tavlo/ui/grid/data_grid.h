#pragma once

#include "quv_ui/src/material.h"
#include "tavlo/services/grid_col.h"
#include "tavlo/ui/grid/data_grid_widget.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tavlo {

// One entry of a row menu: glyph, label and the action taking the row.
template <typename T> struct GridMenuEntry {
    char32_t glyph = 0;
    QString label;
    std::function<void(const T&)> action;
};

// What a DataGrid<T> is made of. Grouping is on when `groupBy` is given; the lead column is there
// when `menu` or `groupBy` is.
template <typename T> struct DataGridSpec {
    std::vector<GridCol<T>> columns;
    std::vector<T> rows;
    std::function<void(const T&)> onTap;
    bool sortable = false;
    QString emptyText;
    std::function<QString(const T&)> groupBy = {};
    std::function<QList<GridMenuEntry<T>>(const T&)> menu = {};
    std::function<GridRowStyle(const T&)> rowStyle = {};
    int pinnedColumns = 1;
    int collapseAbove = 60;
};

// The grid's reading of GridCol<T> columns over rows of T.
template <typename T> class GridSourceOf : public GridSource {
public:
    explicit GridSourceOf(DataGridSpec<T> spec)
        : spec(std::move(spec))
        , rows(std::make_shared<const std::vector<T>>(std::move(this->spec.rows)))
    {
    }

    // The spec's rows live in `rows`.
    DataGridSpec<T> spec;
    // Never null; shared with a caller that keeps the same rows.
    std::shared_ptr<const std::vector<T>> rows;

    int columnCount() const override { return int(spec.columns.size()); }
    QString title(int c) const override { return col(c).title; }
    double width(int c) const override { return col(c).width; }
    bool numeric(int c) const override { return col(c).numeric; }
    bool sortable(int c) const override { return bool(col(c).sortKey); }
    bool hasFooter(int c) const override { return bool(col(c).footer); }

    int rowCount() const override { return int(rows->size()); }
    QString text(int r, int c) const override { return col(c).cellText(row(r)); }
    std::optional<QColor> colour(int r, int c, const quv::QuvColorScheme& scheme) const override
    {
        const GridCol<T>& column = col(c);
        return column.color ? column.color(row(r), scheme) : std::nullopt;
    }
    QVariant sortKey(int r, int c) const override { return col(c).sortKey(row(r)); }
    QString footer(int c) const override { return col(c).footer ? col(c).footer(*rows) : QString(); }
    QString footer(int c, const std::vector<int>& positions) const override
    {
        if (!col(c).footer)
            return {};
        std::vector<T> some;
        some.reserve(positions.size());
        for (int r : positions)
            some.push_back(row(r));
        return col(c).footer(some);
    }

    bool grouped() const override { return bool(spec.groupBy); }
    QString groupKey(int r) const override { return spec.groupBy(row(r)); }
    bool hasMenu() const override { return bool(spec.menu); }
    QList<GridRowAction> menu(int r) const override
    {
        QList<GridRowAction> out;
        if (!spec.menu)
            return out;
        for (const GridMenuEntry<T>& entry : spec.menu(row(r))) {
            std::function<void(const T&)> action = entry.action;
            // The row is copied: the action may run after the grid got new rows.
            out.append({ entry.glyph, entry.label, [action, kept = row(r)] {
                            if (action)
                                action(kept);
                        } });
        }
        return out;
    }
    GridRowStyle rowStyle(int r) const override
    {
        return spec.rowStyle ? spec.rowStyle(row(r)) : GridRowStyle::normal;
    }
    void tap(int r) const override
    {
        if (spec.onTap)
            spec.onTap(row(r));
    }

private:
    const GridCol<T>& col(int c) const { return spec.columns[size_t(c)]; }
    const T& row(int r) const { return (*rows)[size_t(r)]; }
};

// The table control of the reports and lists over rows of T; see DataGridWidget. New rows or
// columns keep the user's sort, folds and hover.
template <typename T> class DataGrid : public DataGridWidget {
public:
    explicit DataGrid(DataGridSpec<T> spec, QWidget* parent = nullptr)
        : DataGridWidget(parent)
    {
        GridOptions options { spec.sortable, spec.emptyText, spec.pinnedColumns, spec.collapseAbove };
        setGrid(std::make_unique<GridSourceOf<T>>(std::move(spec)), std::move(options));
    }

    void setRows(std::vector<T> rows) { shareRows(std::make_shared<const std::vector<T>>(std::move(rows))); }
    // As setRows, over rows the caller keeps too: a year's rows are not copied to be shown.
    void shareRows(std::shared_ptr<const std::vector<T>> rows)
    {
        of().rows = rows ? std::move(rows) : std::make_shared<const std::vector<T>>();
        refresh();
    }
    void setColumns(std::vector<GridCol<T>> columns)
    {
        of().spec.columns = std::move(columns);
        refresh();
    }
    // Groups the rows by the key, or ends the grouping with none.
    void setGroupBy(std::function<QString(const T&)> groupBy)
    {
        of().spec.groupBy = std::move(groupBy);
        refresh();
    }
    bool grouped() const { return bool(of().spec.groupBy); }
    const std::vector<T>& rows() const { return *of().rows; }
    const std::vector<GridCol<T>>& columns() const { return of().spec.columns; }

private:
    GridSourceOf<T>& of() const { return *static_cast<GridSourceOf<T>*>(source()); }
};

} // namespace tavlo
