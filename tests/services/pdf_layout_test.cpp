/*
 * Lays small trees of blocks out with layPdf and compares the rectangles of the LaidBox tree that
 * comes back; no PDF is written or read. The first two block arguments of a call matter less than
 * its last ones: the page direction and the width on offer, which decide mirroring and wrapping.
 * Results are read in two ways: children steps through the tree where the nesting itself is
 * checked, while texts() gathers the text boxes in the order they were laid. Sums of measured text
 * widths are compared with a small tolerance, values set by the test mostly exactly.
 */
#include "tavlo/services/pdf_layout.h"

#include "pdf_test_support.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using namespace pdf;
using test::layPdf;

// Of the 200 pt the value takes what its bold text needs, the space takes 6, and the label gets
// what is left. The two text widths plus 6 must therefore give 200 again, in either direction.
// Right to left only the sides swap: the label touches 200 and the value 0.
TEST(PdfLayoutTest, RowGivesTheValueItsWidthAndTheLabelTheRest)
{
    // label (flex), 6 pt, value (natural), tops aligned.
    auto labelValue = [](const QString& label, const QString& value) {
        // Only the first item is flexible, so a long label can never push the value out of the
        // row. The space yields no text box, which is why texts() holds two entries and not three.
        return row({ RowItem::flex(text(label)), RowItem::natural(space(6)),
            RowItem::natural(text(value, TextStyle {}.bolded().sized(10))) });
    };
    for (bool rtl : { false, true }) {
        const LaidBox laid = layPdf(labelValue(QStringLiteral("Net"), QStringLiteral("1,500.00")), rtl, 200);
        const auto texts = laid.texts();
        ASSERT_EQ(texts.size(), 2u);
        const LaidBox& label = *texts[0];
        const LaidBox& value = *texts[1];
        EXPECT_NEAR(label.rect.width() + 6 + value.rect.width(), 200, 1e-9);
        EXPECT_DOUBLE_EQ(label.rect.top(), value.rect.top());
        if (rtl) {
            EXPECT_DOUBLE_EQ(label.rect.right(), 200);
            EXPECT_NEAR(value.rect.left(), 0, 1e-9);
        } else {
            EXPECT_DOUBLE_EQ(label.rect.left(), 0);
            EXPECT_NEAR(value.rect.right(), 200, 1e-9);
        }
    }
    // A long label wraps inside its share; the value stays on one line.
    const LaidBox wrapped = layPdf(
        labelValue(QString(QStringLiteral("long words ")).repeated(8), QStringLiteral("9.00")), false, 200);
    // The label is sixteen words, too long for its share of 200 pt, so it must wrap, while the
    // value keeps its natural width.
    EXPECT_GT(wrapped.texts()[0]->lineCount, 1);
    EXPECT_EQ(wrapped.texts()[1]->lineCount, 1);
    // The tops are aligned, so the taller child alone sets the height of the row.
    EXPECT_DOUBLE_EQ(wrapped.rect.height(), wrapped.texts()[0]->rect.height());
}

