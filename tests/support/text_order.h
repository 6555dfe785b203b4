#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <vector>

namespace tavlo::test {

// Where each character of `text` lands when the text is laid out on one line as a paragraph of
// `direction`, the way a label or a painter of that direction lays it out: the middle of each
// character's glyphs, in pixels from the left (-1 for a mark with no glyph, such as an isolate). Tests
// compare these to see in which order a reader meets the parts of a mixed Arabic and Latin text.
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
        // The glyphs of this one character, wherever the line put them.
        QRectF place;
        for (const QGlyphRun& run : line.glyphRuns(i, 1))
            place = place.united(run.boundingRect());
        out.push_back(place.isEmpty() ? -1 : place.center().x());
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
    int count = 0;
    for (qsizetype i = at; i < at + part.size(); ++i) {
        if (centres[size_t(i)] >= 0) {
            sum += centres[size_t(i)];
            ++count;
        }
    }
    return count ? sum / count : -1;
}

// Whether the characters of `part` inside `text` run from left to right on the screen, each to
// the right of the one before it (a number or a Latin word read in its own order); marks without a
// glyph do not count.
inline bool readsLeftToRight(const QString& text, const QString& part, Qt::LayoutDirection direction)
{
    const qsizetype at = text.indexOf(part);
    if (at < 0)
        return false;
    const std::vector<double> centres = characterCentres(text, direction);
    double previous = -1;
    for (qsizetype i = at; i < at + part.size(); ++i) {
        const double x = centres[size_t(i)];
        if (x < 0)
            continue;
        if (previous >= 0 && x <= previous)
            return false;
        previous = x;
    }
    return previous >= 0;
}

} // namespace tavlo::test
