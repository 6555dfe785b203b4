/*
 * Colour arithmetic that works in doubles and returns to 8-bit channels through one rounding
 * helper. Contrast rests on luminance, and the legibility search joins all the parts: it
 * composites the text over its fill, measures the contrast, then varies the lightness in HSL until
 * the ratio is met. The functions keep no state.
 */
#include "quv_ui/src/colour_ops.h"

#include <algorithm>
#include <cmath>

namespace quv {

namespace {

int channel(double v)
{
    // Rounds before clamping, so 255.4 gives 255 and -0.6 gives 0.
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

double linear(int c8)
{
    const double c = c8 / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double hueToChannel(double p, double q, double t)
{
    // One wrap is enough for a hue within one turn: the callers shift it by a third at most, so t
    // lies between -1/3 and 4/3.
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

} // namespace

double luminance(const QColor& c)
{
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 on both sides keeps the divisor above zero; white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor lerp(const QColor& a, const QColor& b, double t)
{
    auto mix = [t](int x, int y) { return channel(x + (y - x) * t); };
    return QColor(
        mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), mix(a.alpha(), b.alpha()));
}

QColor withOpacity(const QColor& c, double opacity)
{
    QColor out(c.red(), c.green(), c.blue());
    out.setAlpha(channel(std::clamp(opacity, 0.0, 1.0) * 255));
    return out;
}

QColor over(const QColor& top, const QColor& bottom)
{
    const double a = top.alpha() / 255.0;
    auto mix = [a](int t, int b) { return channel(t * a + b * (1 - a)); };
    return QColor(
        mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

Hsl toHsl(const QColor& c)
{
    const double r = c.red() / 255.0, g = c.green() / 255.0, b = c.blue() / 255.0;
    const double mx = std::max({ r, g, b }), mn = std::min({ r, g, b });
    const double d = mx - mn;
    Hsl out;
    out.l = (mx + mn) / 2;
    // A grey leaves here with hue and saturation 0, before the divisions by d and, for black or
    // white, by a zero saturation divisor.
    if (d == 0)
        return out;
    out.s = out.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    double h;
    // Adding 6 keeps a red that leans to blue from going negative: (255, 0, 128) gives about 5.5,
    // so 330 degrees.
    if (mx == r)
        h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    out.h = h * 60;
    return out;
}

QColor fromHsl(const Hsl& hsl)
{
    const double s = std::clamp(hsl.s, 0.0, 1.0), l = std::clamp(hsl.l, 0.0, 1.0);
    if (s == 0) {
        const int v = channel(l * 255);
        return QColor(v, v, v);
    }
    // q is the highest channel and p the lowest, and their mean is l: l 0.5 with s 1 gives 1 and
    // 0.
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    const double h = std::fmod(hsl.h, 360.0) / 360.0;
    return QColor(channel(hueToChannel(p, q, h + 1.0 / 3) * 255), channel(hueToChannel(p, q, h) * 255),
        channel(hueToChannel(p, q, h - 1.0 / 3) * 255));
}

QColor legibleOn(const QColor& text, const QColor& fill, double ratio)
{
    // Measures what is seen: translucent text is laid on the fill first, so a low alpha lowers its
    // contrast.
    const auto ratioOf = [&](const QColor& c) { return contrast(over(c, fill), fill); };
    if (ratioOf(text) >= ratio)
        return text;
    const Hsl hsl = toHsl(text);
    const auto at = [&](double l) {
        QColor c = fromHsl({ hsl.h, hsl.s, l });
        // fromHsl returns an opaque colour, so the text's alpha is put back before measuring.
        c.setAlpha(text.alpha());
        return c;
    };
    // Darker text on a fill lighter than itself, lighter text on a darker one; the other way only
    // when that side has no room.
    const bool darkerFirst = luminance(over(text, fill)) <= luminance(fill);
    QColor best = text;
    for (const bool darker : { darkerFirst, !darkerFirst }) {
        const double end = darker ? 0.0 : 1.0;
        // If even black or white misses the ratio on this side, no lightness there is searched;
        // the end is remembered if it beats the best so far, and the other side is tried.
        if (ratioOf(at(end)) < ratio) {
            if (ratioOf(at(end)) > ratioOf(best))
                best = at(end);
            continue;
        }
        // The lightness that just reaches the ratio, searched between the text's own and the end.
        double near = hsl.l, far = end;
        // far reaches the ratio at every step, so it is the one returned. Forty halvings bring the
        // two within 1e-12, far finer than an 8-bit channel.
        for (int i = 0; i < 40; ++i) {
            const double mid = (near + far) / 2;
            (ratioOf(at(mid)) >= ratio ? far : near) = mid;
        }
        return at(far);
    }
    return best;
}

QString argbText(const QColor& c)
{
    // Padding to eight digits keeps the leading zero of a low alpha: black at alpha 10 gives
    // #0A000000.
    return QStringLiteral("#%1").arg(c.rgba(), 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace quv
