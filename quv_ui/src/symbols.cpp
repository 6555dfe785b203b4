#include "quv_ui/src/symbols.h"

#include "quv_ui/src/fonts.h"
#include "quv_ui/src/type.h"

#include <QCache>
#include <QIconEngine>
#include <QMutex>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace quv {

namespace {

constexpr char32_t checkBadge = 0xE668;
constexpr char32_t website = 0xEA07;
constexpr char32_t search = 0xEF7A;
constexpr char32_t barcode = 0xF85C;

const QRawFont& rawFont()
{
    static const QRawFont raw = [] {
        const QString file = QuvFonts::symbolsFile();
        return file.isEmpty() ? QRawFont() : QRawFont(file, 24);
    }();
    return raw;
}

QPainterPath stroked(const QPainterPath& path, double width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

QPainterPath checkPath()
{
    QPainterPath p;
    p.moveTo(9, 16.17);
    p.lineTo(4.83, 12);
    p.lineTo(3.41, 13.41);
    p.lineTo(9, 19);
    p.lineTo(21, 7);
    p.lineTo(19.59, 5.59);
    p.closeSubpath();
    return p;
}

QPainterPath globePath()
{
    QPainterPath lines;
    lines.addEllipse(QPointF(12, 12), 9, 9);
    lines.addEllipse(QPointF(12, 12), 3.8, 9);
    lines.moveTo(3.6, 9);
    lines.lineTo(20.4, 9);
    lines.moveTo(3.6, 15);
    lines.lineTo(20.4, 15);
    lines.moveTo(12, 3);
    lines.lineTo(12, 21);
    return stroked(lines, 1.8).simplified();
}

QPainterPath searchPath()
{
    QPainterPath ring;
    ring.addEllipse(QPointF(9.5, 9.5), 5.5, 5.5);
    QPainterPath handle;
    handle.moveTo(13.6, 13.6);
    handle.lineTo(20, 20);
    return stroked(ring, 2).united(stroked(handle, 2.6));
}

QPainterPath barcodePath()
{
    // Bar widths in a 20-unit run, separated by one-unit gaps.
    static const double widths[] = { 1.5, 1, 2, 1, 1, 2.5, 1, 1.5, 1 };
    QPainterPath p;
    double x = 2.5;
    for (double w : widths) {
        p.addRect(QRectF(x, 5, w, 14));
        x += w + 1;
    }
    return p;
}

class SymbolEngine : public QIconEngine {
public:
    SymbolEngine(char32_t cp, const QColor& colour)
        : _cp(cp)
        , _colour(colour)
    {
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = _colour;
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.38);
        QuvSymbols::paint(*painter, rect, _cp, c);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter painter(&pm);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pm;
    }
    QIconEngine* clone() const override { return new SymbolEngine(_cp, _colour); }

private:
    char32_t _cp;
    QColor _colour;
};

} // namespace

