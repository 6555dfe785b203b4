#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <vector>

namespace tavlo::test {

// Where each character of `text` lands when the text is laid out on one line as a paragraph of
// `direction`, the way a label or a painter of that direction lays it out: the middle of each
// character's place, in pixels from the left. Tests compare these to see in which order a reader
// meets the parts of a mixed Arabic and Latin text.
inline std::vector<double> characterCentres(const QString& text, Qt::LayoutDirection direction)
{
    QTextLayout layout(text, QFont());
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    std::vector<double> out;
    out.reserve(size_t(text.size()));
    for (int i = 0; i < text.size(); ++i) {
        int at = i;
        const double leading = line.cursorToX(&at, QTextLine::Leading);
        int next = i + 1;
        const double trailing = line.cursorToX(&next, QTextLine::Trailing);
        out.push_back((leading + trailing) / 2);
    }
    return out;
}

// The middle of the first place of `part` in `text` (laid out as above), or -1 when `text` does
// not hold it.
inline double partCentre(const QString& text, const QString& part, Qt::LayoutDirection direction)
{
    const qsizetype at = text.indexOf(part);
    if (at < 0)
        return -1;
    const std::vector<double> centres = characterCentres(text, direction);
    double sum = 0;
    for (qsizetype i = at; i < at + part.size(); ++i)
        sum += centres[size_t(i)];
    return sum / double(part.size());
}

// Whether the characters of `part` inside `text` run from left to right on the screen, each to
// the right of the one before it (a number or a Latin word read in its own order).
inline bool readsLeftToRight(const QString& text, const QString& part, Qt::LayoutDirection direction)
{
    const qsizetype at = text.indexOf(part);
    if (at < 0)
        return false;
    const std::vector<double> centres = characterCentres(text, direction);
    for (qsizetype i = at + 1; i < at + part.size(); ++i) {
        if (centres[size_t(i)] <= centres[size_t(i - 1)])
            return false;
    }
    return true;
}

} // namespace tavlo::test
