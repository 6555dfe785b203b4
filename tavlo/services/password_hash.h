#pragma once

#include <QString>

namespace tavlo {

// Fixed text in front of every password hash. Stored hashes depend on it, so it never changes.
inline constexpr char kPasswordPepper[] = "vodiz:";

// Lower-case hex SHA-256 of the UTF-8 bytes of pepper + value + ":" + installId.
QString passwordHash(const QString& value, const QString& installId);

} // namespace tavlo
