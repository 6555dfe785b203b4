// Times partyBalances over a large shop: 10,000 parties and 200,000 documents.
// Usage: ledger_bench [parties] [documents]
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/ledger/ledger.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/schema/tables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

using namespace tavlo::db;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int parties = args.size() > 1 ? args[1].toInt() : 10000;
    const int documents = args.size() > 2 ? args[2].toInt() : 200000;

    // Declared before the database, so it is destroyed after it; the directory and the file in it
    // are removed on exit.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    AppDatabase db(dir.filePath(QStringLiteral("tavlo.sqlite")));

    QElapsedTimer fill;
    fill.start();
    // One transaction for the whole fill, so there is one commit instead of one per row. The
    // lambda captures locals by reference, which holds because waitForFinished blocks until it has
    // run.
    db.transaction([&](DbContext& c) {
          // The fixed seed repeats the same draws of party and kind on each run, so the figures
          // can be compared.
          std::mt19937 random(42);
          std::uniform_int_distribution<int> party(1, parties);
          std::uniform_int_distribution<int> kind(0, 5);
          for (int i = 0; i < parties; ++i) {
              c.insert(
                  QStringLiteral("INSERT INTO tblCustSupp (GUID, MType, ANa, FBalance) VALUES (?, ?, ?, ?)"),
                  { newGuid(), 1 + i % 2, QStringLiteral("طرف %1").arg(i), double(i % 7) },
                  { QStringLiteral("tblCustSupp") });
          }
          // Parties are addressed as an offset from the lowest MID, which counts on consecutive
          // ids: with a first MID of 5, a draw of 1 gives 5 and a draw of 3 gives 7.
          const qint64 firstParty = c.scalar(QStringLiteral("SELECT MIN(MID) FROM tblCustSupp")).toInt();
          for (int i = 0; i < documents; ++i) {
              const qint64 pid = firstParty + party(random) - 1;
              const int k = kind(random);
              const qint64 date = 1700000000 + i * 60;
              // Kinds 0 to 3 are invoices and 4 and 5 payments, so about two thirds of the
              // documents are invoices. Kind 0 gives type 22 in tblSaleInvoice, kind 2 type 20 in
              // tblBayInvoice.
              if (k < 4) {
                  const int type = (k == 0) ? 22 : (k == 1) ? 23 : (k == 2) ? 20 : 21;
                  const QString table
                      = type >= 22 ? QStringLiteral("tblSaleInvoice") : QStringLiteral("tblBayInvoice");
                  // A table name cannot be a bound parameter, so it is put into the text; it is
                  // one of two literals, and the values stay bound.
                  c.execute(QStringLiteral(
                                "INSERT INTO %1 (Guid, IType, INum, IDate, HowBill, CSid, Total, LTotal) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                                .arg(table),
                      { newGuid(), type, i, date, 1 + i % 2, pid, 10.0, 10.0 }, { table });
              } else {
                  c.execute(
                      QStringLiteral("INSERT INTO tblTakePayment (Guid, Ptype, Pnum, Pdate, CSid, Total, "
                                     "LTotal) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      { newGuid(), k == 4 ? 7 : 8, i, date, pid, 5.0, 5.0 },
                      { QStringLiteral("tblTakePayment") });
              }
          }
      }).waitForFinished();
    std::printf(
        "filled %d parties and %d documents in %lld ms\n", parties, documents, qint64(fill.elapsed()));

    // The first call also warms the page cache; the figure that matters is the steady one.
    for (int round = 1; round <= 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        // result() blocks until the future is finished, so the time covers the whole query and its
        // hand-over.
        const PartyBalanceMap balances = db.ledger().partyBalances().result();
        std::printf("partyBalances round %d: %lld ms, %lld entries\n", round, qint64(timer.elapsed()),
            qint64(balances.size()));
    }
    // Waits for the close to finish before the temporary directory is removed.
    db.close().waitForFinished();
    return 0;
}
