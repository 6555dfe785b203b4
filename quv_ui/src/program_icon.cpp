/*
 * Draws the program icon at any pixel size and serves it through a QIcon that draws lazily. The
 * icon's engine reduces each request to a square, looks that side up among its kept pixmaps and
 * runs the image painter only on a miss. Colours come from the palette current at that moment.
 */
#include "quv_ui/src/program_icon.h"

#include "quv_ui/src/dash.h"
#include "quv_ui/src/palette.h"

#include <QHash>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quv {

QImage ProgramIcon::image(int size)
{
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with uninitialised pixels; without this the area outside the corners
    // would show garbage.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, size, size);
    // The about page's logo: corner radius 26 and a mark 64 high on 120 pixels.
    const double radius = size * 26.0 / 120.0;
    QPainterPath shape;
    shape.addRoundedRect(square, radius, radius);
    QLinearGradient gradient(square.topLeft(), square.bottomRight());
    gradient.setColorAt(0, C::deep());
    gradient.setColorAt(1, C::deeper());
    painter.fillPath(shape, gradient);
    const double markHeight = size * 64.0 / 120.0;
    const double markWidth = markHeight * QuvMarkPainter::designWidth / QuvMarkPainter::designHeight;
    // Centres the mark: at size 48 it is 25.6 high and starts 11.2 from the top.
    painter.translate((size - markWidth) / 2, (size - markHeight) / 2);
    QuvMarkPainter(1.0, C::onDeep()).paint(painter, QSizeF(markWidth, markHeight));
    return picture;
}

namespace {

// Paints a size only when it is first asked for: a window that never shows its icon (or shows
// one size) pays for no drawing of the others.
class ProgramIconEngine : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        if (side <= 0)
            return {};
        // Keyed by side alone, since mode and state are ignored: 48x32 and 32x32 share one entry.
        auto found = _drawn.find(side);
        if (found == _drawn.end())
            found = _drawn.insert(side, QPixmap::fromImage(ProgramIcon::image(side)));
        return *found;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> all;
        // Lists the sizes without drawing them.
        for (const int side : ProgramIcon::sizes)
            all.append(QSize(side, side));
        return all;
    }
    // The copy keeps the pixmaps drawn so far, whose data QPixmap shares.
    QIconEngine* clone() const override { return new ProgramIconEngine(*this); }

private:
    QHash<int, QPixmap> _drawn;
};

} // namespace

QIcon ProgramIcon::icon()
{
    // QIcon takes ownership of the engine.
    return QIcon(new ProgramIconEngine);
}

} // namespace quv
