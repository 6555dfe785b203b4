// Times the shop day's device path in the running program on the generated year (report_gen's
// 100,000 invoices), with the scale, the pole display and the cash drawer on pseudo-terminals read
// by threads of this program that note when each byte came:
//   - a weighed item's line: from the scale's first stable frame (ACLAS, protocol 4) while the
//     weight dialog is open until the line is in the sale's cart (the dialog takes a stable weight
//     once it has held for half a second: that hold is part of the figure);
//   - Save of the cash sale: from the tap on Save (the stock question, which the year asks, answered
//     at once) until the pole display's thank-you frame and
//     until the drawer's pulse have come on their terminals.
// Beside them the floor, measured in the same run: the same bytes written straight to a terminal
// until they are read on its other side.
//
//   shop_day_bench [file] [runs]   (defaults: report_gen.sqlite in the temporary folder, 20)
//
// The year is copied into a fresh support folder first; run report_gen to make it. Runs offscreen.
#include "shot_steps.h"
#include "tavlo/app_main.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/devices/cash_drawer.h"
#include "tavlo/devices/pole_display.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"
#include "tools/support/bench_pty.h"
#include "tools/support/bench_support.h"
#include "tools/support/timing_rows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace tavlo;

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// One ACLAS frame: 01 02, status, sign, six weight bytes, the unit, the XOR check, 03 04.
QByteArray aclasFrame(char status, const QByteArray& weight)
{
    QByteArray frame("\x01\x02", 2);
    frame += status;
    frame += '+';
    frame += weight.left(6).rightJustified(6, '0');
    frame += "kg";
    uchar check = 0;
    for (const char c : frame)
        check ^= uchar(c);
    frame += char(check);
    frame += QByteArray("\x03\x04", 2);
    return frame;
}

