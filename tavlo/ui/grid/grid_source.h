#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace quv {
struct QuvColorScheme;
}

namespace tavlo {

// How a data row's text looks: plain, bold, or italic in the on-surface colour at 55 %.
enum class GridRowStyle { normal, bold, muted };

// One entry of a row's menu, bound to its row.
struct GridRowAction {
    char32_t glyph = 0;
    QString label;
    std::function<void()> action;
};

// What the grid control reads of its columns and rows, whatever the row type; rows are named by
// their position in the caller's list. DataGrid<T> gives it over GridCol<T> values.
class GridSource {
public:
    virtual ~GridSource() = default;

    virtual int columnCount() const = 0;
    virtual QString title(int column) const = 0;
    virtual double width(int column) const = 0;
    virtual bool numeric(int column) const = 0;
    virtual bool sortable(int column) const = 0;
    virtual bool hasFooter(int column) const = 0;

    virtual int rowCount() const = 0;
    virtual QString text(int row, int column) const = 0;
    virtual std::optional<QColor> colour(int row, int column, const quv::QuvColorScheme& scheme) const = 0;
    virtual QVariant sortKey(int row, int column) const = 0;
    // The column's footer over all rows, or over the given rows.
    virtual QString footer(int column) const = 0;
    virtual QString footer(int column, const std::vector<int>& rows) const = 0;

    virtual bool grouped() const = 0;
    virtual QString groupKey(int row) const = 0;
    virtual bool hasMenu() const = 0;
    virtual QList<GridRowAction> menu(int row) const = 0;
    virtual GridRowStyle rowStyle(int row) const = 0;
    virtual void tap(int row) const = 0;
};

} // namespace tavlo
