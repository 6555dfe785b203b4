#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>

#include <cstdint>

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

    // The same digest over bytes given in pieces, for a text that is never whole in memory.
    class Stream {
    public:
        Stream();
        void add(QByteArrayView bytes);
        // The digest of everything added, as 64 lower-case hexadecimal digits; once.
        QByteArray hex();

    private:
        std::uint32_t _state[8];
        unsigned char _tail[64];
        std::size_t _tailSize = 0;
        std::uint64_t _size = 0;
        QCryptographicHash _portable { QCryptographicHash::Sha256 };
    };
};

} // namespace tavlo
