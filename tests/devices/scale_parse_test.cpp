/*
 * Checks the functions that turn a scale's bytes into a reading, with no port or worker involved.
 * Text replies go through parse, which takes the raw text out of the reading and fills in the rest
 * of it. Binary Aclas data takes two steps: extractAclasFrames cuts whole frames out of a byte
 * buffer, and parseAclas reads one frame. Both kinds of reply end in the same unit conversion and
 * rounding. Most tests are tables of input and expected fields, so a new case is usually one more
 * row.
 */
#include "tavlo/devices/scale_device.h"

#include "devices/aclas_frames.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using test::AclasCheck;
using test::aclasFrame;

TEST(ScaleParseTest, TextRepliesGiveWeightUnitAndMotion)
{
    // The unit is searched for in the whole line, prefixes included. "ST,GS,   1.250" has no unit
    // of its own, so the G of GS is taken as grams: 1.25 g is 0.00125 kg, rounded to 0.001. "ST,NT
    // 1.000" holds no such letter and keeps an empty unit. In "1-2" the number ends at the "-",
    // which leaves 1. A "?" outweighs the rest of the line: "ST 1.0 ? kg" gives neither weight nor
    // unit and is not stable.
    const struct {
        const char* raw;
        bool unitLb;
        const char* code;
        double weight;
        const char* unit;
        bool stable;
    } cases[] = {
        { "ST,GS,+001.250kg", false, "", 1.25, "kg", true },
        { "US,GS,   0.835kg", false, "", 0.835, "kg", false },
        { "ST,GS,   1.250", false, "", 0.001, "g", true },
        { "- 1.250 kg", false, "", -1.25, "kg", true },
        { "1-2", false, "", 1, "", true },
        { "12.5 OZ", true, "", 0.781, "oz", true },
        { "12.5 OZ", false, "", 0.354, "oz", true },
        { "2.000 LB", false, "", 0.907, "lb", true },
        { "500 G", true, "", 1.102, "g", true },
        { "ST 1.0 ? kg", false, "scale error", 0, "", false },
        { "\r\n\r\n", false, "empty", 0, "", true },
        { "kg", false, "unreadable", 0, "kg", true },
        { "old\r\n2.5 kg M\r\n", false, "", 2.5, "kg", false },
        // "US" anywhere, even inside a word, and MOTION mark the weight as moving.
        { "STATUS 1.000 kg", false, "", 1, "kg", false },
        { "MOTION 1.000 kg", false, "", 1, "kg", false },
        // A lone M, in either case, at the start, the end or between blanks; not inside a word.
        { "m 1.000 kg", false, "", 1, "kg", false },
        { "1.000 kg\tM", false, "", 1, "kg", false },
        { "MM 1.000 kg", false, "", 1, "kg", true },
        { "1.000 kgM", false, "", 1, "kg", true },
        // The unit is the first of KG, LB, OZ, G found, in that order, not the first in the line.
        { "1.000 LB GKG", false, "", 1, "kg", true },
        { "1.000 lb g", false, "", 0.454, "lb", true },
        { "1.000 oz lb", true, "", 1, "lb", true },
        { "ST,NT 1.000", false, "", 1, "", true },
        // STX, ETX, ENQ and ACK are blanks; the last non-empty line counts.
        { "\x02+001.500kg\x03", false, "", 1.5, "kg", true },
        { "\x06\r\n\x02 2.000 kg\x03\r\n\x05 \r\n", false, "", 2, "kg", true },
        { "   \r\r\n  ", false, "empty", 0, "", true },
        // The walk: a "-" counts only before anything else was taken; the text ends at the
        // first other character after the number started.
        { "--1.5 kg", false, "", -1.5, "kg", true },
        { "ab-c1.5 kg", false, "", -1.5, "kg", true },
        { "+1.5-3 kg", false, "", 1.5, "kg", true },
        { ".5 kg", false, "", 0.5, "kg", true },
        { "- kg", false, "unreadable", 0, "kg", true },
        { "1.2.3 kg", false, "unreadable", 0, "kg", true },
        { ". kg", false, "unreadable", 0, "kg", true },
        // No exponent: the walk ends at the e.
        { "1e5 kg", false, "", 1, "kg", true },
        { "?", false, "scale error", 0, "", false },
        { "US ?", false, "scale error", 0, "", false },
    };
    for (const auto& c : cases) {
        ScaleDeviceConfig config;
        // The decimals keep their default, which gives three places: 12.5 oz is 0.78125 lb, so
        // 0.781 is expected.
        config.unitLb = c.unitLb;
        ScaleRead reading;
        reading.raw = QString::fromLatin1(c.raw);
        ScaleDevice::parse(reading, config);
        EXPECT_EQ(reading.code, c.code) << c.raw;
        // For text replies a reading is ok exactly when its code is empty. Motion does not make it
        // fail: "US,GS,   0.835kg" is ok and merely not stable.
        EXPECT_EQ(reading.ok, QString::fromLatin1(c.code).isEmpty()) << c.raw;
        EXPECT_DOUBLE_EQ(reading.weight, c.weight) << c.raw;
        // The unit is the one found in the reply, not the one the weight was converted to. "500 G"
        // with pounds wanted gives 1.102 and still says "g".
        EXPECT_EQ(reading.unit, c.unit) << c.raw;
        EXPECT_EQ(reading.stable, c.stable) << c.raw;
    }
}

