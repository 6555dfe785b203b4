#pragma once

#include <QColor>
#include <QFont>

namespace tavlo {

// The customer display's own light theme, derived from its seed colour: it does not follow the
// shop application's palette, which the cashier chooses for the counter, not for the customer.
struct CustDisplayLook {
    QColor seed;
    QColor bar; // the title bar
    QColor welcome; // behind the welcome text: dark, yet set apart from the bar
    QColor onBar;
    QColor ink;
    QColor muted;
    QColor accent; // the net amount
    QColor page; // behind the table and the totals
    QColor header;
    QColor rowEven;
    QColor rowOdd;
    QColor rule;
    QColor box;
    QColor boxLine;
    QColor liveStable;
    QColor liveMoving;
    QColor amber;

    static const CustDisplayLook& light();

    // The kit's family at `px` logical pixels and `weight` (400 regular ... 900 heaviest).
    static QFont font(double px, int weight);
};

} // namespace tavlo
