#pragma once

#include <QColor>

namespace quv {

// Colour arithmetic of the kit, in double precision on 8-bit channels (not QColor's own HSL, whose
// 16-bit steps would shift the remapped colours by a unit now and then).
struct Hsl {
    double h = 0; // degrees, 0..360
    double s = 0; // 0..1
    double l = 0; // 0..1
};

// Relative luminance as WCAG defines it for sRGB.
double luminance(const QColor& c);
// The WCAG contrast ratio of two opaque colours, 1..21.
double contrast(const QColor& a, const QColor& b);

// `text` made just dark or light enough to stand `ratio` against the opaque `fill`: its hue and
// saturation are kept and only its lightness moves, away from the fill, by the least that reaches
// the ratio. A text that already reaches it comes back as it is; one that cannot (a fill of middle
// grey against 7:1) ends black or white, whichever stands out more. Alpha is kept and counted.
QColor legibleOn(const QColor& text, const QColor& fill, double ratio);

// Per-channel linear interpolation (alpha included), channels rounded to the nearest integer.
QColor lerp(const QColor& a, const QColor& b, double t);

// `c` with its opacity replaced by `opacity` (0..1).
QColor withOpacity(const QColor& c, double opacity);

// Source-over of a translucent `top` on an opaque `bottom`; the result is opaque.
QColor over(const QColor& top, const QColor& bottom);

// HSL of the colour made fully opaque.
Hsl toHsl(const QColor& c);

// An opaque colour from HSL, channels rounded to the nearest integer of 0..255.
QColor fromHsl(const Hsl& hsl);

// #AARRGGBB, the form the kit's colours are written in.
QString argbText(const QColor& c);

} // namespace quv
