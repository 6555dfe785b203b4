#include "tavlo/ui/grid/grid_figure_widths.h"

#include <QFont>

#include <gtest/gtest.h>

namespace tavlo {

namespace {

QFontMetricsF metricsOf(const char* family, bool bold)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(14);
    font.setBold(bold);
    return QFontMetricsF(font);
}

} // namespace

// Whatever the font, a figure, code or name measures as its own layout does: texts of one shape
// follow each other, so the second of a pair is the one answered from the first.
TEST(GridFigureWidthsTest, EveryFigureMeasuresAsItsOwnLayout)
{
    const QStringList figures {
        QStringLiteral("0.00"),
        QStringLiteral("1,234.50"),
        QStringLiteral("9,876.00"),
        QStringLiteral("-328,750.00"),
        QStringLiteral("-111,111.11"),
        QStringLiteral("\u2066328,750.00\u2069"),
        QStringLiteral("\u2066111,111.11\u2069"),
        QStringLiteral("١٢٣٬٤٥٦٫٧٨"),
        QStringLiteral("٨٨٨٬١١١٫٠٠"),
        QStringLiteral("۱۲۳۴"),
        QStringLiteral("۸۸۸۸"),
        QStringLiteral("12 كغ"),
        QStringLiteral("98 كغ"),
        QStringLiteral("1e+06"),
        // The texts of code and name columns.
        QStringLiteral("6281234567890"),
        QStringLiteral("6289999999991"),
        QStringLiteral("ITM-00417"),
        QStringLiteral("ITM-99988"),
        QStringLiteral("T1 Cola 330 ml"),
        QStringLiteral("T7 Cola 770 ml"),
        QStringLiteral("صنف 12345"),
        QStringLiteral("صنف 98761"),
        QStringLiteral("كولا 330 مل"),
        QStringLiteral("كولا 500 مل"),
        QStringLiteral("كولا"),
        QStringLiteral("كولا"),
        QString(),
    };
    for (const char* family : { "Noto Sans", "Noto Sans Arabic", "Noto Naskh Arabic", "DejaVu Serif" }) {
        for (const bool bold : { false, true }) {
            const QFontMetricsF metrics = metricsOf(family, bold);
            GridFigureWidths widths(metrics);
            for (const QString& figure : figures) {
                EXPECT_DOUBLE_EQ(widths.of(figure), metrics.horizontalAdvance(figure))
                    << family << (bold ? " bold: " : ": ") << qPrintable(figure);
            }
        }
    }
}

// Digits share a shape only where the font gives each of them one advance: Noto Sans Arabic's
// Arabic-Indic digits differ, its Western ones do not.
TEST(GridFigureWidthsTest, OnlyTabularDigitsShareAShape)
{
    const GridFigureWidths latin(metricsOf("Noto Sans", true));
    EXPECT_EQ(latin.shapeOf(QStringLiteral("-1,234.59")), QStringLiteral("-0,000.00"));
    const QFontMetricsF arabicMetrics = metricsOf("Noto Sans Arabic", false);
    ASSERT_NE(
        arabicMetrics.horizontalAdvance(QChar(u'\u0661')), arabicMetrics.horizontalAdvance(QChar(u'\u0660')))
        << "the case needs a font whose Arabic-Indic digits differ";
    const GridFigureWidths arabic(arabicMetrics);
    EXPECT_EQ(arabic.shapeOf(QStringLiteral("١٢٣ 456")), QStringLiteral("١٢٣ 000"));
}

} // namespace tavlo
