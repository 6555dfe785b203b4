/*
 * Checks the texts a receipt is printed from: trimmed header and footer lines, the captioned note,
 * the quantity of a line, and the caption sets for invoices and vouchers. Documents are filled
 * through ReceiptDoc::Fields and then read back through getters, so the trimming is seen at the
 * reading end. The caption tests spell out the expected English and Arabic words, so rewording
 * either catalogue means changing them here as well.
 */
#include "tavlo/services/printing.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavlo {
namespace {

// The note and its caption travel by different ways, the note as a field and the caption inside
// the labels; noteLine() joins them again. Fields not set here keep their defaults.
ReceiptDoc docWith(const QString& note, const QString& noteCaption, const QStringList& header = {},
    const QStringList& footer = {})
{
    ReceiptDoc::Fields f;
    f.note = note;
    f.labels.note = noteCaption;
    f.header = header;
    f.footer = footer;
    return ReceiptDoc(std::move(f));
}

TEST(ReceiptDocTest, HeaderAndFooterLinesAreTrimmedAndEmptyOnesDropped)
{
    // Of the three header entries the null one and the blank one go, which leaves one line; the
    // tab before the footer text counts as space too.
    const ReceiptDoc doc
        = docWith({}, {}, { QStringLiteral("  Main street 5 "), QString(), QStringLiteral("   ") },
            { QStringLiteral("\tشكراً لكم "), QStringLiteral("Come again"), QStringLiteral(" ") });
    EXPECT_EQ(doc.headerLines(), QStringList { QStringLiteral("Main street 5") });
    EXPECT_EQ(doc.footerLines(), (QStringList { QStringLiteral("شكراً لكم"), QStringLiteral("Come again") }));
    // The raw lists stay as handed in.
    EXPECT_EQ(doc.header().size(), 3);
    EXPECT_TRUE(docWith({}, {}).headerLines().isEmpty());
}

TEST(ReceiptDocTest, NoteLine)
{
    // A blank note gives no line even when there is a caption, so a lone "Note:" is not printed.
    // Without a caption the colon goes too.
    struct Case {
        const char* note;
        const char* caption;
        const char* expected;
    } cases[] = {
        { "   ", "Note", "" },
        { "", "Note", "" },
        { "  deliver at noon ", "Note", "Note: deliver at noon" },
        { " deliver at noon", "", "deliver at noon" },
        { " يسلم ظهراً ", "البيان", "البيان: يسلم ظهراً" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(docWith(QString::fromUtf8(c.note), QString::fromUtf8(c.caption)).noteLine(),
            QString::fromUtf8(c.expected))
            << c.note;
    }
}

TEST(ReceiptLineTest, QtyText)
{
    EXPECT_EQ(ReceiptLine(QStringLiteral("Tea"), 2, 1500, 3000).qtyText(), QStringLiteral("2"));
    EXPECT_EQ(ReceiptLine(QStringLiteral("Tea"), 1234.5, 1, 1234.5).qtyText(), QStringLiteral("1,234.5"));
    // The last argument fixes the number of decimals: 3 pads 0.85 to 0.850, and 0 leaves the
    // decimal point standing, as in "2.". The lines above leave it out and get just the digits
    // they need.
    EXPECT_EQ(
        ReceiptLine(QStringLiteral("Cheese"), 0.85, 2000, 1700, {}, 0, 3).qtyText(), QStringLiteral("0.850"));
    EXPECT_EQ(ReceiptLine(QStringLiteral("Cheese"), 2, 10, 20, {}, 0, 0).qtyText(), QStringLiteral("2."));
}

TEST(ReceiptDocTest, AVoucherWithoutLinesIsValid)
{
    // The total comes from its own field and is not summed from the lines: it stays 250 although
    // there are none.
    ReceiptDoc::Fields f;
    f.title = QStringLiteral("Receipt voucher");
    f.subtotal = 250;
    f.total = 250;
    const ReceiptDoc doc(f);
    EXPECT_TRUE(doc.lines().isEmpty());
    EXPECT_EQ(doc.total(), 250);
    EXPECT_TRUE(doc.noteLine().isEmpty());
}

TEST(InvoiceLabelsTest, EnglishForTheEnglishCatalogueArabicOtherwise)
{
    const ReceiptLabels en = invoiceLabels(LEn());
    EXPECT_EQ(en.number, QStringLiteral("No."));
    EXPECT_EQ(en.date, QStringLiteral("Date"));
    EXPECT_EQ(en.qty, QStringLiteral("Qty"));
    EXPECT_EQ(en.price, QStringLiteral("Price"));
    EXPECT_EQ(en.total, QStringLiteral("Total"));
    EXPECT_EQ(en.subtotal, QStringLiteral("Subtotal"));
    EXPECT_EQ(en.discount, QStringLiteral("Discount"));
    EXPECT_EQ(en.tax, QStringLiteral("Tax"));
    EXPECT_EQ(en.net, QStringLiteral("Net"));
    EXPECT_EQ(en.item, QStringLiteral("Item"));
    EXPECT_EQ(en.unit, QStringLiteral("Unit"));
    EXPECT_EQ(en.delivery, QStringLiteral("Delivery fee"));
    EXPECT_EQ(en.note, QStringLiteral("Note"));

    const ReceiptLabels ar = invoiceLabels(LAr());
    // The captions are given by position, so this list must keep the order of the members of
    // ReceiptLabels; the English checks above name them one by one.
    const ReceiptLabels arabic { QStringLiteral("الرقم"), QStringLiteral("التاريخ"), QStringLiteral("الكمية"),
        QStringLiteral("السعر"), QStringLiteral("الإجمالي"), QStringLiteral("المجموع"),
        QStringLiteral("الحسم"), QStringLiteral("الضريبة"), QStringLiteral("الصافي"),
        QStringLiteral("المادة"), QStringLiteral("الوحدة"), QStringLiteral("أجرة التوصيل"),
        QStringLiteral("البيان") };
    EXPECT_EQ(ar, arabic);
}

TEST(VoucherLabelsTest, AmountInThePlaceOfNetAndNoLineCaptions)
{
    // In the ninth place, where an invoice has "Net", a voucher has "Amount"; the last four
    // captions (item, unit, delivery, note) must be empty.
    struct Case {
        const char* name;
        ReceiptLabels got;
        ReceiptLabels expected;
    };
    const std::vector<Case> cases = {
        { "English", voucherLabels(LEn()),
            { QStringLiteral("No."), QStringLiteral("Date"), QStringLiteral("Qty"), QStringLiteral("Price"),
                QStringLiteral("Total"), QStringLiteral("Subtotal"), QStringLiteral("Discount"),
                QStringLiteral("Tax"), QStringLiteral("Amount"), QString(), QString(), QString(),
                QString() } },
        { "Arabic", voucherLabels(LAr()),
            { QStringLiteral("الرقم"), QStringLiteral("التاريخ"), QStringLiteral("الكمية"),
                QStringLiteral("السعر"), QStringLiteral("الإجمالي"), QStringLiteral("المجموع"),
                QStringLiteral("الحسم"), QStringLiteral("الضريبة"), QStringLiteral("المبلغ"), QString(),
                QString(), QString(), QString() } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
}

} // namespace
} // namespace tavlo
