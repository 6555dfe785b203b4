/*
 * Forwards the shared controls' colours, text font and icons to the kit, so callers need not name
 * its classes. Colours are read from the palette on each call.
 */
#include "tavlo/ui/controls/controls_look.h"

#include "quv_ui/src/fonts.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"

namespace tavlo::look {

QColor accent()
{
    return quv::C::accent();
}
QColor coatShade()
{
    return quv::C::coatShade();
}
QColor sub()
{
    return quv::C::sub();
}
QColor ink()
{
    return quv::C::ink();
}

QFont textFont(int pixelSize)
{
    // Comes before the families are named, so that the kit's fonts are loaded when the font is
    // used.
    quv::QuvFonts::ensureLoaded();
    QFont font;
    font.setFamilies(quv::QuvFonts::plexFamilies());
    font.setPixelSize(pixelSize);
    return font;
}

char32_t glyph(Glyph role)
{
    switch (role) {
    case Glyph::Backspace:
        return 0xE14A;
    case Glyph::Calendar:
        return 0xE935;
    case Glyph::Search:
        return 0xE8B6;
    }
    return 0;
}

QIcon icon(Glyph role, const QColor& colour)
{
    return quv::QuvSymbols::icon(glyph(role), colour);
}

QString keyStyle()
{
    // The sheet holds the colours as text from the moment of the call; after a palette change it
    // must be built and set again.
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px; }"
                          "QPushButton:pressed { background: %3; }")
        .arg(quv::C::accentSoft().name(), quv::C::ink().name(), quv::C::coatShade().name());
}

} // namespace tavlo::look
