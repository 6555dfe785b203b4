// Times the A4 layouts at their long end: an invoice of 300 lines and a report table of 5,000 rows,
// each laid out into pages (layout) and then painted as PDF (write); for each the median and worst
// over several runs. Every run also checks that each line or row lands on exactly one page, in
// order, and that every table page starts with its heading. Usage:
//
//   pdf_bench [runs] [lines] [rows]   (defaults 7, 300 and 5000)
//
// Build in Release; run with QT_QPA_PLATFORM=offscreen.
#include "tavlo/core/format.h"
#include "tavlo/services/pdf_document.h"
#include "tavlo/services/pdf_service.h"
#include "tavlo/services/printing.h"
#include "tavlo/services/report_table.h"
#include "tavlo/services/settings.h"
#include "tools/support/bench_figures.h"
#include "tools/support/bench_support.h"
#include "tools/support/wait_future.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tavlo;

namespace {

ReceiptDoc longInvoice(int lines)
{
    ReceiptDoc::Fields f;
    f.shop = QStringLiteral("متجر الزاوية");
    f.title = QStringLiteral("فاتورة مبيع");
    f.party = QStringLiteral("زبون نقدي");
    f.currency = QStringLiteral("ل.س");
    f.number = 1;
    f.date = QDateTime::currentDateTime();
    f.labels.number = QStringLiteral("الرقم");
    f.labels.item = QStringLiteral("المادة");
    f.labels.qty = QStringLiteral("الكمية");
    f.labels.price = QStringLiteral("السعر");
    f.labels.total = QStringLiteral("الإجمالي");
    f.labels.net = QStringLiteral("الصافي");
    double sum = 0;
    for (int i = 1; i <= lines; ++i) {
        f.lines.push_back(
            ReceiptLine(QStringLiteral("مادة رقم %1").arg(i), i % 7 + 1, 1250, (i % 7 + 1) * 1250.0));
        sum += (i % 7 + 1) * 1250.0;
    }
    f.subtotal = sum;
    f.total = sum;
    f.footer = { QStringLiteral("شكراً لكم") };
    return ReceiptDoc(f);
}

ReportTable longTable(int rows)
{
    ReportTable t;
    t.title = QStringLiteral("حركة المواد");
    t.subtitle = QStringLiteral("كل المستودعات");
    t.headers = { QStringLiteral("المادة"), QStringLiteral("الرمز"), QStringLiteral("الكمية"),
        QStringLiteral("السعر"), QStringLiteral("القيمة") };
    t.widths = { 4, 2, 1.5, 1.5, 2 };
    t.numeric = { false, false, true, true, true };
    for (int i = 1; i <= rows; ++i) {
        t.rows.append({ QStringLiteral("مادة رقم %1").arg(i), QStringLiteral("C-%1").arg(i),
            QString::number(i % 40), Fmt::money(1250), Fmt::money((i % 40) * 1250.0) });
    }
    t.footer = QStringList { QStringLiteral("المجموع"), QString(), QString(), QString(), Fmt::money(1) };
    return t;
}

// The first-column texts of the table rows, page after page; `heading` must open every page when
// `everyPage`, else only the first.
bool rowsOnceInOrder(const std::vector<pdf::LaidPage>& pages, const QString& heading, bool everyPage,
    int expected, const std::function<QString(int)>& rowText, int column)
{
    int seen = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        const auto rows = pages[p].body.byRole(QStringLiteral("tableRow"));
        for (size_t r = 0; r < rows.size(); ++r) {
            const auto& cells = rows[r]->children;
            if (size_t(column) >= cells.size() || cells[size_t(column)].texts().empty())
                return false;
            const QString text = cells[size_t(column)].texts().front()->text;
            if (r == 0 && (everyPage || p == 0)) {
                if (text != heading)
                    return false;
                continue;
            }
            if (seen == expected)
                continue; // the footer row
            if (text != rowText(++seen))
                return false;
        }
    }
    return seen == expected;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const int lines = argc > 2 ? std::max(1, atoi(argv[2])) : 300;
    const int rows = argc > 3 ? std::max(1, atoi(argv[3])) : 5000;

    tavlo::tools::BenchPrefs dir;
    const std::shared_ptr<Settings> settings = dir.sharedSettings();
    const PdfService service(*settings);

    const ReceiptDoc invoice = longInvoice(lines);
    const pdf::PdfDocument invoiceDoc = service._a4Document(invoice, true, 1, {});
    std::vector<pdf::LaidPage> invoicePages;
    const tools::Figures invoiceLayout = tools::timeRuns(runs, [&] { invoicePages = invoiceDoc.layout(); });
    QByteArray invoiceBytes;
    const tools::Figures invoiceWrite
        = tools::timeRuns(runs, [&] { invoiceBytes = invoiceDoc.write(invoicePages); });
    // The item column stands at the right edge: the last cell of a right-to-left row.
    const bool invoiceOk = rowsOnceInOrder(
        invoicePages, QStringLiteral("المادة"), false, lines,
        [](int i) { return QStringLiteral("مادة رقم %1").arg(i); }, 3);

    const ReportTable table = longTable(rows);
    const pdf::PdfDocument tableDoc = service._tableDocument(table, true, QDateTime::currentDateTime());
    std::vector<pdf::LaidPage> tablePages;
    const tools::Figures tableLayout = tools::timeRuns(runs, [&] { tablePages = tableDoc.layout(); });
    QByteArray tableBytes;
    const tools::Figures tableWrite = tools::timeRuns(runs, [&] { tableBytes = tableDoc.write(tablePages); });
    const bool tableOk = rowsOnceInOrder(
        tablePages, QStringLiteral("المادة"), true, rows,
        [](int i) { return QStringLiteral("مادة رقم %1").arg(i); }, 4);

    std::printf("runs %d\n", runs);
    std::printf(
        "invoice %d lines: %zu pages, %lld KiB; layout median %.1f ms worst %.1f ms; write median %.1f ms "
        "worst %.1f ms; every line once: %s\n",
        lines, invoicePages.size(), static_cast<long long>(invoiceBytes.size() / 1024),
        invoiceLayout.median(), invoiceLayout.worst(), invoiceWrite.median(), invoiceWrite.worst(),
        invoiceOk ? "yes" : "NO");
    std::printf(
        "table %d rows: %zu pages, %lld KiB; layout median %.1f ms worst %.1f ms; write median %.1f ms "
        "worst %.1f ms; every row once, heading on every page: %s\n",
        rows, tablePages.size(), static_cast<long long>(tableBytes.size() / 1024), tableLayout.median(),
        tableLayout.worst(), tableWrite.median(), tableWrite.worst(), tableOk ? "yes" : "NO");
    return invoiceOk && tableOk ? 0 : 1;
}
