// Times what the cashier sees of a Save in the running program on the sample data: from the Enter
// key on the sale editor's Save button until the sales list under it has painted, with the devices
// of a counter on pseudo-terminals read by threads of this program: the cash drawer on a serial
// port, the pole display, and the customer display in the display host's window on a second
// offscreen monitor. Five settings take turns, a new cash sale of one line each, round after round
// in a rotating order: no device, the drawer alone, the pole alone, the customer display alone and
// all three. Each sale is timed until
//   - the editor's close (its `finished`);
//   - the list's first paint (its viewport's paint event, and the next turn of the event loop
//     after it, by when the frame is done);
//   - the list's first paint that holds the new sale;
//   - the drawer's pulse and the pole's thank-you on their terminals;
// beside the longest turn of the UI thread's loop meanwhile, which tells a screen held by work on
// the UI thread from one waiting for a worker (the Save's commit waits for the disk's sync).
// The floors, in the same rounds: the Save with no device, and the same sale's rows inserted raw
// through SQLite in one transaction (WAL, synced) on a copy of the file, right after each Save,
// so that every setting has a floor taken in the same moments of a shared disk.
//
//   save_paint_bench [runs] [en|ar] [width x height]   (defaults: 15, en, 1920x1080)
//
// The first round warms every cache and is not counted. Runs offscreen.
#include "runner/customer_display_host.h"
#include "shot_steps.h"
#include "tavlo/app_main.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/invoice_head.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/devices/cash_drawer.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/pole_display.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/sample_data.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/doc_list/doc_list_model.h"
#include "tavlo/ui/doc_list/doc_list_page.h"
#include "tavlo/ui/invoice/invoice_page.h"
#include "tavlo/ui/invoice/totals_panel.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tools/support/bench_figures.h"
#include "tools/support/bench_pty.h"
#include "tools/support/bench_support.h"
#include "tools/support/event_spin.h"
#include "tools/support/wait_future.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace tavlo;

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

const QString itemCode = QStringLiteral("6281000000001");

// The devices on for one sale.
struct Setup {
    const char* name;
    bool drawer;
    bool pole;
    bool display;
};
constexpr std::array<Setup, 5> setups { {
    { "no device", false, false, false },
    { "cash drawer", true, false, false },
    { "pole display", false, true, false },
    { "customer display", false, false, true },
    { "drawer, pole and customer display", true, true, true },
} };

// The list's paints after the Enter: the first, and the first that holds the sale; each noted when
// its paint event came and at the next turn of the loop after it.
class ListPaints : public QObject {
public:
    ListPaints(DocListPage* list)
        : _list(list)
    {
        list->view()->viewport()->installEventFilter(this);
    }
    void arm(Clock::time_point from)
    {
        _from = from;
        _guid.clear();
        first = {};
        withSale = {};
    }
    void expect(const QString& guid) { _guid = guid; }

    struct Paint {
        std::optional<Clock::time_point> began;
        std::optional<Clock::time_point> done;
    };
    Paint first;
    Paint withSale;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !_from)
            return false;
        const Clock::time_point now = Clock::now();
        auto note = [this, now](Paint& paint) {
            if (paint.began)
                return;
            paint.began = now;
            QTimer::singleShot(0, this, [&paint] { paint.done = Clock::now(); });
        };
        note(first);
        if (!_guid.isEmpty() && holdsSale())
            note(withSale);
        return false;
    }

private:
    bool holdsSale() const
    {
        for (const DocListEntry& entry : _list->model()->entries()) {
            if (entry.doc && entry.doc->guid == _guid)
                return true;
        }
        return false;
    }

    QPointer<DocListPage> _list;
    std::optional<Clock::time_point> _from;
    QString _guid;
};

