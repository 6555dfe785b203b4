/*
 * Gives each test a database of its own in a temporary directory, with blocking helpers around the
 * asynchronous calls. Work is handed to AppDatabase::run or the ledger, and await turns the answer
 * into a plain value, so a test body reads as a straight sequence. Invoice heads and vouchers go
 * into the tables by SQL, past the ledger's own saves, which lets a test set up a state directly.
 * Answers gathers what a stream delivers, and must outlive that stream.
 */
#pragma once

#include "tavlo/core/doc_types.h"
#include "tavlo/db/answer_memo.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/ledger/ledger.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/query_stream.h"
#include "tavlo/db/schema/tables.h"

#include "db/local_time_at.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavlo::db::test {

using tavlo::test::await;
using tavlo::test::spinUntil;

// A fresh shop database with helpers that write documents straight into the tables.
class LedgerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The support directory is set before databaseFile() is asked for its path, so the
        // database lands in the temporary directory.
        ASSERT_TRUE(_dir.isValid());
        AppDirs::setSupportDir(_dir.path());
        _db = std::make_unique<AppDatabase>(AppDirs::databaseFile());
        // A first round trip, so the test body starts on a database that already answers.
        exec("SELECT 1");
        _db->memo().generation({}); // the memo counts writes from here on
    }
    void TearDown() override
    {
        // The database is closed and released while its directory still exists; _dir is removed
        // later, with the fixture.
        await(_db->close());
        _db.reset();
        AppDirs::setSupportDir({});
    }

    AppDatabase& db() { return *_db; }

    // Only the tables listed in writes are passed on with the statement, so a test that expects a
    // watcher or the memo to react must name them.
    void exec(const QString& sql, const SqlArgs& args = {}, const QStringList& writes = {})
    {
        await(db().run([sql, args, writes](DbContext& c) { c.execute(sql, args, writes); }));
    }
    SqlValue scalar(const QString& sql, const SqlArgs& args = {})
    {
        return await(db().run([sql, args](DbContext& c) { return c.scalar(sql, args); }));
    }
    // Waits until the memo has counted every notice of the work submitted so far.
    void settle()
    {
        // The count is read before the marker work is submitted; read afterwards, it could already
        // include the marker and the wait would not end.
        const qint64 before = db().memo().generation({ "marker" });
        exec("SELECT 1", {}, { "marker" });
        ASSERT_TRUE(spinUntil([&] { return db().memo().generation({ "marker" }) > before; }));
    }

    qint64 addParty(int mType, const QString& name, double fBalance = 0, const QString& tel = {})
    {
        CustSuppCompanion p;
        p.mType = mType;
        p.aNa = name;
        p.fBalance = fBalance;
        // An empty telephone leaves the field unset instead of saving an empty text.
        if (!tel.isEmpty())
            p.tel = tel;
        return await(db().ledger().saveParty(p));
    }

    // An invoice head to write; a credit sale of 0 on 1 May 2024 at noon unless told.
    struct Doc {
        int type_ = DocCode::Sale;
        std::optional<qint64> party_;
        double lTotal_ = 0;
        int howBill_ = 2;
        QDateTime date_ = at(2024, 5, 1);
        qint64 number_ = 1;
        int isDelete_ = 0;
        qint64 cid_ = 0;
        // The total is divided by this, so a test must not set it to 0.
        double rate_ = 1;
        qint64 payId_ = 0;
        QString note_;

        // The comma operator assigns first and then yields the object, so calls can be chained on
        // a temporary.
        Doc& type(int v) { return type_ = v, *this; }
        Doc& party(std::optional<qint64> v) { return party_ = v, *this; }
        Doc& lTotal(double v) { return lTotal_ = v, *this; }
        Doc& howBill(int v) { return howBill_ = v, *this; }
        Doc& date(const QDateTime& v) { return date_ = v, *this; }
        Doc& number(qint64 v) { return number_ = v, *this; }
        Doc& isDelete(int v) { return isDelete_ = v, *this; }
        Doc& rate(double v) { return rate_ = v, *this; }
        Doc& payId(qint64 v) { return payId_ = v, *this; }
        Doc& note(const QString& v) { return note_ = v, *this; }
    };
    // An invoice head in the table of its type; total = lTotal / rate.
    QString addInvoice(const Doc& d)
    {
        const QString guid = newGuid();
        // A table name cannot be a bound parameter, so it is put into the text. The same name is
        // announced as written.
        const QString table = DocType::isSaleSide(d.type_) ? "tblSaleInvoice" : "tblBayInvoice";
        exec(
            QStringLiteral("INSERT INTO %1 (Guid, IType, INum, IDate, HowBill, CSid, IDoc, CID, Rate, PayID, "
                           "Total, LTotal, IsDelete) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(table),
            { guid, d.type_, d.number_, d.date_, d.howBill_, d.party_, d.note_, d.cid_, d.rate_, d.payId_,
                d.lTotal_ / d.rate_, d.lTotal_, d.isDelete_ },
            { table });
        return guid;
    }
    // Total and LTotal get the same amount, as for a voucher at rate 1. A missing party or expense
    // is stored as NULL.
    QString addVoucher(int ptype, std::optional<qint64> party, double lTotal, const QDateTime& date,
        std::optional<qint64> expId = std::nullopt, qint64 number = 1, int isDelete = 0)
    {
        const QString guid = newGuid();
        exec("INSERT INTO tblTakePayment (Guid, Ptype, Pnum, Pdate, CSid, ExpID, Total, LTotal, IsDelete, "
             "PDoc) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'note')",
            { guid, ptype, number, date, party, expId, lTotal, lTotal, isDelete }, { "tblTakePayment" });
        return guid;
    }

    QTemporaryDir _dir;
    std::unique_ptr<AppDatabase> _db;
};

// Collects the answers of a stream.
template <typename T> struct Answers {
    std::vector<T> got;
    std::function<void(const T&)> sink()
    {
        // The callback holds a pointer to this object, so declare the Answers before the stream:
        // locals are destroyed in reverse order.
        return [this](const T& v) { got.push_back(v); };
    }
    std::function<void(std::shared_ptr<const T>)> keptSink()
    {
        // Copies the value out of the shared pointer, so later checks do not depend on who else
        // holds it.
        return [this](std::shared_ptr<const T> v) { got.push_back(*v); };
    }
    // Waits for at least n answers; more may have come. The result is false if the wait gives up
    // first.
    bool waitFor(size_t n)
    {
        return spinUntil([&] { return got.size() >= n; });
    }
};

} // namespace tavlo::db::test
