/*
 * Writes items, prices and stock moves through the database and reads the catalogue back for
 * comparison. Each helper waits for its write to end, so rows land in call order. The MID that
 * item returns is what price and move take, and midsOf reduces a catalogue answer to its ids in
 * list order. SetUp has to run first, since moves carry the store id it reads.
 */
#pragma once

#include "../app_database/app_database_fixture.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/stock/stock_db.h"

namespace tavlo::db::test {

// A database whose notices are fully delivered after every helper, with item-building shortcuts.
class CatalogueTest : public AppDatabaseTest {
protected:
    void SetUp() override
    {
        AppDatabaseTest::SetUp();
        openDb();
        main = await(db().stock().mainStoreId());
    }

    struct NewItem {
        QString aNa = QStringLiteral("صنف");
        QString eNa;
        QString code;
        std::optional<qint64> catId;
        int isDelete = 0;
        int isMat = 1;
        double fBalance = 0.0;
        std::optional<qint64> scaleDigits;
        QString xCenterList = QStringLiteral("[]");
    };

    // A raw item row, without price row.
    qint64 item(const NewItem& n)
    {
        MatsCompanion m;
        m.guid = newGuid();
        m.aNa = n.aNa;
        m.eNa = n.eNa;
        m.code = n.code;
        m.catId = n.catId;
        m.isDelete = n.isDelete;
        m.isMat = n.isMat;
        m.fBalance = n.fBalance;
        m.xCenterList = n.xCenterList;
        // With no value given the companion's field stays unset, so a test can tell an item
        // without digits from one with 0.
        if (n.scaleDigits)
            m.scaleDigits = *n.scaleDigits;
        return await(db().run([m](DbContext& c) { return insertRow(c, m); }));
    }
    qint64 item(const QString& aNa, const QString& code = {})
    {
        NewItem n;
        n.aNa = aNa;
        n.code = code;
        return item(n);
    }
    void price(qint64 mid, double price1, double price3, double price4, double u1 = 0, double u2 = 0)
    {
        MatPricesCompanion p;
        p.mid = mid;
        p.price1 = price1;
        p.price3 = price3;
        p.price4 = price4;
        p.priceU1 = u1;
        p.priceU2 = u2;
        await(db().run([p](DbContext& c) { upsertRow(c, p); }));
    }
    // A stock move of a document (GUID_Mat "doc"); returns its VID.
    qint64 move(qint64 mid, int itype, double quant, int mode, int isDelete = 0, const QString& xcenter = {})
    {
        // The store id is copied into the lambda; [=] alone would capture this and read the member
        // on the worker.
        return await(db().run([=, wid = main](DbContext& c) {
            // Stock counts Quant times Mode on top of the opening balance: opening 10, then 5 with
            // mode 1 and 3 with mode -1, gives 12.
            return c.insert(
                QStringLiteral(
                    "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode, IsDelete, WID, "
                    "XCenter) VALUES (?, 'doc', ?, ?, ?, ?, ?, ?, ?)"),
                { newGuid(), itype, mid, quant, mode, isDelete, wid,
                    xcenter.isEmpty() ? SqlValue() : SqlValue(xcenter) },
                { QStringLiteral("tblMatMoves") });
        }));
    }

    ItemList catalog() { return await(db().catalogue().catalog()); }
    static std::vector<qint64> midsOf(const ItemViews& views)
    {
        std::vector<qint64> mids;
        for (const ItemView& v : views)
            mids.push_back(v.mat.mid);
        return mids;
    }
    static std::vector<qint64> midsOf(const ItemList& list) { return midsOf(*list); }

    // Stays 0 until SetUp has run, so a derived SetUp calls this class's before adding moves.
    qint64 main = 0;
};

} // namespace tavlo::db::test
