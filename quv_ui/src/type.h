#pragma once

#include <QColor>
#include <QFont>

#include <optional>

class QWidget;

namespace quv {

// A text style of the kit: the family "Plex" (no fallback family), a size in logical pixels, a
// colour and, when set, a weight (600 semi, 700 bold).
struct QuvTextStyle {
    QColor colour;
    double size = 14;
    std::optional<int> weight;

    // The font: without a weight of its own it takes the weight of the text around it.
    QFont font() const;
    // Sets the font and the text colours of a widget (a label, a button).
    void applyTo(QWidget* widget) const;

    bool operator==(const QuvTextStyle&) const = default;
};

// The text-style makers.
struct T {
    static QuvTextStyle reg(const QColor& colour, double size);
    // Weight 600; the colour defaults to the current palette's ink.
    static QuvTextStyle semi(double size, std::optional<QColor> colour = std::nullopt);
    // Weight 700; the colour defaults to the current palette's ink.
    static QuvTextStyle bold(double size, std::optional<QColor> colour = std::nullopt);
    static QuvTextStyle textStyle(std::optional<int> weight, const QColor& colour, double size);
};

// Logical pixels to the point size Qt fonts take (96 logical dots per inch).
double pointsFromPixels(double px);

} // namespace quv