TEST(ScaleParseTest, BytesNoTextHoldsAreReadingsNotFailures)
{
    ScaleDeviceConfig config;
    // The NUL characters are added as QChar values, because a plain C string would end at the
    // first of them. This is also why raw is a QString in this table.
    const QString nul = QString(QChar(0)) + QStringLiteral("1.5 kg") + QChar(0);
    // A run of digits no double holds is no number.
    const QString huge = QString(400, u'9') + QStringLiteral(" kg");
    // Characters beyond ASCII in front of the number are skipped like other text.
    const QString high = QString(QChar(0xDF)) + QChar(0xFF) + QStringLiteral(" 2.5 kg");
    // An unreadable row expects the weight 0. The last row is 65536 letters without a digit, so
    // the parser has to walk through a long text and still come back with a code.
    const struct {
        QString raw;
        const char* code;
        double weight;
    } cases[] = { { nul, "", 1.5 }, { huge, "unreadable", 0 }, { high, "", 2.5 },
        { QString(65536, u'x'), "unreadable", 0 } };
    for (const auto& c : cases) {
        ScaleRead reading;
        reading.raw = c.raw;
        ScaleDevice::parse(reading, config);
        // Only the start of the text goes into the failure message, as one of the rows is far too
        // long to print.
        EXPECT_EQ(reading.code, c.code) << c.raw.left(20).toStdString();
        EXPECT_DOUBLE_EQ(reading.weight, c.weight);
    }
}

TEST(ScaleParseTest, UnitsConvertToTheWantedUnitAndRoundHalvesAwayFromZero)
{
    // The value is converted first and rounded afterwards: 1 kg is 2.2046 lb, which gives 2.205.
    // 0.0625 is exact in binary, so it lies precisely halfway at three decimals and shows the
    // rule: 0.063, and -0.063 on the negative side. Likewise 2.5 without decimals becomes 3, where
    // rounding to even would give 2. Decimals of 7 act as 4 and those of -2 as 0.
    const struct {
        double value;
        const char* unit;
        bool unitLb;
        int decimals;
        double weight;
    } cases[] = {
        { 1250, "g", false, 3, 1.25 },
        { 500, "g", true, 3, 1.102 },
        { 12.5, "oz", true, 3, 0.781 },
        { 12.5, "oz", false, 3, 0.354 },
        { 2, "lb", false, 3, 0.907 },
        { 2, "lb", true, 3, 2 },
        { 1, "kg", true, 3, 2.205 },
        { 1.2346, "kg", false, 3, 1.235 },
        { 0.0625, "", true, 3, 0.063 },
        { -0.0625, "lb", true, 3, -0.063 },
        // A unit the conversion does not know is taken as the wanted one.
        { 1.5, "st", false, 3, 1.5 },
        { 2.5, "kg", false, 0, 3 },
        { -2.5, "kg", false, 0, -3 },
        // The decimals are clamped to 0..4.
        { 1.23456, "kg", false, 7, 1.2346 },
        { 1.6, "kg", false, -2, 2 },
    };
    for (const auto& c : cases) {
        ScaleDeviceConfig config;
        config.unitLb = c.unitLb;
        config.decimals = c.decimals;
        // An empty unit is treated as the wanted one, so 0.0625 with pounds wanted is rounded but
        // not converted.
        EXPECT_DOUBLE_EQ(ScaleDevice::converted(c.value, QString::fromLatin1(c.unit), config), c.weight)
            << c.value << " " << c.unit << " lb " << c.unitLb << " decimals " << c.decimals;
    }
}

