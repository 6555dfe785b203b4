// Times the report grid over many generated rows of 12 columns: building and first paint, a sort
// by a text and by a numeric column, building a grouped grid, expanding all its groups, and
// scrolling (a jump and a full repaint of both parts per step; and wheel-sized steps painted by
// the views' own updates). Each figure is the median and the
// worst of several runs. Usage: grid_bench [rows] [runs] (defaults 20000 and 7). Runs offscreen.
#include "tavlo/ui/grid/data_grid.h"
#include "tavlo/ui/grid/grid_paint.h"
#include "tools/support/bench_figures.h"
#include "tools/support/bench_support.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>

#include <QEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace tavlo;

namespace {

struct BenchRow {
    QString code;
    QString name;
    QString group;
    QDateTime date;
    double values[8] = {};
};

std::vector<BenchRow> benchRows(int count)
{
    std::vector<BenchRow> rows;
    rows.reserve(size_t(count));
    const QDateTime start(QDate(2026, 1, 1), QTime(9, 0));
    for (int i = 0; i < count; ++i) {
        BenchRow r;
        r.code = QStringLiteral("C%1").arg((i * 7919) % count, 6, 10, QLatin1Char('0'));
        r.name = (i % 3 ? QStringLiteral("صنف رقم %1") : QStringLiteral("Item %1")).arg((i * 104729) % count);
        r.group = QStringLiteral("مجموعة %1").arg(i % 50);
        r.date = start.addSecs(qint64(i) * 937);
        for (int v = 0; v < 8; ++v)
            r.values[v] = double((i * (v + 3) * 31) % 100000) / 100.0 - 100.0;
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<GridCol<BenchRow>> benchColumns()
{
    std::vector<GridCol<BenchRow>> columns {
        GridCol<BenchRow>::text(
            QStringLiteral("Code"), [](const BenchRow& r) { return r.code; }, 90),
        GridCol<BenchRow>::text(
            QStringLiteral("Name"), [](const BenchRow& r) { return r.name; }, 180),
        GridCol<BenchRow>::text(
            QStringLiteral("Group"), [](const BenchRow& r) { return r.group; }, 120),
        GridCol<BenchRow>::date(
            QStringLiteral("Date"), [](const BenchRow& r) { return std::optional(r.date); }),
    };
    for (int v = 0; v < 8; ++v) {
        columns.push_back(GridCol<BenchRow>::number(QStringLiteral("Value %1").arg(v + 1),
            [v](const BenchRow& r) { return r.values[v]; }, { .signColor = true, .sum = true }));
    }
    return columns;
}

using tavlo::tools::msSince;

// Counts the paints of the scrolling part's body, so that a figure never stands for a paint that
// did not happen.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

PaintCounter counter;

// Paints both parts now, as the next frame would.
void paintNow(DataGridWidget& grid)
{
    const int before = counter.paints;
    grid.pinnedView()->viewport()->repaint();
    grid.mainView()->viewport()->repaint();
    if (counter.paints == before) {
        std::fprintf(stderr, "grid_bench: the grid did not paint\n");
        std::exit(1);
    }
}

// Shows the grid and runs the event loop until its body has painted once.
void showAndPaint(DataGridWidget& grid)
{
    grid.mainView()->viewport()->installEventFilter(&counter);
    const int before = counter.paints;
    grid.show();
    while (counter.paints == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Figures {
    const char* name;
    std::vector<double> ms;

    void print() const
    {
        const tavlo::tools::Figures figures(ms);
        std::printf("%-36s median %8.2f ms   worst %8.2f ms\n", name, figures.median(), figures.worst());
    }
};

std::unique_ptr<DataGrid<BenchRow>> makeGrid(const std::vector<BenchRow>& rows, bool grouped)
{
    DataGridSpec<BenchRow> spec;
    spec.columns = benchColumns();
    spec.rows = rows;
    spec.onTap = [](const BenchRow&) {};
    spec.sortable = true;
    spec.emptyText = QStringLiteral("لا نتائج");
    spec.menu = [](const BenchRow&) { return QList<GridMenuEntry<BenchRow>> {}; };
    if (grouped)
        spec.groupBy = [](const BenchRow& r) { return r.group; };
    auto grid = std::make_unique<DataGrid<BenchRow>>(std::move(spec));
    grid->resize(1280, 720);
    return grid;
}

} // namespace

int main(int argc, char** argv)
{
    tavlo::tools::prepareBenchProcess();
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 20000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    const std::vector<BenchRow> rows = benchRows(count);

    Figures firstPaint { "build + first paint", {} };
    Figures sortText { "sort by a text column + paint", {} };
    Figures sortNumber { "sort by a numeric column + paint", {} };
    Figures turnSort { "turn the sort direction + paint", {} };
    Figures groupBuild { "grouped build + first paint", {} };
    Figures expandAll { "expand all groups + paint", {} };
    Figures groupSort { "sort a grouped, open grid + paint", {} };
    Figures scrollStep { "scroll step (jump + paint), per step", {} };
    Figures scrollWorst { "scroll step, worst of a run", {} };
    Figures wheelStep { "wheel step (view's own update)", {} };
    Figures wheelWorst { "wheel step, worst of a run", {} };

    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        auto grid = makeGrid(rows, false);
        showAndPaint(*grid);
        firstPaint.ms.push_back(msSince(t));

        t.restart();
        grid->sortBy(1);
        paintNow(*grid);
        sortText.ms.push_back(msSince(t));
        t.restart();
        grid->sortBy(5);
        paintNow(*grid);
        sortNumber.ms.push_back(msSince(t));
        t.restart();
        grid->sortBy(5);
        paintNow(*grid);
        turnSort.ms.push_back(msSince(t));

        QScrollBar* bar = grid->mainView()->verticalScrollBar();
        const int steps = 200;
        double total = 0;
        double worst = 0;
        for (int s = 1; s <= steps; ++s) {
            t.restart();
            bar->setValue(int(qint64(bar->maximum()) * s / steps));
            paintNow(*grid);
            const double ms = msSince(t);
            total += ms;
            worst = std::max(worst, ms);
        }
        scrollStep.ms.push_back(total / steps);
        scrollWorst.ms.push_back(worst);
        // A wheel notch (3 rows) at a time, painted by the view's own update: it moves what is
        // on screen and paints only the rows that came in.
        bar->setValue(0);
        QCoreApplication::processEvents();
        total = 0;
        worst = 0;
        // Too few rows to scroll: no wheel figures.
        for (int s = 1; s <= steps && bar->maximum() >= 6 * GridSize::row; ++s) {
            t.restart();
            // Back to the top at the end, so that every step moves (and paints).
            if (bar->value() + 3 * GridSize::row > bar->maximum())
                bar->setValue(0);
            const int before = counter.paints;
            bar->setValue(bar->value() + 3 * GridSize::row);
            while (counter.paints == before)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const double ms = msSince(t);
            total += ms;
            worst = std::max(worst, ms);
        }
        wheelStep.ms.push_back(total / steps);
        wheelWorst.ms.push_back(worst);
        grid.reset();

        t.restart();
        auto grouped = makeGrid(rows, true);
        showAndPaint(*grouped);
        groupBuild.ms.push_back(msSince(t));
        t.restart();
        grouped->toggleAllGroups();
        paintNow(*grouped);
        expandAll.ms.push_back(msSince(t));
        t.restart();
        grouped->sortBy(6);
        paintNow(*grouped);
        groupSort.ms.push_back(msSince(t));
        QApplication::processEvents();
    }

    std::printf("grid_bench: %d rows x 12 columns, %d runs, 1280 x 720\n", count, runs);
    for (const Figures* f : { &firstPaint, &sortText, &sortNumber, &turnSort, &groupBuild, &expandAll,
             &groupSort, &scrollStep, &scrollWorst, &wheelStep, &wheelWorst })
        f->print();
    return 0;
}
