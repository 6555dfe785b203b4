#pragma once

#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <vector>

namespace tavlo {

// The widths of a grid's texts in one font, each shape laid out once. Where the font gives every
// digit of a script one advance (tabular figures, as the kit's faces have), a text is as wide as any
// other with its digits in the same places and the rest the same: "1,234.50" is laid out for
// "9,876.00" too, "6281234567890" for every other barcode of 13 digits, "Cola 330 ml" for "Cola
// 500 ml". Digits of a script whose advances differ in the font are laid out as they are. A large
// grid's figures and codes thus cost a few layouts a column instead of one each. UI thread only.
class GridFigureWidths {
public:
    explicit GridFigureWidths(const QFontMetricsF& metrics);

    double of(const QString& text);
    // `text` with each digit of a tabular script as that script's zero.
    QString shapeOf(const QString& text) const;

private:
    QFontMetricsF _metrics;
    // The zeros of the scripts whose ten digits share one advance in the font.
    std::vector<char16_t> _tabularZeros;
    QHash<QString, double> _byShape;
};

} // namespace tavlo
