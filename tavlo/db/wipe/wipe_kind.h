#pragma once

#include <QString>

#include <optional>

namespace tavlo::db {

// The kinds of bulk delete.
enum class WipeKind { sales, purchases, warehouse, accounting, suppliers, customers, items };

// "sales", "purchases", "warehouse", "accounting", "suppliers", "customers", "items".
QString wipeKindName(WipeKind kind);
// The kind of that name; none for any other text.
std::optional<WipeKind> wipeKindFromName(const QString& name);

} // namespace tavlo::db
