#include "tools/perf_bench/sheet_rows.h"

#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/item_view.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/ui/controls/app_item_source.h"
#include "tavlo/ui/controls/pickers.h"
#include "tavlo/ui/controls/search_sheet.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tools/support/thread_clock.h"
#include "tools/support/wait_future.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace tavlo::tools {

namespace {

struct SheetFigures {
    double median = 0;
    double worst = 0;
};

SheetFigures sheetFiguresOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? SheetFigures() : SheetFigures { values[values.size() / 2], values.back() };
}

// A line of perf_bench's table.
void printSheetRow(const char* work, SheetFigures program, std::optional<SheetFigures> floor)
{
    if (floor) {
        std::printf("| %-52s | %9.2f | %9.2f | %9.2f | %6.1fx |\n", work, program.median, program.worst,
            floor->median, floor->median > 0 ? program.median / floor->median : 0.0);
    } else {
        std::printf("| %-52s | %9.2f | %9.2f | %9s | %7s |\n", work, program.median, program.worst, "", "");
    }
    std::fflush(stdout);
}

// What a person types, each timed from the text set to its rows painted: an English word letter by
// letter, an Arabic one, a code. On the timing file every one of them matches all 100,000 items.
const QStringList& typedKeys()
{
    static const QStringList keys = { QStringLiteral("i"), QStringLiteral("it"), QStringLiteral("ite"),
        QStringLiteral("item"), QStringLiteral("ص"), QStringLiteral("صن"), QStringLiteral("62") };
    return keys;
}

void spinSheetUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void applySheetCache(db::AppDatabase& db, int cacheKiB)
{
    if (cacheKiB > 0) {
        wait(db.run([cacheKiB](db::DbContext& c) {
            c.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKiB));
        }));
    }
}

// The item sheet on screen as the editor's search opens it, with its answers counted (every
// answer, an empty one included, resets the model once).
class ShownSheet {
public:
    ShownSheet(QWidget* window, const L* l, UiHost& host, ItemSource& source)
    {
        _picked = pickItem({ window, l, &host }, source, QStringLiteral("SAR"));
        _sheet = window->findChild<SearchSheet*>();
        if (!_sheet) {
            std::fprintf(stderr, "the item sheet did not open\n");
            std::exit(1);
        }
        QObject::connect(
            _sheet->body()->model(), &QAbstractItemModel::modelReset, _sheet, [this] { ++_answers; });
        awaitAnswer(0);
    }
    ~ShownSheet()
    {
        if (_sheet)
            _sheet->reject();
        spinSheetUntil([this] { return _picked.isFinished(); });
        // The closed sheet is deleted later, which no event loop of this program gets to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete _sheet.data();
    }
    ShownSheet(const ShownSheet&) = delete;
    ShownSheet& operator=(const ShownSheet&) = delete;

    // As typed into its input: runs until the answer is painted.
    void type(const QString& text)
    {
        const int before = _answers;
        _sheet->setSearchText(text);
        awaitAnswer(before);
    }

private:
    // Runs until the answer after `before` is on screen: the sheet painted with a row of it made
    // (a view may lay its rows out on a later turn of the event loop and paint none before), or
    // with "Nothing found".
    void awaitAnswer(int before)
    {
        const int made = _sheet->body()->model()->rowsMade();
        spinSheetUntil([&] { return _answers > before; });
        while (true) {
            _sheet->grab();
            if (_sheet->showsNothingFound() || _sheet->body()->model()->rowsMade() > made)
                return;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }

    QFuture<std::optional<ItemEntry>> _picked;
    QPointer<SearchSheet> _sheet;
    int _answers = 0;
};

struct Timed {
    double wallMs = 0;
    double threadMs = 0;
};

Timed timed(const std::function<void()>& work)
{
    const double cpu = threadMs();
    QElapsedTimer t;
    t.start();
    work();
    return { double(t.nsecsElapsed()) / 1e6, threadMs() - cpu };
}

// The resident size (VmRSS) or its peak since the last reset (VmHWM), in KiB.
long statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// From here on the peak resident size counts from the size now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
        std::fprintf(stderr, "cannot reset the peak resident size\n");
        std::exit(1);
    }
}

struct ChildFigures {
    double firstOpenMs = 0;
    double peakMiB = 0;
    double catalogueMiB = 0;
};

ChildFigures sheetChildRun(const QString& work, const QString& file, int cacheKiB)
{
    QStringList args = { QStringLiteral("--sheet-child"), work, file };
    if (cacheKiB > 0)
        args << QStringLiteral("--cache") << QString::number(cacheKiB);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    child.waitForFinished(-1);
    const QStringList out
        = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || out.size() != 3) {
        std::fprintf(stderr, "sheet child %s failed\n", qPrintable(work));
        std::exit(1);
    }
    return { out[0].toDouble(), out[1].toDouble(), out[2].toDouble() };
}

} // namespace

