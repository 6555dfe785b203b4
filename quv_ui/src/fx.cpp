/*
 * Connects the application to the theme machinery: it sets the fallback palette, hooks in the
 * system-bar adjustment and switches palettes by id. A static flag records that the defaults are
 * in place, and tavloTheme() goes through ensure() so that it can be called first.
 */
#include "quv_ui/src/fx.h"

#include "quv_ui/src/colour_ops.h"

namespace quv {

namespace {

bool& ensured()
{
    static bool flag = false;
    return flag;
}

} // namespace

void TavloThemes::setDefaults()
{
    QuvTheme::setAppDefault(QuvPalette::white());
    QuvTheme::setBarHook(
        [](const QuvBarStyle& style) { return std::optional<QuvBarStyle>(SystemBars::adjust(style)); });
    // Set here and not in ensure(), so after a direct setDefaults() a later ensure() returns early
    // and applies no palette.
    ensured() = true;
}

void TavloThemes::ensure()
{
    if (ensured())
        return;
    setDefaults();
    wear(QString());
}

void TavloThemes::wear(const QString& id)
{
    QuvTheme::use(QuvTheme::byId(id));
}

QuvBarStyle SystemBars::adjust(const QuvBarStyle& style)
{
    QuvBarStyle out = style;
    if (QuvTheme::p().dark) {
        out.navigationBarDividerColour = C::line();
    } else {
        out.navigationBarColour = QColor(0, 0, 0);
        out.navigationBarIconBrightness = QuvBarStyle::Brightness::Light;
    }
    return out;
}

const QuvMaterialTheme& tavloTheme()
{
    TavloThemes::ensure();
    return quvMaterialTheme(QuvTheme::bars());
}

QColor wallDeep()
{
    return lerp(C::bg(), C::lineStrong(), 0.3);
}

QColor panelShadow()
{
    return withOpacity(C::shadow(), 0.4);
}

} // namespace quv
