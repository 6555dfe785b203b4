/*
 * Measures texts in one font and caches each width under the text's shape. The constructor tests
 * which digit scripts are tabular, shapeOf folds those digits to their zero, and of lays a text
 * out only when its shape has no width yet.
 */
#include "tavlo/ui/grid/grid_figure_widths.h"

#include <algorithm>

namespace tavlo {

GridFigureWidths::GridFigureWidths(const QFontMetricsF& metrics)
    : _metrics(metrics)
{
    // Western, Arabic-Indic and Persian digits: the figures a shop's texts show.
    for (const char16_t zero : { u'0', u'\u0660', u'\u06F0' }) {
        const double advance = _metrics.horizontalAdvance(QChar(zero));
        bool same = true;
        for (char16_t d = 1; d < 10 && same; ++d)
            same = _metrics.horizontalAdvance(QChar(char16_t(zero + d))) == advance;
        if (same)
            _tabularZeros.push_back(zero);
    }
}

QString GridFigureWidths::shapeOf(const QString& text) const
{
    QString shape = text;
    for (QChar& c : shape) {
        if (!c.isDigit())
            continue;
        // A digit less its value is its script's zero: '7' is 0x37, and 0x37 - 7 is 0x30, '0'.
        const char16_t zero = char16_t(c.unicode() - c.digitValue());
        if (std::find(_tabularZeros.begin(), _tabularZeros.end(), zero) != _tabularZeros.end())
            c = QChar(zero);
    }
    return shape;
}

double GridFigureWidths::of(const QString& text)
{
    const QString shape = shapeOf(text);
    if (const auto found = _byShape.constFind(shape); found != _byShape.constEnd())
        return *found;
    const double width = _metrics.horizontalAdvance(text);
    _byShape.insert(shape, width);
    return width;
}

} // namespace tavlo