// The scale: a frame every 50 ms, the unstable zero until told the weight; notes its first
// stable frame of each weighing.
class Scale {
public:
    explicit Scale(const tools::BenchPty& pty)
        : _thread([this, fd = pty.master](std::stop_token stop) {
            while (!stop.stop_requested()) {
                QByteArray frame;
                {
                    const std::lock_guard lock(_mutex);
                    frame = _weight.isEmpty() ? aclasFrame('U', "00.000") : aclasFrame('S', _weight);
                    if (!_weight.isEmpty() && !_firstStable)
                        _firstStable = Clock::now();
                }
                if (::write(fd, frame.constData(), size_t(frame.size())) < 0) {
                    // A full terminal: the reader is slow; the next frame tries again.
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        })
    {
    }
    void place(const QByteArray& weight)
    {
        const std::lock_guard lock(_mutex);
        _weight = weight;
        _firstStable.reset();
    }
    std::optional<Clock::time_point> firstStable() const
    {
        const std::lock_guard lock(_mutex);
        return _firstStable;
    }

private:
    mutable std::mutex _mutex;
    QByteArray _weight;
    std::optional<Clock::time_point> _firstStable;
    std::jthread _thread;
};

bool waitFor(const std::function<bool()>& done, int ms = 60000)
{
    return shots::waitUntil(done, ms);
}

int lineCount()
{
    QWidget* lines = shots::findShown(QStringLiteral("invoiceLines"));
    if (!lines)
        return 0;
    int n = 0;
    for (QWidget* w : lines->findChildren<QWidget*>(QStringLiteral("lineCardFace")))
        n += w->isVisible() ? 1 : 0;
    return n;
}

void typeCode(const QString& code)
{
    auto* field = qobject_cast<QLineEdit*>(shots::findShown(QStringLiteral("invoiceCode")));
    if (!field)
        field = shots::findShown(QStringLiteral("invoiceCode"))->findChild<QLineEdit*>();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, code);
    QTest::keyClick(field, Qt::Key_Return);
}

// The floor: `bytes` written to the terminal's own side until read on the device's.
double rawFloor(const tools::BenchPty& pty, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(pty.path).constData(), O_RDWR | O_NOCTTY);
    const Clock::time_point start = Clock::now();
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size()) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    const QByteArray got = pty.receive(int(bytes.size()));
    const double ms = msBetween(start, Clock::now());
    ::close(fd);
    return got == bytes ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    for (const char* var : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        qputenv(var, QDir(home.path()).filePath(QString::fromLatin1(var).toLower()).toUtf8());
    std::unique_ptr<QApplication> app(createApplication(argc, argv));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = QApplication::arguments();
    const QString year
        = args.size() > 1 ? args[1] : QDir::temp().filePath(QStringLiteral("report_gen.sqlite"));
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 20;
    if (!QFile::exists(year)) {
        std::fprintf(stderr, "shop_day_bench: %s is missing; run report_gen first\n", qPrintable(year));
        return 2;
    }
    QTemporaryDir support;
    const QString file = QDir(support.path()).filePath(QStringLiteral("tavlo.sqlite"));
    if (!QFile::copy(year, file)) {
        std::fprintf(stderr, "shop_day_bench: cannot copy %s\n", qPrintable(year));
        return 2;
    }
    // The year's second item is sold by weight, and every item is in stock.
    // The two items with the most stock, so that no sale of the run asks about stock.
    QString weighedCode;
    QString plainCode;
    {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        sqlite3_stmt* top = nullptr;
        sqlite3_prepare_v2(db,
            "SELECT m.Code FROM tblMatMoves s JOIN tblMats m ON m.MID = s.MID WHERE s.IsDelete = 0 "
            "GROUP BY s.MID ORDER BY SUM(s.Quant * s.Mode) DESC LIMIT 2",
            -1, &top, nullptr);
        for (QString* code : { &weighedCode, &plainCode }) {
            if (sqlite3_step(top) == SQLITE_ROW)
                *code = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(top, 0)));
        }
        sqlite3_finalize(top);
        if (weighedCode.isEmpty() || plainCode.isEmpty()) {
            std::fprintf(stderr, "shop_day_bench: the year has no stock\n");
            return 2;
        }
        char* error = nullptr;
        const QByteArray sql
            = QStringLiteral("UPDATE tblMats SET ScaleItem = 1 WHERE Code = '%1'").arg(weighedCode).toUtf8();
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "shop_day_bench: %s\n", error);
            return 2;
        }
        sqlite3_close(db);
    }

    tools::BenchPty drawerPty;
    tools::BenchPty polePty;
    tools::BenchPty scalePty;
    if (!drawerPty.opened() || !polePty.opened() || !scalePty.opened()) {
        std::fprintf(stderr, "shop_day_bench: no pseudo-terminals\n");
        return 2;
    }
    QJsonObject values {
        { Settings::localeKey(), QStringLiteral("en") },
        { Settings::shopNameKey(), QStringLiteral("Corner Grocery") },
        { Settings::drawerModeKey(), QStringLiteral("serial") },
        { Settings::drawerPortKey(), drawerPty.path },
        { Settings::poleEnabledKey(), true },
        { Settings::polePortKey(), polePty.path },
        { Settings::scaleModeKey(), QStringLiteral("device") },
        { Settings::scalePortKey(), scalePty.path },
        { Settings::scaleProtocolKey(), 4 },
        { Settings::scaleStableReadsKey(), 1 },
    };
    if (!tools::writeBenchPrefs(support.path(), values))
        return 2;
    db::AppDirs::setSupportDir(support.path());

    auto drawerListener = std::make_unique<tools::PtyListener>(drawerPty);
    auto poleListener = std::make_unique<tools::PtyListener>(polePty);
    auto scaleDevice = std::make_unique<Scale>(scalePty);
    tools::PtyListener& drawer = *drawerListener;
    tools::PtyListener& pole = *poleListener;
    Scale& scale = *scaleDevice;
    QMainWindow window;
    window.setGeometry(0, 0, 1280, 900);
    AppHost host;
    host.window = &window;
    if (appMain(host) != 0)
        return 1;
    window.show();
    if (!shots::waitShown(QStringLiteral("dashboardPage"), 120000)
        || !shots::click(QStringLiteral("dash.tile.sale"))
        || !shots::waitShown(QStringLiteral("docListAdd"), 120000)) {
        std::fprintf(stderr, "shop_day_bench: the sales list did not open\n");
        return 1;
    }
    const QByteArray pulse = CashDrawer::pulse(0);
    std::vector<std::pair<QString, QString>> poleScreens;
    PoleDisplay::instance().listen(&window, [&poleScreens] {
        poleScreens.push_back({ PoleDisplay::instance().line1(), PoleDisplay::instance().line2() });
    });

    std::vector<double> weighed, thanks, pulses, floorPole, floorPulse, floorScale;
    for (int run = 0; run <= runs; ++run) {
        if (!shots::click(QStringLiteral("docListAdd"))
            || !shots::waitShown(QStringLiteral("invoiceCode"), 60000)) {
            std::fprintf(stderr, "shop_day_bench: no new sale\n");
            return 1;
        }
        shots::settle(200);
        typeCode(plainCode);
        if (!waitFor([] { return lineCount() >= 1; })) {
            std::fprintf(stderr, "shop_day_bench: the plain item did not come\n");
            return 1;
        }
        // A different weight each time: the same weight again soon is asked about.
        scale.place({});
        typeCode(weighedCode);
        if (!shots::waitShown(QStringLiteral("weightDialog"), 60000)) {
            std::fprintf(stderr, "shop_day_bench: no weight dialog\n");
            return 1;
        }
        scale.place(QByteArray::number(0.5 + run * 0.01, 'f', 3).rightJustified(6, '0'));
        if (!waitFor([] { return lineCount() >= 2; })) {
            std::fprintf(stderr, "shop_day_bench: the weighed line did not come\n");
            return 1;
        }
        const Clock::time_point lineIn = Clock::now();
        const std::optional<Clock::time_point> stable = scale.firstStable();
        scale.place({});
        shots::waitGone(QStringLiteral("weightDialog"), 60000);
        shots::settle(100);

        // Paid in cash, with change back.
        if (auto* paid = shots::findShown(QStringLiteral("paidAmount"))) {
            auto* field = qobject_cast<QLineEdit*>(paid);
            if (!field)
                field = paid->findChild<QLineEdit*>();
            if (field) {
                field->setFocus();
                field->selectAll();
                QTest::keyClicks(field, QStringLiteral("10000"));
                shots::settle(100);
            }
        }
        poleScreens.clear();
        const qsizetype poleFrom = pole.size();
        const qsizetype drawerFrom = drawer.size();
        const Clock::time_point save = Clock::now();
        if (!shots::click(QStringLiteral("saveButton"))) {
            std::fprintf(stderr, "shop_day_bench: no Save\n");
            return 1;
        }
        std::optional<Clock::time_point> thanked;
        std::optional<Clock::time_point> pulsed;
        waitFor([&] {
            // The year sells more than it buys: the stock question is answered at once.
            if (shots::findShown(QStringLiteral("stockWarningDialog")))
                shots::click(QStringLiteral("continueButton"));
            if (!pulsed)
                pulsed = drawer.cameAt(pulse, drawerFrom);
            // The thank-you stays six seconds; every screen the pole was given is noted.
            for (const auto& [one, two] : poleScreens) {
                if (thanked || !one.contains(QStringLiteral("THANK YOU")))
                    continue;
                for (const bool reset : { false, true }) {
                    if (!thanked)
                        thanked = pole.cameAt(PoleDisplay::instance().encode(one, two, reset), poleFrom);
                }
            }
            return thanked && pulsed;
        });
        if (!thanked || !pulsed || !stable) {
            std::fprintf(stderr, "shop_day_bench: run %d: %s\n", run,
                !stable       ? "no stable frame"
                    : !pulsed ? "no drawer pulse"
                              : "no thank-you on the pole");
            if (const auto* snack = qobject_cast<QLabel*>(shots::findShown(QStringLiteral("snackText"))))
                std::fprintf(stderr, "  the snack bar says: %s\n", qPrintable(snack->text()));
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->isVisible())
                    std::fprintf(stderr, "  shown: %s %s\n", top->metaObject()->className(),
                        qPrintable(top->objectName()));
            }
            return 1;
        }
        // The first run warms every cache: it is not counted.
        if (run > 0) {
            weighed.push_back(msBetween(*stable, lineIn));
            thanks.push_back(msBetween(save, *thanked));
            pulses.push_back(msBetween(save, *pulsed));
        }
        shots::waitShown(QStringLiteral("docListAdd"), 60000);
        shots::settle(300);
    }
    // The floor, once the program is done with the terminals: the same bytes straight through.
    window.close();
    shots::settle(500);
    scaleDevice.reset();
    poleListener.reset();
    drawerListener.reset();
    scalePty.drain();
    polePty.drain();
    drawerPty.drain();
    const QByteArray thanksFrame
        = PoleDisplay::instance().encode(QStringLiteral("THANK YOU"), QStringLiteral("20.00"), false);
    for (int run = 0; run < runs; ++run) {
        floorPole.push_back(rawFloor(polePty, thanksFrame));
        floorPulse.push_back(rawFloor(drawerPty, pulse));
        floorScale.push_back(rawFloor(scalePty, aclasFrame('S', "00.750")));
    }

    std::printf("shop_day_bench: %d runs on %s\n", runs, qPrintable(year));
    tools::printRow("scale's first stable frame -> weighed line in the cart", weighed);
    tools::printRow("Save -> pole's thank-you frame on its terminal", thanks);
    tools::printRow("Save -> drawer's pulse on its terminal", pulses);
    tools::printRow("floor: a scale frame through a terminal", floorScale);
    tools::printRow("floor: the thank-you frame through a terminal", floorPole);
    tools::printRow("floor: the pulse through a terminal", floorPulse);
    return 0;
}
