#pragma once

#include "tavlo/db/invoice_head.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/schema/mat_moves_row.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tavlo::db {

// What an invoice's save needs to read before it writes, asked in one job: the attributes of the
// line items (for the required answers), the balance of the party (for the credit limit) and the
// stock of the items in the document's store (for the stock warning).
struct SaveCheckAsk {
    // The items whose attributes are wanted, each once.
    std::vector<Mat> items;
    // The party whose balance is wanted.
    std::optional<qint64> party;
    // The items whose stock is wanted, in the store `wid` (the main store when absent).
    std::vector<qint64> stockItems;
    std::optional<qint64> wid;
    // A stored document whose live lines are wanted, to leave out what it took.
    std::optional<QString> storedGuid;
};

struct SaveCheckFacts {
    // Item id -> its attributes with their choices, for every asked item.
    std::map<qint64, std::vector<XCenterDef>> attributes;
    double partyBalance = 0;
    // Asked only with stock items.
    qint64 mainStore = 0;
    // The stock of each asked stock item, in order, in base units.
    std::vector<double> levels;
    std::vector<MatMove> storedLines;
};

// Whether the save's rules let the document be written with no question, judged on the worker
// over the facts as read. It must touch nothing but what it holds.
using SaveJudge = std::function<bool(const SaveCheckFacts&)>;

// The answer of a checked save: the facts, and the head as written when the judge let it write.
struct CheckedSave {
    SaveCheckFacts facts;
    std::optional<InvoiceHead> written;
};

} // namespace tavlo::db
