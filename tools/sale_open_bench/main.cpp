// Times the opening of the sale screens as a cashier meets it: the sale editor on the generated
// year (report_gen's file, copied) and the touch sale screen on a shop of many items, each pushed
// on a 1920 x 1080 window's navigator with the catalogue already loaded, as the shell has it by
// the time a sale is opened. For each open: the time until the page's first paint, until the
// sale is ready (its code field, or the touch screen's tiles, painted with the data in), and the
// longest the UI thread went without handling events from the push until the screen is quiet (a
// 2 ms tick counts the gaps; the count of gaps over a frame beside it). Each run opens the
// database anew and times the first and the second open; the floor, in turns with them, is a
// bare page with one label pushed on the same navigator, timed the same way.
//
//   sale_open_bench [file] [runs] [items] [--only editor|touch] [--en]
//   (defaults: report_gen.sqlite in the temporary folder, 7 runs, 100000 items)
//
// Run report_gen first to make the file. Runs offscreen.
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/ui/invoice/invoice_page.h"
#include "tavlo/ui/tiles/item_tile_panel.h"
#include "tavlo/ui/touch/touch_sale_page.h"
#include "tools/support/bench_figures.h"
#include "tools/support/bench_screen.h"
#include "tools/support/bench_support.h"
#include "tools/support/shop_items.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <vector>

using namespace tavlo;
using namespace tavlo::db;

namespace {

using tavlo::tools::BenchScreen;
using tavlo::tools::GoesFirst;
using tavlo::tools::msSince;
using tavlo::tools::printRow;
using tavlo::tools::UiGapMeter;
using tavlo::tools::wait;

// Notes when a widget inside the watched page, or the named one, was first painted.
class PaintWatch : public QObject {
public:
    QPointer<QWidget> page;
    QString readyName;
    std::function<bool()> readyWhen;
    QElapsedTimer* clock = nullptr;
    double firstPaint = -1;
    double readyPaint = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && page && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget == page || page->isAncestorOf(widget)) {
                if (firstPaint < 0)
                    firstPaint = msSince(*clock);
                if (readyPaint < 0 && (readyName.isEmpty() || widget->objectName() == readyName)
                    && (!readyWhen || readyWhen()))
                    readyPaint = msSince(*clock);
            }
        }
        return false;
    }
};

struct OpenFigures {
    std::vector<double> firstPaint, ready, longestGap, longestEnd, overFrame;

    void add(const PaintWatch& watch, double gap, double gapEnd, int over)
    {
        longestEnd.push_back(gapEnd);
        firstPaint.push_back(watch.firstPaint);
        ready.push_back(watch.readyPaint);
        longestGap.push_back(gap);
        overFrame.push_back(over);
    }
    void print(const char* what) const
    {
        std::printf("%s\n", what);
        printRow("first paint", firstPaint);
        printRow("ready and painted", ready);
        printRow("longest UI-thread gap", longestGap);
        printRow("  it ended, after the push", longestEnd);
        std::vector<double> over = overFrame;
        std::sort(over.begin(), over.end());
        if (!over.empty())
            std::printf("  %-52s median %8.0f      worst %8.0f\n", "gaps over 16 ms", over[over.size() / 2],
                over.back());
    }
};

