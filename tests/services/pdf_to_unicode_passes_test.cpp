#include "tavlo/services/pdf_to_unicode_passes.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace tavlo::pdf::unicode {
namespace {

TEST(PdfToUnicodePassesTest, LetterFormsFoldToTheirLettersAndSignsStay)
{
    const struct {
        QString form;
        QString letters;
    } cases[] = {
        { QString(QChar(0xFEDF)), QStringLiteral("ل") }, // lam, initial form
        { QString(QChar(0xFE8E)), QStringLiteral("ا") }, // alef, final form
        { QString(QChar(0xFEFB)), QStringLiteral("لا") }, // lam-alef
        { QString(QChar(0xFEF7)), QStringLiteral("لأ") },
        { QString(QChar(0xFDFC)), QString(QChar(0xFDFC)) }, // the rial sign is a sign
        { QStringLiteral("Co%1ee").arg(QChar(0xFB00)), QStringLiteral("Coffee") },
        { QString(QChar(0xFB01)), QStringLiteral("fi") },
        { QString(QChar(0xFB02)), QStringLiteral("fl") },
        { QString(QChar(0xFB03)), QStringLiteral("ffi") },
        { QString(QChar(0xFB04)), QStringLiteral("ffl") },
        { QString(QChar(0xFB05)), QStringLiteral("st") },
        { QString(QChar(0xFB06)), QStringLiteral("st") },
        { QString(QChar(0xFB07)), QString(QChar(0xFB07)) }, // unassigned, not a ligature
        { QStringLiteral("Cola 330"), QStringLiteral("Cola 330") },
        { QStringLiteral("١٢٣"), QStringLiteral("١٢٣") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(foldPresentationForms(c.form), c.letters) << c.form.toStdString();
}

TEST(PdfToUnicodePassesTest, AMapReadsBackAsWritten)
{
    const CodeTexts texts = { { 3, QStringLiteral("a") }, { 4, QStringLiteral("لا") },
        { 0x1F0, QStringLiteral("ff") }, { 7, QString() } };
    CodeTexts expected = texts;
    expected.erase(7); // a code without text is left out
    EXPECT_EQ(readCMap(writeCMap(texts)), expected);

    // A range of consecutive characters and a range given as an array.
    const QByteArray ranges = "2 beginbfrange\n<0010> <0012> <0041>\n<0020> <0021> [<0644> <06270644>]\n"
                              "endbfrange\n1 beginbfchar\n<0005> <0020>\nendbfchar\n";
    const CodeTexts read = readCMap(ranges);
    const CodeTexts want
        = { { 5, QStringLiteral(" ") }, { 0x10, QStringLiteral("A") }, { 0x11, QStringLiteral("B") },
              { 0x12, QStringLiteral("C") }, { 0x20, QStringLiteral("ل") }, { 0x21, QStringLiteral("ال") } };
    EXPECT_EQ(read, want);
}

TEST(PdfToUnicodePassesTest, AdvancesAreSetInTheWidthArray)
{
    const QByteArray object = "12 0 obj\n<< /Type /Font /W [0 [500 600] 5 7 300 ] /DW 0 >>\nendobj";
    const std::optional<WidthArray> read = readWidths(object);
    ASSERT_TRUE(read);
    const std::map<int, QByteArray> widths
        = { { 0, "500" }, { 1, "600" }, { 5, "300" }, { 6, "300" }, { 7, "300" } };
    EXPECT_EQ(read->widths, widths);

    const std::optional<QByteArray> written = withWidths(object, { { 1, 650 }, { 9, 120 } });
    ASSERT_TRUE(written);
    EXPECT_EQ(
        *written, "12 0 obj\n<< /Type /Font /W [0 [500 650] 5 [300 300 300] 9 [120] ] /DW 0 >>\nendobj");
    EXPECT_FALSE(readWidths("<< /Type /Font >>"));
}

TEST(PdfToUnicodePassesTest, AUnitOfRightToLeftLettersIsWrittenFromItsLeftEnd)
{
    const struct {
        QString text;
        QString placed;
    } cases[] = {
        { QStringLiteral("لا"), QStringLiteral("ال") }, { QStringLiteral("لأ"), QStringLiteral("أل") },
        { QStringLiteral("ي%1").arg(QChar(0x200C)), QStringLiteral("%1ي").arg(QChar(0x200C)) },
        { QStringLiteral("ff"), QStringLiteral("ff") }, // left to right as it stands
        { QStringLiteral("ل"), QStringLiteral("ل") },
        { QStringLiteral("لَا"), QStringLiteral("اَل") }, // the fatha goes with its lam
        { QStringLiteral("e%1").arg(QChar(0x301)), QStringLiteral("e%1").arg(QChar(0x301)) },
        { QStringLiteral("(ل"), QStringLiteral("(ل") }, // not all right to left
    };
    for (const auto& c : cases)
        EXPECT_EQ(inReadingPlaces(c.text), c.placed) << c.text.toStdString();
}

// pdfium's reading: what it reads from glyphs standing left to right, and what it must be shown to
// read a text.
TEST(PdfToUnicodePassesTest, PdfiumReadsRunsAsItsRuleSays)
{
    const struct {
        QString shown;
        bool rightToLeft;
        QString read;
    } cases[] = {
        { QStringLiteral("12.99"), false, QStringLiteral("12.99") },
        // A stretch of several runs inside right-to-left text comes out with its runs swapped.
        { QStringLiteral("12.99"), true, QStringLiteral("99.12") },
        { QStringLiteral("Cola 330"), true, QStringLiteral("330 Cola") },
        // Right-to-left letters are read backwards, brackets mirrored.
        { QStringLiteral("مالس"), true, QStringLiteral("سلام") },
        { QStringLiteral("(ضرع)"), true, QStringLiteral("(عرض)") },
        // It takes the halves of a surrogate pair for characters of no direction and turns them
        // after a right-to-left run.
        { QStringLiteral("🎂 ةكعك"), true, QStringLiteral("كعكة ") + QChar(0xDF82) + QChar(0xD83C) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pdfiumReading(c.shown, c.rightToLeft), c.read) << c.shown.toStdString();

    for (const QString& text : { QStringLiteral("سلام (عرض) Cola 330"), QStringLiteral("$12.99"),
             QStringLiteral("2026/12/02 09:07"), QStringLiteral("كولا Cola 330 مل"),
             QStringLiteral("328,750.00"), QStringLiteral("كعكة 🎂"), QStringLiteral("🎂 Cake") }) {
        for (const bool rightToLeft : { true, false })
            EXPECT_EQ(pdfiumReading(forPdfium(text, rightToLeft), rightToLeft), text) << text.toStdString();
    }
    EXPECT_EQ(pdfiumVotes(QStringLiteral("سلام 12 كولا Cola")), std::pair(2, 2));
}

// Where a line laid right to left takes poppler's marks: each end of a stretch laid left to right,
// both sides of a sign beside it; nothing in a line of one direction.
TEST(PdfToUnicodePassesTest, PopplerMarksHoldEachStretchAndSign)
{
    using Marks = std::vector<PopplerMark>;
    const QChar lrm(0x200E);
    const struct {
        QString line;
        Marks marks;
    } cases[] = {
        { QStringLiteral("كولا سلام"), {} },
        { QStringLiteral("Coffee 12.99"), {} },
        // One mark before a stretch for each of its Latin letters.
        { QStringLiteral("Coffee كولا"), { { 0, 6, false }, { 5, 0, true } } },
        // The layout's own marks around the stretch stay outside it.
        { QString(lrm) + QStringLiteral("Cola 330") + lrm + QStringLiteral(" مل"),
            { { 1, 4, false }, { 8, 0, true } } },
        { QStringLiteral("$12.99 دولار"), { { 0, 1, true }, { 1, 1, false }, { 5, 0, true } } },
        { QStringLiteral("5€ دولار"), { { 0, 1, true }, { 1, 1, true } } },
        { QStringLiteral("البيان: Delivery 2026/12/24 الساعة"),
            { { 6, 1, true }, { 8, 8, false }, { 26, 0, true } } },
        // A sign between Arabic words alone is left as it is.
        { QStringLiteral("سلام: كولا"), {} },
    };
    for (const auto& c : cases) {
        const Marks got = popplerMarks(c.line);
        EXPECT_EQ(got.size(), c.marks.size()) << c.line.toStdString();
        for (size_t i = 0; i < std::min(got.size(), c.marks.size()); ++i) {
            EXPECT_EQ(got[i].at, c.marks[i].at) << c.line.toStdString();
            EXPECT_EQ(got[i].before, c.marks[i].before) << c.line.toStdString() << " at " << got[i].at;
            EXPECT_EQ(got[i].after, c.marks[i].after) << c.line.toStdString() << " at " << got[i].at;
        }
    }
}

TEST(PdfToUnicodePassesTest, ASubsetTagIsSixCapitalsOfItsBytes)
{
    const QString tag = subsetTag("subset one");
    EXPECT_TRUE(tag.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}$")))) << tag.toStdString();
    EXPECT_EQ(subsetTag("subset one"), tag);
    EXPECT_NE(subsetTag("subset two"), tag);
}

// Each glyph the writer shows is placed from the graphics and text state, and each run's block
// runs from its "q" to its "Q".
TEST(PdfToUnicodePassesTest, AStreamsGlyphsArePlacedOnThePage)
{
    const QByteArray stream
        = "q 1 0 0 -1 0 100 cm\nq BT /F1 12 Tf 1 0 0 -1 10 20 Tm <0005> Tj 2 0 Td <0006> Tj ET Q\n"
          "q BT /F2 9 Tf 1 0 0 -1 30 40 Tm <0007> Tj ET Q\nQ\n";
    const QHash<QString, int> fonts = { { QStringLiteral("F1"), 8 }, { QStringLiteral("F2"), 9 } };
    std::vector<StreamGlyph> glyphs;
    std::vector<TextBlock> blocks;
    readPageStream(stream, 4, 0, 100, fonts, glyphs, blocks);
    ASSERT_EQ(glyphs.size(), 3u);
    const struct {
        int font;
        quint16 code;
        QPointF at;
        double size;
        int textObject;
    } want[] = { { 8, 5, { 10, 20 }, 12, 1 }, { 8, 6, { 12, 20 }, 12, 1 }, { 9, 7, { 30, 40 }, 9, 2 } };
    for (size_t i = 0; i < glyphs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(glyphs[i].font, want[i].font);
        EXPECT_EQ(glyphs[i].code, want[i].code);
        EXPECT_NEAR(glyphs[i].at.x(), want[i].at.x(), 1e-9);
        EXPECT_NEAR(glyphs[i].at.y(), want[i].at.y(), 1e-9);
        EXPECT_EQ(glyphs[i].size, want[i].size);
        EXPECT_EQ(glyphs[i].textObject, want[i].textObject);
        EXPECT_EQ(glyphs[i].content, 4);
        EXPECT_EQ(stream.mid(glyphs[i].from, 6), "<000" + QByteArray::number(want[i].code) + ">");
        EXPECT_EQ(stream.mid(glyphs[i].to - 2, 2), "Tj");
    }
    ASSERT_EQ(blocks.size(), 2u);
    for (const TextBlock& b : blocks) {
        EXPECT_TRUE(stream.mid(b.from).startsWith("q BT")) << b.from;
        EXPECT_EQ(stream.mid(b.to - 4, 4), "ET Q");
    }
}

// A moved block's position sorts by the piece it lands in, then by itself.
TEST(PdfToUnicodePassesTest, PlacesFollowTheMovedPieces)
{
    TextLayer layer;
    layer.pieces[1] = { { 0, 10 }, { 30, 40 }, { 10, 30 }, { 40, 51 } };
    EXPECT_EQ(layer.place(1, 5), StreamPlace(0, 5));
    EXPECT_EQ(layer.place(1, 35), StreamPlace(1, 35));
    EXPECT_EQ(layer.place(1, 12), StreamPlace(2, 12));
    EXPECT_LT(layer.place(1, 35), layer.place(1, 12));
    // A stream that moves nothing keeps its order.
    EXPECT_EQ(layer.place(2, 12), StreamPlace(0, 12));
}

} // namespace
} // namespace tavlo::pdf::unicode
