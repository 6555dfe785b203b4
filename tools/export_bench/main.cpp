// Times the data export for the ERP on a copy of a shop database (the generated year of
// report_gen: 100,000 invoices, 1,000,000 lines, 20,000 items) as the settings page runs it:
// ExportService::exportAndShare, from the call to the archive saved where the (scripted) save
// dialog points. The main thread runs its event loop meanwhile with a 1 ms timer, and the longest
// gap between two of its ticks is the longest pause the export caused there. Its peak memory is
// the process's high-water mark (VmHWM, reset before each run) above its resident size with the
// database open, just before the run.
//
// Beside it, the floor measured in the same run, doing the same work with nothing in between:
// the same rows read raw through sqlite3 on a connection of its own, every cell of every row
// fetched; then the same JSON text (made once beforehand and kept in a file), read back whole,
// written through the same deflate, digest and archive to a file by TavloFile's whole-text
// packing, whose pieces deflate on every thread at once. The floor is the sum of the two.
//
//   export_bench DATABASE [runs]   (default 5 runs; the file is opened and must be a copy)
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/services/export_service.h"
#include "tavlo/services/file_job.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/table_save_dialogs.h"
#include "tavlo/services/tavlo_file.h"
#include "tools/support/peak_memory.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace tavlo;

namespace {

using tavlo::tools::printRow;
using tavlo::tools::printRowMb;
using tavlo::tools::resetPeakMemory;
using tavlo::tools::statusMb;
using tavlo::tools::wait;

double msOf(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

// The save dialog answering one path, and yes to replacing it.
class ScriptedDialogs : public TableSaveDialogs {
public:
    explicit ScriptedDialogs(QString path)
        : _path(std::move(path))
    {
    }
    QFuture<std::optional<QString>> chooseSavePath(const QString&, const QString&, const QString&) override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>(_path));
    }
    QFuture<bool> confirmReplace(const QString&) override { return QtFuture::makeReadyFuture(true); }

private:
    QString _path;
};

// The same JSON text, read whole from its file beforehand, through the same deflate, digest and
// archive (TavloFile's whole-text packing, its pieces deflated on every thread at once: the text
// is all there) to `out`.
double packFloorMs(const QString& jsonPath, const QString& out)
{
    QByteArray text;
    {
        QFile in(jsonPath);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "floor: cannot open its text\n");
            std::exit(1);
        }
        text = in.readAll();
    }
    QElapsedTimer t;
    t.start();
    QFile file(out);
    const QByteArray archive = TavloFile::packUtf8(text);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(archive) != archive.size()) {
        std::fprintf(stderr, "floor: cannot write its archive\n");
        std::exit(1);
    }
    file.flush();
    file.close();
    return msOf(t);
}

