/*
 * Writes whole documents with PdfDocument and checks the finished bytes from outside, with the
 * Poppler tools: page sizes, embedded fonts and the text that can be extracted. A document is a
 * list of sections, each with its own format, margins, direction and blocks; they are added in
 * page order, then laid out and written. The layout's numbers serve only as what the file is
 * compared with. What a font lacks, or what bidirectional reordering does to a line, shows only at
 * this level.
 */
#include "tavlo/services/pdf_document.h"

#include "pdf_test_support.h"
#include "tavlo/core/format.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/services/pdf_service.h"
#include "tavlo/services/printing.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using namespace pdf;
using test::popplerText;

// The margins are 20 pt on each side, which the page height checks below count on. The blocks are
// moved into the section.
PdfDocument::Section section(const PdfPageFormat& format, bool rtl, std::vector<BlockPtr> blocks)
{
    PdfDocument::Section s;
    s.format = format;
    s.margins = QMarginsF(20, 20, 20, 20);
    s.direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
    s.blocks = std::move(blocks);
    return s;
}

// Makes one block per line through PdfService::free, which is told the direction of the page, so
// these tests also cover how that function treats mixed scripts.
std::vector<BlockPtr> linesOf(const QStringList& lines, bool rtl, bool bold = false)
{
    std::vector<BlockPtr> out;
    for (const QString& line : lines)
        out.push_back(PdfService::free(line, rtl, TextStyle {}.bolded(bold)));
    return out;
}

// Puts four formats into one document to see that every page keeps its own size and that a long
// table runs on over further pages.
TEST(PdfOutputTest, PageSizesAndCount)
{
    TableSpec spec;
    spec.widths = { 1, 1 };
    spec.heading = TableRow { { text(QStringLiteral("A")), text(QStringLiteral("B")) } };
    spec.repeatHeading = true;
    // A hundred rows are more than one A4 page holds. Four sections must therefore give at least
    // five pages, which is asserted below.
    for (int i = 0; i < 100; ++i)
        spec.rows.push_back({ { text(QString::number(i)), text(QString::number(i * 2)) } });

    PdfDocument doc(PdfFonts::get());
    doc.add(section(
        PdfPageFormat::roll57(), true, linesOf({ QStringLiteral("سطر"), QStringLiteral("Line") }, true)));
    doc.add(section(PdfPageFormat::roll80(), true, linesOf({ QStringLiteral("سطر") }, true)));
    doc.add(section(PdfPageFormat::a4(), false, { table(spec) }));
    doc.add(section(PdfPageFormat::a4Landscape(), false, linesOf({ QStringLiteral("Wide") }, false)));
    const std::vector<LaidPage> pages = doc.layout();
    ASSERT_GE(pages.size(), 5u);

    // The page range makes pdfinfo print a size line for each page; without it there is only one
    // "Page size" line, which the expression below would not match. The pages already laid out are
    // the ones written, so both lists describe the same layout.
    const QString info = popplerText(QStringLiteral("pdfinfo"),
        { QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QString::number(pages.size()) },
        doc.write(pages));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages.size()))))
        << info.toStdString();
    // The writer sets the page box in whole points: 57 mm is 162, A4 595 x 842.
    QStringList sizes;
    for (const QRegularExpressionMatch& m :
        QRegularExpression(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"))
            .globalMatch(info))
        sizes << m.captured(1) + QLatin1Char('x') + m.captured(2);
    QStringList expected;
    for (const LaidPage& page : pages)
        expected << QStringLiteral("%1x%2").arg(qRound(page.size.width())).arg(qRound(page.size.height()));
    // Comparing whole lists also catches a page that is missing or out of order.
    EXPECT_EQ(sizes, expected);
    // 80 mm is 226.8 pt and so rounds to 227. Only the widths are compared for the rolls, as their
    // heights follow the content.
    EXPECT_EQ(sizes[0].section(QLatin1Char('x'), 0, 0), QStringLiteral("162"));
    EXPECT_EQ(sizes[1].section(QLatin1Char('x'), 0, 0), QStringLiteral("227"));
    EXPECT_EQ(sizes[2], QStringLiteral("595x842"));
    EXPECT_EQ(sizes.back(), QStringLiteral("842x595"));
    // A roll page is as tall as its content.
    EXPECT_LT(pages[0].size.height(), 200);
    // The margins alone make 40 pt, so the two lines must have added something.
    EXPECT_GT(pages[0].size.height(), 40);
}

