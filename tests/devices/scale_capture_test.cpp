/*
 * Checks the text report made from a recording of raw scale bytes. The report has a header with
 * the time, the port settings and the byte count, then a hex dump, then the ACLAS frames found in
 * the recording with the result of parsing each. Two tests compare the whole text, so a change of
 * spacing or of a heading shows up here.
 */
#include "tavlo/devices/scale_capture.h"

#include "devices/aclas_frames.h"
#include "tavlo/devices/scale_device.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using test::aclasFrame;

ScaleDeviceConfig captureConfig()
{
    ScaleDeviceConfig config;
    config.port = QStringLiteral("/dev/ttyUSB0");
    config.baud = 9600;
    config.protocol = 4;
    config.decimals = 3;
    return config;
}

const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7, 89));

TEST(ScaleCaptureTest, SeventeenBytesMakeTwoHexLinesWithTheCharacterColumnsOneUnderTheOther)
{
    // One byte more than a row holds, so the line feed falls on a second row at offset 000010,
    // which is 16 in hex.
    QByteArray bytes("ST,GS,+01.250kg\r\n");
    ASSERT_EQ(bytes.size(), 17);
    const QString text = ScaleCapture::text(bytes, captureConfig(), at);
    const QString expected
        = QStringLiteral("Tavlo scale capture 2026-03-04T05:06:07.089\n"
                         "port /dev/ttyUSB0 baud 9600 protocol 4 decimals 3\n"
                         "bytes 17\n"
                         "\n"
                         "HEX:\n"
                         "000000  53 54 2C 47 53 2C 2B 30 31 2E 32 35 30 6B 67 0D   ST,GS,+01.250kg.\n"
                         "000010  0A                                                .\n"
                         "\n"
                         "FRAMES (ACLAS parse attempt):\n");
    EXPECT_EQ(text, expected);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The short second row is filled with blanks up to the character column; its dot there stands
    // for the line feed and must fall under the S of the first row.
    EXPECT_EQ(lines[5].indexOf(QLatin1String("ST,")), lines[6].lastIndexOf(QLatin1Char('.')));
    EXPECT_FALSE(text.contains(QLatin1Char('\r')));
}

TEST(ScaleCaptureTest, NothingRecordedStillGivesTheHeaderAndBothHeadings)
{
    EXPECT_EQ(ScaleCapture::text({}, captureConfig(), at),
        QStringLiteral("Tavlo scale capture 2026-03-04T05:06:07.089\n"
                       "port /dev/ttyUSB0 baud 9600 protocol 4 decimals 3\n"
                       "bytes 0\n\nHEX:\n\nFRAMES (ACLAS parse attempt):\n"));
}

TEST(ScaleCaptureTest, FramesAreReadOutOfTheRecordingAtMostTwenty)
{
    const QByteArray good = aclasFrame('S', '+', "01.250", "kg");
    const QByteArray bad = aclasFrame('S', '+', "01.250", "kg", test::AclasCheck::Wrong);
    QByteArray bytes = QByteArray("noise") + good + bad;
    for (int i = 0; i < 23; ++i)
        bytes += good;
    const QString text = ScaleCapture::text(bytes, captureConfig(), at);
    const QString frames = text.mid(text.indexOf(QLatin1String("FRAMES (ACLAS parse attempt):\n")));
    const QStringList lines = frames.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The recording holds 25 frames, 2 and then 23 more, and the leading noise makes no line of
    // its own. The 1 is the heading.
    ASSERT_EQ(lines.size(), 1 + ScaleCapture::maxFrames);

    ScaleDeviceConfig config = captureConfig();
    ScaleRead first;
    ScaleDevice::parseAclas(first, good, config);
    ASSERT_TRUE(first.ok) << first.code.toStdString();
    EXPECT_EQ(lines[1], ScaleDevice::hex(good) + QStringLiteral("  =>  1.25 · ") + first.detail);
    ScaleRead second;
    ScaleDevice::parseAclas(second, bad, config);
    // A frame with a wrong check is listed too, with the failure in place of the weight.
    EXPECT_EQ(lines[2],
        ScaleDevice::hex(bad) + QStringLiteral("  =>  ") + ScaleCapture::readingText(second)
            + QStringLiteral(" · ") + second.detail);
}

TEST(ScaleCaptureTest, AWeightIsWrittenInItsShortestExactFormWithAPointAlways)
{
    struct Case {
        double weight;
        const char* text;
    };
    // A whole number keeps one zero after the point, and 1000000.0 must not turn into an exponent.
    for (const Case c :
        { Case { 1.25, "1.25" }, Case { 0.0, "0.0" }, Case { 2.0, "2.0" }, Case { 0.1, "0.1" },
            Case { 12.345, "12.345" }, Case { 1000000.0, "1000000.0" }, Case { -0.5, "-0.5" } }) {
        EXPECT_EQ(ScaleCapture::weightText(c.weight), QString::fromLatin1(c.text)) << c.weight;
    }
    ScaleRead failed;
    failed.code = QStringLiteral("no reply");
    EXPECT_EQ(ScaleCapture::readingText(failed), QStringLiteral("no reply"));
    EXPECT_EQ(ScaleCapture::fileName(1700000000123), QStringLiteral("scale-capture-1700000000123.txt"));
}

} // namespace
} // namespace tavlo
