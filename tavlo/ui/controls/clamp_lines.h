#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace tavlo {

// `text` laid out in lines of `width` in `font`, at most `maxLines` of them, the last one cut with
// an ellipsis when the text goes on. Words break at blanks, and anywhere when one word is wider
// than the line. Empty for an empty text or a width not above 0.
QStringList clampLines(const QString& text, const QFont& font, double width, int maxLines,
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto);

} // namespace tavlo