// The statements the export runs, as it runs them.
const char* const kFloorSql[] = {
    "SELECT CID, GUID FROM tblCList WHERE IsDelete = 0",
    "SELECT UID, GUID FROM tblUnits WHERE IsDelete = 0",
    "SELECT NatID, GUID FROM tblEmpProf WHERE IsDelete = 0",
    "SELECT ExpID, GUID FROM tblExpenses WHERE IsDelete = 0",
    "SELECT CATID, GUID FROM tblMatCategory WHERE IsDelete = 0",
    "SELECT MID, GUID FROM tblMats WHERE IsDelete = 0",
    "SELECT MID, GUID FROM tblCustSupp WHERE IsDelete = 0",
    "SELECT WID, GUID FROM tblStocks",
    "SELECT GUID, ANa, ENa, Code, Price, IsMain, SubCnt FROM tblCList WHERE IsDelete = 0 ORDER BY CID",
    "SELECT GUID, UNo, ANa, ENa FROM tblUnits WHERE IsDelete = 0 ORDER BY UID",
    "SELECT GUID, ANa, ENa, Tp, IsActive FROM tblEmpProf WHERE IsDelete = 0 ORDER BY NatID",
    "SELECT GUID, ANa, ENa FROM tblExpenses WHERE IsDelete = 0 ORDER BY ExpID",
    "SELECT XId, Id, GUID, Number, ANa, ENa FROM tblXCenterDetails WHERE IsDelete = 0 ORDER BY XId, Id",
    "SELECT Id, GUID, Number, ANa, ENa, Type, Required, Category FROM tblXCenter WHERE IsDelete = 0 ORDER BY "
    "Id",
    "SELECT * FROM tblMatCategory WHERE IsDelete = 0 ORDER BY Ord ASC, ANa ASC",
    "SELECT * FROM tblMatImage ORDER BY ID ASC",
    "SELECT m.MID, m.GUID, m.Code, m.ANa, m.ENa, m.Unit, m.UID, m.UID2, m.CU2, m.UID3, m.CU3, "
    "IFNULL(p.PriceU1, "
    "0.0), IFNULL(p.PriceU2, 0.0), m.XCenterList, m.CATID, m.IsMat, m.ScaleItem, m.ScaleDigits, m.TaxRate, "
    "m.TaxRate2, m.FBalance, IFNULL(p.Price1, 0.0), IFNULL(p.Price3, 0.0), IFNULL(p.Price4, 0.0) FROM "
    "tblMats m "
    "LEFT JOIN tblMatPrices p ON p.MID = m.MID WHERE m.IsDelete = 0 ORDER BY m.MID",
    "SELECT GUID, MType, ANa, ENa, Tel, TaxNum, Address, FBalance, MaxBalance, CID FROM tblCustSupp WHERE "
    "IsDelete = 0 ORDER BY MID",
    "SELECT Guid, IType, INum, IDate, HowBill, CSid, IDoc, CID, Rate, LTotal, PayID, MatTotal, Dis, TaxRate, "
    "TaxTotal, Total, PrzWithTax, Ret_Guid, DeliveryID, TotDelivery, PaidJson, Wid FROM tblSaleInvoice WHERE "
    "IsDelete = 0 ORDER BY IID",
    "SELECT Guid, IType, INum, IDate, HowBill, CSid, IDoc, CID, Rate, LTotal, PayID, MatTotal, Dis, TaxRate, "
    "TaxTotal, Total, PrzWithTax, Ret_Guid, DeliveryID, TotDelivery, PaidJson, Wid FROM tblBayInvoice WHERE "
    "IsDelete = 0 ORDER BY IID",
    "SELECT Guid, SNum, SDate, SDoc, SetKind, Wid FROM tblMatSettlement WHERE IsDelete = 0 ORDER BY SID",
    "SELECT Guid, RNo, Rdate, RDoc, Wid, Wid2, TwoStage, IsPending FROM tblMatTransfer WHERE IsDelete = 0 "
    "ORDER BY "
    "RID",
    "SELECT VID, GUID_Mat, LnGuid, IType, MID, Ord, Quant, Price, Unit, CU, UID, Dis, TaxRateLn, TaxTotal, "
    "Mode, "
    "Price1, XCenter, BookQty, CountQty, WID FROM tblMatMoves WHERE IsDelete = 0",
    "SELECT Guid, Ptype, Pnum, Pdate, CSid, ExpID, CID, Rate, PayID, Total, LTotal, PDoc, InvGuid FROM "
    "tblTakePayment WHERE IsDelete = 0 ORDER BY PID",
    "SELECT GUID, WNo, ANa, ENa, IsMain, IsTransit, IsDelete FROM tblStocks ORDER BY WID",
    "SELECT b.MID, b.WID, b.FBalance, m.GUID FROM tblMatBalance b JOIN tblMats m ON m.MID = b.MID AND "
    "m.IsDelete = "
    "0 WHERE b.FBalance <> 0 ORDER BY b.MID, b.WID",
    "SELECT Value FROM tblTavloMeta WHERE Key = 'olvaneLink'",
};

