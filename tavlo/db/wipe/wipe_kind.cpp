/*
 * Translates between the kinds of bulk delete and their text names. The lookup by name goes
 * through `wipeKindName`, so each spelling stands in one place.
 */
#include "tavlo/db/wipe/wipe_kind.h"

namespace tavlo::db {

namespace {

// `wipeKindFromName` searches only this list, so a new kind must be added here too or its name is
// not found.
constexpr WipeKind wipeKindsInOrder[] = { WipeKind::sales, WipeKind::purchases, WipeKind::warehouse,
    WipeKind::accounting, WipeKind::suppliers, WipeKind::customers, WipeKind::items };

} // namespace

QString wipeKindName(WipeKind kind)
{
    switch (kind) {
    case WipeKind::sales:
        return QStringLiteral("sales");
    case WipeKind::purchases:
        return QStringLiteral("purchases");
    case WipeKind::warehouse:
        return QStringLiteral("warehouse");
    case WipeKind::accounting:
        return QStringLiteral("accounting");
    case WipeKind::suppliers:
        return QStringLiteral("suppliers");
    case WipeKind::customers:
        return QStringLiteral("customers");
    case WipeKind::items:
        return QStringLiteral("items");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

std::optional<WipeKind> wipeKindFromName(const QString& name)
{
    for (WipeKind kind : wipeKindsInOrder) {
        // The match is exact, so "Sales" finds nothing.
        if (wipeKindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

} // namespace tavlo::db
