/*
 * Feeds chunks of bytes to a ScaleStream and checks the readings it returns and the bytes it holds
 * back in its buffer. Protocols 0 and 3 are fed text lines, protocol 4 binary frames built by
 * aclasFrame. Each table case gets a fresh stream, so nothing carries over between cases; within a
 * case the chunks go in order and only the last feed's result is compared. The remaining tests
 * look closely at single readings: raw text, flags, code and detail.
 */
#include "tavlo/devices/scale_stream.h"

#include "devices/aclas_frames.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using test::aclasFrame;

ScaleDeviceConfig scaleStreamConfig(int protocol)
{
    ScaleDeviceConfig config;
    config.protocol = protocol;
    return config;
}

QStringList scaleStreamTexts(const QList<ScaleRead>& readings)
{
    QStringList texts;
    for (const ScaleRead& reading : readings)
        texts.append(reading.toString());
    return texts;
}

// CR and LF each end a line, so "\r\n" makes an extra blank line, which gives no reading. The size
// limit applies to what is left after the lines are cut, not to a line's length: 200 bytes are
// held, 100 more arrive together with the line end, and the 300-byte line still comes out, as
// "unreadable".
TEST(ScaleStreamTest, TextLinesAreCutAtEachLineEnd)
{
    const struct {
        const char* what;
        // Data with NUL bytes needs the explicit length, as QByteArray would otherwise stop at the
        // first one. The second NUL is written with three octal digits so that the 1 after it
        // stays part of the weight.
        QList<QByteArray> chunks;
        QStringList readings; // of the last chunk
        QByteArray left;
    } cases[] = {
        { "two lines across CR LF", { "1.2 kg\r\n1.3 kg\r" }, { "1.2 (kg)", "1.3 (kg)" }, "" },
        { "a line in three chunks", { "1.", "25 k", "g\n" }, { "1.25 (kg)" }, "" },
        { "a line and the start of the next", { "1.2 kg\n1.3" }, { "1.2 (kg)" }, "1.3" },
        // Blank lines give no reading; failed ones do.
        { "blank lines", { "\r\n  \r\n\x02\x03\r" }, {}, "" },
        { "failures come too", { "ST ? kg\rkg\r2 kg\r" }, { "scale error", "unreadable", "2.0 (kg)" }, "" },
        { "NUL bytes", { QByteArray("\0\0001.5 kg\0\n", 10) }, { "1.5 (kg)" }, "" },
        // Without a line end the buffer keeps up to 256 bytes, and drops them past that.
        { "256 bytes without a line end", { QByteArray(256, '1') }, {}, QByteArray(256, '1') },
        { "300 bytes without a line end", { QByteArray(300, '1') }, {}, "" },
        { "64 KB without a line end", { QByteArray(65536, 'x') }, {}, "" },
        { "a long line dropped, its end starts anew", { QByteArray(300, '7'), "\n2 kg\n" }, { "2.0 (kg)" },
            "" },
        { "200 bytes then a line end", { QByteArray(200, 'x'), QByteArray(100, 'x') + "\n2 kg" },
            { "unreadable" }, "2 kg" },
    };
    for (const auto& c : cases) {
        ScaleStream stream(scaleStreamConfig(0));
        QList<ScaleRead> readings;
        // Each feed replaces the readings of the one before, so whatever an earlier chunk produced
        // is not compared.
        for (const QByteArray& chunk : c.chunks)
            readings = stream.feed(chunk);
        EXPECT_EQ(scaleStreamTexts(readings), c.readings) << c.what;
        EXPECT_EQ(stream.buffer(), c.left) << c.what;
    }
}

TEST(ScaleStreamTest, ALineKeepsItsBytesAsRawText)
{
    ScaleStream stream(scaleStreamConfig(3));
    const QList<ScaleRead> readings = stream.feed(QByteArray("US,GS,\xB5 0.835kg\r\n", 18));
    ASSERT_EQ(readings.size(), 1);
    // The lone byte B5 becomes the character U+00B5, so each byte maps to the code point of the
    // same value and is not decoded as UTF-8. The line end is not part of the raw text.
    EXPECT_EQ(readings[0].raw, QStringLiteral("US,GS,\u00B5 0.835kg"));
    EXPECT_TRUE(readings[0].ok);
    EXPECT_FALSE(readings[0].stable);
}

TEST(ScaleStreamTest, FramesAreCutOutOfTheByteStream)
{
    const QByteArray one = aclasFrame('S', ' ', " 1.250", "kg");
    const QByteArray two = aclasFrame('U', ' ', " 2.000", "kg");
    const struct {
        const char* what;
        QList<QByteArray> chunks;
        QStringList readings; // of the last chunk
        // For the cut frame, 290 + 10 = 300 bytes exceed 256, so the last 64 stay: 54 of garbage
        // and the 10 that begin the frame.
        QByteArray left;
    } cases[] = {
        { "garbage, a frame, half a frame", { "zz" + one + two.left(7) }, { "1.25 (kg)" }, two.left(7) },
        { "the half completed", { "zz" + one + two.left(7), two.mid(7) + "\x01" }, { "unstable" }, "\x01" },
        { "a frame byte by byte", { one.left(1), one.mid(1, 13), one.mid(14) }, { "1.25 (kg)" }, "" },
        { "a frame of all FF", { QByteArray(16, '\xFF') }, {}, QByteArray(16, '\xFF') },
        // Past 256 bytes only the last 64 are kept, where a frame's start may be.
        { "300 bytes of garbage", { QByteArray(300, '\xFF') }, {}, QByteArray(64, '\xFF') },
        { "garbage then a cut frame", { QByteArray(290, 'x') + one.left(10) }, {},
            QByteArray(54, 'x') + one.left(10) },
        { "64 KB without a frame", { QByteArray(65536, '\x01') }, {}, QByteArray(64, '\x01') },
    };
    for (const auto& c : cases) {
        ScaleStream stream(scaleStreamConfig(4));
        QList<ScaleRead> readings;
        for (const QByteArray& chunk : c.chunks)
            readings = stream.feed(chunk);
        EXPECT_EQ(scaleStreamTexts(readings), c.readings) << c.what;
        EXPECT_EQ(stream.buffer(), c.left) << c.what;
    }
}

TEST(ScaleStreamTest, AFrameReadingCarriesItsFrameAndNotes)
{
    ScaleStream stream(scaleStreamConfig(4));
    const QByteArray frame = aclasFrame('F', '-', " 0.010", "kg");
    // Two frames back to back in one feed must give two readings; checking the second shows that
    // the cut after the first fell in the right place.
    const QList<ScaleRead> readings = stream.feed(frame + frame);
    ASSERT_EQ(readings.size(), 2);
    EXPECT_EQ(readings[1].code, "not zeroed");
    EXPECT_DOUBLE_EQ(readings[1].weight, -0.01);
    EXPECT_EQ(readings[1].raw, ScaleDevice::hex(frame));
    EXPECT_TRUE(readings[1].detail.startsWith(QStringLiteral("checksum xor ok")));
}

TEST(ScaleStreamTest, BadIsAFailedReadingWithItsDetail)
{
    const ScaleRead bad = ScaleStream::bad(QStringLiteral("frames: broken"));
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.code, "bad frame");
    EXPECT_EQ(bad.detail, "frames: broken");
}

} // namespace
} // namespace tavlo
