#include "tavlo/services/pdf_fonts.h"

#include "tavlo/core/format.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/services/printing.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

QStringList labelTexts(const ReceiptLabels& l)
{
    return { l.number, l.date, l.qty, l.price, l.total, l.subtotal, l.discount, l.tax, l.net, l.item, l.unit,
        l.delivery, l.note };
}

// Every text a printout can hold, as far as the program writes it, and the character ranges of
// what a shop types in (names, notes, header and footer lines).
QString printableTexts()
{
    QStringList texts = labelTexts(invoiceLabels(LEn())) + labelTexts(invoiceLabels(LAr()));
    texts << QStringLiteral("Amount") << QStringLiteral("المبلغ") << QStringLiteral("#")
          << QStringLiteral("Cash") << QStringLiteral("نقدي") << QStringLiteral("Credit")
          << QStringLiteral("آجل") << QStringLiteral("Cash customer") << QStringLiteral("زبون نقدي")
          << QStringLiteral("Cash supplier") << QStringLiteral("مورد نقدي") << QStringLiteral("Paid")
          << QStringLiteral("المدفوع") << QStringLiteral("Change") << QStringLiteral("الباقي")
          << QStringLiteral("Thank you") << QStringLiteral("شكراً لكم") << QStringLiteral("ل.س")
          << QStringLiteral("$ € £ ¥ ₺ ₹ ﷼");
    texts << Fmt::money(-1234567.89) << Fmt::qty(1234.5) << Fmt::weight(0.85, 3)
          << Fmt::dateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59))) << Fmt::nbsp;
    texts << QStringLiteral(" × ") << QStringLiteral("  −") << QStringLiteral(" / ") << QStringLiteral(": ")
          << QStringLiteral(" - ") << QStringLiteral(" (1/2)") << QStringLiteral("→ | < >");
    QString all = texts.join(QString());
    auto addRange = [&all](char32_t from, char32_t to) {
        for (char32_t c = from; c <= to; ++c)
            all += QString::fromUcs4(&c, 1);
    };
    addRange(0x20, 0x7E); // ASCII
    addRange(0xA0, 0xFF); // Latin-1
    addRange(0x0621, 0x0652); // Arabic letters and vowel marks
    addRange(0x0660, 0x066D); // Arabic-Indic digits and marks
    all += QStringLiteral("،؛؟ـ");
    // The isolates the layout puts around numbers inside right-to-left text.
    all += QChar(0x2066);
    all += QChar(0x2069);
    return all;
}

TEST(PdfCoverageTest, EveryPrintableCharacterHasAGlyphInTheEmbeddedFaces)
{
    const PdfFonts& fonts = PdfFonts::get();
    const QString all = printableTexts();
    for (bool bold : { false, true }) {
        QString missing;
        for (char32_t c : all.toUcs4()) {
            if (!fonts.covers(c, bold))
                missing += QStringLiteral(" U+%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        }
        EXPECT_TRUE(missing.isEmpty()) << (bold ? "bold:" : "regular:") << missing.toStdString();
    }
}

TEST(PdfCoverageTest, TheNaskhPairAloneLacksLatinAndSymbols)
{
    // Why the document faces carry a Latin and a symbol face behind the Naskh pair.
    const PdfFonts& fonts = PdfFonts::get();
    const PdfFonts::Face* naskh = fonts.chain(false)[0];
    ASSERT_TRUE(naskh->asset.endsWith(QStringLiteral("NotoNaskhArabic-Regular.ttf")));
    for (QChar c : QStringLiteral("aZ-#/()×−→|<>"))
        EXPECT_FALSE(naskh->raw.supportsCharacter(c)) << int(c.unicode());
}

} // namespace
} // namespace tavlo