// The floor of the post: the sale's head and its line inserted in one transaction through a
// connection of its own, on a copy of the program's file, synced as the program syncs.
class RawPost {
public:
    explicit RawPost(const QString& file)
    {
        sqlite3_open(QFile::encodeName(file).constData(), &_db);
        sqlite3_exec(_db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(_db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(_db,
            "INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, HowBill, MatTotal, TaxTotal, PrzWithTax, "
            "Dis, Total, LTotal, Wid) VALUES (?, 22, ?, ?, 1, 6500, 0, 0, 0, 6500, 6500, 1)",
            -1, &_head, nullptr);
        sqlite3_prepare_v2(_db,
            "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Ord, Vdate, Quant, Price, Price1, Mode, "
            "WID) VALUES (?, ?, 22, ?, 0, ?, 1, 6500, 5200, -1, 1)",
            -1, &_move, nullptr);
    }
    ~RawPost()
    {
        sqlite3_finalize(_head);
        sqlite3_finalize(_move);
        sqlite3_close(_db);
    }
    RawPost(const RawPost&) = delete;
    RawPost& operator=(const RawPost&) = delete;
    bool ok() const { return _head && _move; }

    // One post, in milliseconds.
    double post(qint64 mid)
    {
        const QByteArray guid = db::newGuid().toUtf8();
        const QByteArray line = db::newGuid().toUtf8();
        const qint64 date = QDateTime::currentSecsSinceEpoch();
        const Clock::time_point start = Clock::now();
        sqlite3_exec(_db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_text(_move, 1, line.constData(), int(line.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(_move, 2, guid.constData(), int(guid.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(_move, 3, mid);
        sqlite3_bind_int64(_move, 4, date);
        sqlite3_step(_move);
        sqlite3_reset(_move);
        sqlite3_bind_text(_head, 1, guid.constData(), int(guid.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(_head, 2, ++_number);
        sqlite3_bind_int64(_head, 3, date);
        sqlite3_step(_head);
        sqlite3_reset(_head);
        sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
        return msBetween(start, Clock::now());
    }

private:
    sqlite3* _db = nullptr;
    sqlite3_stmt* _head = nullptr;
    sqlite3_stmt* _move = nullptr;
    qint64 _number = 900000;
};

void printFigures(const char* what, const tools::Figures& f)
{
    if (f.empty()) {
        std::printf("  %-58s no runs\n", what);
        return;
    }
    std::printf("  %-58s %8.2f / %8.2f / %8.2f ms\n", what, f.median(), f.percentile(90), f.worst());
}

template <typename W> W* shownOf(QWidget& window)
{
    for (W* w : window.findChildren<W*>()) {
        if (w->isVisible())
            return w;
    }
    return nullptr;
}

bool fail(const char* why)
{
    std::fprintf(stderr, "save_paint_bench: %s\n", why);
    return false;
}

// Runs the event loop as `tools::spinUntil` does until `done` or `limitMs` passed, and notes in
// `longest` the longest stretch between two returns of the loop: the UI thread's longest turn.
bool spinNotingTurns(const std::function<bool()>& done, int limitMs, double& longest)
{
    QTimer wake;
    wake.setInterval(1);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start();
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(limitMs);
    Clock::time_point last = Clock::now();
    longest = 0;
    while (!done() && Clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, msBetween(last, now));
        last = now;
    }
    return done();
}

struct Timed {
    tools::Figures longestTurn;
    tools::Figures floor;
    tools::Figures closed;
    tools::Figures listPaint;
    tools::Figures listDone;
    tools::Figures withSale;
    tools::Figures pulse;
    tools::Figures thanks;
};

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QString lang = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("en");
    QSize size(1920, 1080);
    if (argc > 3) {
        const QStringList wh = QString::fromLatin1(argv[3]).split(QLatin1Char('x'));
        if (wh.size() == 2)
            size = QSize(wh[0].toInt(), wh[1].toInt());
    }
    QTemporaryDir home;
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    for (const char* var : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        qputenv(var, QDir(home.path()).filePath(QString::fromLatin1(var).toLower()).toUtf8());
    // The main window fills the first monitor; the customer display opens on the second.
    if (!tools::useTwoOffscreenMonitors(home, size))
        return 2;
    std::unique_ptr<QApplication> app(createApplication(argc, argv));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    tools::BenchPty drawerPty;
    tools::BenchPty polePty;
    if (!drawerPty.opened() || !polePty.opened())
        return fail("no pseudo-terminals"), 2;
    QTemporaryDir support;
    const QJsonObject values {
        { Settings::localeKey(), lang },
        { Settings::shopNameKey(), QStringLiteral("Corner Grocery") },
        { Settings::drawerModeKey(), QStringLiteral("none") },
        { Settings::drawerPortKey(), drawerPty.path },
        { Settings::poleEnabledKey(), false },
        { Settings::polePortKey(), polePty.path },
        { Settings::custDispEnabledKey(), false },
        { Settings::invoiceTilesKey(), false },
    };
    if (!tools::writeBenchPrefs(support.path(), values))
        return 2;
    db::AppDirs::setSupportDir(support.path());

    tools::PtyListener drawer(drawerPty);
    tools::PtyListener pole(polePty);
    auto [appEnd, runnerEnd] = MessageChannel::pair(runner::CustomerDisplayHost::channelName());
    runner::CustomerDisplayHost displayHost(
        runnerEnd, [](const AppHost& display) { return appMain(display) == 0; });
    QMainWindow window;
    window.setGeometry(QRect(QPoint(0, 0), size));
    AppHost host;
    host.window = &window;
    host.displayChannel = appEnd;
    if (appMain(host) != 0)
        return 1;
    window.show();
    window.activateWindow();
    if (!shots::waitShown(QStringLiteral("dashboardPage"), 120000))
        return fail("no home"), 1;
    AppScope& scope = AppScope::of(shots::findShown(QStringLiteral("dashboardPage")));
    db::AppDatabase& database = scope.db();
    Settings& settings = scope.settings();
    tools::wait(SampleData::load(database, settings));
    // Stock for every sale of the run: none asks about it.
    const std::optional<db::ItemView> item = tools::wait(database.catalogue().itemByCode(itemCode));
    if (!item)
        return fail("the sample item is missing"), 1;
    {
        db::InvoiceHead head(db::newGuid(), QDateTime::currentDateTime(),
            tools::wait(database.posting().nextInvoiceNumber(20)), 20);
        head.howBill = 1;
        head.total = head.matTotal = 1e6 * 5200;
        db::MatMovesCompanion line;
        line.mid = item->mat.mid;
        line.quant = 1e6;
        line.price = 5200;
        line.mode = 1;
        tools::wait(database.posting().saveInvoice(head, { line }));
    }
    const QString copy = QDir(support.path()).filePath(QStringLiteral("floor.sqlite"));
    tools::wait(database.backupTo(copy));
    RawPost raw(copy);
    if (!raw.ok())
        return fail("the raw floor's statements did not prepare"), 1;

    if (!shots::click(QStringLiteral("dash.tile.sale"))
        || !shots::waitShown(QStringLiteral("docListAdd"), 120000))
        return fail("the sales list did not open"), 1;
    auto* list = shownOf<DocListPage>(window);
    if (!list)
        return fail("no sales list"), 1;
    ListPaints paints(list);
    const QByteArray pulse = CashDrawer::pulse(0);

    std::array<Timed, setups.size()> timed;
    tools::Figures rawPosts;
    int rotation = 0;
    for (int round = 0; round <= runs; ++round) {
        for (size_t k = 0; k < setups.size(); ++k) {
            const Setup& setup = setups[(k + size_t(rotation)) % setups.size()];
            Timed& into = timed[(k + size_t(rotation)) % setups.size()];
            settings.setDrawerMode(setup.drawer ? QStringLiteral("serial") : QStringLiteral("none"));
            settings.setPoleEnabled(setup.pole);
            settings.setCustDispEnabled(setup.display);
            if (!setup.display && CustDisplay::instance().isOpen())
                tools::wait(CustDisplay::instance().hide());

            if (!shots::click(QStringLiteral("docListAdd"))
                || !shots::waitShown(QStringLiteral("invoiceCode"), 60000))
                return fail("no new sale"), 1;
            QPointer<InvoicePage> page = shownOf<InvoicePage>(window);
            if (!page || !shots::waitUntil([&] { return page && !page->state().loading; }, 60000))
                return fail("the sale did not load"), 1;
            QLineEdit* code = page->codeField();
            code->setFocus();
            QTest::keyClicks(code, itemCode);
            QTest::keyClick(code, Qt::Key_Return);
            if (!shots::waitUntil([&] { return page && page->state().lines.size() == 1; }, 60000))
                return fail("the line did not come"), 1;
            if (setup.display && !shots::waitUntil([] { return CustDisplay::instance().isOpen(); }, 60000))
                return fail("the customer display did not open"), 1;
            shots::settle(250);
            QPushButton* save = page->totalsPanel()->saveButton();
            window.activateWindow();
            save->setFocus(Qt::TabFocusReason);
            if (!shots::waitUntil([&] { return save->hasFocus(); }, 10000))
                return fail("Save does not take the focus"), 1;

            const qsizetype drawerFrom = drawer.size();
            const qsizetype poleFrom = pole.size();
            QString guid;
            std::optional<Clock::time_point> closed;
            QObject::connect(page, &InvoicePage::finished, page, [&guid, &closed, page](bool saved) {
                closed = Clock::now();
                if (saved && page->state().head)
                    guid = page->state().head->guid;
            });
            const Clock::time_point pressed = Clock::now();
            paints.arm(pressed);
            QTest::keyClick(window.windowHandle(), Qt::Key_Return);
            std::optional<Clock::time_point> pulsed;
            std::optional<Clock::time_point> thanked;
            double longestTurn = 0;
            const bool done = spinNotingTurns(
                [&] {
                    if (!guid.isEmpty())
                        paints.expect(guid);
                    if (setup.drawer && !pulsed)
                        pulsed = drawer.cameAt(pulse, drawerFrom);
                    if (setup.pole && !thanked && pole.since(poleFrom).contains("THANK YOU"))
                        thanked = Clock::now();
                    return paints.first.done && paints.withSale.done && (!setup.drawer || pulsed)
                        && (!setup.pole || thanked);
                },
                60000, longestTurn);
            if (!done) {
                std::fprintf(stderr, "save_paint_bench: round %d, %s: %s\n", round, setup.name,
                    !paints.first.done            ? "the list never painted"
                        : !paints.withSale.done   ? "the list never showed the sale"
                        : !pulsed && setup.drawer ? "no drawer pulse"
                                                  : "no thank-you on the pole");
                return 1;
            }
            if (round > 0) {
                const double floor = raw.post(item->mat.mid);
                into.floor.add(floor);
                rawPosts.add(floor);
                into.longestTurn.add(longestTurn);
                into.closed.add(msBetween(pressed, *closed));
                into.listPaint.add(msBetween(pressed, *paints.first.began));
                into.listDone.add(msBetween(pressed, *paints.first.done));
                into.withSale.add(msBetween(pressed, *paints.withSale.done));
                if (pulsed)
                    into.pulse.add(msBetween(pressed, *pulsed));
                if (thanked)
                    into.thanks.add(msBetween(pressed, *thanked));
            }
            shots::settle(300);
        }
        ++rotation;
    }

    std::printf("save_paint_bench: %d rounds, %s at %dx%d (median / 90th / worst)\n", runs, qPrintable(lang),
        size.width(), size.height());
    for (size_t k = 0; k < setups.size(); ++k) {
        const Timed& t = timed[k];
        std::printf(" %s\n", setups[k].name);
        printFigures("Enter on Save -> the editor closes", t.closed);
        printFigures("Enter on Save -> the list's paint begins", t.listPaint);
        printFigures("Enter on Save -> the list painted", t.listDone);
        printFigures("Enter on Save -> the list painted with the sale", t.withSale);
        if (setups[k].drawer)
            printFigures("Enter on Save -> the drawer's pulse on its terminal", t.pulse);
        if (setups[k].pole)
            printFigures("Enter on Save -> the pole's thank-you on its terminal", t.thanks);
        printFigures("the UI thread's longest turn meanwhile", t.longestTurn);
        printFigures("floor: the sale's rows posted raw right after", t.floor);
    }
    std::printf(" floor\n");
    printFigures("the sale's rows posted raw (one transaction, synced), every Save", rawPosts);
    window.close();
    return 0;
}
