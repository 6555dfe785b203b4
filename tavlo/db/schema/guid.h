#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace tavlo::db {

// A new random version-4 UUID: 36 lower-case characters, from the system's secure random source.
QString newGuid();

// Marks 16 random bytes as a version-4 UUID (RFC 4122 variant) and writes them as 8-4-4-4-12
// lower-case hexadecimal digits.
QString guidFromBytes(std::array<quint8, 16> bytes);

} // namespace tavlo::db
