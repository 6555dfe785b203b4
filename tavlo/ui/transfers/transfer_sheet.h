#pragma once

#include "tavlo/db/stock/stock_types.h"
#include "tavlo/db/stock_doc_types.h"
#include "tavlo/services/report_table.h"

#include <QString>

#include <map>
#include <vector>

namespace tavlo {

class L;

// "A → B" in English, "A ← B" in Arabic, by the stores' Arabic names (empty for a store missing
// from the map). `isolated` puts each name between U+2068 and U+2069, so that on screen the names
// keep the order of the interface's direction and the arrow points from the source to the target.
QString transferRoute(
    const L& l, const std::map<qint64, db::Store>& stores, qint64 from, qint64 to, bool isolated = false);

// The printed sheet of a saved transfer, from its saved lines: barcode, name, sent and (for two
// stages) received, each quantity in the line's saved unit. The shown and the CSV rows are the
// same; no footer.
ReportTable transferTable(const L& l, const db::Transfer& transfer,
    const std::vector<db::TransferLineState>& lines, const std::map<qint64, db::Store>& stores);

} // namespace tavlo