// The label goes beside the value as long as its longest word fits there, and otherwise above it.
// Each case runs in both directions, because the choice must not depend on the side the value
// stands on.
TEST(PdfLayoutTest, BesideBreaksNoWordOfTheLabel)
{
    const TextStyle bold = TextStyle {}.bolded();
    // The widths of a word and of a value, measured as the layout measures them.
    const auto widthOf = [](const QString& t, const TextStyle& style) {
        // The 1000 pt are far more than these short texts need, so nothing wraps. The ink is
        // measured and not the rect, since the rect of a text can be as wide as the room it was
        // given.
        return layPdf(text(t, style), false, 1000).texts()[0]->inkRect.width();
    };
    const QString value = QStringLiteral("330,000.00 SYP");
    const double valueWidth = widthOf(value, bold);
    const double wordWidth = widthOf(QStringLiteral("Change"), {});
    // The widths are built from measured ones, so the cases hold whatever the font's metrics are.
    // With 6 pt between the parts, 4 pt more than the word needs keeps both on one line and 4 pt
    // less stacks them. "Change due" gets room for "Change" only, so it has to wrap at the space
    // and still stay beside the value.
    struct Case {
        const char* what;
        QString label;
        double width;
        bool stacked;
    } cases[] = {
        { "room for the word", QStringLiteral("Change"), valueWidth + 6 + wordWidth + 4, false },
        { "no room for the word", QStringLiteral("Change"), valueWidth + 6 + wordWidth - 4, true },
        { "words wrap at their spaces beside it", QStringLiteral("Change due"),
            valueWidth + 6 + wordWidth + 4, false },
        { "a value wider than the line", QStringLiteral("Change"), valueWidth - 10, true },
    };
    for (const Case& c : cases) {
        for (bool rtl : { false, true }) {
            const LaidBox laid = layPdf(beside(text(c.label), text(value, bold), 6), rtl, c.width);
            const auto texts = laid.texts();
            ASSERT_EQ(texts.size(), 2u) << c.what;
            const LaidBox& label = *texts[0];
            const LaidBox& amount = *texts[1];
            // Every word of the label on its own line at most: none broken.
            EXPECT_LE(label.lineCount, int(c.label.count(u' ')) + 1) << c.what << rtl;
            // The line count alone would not show a word cut in the middle, so the text of each
            // laid line is read back. It must be one of the label's words or the whole label:
            // "Change" passes, "Chang" does not.
            for (int i = 0; i < label.lineCount; ++i) {
                const QTextLine line = label.layout->lineAt(i);
                // Without the marks a right-to-left page puts around Latin text.
                const QString set
                    = label.layout->text()
                          .mid(line.textStart(), line.textLength())
                          .remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{2066}-\\x{2069}]")))
                          .trimmed();
                EXPECT_TRUE(c.label.split(u' ').contains(set) || c.label == set) << c.what << rtl;
            }
            if (c.stacked) {
                // Once stacked, the label has the full width to itself and the value starts no
                // higher than the label's lower edge.
                EXPECT_GE(amount.rect.top(), label.rect.bottom() - 1e-9) << c.what << rtl;
                EXPECT_DOUBLE_EQ(label.rect.width(), c.width) << c.what;
            } else {
                EXPECT_DOUBLE_EQ(amount.rect.top(), label.rect.top()) << c.what << rtl;
            }
            // The value at the end side either way.
            if (rtl)
                EXPECT_NEAR(amount.rect.left(), 0, 1e-9) << c.what;
            else
                EXPECT_NEAR(amount.rect.right(), c.width, 1e-6) << c.what;
            // This also holds where the value alone needs 10 pt more than the line: the block
            // reports no more than the width it was offered.
            EXPECT_LE(laid.rect.width(), c.width + 1e-9);
            EXPECT_GE(laid.rect.height(), amount.rect.bottom() - laid.rect.top() - 1e-9) << c.what;
        }
    }
}

// Twelve words cannot share 120 pt, so they spread over several runs. No word may pass the right
// edge or break inside itself.
TEST(PdfLayoutTest, FlowWrapsOntoFurtherRuns)
{
    std::vector<BlockPtr> words;
    for (int i = 0; i < 12; ++i)
        words.push_back(text(QStringLiteral("word%1").arg(i)));
    const LaidBox laid = layPdf(flow(words, 4), false, 120);
    const auto texts = laid.texts();
    ASSERT_EQ(texts.size(), 12u);
    // Gathers the lowest edge of the words. The height of the flow must equal it, so no extra room
    // is left under the last run.
    double bottom = 0;
    for (const LaidBox* t : texts) {
        EXPECT_LE(t->rect.right(), 120 + 1e-6);
        EXPECT_EQ(t->lineCount, 1);
        bottom = std::max(bottom, t->rect.bottom());
    }
    EXPECT_GT(texts.back()->rect.top(), texts.front()->rect.top());
    EXPECT_DOUBLE_EQ(laid.rect.height(), bottom);
    // Right to left, a run starts at the right edge.
    const LaidBox flipped = layPdf(flow(words, 4), true, 120);
    const auto mirrored = flipped.texts();
    EXPECT_NEAR(mirrored.front()->rect.right(), 120, 1e-9);
}