TEST(ScaleParseTest, AReadingAsTextIsItsCodeOrItsShortestWeightAndUnit)
{
    ScaleRead reading;
    // A failed reading prints just its code, without weight or unit.
    reading.code = QStringLiteral("no reply");
    EXPECT_EQ(reading.toString(), "no reply");
    reading.ok = true;
    reading.code.clear();
    reading.unit = QStringLiteral("kg");
    // At least one decimal is kept, so 2 prints as "2.0". Further digits appear only as needed,
    // without padding: 0.1235 stays as it is.
    const struct {
        double weight;
        const char* text;
    } cases[]
        = { { 1.5, "1.5 (kg)" }, { 2, "2.0 (kg)" }, { 0.1235, "0.1235 (kg)" }, { -0.25, "-0.25 (kg)" } };
    for (const auto& c : cases) {
        reading.weight = c.weight;
        EXPECT_EQ(reading.toString(), c.text);
    }
}

TEST(ScaleParseTest, HexGivesUpperCasePairsBetweenSingleSpaces)
{
    // The length is given so that the array does not depend on a terminating NUL. The byte AB is
    // negative where char is signed and must still come out as two digits.
    EXPECT_EQ(ScaleDevice::hex(QByteArray("\x01\x02\xab", 3)), "01 02 AB");
    // A zero byte is data like the others and not the end of the array.
    EXPECT_EQ(ScaleDevice::hex(QByteArray(1, '\0')), "00");
    EXPECT_EQ(ScaleDevice::hex({}), "");
}

