#include "tavlo/services/pdf_to_unicode.h"

#include "pdf_test_support.h"
#include "print_fakes.h"
#include "support/test_support.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/services/pdf_bytes_document.h"
#include "tavlo/services/pdf_service.h"
#include "tavlo/services/printing.h"
#include "tavlo/services/report_table.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using test::await;

// Every lam-alef form, alone and joined to a letter before it, and words that hold one.
const QStringList lamAlefWords = { QStringLiteral("لا"), QStringLiteral("لأ"), QStringLiteral("لإ"),
    QStringLiteral("لآ"), QStringLiteral("بلا"), QStringLiteral("بلأ"), QStringLiteral("بلإ"),
    QStringLiteral("بلآ"), QStringLiteral("الإجمالي"), QStringLiteral("كولا"), QStringLiteral("ملاحظة") };

// pdftotext's words as it writes them: no folding of presentation forms, only the direction
// marks it adds taken out.
QStringList extractedWords(const QByteArray& pdf)
{
    QString text = test::popplerText(
        QStringLiteral("pdftotext"), { QStringLiteral("%pdf"), QStringLiteral("-") }, pdf);
    text.remove(
        QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    return text.split(QRegularExpression(QStringLiteral("[\\s:]+")), Qt::SkipEmptyParts);
}

// Each entry of the cross-reference table points at its object.
void expectSoundCrossReferences(const QByteArray& pdf)
{
    const qsizetype start = pdf.lastIndexOf("startxref");
    ASSERT_GE(start, 0);
    const qsizetype xref = pdf.mid(start + 9, 24).trimmed().split('\n').value(0).toLongLong();
    ASSERT_TRUE(pdf.mid(xref).startsWith("xref\n0 "));
    const qsizetype countAt = xref + 7;
    const int count = pdf.mid(countAt, pdf.indexOf('\n', countAt) - countAt).toInt();
    qsizetype at = pdf.indexOf('\n', countAt) + 1;
    ASSERT_GT(count, 1);
    for (int n = 0; n < count; ++n, at += 20) {
        const QByteArray entry = pdf.mid(at, 20);
        if (entry[17] != 'n')
            continue;
        EXPECT_TRUE(pdf.mid(entry.left(10).toLongLong()).startsWith(QByteArray::number(n) + " 0 obj"))
            << "object " << n;
    }
}

class PdfToUnicodeTest : public ::testing::Test {
protected:
    PdfService pdf() { return PdfService(_fixture.settings(), printer); }

    static ReceiptDoc::Fields arabicFields(const QString& title)
    {
        ReceiptDoc::Fields f;
        f.shop = QStringLiteral("متجر الزاوية");
        f.title = title;
        f.party = QStringLiteral("علاء");
        f.payText = QStringLiteral("نقدي");
        f.currency = QStringLiteral("ل.س");
        f.number = 12;
        f.date = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
        f.labels = invoiceLabels(LAr());
        return f;
    }

    test::PdfSettingsFixture _fixture;
    std::shared_ptr<test::FakePrintService> printer = std::make_shared<test::FakePrintService>();
};

// The faces pdffonts lists, each embedded.
QSet<QString> documentFaces(const QByteArray& pdf)
{
    QSet<QString> out;
    const QStringList lines
        = test::popplerText(QStringLiteral("pdffonts"), {}, pdf).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(2)) {
        const QStringList cols = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (cols.size() < 5)
            continue;
        EXPECT_EQ(cols[cols.size() - 5], QStringLiteral("yes")) << line.toStdString();
        out << cols[0].section(QLatin1Char('+'), -1);
    }
    return out;
}