// A stretched column gives its children the full 300 pt, so what is narrower or off to one side
// must come from the child itself: its alignment, its fixed width or an outer box.
TEST(PdfLayoutTest, ColumnBoxAndDivider)
{
    const LaidBox laid
        = layPdf(column({ text(QStringLiteral("Shop"), {}, std::nullopt, TextAlign::Center), gap(3),
                            rule(1, 16), box(text(QStringLiteral("Total")), BoxSpec::sized(100)),
                            box(box(text(QStringLiteral("Box")), BoxSpec::sized(60)),
                                BoxSpec::sized(std::nullopt).align(Cross::End)) },
                     Cross::Stretch),
            false, 300);
    ASSERT_EQ(laid.children.size(), 5u);
    const LaidBox& shop = laid.children[0];
    // The rect fills the column, so centring can't be read from it. It shows in the alignment and
    // in the ink, whose middle is 150 within half a point.
    EXPECT_EQ(shop.align, Qt::AlignHCenter);
    EXPECT_DOUBLE_EQ(shop.rect.width(), 300);
    EXPECT_NEAR(shop.inkRect.center().x(), 150, 0.5);
    EXPECT_DOUBLE_EQ(laid.children[1].rect.height(), 3);
    // The rule: 1 pt in the middle of a 16 pt band.
    const LaidBox& divider = laid.children[2];
    EXPECT_DOUBLE_EQ(divider.rect.height(), 16);
    ASSERT_EQ(divider.children.size(), 1u);
    EXPECT_EQ(divider.children[0].kind, LaidBox::Kind::Rule);
    // The rule leaves (16 - 1) / 2 = 7.5 pt of the band above it.
    EXPECT_DOUBLE_EQ(divider.children[0].rect.top() - divider.rect.top(), 7.5);
    EXPECT_DOUBLE_EQ(divider.children[0].rect.height(), 1);
    EXPECT_DOUBLE_EQ(divider.children[0].rect.width(), 300);
    EXPECT_DOUBLE_EQ(laid.children[3].rect.width(), 100);
    // A fixed box at the end side.
    const LaidBox& end = laid.children[4].children[0];
    // The outer box has no width of its own and spans the column, and the inner one is pushed to
    // its end: 60 pt wide, from 240 to 300.
    EXPECT_DOUBLE_EQ(end.rect.width(), 60);
    EXPECT_DOUBLE_EQ(end.rect.right(), 300);
    // One under the other.
    for (size_t i = 1; i < laid.children.size(); ++i)
        EXPECT_DOUBLE_EQ(laid.children[i].rect.top(), laid.children[i - 1].rect.bottom());
}

// A picture of 70 x 35 in a box of 70 x 70 keeps its size and is centred, with (70 - 35) / 2 =
// 17.5 pt above it. One of 200 x 100 with only 100 pt on offer is halved to 100 x 50.
TEST(PdfLayoutTest, ImageFitsItsBox)
{
    // Empty data is enough here: the layout goes by the size passed beside it.
    const QByteArray none;
    const LaidBox logo = layPdf(
        box(image(none, QSizeF(70, 35)), BoxSpec::sized(70, 70).align(Cross::Center, Cross::Center)), false);
    ASSERT_EQ(logo.children.size(), 1u);
    EXPECT_EQ(logo.children[0].kind, LaidBox::Kind::Image);
    EXPECT_EQ(logo.rect, QRectF(0, 0, 70, 70));
    EXPECT_EQ(logo.children[0].rect, QRectF(0, 17.5, 70, 35));
    // Narrower than the picture: scaled down with its proportions.
    EXPECT_EQ(layPdf(image(none, QSizeF(200, 100)), false, 100).rect, QRectF(0, 0, 100, 50));
}

