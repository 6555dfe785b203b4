/*
 * Computes SHA-256 along two paths that give the same digest: the processor's SHA instructions
 * where a runtime check finds them, QCryptographicHash otherwise. The one-shot path compresses the
 * whole 64-byte blocks straight from the caller's bytes, then pads and compresses the remainder.
 * The streaming path does the same piece by piece, carrying an incomplete block over between
 * calls. Both meet in the same block and finishing functions, and the cached processor check keeps
 * a stream on one path from its first piece to its result.
 */
#include "tavlo/services/sha256.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstdint>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define TAVLO_SHA_NI 1
#endif

namespace tavlo {

namespace {

#ifdef TAVLO_SHA_NI

// The aligned load in shaNiBlocks needs the 16-byte alignment; it takes four constants at a time,
// starting at index 4 * i.
alignas(16) constexpr std::uint32_t kRound[64] = {
    0x428a2f98,
    0x71374491,
    0xb5c0fbcf,
    0xe9b5dba5,
    0x3956c25b,
    0x59f111f1,
    0x923f82a4,
    0xab1c5ed5,
    0xd807aa98,
    0x12835b01,
    0x243185be,
    0x550c7dc3,
    0x72be5d74,
    0x80deb1fe,
    0x9bdc06a7,
    0xc19bf174,
    0xe49b69c1,
    0xefbe4786,
    0x0fc19dc6,
    0x240ca1cc,
    0x2de92c6f,
    0x4a7484aa,
    0x5cb0a9dc,
    0x76f988da,
    0x983e5152,
    0xa831c66d,
    0xb00327c8,
    0xbf597fc7,
    0xc6e00bf3,
    0xd5a79147,
    0x06ca6351,
    0x14292967,
    0x27b70a85,
    0x2e1b2138,
    0x4d2c6dfc,
    0x53380d13,
    0x650a7354,
    0x766a0abb,
    0x81c2c92e,
    0x92722c85,
    0xa2bfe8a1,
    0xa81a664b,
    0xc24b8b70,
    0xc76c51a3,
    0xd192e819,
    0xd6990624,
    0xf40e3585,
    0x106aa070,
    0x19a4c116,
    0x1e376c08,
    0x2748774c,
    0x34b0bcb5,
    0x391c0cb3,
    0x4ed8aa4a,
    0x5b9cca4f,
    0x682e6ff3,
    0x748f82ee,
    0x78a5636f,
    0x84c87814,
    0x8cc70208,
    0x90befffa,
    0xa4506ceb,
    0xbef9a3f7,
    0xc67178f2,
};

bool cpuHasShaNi()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    // These two flags must be taken from c before the next query, which overwrites all four
    // registers.
    const bool ssse3 = c & (1u << 9);
    const bool sse41 = c & (1u << 19);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    const bool sha = b & (1u << 29);
    return ssse3 && sse41 && sha;
}

// The compression function over whole 64-byte blocks, on the SHA extensions. The state is kept
// as the instructions want it: ABEF and CDGH.
__attribute__((target("sha,sse4.1,ssse3"))) void shaNiBlocks(
    std::uint32_t state[8], const unsigned char* data, std::size_t blocks)
{
    // Reverses the bytes within each 32-bit word, since SHA-256 reads its words big-endian and x86
    // loads them little-endian.
    const __m128i swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
    __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
    tmp = _mm_shuffle_epi32(tmp, 0xB1); // CDAB
    state1 = _mm_shuffle_epi32(state1, 0x1B); // EFGH
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8); // ABEF
    state1 = _mm_blend_epi16(state1, tmp, 0xF0); // CDGH

    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abef = state0;
        const __m128i cdgh = state1;
        // Each element holds four schedule words, so 16 elements cover the 64 rounds.
        __m128i w[16];
        for (int i = 0; i < 16; ++i) {
            if (i < 4) {
                w[i] = _mm_shuffle_epi8(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), swap);
            } else {
                // For words t to t+3, msg1 combines words t-16 and t-15, the alignr adds word t-7,
                // and msg2 adds the part from word t-2, including the two words that it has just
                // produced itself.
                __m128i x = _mm_sha256msg1_epu32(w[i - 4], w[i - 3]);
                x = _mm_add_epi32(x, _mm_alignr_epi8(w[i - 1], w[i - 2], 4));
                w[i] = _mm_sha256msg2_epu32(x, w[i - 1]);
            }
            __m128i message
                = _mm_add_epi32(w[i], _mm_load_si128(reinterpret_cast<const __m128i*>(&kRound[4 * i])));
            // Each instruction does two rounds with the low two message words and returns the new
            // ABEF, while the old ABEF serves as the new CDGH. So the two variables swap roles
            // here and swap back two lines down, after the shuffle has brought the high two words
            // into place.
            state1 = _mm_sha256rnds2_epu32(state1, state0, message);
            message = _mm_shuffle_epi32(message, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, message);
        }
        // The state from before the block is added back, as SHA-256 chains its blocks.
        state0 = _mm_add_epi32(state0, abef);
        state1 = _mm_add_epi32(state1, cdgh);
    }

    tmp = _mm_shuffle_epi32(state0, 0x1B); // FEBA
    state1 = _mm_shuffle_epi32(state1, 0xB1); // DCHG
    state0 = _mm_blend_epi16(tmp, state1, 0xF0); // DCBA
    state1 = _mm_alignr_epi8(state1, tmp, 8); // ABEF
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), state1);
}