QFont QuvSymbols::font(double px)
{
    QuvFonts::ensureLoaded();
    QFont f;
    f.setFamilies({ QuvFonts::symbols() });
    f.setPointSizeF(pointsFromPixels(px));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

bool QuvSymbols::inFont(char32_t cp)
{
    return rawFont().isValid() && rawFont().supportsCharacter(static_cast<uint>(cp));
}

bool QuvSymbols::drawn(char32_t cp)
{
    return !outline(cp).isEmpty();
}

QPainterPath QuvSymbols::outline(char32_t cp)
{
    switch (cp) {
    case checkBadge:
        return checkPath();
    case website:
        return globePath();
    case search:
        return searchPath();
    case barcode:
        return barcodePath();
    default:
        return {};
    }
}

QString QuvSymbols::text(char32_t cp)
{
    return QString::fromUcs4(&cp, 1);
}

namespace {

// The glyph filled into `square`, with no cache.
void fillGlyph(QPainter& painter, const QRectF& square, char32_t cp, const QColor& colour)
{
    const double side = square.width();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (QuvSymbols::inFont(cp)) {
        // The outline straight from the font file: the same glyph whatever the font lookup finds.
        QRawFont raw = rawFont();
        raw.setPixelSize(side);
        const auto glyphs = raw.glyphIndexesForString(QuvSymbols::text(cp));
        if (!glyphs.isEmpty()) {
            const QPainterPath path = raw.pathForGlyph(glyphs.first());
            const double ascent = raw.ascent();
            const double descent = raw.descent();
            const auto advances = raw.advancesForGlyphIndexes(glyphs);
            const double advance = advances.isEmpty() ? side : advances.first().x();
            // Material glyphs fill the em square: baseline at the ascent, centred on the advance.
            const double top = square.top() + (side - (ascent + descent)) / 2;
            painter.translate(square.left() + (side - advance) / 2, top + ascent);
            painter.fillPath(path, colour);
        }
    } else {
        const QPainterPath path = QuvSymbols::outline(cp);
        painter.translate(square.topLeft());
        painter.scale(side / 24.0, side / 24.0);
        painter.fillPath(path, colour);
    }
    painter.restore();
}

// A glyph as painted once, by what decides its pixels: the code point, its colour, its size and
// where it falls inside a device pixel (in quarters), at one pixel ratio.
struct GlyphKey {
    char32_t cp;
    QRgb colour;
    int sideQuarters;
    int dxQuarter;
    int dyQuarter;
    int ratioPercent;
    bool operator==(const GlyphKey&) const = default;
};

size_t qHash(const GlyphKey& k, size_t seed = 0)
{
    return qHashMulti(seed, uint(k.cp), k.colour, k.sideQuarters, k.dxQuarter, k.dyQuarter, k.ratioPercent);
}

// Icons repaint with every frame of whatever moves around them, and an antialiased outline fill
// costs far more than copying its pixels. Kept across threads: a PDF page may paint icons too.
QMutex glyphMutex;
QCache<GlyphKey, QImage>& glyphCache()
{
    static QCache<GlyphKey, QImage> cache(4 * 1024 * 1024);
    return cache;
}

} // namespace

void QuvSymbols::paint(QPainter& painter, const QRectF& box, char32_t cp, const QColor& colour)
{
    const double side = std::min(box.width(), box.height());
    if (side <= 0)
        return;
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    const QPaintDevice* device = painter.device();
    const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
    // Only pixels, from a painter that moves and never turns or scales, and no glyph larger than
    // a large icon: anything else (a PDF or a printer keeps the outline) fills the outline itself.
    const QPaintEngine* engine = painter.paintEngine();
    if (!device || !engine || engine->type() != QPaintEngine::Raster
        || painter.transform().type() > QTransform::TxTranslate || side * ratio > 256) {
        fillGlyph(painter, square, cp, colour);
        return;
    }
    // The square's corner in device pixels, split into the whole pixel and a quarter within it.
    const QPointF corner = painter.transform().map(square.topLeft()) * ratio;
    const double baseX = std::floor(corner.x());
    const double baseY = std::floor(corner.y());
    const int dx = std::clamp(int(std::lround((corner.x() - baseX) * 4)), 0, 4);
    const int dy = std::clamp(int(std::lround((corner.y() - baseY) * 4)), 0, 4);
    const GlyphKey key { cp, colour.rgba(), int(std::lround(side * 4)), dx, dy,
        int(std::lround(ratio * 100)) };
    QImage image;
    {
        QMutexLocker lock(&glyphMutex);
        if (const QImage* kept = glyphCache().object(key))
            image = *kept;
    }
    if (image.isNull()) {
        const int pixels = int(std::ceil(side * ratio)) + 2;
        image = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter into(&image);
            into.translate(dx / 4.0, dy / 4.0);
            into.scale(ratio, ratio);
            fillGlyph(into, QRectF(0, 0, side, side), cp, colour);
        }
        image.setDevicePixelRatio(ratio);
        QMutexLocker lock(&glyphMutex);
        glyphCache().insert(key, new QImage(image), int(image.sizeInBytes()));
    }
    // Back to the painter's logical coordinates, on the whole device pixel.
    const QPointF at = painter.transform().inverted().map(QPointF(baseX, baseY) / ratio);
    painter.drawImage(at, image);
}

QPixmap QuvSymbols::pixmap(char32_t cp, const QColor& colour, double px, qreal dpr)
{
    const int side = static_cast<int>(std::ceil(px * dpr));
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    {
        QPainter painter(&pm);
        paint(painter, QRectF(0, 0, side, side), cp, colour);
    }
    pm.setDevicePixelRatio(dpr);
    return pm;
}

QIcon QuvSymbols::icon(char32_t cp, const QColor& colour)
{
    return QIcon(new SymbolEngine(cp, colour));
}

QuvGlyph::QuvGlyph(char32_t cp, const QColor& colour, double px, QWidget* parent)
    : QWidget(parent)
    , _cp(cp)
    , _colour(colour)
    , _px(px)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void QuvGlyph::setCodePoint(char32_t cp)
{
    _cp = cp;
    update();
}

void QuvGlyph::setColour(const QColor& colour)
{
    _colour = colour;
    update();
}

QSize QuvGlyph::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(_px));
    return { side, side };
}

void QuvGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QuvSymbols::paint(painter, QRectF(rect()), _cp, _colour);
}

} // namespace quv
