/*
 * Paints a small mock screen straight from one palette's colours, back to front: background, band
 * with a dot and a title bar, two fields, then the button. Positions are measured from the start
 * edge and mirrored by one helper, so both text directions share the same numbers. The palette is
 * held by reference and must outlive the widget.
 */
#include "quv_ui/src/theme_preview.h"

#include "quv_ui/src/colour_ops.h"
#include "quv_ui/src/palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quv {

ThemePreview::ThemePreview(const QuvPalette& palette, QWidget* parent)
    : QWidget(parent)
    , _palette(palette)
{
    setObjectName(QStringLiteral("themePreview-") + palette.id);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ThemePreview::paintEvent(QPaintEvent*)
{
    const QuvPalette& q = _palette;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double w = width();
    const double h = height();
    // A box given by its distance from the start edge, in the text direction.
    auto fromStart = [&](double start, double top, double boxW, double boxH) {
        // With w = 160, a 16-wide box at start 8 has its left edge at 8, or at 160 - 8 - 16 = 136
        // when mirrored.
        return QRectF(rtl ? w - start - boxW : start, top, boxW, boxH);
    };
    auto rounded = [](const QRectF& r, double radius) {
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        return path;
    };

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything after this is cut to the rounded corners, so the band and background can be
    // filled as plain rectangles.
    painter.setClipPath(rounded(QRectF(rect()), 12));
    painter.fillRect(rect(), q.bg);

    // The band: deep to deeper from the top-start to the bottom-end corner.
    const QRectF band(0, 0, w, 32);
    QLinearGradient gradient(
        rtl ? band.topRight() : band.topLeft(), rtl ? band.bottomLeft() : band.bottomRight());
    gradient.setColorAt(0, q.deep);
    gradient.setColorAt(1, q.deeper);
    painter.fillRect(band, gradient);
    if (q.bandLine.alpha() > 0)
        painter.fillRect(QRectF(0, 31, w, 1), q.bandLine);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(q.onDeep, 0.35));
    painter.drawEllipse(fromStart(8, 8, 16, 16));
    painter.fillPath(rounded(fromStart(8 + 16 + 6, 13, 46, 6), 3), withOpacity(q.onDeep, 0.85));

    // Two field bars.
    painter.setPen(QPen(q.line, 1));
    painter.setBrush(q.coat);
    // The half-pixel inset centres the 1-pixel outline on whole pixels, which keeps it crisp under
    // antialiasing. The width stops at 0 for a preview narrower than the margins.
    painter.drawPath(rounded(fromStart(8, 40, std::max(0.0, w - 16), 22).adjusted(0.5, 0.5, -0.5, -0.5), 7));
    painter.drawPath(rounded(fromStart(8, 68, std::max(0.0, w - 68), 22).adjusted(0.5, 0.5, -0.5, -0.5), 7));

    // The button, at the bottom end corner.
    painter.setPen(Qt::NoPen);
    painter.fillPath(rounded(fromStart(w - 8 - 44, h - 8 - 16, 44, 16), 6), q.accent);
}

} // namespace quv