#endif

constexpr std::uint32_t kInitial[8]
    = { 0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19 };

#ifdef TAVLO_SHA_NI

// The last block or two of a text of `size` bytes whose whole blocks are in `state`: the tail,
// the 0x80 mark and the length in bits, big-endian.
QByteArray shaNiFinish(
    std::uint32_t state[8], const unsigned char* rest, std::size_t restSize, std::uint64_t size)
{
    unsigned char last[128] = {};
    // An empty rest may come with a null pointer, which memcpy must not get.
    if (restSize > 0)
        std::memcpy(last, rest, restSize);
    last[restSize] = 0x80;
    // The mark and the length take 9 bytes: a rest of 55 still fits one block (64), a rest of 56
    // needs two (128). The rest must be shorter than 64 bytes.
    const std::size_t tail = restSize + 9 <= 64 ? 64 : 128;
    const std::uint64_t bits = size * 8;
    for (int i = 0; i < 8; ++i)
        last[tail - 1 - std::size_t(i)] = static_cast<unsigned char>(bits >> (8 * i));
    shaNiBlocks(state, last, tail / 64);
    QByteArray out(32, Qt::Uninitialized);
    for (int i = 0; i < 8; ++i) {
        out[4 * i] = char(state[i] >> 24);
        out[4 * i + 1] = char(state[i] >> 16);
        out[4 * i + 2] = char(state[i] >> 8);
        out[4 * i + 3] = char(state[i]);
    }
    return out;
}

QByteArray shaNiDigest(QByteArrayView bytes)
{
    std::uint32_t state[8];
    std::memcpy(state, kInitial, sizeof state);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = std::size_t(bytes.size());
    // For 130 bytes, two whole blocks are compressed here and 2 bytes go to shaNiFinish.
    const std::size_t whole = size / 64;
    shaNiBlocks(state, data, whole);
    return shaNiFinish(state, data + whole * 64, size - whole * 64, size);
}

#endif

} // namespace

bool Sha256::accelerated()
{
#ifdef TAVLO_SHA_NI
    // Initialised once, even with several threads calling, so the answer can't change between a
    // stream's add and hex.
    static const bool has = cpuHasShaNi();
    return has;
#else
    return false;
#endif
}

QByteArray Sha256::digest(QByteArrayView bytes)
{
#ifdef TAVLO_SHA_NI
    if (accelerated())
        return shaNiDigest(bytes);
#endif
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QByteArray Sha256::hex(QByteArrayView bytes)
{
    return digest(bytes).toHex();
}

Sha256::Stream::Stream()
{
    std::memcpy(_state, kInitial, sizeof _state);
}

void Sha256::Stream::add(QByteArrayView bytes)
{
    _size += std::uint64_t(bytes.size());
#ifdef TAVLO_SHA_NI
    if (accelerated()) {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        std::size_t size = std::size_t(bytes.size());
        if (size == 0)
            return;
        // Fill the carried block first: with 60 bytes held and 10 arriving, 4 complete it and the
        // other 6 become the new tail. Between calls _tailSize stays below 64, which shaNiFinish
        // relies on.
        if (_tailSize > 0) {
            const std::size_t take = std::min<std::size_t>(64 - _tailSize, size);
            std::memcpy(_tail + _tailSize, data, take);
            _tailSize += take;
            data += take;
            size -= take;
            if (_tailSize < 64)
                return;
            shaNiBlocks(_state, _tail, 1);
            _tailSize = 0;
        }
        const std::size_t whole = size / 64;
        shaNiBlocks(_state, data, whole);
        _tailSize = size - whole * 64;
        if (_tailSize > 0)
            std::memcpy(_tail, data + whole * 64, _tailSize);
        return;
    }
#endif
    _portable.addData(bytes);
}

// On the accelerated path the padding is compressed into _state itself, so a later add or hex
// would continue from an already finished state.
QByteArray Sha256::Stream::hex()
{
#ifdef TAVLO_SHA_NI
    if (accelerated())
        return shaNiFinish(_state, _tail, _tailSize, _size).toHex();
#endif
    return _portable.result().toHex();
}

} // namespace tavlo
