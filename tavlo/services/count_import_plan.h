#pragma once

#include "tavlo/db/item_view.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace tavlo {

class L;

// How repeated counted quantities of one item combine.
enum class CountMerge {
    sum, // repeats add up, and add to what the count already holds
    last, // the file's last quantity replaces the count's
};

// Why a row of a count file was skipped.
enum class CountProblem {
    noBarcode,
    notFound,
    ambiguous,
    service,
    shortened, // a long number a spreadsheet turned into scientific notation
    noQuantity,
    badQuantity,
    negativeQuantity,
    tooLong, // a cell beyond textFieldMax
};

// One skipped row.
struct CountIssue {
    int row = 0; // the row's number in the file
    QString code; // the clean code of column 1 (its glimpse when too long)
    QString quantityText; // column 2 trimmed (likewise)
    CountProblem problem = CountProblem::noBarcode;

    bool operator==(const CountIssue&) const = default;
};

// One item of the file with its accepted quantities in file order (never empty in a plan).
struct CountImportLine {
    db::ItemView item;
    QList<double> values;

    // `last`: the last value; `sum`: the existing quantity (0 without one) plus every value.
    // Rounded to 4 decimals, halves away from zero.
    double result(std::optional<double> existing, CountMerge merge) const;
};

struct CountImportPlan {
    // One line per item, in the order of each item's first accepted quantity.
    std::vector<CountImportLine> lines;
    // In file order.
    std::vector<CountIssue> issues;
    // Rows considered: all but ignored empty rows and the title row.
    int counted = 0;

    // Lines with more than one value.
    int repeated() const;
};

// The reason shown for a skipped row, in the current language.
QString countProblemText(const L& l, CountProblem problem);

} // namespace tavlo