TEST(PdfLayoutTest, TableColumnsTakeTheirSharesLeftToRightAndFrameEveryCell)
{
    TableSpec spec;
    // Shares and not points: 5 + 2 + 2 = 9 parts of 450 pt are 50 each, so the columns are 250,
    // 100 and 100 wide.
    spec.widths = { 5, 2, 2 };
    spec.border = QColor(117, 117, 117);
    spec.borderWidth = 0.5;
    spec.padding = QMarginsF(4, 4, 4, 4);
    spec.heading = TableRow { { text(QStringLiteral("Item")), text(QStringLiteral("Qty")),
                                  text(QStringLiteral("Total")) },
        QColor(224, 224, 224) };
    spec.rows.push_back(
        { { text(QStringLiteral("Tea")), text(QStringLiteral("2")), text(QStringLiteral("3,000.00")) } });
    // Two cells for three columns, and a first one too long for its column: this row covers both
    // the missing cell and the wrapped one.
    spec.rows.push_back(
        { { text(QString(QStringLiteral("long name ")).repeated(10)), text(QStringLiteral("1")) },
            QColor(245, 245, 245) });
    for (bool rtl : { false, true }) {
        const LaidBox laid = layPdf(table(spec), rtl, 450);
        ASSERT_EQ(laid.role, QStringLiteral("table"));
        ASSERT_EQ(laid.children.size(), 3u);
        const LaidBox& heading = laid.children[0];
        EXPECT_EQ(heading.background, QColor(224, 224, 224));
        // The first row was given no colour, and that stays distinct from a row with one.
        EXPECT_FALSE(laid.children[1].background.has_value());
        EXPECT_EQ(laid.children[2].background, QColor(245, 245, 245));
        ASSERT_EQ(heading.children.size(), 3u);
        // The placed order is the given order in either direction.
        EXPECT_DOUBLE_EQ(heading.children[0].rect.left(), 0);
        EXPECT_DOUBLE_EQ(heading.children[0].rect.width(), 250);
        EXPECT_DOUBLE_EQ(heading.children[1].rect.left(), 250);
        EXPECT_DOUBLE_EQ(heading.children[1].rect.width(), 100);
        EXPECT_DOUBLE_EQ(heading.children[2].rect.right(), 450);
        for (const LaidBox& row : laid.children) {
            for (const LaidBox& cell : row.children) {
                EXPECT_EQ(cell.border, QColor(117, 117, 117));
                EXPECT_DOUBLE_EQ(cell.borderWidth, 0.5);
                // Cells are stretched to the height of their row, so that the frames of neighbours
                // meet even when only one of them wraps.
                EXPECT_DOUBLE_EQ(cell.rect.height(), row.rect.height());
                const LaidBox& content = cell.children[0];
                EXPECT_DOUBLE_EQ(content.rect.left(), cell.rect.left() + 4);
                EXPECT_DOUBLE_EQ(content.rect.top(), cell.rect.top() + 4);
            }
        }
        // A wrapped cell makes the whole row taller; a missing cell is left empty.
        const LaidBox& tall = laid.children[2];
        EXPECT_GT(tall.children[0].children[0].lineCount, 1);
        // The 8 pt are the padding of 4 above and 4 below the wrapped text.
        EXPECT_DOUBLE_EQ(tall.rect.height(), tall.children[0].children[0].rect.height() + 8);
        // The cell is still there with its frame, as the loop above has checked; it only holds no
        // text.
        EXPECT_TRUE(tall.children[2].children[0].texts().empty());
        // The direction reaches the text inside the cells, though it leaves the order of the
        // columns alone.
        EXPECT_EQ(heading.texts()[0]->direction, rtl ? Qt::RightToLeft : Qt::LeftToRight);
    }
}

} // namespace
} // namespace tavlo