TEST_F(PdfToUnicodeTest, LamAlefWordsCopyOutOfTheInvoiceTheVoucherAndATable)
{
    ReceiptDoc::Fields invoice = arabicFields(QStringLiteral("فاتورة مبيع"));
    invoice.lines = { ReceiptLine(QStringLiteral("لا لأ لإ لآ"), 1, 100, 100),
        ReceiptLine(QStringLiteral("بلا بلأ بلإ بلآ"), 2, 100, 200),
        ReceiptLine(QStringLiteral("كولا Cola 330"), 1, 1500, 1500),
        ReceiptLine(QStringLiteral("7Up"), 1, 1, 1) };
    invoice.subtotal = invoice.total = 1801;
    invoice.note = QStringLiteral("ملاحظة");

    ReceiptDoc::Fields voucher = arabicFields(QStringLiteral("سند قبض"));
    voucher.payText = QStringLiteral("دفعة على الحساب لا لأ لإ لآ");
    voucher.labels.net = QStringLiteral("الإجمالي");
    voucher.labels.item = QString();
    voucher.extraRows = { { QStringLiteral("كولا بلا بلأ بلإ بلآ"), QStringLiteral("ملاحظة") } };
    voucher.subtotal = voucher.total = 100;

    ReportTable table;
    table.title = QStringLiteral("المخزون");
    table.headers = { QStringLiteral("المادة"), QStringLiteral("الكمية"), QStringLiteral("الإجمالي") };
    table.widths = { 3, 1, 1.5 };
    table.numeric = { false, true, true };
    table.rows = { { QStringLiteral("كولا"), QStringLiteral("3"), QStringLiteral("4,500.00") },
        { QStringLiteral("ملاحظة لا لأ لإ لآ"), QStringLiteral("1"), QStringLiteral("10.00") },
        { QStringLiteral("بلا بلأ بلإ بلآ"), QStringLiteral("1"), QStringLiteral("10.00") } };
    table.csvRows = table.rows;

    // The Naskh pair sets the documents; the Latin face only what the pair lacks: the Latin
    // letters of an item's name, the "-" of a date and the "/" of a page number.
    const QSet<QString> naskhAndLatin = { QStringLiteral("NotoNaskhArabic-Regular"),
        QStringLiteral("NotoNaskhArabic-Bold"), QStringLiteral("NotoSans-Regular") };
    const struct {
        const char* name;
        QByteArray pdf;
        QStringList also;
    } cases[] = {
        { "invoice", await(pdf().build(ReceiptDoc(invoice), true)),
            { QStringLiteral("Cola"), QStringLiteral("330"), QStringLiteral("7Up"),
                QStringLiteral("1,801.00"), QStringLiteral("علاء") } },
        { "voucher", await(pdf().build(ReceiptDoc(voucher), true)),
            { QStringLiteral("سند"), QStringLiteral("قبض"), QStringLiteral("الحساب") } },
        { "roll voucher", await(pdf().buildRoll(ReceiptDoc(voucher), true)), { QStringLiteral("علاء") } },
        { "table", await(pdf().buildTable(table, true)),
            { QStringLiteral("المخزون"), QStringLiteral("4,500.00") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectSoundCrossReferences(c.pdf);
        PdfBytesDocument read(c.pdf);
        EXPECT_TRUE(read.readable());
        EXPECT_EQ(documentFaces(c.pdf), naskhAndLatin);
        const QStringList words = extractedWords(c.pdf);
        for (const QString& want : lamAlefWords + c.also)
            EXPECT_TRUE(words.contains(want)) << want.toStdString() << "\n" << words.join(u' ').toStdString();
        // Joining forms copy out as their letters.
        for (const QString& word : words) {
            EXPECT_FALSE(
                word.contains(QRegularExpression(QStringLiteral("[\\x{FB50}-\\x{FDFF}\\x{FE70}-\\x{FEFF}]"))))
                << word.toStdString();
        }
    }
}

TEST(PdfToUnicodeBytesTest, BytesNotFromTheWriterPassAsTheyAre)
{
    for (const QByteArray& bytes : { QByteArray(), QByteArray("%PDF-1.4\nnot really\n"),
             QByteArray("%PDF-1.4\nstartxref\n999999\n%%EOF\n") })
        EXPECT_EQ(pdf::PdfToUnicode::complete(bytes, {}), bytes);
}

} // namespace
} // namespace tavlo