// Pushes the page `make` gives on the navigator and times it until `ready` has painted, then
// keeps the loop running until the screen has been quiet for `quietMs`; pops it after.
void timeOpen(Navigator& nav, const std::function<QWidget*()>& make, const QString& readyName,
    const std::function<bool(QWidget*)>& ready, OpenFigures& into)
{
    constexpr double quietMs = 150;
    constexpr double limitMs = 20000;
    PaintWatch watch;
    QElapsedTimer clock;
    watch.clock = &clock;
    watch.readyName = readyName;
    qApp->installEventFilter(&watch);
    UiGapMeter meter;
    // The push is made from the event loop, as a tap would make it.
    QWidget* page = nullptr;
    double startedBefore = 0;
    QElapsedTimer sinceMeter;
    QTimer::singleShot(0, &nav, [&] {
        startedBefore = msSince(sinceMeter);
        clock.start();
        page = make();
        watch.page = page;
        watch.readyWhen = [&] { return ready(page); };
        nav.push(page);
    });
    meter.start();
    sinceMeter.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    while (!page || watch.readyPaint < 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (clock.isValid() && msSince(clock) > limitMs) {
            std::fprintf(stderr, "sale_open_bench: the page was not ready within %.0f s\n", limitMs / 1000);
            std::exit(1);
        }
    }
    // Whatever the open left for later runs on the UI thread too.
    QElapsedTimer quiet;
    quiet.start();
    while (msSince(quiet) < quietMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const int over = meter.over();
    const double gap = meter.stop();
    qApp->removeEventFilter(&watch);
    // The meter started before the push's turn: its clock is a little ahead of the page's.
    into.add(watch, gap, meter.longestEndedAt() - startedBefore, over);
    nav.pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QWidget* barePage(QWidget* parent)
{
    auto* bare = new QWidget(parent);
    bare->setObjectName(QStringLiteral("barePage"));
    auto* column = new QVBoxLayout(bare);
    auto* label = new QLabel(QStringLiteral("بقالة الحي"), bare);
    label->setObjectName(QStringLiteral("bareLabel"));
    column->addWidget(label);
    return bare;
}

// The first and second open of a screen on each fresh database, in turns with the bare page.
void timeScreen(const char* what, int runs, const std::function<std::unique_ptr<AppDatabase>()>& openDb,
    Settings& settings, const std::function<QWidget*(Navigator*)>& make, const QString& readyName,
    const std::function<bool(QWidget*)>& ready)
{
    OpenFigures first, second, bare;
    for (int run = 0; run < runs; ++run) {
        std::unique_ptr<AppDatabase> db = openDb();
        BenchScreen screen(*db, settings, QSize(1920, 1080));
        const auto program = [&] {
            timeOpen(
                *screen.nav, [&] { return make(screen.nav); }, readyName, ready, first);
            timeOpen(
                *screen.nav, [&] { return make(screen.nav); }, readyName, ready, second);
        };
        const auto floor = [&] {
            timeOpen(
                *screen.nav, [&] { return barePage(screen.nav); }, QStringLiteral("bareLabel"),
                [](QWidget*) { return true; }, bare);
        };
        if (run % 2 == 0) {
            program();
            floor();
        } else {
            floor();
            program();
        }
        wait(db->close());
    }
    std::printf("\n%s, %d runs (each on the database opened anew, its catalogue loaded):\n", what, runs);
    first.print("first open");
    second.print("second open");
    bare.print("floor: a bare page with one label");
}

} // namespace

int main(int argc, char** argv)
{
    tools::prepareBenchProcess();
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QString only;
    bool english = false;
    for (int i = 0; i < args.size();) {
        if (args[i] == QStringLiteral("--only") && i + 1 < args.size()) {
            only = args[i + 1];
            args.remove(i, 2);
        } else if (args[i] == QStringLiteral("--en")) {
            english = true;
            args.removeAt(i);
        } else {
            ++i;
        }
    }
    const QString year
        = !args.isEmpty() ? args[0] : QDir::temp().filePath(QStringLiteral("report_gen.sqlite"));
    const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : 7;
    const int items = args.size() > 2 ? std::max(1, args[2].toInt()) : 100000;

    tools::BenchSupport support;
    if (!support.isValid()) {
        std::fprintf(stderr, "sale_open_bench: no temporary folder\n");
        return 1;
    }
    support.dressScreens(app);
    if (english)
        support.settings().setLocale(QStringLiteral("en"));
    QApplication::setLayoutDirection(english ? Qt::LeftToRight : Qt::RightToLeft);

    const auto opened = [](const QString& file) {
        return [file] {
            auto db = std::make_unique<AppDatabase>(file);
            wait(probeOpen(*db));
            wait(db->catalogue().catalog());
            return db;
        };
    };

    if (only.isEmpty() || only == QStringLiteral("editor")) {
        if (!QFile::exists(year)) {
            std::fprintf(stderr, "sale_open_bench: %s is missing; run report_gen first\n", qPrintable(year));
            return 2;
        }
        const QString copy = support.filePath(QStringLiteral("year.sqlite"));
        if (!QFile::copy(year, copy)) {
            std::fprintf(stderr, "sale_open_bench: %s could not be copied\n", qPrintable(year));
            return 1;
        }
        timeScreen(
            "the sale editor on the year at 1920 x 1080", runs, opened(copy), support.settings(),
            [](Navigator* nav) { return new InvoicePage(22, std::nullopt, std::nullopt, nav); },
            QStringLiteral("invoiceCode"),
            [](QWidget* page) { return !static_cast<InvoicePage*>(page)->state().loading; });
        QFile::remove(copy);
    }
    if (only.isEmpty() || only == QStringLiteral("touch")) {
        const QString shop = support.filePath(QStringLiteral("shop.sqlite"));
        {
            AppDatabase db(shop);
            tools::ShopItems fill;
            fill.count = items;
            fill.balance = [](int i) { return double(i % 13); };
            fill.group = [](int i) { return i % 3 == 0 ? SqlValue() : SqlValue(qint64(i % 40)); };
            fill.price1 = 1.5;
            tools::fillItems(db, fill);
            wait(db.close());
        }
        timeScreen(
            qPrintable(QStringLiteral("the touch sale screen on %1 items at 1920 x 1080").arg(items)), runs,
            opened(shop), support.settings(), [](Navigator* nav) { return new TouchSalePage(nav); },
            QString(),
            [](QWidget* page) {
                ItemTilePanel* tiles = static_cast<TouchSalePage*>(page)->tilePanel();
                return tiles && tiles->hasAnswer() && tiles->shownCount() > 0;
            });
    }
    return 0;
}
