#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tavlo {

// SHA-256 of the exchange file's text. On x86-64 processors with the SHA extensions it runs on
// them, about twenty times faster than QCryptographicHash, whose portable code took most of the
// time of packing and unpacking a big export; elsewhere it is QCryptographicHash.
// Safe to call from any thread.
class Sha256 {
public:
    Sha256() = delete;

    // The 32-byte digest.
    static QByteArray digest(QByteArrayView bytes);
    // The digest as 64 lower-case hexadecimal digits.
    static QByteArray hex(QByteArrayView bytes);
    // Whether `digest` runs on the processor's SHA extensions.
    static bool accelerated();
};

} // namespace tavlo
