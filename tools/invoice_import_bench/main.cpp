// Times what a purchase-invoice import does on the UI thread: finding the columns and planning a
// sheet of many lines against a large catalogue (the dialog plans again after every change), and
// appending the planned lines to the editor's document with the totals its rebuild reads. Usage:
// invoice_import_bench [lines] [items] [runs] (defaults 2000, 20000 and 9). Build in Release.
#include "tavlo/documents/invoice_state.h"
#include "tavlo/services/invoice_import.h"
#include "tools/support/bench_figures.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tavlo;

namespace {

// Codes run upward from 6291000000000 in step with the zero-based index, while mid starts at 1.
// benchSheet builds its known codes from the same base, so the two must change together or no line
// would match by code. The unit ids 1 and 2 refer to the first two entries of benchUnits.
db::ItemViews benchItems(int count)
{
    db::ItemViews items;
    items.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        db::ItemView item;
        item.mat.mid = i + 1;
        item.mat.code = QString::number(6291000000000LL + i);
        item.mat.aNa = QStringLiteral("مادة رقم %1").arg(i + 1);
        item.mat.eNa = QStringLiteral("Item %1").arg(i + 1);
        item.mat.uid = 1;
        item.mat.uid2 = 2;
        item.mat.cu2 = 12;
        item.price.mid = i + 1;
        item.price.price3 = 1.5 + i % 7;
        items.push_back(std::move(item));
    }
    return items;
}

// Ids follow the order of the names, from 1: reordering them would change which units the items of
// benchItems point at.
std::vector<db::Unit> benchUnits()
{
    std::vector<db::Unit> units;
    const char16_t* names[][2] = { { u"قطعة", u"Piece" }, { u"علبة", u"Box" }, { u"كغ", u"Kg" } };
    qint64 uid = 0;
    for (const auto& name : names) {
        db::Unit unit;
        unit.uid = ++uid;
        unit.aNa = QString::fromUtf16(name[0]);
        unit.eNa = QString::fromUtf16(name[1]);
        units.push_back(std::move(unit));
    }
    return units;
}

// A supplier's sheet: two heading lines, the titles, then the lines; one in ten unknown, one in
// twenty by the box, some repeated.
QList<SheetRow> benchSheet(int lines, int items)
{
    QList<SheetRow> rows;
    rows.append({ 1, { QStringLiteral("Supplier Co.") } });
    rows.append({ 2, { QStringLiteral("Invoice 1234") } });
    rows.append({ 3,
        { QStringLiteral("Barcode"), QStringLiteral("Item name"), QStringLiteral("Qty"),
            QStringLiteral("Unit"), QStringLiteral("Unit price"), QStringLiteral("Total") } });
    for (int i = 0; i < lines; ++i) {
        const int n = (i * 7919) % items;
        const bool unknown = i % 10 == 9;
        // The catalogue's codes are digits only, so a code such as X9 can't equal one of them.
        const QString code = unknown ? QStringLiteral("X%1").arg(i) : QString::number(6291000000000LL + n);
        const QString unit = i % 20 == 0 ? QStringLiteral("Box") : QString();
        const double price = 1.25 + n % 13;
        const int qty = 1 + i % 5;
        rows.append({ i + 4,
            { code, QStringLiteral("Line %1").arg(i), QString::number(qty), unit, QString::number(price),
                QString::number(qty * price) } });
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that isn't a number, which becomes 1 here. For the item count, that
    // also keeps benchSheet from taking a remainder by zero.
    const int lines = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    const int itemCount = argc > 2 ? std::max(1, atoi(argv[2])) : 20000;
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 9;

    const db::ItemViews items = benchItems(itemCount);
    const std::vector<db::Unit> units = benchUnits();
    const QList<SheetRow> rows = benchSheet(lines, itemCount);

    // Kept outside the timed call because the append below works on the plan of the last run.
    InvPlan plan;
    const tools::Figures columns = tools::timeRuns(runs, [&] {
        const auto found = InvoiceImport::findTitles(rows);
        const InvColumns guessed = InvoiceImport::guess(rows, items);
        if (!found || guessed.empty())
            std::fprintf(stderr, "columns not found\n");
    });
    // Found again outside the clock, so the planning figure leaves out the title search.
    const auto titles = InvoiceImport::findTitles(rows);
    const tools::Figures planning = tools::timeRuns(
        runs, [&] { plan = InvoiceImport::plan(rows, titles->first, items, units, titles->second); });

    double total = 0;
    const tools::Figures append = tools::timeRuns(runs, [&] {
        // A new state for each run: a shared one would gather lines from run to run, slowing later
        // runs and inflating the total.
        InvoiceState state(20);
        state.loading = false;
        state.rate = 1;
        const InvUnitIndex index = InvoiceImport::unitIndex(units);
        for (const InvLine& line : plan.lines) {
            // Lines that matched no item are left out of both the append and the total.
            if (!line.item)
                continue;
            const InvUnit unit = InvoiceImport::unitOf(line.item->mat, line.unitText, index);
            // The sheet's price is taken as it stands; only the fallback is scaled by the unit. A
            // price3 of 1.5 with a factor of 12 would give 18.
            const double price = line.price.value_or(line.item->price.price3 * unit.factor);
            state.lines.emplace_back(*line.item, unit.unitNo, unit.factor, unit.uid, line.unitName, line.qty,
                price, state.rateFor(*line.item));
        }
        total = state.total();
    });

    std::printf("invoice import: %d sheet lines, %d items, %d runs\n", lines, itemCount, runs);
    std::printf("  plan: %zu lines, %zu issues, %d new items (total %.2f)\n", plan.lines.size(),
        plan.issues.size(), plan.newItems(), total);
    std::printf(
        "  columns (titles + guess): median %.2f ms, worst %.2f ms\n", columns.median(), columns.worst());
    std::printf(
        "  plan:                     median %.2f ms, worst %.2f ms\n", planning.median(), planning.worst());
    std::printf(
        "  append lines + totals:    median %.2f ms, worst %.2f ms\n", append.median(), append.worst());
    // Planning and appending were timed in separate runs, so these are sums of two figures, and
    // the two worst times need not share a run number.
    std::printf("  plan + append:            median %.2f ms, worst %.2f ms\n",
        planning.median() + append.median(), planning.worst() + append.worst());
    return 0;
}
