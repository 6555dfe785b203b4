/*
 * Colours a delete button's icon and style sheet from the current theme, once when it is built and
 * again at each theme change, because the sheet holds fixed colour values that would otherwise
 * stay those of the old theme.
 */
#include "tavlo/ui/bulk_delete/danger_button.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"

#include <QIcon>

namespace tavlo {

DangerButton::DangerButton(char32_t glyph, const QString& text, Look look, QWidget* parent)
    : QPushButton(text, parent)
    , _glyph(glyph)
    , _look(look)
{
    setProperty("quvKind", look == Look::filled ? QStringLiteral("filled") : QStringLiteral("tonal"));
    connect(&quv::QuvTheme::changed(), &quv::QuvPaletteValue::valueChanged, this, [this] { paintInk(); });
    paintInk();
}

void DangerButton::paintInk()
{
    // The button's own sheet outranks the application's, so the disabled look is restated here.
    const bool filled = _look == Look::filled;
    const QColor fill = filled ? quv::C::danger() : quv::C::dangerSoft();
    const QColor ink = filled ? QColor(Qt::white) : quv::C::danger();
    QIcon icon;
    // Both states get a pixmap: with the normal one alone, Qt would derive its own greyed icon,
    // which need not match the muted colour of the disabled text.
    icon.addPixmap(quv::QuvSymbols::pixmap(_glyph, ink, 18, devicePixelRatioF()), QIcon::Normal);
    icon.addPixmap(
        quv::QuvSymbols::pixmap(_glyph, quv::C::muted(), 18, devicePixelRatioF()), QIcon::Disabled);
    setIcon(icon);
    setIconSize(QSize(18, 18));
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; }"
                                 "QPushButton:disabled { background-color: %3; color: %4; }")
                      .arg(fill.name(), ink.name(), quv::C::line().name(), quv::C::muted().name()));
}

} // namespace tavlo
