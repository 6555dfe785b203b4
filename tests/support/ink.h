#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <utility>

namespace tavlo::test {

// Reading what a painter left on an image that was filled with one plain colour before: "ink" is
// any pixel that differs from that colour.

inline bool isInk(const QImage& image, int x, int y, QRgb ground)
{
    return (image.pixel(x, y) & 0xFFFFFF) != (ground & 0xFFFFFF);
}

// The first and last columns of `area` that hold ink, or {-1, -1} when it is clean.
inline std::pair<int, int> inkColumns(
    const QImage& image, const QRect& area, QRgb ground = qRgb(255, 255, 255))
{
    const QRect in = area.intersected(image.rect());
    int first = -1;
    int last = -1;
    for (int x = in.left(); x <= in.right(); ++x) {
        for (int y = in.top(); y <= in.bottom(); ++y) {
            if (isInk(image, x, y, ground)) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return { first, last };
}

// The mean column of the ink in the rows `top`..`bottom` of `image`, or -1 when there is none.
inline double inkMeanColumn(const QImage& image, int top, int bottom, QRgb ground = qRgb(255, 255, 255))
{
    double sum = 0;
    int count = 0;
    for (int y = std::max(0, top); y <= std::min(bottom, image.height() - 1); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isInk(image, x, y, ground)) {
                sum += x;
                ++count;
            }
        }
    }
    return count ? sum / count : -1;
}

// Whether the leftmost ink in `area` is a minus sign: a stroke held in the middle half of the
// ink's height. The leftmost column of a "7" is its top bar, above that band, so a sign that has
// moved after its number ("7-") fails.
inline bool minusLeads(const QImage& image, const QRect& area, QRgb ground = qRgb(255, 255, 255))
{
    const QRect in = area.intersected(image.rect());
    int top = -1;
    int bottom = -1;
    for (int y = in.top(); y <= in.bottom(); ++y) {
        for (int x = in.left(); x <= in.right(); ++x) {
            if (isInk(image, x, y, ground)) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
        }
    }
    const int first = inkColumns(image, in, ground).first;
    if (first < 0)
        return false;
    const int quarter = (bottom - top + 1) / 4;
    for (int y = in.top(); y <= in.bottom(); ++y) {
        if (isInk(image, first, y, ground) && (y < top + quarter || y > bottom - quarter))
            return false;
    }
    return true;
}

// Where a chevron drawn on `image` points: +1 right, -1 left, 0 neither. A chevron's tip is its
// middle row, so the ink of the middle rows lies on the side it points to, the arms on the other.
inline int chevronPoints(const QImage& image, QRgb ground = qRgb(255, 255, 255))
{
    const int h = image.height();
    const double tip = inkMeanColumn(image, h / 2 - 1, h / 2 + 1, ground);
    const double arms = inkMeanColumn(image, 0, h / 3, ground);
    if (tip < 0 || arms < 0)
        return 0;
    return tip > arms + 1 ? 1 : (tip < arms - 1 ? -1 : 0);
}

// Where an arrow (a shaft with a head) drawn on `image` points: +1 right, -1 left, 0 neither. The
// head's arms above the shaft lie on the side it points to.
inline int arrowPoints(const QImage& image, QRgb ground = qRgb(255, 255, 255))
{
    const int h = image.height();
    const double head = inkMeanColumn(image, 0, h * 2 / 5, ground);
    if (head < 0)
        return 0;
    const double middle = (image.width() - 1) / 2.0;
    return head > middle + 1 ? 1 : (head < middle - 1 ? -1 : 0);
}

} // namespace tavlo::test
