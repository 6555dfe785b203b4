#pragma once

#include "tavlo/db/item_view.h"
#include "tavlo/db/stock_doc_types.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tavlo {

// A line's quantity as shown in its unit: base ÷ factor, a factor not above 0 counting as 1, in
// the quantity format.
double transferInUnit(double base, double factor);
QString transferQtyText(double base, double factor);

// One edited line of a transfer: the item, its unit options, the chosen option and the quantity
// text. A line filled from a saved transfer keeps the exact base quantity behind its text: the
// text shows at most four decimals, so a line the user left alone (same text, same unit) gives
// back what was saved, not its rounded text.
struct TransferLine {
    TransferLine(db::ItemView item, std::vector<db::UnitOption> options, QString qty = QStringLiteral("1"),
        std::optional<db::UnitOption> unit = std::nullopt);

    db::ItemView item;
    std::vector<db::UnitOption> options;
    db::UnitOption unit;
    QString qty;

    // Sets the text, and the exact base quantity it stands for while the text and unit stay.
    void keep(QString text, double base);
    // The quantity in the chosen unit (0 when the text does not parse).
    double quantity() const;
    // The quantity in base units.
    double baseQty() const;
    db::TransferLineInput input() const;

private:
    std::optional<double> _keptBase;
    QString _keptText;
    int _keptUnit = 1;
};

// The base quantity of each item over the lines, items in the order of their first line, with
// that line's Arabic name.
struct TransferNeed {
    qint64 mid = 0;
    QString name;
    double needed = 0.0;
};
std::vector<TransferNeed> transferNeeds(const std::vector<TransferLine>& lines);

// Whether taking `needed` out of `available` leaves the stock below zero; a shortfall of less
// than 1e-9 does not count.
bool transferGoesNegative(double available, double needed);

// What the saved lines of an item took out of the source store: the sum of their sent quantities.
double transferSentOf(const std::vector<db::TransferLineState>& states, qint64 mid);

} // namespace tavlo
