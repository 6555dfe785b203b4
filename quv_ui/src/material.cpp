/*
 * Turns the current QuvPalette into what Qt needs to draw with it. make() derives the colour roles
 * first, then the settings of each control, then a QPalette and the application's style sheet,
 * since the later steps read the earlier ones. quvMaterialTheme() caches the results, and
 * applyTo() puts one on the application together with its style and font. The style sheet is one
 * long string whose rules depend on CSS specificity and on their order, so moving a block can
 * change which rule wins.
 */
#include "quv_ui/src/material.h"

#include "quv_ui/src/colour_ops.h"
#include "quv_ui/src/fonts.h"
#include "quv_ui/src/quv_style.h"
#include "quv_ui/src/symbols.h"

#include <QApplication>
#include <QPointer>

#include <memory>
#include <vector>

namespace quv {

namespace {

const QColor white = QColor(255, 255, 255);
const QColor black = QColor(0, 0, 0);
const QColor clear = QColor(0, 0, 0, 0);

// QColor's constructor from a QRgb ignores the alpha byte, while fromRgba keeps it. The values
// passed in this code start with 0xFF and are therefore opaque.
QColor argb(QRgb v)
{
    return QColor::fromRgba(v);
}

QuvColorScheme schemeOf(const QuvPalette& p)
{
    // Danger and amber tones do not come from the palette; its `dark` flag only picks which of the
    // two sets is used.
    const Meaning& s = p.dark ? Meaning::dark() : Meaning::light();
    QuvColorScheme c;
    c.dark = p.dark;
    c.primary = p.accent;
    c.onPrimary = p.onAccent;
    c.secondary = p.sub;
    c.onSecondary = p.coat;
    c.error = s.danger;
    c.onError = p.dark ? argb(0xFF2A0D0A) : white;
    c.surface = p.coat;
    c.onSurface = p.ink;
    c.primaryContainer = p.accentSoft;
    c.onPrimaryContainer = p.ink;
    // Blended onto the card colour here instead of being left translucent: the "tonal" button uses
    // it as its background, and states() blends the hover and press overlays over that.
    c.secondaryContainer = over(withOpacity(p.accent, 0.1), p.coat);
    c.onSecondaryContainer = p.ink;
    c.tertiary = s.amber;
    c.onTertiary = p.dark ? argb(0xFF241A08) : white;
    c.tertiaryContainer = s.amberSoft;
    c.onTertiaryContainer = p.dark ? s.amber : argb(0xFF5E3B06);
    c.errorContainer = s.dangerSoft;
    c.onErrorContainer = p.dark ? s.danger : argb(0xFF5E1712);
    // The surface steps run from the card colour to the page colour, with `bg` weighted 0, 0.35,
    // 0.7 and 1. The Highest step goes past the page, a quarter of the way to lineStrong.
    c.surfaceContainerLowest = p.coat;
    c.surfaceContainerLow = lerp(p.coat, p.bg, 0.35);
    c.surfaceContainer = lerp(p.coat, p.bg, 0.7);
    c.surfaceContainerHigh = p.bg;
    c.surfaceContainerHighest = lerp(p.bg, p.lineStrong, 0.25);
    c.onSurfaceVariant = p.muted;
    // Hints and captions are written in it, so it is kept readable on the page and on cards.
    c.outline = p.legible(lerp(p.muted, p.lineStrong, 0.3));
    c.outlineVariant = p.line;
    c.shadow = p.shadow;
    c.scrim = black;
    c.inverseSurface = p.dark ? argb(0xFF2E3F3C) : p.ink;
    c.onInverseSurface = white;
    c.inversePrimary = p.dark ? p.accentDeep : p.accentSoft;
    c.surfaceTint = clear;
    return c;
}

QuvComponentTheme componentsOf(const QuvPalette& p, const QuvBarStyle& bars)
{
    const Meaning& s = p.dark ? Meaning::dark() : Meaning::light();
    // Dark palettes use accentDeep where the accent is written as text or drawn as an icon on a
    // surface. qpaletteOf() makes the same choice for links, so the two need to change together.
    const QColor strongAccent = p.dark ? p.accentDeep : p.accent;
    QuvComponentTheme t;
    t.iconColour = p.sub;
    t.dividerColour = p.line;
    t.backGlyphRtl = Sym::backRtl;
    t.backGlyphLtr = Sym::backLtr;
    t.closeGlyph = Sym::close;
    t.drawerGlyph = Sym::drawer;

    t.appBar.background = p.deep;
    t.appBar.foreground = t.appBar.iconColour = t.appBar.actionsIconColour = p.onDeep;
    t.appBar.elevation = t.appBar.scrolledUnderElevation = 2;
    t.appBar.shadow = withOpacity(p.shadow, 0.33);
    t.appBar.surfaceTint = clear;
    t.appBar.title = T::textStyle(600, p.onDeep, 18);
    t.appBar.toolbar = T::textStyle(400, p.onDeep, 14);
    // Carried along unchanged and used for no colour here, but because the theme holds it, it has
    // to be part of the cache key.
    t.appBar.bars = bars;

    t.card.colour = p.coat;
    t.card.shadow = withOpacity(p.shadow, 0.25);
    t.card.surfaceTint = clear;
    t.card.elevation = p.dark ? 1 : 3;
    t.card.radius = 14;
    t.card.border = { p.line, 1 };

    t.listTile = { p.sub, p.ink };
    t.overlay = { p.coat, clear };

    t.snack.background = p.dark ? argb(0xFF2E3F3C) : p.ink;
    t.snack.actionText = p.dark ? p.accentDeep : argb(0xFFBFE3FF);
    t.snack.content = T::textStyle(400, white, 14);

    t.progress = p.accent;

    t.input.fill = p.coat;
    t.input.radius = 8;
    t.input.normal = t.input.enabled = { p.lineStrong, 1 };
    t.input.disabled = { p.line, 1 };
    // The 1.5 against the normal 1 is what gives focusExtra its value in styleSheetOf(). The
    // focused error border has the same width because its rule uses the same fixed padding.
    t.input.focused = { p.accent, 1.5 };
    t.input.error = { s.danger, 1 };
    t.input.focusedError = { s.danger, 1.5 };

    t.buttons.filledRadius = 10;
    t.buttons.outlinedForeground = p.accent;
    t.buttons.outlinedRadius = 10;
    t.buttons.outlinedBorder = { p.lineStrong, 1 };
    t.buttons.elevatedBackground = p.coat;
    t.buttons.elevatedForeground = p.accent;
    t.buttons.textForeground = strongAccent;
    t.buttons.fabBackground = p.accent;
    t.buttons.fabForeground = p.onAccent;

    t.navRail.background = p.coat;
    t.navRail.indicator = p.accentSoft;
    t.navRail.selectedLabel = T::textStyle(600, strongAccent, 12);
    t.navRail.label = T::textStyle(600, p.sub, 12);
    t.navRail.selectedIcon = strongAccent;
    t.navRail.icon = p.sub;

    t.navBar.background = p.coat;
    t.navBar.elevation = 3;
    t.navBar.shadow = withOpacity(p.shadow, 0.25);
    t.navBar.surfaceTint = clear;
    t.navBar.indicator = p.accentSoft;
    t.navBar.selectedLabel = T::textStyle(700, strongAccent, 12);
    t.navBar.label = T::textStyle(600, p.sub, 12);
    t.navBar.selectedIcon = strongAccent;
    t.navBar.icon = p.sub;

    t.chip.background = p.coat;
    t.chip.selected = t.chip.secondarySelected = p.accent;
    t.chip.checkmark = p.onAccent;
    t.chip.border = { p.lineStrong, 1 };
    t.chip.selectedBorder = { p.accent, 1 };
    t.chip.radius = 10;
    t.chip.label = p.ink;
    t.chip.selectedLabel = p.onAccent;

    t.segmented.background = p.coat;
    t.segmented.selectedBackground = p.accent;
    t.segmented.foreground = p.ink;
    t.segmented.selectedForeground = p.onAccent;
    t.segmented.border = { p.lineStrong, 1 };
    return t;
}

QPalette qpaletteOf(const QuvPalette& p, const QuvColorScheme& c)
{
    const QColor strongAccent = p.dark ? p.accentDeep : p.accent;
    QPalette q;
    // setColor() without a group sets the active, inactive and disabled groups at once. The
    // disabled colours therefore have to come last, or these lines would overwrite them.
    q.setColor(QPalette::Window, p.bg);
    q.setColor(QPalette::WindowText, p.ink);
    q.setColor(QPalette::Base, p.coat);
    q.setColor(QPalette::AlternateBase, p.coatShade);
    q.setColor(QPalette::Text, p.ink);
    q.setColor(QPalette::PlaceholderText, p.muted);
    q.setColor(QPalette::Button, p.coat);
    q.setColor(QPalette::ButtonText, p.ink);
    q.setColor(QPalette::BrightText, white);
    q.setColor(QPalette::Highlight, p.accent);
    q.setColor(QPalette::HighlightedText, p.onAccent);
    q.setColor(QPalette::Link, strongAccent);
    q.setColor(QPalette::LinkVisited, p.accentDeep);
    q.setColor(QPalette::ToolTipBase, c.inverseSurface);
    q.setColor(QPalette::ToolTipText, c.onInverseSurface);
    q.setColor(QPalette::Light, p.coat);
    q.setColor(QPalette::Midlight, p.line);
    q.setColor(QPalette::Mid, p.lineStrong);
    q.setColor(QPalette::Dark, c.outline);
    q.setColor(QPalette::Shadow, p.shadow);
    // Disabled text is the ink at 38 % over the page, as Material dims it.
    const QColor dim = over(withOpacity(p.ink, 0.38), p.bg);
    for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        q.setColor(QPalette::Disabled, role, dim);
    q.setColor(QPalette::Disabled, QPalette::Highlight, p.lineStrong);
    q.setColor(QPalette::Disabled, QPalette::Base, p.coatShade);
    return q;
}

QString css(const QColor& c)
{
    // Opaque colours become #rrggbb. Others keep their alpha as a whole number from 0 to 255, so
    // `clear` becomes rgba(0, 0, 0, 0).
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QString px(double v)
{
    // Up to four significant digits and no trailing zeros: 1.5 gives "1.5px" and 14 gives "14px".
    return QString::number(v, 'g', 4) + QStringLiteral("px");
}

QString border(const QuvBorder& b)
{
    // A white border of width 1 becomes "1px solid #ffffff".
    return QStringLiteral("%1 solid %2").arg(px(b.width), css(b.colour));
}

// Hover and press overlays of a control: its foreground at 8 % and 12 % over its background.
QString states(const QString& selector, const QColor& bg, const QColor& fg)
{
    // The overlays are blended into `bg` in advance, because the rule replaces the background
    // instead of painting over it. Callers must therefore pass the colour actually seen behind the
    // control, not a clear one.
    return QStringLiteral("%1:hover { background-color: %2; }\n%1:pressed { background-color: %3; }\n")
        .arg(selector, css(over(withOpacity(fg, 0.08), bg)), css(over(withOpacity(fg, 0.12), bg)));
}

QString styleSheetOf(const QuvPalette& p, const QuvColorScheme& c, const QuvComponentTheme& t)
{
    // Both are blended over the card colour, where controls usually stand; the QPalette's disabled
    // text is blended over the page colour instead.
    const QColor disabledFill = over(withOpacity(p.ink, 0.12), p.coat);
    const QColor disabledText = over(withOpacity(p.ink, 0.38), p.coat);
    const QuvComponentTheme::Input& in = t.input;
    const QString fields
        = QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox");
    // The focused border is thicker; the padding gives the difference back so text does not move.
    const int focusExtra = static_cast<int>(qRound(in.focused.width) - qRound(in.normal.width));

    QString s;
    s += QStringLiteral("QDialog, QMessageBox { background-color: %1; }\n").arg(css(t.overlay.background));
    s += QStringLiteral("QMenu { background-color: %1; color: %2; border: 1px solid %3; padding: 4px; }\n"
                        "QMenu::item { padding: 6px 18px; border-radius: 6px; }\n"
                        "QMenu::item:selected { background-color: %4; color: %2; }\n"
                        "QMenu::item:disabled { color: %5; }\n"
                        "QMenu::separator { height: 1px; background: %3; margin: 4px 8px; }\n")
             .arg(css(t.overlay.background), css(p.ink), css(p.line), css(p.accentSoft), css(disabledText));
    s += QStringLiteral("QToolTip { background-color: %1; color: %2; border: none; padding: 4px 8px; }\n")
             .arg(css(c.inverseSurface), css(c.onInverseSurface));

    // Normal and focused widths of 1 and 1.5 round to 1 and 2, so focusExtra is 1 and the padding
    // here is 4 and 9. Border plus padding is then 1 + 4 = 2 + 3 vertically and 1 + 9 = 2 + 8
    // horizontally, the same as in the focus rules. The first arg() fills %1 to %5 and the later
    // calls take the lowest markers left, so their order matters.
    s += QStringLiteral(
        "%1 { background-color: %2; color: %3; border: %4; border-radius: %5; padding: %6px %7px;"
        " selection-background-color: %8; selection-color: %9; }\n")
             .arg(fields, css(in.fill), css(p.ink), border(in.enabled), px(in.radius))
             .arg(3 + focusExtra)
             .arg(8 + focusExtra)
             .arg(css(p.accent), css(p.onAccent));
    // Adds the suffix to each selector of the list. Appended to the whole string it would bind
    // only to the last one: "QLineEdit, QComboBox:focus" would match every QLineEdit, focused or
    // not.
    auto each = [&](const QString& suffix) {
        QStringList out;
        for (const QString& f : fields.split(QStringLiteral(", ")))
            out << f + suffix;
        return out.join(QStringLiteral(", "));
    };
    s += QStringLiteral("%1 { border: %2; color: %3; }\n")
             .arg(each(":disabled"), border(in.disabled), css(disabledText));
    // The fixed 3px 8px is the base padding without focusExtra; change it together with the field
    // rule above.
    s += QStringLiteral("%1 { border: %2; padding: 3px 8px; }\n").arg(each(":focus"), border(in.focused));
    // The attribute and :focus weigh the same in specificity, so this rule wins over the focus
    // border by coming later. The combined rule after it is more specific and restores the thicker
    // border for a field that has both.
    s += QStringLiteral("%1 { border: %2; }\n").arg(each("[quvError=\"true\"]"), border(in.error));
    s += QStringLiteral("%1 { border: %2; padding: 3px 8px; }\n")
             .arg(each("[quvError=\"true\"]:focus"), border(in.focusedError));
    // A list that drops below the field (not one laid over it around the current entry, which the
    // screen's edge and the style sheet's item heights cut to an entry and a half) shows every
    // entry up to the combo box's visible count.
    s += QStringLiteral("QComboBox { combobox-popup: 0; }\n"
                        "QComboBox::drop-down { border: none; width: 22px; }\n"
                        "QComboBox QAbstractItemView { background-color: %1; color: %2; border: 1px solid %3;"
                        " selection-background-color: %4; selection-color: %2; }\n"
                        "QComboBox QAbstractItemView::item { min-height: 30px; padding: 0px 4px; }\n")
             .arg(css(t.overlay.background), css(p.ink), css(p.lineStrong), css(p.accentSoft));

    // Push buttons: elevated unless "quvKind" says otherwise.
    const QString base = QStringLiteral("padding: 7px 16px; min-height: 20px; font-weight: 600;");
    // This rule also supplies padding, minimum height, weight and radius to the kinds below, which
    // override only what they name. A quvKind value without a rule of its own keeps this look.
    s += QStringLiteral(
        "QPushButton { background-color: %1; color: %2; border: 1px solid %3; border-radius: %4; %5 }\n")
             .arg(css(t.buttons.elevatedBackground), css(t.buttons.elevatedForeground), css(p.line),
                 px(t.buttons.filledRadius), base);
    s += states(QStringLiteral("QPushButton"), t.buttons.elevatedBackground, t.buttons.elevatedForeground);
    // One row per value of the "quvKind" property. Qt matches property selectors when a widget is
    // polished, so a property changed later may need an unpolish and polish before it shows; the
    // same goes for "quvError".
    struct Kind {
        const char* name;
        QColor bg, fg;
        QString borderRule;
    };
    const Kind kinds[] = {
        { "filled", p.accent, p.onAccent, QStringLiteral("none") },
        { "tonal", c.secondaryContainer, c.onSecondaryContainer, QStringLiteral("none") },
        { "outlined", clear, t.buttons.outlinedForeground, border(t.buttons.outlinedBorder) },
        { "text", clear, t.buttons.textForeground, QStringLiteral("none") },
        { "fab", t.buttons.fabBackground, t.buttons.fabForeground, QStringLiteral("none") },
        { "chip", t.chip.background, t.chip.label, border(t.chip.border) },
        { "segment", t.segmented.background, t.segmented.foreground, border(t.segmented.border) },
    };
    for (const Kind& k : kinds) {
        const QString sel = QStringLiteral("QPushButton[quvKind=\"%1\"]").arg(QLatin1String(k.name));
        // The attribute makes this selector more specific than plain QPushButton, and also than
        // QPushButton:hover once states() adds its own pseudo-states. Each kind therefore needs
        // its own hover and press rules.
        s += QStringLiteral("%1 { background-color: %2; color: %3; border: %4; }\n")
                 .arg(sel, css(k.bg), css(k.fg), k.borderRule);
        // A clear background takes its overlays over the surface it stands on.
        s += states(sel, k.bg.alpha() == 0 ? p.coat : k.bg, k.fg);
    }
    s += QStringLiteral("QPushButton[quvKind=\"fab\"] { border-radius: 16px; padding: 12px 18px; }\n");
    // :checked weighs as much as the :hover and :pressed rules written in the loop, and coming
    // later it wins. A checked chip keeps its selected colours under the pointer; the segment rule
    // below works the same way.
    s += QStringLiteral(
        "QPushButton[quvKind=\"chip\"] { border-radius: %1; padding: 5px 12px; }\n"
        "QPushButton[quvKind=\"chip\"]:checked { background-color: %2; color: %3; border: %4; }\n")
             .arg(px(t.chip.radius), css(t.chip.selected), css(t.chip.selectedLabel),
                 border(t.chip.selectedBorder));
    s += QStringLiteral("QPushButton[quvKind=\"segment\"] { border-radius: 0px; }\n"
                        "QPushButton[quvKind=\"segment\"]:checked { background-color: %1; color: %2; }\n")
             .arg(css(t.segmented.selectedBackground), css(t.segmented.selectedForeground));
    // Placed after the kinds so that it wins at equal specificity. The [quvKind] form is needed
    // because plain QPushButton:disabled is weaker than a checked chip's or segment's rule. The
    // last rule clears the fill again for the two kinds that have no background, while the
    // disabled text colour stays.
    s += QStringLiteral(
        "QPushButton:disabled, QPushButton[quvKind]:disabled { background-color: %1; color: %2;"
        " border-color: %1; }\n"
        "QPushButton[quvKind=\"text\"]:disabled, QPushButton[quvKind=\"outlined\"]:disabled"
        " { background-color: transparent; }\n")
             .arg(css(disabledFill), css(disabledText));

    s += QStringLiteral(
        "QToolButton { background: transparent; border: none; border-radius: 8px; padding: 6px;"
        " color: %1; }\n")
             .arg(css(t.iconColour));
    // The button itself is transparent, so its overlays are blended over the card colour.
    s += states(QStringLiteral("QToolButton"), p.coat, t.iconColour);
    // The calendar's month and year buttons stand on its accent band, not on the surface.
    const QString calendarBand = QStringLiteral("QCalendarWidget #qt_calendar_navigationbar");
    // qt_calendar_navigationbar is the object name Qt gives the calendar's header. The id in the
    // selector outweighs the general QToolButton rules above.
    s += QStringLiteral("%1 { background-color: %2; }\n%1 QToolButton { color: %3; }\n")
             .arg(calendarBand, css(p.accent), css(p.onAccent));
    s += states(calendarBand + QStringLiteral(" QToolButton"), p.accent, p.onAccent);

    // A radius of 2 on a bar at most 4 high gives round ends, and the transparent text colour
    // hides the percentage.
    s += QStringLiteral(
        "QProgressBar { background-color: %1; border: none; border-radius: 2px; max-height: 4px;"
        " color: transparent; }\n"
        "QProgressBar::chunk { background-color: %2; border-radius: 2px; }\n")
             .arg(css(p.accentSoft), css(t.progress));

    // The list inside a combo box keeps its border and colours from the earlier rule, whose
    // selector names two types and so outweighs this one.
    s += QStringLiteral("QAbstractItemView { background-color: %1; color: %2; alternate-background-color: %3;"
                        " selection-background-color: %4; selection-color: %2; gridline-color: %5; }\n"
                        "QHeaderView::section { background-color: %3; color: %6; border: none;"
                        " border-bottom: 1px solid %5; padding: 6px; font-weight: 600; }\n")
             .arg(css(p.coat), css(p.ink), css(p.coatShade), css(p.accentSoft), css(p.line), css(p.sub));

    // 4 and 5 are the values of QFrame::HLine and QFrame::VLine. Each is limited to one pixel
    // across its own direction, so a plain QFrame line becomes a divider.
    s += QStringLiteral("QFrame[frameShape=\"4\"] { border: none; background: %1; max-height: 1px; }\n"
                        "QFrame[frameShape=\"5\"] { border: none; background: %1; max-width: 1px; }\n")
             .arg(css(t.dividerColour));

    s += QStringLiteral("QTabBar::tab { background: transparent; color: %1; padding: 8px 16px; border: none;"
                        " border-bottom: 2px solid transparent; font-weight: 600; }\n"
                        "QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }\n")
             .arg(css(p.sub), css(t.buttons.textForeground));
    // Tabs on the band take the band's foreground.
    s += QStringLiteral("quv--QuvAppBar QTabBar::tab { color: %1; }\n"
                        "quv--QuvAppBar QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }\n")
             .arg(css(withOpacity(p.onDeep, 0.72)), css(p.onDeep));

    // Qt writes the :: of a namespace as -- in selectors, so this matches quv::QuvAppBar and
    // relies on its Q_OBJECT. The overlays stay translucent because the band may be a gradient,
    // with no single colour to blend over. A push button with a quvKind has more specific colour
    // rules than these, which is why QuvAppBar also puts a sheet on the button itself.
    s += QStringLiteral(
        "quv--QuvAppBar QToolButton, quv--QuvAppBar QPushButton { color: %1; background: transparent;"
        " border: none; }\n"
        "quv--QuvAppBar QToolButton:hover, quv--QuvAppBar QPushButton:hover { background: %2; }\n"
        "quv--QuvAppBar QToolButton:pressed, quv--QuvAppBar QPushButton:pressed { background: %3; }\n")
             .arg(css(t.appBar.foreground), css(withOpacity(p.onDeep, 0.08)),
                 css(withOpacity(p.onDeep, 0.12)));

    s += QStringLiteral(
        "QFrame[quvRole=\"snack\"] { background-color: %1; border-radius: 8px; }\n"
        "QFrame[quvRole=\"snack\"] QLabel { color: %2; }\n"
        "QFrame[quvRole=\"snack\"] QPushButton { background: transparent; border: none; color: %3; }\n")
             .arg(css(t.snack.background), css(t.snack.content.colour), css(t.snack.actionText));
    // Every value is already written into the text, so a new palette means building a new sheet.
    return s;
}

QuvMaterialTheme make(const QuvBarStyle& bars)
{
    // Reads the palette that is current at the time of the call, the same one whose id
    // quvMaterialTheme() has just put in the key.
    const QuvPalette& p = QuvTheme::p();
    QuvMaterialTheme theme;
    theme.paletteId = p.id;
    theme.dark = p.dark;
    theme.fontFamily = QuvFonts::plex();
    theme.pageBackground = p.bg;
    theme.canvas = theme.cardColour = p.coat;
    theme.dividerColour = p.line;
    theme.scheme = schemeOf(p);
    theme.components = componentsOf(p, bars);
    theme.palette = qpaletteOf(p, theme.scheme);
    theme.styleSheet = styleSheetOf(p, theme.scheme, theme.components);
    return theme;
}

// What tells one cached theme from another. The palette counts by its id alone, so two palettes
// with different colours need different ids, or the second would be given the first one's theme.
// Anything new that make() reads has to be added here as well.
struct ThemeKey {
    QString paletteId;
    QString family;
    std::optional<QStringList> fallback;
    QuvBarStyle bars;
    bool operator==(const ThemeKey&) const = default;
};

} // namespace

const QuvMaterialTheme& quvMaterialTheme(const QuvBarStyle& bars)
{
    // Each theme has a heap object of its own, so the references handed out survive when the
    // vector grows and moves its entries. Nothing is ever removed, which lets callers hold on to a
    // reference.
    static std::vector<std::pair<ThemeKey, std::unique_ptr<QuvMaterialTheme>>> cache;
    const ThemeKey key { QuvTheme::p().id, QuvFonts::plex(), std::nullopt, bars };
    // A plain search in order is enough, as an entry is added only for a new pairing of palette
    // and bar style.
    for (const auto& [k, theme] : cache) {
        if (k == key)
            return *theme;
    }
    cache.emplace_back(key, std::make_unique<QuvMaterialTheme>(make(bars)));
    return *cache.back().second;
}

void QuvMaterialTheme::applyTo(QApplication& app) const
{
    // Comes before the font is built, so that the substitutions for the kit's family names exist
    // when Qt looks for a match.
    QuvFonts::ensureLoaded();
    // The application owns its style and deletes it when it is replaced or the application goes.
    static QPointer<QuvStyle> installed;
    // The QPointer turns null when the application deletes the style, so a later call installs a
    // new one instead of using a dead pointer. While the style lives, a change of theme leaves it
    // in place.
    if (!installed) {
        installed = new QuvStyle;
        QApplication::setStyle(installed);
    }
    QFont font = T::reg(scheme.onSurface, 14).font();
    font.setWeight(QFont::Normal);
    // Put on again as it stands, every widget would be polished and laid out anew for nothing.
    if (app.styleSheet() == styleSheet && QApplication::palette() == palette && QApplication::font() == font)
        return;
    // Palette, font and sheet together form the test above; a setting added here needs its own
    // comparison there, or a change in it alone would be skipped.
    QApplication::setPalette(palette);
    QApplication::setFont(font);
    app.setStyleSheet(styleSheet);
}

} // namespace quv
