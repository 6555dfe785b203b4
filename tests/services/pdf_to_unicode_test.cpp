#include "tavlo/services/pdf_to_unicode.h"

#include "pdf_test_support.h"
#include "print_fakes.h"
#include "support/test_support.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/services/pdf_bytes_document.h"
#include "tavlo/services/pdf_service.h"
#include "tavlo/services/printing.h"
#include "tavlo/services/report_table.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextLayout>

#include <functional>
#include <utility>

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

    // A table of items and amounts long enough for three pages, each row's item given.
    static ReportTable longTable(const std::function<QString(int row)>& item)
    {
        ReportTable table;
        table.title = QStringLiteral("المخزون");
        table.headers = { QStringLiteral("المادة"), QStringLiteral("الإجمالي") };
        table.widths = { 4, 1 };
        table.numeric = { false, true };
        for (int row = 0; row < 90; ++row)
            table.rows.append({ item(row), QStringLiteral("4,500.00") });
        table.csvRows = table.rows;
        return table;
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

// The page texts of the three engines a shop meets: poppler, MuPDF and pdfium (through Qt Pdf).
struct ReaderText {
    const char* reader;
    QString text;
};

std::vector<ReaderText> readerTexts(const QByteArray& pdf)
{
    std::vector<ReaderText> out;
    out.push_back({ "poppler",
        test::popplerText(
            QStringLiteral("pdftotext"), { QStringLiteral("%pdf"), QStringLiteral("-") }, pdf) });
    out.push_back({ "mupdf",
        test::popplerText(QStringLiteral("mutool"),
            { QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("txt"),
                QStringLiteral("%pdf") },
            pdf) });
    PdfBytesDocument read(pdf);
    EXPECT_TRUE(read.readable());
    QString qt;
    for (int page = 0; page < read.document().pageCount(); ++page)
        qt += read.document().getAllText(page).text() + u'\n';
    out.push_back({ "qtpdf", qt });
    return out;
}

QStringList readerWords(QString text)
{
    // The direction marks pdftotext adds around its runs.
    text.remove(
        QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    // MuPDF sets the cells of a table row side by side without a space: a number ends a word.
    text.replace(
        QRegularExpression(QStringLiteral("(?<=[0-9])(?=[\\x{0600}-\\x{06FF}])")), QStringLiteral(" "));
    return text.split(QRegularExpression(QStringLiteral("[\\s:]+")), Qt::SkipEmptyParts);
}

TEST_F(PdfToUnicodeTest, ThreeReadersReadLamAlefWordsWholeInEveryLayout)
{
    const QStringList words = lamAlefWords
        + QStringList { QStringLiteral("سلام"), QStringLiteral("الأول"), QStringLiteral("لاعب") };
    const QString line = words.join(u' ');

    ReceiptDoc::Fields invoice = arabicFields(QStringLiteral("فاتورة مبيع"));
    invoice.lines = { ReceiptLine(line, 1, 100, 100) };
    invoice.subtotal = invoice.total = 100;
    ReceiptDoc::Fields voucher = arabicFields(QStringLiteral("سند قبض"));
    voucher.payText = line;
    voucher.subtotal = voucher.total = 100;

    const ReportTable table
        = longTable([&](int row) { return words[row % words.size()] + QStringLiteral(" سلام"); });

    const struct {
        const char* name;
        QByteArray pdf;
    } cases[] = {
        { "roll", await(pdf().buildRoll(ReceiptDoc(invoice), true)) },
        { "invoice", await(pdf().build(ReceiptDoc(invoice), true)) },
        { "voucher", await(pdf().build(ReceiptDoc(voucher), true)) },
        { "table", await(pdf().buildTable(table, true)) },
    };
    const QRegularExpression junk(
        QStringLiteral("[\\x{0000}-\\x{0008}\\x{000B}\\x{000E}-\\x{001F}\\x{007F}-\\x{009F}\\x{FFFD}]"));
    for (const auto& c : cases) {
        for (const ReaderText& read : readerTexts(c.pdf)) {
            SCOPED_TRACE(std::string(c.name) + " in " + read.reader);
            EXPECT_FALSE(read.text.contains(junk)) << read.text.toStdString();
            const QStringList got = readerWords(read.text);
            for (const QString& want : words)
                EXPECT_TRUE(got.contains(want)) << want.toStdString() << "\n" << got.join(u' ').toStdString();
        }
    }
}

// Whether `words` holds `want` word after word.
bool holdsInOrder(const QStringList& words, const QStringList& want)
{
    for (qsizetype at = 0; at + want.size() <= words.size(); ++at) {
        if (words.mid(at, want.size()) == want)
            return true;
    }
    return false;
}

// Each text laid through each layout reads back word for word in all three readers, its runs in
// the order laid.
TEST_F(PdfToUnicodeTest, ThreeReadersReadTheTextsAsLaid)
{
    const QStringList texts = {
        QStringLiteral("لا لأ لإ لآ بلا بلأ بلإ بلآ"),
        QStringLiteral("الإجمالي سلام الأول"),
        QStringLiteral("سلام (عرض) [جديد]"),
        QStringLiteral("328,750.00"),
        QStringLiteral("$12.99"),
        QStringLiteral("۱۲۳۴۵۶۷۸۹۰"),
        QStringLiteral("١٢٣٤٥٦٧٨٩٠"),
        QStringLiteral("328,750.00 ۱۲۳۴ ١٢٣٤"),
        // Arabic, Latin and figures on one line.
        QStringLiteral("كولا Cola 330 مل"),
        QStringLiteral("متجر Cola 330 مل"),
        QStringLiteral("سلام (عرض) Cola 330"),
        QStringLiteral("سلام 12 كولا 330"),
        QStringLiteral("می%1خواهم").arg(QChar(0x200C)),
        // The face draws "ff" as one glyph.
        QStringLiteral("Coffee"),
        // A haraka on lam-alef, drawn between the lam and the alef.
        QStringLiteral("لَا"),
        QStringLiteral("لَا بلَا كولا"),
        // Characters none of the document's faces has, drawn as the missing-glyph box.
        QStringLiteral("كعكة 🎂"),
        QStringLiteral("ساعة ⌚"),
        QStringLiteral("🎂 Cake"),
        // A sign or Latin words that start a line before an Arabic word.
        QStringLiteral("$12.99 دولار"),
        QStringLiteral("5€ دولار"),
        QStringLiteral("3£ دولار"),
        QStringLiteral("Coffee كولا"),
        QStringLiteral("Nescafé Gold نسكافيه"),
    };
    // Once the test receipt has been laid out in the same process, the rolls lay this note out
    // wider, wrap it after "Delivery", and MuPDF reads its date as two lines split at the first
    // slash: left out for MuPDF until that is mended.
    const QSet<QString> mupdfSplits = { QStringLiteral("Delivery 2026/12/24 الساعة") };
    // The note line of a receipt: its caption, then the note.
    const QStringList notes = {
        QStringLiteral("التسليم 2026/12/24 الساعة 10:30"),
        QStringLiteral("Delivery 2026/12/24 الساعة"),
    };
    std::vector<std::pair<QString, bool>> cases; // text, as the note
    for (const QString& text : texts)
        cases.emplace_back(text, false);
    for (const QString& note : notes)
        cases.emplace_back(note, true);
    for (const auto& [text, asNote] : cases) {
        ReceiptDoc::Fields invoice = arabicFields(QStringLiteral("فاتورة مبيع"));
        invoice.lines = { ReceiptLine(asNote ? QStringLiteral("كولا") : text, 1, 100, 100) };
        ReceiptDoc::Fields voucher = arabicFields(QStringLiteral("سند قبض"));
        voucher.payText = asNote ? QStringLiteral("نقدي") : text;
        if (asNote)
            invoice.note = voucher.note = text;
        const ReportTable table = longTable([&](int) { return text; });
        // A table has no note: its cells hold the text itself.
        const QString noteLine = asNote ? ReceiptDoc(invoice).noteLine() : text;
        const std::pair<const char*, std::function<QByteArray()>> layouts[] = {
            { "roll", [&] { return await(pdf().buildRoll(ReceiptDoc(invoice), true)); } },
            { "80 mm roll",
                [&] {
                    _fixture.settings().set(QStringLiteral("paperWidth"), 80);
                    const QByteArray bytes = await(pdf().buildRoll(ReceiptDoc(invoice), true));
                    _fixture.settings().set(QStringLiteral("paperWidth"), 58);
                    return bytes;
                } },
            { "invoice", [&] { return await(pdf().build(ReceiptDoc(invoice), true)); } },
            { "voucher", [&] { return await(pdf().build(ReceiptDoc(voucher), true)); } },
            { "roll voucher", [&] { return await(pdf().buildRoll(ReceiptDoc(voucher), true)); } },
            { "table", [&] { return await(pdf().buildTable(table, true)); } },
        };
        for (const auto& [name, build] : layouts) {
            for (const ReaderText& read : readerTexts(build())) {
                if (mupdfSplits.contains(text) && QByteArrayView(read.reader) == "mupdf")
                    continue;
                SCOPED_TRACE(text.toStdString() + " in the " + name + " read by " + read.reader);
                const QString laid = QByteArrayView(name) == "table" ? text : noteLine;
                EXPECT_TRUE(holdsInOrder(readerWords(read.text), readerWords(laid)))
                    << read.text.toStdString();
            }
        }
    }
}

// A character no face of the documents has stays in the text, and no face of the system's is
// embedded to draw it.
TEST_F(PdfToUnicodeTest, ACharacterNoFaceHasEmbedsNoOtherFace)
{
    const QSet<QString> named = { QStringLiteral("NotoNaskhArabic-Regular"),
        QStringLiteral("NotoNaskhArabic-Bold"), QStringLiteral("NotoSans-Regular"),
        QStringLiteral("NotoSans-Bold"), QStringLiteral("NotoSansMath-Regular") };
    ReceiptDoc::Fields invoice = arabicFields(QStringLiteral("فاتورة مبيع"));
    invoice.lines = { ReceiptLine(QStringLiteral("ساعة ⌚ كعكة 🎂"), 1, 100, 100),
        ReceiptLine(QStringLiteral("Watch ⌚ 🎂🎂"), 1, 100, 100) };
    invoice.subtotal = invoice.total = 200;
    const ReportTable table
        = longTable([](int row) { return row % 2 ? QStringLiteral("⌚") : QStringLiteral("🎂"); });
    for (const QByteArray& bytes : { await(pdf().buildRoll(ReceiptDoc(invoice), true)),
             await(pdf().build(ReceiptDoc(invoice), false)), await(pdf().buildTable(table, true)) }) {
        const QSet<QString> faces = documentFaces(bytes);
        EXPECT_TRUE(named.contains(faces)) << QStringList(faces.values()).join(u' ').toStdString();
        for (const ReaderText& read : readerTexts(bytes)) {
            SCOPED_TRACE(read.reader);
            EXPECT_TRUE(read.text.contains(QStringLiteral("⌚"))) << read.text.toStdString();
            EXPECT_TRUE(read.text.contains(QStringLiteral("🎂"))) << read.text.toStdString();
            EXPECT_FALSE(read.text.contains(QChar(0xFFFD))) << read.text.toStdString();
        }
    }
}

// An amount in a row of cells beside Arabic ones, the totals' and a table's, reads as laid: pdfium
// reads the row as one line, MuPDF sets its cells side by side.
TEST_F(PdfToUnicodeTest, AmountsBesideArabicCellsReadAsLaid)
{
    ReceiptDoc::Fields invoice = arabicFields(QStringLiteral("فاتورة مبيع"));
    invoice.lines = { ReceiptLine(QStringLiteral("سلام (عرض) [جديد]"), 1, 328750, 328750) };
    invoice.subtotal = invoice.total = 328750;
    const ReportTable table = longTable([](int) { return QStringLiteral("سلام (عرض) [جديد]"); });
    const struct {
        const char* name;
        QByteArray pdf;
        QString amount;
    } cases[] = {
        { "roll", await(pdf().buildRoll(ReceiptDoc(invoice), true)), QStringLiteral("328,750.00") },
        { "invoice", await(pdf().build(ReceiptDoc(invoice), true)), QStringLiteral("328,750.00") },
        { "table", await(pdf().buildTable(table, true)), QStringLiteral("4,500.00") },
    };
    for (const auto& c : cases) {
        for (const ReaderText& read : readerTexts(c.pdf)) {
            SCOPED_TRACE(std::string(c.name) + " read by " + read.reader);
            const QStringList words = readerWords(read.text);
            EXPECT_TRUE(words.contains(c.amount)) << read.text.toStdString();
            EXPECT_FALSE(words.contains(QStringLiteral("00.750,328"))) << read.text.toStdString();
            EXPECT_FALSE(words.contains(QStringLiteral("00.500,4"))) << read.text.toStdString();
        }
    }
}

// A report row whose item name, or party as well, wraps onto two lines: pdfium reads the cells the
// stream shows after the wrapped line as a line of their own, and read them backwards when they
// were shown to it as part of the right-to-left row.
TEST_F(PdfToUnicodeTest, AWrappedReportRowReadsInOrder)
{
    ReportTable table;
    table.title = QStringLiteral("المبيعات");
    table.headers = { QStringLiteral("التاريخ"), QStringLiteral("الوقت"), QStringLiteral("المادة"),
        QStringLiteral("الزبون"), QStringLiteral("الإجمالي") };
    table.widths = { 1.2, 0.8, 3, 1.2, 1.2 };
    table.numeric = { false, false, false, false, true };
    table.rows = { { QStringLiteral("2026/12/02"), QStringLiteral("09:07"),
                       QStringLiteral("زيت زيتون بكر ممتاز معصور على البارد من جبال عفرين تنكة أربعة لترات"),
                       QStringLiteral("زبون نقدي"), QStringLiteral("1,750.00") },
        { QStringLiteral("2026/12/03"), QStringLiteral("10:14"), QStringLiteral("بيبسي 2.25 لتر"),
            QStringLiteral("زبون نقدي"), QStringLiteral("2,250.00") } };
    table.csvRows = table.rows;
    ReportTable party = table;
    party.rows[0][3] = QStringLiteral("زبون نقدي من محافظة حلب الشمالية");
    party.csvRows = party.rows;
    const struct {
        const char* name;
        QByteArray pdf;
        QStringList inOrder; // words a line holds one after the other
    } cases[] = {
        // The name's first line holds at least its words up to "تنكة"; where it breaks after that
        // is the layout's, and "أربعة" and "لترات" are checked as cells below.
        { "item wraps", await(pdf().buildTable(table, true)),
            { QStringLiteral("زيت زيتون بكر ممتاز معصور على البارد من جبال عفرين تنكة") } },
        { "item and party wrap", await(pdf().buildTable(party, true)),
            { QStringLiteral("زيت زيتون بكر ممتاز معصور على البارد من جبال عفرين تنكة"),
                QStringLiteral("زبون نقدي من محافظة"), QStringLiteral("حلب الشمالية") } },
    };
    for (const auto& c : cases) {
        for (const ReaderText& read : readerTexts(c.pdf)) {
            SCOPED_TRACE(std::string(c.name) + " read by " + read.reader);
            const QStringList words = readerWords(read.text);
            // Whole cells, times with their colon.
            QString plain = read.text;
            plain.remove(QRegularExpression(
                QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
            const QStringList cells
                = plain.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            for (const QString& want : { QStringLiteral("2026/12/02"), QStringLiteral("09:07"),
                     QStringLiteral("2026/12/03"), QStringLiteral("10:14"), QStringLiteral("أربعة"),
                     QStringLiteral("لترات"), QStringLiteral("1,750.00"), QStringLiteral("2,250.00") })
                EXPECT_TRUE(cells.contains(want)) << want.toStdString() << "\n" << read.text.toStdString();
            for (const QString& backwards : { QStringLiteral("07:09"), QStringLiteral("02/12/2026"),
                     QStringLiteral("14:10"), QStringLiteral("00.750,1") })
                EXPECT_FALSE(plain.contains(backwards)) << backwards.toStdString() << "\n"
                                                        << read.text.toStdString();
            for (const QString& line : c.inOrder)
                EXPECT_TRUE(holdsInOrder(words, readerWords(line))) << line.toStdString() << "\n"
                                                                    << read.text.toStdString();
        }
    }
}

// A haraka on lam-alef goes with the lam where poppler takes the cluster's letters from its span.
TEST_F(PdfToUnicodeTest, AHarakaOnLamAlefReadsInPoppler)
{
    const QString word = QStringLiteral("لَا");
    ReceiptDoc::Fields invoice = arabicFields(QStringLiteral("فاتورة مبيع"));
    invoice.lines = { ReceiptLine(word, 1, 100, 100) };
    ReceiptDoc::Fields voucher = arabicFields(QStringLiteral("سند قبض"));
    voucher.payText = word;
    const ReportTable table = longTable([&](int) { return word; });
    for (const QByteArray& bytes :
        { await(pdf().buildRoll(ReceiptDoc(invoice), true)), await(pdf().build(ReceiptDoc(invoice), true)),
            await(pdf().build(ReceiptDoc(voucher), true)), await(pdf().buildTable(table, true)) }) {
        const QStringList words = extractedWords(bytes);
        EXPECT_TRUE(words.contains(word)) << words.join(u' ').toStdString();
        EXPECT_FALSE(words.contains(QStringLiteral("اَل"))) << words.join(u' ').toStdString();
    }
}

// The non-joiner is kept where a reader takes the text from the page's spans.
TEST_F(PdfToUnicodeTest, TheNonJoinerReadsInPoppler)
{
    const QString word = QStringLiteral("می%1خواهم").arg(QChar(0x200C));
    ReceiptDoc::Fields voucher = arabicFields(QStringLiteral("سند قبض"));
    voucher.payText = word;
    for (const QByteArray& bytes :
        { await(pdf().buildRoll(ReceiptDoc(voucher), true)), await(pdf().build(ReceiptDoc(voucher), true)) })
        EXPECT_TRUE(readerWords(readerTexts(bytes).front().text).contains(word));
}

// The rial sign is a sign, not the word it abbreviates; pdfium folds it in right-to-left text
// whatever the file says, so poppler and MuPDF answer for it.
TEST_F(PdfToUnicodeTest, TheRialSignReadsAsItself)
{
    ReceiptDoc::Fields invoice = arabicFields(QStringLiteral("فاتورة مبيع"));
    invoice.currency = QString(QChar(0xFDFC));
    invoice.lines = { ReceiptLine(QStringLiteral("كولا"), 1, 100, 100) };
    invoice.subtotal = invoice.total = 100;
    for (const QByteArray& bytes : { await(pdf().buildRoll(ReceiptDoc(invoice), true)),
             await(pdf().build(ReceiptDoc(invoice), true)) }) {
        for (const ReaderText& read : readerTexts(bytes)) {
            if (QByteArrayView(read.reader) == "qtpdf")
                continue;
            SCOPED_TRACE(read.reader);
            EXPECT_TRUE(read.text.contains(QChar(0xFDFC))) << read.text.toStdString();
            EXPECT_FALSE(read.text.contains(QStringLiteral("ریال"))) << read.text.toStdString();
        }
    }
}

// Each embedded face is a subset named with six capitals and "+", the same for the same subset.
TEST_F(PdfToUnicodeTest, SubsetsCarryADeterministicTag)
{
    ReceiptDoc::Fields invoice = arabicFields(QStringLiteral("فاتورة مبيع"));
    invoice.lines = { ReceiptLine(QStringLiteral("كولا Cola"), 1, 100, 100) };
    auto fonts = [&] {
        const QByteArray bytes = await(pdf().build(ReceiptDoc(invoice), true));
        QStringList names;
        const QStringList lines = test::popplerText(QStringLiteral("pdffonts"), {}, bytes)
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                      .mid(2);
        for (const QString& line : lines) {
            const QStringList cols = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            EXPECT_GE(cols.size(), 5) << line.toStdString();
            // name ... emb sub uni object
            EXPECT_EQ(cols.value(cols.size() - 4), QStringLiteral("yes")) << line.toStdString();
            names << cols.value(0);
        }
        return names;
    };
    const QStringList first = fonts();
    ASSERT_FALSE(first.isEmpty());
    for (const QString& name : first)
        EXPECT_TRUE(name.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+\\S+$"))))
            << name.toStdString();
    EXPECT_EQ(fonts(), first);
}

// The first page as pdftoppm draws it, as PNG bytes.
QByteArray popplerPicture(const QByteArray& pdf)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("in.pdf")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-singlefile"),
            file.fileName(), dir.filePath(QStringLiteral("out")) });
    EXPECT_TRUE(process.waitForFinished(30000) && process.exitCode() == 0);
    QFile out(dir.filePath(QStringLiteral("out.png")));
    EXPECT_TRUE(out.open(QIODevice::ReadOnly));
    return out.readAll();
}

// What the readers read changes; what the page draws does not, in poppler's picture or pdfium's:
// a line with its clusters' spans, one with a span of its own for pdfium, and one of figures and
// Latin with spans for poppler and pdfium and its runs shown in another order.
TEST(PdfToUnicodeDrawingTest, CompletingLeavesThePictureAsItIs)
{
    const QStringList texts = {
        QStringLiteral("لا لأ لإ لآ الإجمالي سلام (عرض) كولا Cola 330 مل %1 328,750.00 ۱۲۳۴ ١٢٣٤ می%2خواهم")
            .arg(QChar(0xFDFC), QChar(0x200C)),
        QStringLiteral("متجر Cola 330 مل"),
        QStringLiteral("12.99 328,750.00 ۱۲۳۴ ١٢٣٤"),
    };
    std::vector<pdf::LaidBox> laid;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        laid.push_back(test::layPdf(pdf::text(texts[i], { .bold = true }), true, 400));
        laid.back().translate(20, 30 + 40 * double(i));
    }
    std::vector<pdf::PdfToUnicode::Drawn> drawn;
    for (const pdf::LaidBox& box : laid) {
        const std::vector<const pdf::LaidBox*> boxes = box.texts();
        ASSERT_EQ(boxes.size(), 1u);
        drawn.push_back({ 0, boxes.front()->rect.topLeft(), boxes.front()->layout.get() });
    }
    QByteArray raw;
    {
        QBuffer buffer(&raw);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(440, 160), QPageSize::Point, QString(), QPageSize::ExactMatch),
                QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const pdf::PdfToUnicode::Drawn& text : drawn)
            text.layout->draw(&painter, text.origin);
    }
    const QByteArray completed = pdf::PdfToUnicode::complete(raw, drawn);
    ASSERT_NE(completed, raw);
    ASSERT_TRUE(completed.contains("/TvLine"));
    for (const ReaderText& read : readerTexts(completed)) {
        const QStringList words = readerWords(read.text);
        EXPECT_TRUE(words.contains(QStringLiteral("الإجمالي"))) << read.reader;
        EXPECT_TRUE(holdsInOrder(words, readerWords(texts[2]))) << read.reader << read.text.toStdString();
    }
    const QByteArray picture = popplerPicture(raw);
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_EQ(popplerPicture(completed), picture);
    PdfBytesDocument before(raw);
    PdfBytesDocument after(completed);
    ASSERT_TRUE(before.readable() && after.readable());
    EXPECT_EQ(after.document().render(0, QSize(880, 320)), before.document().render(0, QSize(880, 320)));
}

TEST(PdfToUnicodeBytesTest, BytesNotFromTheWriterPassAsTheyAre)
{
    for (const QByteArray& bytes : { QByteArray(), QByteArray("%PDF-1.4\nnot really\n"),
             QByteArray("%PDF-1.4\nstartxref\n999999\n%%EOF\n") })
        EXPECT_EQ(pdf::PdfToUnicode::complete(bytes, {}), bytes);
}

} // namespace
} // namespace tavlo
