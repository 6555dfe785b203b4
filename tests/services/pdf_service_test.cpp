#include "tavlo/services/pdf_service.h"

#include "pdf_test_support.h"
#include "tavlo/services/printing.h"

#include "tavlo/db/app_error.h"

#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using namespace pdf;
using test::layPdf;

constexpr double mm = PdfPageFormat::mm;

TEST(PdfPageFormatTest, SizesInPoints)
{
    EXPECT_DOUBLE_EQ(PdfPageFormat::mm, 2.834645669291339);
    EXPECT_DOUBLE_EQ(PdfPageFormat::roll57().width, 161.5748031496063);
    EXPECT_DOUBLE_EQ(PdfPageFormat::roll80().width, 226.7716535433071);
    EXPECT_TRUE(PdfPageFormat::roll57().isRoll());
    EXPECT_TRUE(PdfPageFormat::roll80().isRoll());
    EXPECT_EQ(PdfPageFormat::roll57().margins, QMarginsF(5 * mm, 5 * mm, 5 * mm, 5 * mm));

    const PdfPageFormat a4 = PdfPageFormat::a4();
    EXPECT_DOUBLE_EQ(a4.width, 595.275590551181);
    EXPECT_DOUBLE_EQ(a4.height, 841.8897637795275);
    EXPECT_FALSE(a4.isRoll());
    EXPECT_EQ(a4.margins, QMarginsF(20 * mm, 20 * mm, 20 * mm, 20 * mm));
    const PdfPageFormat turned = PdfPageFormat::a4Landscape();
    EXPECT_DOUBLE_EQ(turned.width, a4.height);
    EXPECT_DOUBLE_EQ(turned.height, a4.width);
}

class PdfServiceTest : public ::testing::Test {
protected:
    Settings& settings() { return _fixture.settings(); }
    PdfService service() { return PdfService(settings()); }

private:
    test::PdfSettingsFixture _fixture;
};

TEST_F(PdfServiceTest, RollFormatFollowsThePaperWidth)
{
    EXPECT_EQ(service()._rollFormat(), PdfPageFormat::roll57()); // unset reads as 58
    const struct {
        int paper;
        double width;
    } cases[] = { { 58, 57 * mm }, { 72, 57 * mm }, { 79, 57 * mm }, { 80, 80 * mm }, { 112, 80 * mm } };
    for (const auto& c : cases) {
        settings().set(QStringLiteral("paperWidth"), c.paper);
        EXPECT_DOUBLE_EQ(service()._rollFormat().width, c.width) << c.paper;
    }
}

TEST_F(PdfServiceTest, RollMarginAddsTheBandTheHeadDoesNotReach)
{
    struct Case {
        int paper;
        int dots; // 0 = unset
        double side;
    } cases[] = {
        { 58, 0, 4.5 }, // 384 dots = 48 mm on 57 mm
        { 80, 0, 4.0 }, // 576 dots = 72 mm
        { 58, 576, 0.0 }, // wider than the paper: clamped
        { 80, 200, 20.0 }, // 27.5 mm, clamped
        { 80, 199, 4.0 }, // below 200 counts as unset
        { 58, 390, 4.5 }, // rounded down to 384
    };
    for (const Case& c : cases) {
        settings().set(QStringLiteral("paperWidth"), c.paper);
        settings().set(QStringLiteral("printDots"), c.dots);
        const PdfService pdf = service();
        const QMarginsF m = pdf._rollMargin(pdf._rollFormat());
        EXPECT_NEAR(m.left(), (3 + c.side) * mm, 1e-9) << c.paper << " " << c.dots;
        EXPECT_NEAR(m.right(), (3 + c.side) * mm, 1e-9) << c.paper << " " << c.dots;
        EXPECT_NEAR(m.top(), 2 * mm, 1e-9);
        EXPECT_DOUBLE_EQ(m.bottom(), 5.669291338582678);
    }
    // With the defaults a 57 mm roll gets 7.5 mm each side.
    settings().set(QStringLiteral("paperWidth"), 58);
    settings().set(QStringLiteral("printDots"), 0);
    settings().setPrintMarginL(1);
    settings().setPrintMarginR(5);
    settings().setPrintMarginTop(0);
    const QMarginsF m = service()._rollMargin(PdfPageFormat::roll57());
    EXPECT_NEAR(m.left(), 5.5 * mm, 1e-9);
    EXPECT_NEAR(m.right(), 9.5 * mm, 1e-9);
    EXPECT_NEAR(m.top(), 0, 1e-9);
}