struct EmbeddedFont {
    QString name;
    bool embedded;
};

// Reads the table pdffonts prints. The first two lines are its heading and its dashes, and the
// empty line at the end has too few columns to count.
QList<EmbeddedFont> fontsOf(const QByteArray& pdf)
{
    QList<EmbeddedFont> out;
    const QStringList lines = popplerText(QStringLiteral("pdffonts"), {}, pdf).split(QLatin1Char('\n'));
    for (const QString& line : lines.mid(2)) {
        const QStringList cols = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Counted from the end, because a type such as "CID TrueType" is split into two columns.
        // The object ID takes the last two, then come uni, sub and emb: with nine columns, index 9
        // - 5 = 4 is emb.
        if (cols.size() >= 5) // name, type..., encoding, emb, sub, uni, object, id
            out.push_back({ cols[0], cols[cols.size() - 5] == QLatin1String("yes") });
    }
    return out;
}

// The faces a PDF embeds, without the subset tags; each one must be embedded.
QSet<QString> embeddedFaces(const QByteArray& pdf)
{
    QSet<QString> names;
    for (const EmbeddedFont& f : fontsOf(pdf)) {
        EXPECT_TRUE(f.embedded) << f.name.toStdString();
        // A subset is named like "ABCDEF+NotoSans-Regular", and the part after the last plus is
        // the face; a name without a tag stays whole. The set merges a face that is embedded more
        // than once.
        names << f.name.section(QLatin1Char('+'), -1);
    }
    return names;
}

// The sets must be equal, so a face embedded without need fails just as a missing one does. The
// bold line of "a latin word" has Arabic and digits only, hence no bold Latin face there, while
// "Net" in the English case asks for it.
TEST(PdfOutputTest, TheNaskhPairSetsEveryTextAndOtherFacesOnlyWhatItLacks)
{
    const QString regular = QStringLiteral("NotoNaskhArabic-Regular");
    const QString bold = QStringLiteral("NotoNaskhArabic-Bold");
    const QString latin = QStringLiteral("NotoSans-Regular");
    const QString latinBold = QStringLiteral("NotoSans-Bold");
    const QString math = QStringLiteral("NotoSansMath-Regular");
    const struct {
        const char* name;
        QStringList regularLines;
        QStringList boldLines;
        bool rtl;
        QSet<QString> faces;
    } cases[] = {
        // Digits, spaces, points, commas and colons are the Naskh pair's own.
        { "arabic with figures", { QStringLiteral("زبون نقدي"), QStringLiteral("الصافي ل.س: 1,250.00") },
            { QStringLiteral("فاتورة مبيع 12") }, true, { regular, bold } },
        // The pair has no hyphen-minus.
        { "a date", { QStringLiteral("التاريخ: 2024-03-05 14:30") }, {}, true, { regular, latin } },
        { "a latin word", { QStringLiteral("كولا Cola 330") }, { QStringLiteral("الصافي 12") }, true,
            { regular, bold, latin } },
        { "english", { QStringLiteral("Sale invoice No.: 12") }, { QStringLiteral("Net 1,250.00") }, false,
            { regular, bold, latin, latinBold } },
        { "signs", { QStringLiteral("2 × 1,500.00  −250.00 (a/b) #1 → | <x>") }, {}, false,
            { regular, latin, math } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument doc(PdfFonts::get());
        doc.add(section(PdfPageFormat::a4(), c.rtl, linesOf(c.regularLines, c.rtl)));
        // The bold lines get a section of their own in the same file, so one set covers both
        // weights. Without them no section is added.
        if (!c.boldLines.isEmpty())
            doc.add(section(PdfPageFormat::a4(), c.rtl, linesOf(c.boldLines, c.rtl, true)));
        const QSet<QString> faces = embeddedFaces(doc.toPdf());
        EXPECT_EQ(faces, c.faces) << QStringList(faces.values()).join(QLatin1Char(',')).toStdString();
    }
}

// Covers signs, negative amounts and decimals in left-to-right text. Lines are compared as a
// whole, so a lost or moved sign fails.
TEST(PdfOutputTest, EnglishTextComesBackAsWritten)
{
    const ReceiptLabels labels = invoiceLabels(LEn());
    const QStringList lines = { QStringLiteral("QUV Corner Shop"), QStringLiteral("Sale invoice"),
        labels.number + QStringLiteral(": 12 ") + Fmt::dateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30))),
        QStringLiteral("Cheese - white"),
        Fmt::weight(0.85, 3) + QStringLiteral(" kg × ") + Fmt::money(2000) + QStringLiteral("  −")
            + Fmt::money(50),
        labels.net + QStringLiteral(" $ ") + Fmt::money(-1234567.89),
        QStringLiteral("Transfer A → B | (1/2) #7 <ok>"), labels.delivery + QStringLiteral(": 5.00") };
    PdfDocument doc(PdfFonts::get());
    doc.add(section(PdfPageFormat::roll80(), false, linesOf(lines, false)));
    QStringList expected;
    // Some lines hold two spaces in a row, as before the minus; the comparison is made with single
    // ones.
    for (const QString& line : lines)
        expected << line.simplified();
    EXPECT_EQ(test::pdfTextLines(doc.toPdf()), expected);
}

