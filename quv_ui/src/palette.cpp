/*
 * Holds the fixed palettes, remembers which one is current, and derives further colours from it.
 * QuvTheme::use() stores the new palette and then signals it through changed(); the accessors look
 * up the current palette on each call, so they follow a switch without being refreshed. Palettes
 * are shared statics that are compared by address and handed on as references or pointers. For the
 * dark palette, mean() recolours light-theme colours and caches the results by palette id.
 */
#include "quv_ui/src/palette.h"

#include "quv_ui/src/colour_ops.h"

#include <algorithm>

namespace quv {

// ---- palettes ----

QuvPalette::QuvPalette(QString id_, const Values& v, bool dark_)
    : id(std::move(id_))
    , bg(QColor::fromRgba(v.bg))
    , coat(QColor::fromRgba(v.coat))
    , coatShade(QColor::fromRgba(v.coatShade))
    , line(QColor::fromRgba(v.line))
    , lineStrong(QColor::fromRgba(v.lineStrong))
    , ink(QColor::fromRgba(v.ink))
    , muted(QColor::fromRgba(v.muted))
    , sub(QColor::fromRgba(v.sub))
    , accent(QColor::fromRgba(v.accent))
    , accentDeep(QColor::fromRgba(v.accentDeep))
    , accentSoft(QColor::fromRgba(v.accentSoft))
    , deep(QColor::fromRgba(v.deep))
    , deeper(QColor::fromRgba(v.deeper))
    , onDeep(QColor::fromRgba(v.onDeep))
    , bandLine(QColor::fromRgba(v.bandLine))
    , onAccent(QColor::fromRgba(v.onAccent))
    , shadow(QColor::fromRgba(v.shadow))
    , dark(dark_)
{
}

// Built on first use and kept until the program ends, so its address can be stored and compared.
// Values are 0xAARRGGBB and go through fromRgba(), which keeps the alpha: the bandLine of
// 0x00000000 is fully transparent, not black.
const QuvPalette& QuvPalette::teal()
{
    static const QuvPalette p(QStringLiteral("teal"),
        { .bg = 0xFFEEF3F2,
            .coat = 0xFFFFFFFF,
            .coatShade = 0xFFF6F9F9,
            .line = 0xFFDFE7E8,
            .lineStrong = 0xFFC6D3D4,
            .ink = 0xFF13231F,
            .muted = 0xFF5D6F6A,
            .sub = 0xFF4B5E59,
            .accent = 0xFF0E7C70,
            .accentDeep = 0xFF0A5F56,
            .accentSoft = 0xFFE2F2EF,
            .deep = 0xFF0D7368,
            .deeper = 0xFF08443E,
            .onDeep = 0xFFFFFFFF,
            .bandLine = 0x00000000,
            .onAccent = 0xFFFFFFFF,
            .shadow = 0xFF0B2A26 },
        false);
    return p;
}

const QuvPalette& QuvPalette::navy()
{
    static const QuvPalette p(QStringLiteral("navy"),
        { .bg = 0xFFEEF1F6,
            .coat = 0xFFFFFFFF,
            .coatShade = 0xFFF6F8FB,
            .line = 0xFFDEE4EE,
            .lineStrong = 0xFFC5CFDD,
            .ink = 0xFF131B2B,
            .muted = 0xFF5B6577,
            .sub = 0xFF4A5568,
            .accent = 0xFF23467F,
            .accentDeep = 0xFF172F57,
            .accentSoft = 0xFFE3E9F4,
            .deep = 0xFF23467F,
            .deeper = 0xFF0F2347,
            .onDeep = 0xFFFFFFFF,
            .bandLine = 0x00000000,
            .onAccent = 0xFFFFFFFF,
            .shadow = 0xFF0B1730 },
        false);
    return p;
}

const QuvPalette& QuvPalette::blue()
{
    static const QuvPalette p(QStringLiteral("blue"),
        { .bg = 0xFFEDF2F8,
            .coat = 0xFFFFFFFF,
            .coatShade = 0xFFF5F8FC,
            .line = 0xFFDCE5F0,
            .lineStrong = 0xFFC2D0E1,
            .ink = 0xFF12202F,
            .muted = 0xFF586878,
            .sub = 0xFF475869,
            .accent = 0xFF1D63B0,
            .accentDeep = 0xFF154A85,
            .accentSoft = 0xFFE2ECF7,
            .deep = 0xFF1F5FA8,
            .deeper = 0xFF123E73,
            .onDeep = 0xFFFFFFFF,
            .bandLine = 0x00000000,
            .onAccent = 0xFFFFFFFF,
            .shadow = 0xFF0B2036 },
        false);
    return p;
}

// The band colours deep and deeper are white here, so onDeep is dark and bandLine is opaque; in
// the other palettes bandLine is transparent.
const QuvPalette& QuvPalette::white()
{
    static const QuvPalette p(QStringLiteral("white"),
        { .bg = 0xFFF1F2F4,
            .coat = 0xFFFFFFFF,
            .coatShade = 0xFFF7F8F9,
            .line = 0xFFE1E4E8,
            .lineStrong = 0xFFC9CED5,
            .ink = 0xFF15191E,
            .muted = 0xFF5E6670,
            .sub = 0xFF4C545E,
            .accent = 0xFF2F3B45,
            .accentDeep = 0xFF1F282F,
            .accentSoft = 0xFFE8EBEE,
            .deep = 0xFFFFFFFF,
            .deeper = 0xFFFFFFFF,
            .onDeep = 0xFF15191E,
            .bandLine = 0xFFE3E6EA,
            .onAccent = 0xFFFFFFFF,
            .shadow = 0xFF15191E },
        false);
    return p;
}

const QuvPalette& QuvPalette::plum()
{
    static const QuvPalette p(QStringLiteral("plum"),
        { .bg = 0xFFF5EFF3,
            .coat = 0xFFFFFFFF,
            .coatShade = 0xFFFAF6F9,
            .line = 0xFFEADFE6,
            .lineStrong = 0xFFD6C5D0,
            .ink = 0xFF22141E,
            .muted = 0xFF6B5A65,
            .sub = 0xFF5A4954,
            .accent = 0xFF8A3B77,
            .accentDeep = 0xFF6A2D5C,
            .accentSoft = 0xFFF4E6F0,
            .deep = 0xFF7A3468,
            .deeper = 0xFF4A1C40,
            .onDeep = 0xFFFFFFFF,
            .bandLine = 0x00000000,
            .onAccent = 0xFFFFFFFF,
            .shadow = 0xFF2A0F22 },
        false);
    return p;
}

const QuvPalette& QuvPalette::sand()
{
    static const QuvPalette p(QStringLiteral("sand"),
        { .bg = 0xFFF5F1EA,
            .coat = 0xFFFFFFFF,
            .coatShade = 0xFFFAF7F2,
            .line = 0xFFE8DFD2,
            .lineStrong = 0xFFD4C6B3,
            .ink = 0xFF221B12,
            .muted = 0xFF6A5F51,
            .sub = 0xFF594E40,
            .accent = 0xFF8A6236,
            .accentDeep = 0xFF6A4A27,
            .accentSoft = 0xFFF2E9DC,
            .deep = 0xFF7A5C36,
            .deeper = 0xFF4A3720,
            .onDeep = 0xFFFFFFFF,
            .bandLine = 0x00000000,
            .onAccent = 0xFFFFFFFF,
            .shadow = 0xFF2A1E10 },
        false);
    return p;
}

// The one palette built with dark set, which switches on the toning in mean() and the dark
// branches of the accessors. Its accentDeep is lighter than accent, the reverse of the light
// palettes.
const QuvPalette& QuvPalette::night()
{
    static const QuvPalette p(QStringLiteral("night"),
        { .bg = 0xFF0F1A19,
            .coat = 0xFF182624,
            .coatShade = 0xFF1D2D2A,
            .line = 0xFF2A3C38,
            .lineStrong = 0xFF3A4F4A,
            .ink = 0xFFE6EEEC,
            .muted = 0xFF9DB0AB,
            .sub = 0xFFB0C0BC,
            .accent = 0xFF3FB6A5,
            .accentDeep = 0xFF7FD6C7,
            .accentSoft = 0xFF173B36,
            .deep = 0xFF17403A,
            .deeper = 0xFF0A1C1A,
            .onDeep = 0xFFFFFFFF,
            .bandLine = 0x00000000,
            .onAccent = 0xFF06201C,
            .shadow = 0xFF000000 },
        true);
    return p;
}

// byId() searches this list, so a palette left out of it can't be found by its id. The first call
// builds every palette.
const QList<const QuvPalette*>& QuvPalette::all()
{
    static const QList<const QuvPalette*> list { &teal(), &navy(), &blue(), &white(), &plum(), &sand(),
        &night() };
    return list;
}

bool QuvPalette::lightBand() const
{
    return luminance(deep) > 0.5;
}

QHash<QString, QHash<QRgb, QRgb>>& QuvPalette::_cache()
{
    static QHash<QString, QHash<QRgb, QRgb>> cache;
    return cache;
}

// The id is the key, so two palettes with the same id would share their toned colours.
QHash<QRgb, QRgb>& QuvPalette::_meant() const
{
    return _cache()[id + QStringLiteral("/m")];
}

// Light palettes return the colour untouched. The cache key includes alpha, so one colour at two
// opacities takes two entries.
QColor QuvPalette::mean(const QColor& colour) const
{
    if (!dark)
        return colour;
    // This refers into the outer hash, whose entries may move when a key is added. Nothing may ask
    // for another palette's map between here and the insert.
    auto& meant = _meant();
    const QRgb key = colour.rgba();
    if (auto it = meant.constFind(key); it != meant.constEnd())
        return QColor::fromRgba(it.value());
    const QColor toned = _tone(colour);
    meant.insert(key, toned.rgba());
    return toned;
}

// Fits the text to bg first, then fits that result to coat, so coat has the last word. 4.5 is the
// WCAG AA contrast ratio for normal-size text.
QColor QuvPalette::legible(const QColor& text) const
{
    constexpr double normalText = 4.5;
    return legibleOn(legibleOn(text, bg, normalText), coat, normalText);
}

// Turns lightness upside down in three linear pieces that meet at their ends: white (1) becomes
// 0.115, 0.75 becomes 0.315, 0.4 becomes 0.715 and black (0) becomes 0.955. Changing one factor or
// offset alone would open a jump between neighbouring shades.
QColor QuvPalette::_tone(const QColor& colour)
{
    const int a = colour.alpha();
    const Hsl hsl = toHsl(colour);
    const double l = hsl.l;
    double l2;
    if (l >= 0.75)
        l2 = (1 - l) * 0.8 + 0.115;
    else if (l >= 0.4)
        l2 = (0.75 - l) * 1.142857142857143 + 0.315;
    else
        l2 = (0.4 - l) * 0.6 + 0.715;
    // Dark results lose more saturation than light ones. With s 0.8, l 0.9 gives l2 0.195 and s2
    // 0.44, while l 0.2 gives l2 0.835 and s2 0.72.
    const double s2 = l2 < 0.35 ? hsl.s * 0.55 : std::clamp(hsl.s * 0.9, 0.0, 1.0);
    QColor out = fromHsl({ hsl.h, s2, l2 });
    // The HSL triple carries no alpha, so the source's is put back here.
    out.setAlpha(a);
    return out;
}

// ---- semantic sets ----

const Meaning& Meaning::light()
{
    // Filled by position: two pairs, each a strong colour followed by its pale tint. The order
    // must match the members' declaration.
    static const Meaning m { QColor::fromRgba(0xFFC2372F), QColor::fromRgba(0xFFFBE9E7),
        QColor::fromRgba(0xFFA8670F), QColor::fromRgba(0xFFFCF1DF) };
    return m;
}

const Meaning& Meaning::dark()
{
    // The same order as in light(), with the lightness swapped: brighter strong colours on dark
    // tints.
    static const Meaning m { QColor::fromRgba(0xFFF07A70), QColor::fromRgba(0xFF3E1F1C),
        QColor::fromRgba(0xFFE5A84A), QColor::fromRgba(0xFF3A2C14) };
    return m;
}

// ---- the current palette ----

namespace {

// Both pointers start at teal, so they are never null. They own nothing; a palette passed in must
// outlive its use here.
struct ThemeState {
    const QuvPalette* p = &QuvPalette::teal();
    const QuvPalette* appDefault = &QuvPalette::teal();
    QuvTheme::BarHook hook;
};

// A local static is built on first call, so initialisers of statics in other source files can
// already use the theme.
ThemeState& state()
{
    static ThemeState s;
    return s;
}

} // namespace

void QuvPaletteValue::setValue(const QuvPalette& palette)
{
    // Compares addresses, not colours: a copy with equal values would count as a change.
    if (_value == &palette)
        return;
    _value = &palette;
    emit valueChanged(&palette);
}

const QuvPalette& QuvTheme::p()
{
    return *state().p;
}

void QuvTheme::use(const QuvPalette& palette)
{
    if (state().p == &palette)
        return;
    // Stored before the signal goes out, so slots that call p() already get the new palette.
    // Calling setValue() on changed() directly would signal without changing p().
    state().p = &palette;
    changed().setValue(palette);
}

// The match is exact and case-sensitive. An unknown id, such as "Teal", gives the app default, not
// the current palette.
const QuvPalette& QuvTheme::byId(const QString& id)
{
    for (const QuvPalette* p : QuvPalette::all()) {
        if (p->id == id)
            return *p;
    }
    return *state().appDefault;
}

QuvPaletteValue& QuvTheme::changed()
{
    // Must start at the same palette as ThemeState::p. If they differed, a first use() of this one
    // would be stored, but setValue() would see no change and send no signal.
    static QuvPaletteValue value(QuvPalette::teal());
    return value;
}

const QuvPalette& QuvTheme::appDefault()
{
    return *state().appDefault;
}

void QuvTheme::setAppDefault(const QuvPalette& palette)
{
    // Affects later lookups only; the current palette stays and no signal is sent.
    state().appDefault = &palette;
}

void QuvTheme::setBarHook(BarHook hook)
{
    state().hook = std::move(hook);
}

bool QuvTheme::hasBarHook()
{
    return static_cast<bool>(state().hook);
}

QuvBarStyle QuvTheme::bars()
{
    using B = QuvBarStyle::Brightness;
    const QuvPalette& p = QuvTheme::p();
    QuvBarStyle style;
    style.statusBarColour = QColor(0, 0, 0, 0);
    // Icon brightness and bar brightness are opposites based on the same test of deep. Teal's dark
    // band gives light icons on a dark bar; white's gives dark icons on a light bar.
    style.statusBarIconBrightness = luminance(p.deep) > 0.5 ? B::Dark : B::Light;
    style.statusBarBrightness = p.lightBand() ? B::Light : B::Dark;
    style.navigationBarColour = p.coat;
    style.navigationBarIconBrightness = p.dark ? B::Light : B::Dark;
    // The hook gets the finished style and may replace it; an empty result keeps the style as
    // built.
    if (state().hook) {
        if (auto adjusted = state().hook(style))
            return *adjusted;
    }
    return style;
}

// ---- accessors ----

QColor C::toast()
{
    // The dark palette's ink is a light text colour, so a fixed dark tone takes its place as the
    // background.
    return QuvTheme::p().dark ? QColor::fromRgba(0xFF2E3F3C) : QuvTheme::p().ink;
}

const Meaning& C::_m()
{
    return QuvTheme::p().dark ? Meaning::dark() : Meaning::light();
}

QColor PicColors::base(int i)
{
    // Size and range check both use count. If count grew without new entries, the rest would be
    // zero, which is fully transparent.
    static const QRgb table[count] = { 0xFF0E7C70, 0xFF1F6FB2, 0xFF4B57B8, 0xFF7B4BB0, 0xFFB8437E, 0xFFC2372F,
        0xFFC3641A, 0xFFA8670F, 0xFF1E8F62, 0xFF4B5E59 };
    // An index outside the table falls back to the first colour.
    return QColor::fromRgba(table[(i < 0 || i >= count) ? 0 : i]);
}

QColor PicColors::of(int i)
{
    return C::mean(base(i));
}

QColor Cat::soft(int i)
{
    const QuvPalette& p = QuvTheme::p();
    if (p.dark)
        return over(withOpacity(PicColors::base(i), 0.18), p.coat);
    // White equals coat in every light palette. Index 0, 0xFF0E7C70 at 11% over white, comes out
    // near (228, 241, 239).
    return over(withOpacity(PicColors::base(i), 0.11), QColor(255, 255, 255));
}

QColor Cat::ink(int i)
{
    // Both calls take the same index, so the text is fitted to the very fill it sits on; a bad
    // index falls back to 0 in both.
    return legibleOn(PicColors::of(i), soft(i), 4.5);
}

} // namespace quv
