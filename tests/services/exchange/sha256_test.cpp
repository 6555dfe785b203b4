/*
 * Holds the program's SHA-256 against known digests and against Qt's, and checks that the streamed
 * form gives the same digest as the one-call form. The lengths are chosen around the 64-byte
 * block, where the handling of the tail and the padding changes.
 */
#include "tavlo/services/sha256.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <random>

namespace tavlo {
namespace {

TEST(Sha256, GivesTheStandardDigests)
{
    EXPECT_EQ(Sha256::hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // This text has 56 bytes. With the one padding byte and the 8 bytes of length that makes 65,
    // so a second block is needed.
    EXPECT_EQ(Sha256::hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
        "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes are exactly 15,625 blocks, so the padding fills a block of its own.
    EXPECT_EQ(Sha256::hex(QByteArray(1'000'000, 'a')),
        "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, AgreesWithQtOnEveryLengthAroundTheBlocks)
{
    // Every tail length, over one and several blocks, and the padding that needs a second block.
    std::mt19937 random(96);
    // The fixed seed gives the same bytes in each run, so a failing length can be repeated.
    QByteArray bytes(4096 + 130, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random());
    // Lengths 0 to 299 go one by one, over more than four blocks. From 300 the step is 61, which
    // shares no factor with 64, so the 65 longer lengths still meet each possible tail.
    for (qsizetype size = 0; size <= bytes.size(); size += size < 300 ? 1 : 61) {
        const QByteArrayView part(bytes.constData(), size);
        ASSERT_EQ(Sha256::digest(part), QCryptographicHash::hash(part, QCryptographicHash::Sha256)) << size;
    }
    // The skip comes after the loop, so the comparison runs on such a machine too, but there it
    // says little.
    if (!Sha256::accelerated())
        GTEST_SKIP() << "no SHA extensions here: the portable path is Qt's own";
}

TEST(Sha256, StreamGivesTheWholeDigestHoweverTheBytesAreCut)
{
    std::mt19937 random(41);
    QByteArray bytes(5000, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random());
    // Pieces shorter than a block, that end inside one, that fill one exactly and span several.
    const std::vector<qsizetype> cuts[]
        = { {}, { 1 }, { 63, 1 }, { 64 }, { 65, 200 }, { 7, 7, 7 }, { 4096 } };
    // 55 bytes plus 9 of padding and length fill one block exactly, and 119 fill two. For 0 no
    // piece is added at all.
    for (const qsizetype size :
        { qsizetype(0), qsizetype(55), qsizetype(64), qsizetype(119), qsizetype(5000) }) {
        for (const std::vector<qsizetype>& pattern : cuts) {
            Sha256::Stream stream;
            qsizetype at = 0;
            for (size_t i = 0; at < size; ++i) {
                // The pattern repeats until the bytes are used up, and the last piece is cut to
                // what is left: 119 bytes by { 65, 200 } go in as 65 and 54. An empty pattern
                // means all at once and must not reach the modulo.
                const qsizetype step = pattern.empty() ? size : pattern[i % pattern.size()];
                const qsizetype take = std::min(step, size - at);
                stream.add(QByteArrayView(bytes.constData() + at, take));
                at += take;
            }
            EXPECT_EQ(stream.hex(), Sha256::hex(QByteArrayView(bytes.constData(), size)))
                << size << " in pieces of " << (pattern.empty() ? size : pattern.front());
        }
    }
}

} // namespace
} // namespace tavlo