TEST(PdfFontsTest, LoadedOnceFromTheAssets)
{
    const PdfFonts& fonts = PdfService::fonts();
    EXPECT_EQ(&fonts, &PdfService::fonts());
    EXPECT_EQ(fonts.families(),
        (QStringList { QStringLiteral("Noto Naskh Arabic"), QStringLiteral("Noto Sans"),
            QStringLiteral("Noto Sans Math") }));
    EXPECT_TRUE(fonts.faces().front().asset.startsWith(QStringLiteral(":/assets/fonts/")));
    // Every text is set in the Naskh pair first, in both weights; Latin letters fall through.
    for (bool bold : { false, true }) {
        const QList<const PdfFonts::Face*> chain = fonts.chain(bold);
        ASSERT_EQ(chain.size(), 3);
        EXPECT_EQ(chain[0]->asset,
            bold ? QStringLiteral(":/assets/fonts/NotoNaskhArabic-Bold.ttf")
                 : QStringLiteral(":/assets/fonts/NotoNaskhArabic-Regular.ttf"));
        EXPECT_TRUE(chain[0]->raw.supportsCharacter(QChar(0x0628)));
        EXPECT_FALSE(chain[1]->raw.supportsCharacter(QChar(0x0628)));
        EXPECT_TRUE(chain[1]->raw.supportsCharacter(QChar(u'a')));
    }
}

TEST(PdfFontsTest, AMissingAssetFailsWithItsName)
{
    try {
        PdfFonts::read(QStringLiteral(":/no/such/dir"));
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral(":/no/such/dir/NotoNaskhArabic-Regular.ttf")))
            << e.message().toStdString();
    }
}

// The texts of a laid-out block with their directions, in order.
struct Piece {
    QString text;
    Qt::LayoutDirection direction;
    bool operator==(const Piece&) const = default;
};

std::vector<Piece> piecesOf(const LaidBox& box)
{
    std::vector<Piece> out;
    for (const LaidBox* t : box.texts())
        out.push_back({ t->text, t->direction });
    return out;
}

void PrintTo(const Piece& p, std::ostream* os)
{
    *os << p.text.toStdString() << (p.direction == Qt::RightToLeft ? " (rtl)" : " (ltr)");
}

constexpr Qt::LayoutDirection RTL = Qt::RightToLeft;
constexpr Qt::LayoutDirection LTR = Qt::LeftToRight;

