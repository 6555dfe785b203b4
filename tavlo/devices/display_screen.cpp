/*
 * Builds a DisplayScreen from one variant map and gives a screen its label; wrong types for the
 * entry or its sizes throw, while odd numbers are brought into range.
 */
#include "tavlo/devices/display_screen.h"

#include "tavlo/core/app_error.h"
#include "tavlo/core/variant_number.h"

#include <QVariantMap>

#include <cmath>
#include <limits>

namespace tavlo {

namespace {

// A missing or null value and NaN give 0, and fractions are cut: 1920.7 becomes 1920.
int whole(const QVariantMap& map, const QString& key)
{
    const auto found = map.constFind(key);
    if (found == map.cend() || found->isNull())
        return 0;
    if (!isNumberVariant(*found))
        throw AppError(QStringLiteral("screen %1 is not a number").arg(key));
    const double value = std::trunc(found->toDouble());
    if (std::isnan(value))
        return 0;
    // Compared as doubles before the cast, since casting a double outside the int range is
    // undefined; 1e12 gives the largest int.
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

} // namespace

QString DisplayScreen::label() const
{
    QString text = (name.isEmpty() ? id : name) + QStringLiteral("  %1×%2").arg(width).arg(height);
    if (primary)
        text += QStringLiteral("  ★");
    return text;
}

DisplayScreen DisplayScreen::fromMap(const QVariant& entry)
{
    if (entry.typeId() != QMetaType::QVariantMap)
        throw AppError(QStringLiteral("a screen entry is not a map"));
    const QVariantMap map = entry.toMap();
    DisplayScreen screen;
    screen.id = map.value(QStringLiteral("id")).toString();
    screen.name = map.value(QStringLiteral("name")).toString();
    screen.width = whole(map, QStringLiteral("width"));
    screen.height = whole(map, QStringLiteral("height"));
    const QVariant primary = map.value(QStringLiteral("primary"));
    // The type is tested first, so the text "true" or the number 1 does not make a screen primary.
    screen.primary = primary.typeId() == QMetaType::Bool && primary.toBool();
    return screen;
}

} // namespace tavlo
