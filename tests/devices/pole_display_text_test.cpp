/*
 * Runs the text and byte rules of the pole display on plain values, with no port opened: LED
 * amounts, label and value lines, centred lines, item names and finished frames. Most tests loop
 * over a table of inputs and expected results, and stream the input into the failure message so
 * that a failing row can be told from the rest. No state passes from one test to the next.
 */
#include "tavlo/devices/pole_display.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

// The decimal point takes no digit position but a minus does. 1,234,567.891 has seven integer
// digits, which leaves one place, so .891 becomes .9; -1234567.891 fills all eight positions
// before the point and is rounded to -1234568.
TEST(PoleTextTest, LedNumberFitsEightDigitPositions)
{
    // Commas are dropped, the first point alone counts (1.2.3 gives 1.23), and a blank after
    // digits ends the number. Text without digits gives an empty string, not the dashes of a
    // number that is too wide. In 9999999.96 the one free decimal rounds up to 10000000, which
    // still fits; 99999999.99 rounds to nine digits and does not.
    const struct {
        const char* text;
        const char* led;
    } cases[] = {
        { "12,345.67", "12345.67" },
        { "123,456.789", "123456.79" },
        { "1,234,567.891", "1234567.9" },
        { "-5.00", "-5.00" },
        { "123456789", "--------" },
        // Too wide is dashes also when negative; a negative amount has 7 positions.
        { "-123456789", "--------" },
        { "-12345678", "--------" },
        { "-1234567.891", "-1234568" },
        { "-123456.25", "-123456.3" },
        // Halves go away from zero on the decimal digits, not on a binary double.
        { "1234567.25", "1234567.3" },
        { "1234567.45", "1234567.5" },
        // Trailing zeros go before any rounding.
        { "12345678.00", "12345678" },
        // A carry that widens the integer part drops the fraction, or overflows.
        { "9999999.96", "10000000" },
        { "99999999.99", "--------" },
        { "0012.50", "12.50" },
        { ".5", "0.5" },
        { "1.2.3", "1.23" },
        { "-0.00", "0.00" },
        { "1,234.50 SAR", "1234.50" },
        { "SAR 1,234.50", "1234.50" },
        { "1 234", "1" },
        { "", "" },
        { "SAR", "" },
        { "-", "" },
        { "-.", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PoleDisplay::ledNumber(QString::fromUtf8(c.text)), QString::fromUtf8(c.led)) << c.text;
}

// The value is trimmed, set against the right edge and kept one blank or more from the label while
// there is room. With 20 columns and 12.50 the label gets 20 - 5 - 1 = 14 characters. An empty
// value reserves no blank, so LONG LABEL may use all 8 columns.
TEST(PoleTextTest, PairKeepsTheValueAtTheRightEdge)
{
    const struct {
        const char* label;
        const char* value;
        int cols;
        QString line;
    } cases[] = {
        { "TOTAL", "12,345.67", 20,
            QStringLiteral("TOTAL") + QString(6, u' ') + QStringLiteral("12,345.67") },
        // A label longer than its room is cut; the value keeps its place.
        { "A VERY LONG ITEM NAME", "12.50", 20, QStringLiteral("A VERY LONG IT 12.50") },
        { "TOTAL", "", 20, QStringLiteral("TOTAL") + QString(15, u' ') },
        { "TOTAL", "  12.50  ", 20, QStringLiteral("TOTAL") + QString(10, u' ') + QStringLiteral("12.50") },
        { "", "5", 20, QString(19, u' ') + QStringLiteral("5") },
        // No room for the label: only the blank and the value.
        { "CHANGE", "1234567890123456789", 20, QStringLiteral(" 1234567890123456789") },
        // A value that fills the line, or more, keeps its last `cols` characters whole.
        { "CHANGE", "12345678901234567890", 20, QStringLiteral("12345678901234567890") },
        { "CHANGE", "abcd12345678901234567890", 20, QStringLiteral("12345678901234567890") },
        { "CHANGE", "1,000.00", 8, QStringLiteral("1,000.00") },
        { "CHANGE", "5.00", 8, QStringLiteral("CHA 5.00") },
        { "LONG LABEL", "", 8, QStringLiteral("LONG LAB") },
    };
    for (const auto& c : cases) {
        const QString line
            = PoleDisplay::_pair(QString::fromUtf8(c.label), QString::fromUtf8(c.value), c.cols);
        EXPECT_EQ(line, c.line) << c.label << " / " << c.value;
        // The width is checked apart from the text, so a row whose blanks were miscounted in the
        // table cannot pass.
        EXPECT_EQ(line.size(), c.cols) << c.label << " / " << c.value;
    }
}

// The blanks before the text are half the free room, rounded down: WELCOME in 20 columns leaves 13
// and gets 6. Nothing is added after the text, so the result may be shorter than the width.
TEST(PoleTextTest, CentredPutsHalfTheRoomBeforeTheText)
{
    const struct {
        const char* text;
        int width;
        QString out;
    } cases[] = {
        { "THANK YOU", 20, QString(5, u' ') + QStringLiteral("THANK YOU") },
        { "WELCOME", 20, QString(6, u' ') + QStringLiteral("WELCOME") },
        { "AB", 5, QStringLiteral(" AB") },
        { "", 20, QString(10, u' ') },
        { "EXACTLY8", 8, QStringLiteral("EXACTLY8") },
        { "LONGER THAN EIGHT", 8, QStringLiteral("LONGER T") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PoleDisplay::centred(QString::fromUtf8(c.text), c.width), c.out) << c.text;
}

// Each argument is cut down to ASCII and trimmed before it is judged empty. The emoji leaves
// nothing, so Tea is taken, while Café au lait loses one letter and still wins.
TEST(PoleTextTest, ItemNameTakesTheFirstAsciiNameElseItem)
{
    const struct {
        const char* a;
        const char* b;
        const char* c;
        const char* name;
    } cases[] = {
        { "Milk", "C1", "حليب", "Milk" },
        { "", "C1", "حليب", "C1" },
        { "حليب", "", "", "ITEM" },
        { "حليب", "كود", "اسم", "ITEM" },
        { "  ", " 7 up ", "", "7 up" },
        { "Café au lait", "", "", "Caf au lait" },
        { "😀", "", "Tea", "Tea" },
        { "", "", "", "ITEM" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            PoleDisplay::_itemName(QString::fromUtf8(c.a), QString::fromUtf8(c.b), QString::fromUtf8(c.c)),
            QString::fromUtf8(c.name))
            << c.a << " | " << c.b << " | " << c.c;
    }
}

// _ascii keeps what lies between the blank and the tilde, so the tab and 0x7f go, but the point
// between two Arabic letters stays. _num, unlike ledNumber, leaves the commas in.
TEST(PoleTextTest, AsciiAndNumKeepTheirCharacters)
{
    const struct {
        const char* text;
        const char* ascii;
        const char* num;
    } cases[] = {
        { "1,234.50 SAR", "1,234.50 SAR", "1,234.50" },
        { "SAR 1,234.50", "SAR 1,234.50", "1,234.50" },
        { "1 234", "1 234", "1" },
        { "-12.00", "-12.00", "-12.00" },
        { "12.00 ر.س", "12.00 .", "12.00" },
        { "Tab\there~\x7f", "Tabhere~", "" },
        { "😀x", "x", "" },
        { "", "", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PoleDisplay::_ascii(QString::fromUtf8(c.text)), QString::fromUtf8(c.ascii)) << c.text;
        EXPECT_EQ(PoleDisplay::_num(QString::fromUtf8(c.text)), QString::fromUtf8(c.num)) << c.text;
    }
}

// Sets 0 to 2 send both lines, cut or filled with blanks to the width of 8, even when a line is
// empty. The reset, where a set has one, is 0x1b 0x40 in front.
TEST(PoleTextTest, EncodeWithBuildsEachCommandSet)
{
    using test::bytesOf;
    const QByteArray ab = QByteArray("AB") + QByteArray(6, ' ');
    const QByteArray cd = QByteArray("CD") + QByteArray(6, ' ');
    const struct {
        int protocol;
        const char* line1;
        const char* line2;
        bool reset;
        QByteArray frame;
    } cases[] = {
        { 0, "AB", "CD", true,
            bytesOf({ 0x1b, 0x40, 0x1f, 0x24, 1, 1 }) + ab + bytesOf({ 0x1f, 0x24, 1, 2 }) + cd },
        { 0, "AB", "CD", false, bytesOf({ 0x1f, 0x24, 1, 1 }) + ab + bytesOf({ 0x1f, 0x24, 1, 2 }) + cd },
        // Any other value is the first set.
        { 7, "AB", "CD", false, bytesOf({ 0x1f, 0x24, 1, 1 }) + ab + bytesOf({ 0x1f, 0x24, 1, 2 }) + cd },
        { -1, "ABCDEFGHIJ", "", false,
            bytesOf({ 0x1f, 0x24, 1, 1 }) + "ABCDEFGH" + bytesOf({ 0x1f, 0x24, 1, 2 }) + QByteArray(8, ' ') },
        { 1, "AB", "CD", true,
            bytesOf({ 0x1b, 0x40, 0x1b, 0x51, 0x41 }) + ab + bytesOf({ 0x0d, 0x1b, 0x51, 0x42 }) + cd
                + "\r" },
        { 1, "AB", "CD", false,
            bytesOf({ 0x1b, 0x51, 0x41 }) + ab + bytesOf({ 0x0d, 0x1b, 0x51, 0x42 }) + cd + "\r" },
        // AEDEX never resets.
        { 2, "AB", "CD", true, QByteArray("!#1") + ab + "\r!#2" + cd + "\r" },
        { 2, "AB", "CD", false, QByteArray("!#1") + ab + "\r!#2" + cd + "\r" },
        // The LED: the lamp from line 2, the digits of line 1 uncut and unfilled.
        { 3, "12345.67", "TOTAL", true,
            bytesOf({ 0x1b, 0x40, 0x1b, 0x73, 0x32, 0x1b, 0x51, 0x41 }) + "12345.67\r" },
        { 3, "5.00", "PRICE", false, bytesOf({ 0x1b, 0x73, 0x31, 0x1b, 0x51, 0x41 }) + "5.00\r" },
        { 3, "-1.5", "COLLECT", false, bytesOf({ 0x1b, 0x73, 0x33, 0x1b, 0x51, 0x41 }) + "-1.5\r" },
        { 3, "1,234.50 SAR", "CHANGE", false, bytesOf({ 0x1b, 0x73, 0x34, 0x1b, 0x51, 0x41 }) + "1234.50\r" },
        { 3, "123456789012", "other", false,
            bytesOf({ 0x1b, 0x73, 0x30, 0x1b, 0x51, 0x41 }) + "123456789012\r" },
        // No digits: lamps off and the clear byte.
        { 3, "", "TOTAL", false, bytesOf({ 0x1b, 0x73, 0x30, 0x0c }) },
        { 3, "", "", true, bytesOf({ 0x1b, 0x40, 0x1b, 0x73, 0x30, 0x0c }) },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PoleDisplay::encodeWith(
                      c.protocol, 8, QString::fromUtf8(c.line1), QString::fromUtf8(c.line2), c.reset),
            c.frame)
            << c.protocol << " " << c.line1 << " reset " << c.reset;
    }
}

TEST(PoleTextTest, EveryCharacterBecomesItsLowByte)
{
    // The idle text goes as typed: é is E9, and the Arabic letter U+0628 becomes 28.
    const QByteArray frame = PoleDisplay::encodeWith(0, 8, QStringLiteral("é\u0628"), QString(), false);
    // Without the reset the first line starts after four command bytes, so mid(4, 8) is exactly
    // that line, filled up with blanks (32).
    EXPECT_EQ(frame.mid(4, 8), test::bytesOf({ 0xe9, 0x28, 32, 32, 32, 32, 32, 32 }));
}

// A byte counts as ten bits: 50 bytes at 9600 take 500 * 1000 / 9600 = 52 ms, and the margin of 20
// makes 72. Fractions are cut, so 1666.67 at 300 baud counts as 1666. A speed of 0 gives the
// margin alone.
TEST(PoleTextTest, TheWaitAfterAWriteIsTheWireTimeAndAMargin)
{
    EXPECT_EQ(PoleDisplay::wireWaitMs(50, 9600), 72);
    EXPECT_EQ(PoleDisplay::wireWaitMs(0, 9600), 20);
    EXPECT_EQ(PoleDisplay::wireWaitMs(50, 300), 1686);
    EXPECT_EQ(PoleDisplay::wireWaitMs(50, 0), 20);
}

} // namespace
} // namespace tavlo
