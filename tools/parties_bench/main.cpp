// Times the customers and suppliers list on a big shop: 10,000 parties and 200,000 documents (on
// account and cash sales, purchases and vouchers) over the last year, with the list's period the
// last 365 days. For each run, on a database opened anew: the list from a cold database until its
// rows are painted, the list reopened from the answer memo until painted, the query alone on the
// worker, and, beside them, the raw SQLite floor of the same statements stepped through the C API
// with no conversion.
//
//   parties_bench [parties] [documents] [runs]   (defaults 10000, 200000, 5)
//
// Runs offscreen.
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/parties/parties_page.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"
#include "tools/support/bench_figures.h"
#include "tools/support/bench_support.h"
#include "tools/support/wait_future.h"

#include "tools/support/bench_screen.h"
#include "tools/support/timing_rows.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavlo;
using namespace tavlo::db;

namespace {

using tavlo::tools::msSince;
using tavlo::tools::wait;

using tavlo::tools::printRow;

// Parties, four customers to each supplier, some with an opening balance or a credit limit; the
// documents spread over the last 365 days: a third vouchers, the rest sales (most on account) and
// purchases.
void fill(AppDatabase& db, int parties, int documents)
{
    wait(db.transaction([=](DbContext& c) {
        QRandomGenerator rng(20250601);
        std::vector<qint64> customers;
        std::vector<qint64> suppliers;
        for (int i = 0; i < parties; ++i) {
            const int kind = i % 5 == 4 ? 2 : 1;
            const qint64 id
                = c.insert(QStringLiteral("INSERT INTO tblCustSupp (GUID, MType, ANa, ENa, Tel, TaxNum, "
                                          "FBalance, MaxBalance) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    { newGuid(), kind, QStringLiteral("طرف %1").arg((i * 7919) % parties),
                        QStringLiteral("Party %1").arg(i),
                        QStringLiteral("09%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("TX%1").arg(i),
                        i % 4 == 0 ? 500.0 : 0.0, kind == 1 && i % 3 == 0 ? 1000.0 : 0.0 },
                    { QStringLiteral("tblCustSupp") });
            (kind == 1 ? customers : suppliers).push_back(id);
        }
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const auto someDate = [&] { return now - qint64(rng.bounded(365 * 86400)); };
        for (int n = 1; n <= documents; ++n) {
            const int what = int(rng.bounded(6));
            const double amount = 10.0 + rng.bounded(5000) / 10.0;
            if (what < 2) {
                const bool receipt = what == 0;
                const std::vector<qint64>& side = receipt ? customers : suppliers;
                c.execute(QStringLiteral(
                              "INSERT INTO tblTakePayment (Guid, Ptype, Pnum, Pdate, CSid, Total, LTotal) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    { newGuid(), receipt ? 7 : 8, n, someDate(), side[size_t(rng.bounded(int(side.size())))],
                        amount, amount },
                    { QStringLiteral("tblTakePayment") });
                continue;
            }
            const bool purchase = what == 5;
            const std::vector<qint64>& side = purchase ? suppliers : customers;
            const int type = purchase ? (n % 20 == 0 ? 21 : 20) : (n % 20 == 0 ? 23 : 22);
            c.execute(
                QStringLiteral("INSERT INTO %1 (Guid, IType, INum, IDate, HowBill, CSid, Total, LTotal) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(purchase ? QStringLiteral("tblBayInvoice") : QStringLiteral("tblSaleInvoice")),
                { newGuid(), type, n, someDate(), what == 4 ? 1 : 2,
                    side[size_t(rng.bounded(int(side.size())))], amount, amount },
                { purchase ? QStringLiteral("tblBayInvoice") : QStringLiteral("tblSaleInvoice") });
        }
    }));
}

// The list's statements, as the ledger runs them, stepped with the C API.
double rawFloor(const QString& file, qint64 start, qint64 end)
{
    sqlite3* handle = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    const char* counted
        = "SELECT CSid AS pid, IDate AS d, CASE WHEN IType = 22 THEN LTotal ELSE 0 END AS dr, "
          "CASE WHEN IType = 22 THEN 0 ELSE LTotal END AS cr FROM tblSaleInvoice "
          "WHERE IsDelete = 0 AND HowBill = 2 AND CSid IS NOT NULL "
          "UNION ALL SELECT CSid, IDate, CASE WHEN IType = 21 THEN LTotal ELSE 0 END, "
          "CASE WHEN IType = 21 THEN 0 ELSE LTotal END FROM tblBayInvoice "
          "WHERE IsDelete = 0 AND HowBill = 2 AND CSid IS NOT NULL "
          "UNION ALL SELECT CSid, Pdate, CASE WHEN Ptype = 8 THEN LTotal ELSE 0 END, "
          "CASE WHEN Ptype = 8 THEN 0 ELSE LTotal END FROM tblTakePayment "
          "WHERE IsDelete = 0 AND CSid IS NOT NULL AND CSid <> 0";
    const QByteArray sums
        = QByteArray("SELECT pid, COALESCE(SUM(CASE WHEN d < ?1 THEN dr - cr ELSE 0 END), 0), "
                     "COALESCE(SUM(CASE WHEN d BETWEEN ?1 AND ?2 THEN dr ELSE 0 END), 0), "
                     "COALESCE(SUM(CASE WHEN d BETWEEN ?1 AND ?2 THEN cr ELSE 0 END), 0) FROM (")
        + counted + ") GROUP BY pid";
    const QByteArray statements[] = {
        sums,
        "SELECT pid, MAX(d) FROM (SELECT CSid AS pid, IDate AS d FROM tblSaleInvoice WHERE IsDelete = 0 AND "
        "CSid "
        "IS NOT NULL UNION ALL SELECT CSid, IDate FROM tblBayInvoice WHERE IsDelete = 0 AND CSid IS NOT "
        "NULL) "
        "GROUP BY pid",
        "SELECT CSid, MAX(Pdate) FROM tblTakePayment WHERE IsDelete = 0 AND CSid IS NOT NULL AND CSid <> 0 "
        "GROUP BY CSid",
        "SELECT * FROM tblCustSupp WHERE IsDelete = 0 ORDER BY ANa ASC",
    };
    QElapsedTimer t;
    t.start();
    for (const QByteArray& sql : statements) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &stmt, nullptr);
        sqlite3_bind_int64(stmt, 1, start);
        if (sqlite3_bind_parameter_count(stmt) >= 2)
            sqlite3_bind_int64(stmt, 2, end);
        while (sqlite3_step(stmt) == SQLITE_ROW) { }
        sqlite3_finalize(stmt);
    }
    const double ms = msSince(t);
    sqlite3_close(handle);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    tavlo::tools::prepareBenchProcess();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int parties = args.size() > 1 ? args[1].toInt() : 10000;
    const int documents = args.size() > 2 ? args[2].toInt() : 200000;
    const int runs = args.size() > 3 ? std::max(1, args[3].toInt()) : 5;
    if (parties < 5 || documents < 0) {
        std::fprintf(stderr, "usage: parties_bench [parties >= 5] [documents] [runs]\n");
        return 2;
    }
    tavlo::tools::BenchSupport support;
    if (!support.isValid()) {
        std::fprintf(stderr, "parties_bench: no temporary folder\n");
        return 1;
    }
    support.dressScreens(app);
    std::shared_ptr<Settings> settings = support.sharedSettings();
    const QString file = support.filePath(QStringLiteral("parties_bench.sqlite"));
    {
        AppDatabase database(file);
        wait(probeOpen(database));
        QElapsedTimer t;
        t.start();
        fill(database, parties, documents);
        std::printf("%d parties, %d documents (filled in %.0f ms)\n", parties, documents, msSince(t));
        wait(database.close());
    }

    std::vector<double> cold, memo, query, raw;
    size_t shownRows = 0;
    for (int run = 0; run < runs; ++run) {
        AppDatabase database(file);
        wait(probeOpen(database));
        tavlo::tools::BenchScreen screen(database, *settings);
        QWidget& root = screen.root;
        Navigator* nav = screen.nav;

        // Cold: nothing kept; until the year's rows are painted.
        QElapsedTimer t;
        t.start();
        // The period is set before the page shows, so that only the year is ever asked for.
        auto* page = new PartiesPage(1, nav);
        page->setPeriod(QDateTime::currentDateTime().addDays(-365), QDateTime::currentDateTime());
        nav->push(page);
        while (page->busy())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        root.repaint();
        cold.push_back(msSince(t));
        shownRows = page->grid(1)->rows().size();
        const QDateTime from = page->from();
        const QDateTime to = page->to();
        nav->pop();
        QCoreApplication::processEvents();

        // Reopened on the same period: the memo's answer before the first frame.
        t.restart();
        page = new PartiesPage(1, nav);
        page->setPeriod(from, to);
        nav->push(page);
        while (page->busy())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        root.repaint();
        memo.push_back(msSince(t));
        delete nav;

        // The query alone, with nothing kept: a write to a table it reads drops the memo.
        wait(database.run([](DbContext& c) {
            c.execute(QStringLiteral("UPDATE tblCustSupp SET ENa = ENa WHERE MID = 1"), {},
                { QStringLiteral("tblCustSupp") });
        }));
        t.restart();
        wait(database.ledger().partyPeriods(from, to));
        query.push_back(msSince(t));
        wait(database.close());

        const qint64 start = from.date().startOfDay().toSecsSinceEpoch();
        const qint64 end = to.date().endOfDay().toSecsSinceEpoch();
        raw.push_back(rawFloor(file, start, end));
    }
    std::printf("customers and suppliers list, period the last 365 days, %zu customers shown; %d runs:\n",
        shownRows, runs);
    printRow("cold: list opened until its rows are painted", cold);
    printRow("reopened: painted from the answer memo", memo);
    printRow("partyPeriods on the worker (nothing kept)", query);
    printRow("raw SQLite floor of the same statements", raw);
    return 0;
}
