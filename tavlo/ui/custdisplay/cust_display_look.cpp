/*
 * Supplies the customer display's colours and fonts. The colours are mostly mixed from one seed
 * with white, black or grey, so changing the seed shifts them together; they are worked out on the
 * first call to light() and shared by reference afterwards.
 */
#include "tavlo/ui/custdisplay/cust_display_look.h"

#include "quv_ui/src/colour_ops.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/type.h"

namespace tavlo {

const CustDisplayLook& CustDisplayLook::light()
{
    static const CustDisplayLook look = [] {
        const QColor seed(0x1D, 0x6F, 0xB8);
        const QColor white(Qt::white);
        const QColor black(Qt::black);
        CustDisplayLook l;
        l.seed = seed;
        l.bar = quv::lerp(seed, black, 0.55);
        l.welcome = quv::lerp(seed, black, 0.3);
        l.onBar = white;
        l.ink = quv::lerp(seed, black, 0.82);
        // The mixed colour passes through legibleOn against the ground it is meant for, here
        // white.
        l.muted = quv::legibleOn(quv::lerp(seed, QColor(0x60, 0x60, 0x60), 0.7), white, 4.5);
        l.accent = quv::legibleOn(seed, white, 4.5);
        l.page = quv::lerp(white, seed, 0.06);
        l.header = quv::lerp(white, seed, 0.16);
        l.rowEven = white;
        l.rowOdd = quv::lerp(white, seed, 0.05);
        l.rule = quv::lerp(white, seed, 0.2);
        l.box = white;
        l.boxLine = quv::lerp(white, seed, 0.25);
        l.liveStable = quv::lerp(white, seed, 0.18);
        l.liveMoving = QColor(0xFF, 0xE6, 0xC7);
        // Matched against liveMoving, which therefore has to be set before this line.
        l.amber = quv::legibleOn(quv::Meaning::light().amber, l.liveMoving, 4.5);
        return l;
    }();
    return look;
}

QFont CustDisplayLook::font(double px, int weight)
{
    // The style is made only for its font, so its colour stays unset; painters choose their own
    // pen.
    QFont f = quv::QuvTextStyle { QColor(), px, weight }.font();
    // Figures of one width, so that amounts stand in columns; the kit's family has them as its
    // default figures.
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

} // namespace tavlo