TEST(PdfTextRoutinesTest, MixedSplitsScriptsOnlyInLeftToRightDocuments)
{
    struct Case {
        QString text;
        std::vector<Piece> ltr;
    } cases[] = {
        // A Latin word, a number and an Arabic word: two pieces.
        { QStringLiteral("Sugar 12 سكر"),
            { { QStringLiteral("Sugar 12"), LTR }, { QStringLiteral("سكر"), RTL } } },
        // An Arabic label with a Latin code.
        { QStringLiteral("رمز المادة: ABC-123"),
            { { QStringLiteral("رمز المادة"), RTL }, { QStringLiteral(": ABC-123"), LTR } } },
        // A number inside Arabic ends the run; the currency after it is a run of its own.
        { QStringLiteral("المبلغ 1,500.00 ل.س"),
            { { QStringLiteral("المبلغ"), RTL }, { QStringLiteral("1,500.00"), LTR },
                { QStringLiteral("ل.س"), RTL } } },
        // Hyphens, Arabic commas, points and spaces between Arabic words stay in the run; so do
        // Arabic-Indic digits.
        { QStringLiteral("سكر-أبيض، ناعم ٥ كغ x"),
            { { QStringLiteral("سكر-أبيض، ناعم ٥ كغ"), RTL }, { QStringLiteral("x"), LTR } } },
        // A Western digit between Arabic words ends the run.
        { QStringLiteral("سكر 5 ملح"),
            { { QStringLiteral("سكر"), RTL }, { QStringLiteral("5"), LTR },
                { QStringLiteral("ملح"), RTL } } },
        // Arabic only, and Latin only: one block.
        { QStringLiteral("زبون نقدي"), { { QStringLiteral("زبون نقدي"), RTL } } },
        { QStringLiteral("Cash customer 7"), { { QStringLiteral("Cash customer 7"), LTR } } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(piecesOf(layPdf(PdfService::_mixed(c.text, false), false)), c.ltr) << c.text.toStdString();
        // In a right-to-left document every text is one block: in the page's direction, or left to
        // right when it has no right-to-left letter.
        EXPECT_EQ(piecesOf(layPdf(PdfService::_mixed(c.text, true), true)),
            (std::vector<Piece> { { c.text, PdfService::hasArabic(c.text) ? RTL : LTR } }))
            << c.text.toStdString();
    }
}

TEST(PdfTextRoutinesTest, MixedPiecesFlowFromTheLeftAlignedAtTheirFeet)
{
    const LaidBox laid
        = layPdf(PdfService::_mixed(QStringLiteral("Sugar 12 سكر"), false, TextStyle {}.sized(10)), false);
    ASSERT_EQ(laid.role, QStringLiteral("flow"));
    const auto texts = laid.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_DOUBLE_EQ(texts[0]->rect.left(), 0);
    // 0.3 of the size apart.
    EXPECT_NEAR(texts[1]->rect.left() - texts[0]->rect.right(), 3.0, 1e-9);
    EXPECT_NEAR(texts[0]->rect.bottom(), texts[1]->rect.bottom(), 1e-9);
    EXPECT_EQ(texts[0]->fontSize, 10);

    // Without a size of its own the gap is 3.3 pt.
    const LaidBox unsized = layPdf(PdfService::_mixed(QStringLiteral("Sugar 12 سكر"), false), false);
    const auto plain = unsized.texts();
    EXPECT_NEAR(plain[1]->rect.left() - plain[0]->rect.right(), 3.3, 1e-9);
    EXPECT_EQ(plain[0]->fontSize, 12);
}

TEST(PdfTextRoutinesTest, FreeTakesItsDirectionFromTheDocumentOrItsLetters)
{
    // A text without a right-to-left letter keeps its own order on a right-to-left page, from the
    // page's start side (a phone number set right to left would print as "963 11 555 0101+").
    struct Case {
        const char* text;
        bool rtlDoc;
        TextAlign align;
        Qt::LayoutDirection direction;
        Qt::Alignment placed;
    } cases[] = {
        { "Cash", false, TextAlign::Start, LTR, Qt::AlignLeft },
        { "نقدي", false, TextAlign::Start, RTL, Qt::AlignRight },
        { "نقدي", true, TextAlign::Start, RTL, Qt::AlignRight },
        { "هاتف +963 11 555 0101", true, TextAlign::Start, RTL, Qt::AlignRight },
        { "שלום 12", true, TextAlign::Start, RTL, Qt::AlignRight },
        { "Cash", true, TextAlign::Start, LTR, Qt::AlignRight },
        { "+963 11 555 0101", true, TextAlign::Start, LTR, Qt::AlignRight },
        { "info@nour.example", true, TextAlign::End, LTR, Qt::AlignLeft },
        { "TAX-0042-17", true, TextAlign::Center, LTR, Qt::AlignHCenter },
        { "(2024)", true, TextAlign::Left, LTR, Qt::AlignLeft },
    };
    for (const Case& c : cases) {
        const LaidBox laid
            = layPdf(PdfService::free(QString::fromUtf8(c.text), c.rtlDoc, {}, c.align), c.rtlDoc);
        const auto texts = laid.texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->direction, c.direction) << c.text << c.rtlDoc;
        EXPECT_EQ(texts[0]->align, c.placed) << c.text << c.rtlDoc;
    }
    const LaidBox centredBox = layPdf(
        PdfService::free(QStringLiteral("نقدي"), false, TextStyle {}.bolded(), TextAlign::Center), false);
    const auto centred = centredBox.texts();
    EXPECT_EQ(centred[0]->align, Qt::AlignHCenter);
    EXPECT_TRUE(centred[0]->bold);
    EXPECT_EQ(centred[0]->font.weight(), QFont::Bold);
}

ReceiptDoc noteDoc(const QString& note, const QString& caption)
{
    ReceiptDoc::Fields f;
    f.note = note;
    f.labels.note = caption;
    return ReceiptDoc(f);
}

