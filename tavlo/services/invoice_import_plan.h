#pragma once

#include "tavlo/db/item_view.h"

#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tavlo {

class L;

// What a column of a purchase-invoice sheet can hold, in the order the dialog offers them.
enum class InvField { code, name, qty, price, unit, salePrice };

// Field -> 0-based column; a field without a column is absent. No two fields share a column.
using InvColumns = std::map<InvField, int>;

// Why a row of a purchase-invoice sheet was left out.
enum class InvProblem {
    noItem, // quantity and price, but neither code nor name
    shortened, // a code in scientific notation that finds no item
    notFoundNoName, // a code that finds no item, and no name to create one
    badQty,
    zeroQty,
    negativeQty,
    badPrice,
    negativePrice,
    tooLong, // a cell beyond textFieldMax
};

// One row left out.
struct InvIssue {
    int row = 0; // as numbered in the file
    QString code; // cleaned; empty when none
    QString name; // trimmed; empty when none
    InvProblem problem = InvProblem::noItem;

    bool operator==(const InvIssue&) const = default;
};

// How a unit text is read against an item's units.
struct InvUnit {
    double factor = 1; // base units per unit
    int unitNo = 1; // 1 base, 2 or 3
    std::optional<qint64> uid;
    bool unknown = false; // the text names no unit of the item

    bool operator==(const InvUnit&) const = default;
};

// One line of the plan: the merge of the rows that name the same item (or the same new code or
// name) at the same unit and price.
struct InvLine {
    QList<int> rows; // file row numbers, in file order
    QString code; // cleaned code of the first row
    QString name; // trimmed name cell of the first row
    std::optional<db::ItemView> item; // exactly one item found
    std::vector<db::ItemView> candidates; // two or more found; then no item
    int unitNo = 1;
    double factor = 1;
    std::optional<qint64> uid;
    QString unitName; // the unit's Arabic name; empty for no or an unknown unit
    QString unitText; // the first row's unit cell, trimmed, as written
    bool unitUnknown = false;
    std::optional<double> price; // per unit, in the invoice's currency
    std::optional<double> salePrice;
    double qty = 0; // sum of the rows, rounded to 4 decimals
    bool noQtyColumn = false;

    bool ambiguous() const { return !item && !candidates.empty(); }
    bool isNew() const { return !item && candidates.empty(); }
    // "c:" and the code, or "n:" and the name when the code is empty: one new item per key.
    QString newKey() const;
};

// The whole reading of a sheet. Writes nothing.
struct InvPlan {
    std::vector<InvLine> lines; // in the order of their first rows
    std::vector<InvIssue> issues; // in row order
    int rowsCounted = 0;
    int byName = 0; // rows whose code differs but whose name found items

    int merged() const;
    int unitUnknown() const;
    int priceMissing() const;
    bool qtyMissing() const;
    std::vector<InvLine> newLines() const;
    int newItems() const;
    std::vector<InvLine> ambiguousLines() const;
};

// What the import dialog hands back: the plan and whether new items are to be created.
struct InvImportChoice {
    InvPlan plan;
    bool addNew = true;
};

// The reason shown for a skipped row, in the current language.
QString invProblemText(const L& l, InvProblem problem);

} // namespace tavlo
