#pragma once

#include "tavlo/db/item_view.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

namespace tavlo {

// Finds items by a clean code, exactly and loosely (see CountImport::_looseCode). Built once over
// the items a caller supplies, in their order; not updated afterwards.
class CodeIndex {
public:
    explicit CodeIndex(const db::ItemViews& items);

    // Empty: no item has the code; one item: found; more: ambiguous. `code` must be clean.
    // An item carrying the code exactly wins, except that a plain number (no leading zero) is
    // ambiguous when it also meets other items loosely (0123, 123.0).
    std::vector<db::ItemView> find(const QString& code) const;

private:
    std::vector<db::ItemView> _of(const QList<int>& positions) const;

    db::ItemViews _items;
    QHash<QString, QList<int>> _exact;
    QHash<QString, QList<int>> _loose;
};

} // namespace tavlo