TEST(PdfTextRoutinesTest, NoteTextPutsAnArabicNoteRightToLeftBehindItsCaption)
{
    const LaidBox row = layPdf(
        PdfService::_noteText(noteDoc(QStringLiteral(" يسلم ظهراً "), QStringLiteral("Note")), false), false);
    ASSERT_EQ(row.role, QStringLiteral("row"));
    const auto texts = row.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(piecesOf(row),
        (std::vector<Piece> { { QStringLiteral("Note: "), LTR }, { QStringLiteral("يسلم ظهراً"), RTL } }));
    // The caption at the left, the note filling the rest of the row, its lines at the left.
    EXPECT_DOUBLE_EQ(texts[0]->rect.left(), 0);
    EXPECT_NEAR(texts[1]->rect.left(), texts[0]->rect.right(), 1e-9);
    EXPECT_DOUBLE_EQ(texts[1]->rect.right(), 400);
    EXPECT_EQ(texts[1]->align, Qt::AlignLeft);
    EXPECT_NEAR(texts[1]->inkRect.left(), texts[1]->rect.left(), 0.5);

    // Otherwise the note line as one block.
    const struct {
        const char* note;
        const char* caption;
        bool rtl;
        const char* text;
        Qt::LayoutDirection direction;
    } cases[] = {
        { "call first", "Note", false, "Note: call first", LTR },
        { "يسلم ظهراً", "", false, "يسلم ظهراً", RTL },
        { "يسلم ظهراً", "البيان", true, "البيان: يسلم ظهراً", RTL },
        { "  ", "Note", false, "", LTR },
    };
    for (const auto& c : cases) {
        const LaidBox laid = layPdf(
            PdfService::_noteText(noteDoc(QString::fromUtf8(c.note), QString::fromUtf8(c.caption)), c.rtl),
            c.rtl);
        EXPECT_EQ(piecesOf(laid), (std::vector<Piece> { { QString::fromUtf8(c.text), c.direction } }))
            << c.note;
    }
}

// The x of the caret before character `offset` of `part` in the text as set; inside a run of one
// direction it grows along the text for left to right and falls for right to left. (At the edge
// of a run the caret has two places, so the checks stay inside runs.)
double caretX(const LaidBox& text, const QString& part, int offset)
{
    const QString set = text.layout->text();
    const int at = int(set.indexOf(part)) + offset;
    EXPECT_GE(at, offset) << part.toStdString();
    return text.layout->lineAt(0).cursorToX(at);
}

TEST(PdfTextRoutinesTest, ArabicRunsRightToLeftWhileNumbersCodesAndDatesInsideRunLeftToRight)
{
    const QString value = QStringLiteral("التاريخ: 2024-03-05 14:30 رمز ABC-123 المبلغ 1,500.00");
    for (bool rtlDoc : { true, false }) {
        const LaidBox laid = layPdf(PdfService::free(value, rtlDoc), rtlDoc, 1000);
        const auto texts = laid.texts();
        ASSERT_EQ(texts.size(), 1u);
        const LaidBox& t = *texts[0];
        EXPECT_EQ(t.direction, RTL);
        ASSERT_EQ(t.lineCount, 1);
        // Arabic letters: right to left.
        EXPECT_GT(caretX(t, QStringLiteral("التاريخ"), 1), caretX(t, QStringLiteral("التاريخ"), 5));
        EXPECT_GT(caretX(t, QStringLiteral("التاريخ"), 1), caretX(t, QStringLiteral("رمز"), 1));
        // The date and time read left to right as one unit, the date first.
        EXPECT_LT(caretX(t, QStringLiteral("2024"), 1), caretX(t, QStringLiteral("-03-05"), 5));
        EXPECT_LT(caretX(t, QStringLiteral("-03-05"), 5), caretX(t, QStringLiteral("14:30"), 1));
        EXPECT_LT(caretX(t, QStringLiteral("14:30"), 1), caretX(t, QStringLiteral("14:30"), 4));
        // A code and an amount in their own order.
        EXPECT_LT(caretX(t, QStringLiteral("ABC-123"), 1), caretX(t, QStringLiteral("ABC-123"), 6));
        EXPECT_LT(caretX(t, QStringLiteral("1,500.00"), 1), caretX(t, QStringLiteral("1,500.00"), 7));
        // The phrases themselves follow right to left: the date stands left of its caption.
        EXPECT_LT(caretX(t, QStringLiteral("14:30"), 4), caretX(t, QStringLiteral("التاريخ"), 6));
        EXPECT_LT(caretX(t, QStringLiteral("ABC-123"), 6), caretX(t, QStringLiteral("رمز"), 1));
    }
}

TEST(PdfTextRoutinesTest, ArabicLettersAreShapedIntoJoiningForms)
{
    const LaidBox t = *layPdf(PdfService::free(QStringLiteral("سكر"), true), true).texts().front();
    const QList<QGlyphRun> runs = t.layout->glyphRuns();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].rawFont().familyName(), QStringLiteral("Noto Naskh Arabic"));
    // The letters joined take other glyphs than the letters standing alone.
    const QList<quint32> alone = runs[0].rawFont().glyphIndexesForString(QStringLiteral("سكر"));
    QList<quint32> shaped = runs[0].glyphIndexes();
    std::sort(shaped.begin(), shaped.end());
    QList<quint32> nominal = alone;
    std::sort(nominal.begin(), nominal.end());
    EXPECT_NE(shaped, nominal);
}

} // namespace
} // namespace tavlo