TEST(ScaleFrameTest, FramesGiveWeightUnitStatusAndHowTheyWereRead)
{
    const QByteArray text(" 1.250");
    // Packed decimal, two digits per byte: 12 50 at the end reads as 1250. The length 6 must be
    // given, because the array begins with zero bytes and would otherwise come out empty.
    const QByteArray bcd("\x00\x00\x00\x00\x12\x50", 6);
    // A weight text with a point is taken as it stands. Digits without one are scaled by the
    // decimals: "001250" is 1.25 with three and 12.5 with two, and BCD works the same way. With 6
    // decimals set, 4 are used, so 1250 becomes 0.125. In the mismatch row the xor and the sum run
    // over the first twelve bytes, from 01 up to the unit; the sum is 25E, of which the low byte
    // 5E is kept.
    const struct {
        QByteArray frame;
        int decimals;
        bool unitLb;
        const char* code;
        double weight;
        const char* unit;
        bool stable;
        QString detail;
    } cases[] = {
        { aclasFrame('S', ' ', text, "kg"), 3, false, "", 1.25, "kg", true,
            QStringLiteral("checksum xor ok · weight text \"1.250\" · flag S, unit \"kg\"") },
        { aclasFrame('S', ' ', text, "kg", AclasCheck::Sum), 3, false, "", 1.25, "kg", true,
            QStringLiteral("checksum sum ok · weight text \"1.250\" · flag S, unit \"kg\"") },
        // A wrong check byte is noted, and the frame still read.
        { aclasFrame('S', ' ', text, "kg", AclasCheck::Wrong), 3, false, "", 1.25, "kg", true,
            QStringLiteral(
                "checksum mismatch (got 00, xor 74, sum 5E) · weight text \"1.250\" · flag S, unit \"kg\"") },
        { aclasFrame('S', ' ', bcd, "kg"), 3, false, "", 1.25, "kg", true,
            QStringLiteral("checksum xor ok · weight BCD 1250 scaled by 3 decimals · flag S, unit \"kg\"") },
        { aclasFrame('S', ' ', bcd, "kg"), 2, false, "", 12.5, "kg", true,
            QStringLiteral("checksum xor ok · weight BCD 1250 scaled by 2 decimals · flag S, unit \"kg\"") },
        // The note gives the decimals as set; the scaling clamps them to 0..4.
        { aclasFrame('S', ' ', bcd, "kg"), 6, false, "", 0.125, "kg", true,
            QStringLiteral("checksum xor ok · weight BCD 1250 scaled by 6 decimals · flag S, unit \"kg\"") },
        { aclasFrame('S', ' ', "001250", "kg"), 3, false, "", 1.25, "kg", true,
            QStringLiteral(
                "checksum xor ok · weight text \"001250\" scaled by 3 decimals · flag S, unit \"kg\"") },
        { aclasFrame('S', ' ', "001250", "kg"), 2, false, "", 12.5, "kg", true,
            QStringLiteral(
                "checksum xor ok · weight text \"001250\" scaled by 2 decimals · flag S, unit \"kg\"") },
        // Blanks and "-" among the weight bytes are dropped; the sign is byte 3's alone.
        { aclasFrame('S', '-', text, "kg"), 3, false, "", -1.25, "kg", true, {} },
        { aclasFrame('S', ' ', "-1.250", "kg"), 3, false, "", 1.25, "kg", true, {} },
        { aclasFrame('S', '+', " 1-2.5", "kg"), 3, false, "", 12.5, "kg", true, {} },
        { aclasFrame('U', ' ', text, "kg"), 3, false, "unstable", 1.25, "kg", false, {} },
        { aclasFrame('F', ' ', text, "kg"), 3, false, "not zeroed", 1.25, "kg", false, {} },
        { aclasFrame(' ', ' ', text, "kg"), 3, false, "", 1.25, "kg", false, {} },
        { aclasFrame('s', ' ', text, "kg"), 3, false, "", 1.25, "kg", false, {} },
        // The unit by its first letter that names one: k, then g, then l, then o.
        { aclasFrame('S', ' ', text, "KG"), 3, false, "", 1.25, "kg", true, {} },
        { aclasFrame('S', ' ', text, "k "), 3, false, "", 1.25, "kg", true, {} },
        { aclasFrame('S', ' ', text, "G "), 3, false, "", 0.001, "g", true, {} },
        { aclasFrame('S', ' ', text, "Lb"), 3, false, "", 0.567, "lb", true, {} },
        { aclasFrame('S', ' ', text, "Lb"), 3, true, "", 1.25, "lb", true, {} },
        { aclasFrame('S', ' ', text, "oz"), 3, true, "", 0.078, "oz", true, {} },
        { aclasFrame('S', ' ', text, "gk"), 3, false, "", 1.25, "kg", true, {} },
        { aclasFrame('S', ' ', text, "xo"), 3, true, "", 0.078, "oz", true, {} },
        { aclasFrame('S', ' ', text, "  "), 3, true, "", 1.25, "", true,
            QStringLiteral("checksum xor ok · weight text \"1.250\" · flag S, unit \"  \"") },
        { aclasFrame('S', ' ', text, "t "), 3, false, "", 1.25, "t", true, {} },
        { aclasFrame('S', ' ', text, "kg", AclasCheck::Xor, 'z'), 3, false, "", 1.25, "kg", true,
            QStringLiteral("checksum xor ok · weight text \"1.250\" · flag S, unit \"kg\", flag2 7A") },
        // No number: blanks only, bytes that are neither text nor BCD, a text that is no number.
        { aclasFrame('S', ' ', "      ", "kg"), 3, false, "unreadable", 0, "", true,
            QStringLiteral("checksum xor ok · flag S, unit \"kg\"") },
        { aclasFrame('S', ' ', QByteArray(6, '\xFF'), "kg"), 3, false, "unreadable", 0, "", true,
            QStringLiteral(
                "checksum xor ok · weight bytes FF FF FF FF FF FF not text, not BCD · flag S, unit \"kg\"") },
        { aclasFrame('S', ' ', "1.2.3 ", "kg"), 3, false, "unreadable", 0, "", true,
            QStringLiteral("checksum xor ok · weight text \"1.2.3\" · flag S, unit \"kg\"") },
    };
    // The flags differ in their effect. S means stable; U and F set a code, so the reading is not
    // ok although its weight is filled in. A blank or a small s sets no code, and the reading is
    // ok but not stable.
    for (const auto& c : cases) {
        ScaleDeviceConfig config;
        config.decimals = c.decimals;
        config.unitLb = c.unitLb;
        ScaleRead reading;
        ScaleDevice::parseAclas(reading, c.frame, config);
        // Frames hold unprintable bytes, so failures show them as hex.
        const std::string frame = ScaleDevice::hex(c.frame).toStdString();
        EXPECT_EQ(reading.code, c.code) << frame;
        EXPECT_EQ(reading.ok, QString::fromLatin1(c.code).isEmpty()) << frame;
        EXPECT_DOUBLE_EQ(reading.weight, c.weight) << frame;
        // A unit that names nothing known, such as "t ", is kept without its blank and its weight
        // is not converted. If no number could be read, the unit stays empty even though the frame
        // says kg.
        EXPECT_EQ(reading.unit, c.unit) << frame;
        EXPECT_EQ(reading.stable, c.stable) << frame;
        EXPECT_EQ(reading.raw, ScaleDevice::hex(c.frame));
        // Rows with an empty detail leave the note unchecked; they are about the other fields.
        if (!c.detail.isEmpty()) {
            EXPECT_EQ(reading.detail, c.detail) << frame;
        }
    }
}

