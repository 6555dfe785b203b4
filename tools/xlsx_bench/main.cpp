// Times reading spreadsheets as the imports do: a workbook of many rows (as Excel writes it, with
// shared strings), the same rows as CSV, and hostile files that must fail fast. Usage:
// xlsx_bench [rows] [runs] [plain] (defaults 50000 and 7; "plain" leaves the hostile files out).
// Build in Release.
#include "tavlo/services/count_import.h"
#include "tools/support/bench_figures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tavlo;

namespace {

// Builds a zip archive wholly in memory and returns its bytes. Entries are written in the order
// given, each one closed before the next is opened, since a zip is written one file at a time.
QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    for (const auto& [name, data] : entries) {
        QuaZipFile file(&zip);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(name));
        file.write(data);
        file.close();
    }
    // Closing writes the central directory at the end of the archive, so it has to happen before
    // bytes is returned.
    zip.close();
    return bytes;
}

// Wraps the given XML in the parts of a one-sheet workbook. Both arguments go in unescaped:
// sheetData must be row elements and shared the contents of sst, which may be empty when no cell
// has t="s".
QByteArray workbook(const QByteArray& sheetData, const QByteArray& shared)
{
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    return zipOf({
        { "_rels/.rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
            "Id=\"rId1\" "
            "Type=\""
                + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>" },
        { "xl/workbook.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><workbook "
            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\""
                + rel
                + "\"><sheets><sheet name=\"Count\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>" },
        { "xl/_rels/workbook.xml.rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
            "Id=\"rId1\" "
            "Type=\""
                + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\""
                + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>" },
        { "xl/worksheets/sheet1.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><worksheet "
            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                + sheetData + "</sheetData></worksheet>" },
        { "xl/sharedStrings.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><sst "
            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                + shared + "</sst>" },
    });
}

// Rows as a stock count or an items list looks: barcode and name as shared strings, a quantity,
// a price with a style.
QByteArray countWorkbook(int rows, QByteArray* csv)
{
    QByteArray sheet;
    QByteArray shared;
    for (int i = 1; i <= rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        // The number added to keeps ten digits for any int, so each code has twelve and none
        // repeats: row 1 gives 621000000001.
        const QByteArray code = "62" + QByteArray::number(1000000000LL + i);
        const QByteArray name = "صنف رقم " + n;
        shared += "<si><t>" + code + "</t></si><si><t>" + name + "</t></si>";
        // Quantities run from 0 to 96 and prices from 1.25 to 20.75, so row 100 has quantity 3 and
        // price 11.25.
        const QByteArray qty = QByteArray::number(i % 97);
        const QByteArray price = QByteArray::number(1.25 + (i % 40) * 0.5);
        // Cells point at shared strings by position, so these indexes must match the order of
        // appending above: two per row, code then name. Row 3 uses 4 and 5.
        sheet += "<row r=\"" + n + "\" spans=\"1:4\"><c r=\"A" + n + "\" t=\"s\"><v>"
            + QByteArray::number(2 * (i - 1)) + "</v></c><c r=\"B" + n + "\" t=\"s\"><v>"
            + QByteArray::number(2 * (i - 1) + 1) + "</v></c><c r=\"C" + n + "\"><v>" + qty
            + "</v></c><c r=\"D" + n + "\" s=\"1\"><v>" + price + "</v></c></row>";
        *csv += code + ";" + name + ";" + qty + ";" + price + "\r\n";
    }
    return workbook(sheet, shared);
}

QByteArray repeated(const QByteArray& unit, qsizetype times)
{
    QByteArray out;
    out.reserve(unit.size() * times);
    for (qsizetype i = 0; i < times; ++i)
        out += unit;
    return out;
}

// The figures cover all runs, but outcome is overwritten by each run and so tells how the last one
// ended.
struct Timing {
    tavlo::tools::Figures ms;
    QString outcome;
};

Timing timeRuns(const QByteArray& bytes, int runs)
{
    Timing t;
    // Exceptions are caught inside the timed function, so a refused file is measured like one that
    // loads, and its message becomes the outcome.
    t.ms = tavlo::tools::timeRuns(runs, [&] {
        try {
            QFuture<SheetData> future = CountImport::load(bytes);
            // Waits for the load to finish, so the time covers the whole read, and rethrows here
            // an exception stored in the future.
            const SheetData sheet = future.result();
            t.outcome = QStringLiteral("%1 rows").arg(sheet.rows.size());
        } catch (const CountFileException& e) {
            t.outcome = e.message();
        } catch (const std::exception& e) {
            t.outcome = QString::fromUtf8(e.what());
        }
    });
    return t;
}

// The size printed is that of the bytes handed to the import, so for a workbook it is the
// compressed size.
void report(const char* what, const QByteArray& bytes, int runs)
{
    const Timing t = timeRuns(bytes, runs);
    std::printf("%-44s %9.1f KiB  median %8.1f ms  worst %8.1f ms  (%s)\n", what, bytes.size() / 1024.0,
        t.ms.median(), t.ms.worst(), qPrintable(t.outcome));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number becomes 0 and is raised to 1. Arguments go by position, so "plain"
    // counts only as the third.
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 50'000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 7;

    QByteArray csv;
    const QByteArray book = countWorkbook(rows, &csv);
    std::printf("%d rows, %d runs each\n", rows, runs);
    report("workbook", book, runs);
    report("CSV", csv, runs);
    if (argc > 3 && QByteArrayView(argv[3]) == "plain")
        return 0;

    // Caps the runs for the slow cases at three; a smaller number asked for is kept.
    const int few = std::min(runs, 3);
    // Shared strings of spaces, deflated about a thousandfold: beyond the part limit, and just
    // below it (read and parsed whole).
    for (const int mib : { 300, 60 }) {
        // The spaces lie directly in sst, and the only cell holds a plain number, so no cell needs
        // the shared strings. The size is widened before the shift to bytes.
        const QByteArray bomb = workbook("<row><c><v>1</v></c></row>", QByteArray(qsizetype(mib) << 20, ' '));
        report(qPrintable(QStringLiteral("zip bomb (shared strings of %1 MiB)").arg(mib)), bomb, few);
    }
    // Four bytes times 15 Mi cells makes 60 MiB of XML without a single value.
    report("a 60 MiB sheet of empty cells",
        workbook("<row>" + repeated("<c/>", qsizetype(15) << 20) + "</row>", ""), few);
    // 1,100,000 is just over the 1,048,576 rows an Excel sheet can have.
    report("a million rows", workbook(repeated("<row><c><v>1</v></c></row>", 1'100'000), ""), few);
    report(
        "a million columns", workbook("<row>" + repeated("<c><v>1</v></c>", 1'000'000) + "</row>", ""), few);
    // XFD is column 16,384, Excel's last. Read as a base-26 number, this many letters would
    // overflow 64 bits.
    report("column letters past XFD",
        workbook("<row>"
                + repeated("<c r=\"ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ1\"><v>1</v></c>", 200'000)
                + "</row>",
            ""),
        few);
    {
        QByteArray dtd = "<!DOCTYPE sst [<!ENTITY l0 \"lololololololololololololololololololol\">";
        // Each entity names the previous one ten times: l1 is ten copies of l0, l2 a hundred, and
        // l12 10^12 copies, from about a kilobyte of text.
        for (int i = 1; i <= 12; ++i) {
            dtd += "<!ENTITY l" + QByteArray::number(i) + " \"";
            for (int j = 0; j < 10; ++j)
                dtd += "&l" + QByteArray::number(i - 1) + ";";
            dtd += "\">";
        }
        dtd += "]>";
        // Built without workbook(), which would put the DOCTYPE inside sst, while XML wants it
        // before the root element. The cell refers to string 0, the one holding l12.
        const QByteArray laughs = zipOf(
            { { "xl/workbook.xml", "<workbook><sheets><sheet name=\"S\" r:id=\"a\"/></sheets></workbook>" },
                { "xl/_rels/workbook.xml.rels",
                    "<Relationships><Relationship Id=\"a\" Target=\"s.xml\"/></Relationships>" },
                { "xl/s.xml",
                    "<worksheet><sheetData><row><c t=\"s\"><v>0</v></c></row></sheetData></worksheet>" },
                { "xl/sharedStrings.xml", dtd + "<sst><si><t>&l12;</t></si></sst>" } });
        report("entity expansion (10^12 characters)", laughs, few);
    }
    // The first half keeps the zip signature at the start but loses the central directory at the
    // end.
    report("truncated workbook", book.left(book.size() / 2), few);
    QByteArray noise(8 << 20, '\0');
    // A fixed seed gives the same noise every time, so results can be compared. The top byte is
    // taken because the low bits of such a generator repeat after short periods.
    quint32 seed = 12345;
    for (char& c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    report("8 MiB of noise", noise, few);
    // Zip files begin with these two letters, so this looks like one from its start but has no
    // archive behind it.
    report("8 MiB of noise after PK", "PK" + noise, few);
    // One line of 1,000,001 fields, of which only the last has text.
    report("CSV of a million empty fields", QByteArray(1'000'000, ',') + "x", few);
    // The only text comes after about 63 million line breaks.
    report("CSV of 60 MiB line breaks", QByteArray(60 << 20, '\n') + "x", few);
    return 0;
}
