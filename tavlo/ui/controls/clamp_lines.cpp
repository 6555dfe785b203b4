/*
 * Breaks a text into a limited number of lines with QTextLayout, which decides where each line
 * starts, and leaves the cut of the last one to the font metrics.
 */
#include "tavlo/ui/controls/clamp_lines.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

namespace tavlo {

QStringList clampLines(
    const QString& text, const QFont& font, double width, int maxLines, Qt::LayoutDirection direction)
{
    QStringList out;
    if (text.isEmpty() || width <= 0 || maxLines < 1)
        return out;
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    if (direction != Qt::LayoutDirectionAuto)
        option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With maxLines 3 this holds once two lines are stored; with maxLines 1 it holds at once,
        // and the whole text is elided.
        if (int(out.size()) == maxLines - 1) {
            // The last line takes the rest of the text, cut at the width.
            out.append(metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        // A wrapped line can carry the blank it was broken at, hence the trim.
        out.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

} // namespace tavlo
