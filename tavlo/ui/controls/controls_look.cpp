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
    quv::QuvFonts::ensureLoaded();
    QFont font(quv::QuvFonts::plex());
    font.setPixelSize(pixelSize);
    return font;
}

QFont iconFont(int pixelSize)
{
    return quv::QuvSymbols::font(pixelSize);
}

QString glyph(Glyph role)
{
    switch (role) {
    case Glyph::Backspace:
        return quv::QuvSymbols::text(0xE14A);
    case Glyph::Calendar:
        return quv::QuvSymbols::text(0xE935);
    case Glyph::Search:
        return quv::QuvSymbols::text(0xE8B6);
    case Glyph::Unfold:
        return quv::QuvSymbols::text(quv::Sym::help);
    case Glyph::Fold:
        return quv::QuvSymbols::text(quv::Sym::expandLess);
    }
    return {};
}

QString keyStyle()
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px; }"
                          "QPushButton:pressed { background: %3; }")
        .arg(quv::C::accentSoft().name(), quv::C::ink().name(), quv::C::coatShade().name());
}

} // namespace tavlo::look
