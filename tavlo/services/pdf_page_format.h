#pragma once

#include <QMarginsF>
#include <QSizeF>

#include <limits>

namespace tavlo {

// A page format of the printed documents, in PDF points. A roll has no fixed height: its page
// is as tall as its content. The margins are the format's own; every layout sets its own.
struct PdfPageFormat {
    static constexpr double mm = 72.0 / 25.4;
    static constexpr double unbounded = std::numeric_limits<double>::infinity();

    double width = 0.0;
    double height = 0.0;
    QMarginsF margins;

    static PdfPageFormat roll57()
    {
        return { 57 * mm, unbounded, QMarginsF(5 * mm, 5 * mm, 5 * mm, 5 * mm) };
    }
    static PdfPageFormat roll80()
    {
        return { 80 * mm, unbounded, QMarginsF(5 * mm, 5 * mm, 5 * mm, 5 * mm) };
    }
    static PdfPageFormat a4()
    {
        return { 210 * mm, 297 * mm, QMarginsF(20 * mm, 20 * mm, 20 * mm, 20 * mm) };
    }
    static PdfPageFormat a4Landscape() { return a4().landscape(); }

    bool isRoll() const { return height == unbounded; }
    // The format turned by a quarter; a roll stays as it is.
    PdfPageFormat landscape() const
    {
        if (isRoll())
            return *this;
        return { height, width, QMarginsF(margins.top(), margins.right(), margins.bottom(), margins.left()) };
    }
    bool operator==(const PdfPageFormat&) const = default;
};

} // namespace tavlo