TEST(ScaleFrameTest, FramesWithWrongMarkersOrCutShortAreUnreadable)
{
    // Fifteen bytes without a second flag: the start markers are bytes 0 and 1, the end markers
    // bytes 13 and 14. Each bad frame below breaks one of these rules.
    const QByteArray good = aclasFrame('S', ' ', " 1.250", "kg");
    QByteArray noEnd = good;
    noEnd[14] = '\x05';
    QByteArray noStart = good;
    noStart[1] = '\x03';
    // In turn: one byte short, a wrong last marker, a wrong second marker, the right length
    // without markers, and no bytes at all.
    for (const QByteArray& frame : { good.left(14), noEnd, noStart, QByteArray(15, '\xFF'), QByteArray() }) {
        ScaleRead reading;
        ScaleDevice::parseAclas(reading, frame, {});
        EXPECT_EQ(reading.code, "unreadable") << ScaleDevice::hex(frame).toStdString();
        // The code "unreadable" is also used for a good frame without a number. The note tells the
        // two apart, since such a frame gets its checksum and flag notes instead.
        EXPECT_EQ(reading.detail, "bad frame");
        // The bytes are kept as hex even for a refused frame, so that a log or a screen can still
        // show what came.
        EXPECT_EQ(reading.raw, ScaleDevice::hex(frame));
        EXPECT_FALSE(reading.ok);
    }
}

TEST(ScaleFrameTest, TheCutterTakesFramesOutOfAnyBytes)
{
    const QByteArray one = aclasFrame('S', ' ', " 1.250", "kg");
    const QByteArray two = aclasFrame('U', ' ', " 2.000", "kg");
    // Holds both pairs of markers, but too close together to be a frame, so finding 01 02 must not
    // be enough. The length is needed because the first byte is zero.
    const QByteArray garbage("\x00\x01\x02zz\x03\x04\xFF", 8);
    // Cutting out a frame also drops the garbage before it, while an unfinished frame after it
    // stays for the bytes still to come: garbage, one and seven bytes of two leave those seven. If
    // no frame is found, the whole buffer stays, garbage included. A single 01 after a frame may
    // open the next one, so it is left over; an "x" there becomes the sixteenth byte of the frame.
    const struct {
        const char* what;
        QByteArray bytes;
        QList<QByteArray> frames;
        QByteArray left; // after consuming
    } cases[] = {
        { "garbage, a frame, half a frame", garbage + one + two.left(7), { one }, two.left(7) },
        { "a frame alone", one, { one }, {} },
        // The byte after a frame is its second flag unless it opens the next frame.
        { "a frame, the next one's 01", one + "\x01", { one }, "\x01" },
        { "a frame and one more byte", one + "x", { one + "x" }, {} },
        { "two frames back to back", one + two, { one, two }, {} },
        { "two frames with flags", one + "a" + two + "b", { one + "a", two + "b" }, {} },
        { "garbage only", garbage + garbage, {}, garbage + garbage },
        { "fourteen bytes of a frame", one.left(14), {}, one.left(14) },
        { "all FF", QByteArray(64, '\xFF'), {}, QByteArray(64, '\xFF') },
    };
    for (const auto& c : cases) {
        QByteArray kept = c.bytes;
        // The first call passes false and must find the same frames as the second while leaving
        // the buffer alone.
        EXPECT_EQ(ScaleDevice::extractAclasFrames(kept, false), c.frames) << c.what;
        EXPECT_EQ(kept, c.bytes) << c.what << ": nothing is removed without consume";
        QByteArray consumed = c.bytes;
        // Consuming is the default. The same buffer can then be filled further and cut again
        // without giving a frame twice.
        EXPECT_EQ(ScaleDevice::extractAclasFrames(consumed), c.frames) << c.what;
        EXPECT_EQ(consumed, c.left) << c.what;
    }
}

} // namespace
} // namespace tavlo
