#pragma once

#include "tavlo/core/format.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quv {
struct QuvColorScheme;
}

namespace tavlo {

// What every column shares whatever its row type.
struct GridColBase {
    // The CSV form of a number: 4 fixed decimals, trailing zeros and a bare point dropped, never
    // "-0": 1234.5, 100, 12.3457, 0.
    static QString plainNumber(double x);
    // The band around zero that counts as zero for `blankZero` and the sign colour.
    static constexpr double zeroBand = 0.00005;
};

// The optional arguments of a number column, in their order, for designated initialisers:
// GridCol<Row>::number(title, value, { .blankZero = true, .sum = true }).
template <typename T> struct GridNumberOptions {
    // An empty cell for a value within `zeroBand` of 0 (footers still show format(0)).
    bool blankZero = false;
    std::function<std::optional<QColor>(const T&, const quv::QuvColorScheme&)> color = {};
    std::function<QString(const std::vector<T>&)> footer = {};
    // `Fmt.money` when none.
    std::function<QString(double)> format = {};
    // The scheme's error colour below -zeroBand; ignored when `color` is given.
    bool signColor = false;
    bool sort = true;
    // A footer of the formatted total, added in row order; ignored when `footer` is given.
    bool sum = false;
    double width = 110;
};

// One column of a report grid and of its export. The colour function reads the kit's colour
// scheme, which only the grid on screen has; a caller that makes number columns therefore needs
// the scheme's definition (quv_ui/src/material.h) where it instantiates them.
template <typename T> struct GridCol : GridColBase {
    using Text = std::function<QString(const T&)>;
    // A comparable value: a lower-case text, a number or milliseconds since 1970.
    using SortKey = std::function<QVariant(const T&)>;
    using Color = std::function<std::optional<QColor>(const T&, const quv::QuvColorScheme&)>;
    using Footer = std::function<QString(const std::vector<T>&)>;

    GridCol(QString title, double width, Text cell, SortKey sortKey = {}, bool numeric = false,
        Text exportText = {}, Color color = {}, Footer footer = {})
        : title(std::move(title))
        , width(width)
        , cellText(std::move(cell))
        , sortKey(std::move(sortKey))
        , numeric(numeric)
        , exportText(std::move(exportText))
        , color(std::move(color))
        , footer(std::move(footer))
    {
    }

    QString title;
    // Logical pixels before the grid stretches it; in a report table the relative width.
    double width;
    // The display text of a cell (the factory `text` holds the name).
    Text cellText;
    // None makes the column unsortable.
    SortKey sortKey;
    bool numeric;
    // The cell in the CSV file; none means the display text.
    Text exportText;
    // None, or a none answer, keeps the row's colour.
    Color color;
    // For the grid's footer, the group rows of numeric columns and the report footer.
    Footer footer;

    // The text of the cell as the CSV file takes it.
    QString csvText(const T& row) const { return exportText ? exportText(row) : cellText(row); }

    // A text column, sorted by its text in lower case.
    static GridCol text(QString title, Text cell, double width, Footer footer = {});

    // A numeric column of `value`; see GridNumberOptions.
    static GridCol number(
        QString title, std::function<double(const T&)> value, GridNumberOptions<T> options = {});

    // A date column, 104 wide: `Fmt.date`, or empty without a date, which sorts first.
    static GridCol date(QString title, std::function<std::optional<QDateTime>(const T&)> date);
};

template <typename T> GridCol<T> GridCol<T>::text(QString title, Text cell, double width, Footer footer)
{
    SortKey key = [cell](const T& row) { return QVariant(cell(row).toLower()); };
    return GridCol(std::move(title), width, cell, std::move(key), false, {}, {}, std::move(footer));
}

template <typename T>
GridCol<T> GridCol<T>::number(
    QString title, std::function<double(const T&)> value, GridNumberOptions<T> options)
{
    std::function<QString(double)> format
        = options.format ? options.format : [](double v) { return Fmt::money(v); };
    const bool blankZero = options.blankZero;
    auto isBlank = [blankZero](double v) { return blankZero && v > -zeroBand && v < zeroBand; };
    Text shown = [value, format, isBlank](const T& row) {
        const double v = value(row);
        return isBlank(v) ? QString() : format(v);
    };
    Text exportText = [value, isBlank](const T& row) {
        const double v = value(row);
        return isBlank(v) ? QString() : plainNumber(v);
    };
    SortKey key;
    if (options.sort)
        key = [value](const T& row) { return QVariant(value(row)); };
    Color color = options.color;
    if (!color && options.signColor) {
        // Generic, so that the scheme's members are looked up only where the grid instantiates it.
        color = [value](const T& row, const auto& scheme) -> std::optional<QColor> {
            if (value(row) < -zeroBand)
                return scheme.error;
            return std::nullopt;
        };
    }
    Footer footer = options.footer;
    if (!footer && options.sum) {
        footer = [value, format](const std::vector<T>& rows) {
            double total = 0.0;
            for (const T& row : rows)
                total += value(row);
            return format(total);
        };
    }
    return GridCol(std::move(title), options.width, std::move(shown), std::move(key), true,
        std::move(exportText), std::move(color), std::move(footer));
}

template <typename T>
GridCol<T> GridCol<T>::date(QString title, std::function<std::optional<QDateTime>(const T&)> date)
{
    Text shown = [date](const T& row) {
        const std::optional<QDateTime> at = date(row);
        return at ? Fmt::date(*at) : QString();
    };
    SortKey key = [date](const T& row) {
        const std::optional<QDateTime> at = date(row);
        return QVariant(qint64(at && at->isValid() ? at->toMSecsSinceEpoch() : 0));
    };
    return GridCol(std::move(title), 104, std::move(shown), std::move(key));
}

} // namespace tavlo