TEST(PdfOutputTest, ArabicTextComesBackInLogicalOrder)
{
    const ReceiptLabels labels = invoiceLabels(LAr());
    const QStringList arabic = { QStringLiteral("فاتورة مبيع"), QStringLiteral("زبون نقدي"), labels.subtotal,
        labels.discount + QStringLiteral(" ") + labels.tax, labels.net + QStringLiteral(" ل.س"),
        QStringLiteral("شكراً لكم") };
    PdfDocument doc(PdfFonts::get());
    std::vector<BlockPtr> blocks = linesOf(arabic, true);
    // And numbers, dates and codes inside Arabic.
    const QStringList mixed = { labels.number + QStringLiteral(": 12"), QStringLiteral("المبلغ 1,500.00 ل.س"),
        labels.date + QStringLiteral(": 2024-03-05 14:30"), QStringLiteral("رمز ABC-123") };
    for (const QString& line : mixed)
        blocks.push_back(PdfService::free(line, true));
    doc.add(section(PdfPageFormat::roll80(), true, blocks));

    // The extractor may give a vowel mark before its letter; the marks are left out of the check.
    const QRegularExpression marks(QStringLiteral("\\p{Mn}"));
    const QStringList got = test::pdfTextLines(doc.toPdf()).replaceInStrings(marks, QString());
    // Must stop the test on a wrong count, since the loops below index into the result.
    ASSERT_EQ(got.size(), arabic.size() + mixed.size()) << got.join(QLatin1Char('\n')).toStdString();
    for (qsizetype i = 0; i < arabic.size(); ++i)
        EXPECT_EQ(got[i], QString(arabic[i]).remove(marks));
    // The extractor places the neutral ":" by its own rules; every word and number comes back
    // whole, in reading order.
    const QRegularExpression words(QStringLiteral("[^\\s:]+"));
    // The mixed lines follow the plain ones, hence the offset. Splitting at spaces and colons
    // turns "14:30" into "14" and "30", each looked for separately.
    for (qsizetype i = 0; i < mixed.size(); ++i) {
        const QString& line = got[arabic.size() + i];
        QStringList want;
        for (const QRegularExpressionMatch& m : words.globalMatch(mixed[i]))
            want << m.captured();
        for (const QString& word : want)
            EXPECT_TRUE(line.contains(word)) << line.toStdString() << " lacks " << word.toStdString();
    }
    // The split above would miss a date and time that changed places, so this line is checked once
    // more for both in one piece.
    EXPECT_TRUE(got[arabic.size() + 2].contains(QStringLiteral("2024-03-05 14:30")))
        << got[arabic.size() + 2].toStdString();
}

} // namespace
} // namespace tavlo
