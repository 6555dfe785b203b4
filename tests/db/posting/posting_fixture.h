/*
 * Opens a database before a test body runs and gives posting tests short helpers to build
 * documents and read back what posting stored. The usual path is item() for a MID, line() and
 * head() for the parts, save() to post them, then lines(), price1Of() or prices() to check the
 * outcome. Values go in both through posting calls and through raw SQL, so a test can also set up
 * states that posting itself would not write.
 */
#pragma once

#include "db/app_database/app_database_fixture.h"

#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/stock/stock_db.h"

namespace tavlo::db::test {

// A database with helpers to make items, invoice heads and lines.
class PostingTest : public AppDatabaseTest {
protected:
    void SetUp() override
    {
        AppDatabaseTest::SetUp();
        openDb();
        // Has to follow openDb(), because the store id is read from the open database.
        mainStore = await(db().stock().mainStoreId());
    }

    static QDateTime at(int month, int day, int hour = 12)
    {
        return QDateTime(QDate(2024, month, day), QTime(hour, 0));
    }

    // An item with a price row (Price1, Price3) unless `withPrices` is false.
    qint64 item(
        double price1 = 0, double price3 = 0, double fBalance = 0, int isMat = 1, bool withPrices = true)
    {
        // Both inserts run in one job, since the price row needs the MID that the first insert
        // returns.
        return await(db().run([=](DbContext& c) {
            const qint64 mid = c.insert(
                QStringLiteral("INSERT INTO tblMats (GUID, ANa, FBalance, IsMat) VALUES (?, 'صنف', ?, ?)"),
                { newGuid(), fBalance, isMat }, { QStringLiteral("tblMats") });
            if (withPrices)
                c.execute(QStringLiteral("INSERT INTO tblMatPrices (MID, Price1, Price3) VALUES (?, ?, ?)"),
                    { mid, price1, price3 }, { QStringLiteral("tblMatPrices") });
            return mid;
        }));
    }

    static MatMovesCompanion line(qint64 mid, double quant, double price)
    {
        MatMovesCompanion m;
        m.mid = mid;
        m.quant = quant;
        m.price = price;
        return m;
    }

    InvoiceHead head(int type, const QDateTime& date, double total = 0, double rate = 1)
    {
        // The number is queried here, so building a head already needs the open database.
        InvoiceHead h(newGuid(), date, await(db().posting().nextInvoiceNumber(type)), type);
        h.total = total;
        h.rate = rate;
        return h;
    }

    InvoiceHead save(InvoiceHead h, std::vector<MatMovesCompanion> lines)
    {
        return await(db().posting().saveInvoice(std::move(h), std::move(lines)));
    }

    std::vector<MatMove> lines(const QString& guid) { return await(db().posting().linesOf(guid)); }

    double price1Of(const MatMove& m)
    {
        return scalar(QStringLiteral("SELECT Price1 FROM tblMatMoves WHERE VID = ?"), { m.vid }).toReal();
    }
    // Writes the cost straight into the move, bypassing the posting calls.
    void setPrice1(qint64 vid, double value)
    {
        exec(QStringLiteral("UPDATE tblMatMoves SET Price1 = ? WHERE VID = ?"), { value, vid },
            { QStringLiteral("tblMatMoves") });
    }
    std::pair<double, double> prices(qint64 mid)
    {
        const SqlRows r
            = select(QStringLiteral("SELECT Price1, Price3 FROM tblMatPrices WHERE MID = ?"), { mid });
        // An item without a price row gives -1 for both prices, which tells it apart from a row
        // that holds zeros.
        return r.empty() ? std::pair<double, double> { -1, -1 }
                         : std::pair<double, double> { r[0].at(0).toReal(), r[0].at(1).toReal() };
    }
    std::optional<QString> meta(const QString& key) { return await(db().metaGet(key)); }

    qint64 mainStore = 0;
};

} // namespace tavlo::db::test
