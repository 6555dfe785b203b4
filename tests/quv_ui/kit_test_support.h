#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <ostream>

// Readable failure output for Qt texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(", ").toStdString() << ']';
}
inline void PrintTo(const QColor& c, std::ostream* os)
{
    *os << c.name(QColor::HexArgb).toUpper().toStdString();
}
QT_END_NAMESPACE

namespace quv::test {

// Pixels of `image` that are close to `colour` (each channel within `tolerance`).
inline int pixelsNear(const QImage& image, const QColor& colour, int tolerance = 12)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) <= tolerance
                && std::abs(c.green() - colour.green()) <= tolerance
                && std::abs(c.blue() - colour.blue()) <= tolerance;
        }
    }
    return n;
}

// The largest difference of any channel between two pictures of one size.
inline int largestDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            most = std::max({ most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
        }
    }
    return most;
}

// A picture of `size` logical pixels at `ratio`, filled with `colour`: the ground a painting is
// compared on.
inline QImage groundImage(QSize size, qreal ratio, const QColor& colour)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(colour);
    return image;
}

// Where a screenshot goes for a look by eye.
inline QString shotPath(const QString& name)
{
    return QStringLiteral("/tmp/quv_%1.png").arg(name);
}

} // namespace quv::test