void sheetRows(const QString& file, int runs, int cacheKiB)
{
    db::AppDatabase db(file);
    applySheetCache(db, cacheKiB);
    const db::ItemList list = wait(db.catalogue().catalog());
    AppItemSource source(&db);
    WidgetUiHost host;
    LEn en;
    QWidget window;
    window.resize(1024, 768);
    window.show();
    window.grab();

    std::vector<double> openMs, openCpu, openFloor, keyMs, keyCpu, keyFloor;
    for (int r = 0; r < runs; ++r) {
        // Program and floor take turns at going first.
        const bool floorFirst = r % 2 == 1;
        std::optional<ShownSheet> sheet;
        const auto openProgram = [&] {
            const Timed t = timed([&] { sheet.emplace(&window, &en, host, source); });
            openMs.push_back(t.wallMs);
            openCpu.push_back(t.threadMs);
        };
        const auto openBare = [&] {
            openFloor.push_back(timed([&] { db.catalogue().filterItemRows(list, QString(), 0); }).wallMs);
        };
        if (floorFirst)
            openBare();
        openProgram();
        if (!floorFirst)
            openBare();

        QString previous;
        for (const QString& needle : typedKeys()) {
            // Both start from the same last search: a needle that extends it looks among its
            // matches only, on both sides.
            const auto keyProgram = [&] {
                db.catalogue().filterItemRows(list, previous, 0);
                const Timed t = timed([&] { sheet->type(needle); });
                keyMs.push_back(t.wallMs);
                keyCpu.push_back(t.threadMs);
            };
            const auto keyBare = [&] {
                db.catalogue().filterItemRows(list, previous, 0);
                keyFloor.push_back(timed([&] { db.catalogue().filterItemRows(list, needle, 0); }).wallMs);
            };
            if (floorFirst)
                keyBare();
            keyProgram();
            if (!floorFirst)
                keyBare();
            previous = needle;
        }
        sheet.reset();
    }
    const SheetFigures floorOpen = sheetFiguresOf(openFloor);
    const SheetFigures floorKey = sheetFiguresOf(keyFloor);
    printSheetRow(
        "item search sheet open, 100,000 items (to rows painted)", sheetFiguresOf(openMs), floorOpen);
    printSheetRow("  its UI thread's processor time", sheetFiguresOf(openCpu), floorOpen);
    printSheetRow("item search sheet, a keystroke (to rows painted)", sheetFiguresOf(keyMs), floorKey);
    printSheetRow("  its UI thread's processor time", sheetFiguresOf(keyCpu), floorKey);
    wait(db.close());

    // Fresh processes, the program's and the floor's in turns.
    std::vector<double> firstOpen, firstFloor, peak, peakFloor, catalogue;
    for (int r = 0; r < runs; ++r) {
        for (int side = 0; side < 2; ++side) {
            const bool floor = (side == 0) == (r % 2 == 1);
            const ChildFigures f
                = sheetChildRun(floor ? QStringLiteral("floor") : QStringLiteral("sheet"), file, cacheKiB);
            (floor ? firstFloor : firstOpen).push_back(f.firstOpenMs);
            (floor ? peakFloor : peak).push_back(f.peakMiB);
            catalogue.push_back(f.catalogueMiB);
        }
    }
    printSheetRow("item search sheet's first open, fresh process", sheetFiguresOf(firstOpen),
        sheetFiguresOf(firstFloor));
    printSheetRow(
        "item search sheet, peak over the catalogue's, MiB", sheetFiguresOf(peak), sheetFiguresOf(peakFloor));
    printSheetRow("  the kept catalogue's own resident size, MiB", sheetFiguresOf(catalogue), std::nullopt);
}

int sheetChild(const QString& work, const QString& file, int cacheKiB)
{
    const bool floor = work == QLatin1String("floor");
    if (!floor && work != QLatin1String("sheet")) {
        std::fprintf(stderr, "unknown sheet child work %s\n", qPrintable(work));
        return 2;
    }
    db::AppDatabase db(file);
    applySheetCache(db, cacheKiB);
    wait(db.run([](db::DbContext& c) { return c.scalar(QStringLiteral("SELECT 1")).toInt(); }));
    const long beforeCatalogue = statusKiB("VmRSS:");
    const db::ItemList list = wait(db.catalogue().catalog());
    // The code index is part of the catalogue's own memory: it is made before the count starts.
    wait(db.catalogue().itemsByCode(QStringLiteral("0")));
    const long withCatalogue = statusKiB("VmRSS:");
    AppItemSource source(&db);
    WidgetUiHost host;
    LEn en;
    QWidget window;
    window.resize(1024, 768);
    window.show();
    window.grab();
    QCoreApplication::processEvents();

    const long base = statusKiB("VmRSS:");
    resetPeak();
    double openMs = 0;
    if (floor) {
        std::vector<int> rows;
        openMs = timed([&] { rows = db.catalogue().filterItemRows(list, QString(), 0); }).wallMs;
        for (const QString& needle : typedKeys())
            rows = db.catalogue().filterItemRows(list, needle, 0);
    } else {
        std::optional<ShownSheet> sheet;
        openMs = timed([&] { sheet.emplace(&window, &en, host, source); }).wallMs;
        for (const QString& needle : typedKeys())
            sheet->type(needle);
    }
    const long peak = statusKiB("VmHWM:");
    std::printf("%.3f %.3f %.3f\n", openMs, double(peak - base) / 1024.0,
        double(withCatalogue - beforeCatalogue) / 1024.0);
    wait(db.close());
    return 0;
}

} // namespace tavlo::tools