// Every cell of every row of the export's statements, fetched as its own type.
double floorMs(const QString& path, qint64& cells)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        std::exit(1);
    }
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    quint64 sink = 0;
    cells = 0;
    for (const char* sql : kFloorSql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "floor: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    sink += quint64(sqlite3_column_int64(stmt, i));
                    break;
                case SQLITE_FLOAT:
                    sink += quint64(sqlite3_column_double(stmt, i));
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    sink += quint64(sqlite3_column_bytes(stmt, i)) + quint8(*sqlite3_column_text(stmt, i));
                }
            }
            cells += columns;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = msOf(t);
    sqlite3_close(db);
    if (sink == 42)
        std::printf(" ");
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: export_bench DATABASE [runs]\n");
        return 2;
    }
    const QString path = args[1];
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    std::printf("export_bench: %s, %d runs; load average at start %s\n", qPrintable(path), runs,
        qPrintable(loadAverage()));

    QTemporaryDir prefs;
    SafePrefsStore::Options options;
    options.directory = [dir = prefs.path()] { return dir; };
    options.log = [](const QString&, const QString&) {};
    SafePrefsStore store(std::move(options));
    std::shared_ptr<Settings> settings = wait(Settings::load(&store));
    db::AppDatabase database(path);
    wait(database.run([](db::DbContext&) {}));
    ExportService service(database, *settings);

    // The main thread's ticks while an export runs: the longest gap is its longest pause.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    double longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, double(now - lastTick) / 1e6);
        lastTick = now;
    });

    // The same ticks with nothing running: how late this machine wakes the main thread anyway.
    std::vector<double> idleGaps;
    for (int run = 0; run < runs; ++run) {
        longestGap = 0;
        lastTick = clock.nsecsElapsed();
        ticker.start();
        QEventLoop idle;
        QTimer::singleShot(2000, &idle, &QEventLoop::quit);
        idle.exec();
        ticker.stop();
        idleGaps.push_back(longestGap);
    }

    // The floor's JSON text, made once and kept in a file, so that the process never holds it.
    QTemporaryDir work;
    const QString jsonPath = work.filePath(QStringLiteral("export.json"));
    qint64 jsonBytes = 0;
    {
        ExportBundle bundle = wait(service.buildBundle());
        jsonBytes = bundle.json.size();
        QFile json(jsonPath);
        if (!json.open(QIODevice::WriteOnly) || json.write(bundle.json) != bundle.json.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(jsonPath));
            return 1;
        }
    }
    const QString floorZip = work.filePath(QStringLiteral("floor.zip"));
    const QString exportZip = work.filePath(QStringLiteral("export.zip"));
    auto dialogs = std::make_shared<ScriptedDialogs>(exportZip);

    std::vector<double> total, floorReads, floorPack, floor, gaps, peaks;
    qint64 cells = 0;
    double rssOpen = 0;
    for (int run = 0; run < runs; ++run) {
        floorReads.push_back(floorMs(path, cells));
        floorPack.push_back(packFloorMs(jsonPath, floorZip));
        floor.push_back(floorReads.back() + floorPack.back());
        QFile::remove(exportZip);

        rssOpen = resetPeakMemory();
        longestGap = 0;
        lastTick = clock.nsecsElapsed();
        ticker.start();
        QElapsedTimer t;
        t.start();
        const std::optional<QString> written = wait(service.exportAndShare(dialogs));
        total.push_back(msOf(t));
        ticker.stop();
        gaps.push_back(longestGap);
        peaks.push_back(statusMb("VmHWM:") - rssOpen);
        if (!written) {
            std::fprintf(stderr, "the export wrote nothing\n");
            return 1;
        }
    }
    wait(database.close());
    // The archive reads back to the same text.
    ExchangeLimits roomy;
    roomy.fileBytes = roomy.jsonBytes = qint64(4) << 30;
    qint64 zipBytes = 0;
    bool same = false;
    {
        QFile zip(exportZip);
        QFile json(jsonPath);
        if (zip.open(QIODevice::ReadOnly) && json.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = zip.readAll();
            zipBytes = bytes.size();
            // The text differs from the kept one only in "exportedAt".
            const QByteArray back = TavloFile::unpackUtf8(bytes, roomy);
            const QByteArray kept = json.readAll();
            const qsizetype at = kept.indexOf("\"installId\"");
            same = back.size() == kept.size() && back.mid(at) == kept.mid(at);
        }
    }

    std::printf("  JSON text %.1f MB, archive %.1f MB (%s); floor reads %lld cells\n",
        double(jsonBytes) / (1 << 20), double(zipBytes) / (1 << 20),
        same ? "reads back to the same text" : "DOES NOT READ BACK", static_cast<long long>(cells));
    printRow("exportAndShare (reads, JSON, deflate, file)", total);
    printRow("floor: the same rows raw through sqlite3", floorReads);
    printRow("floor: the same JSON through the deflate to a file", floorPack);
    printRow("floor: both", floor);
    std::vector<double> ratio;
    for (size_t i = 0; i < total.size(); ++i)
        ratio.push_back(total[i] / floor[i]);
    std::sort(ratio.begin(), ratio.end());
    std::printf("  %-52s median %8.2f x    worst %8.2f x\n", "export / floor, same run",
        ratio[ratio.size() / 2], ratio.back());
    printRow("longest pause of the main thread", gaps);
    printRow("floor: longest gap of the idle main thread (2 s)", idleGaps);
    printRowMb("peak memory above the open database", peaks,
        QString::asprintf(" (resident with the file open: %.0f MB)", rssOpen).toUtf8().constData());
    std::printf("  load average at end %s\n", qPrintable(loadAverage()));
    return 0;
}
