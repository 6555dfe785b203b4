/*
 * Fills a shop's database with faulty rows next to sound ones and builds the list of findings a
 * maintenance scan must return for them. Small builders describe where a finding lies, and the row
 * writers run their SQL through the database's run() and wait for it. makeEverythingWrong()
 * combines both, writing a fault and noting its finding side by side in the order of the scan's
 * steps. It first sets mainStore and mainCid, which the line and invoice writers store in their
 * rows, so a case that uses those writers on their own has to set them beforehand.
 */
#pragma once

#include "support/test_support.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/fifo_engine.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/services/maintenance.h"
#include "tavlo/services/scale.h"
#include "tavlo/services/settings.h"

#include <QDateTime>
#include <QString>

#include <limits>
#include <map>
#include <vector>

namespace tavlo::test::mnt {

inline MntPlace itemAt(qint64 mid, const QString& name, const QString& code = {})
{
    MntPlace p;
    p.itemId = mid;
    p.name = name;
    p.code = code;
    return p;
}
inline MntPlace docAt(int type, const QString& guid, qint64 number)
{
    MntPlace p;
    p.docType = type;
    p.guid = guid;
    p.number = number;
    return p;
}
inline MntPlace lineAt(
    qint64 mid, const QString& name, int type, const QString& guid, qint64 number, int line)
{
    MntPlace p = docAt(type, guid, number);
    p.itemId = mid;
    p.name = name;
    p.line = line;
    return p;
}

// A shop whose data the check finds fault with, over any fixture that holds `database` (an open
// AppDatabase) and `settings`: the row writers the check's cases use, and the "everything wrong"
// data with the findings it must give.
template <typename Base> class MntShop : public Base {
public:
    using SqlArgs = db::SqlArgs;
    using SqlValue = db::SqlValue;
    using DbContext = db::DbContext;

    // The lambda copies the SQL and its arguments, so it does not depend on the caller's
    // temporaries. `this->` is required because `database` comes from a base class that depends on
    // the template parameter.
    qint64 ins(const QString& sql, const SqlArgs& args = {})
    {
        return await(this->database->run([=](DbContext& c) { return c.insert(sql, args); }));
    }
    void exec(const QString& sql, const SqlArgs& args = {})
    {
        await(this->database->run([=](DbContext& c) { c.execute(sql, args); }));
    }
    // Rows the program itself would refuse: a line of an item that never was, a voucher of a
    // party that never was.
    void execUnchecked(const QString& sql, const SqlArgs& args = {})
    {
        await(this->database->run([=](DbContext& c) {
            c.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
            c.execute(sql, args);
            c.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        }));
    }
    SqlValue value(const QString& sql, const SqlArgs& args = {})
    {
        return await(this->database->run([=](DbContext& c) { return c.scalar(sql, args); }));
    }
    // Looks up the main store alone, so mainStore has to be set before the call.
    double openingIn(qint64 mid) { return await(this->database->stock().openingsOf(mid)).value(mainStore); }

    // Call order matters where findings are expected in id order, as each call adds the next item.
    // With priceRow false the item has no row in tblMatPrices, which is itself one of the faults.
    qint64 item(const QString& aNa, const QString& code = {}, const QString& eNa = {}, bool priceRow = true)
    {
        const qint64 mid
            = ins(QStringLiteral("INSERT INTO tblMats (GUID, ANa, ENa, Code) VALUES (?, ?, ?, ?)"),
                { db::newGuid(), aNa, eNa, code });
        if (priceRow)
            exec(QStringLiteral("INSERT INTO tblMatPrices (MID) VALUES (?)"), { mid });
        return mid;
    }
    // `more` holds extra column names separated by commas, and moreArgs one value for each. With
    // "Rate" and { 2 } the statement gains ", Rate" and one more ", ?". CID and IDate are already
    // in the fixed list, so cases that need other values there update the row afterwards.
    void invoice(const QString& table, const QString& guid, int type, qint64 num, double total, double lTotal,
        const QString& more = {}, const SqlArgs& moreArgs = {})
    {
        SqlArgs args { guid, type, num, now, total, lTotal, mainCid };
        args.insert(args.end(), moreArgs.begin(), moreArgs.end());
        exec(QStringLiteral("INSERT INTO %1 (Guid, IType, INum, IDate, Total, LTotal, CID%2) VALUES (?, ?, "
                            "?, ?, ?, ?, ?%3)")
                 .arg(table, more.isEmpty() ? QString() : QStringLiteral(", ") + more,
                     QString(QStringLiteral(", ?")).repeated(int(moreArgs.size()))),
            args);
    }
    // Quantity and price are SqlValue so that a case can store text or infinity in them. `cost`
    // goes to Price1, the column the re-costing case depends on. Foreign keys are off during the
    // insert, as some lines name an item that does not exist.
    qint64 line(const QString& doc, int type, qint64 mid, const SqlValue& quant, const SqlValue& price,
        int ord = 0, int mode = -1, double cost = 0)
    {
        await(this->database->run([=, this](DbContext& c) {
            c.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
            c.execute(QStringLiteral(
                          "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Ord, Vdate, Quant, Price, "
                          "Price1, Mode, WID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                { db::newGuid(), doc, type, mid, ord, now, quant, price, cost, mode, mainStore });
            c.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        }));
        // The highest VID is the line just written as long as nothing else inserts a line between
        // the two calls.
        return value(QStringLiteral("SELECT MAX(VID) FROM tblMatMoves")).toInt();
    }
    // The type is fixed at 7, which the expected places repeat as docAt(7, ...). An empty `party`
    // or `expense` leaves that side of the voucher unset, and a party that does not exist gets in
    // because foreign keys are not enforced here.
    void voucher(const QString& guid, int num, const SqlValue& party, const SqlValue& expense,
        const SqlValue& total, double rate, double lTotal, const QDateTime& date)
    {
        execUnchecked(
            QStringLiteral("INSERT INTO tblTakePayment (Guid, Ptype, Pnum, Pdate, CSid, ExpID, Total, Rate, "
                           "LTotal) VALUES (?, 7, ?, ?, ?, ?, ?, ?, ?)"),
            { guid, num, date, party, expense, total, rate, lTotal });
    }

    MntReport scan(std::vector<double>* progress = nullptr)
    {
        Maintenance m(*this->database);
        // Awaiting inside this function keeps both `m` and the caller's progress vector alive for
        // as long as the callback can run.
        return await(m.scan(*this->settings, [progress](double v) {
            if (progress)
                progress->push_back(v);
        }));
    }
    int fix(MntKind kind, const std::vector<MntIssue>& findings, std::vector<double>* progress = nullptr)
    {
        // As in scan(), the local object has to outlive the work, so the result is awaited before
        // returning.
        Maintenance m(*this->database);
        return await(m.fix(kind, findings, [progress](double v) {
            if (progress)
                progress->push_back(v);
        }));
    }
    // Every kind of damage the check knows, each at least once, with the sound neighbours of its
    // thresholds; `expected` receives the findings the check must give, in its order.
    void makeEverythingWrong(std::vector<MntIssue>* expected = nullptr)
    {
        std::vector<MntIssue> e;
        // The order of the add() calls is the order of the expected list, and it follows the scan,
        // not the writing of rows. The duplicate codes, for example, are added only after the
        // findings of all single items, though their rows are written early.
        const auto add
            = [&](MntKind kind, const MntPlace& place, const QString& detail = {}, MntPayload payload = {}) {
                  e.push_back({ kind, place, detail, std::move(payload) });
              };
        // These two lookups come before any invoice or line, since both writers store the values
        // in their rows.
        mainStore = await(this->database->stock().mainStoreId());
        mainCid = value(QStringLiteral("SELECT CID FROM tblCList WHERE IsMain = 1")).toInt();
        // A unit that exists, to set against the unit id 999 used below, which is meant to match
        // no unit.
        const qint64 liveUnit
            = ins(QStringLiteral("INSERT INTO tblUnits (GUID, ANa) VALUES (?, 'كرتونة')"), { db::newGuid() });
        const qint64 foreignCid
            = ins(QStringLiteral("INSERT INTO tblCList (GUID, ANa, Price) VALUES (?, 'دولار', 3.75)"),
                { db::newGuid() });
        const qint64 party
            = ins(QStringLiteral("INSERT INTO tblCustSupp (GUID, MType, ANa) VALUES (?, 1, 'زبون')"),
                { db::newGuid() });

        ScalePattern sound = ScalePattern::weightPreset(QStringLiteral("ميزان"));
        ScalePattern broken = ScalePattern::weightPreset(QStringLiteral("مكسور"));
        broken.codeLen = 0;
        broken.valueStart = 40;
        // Copied after the damage was done, so it has the same faults as `broken` and differs in
        // name and in being switched off. No finding is expected for it.
        ScalePattern off = broken;
        off.name = QStringLiteral("معطل");
        off.enabled = false;
        this->settings->setScalePatterns(ScalePattern::encodeList({ sound, broken, off }));

        // Step 2, items in id order.
        id["clean"] = item(QStringLiteral("سكر"), QStringLiteral("1001"), QStringLiteral("Sugar"));
        id["spaces"] = item(QStringLiteral("  شاي  أخضر"), {}, QStringLiteral("Tea"));
        // The place shows the cleaned name and the detail the stored one between quotation marks,
        // so that the stray spaces can be seen.
        add(MntKind::nameSpaces, itemAt(id["spaces"], QStringLiteral("شاي أخضر")),
            QStringLiteral("«  شاي  أخضر»"), id["spaces"]);
        // Only spaces, a tab and U+200F, the invisible right-to-left mark, so the name counts as
        // empty though the string is not. The double space in the English name adds no second
        // finding.
        id["empty"] = item(QStringLiteral(" \u200F\t "), {}, QStringLiteral("x  y"));
        add(MntKind::nameEmpty, itemAt(id["empty"], {}));
        // The fault is in the English name alone, yet place and detail show the Arabic one.
        id["english"] = item(QStringLiteral("قهوة"), {}, QStringLiteral("Coffee  Beans"));
        add(MntKind::nameSpaces, itemAt(id["english"], QStringLiteral("قهوة")), QStringLiteral("«قهوة»"),
            id["english"]);
        // Three forms of one code: stored as " 12 34", shown in the place as "12 34", and offered
        // for the repair as "1234". The last equals the code of the next item, which leads to the
        // duplicates of step 2b.
        id["codeSpaces"] = item(QStringLiteral("أرز"), QStringLiteral(" 12 34"));
        const MntPlace codeSpacesAt
            = itemAt(id["codeSpaces"], QStringLiteral("أرز"), QStringLiteral("12 34"));
        add(MntKind::codeSpaces, codeSpacesAt, QStringLiteral("« 12 34» → «1234»"),
            MntItemCode { id["codeSpaces"], QStringLiteral("1234") });
        id["code1234"] = item(QStringLiteral("عدس"), QStringLiteral("1234"));
        const MntPlace code1234At = itemAt(id["code1234"], QStringLiteral("عدس"), QStringLiteral("1234"));
        id["noPrices"] = item(QStringLiteral("ملح"), {}, {}, false);
        // Without a price row each price column is reported by itself, with 0 as the value to put
        // in.
        for (db::MntPriceColumn column : db::kMntPriceColumns) {
            add(MntKind::priceBad, itemAt(id["noPrices"], QStringLiteral("ملح")),
                db::mntPriceColumnName(column), MntPriceFix { id["noPrices"], column, 0 });
        }
        id["prices"] = item(QStringLiteral("زيت"));
        // One fault per column, expected in column order. '1,250' can be read as 1250, the blob
        // cannot be read and becomes 0, and 9e999 is beyond the range of a double, so SQLite
        // stores infinity. The negative and the huge price come with no replacement value.
        exec(QStringLiteral(
                 "UPDATE tblMatPrices SET Price1 = '1,250', Price3 = X'00FF', Price4 = -5, PriceU1 = 2e12, "
                 "PriceU2 = 9e999 WHERE MID = ?"),
            { id["prices"] });
        const MntPlace pricesAt = itemAt(id["prices"], QStringLiteral("زيت"));
        add(MntKind::priceText, pricesAt, QStringLiteral("Price1 «1,250»"),
            MntPriceFix { id["prices"], db::MntPriceColumn::price1, 1250 });
        add(MntKind::priceText, pricesAt, QStringLiteral("Price3 «x'00FF'»"),
            MntPriceFix { id["prices"], db::MntPriceColumn::price3, 0 });
        add(MntKind::priceNegative, pricesAt, QStringLiteral("Price4 -5.00"));
        add(MntKind::priceHuge, pricesAt, QStringLiteral("PriceU1 2,000,000,000,000"));
        add(MntKind::priceBad, pricesAt, QStringLiteral("PriceU2"),
            MntPriceFix { id["prices"], db::MntPriceColumn::priceU2, 0 });
        // Just at the limit: sound.
        id["priceAtLimit"] = item(QStringLiteral("ذهب"));
        exec(QStringLiteral("UPDATE tblMatPrices SET Price1 = 1e12 WHERE MID = ?"), { id["priceAtLimit"] });
        id["qty2000"] = item(QStringLiteral("دقيق"));
        // Text with a thousands separator still gives a number, 2000, whereas the word stored for
        // the next item gives 0.
        exec(QStringLiteral("UPDATE tblMats SET FBalance = '2,000' WHERE MID = ?"), { id["qty2000"] });
        add(MntKind::qtyText, itemAt(id["qty2000"], QStringLiteral("دقيق")), QStringLiteral("«2,000»"),
            MntQtyFix { id["qty2000"], 2000 });
        id["qtyWord"] = item(QStringLiteral("خل"));
        exec(QStringLiteral("UPDATE tblMats SET FBalance = 'ثلاثة' WHERE MID = ?"), { id["qtyWord"] });
        add(MntKind::qtyText, itemAt(id["qtyWord"], QStringLiteral("خل")), QStringLiteral("«ثلاثة»"),
            MntQtyFix { id["qtyWord"], 0 });
        id["units"] = item(QStringLiteral("علبة"));
        // Each slot has one fault: slot 2 has a usable factor of 2 but a missing unit, slot 3 a
        // live unit but a factor of 0. The details read as slot and factor, "2: 2.0" and "3: 0.0".
        exec(QStringLiteral("UPDATE tblMats SET UID2 = 999, CU2 = 2, UID3 = ?, CU3 = 0 WHERE MID = ?"),
            { liveUnit, id["units"] });
        add(MntKind::unitBad, itemAt(id["units"], QStringLiteral("علبة")), QStringLiteral("2: 2.0"),
            MntUnitFix { id["units"], 2 });
        add(MntKind::unitBad, itemAt(id["units"], QStringLiteral("علبة")), QStringLiteral("3: 0.0"),
            MntUnitFix { id["units"], 3 });
        id["goodUnit"] = item(QStringLiteral("كرتون"));
        exec(QStringLiteral("UPDATE tblMats SET UID2 = ?, CU2 = 12 WHERE MID = ?"),
            { liveUnit, id["goodUnit"] });
        // Without its leading zeros the code has 7 digits, and ScaleDigits is 7 too. The item
        // gives two findings, while the next one, with the code 00012 and ScaleDigits left alone,
        // gives none.
        id["scale"] = item(QStringLiteral("جبن"), QStringLiteral("0001234567"));
        exec(QStringLiteral("UPDATE tblMats SET ScaleItem = 1, ScaleDigits = 7 WHERE MID = ?"),
            { id["scale"] });
        const MntPlace scaleAt = itemAt(id["scale"], QStringLiteral("جبن"), QStringLiteral("0001234567"));
        add(MntKind::scaleDigits, scaleAt, QStringLiteral("7"), id["scale"]);
        add(MntKind::scaleCodeLong, scaleAt, QStringLiteral("7 > 5"));
        id["scaleOk"] = item(QStringLiteral("لحم"), QStringLiteral("00012"));
        exec(QStringLiteral("UPDATE tblMats SET ScaleItem = 1 WHERE MID = ?"), { id["scaleOk"] });
        id["hugeText"] = item(QStringLiteral("بن"));
        // Guards against a finding as long as the stored text: of 100,000 characters the detail
        // keeps 80 and an ellipsis.
        exec(QStringLiteral("UPDATE tblMatPrices SET Price1 = ? WHERE MID = ?"),
            { QString(100000, u'x'), id["hugeText"] });
        add(MntKind::priceText, itemAt(id["hugeText"], QStringLiteral("بن")),
            QStringLiteral("Price1 «") + QString(80, u'x') + QStringLiteral("…»"),
            MntPriceFix { id["hugeText"], db::MntPriceColumn::price1, 0 });
        // Cleans to 5566, which no other item has, so it is reported for its spaces but not as a
        // duplicate.
        id["codeOwn"] = item(QStringLiteral("تمر"), QStringLiteral("55 66"));
        add(MntKind::codeSpaces, itemAt(id["codeOwn"], QStringLiteral("تمر"), QStringLiteral("55 66")),
            QStringLiteral("«55 66» → «5566»"), MntItemCode { id["codeOwn"], QStringLiteral("5566") });
        // Name, code and balance are all faulty, but the item is marked deleted, so none of them
        // is expected. A line in step 3 uses it again.
        id["gone"] = item(QStringLiteral("  محذوف"), QStringLiteral(" 9 "));
        exec(QStringLiteral("UPDATE tblMats SET IsDelete = 1, FBalance = 'x' WHERE MID = ?"), { id["gone"] });
        // Step 2b: both items of one cleaned code.
        add(MntKind::codeDuplicate, codeSpacesAt, QStringLiteral("عدس"));
        // Each item of the pair gets its own finding, and the detail names the other one.
        add(MntKind::codeDuplicate, code1234At, QStringLiteral("أرز"));
        // Step 2c: the broken enabled pattern only.
        MntPlace patternAt;
        patternAt.pattern = broken.name;
        // The text is taken from problems() itself, so the expectation follows the pattern class
        // if its rules change.
        add(MntKind::scalePattern, patternAt, broken.problems().join(u','));

        // Heads: sound ones with their lines first, so that the line step finds them.
        invoice(QStringLiteral("tblSaleInvoice"), QStringLiteral("s1"), 22, 1, 20, 20);
        invoice(QStringLiteral("tblBayInvoice"), QStringLiteral("p1"), 20, 1, 50, 50);
        exec(QStringLiteral("INSERT INTO tblMatSettlement (Guid, SNum, SDate) VALUES ('t7', 7, ?)"), { now });
        exec(QStringLiteral(
                 "INSERT INTO tblMatTransfer (Guid, RNo, Rdate, Wid, Wid2) VALUES ('r3', 3, ?, ?, ?)"),
            { now, mainStore, mainStore });
        invoice(QStringLiteral("tblSaleInvoice"), QStringLiteral("d50"), 22, 50, 10, 10,
            QStringLiteral("IsDelete"), { 1 });
        // The purchase first in time, so that FIFO would cost the sale at 5.
        line(QStringLiteral("p1"), 20, id["clean"], 10, 5, 0, 1, 5);
        // The cost keeps its default of 0, and this difference from the purchase's 5 is what step
        // 7 reports.
        line(QStringLiteral("s1"), 22, id["clean"], 2, 10);

        // Step 3, lines in VID order.
        const qint64 orphan = line(QStringLiteral("gone-head"), 22, id["clean"], 1, 10, 4);
        add(MntKind::lineOrphan,
            lineAt(id["clean"], QStringLiteral("سكر"), 22, QStringLiteral("gone-head"), 0, 5), {}, orphan);
        // The head exists but is marked deleted, which counts as no head at all: the place has
        // number 0, not 50.
        const qint64 ofDeleted = line(QStringLiteral("d50"), 22, id["clean"], 1, 10);
        add(MntKind::lineOrphan, lineAt(id["clean"], QStringLiteral("سكر"), 22, QStringLiteral("d50"), 0, 1),
            {}, ofDeleted);
        // Settlement lines are stored with type 122 but reported with 120. As no item has this id,
        // "#9999" stands in for the name.
        line(QStringLiteral("t7"), 122, 9999, 1, 0);
        add(MntKind::lineNoItem, lineAt(9999, QStringLiteral("#9999"), 120, QStringLiteral("t7"), 7, 1),
            QStringLiteral("#9999"));
        // Both values are bad, and they are joined in one finding rather than reported as two.
        line(QStringLiteral("t7"), 122, id["clean"], QStringLiteral("abc"),
            std::numeric_limits<double>::infinity(), 1);
        add(MntKind::lineBadNumber,
            lineAt(id["clean"], QStringLiteral("سكر"), 120, QStringLiteral("t7"), 7, 2),
            QStringLiteral("Quant «abc» · Price «Inf»"));
        // A deleted item still has its row, so the line is not reported as lacking an item, but
        // the place shows "#" and the id instead of the name.
        line(QStringLiteral("t7"), 122, id["gone"], 0, 0, 2);
        add(MntKind::lineBadNumber,
            lineAt(id["gone"], QStringLiteral("#%1").arg(id["gone"]), 120, QStringLiteral("t7"), 7, 3),
            QStringLiteral("Quant 0"));
        // The pair marks the limit: exactly 10,000,000 passes and half a unit more is reported.
        line(QStringLiteral("r3"), 31, id["clean"], 10000000.0, 0);
        line(QStringLiteral("r3"), 31, id["clean"], 10000000.5, 0, 1);
        add(MntKind::lineBadNumber,
            lineAt(id["clean"], QStringLiteral("سكر"), 31, QStringLiteral("r3"), 3, 2),
            QStringLiteral("Quant 10,000,000.5"));

        // Step 4, sale invoices in id order, then purchases.
        invoice(QStringLiteral("tblSaleInvoice"), QStringLiteral("s1b"), 22, 1, 0, 0);
        add(MntKind::invoiceNumberDup, docAt(22, QStringLiteral("s1b"), 1));
        invoice(QStringLiteral("tblSaleInvoice"), QStringLiteral("s3"), 22, 3, 50, 50);
        exec(QStringLiteral("UPDATE tblSaleInvoice SET Rate = 0, CID = 0 WHERE Guid = 's3'"));
        add(MntKind::invoiceRate, docAt(22, QStringLiteral("s3"), 3), QStringLiteral("0.0"),
            QStringLiteral("s3"));
        // The rate is text, but the invoice is in the main currency, so the finding carries the
        // guid as its payload, as it does for s3 with currency 0.
        invoice(QStringLiteral("tblSaleInvoice"), QStringLiteral("s4"), 22, 4, 50, 50, QStringLiteral("Rate"),
            { "abc" });
        add(MntKind::invoiceRate, docAt(22, QStringLiteral("s4"), 4), QStringLiteral("abc"),
            QStringLiteral("s4"));
        invoice(QStringLiteral("tblSaleInvoice"), QStringLiteral("s5"), 22, 5, 50, 50);
        // The same zero rate as s3, but in a foreign currency, so the finding has no payload.
        exec(QStringLiteral("UPDATE tblSaleInvoice SET Rate = 0, CID = ? WHERE Guid = 's5'"), { foreignCid });
        add(MntKind::invoiceRate, docAt(22, QStringLiteral("s5"), 5), QStringLiteral("0.0"));
        // 10 * 2 is 20, so 20.02 is off by 0.02 and reported. The 20.01 of s7 below is within the
        // tolerance and gives nothing.
        invoice(QStringLiteral("tblSaleInvoice"), QStringLiteral("s6"), 22, 6, 10, 20.02,
            QStringLiteral("Rate"), { 2 });
        add(MntKind::invoiceLTotal, docAt(22, QStringLiteral("s6"), 6), QStringLiteral("20.02 ≠ 20.00"),
            MntInvoiceTotal { db::MntInvoiceTable::sale, QStringLiteral("s6"), 20 });
        invoice(QStringLiteral("tblSaleInvoice"), QStringLiteral("s7"), 22, 7, 10, 20.01,
            QStringLiteral("Rate"), { 2 });
        invoice(QStringLiteral("tblSaleInvoice"), QStringLiteral("s8"), 22, 8, 90, 90);
        line(QStringLiteral("s8"), 22, id["clean"], 1, 100);
        add(MntKind::invoiceTotal, docAt(22, QStringLiteral("s8"), 8), QStringLiteral("90.00 ≠ 100.00"));
        invoice(QStringLiteral("tblSaleInvoice"), QStringLiteral("s9"), 22, 9, 0, 0, QStringLiteral("CSid"),
            { 9999 });
        add(MntKind::invoiceParty, docAt(22, QStringLiteral("s9"), 9));
        // HowBill is 2 and no party is given, which is reported just like the unknown party of s9.
        invoice(QStringLiteral("tblSaleInvoice"), QStringLiteral("s10"), 22, 10, 0, 0,
            QStringLiteral("HowBill"), { 2 });
        add(MntKind::invoiceParty, docAt(22, QStringLiteral("s10"), 10));
        const QDateTime in1999(QDate(1999, 6, 1), QTime(12, 0));
        // Given a party that exists, so that the date set below is its one fault.
        invoice(QStringLiteral("tblSaleInvoice"), QStringLiteral("s11"), 22, 11, 0, 0, QStringLiteral("CSid"),
            { party });
        exec(QStringLiteral("UPDATE tblSaleInvoice SET IDate = ? WHERE Guid = 's11'"), { in1999 });
        add(MntKind::dateBad, docAt(22, QStringLiteral("s11"), 11), QStringLiteral("1999-06-01"));
        invoice(QStringLiteral("tblSaleInvoice"), QStringLiteral("s12"), 22, 12, 0, 0);
        // 367 days ahead is reported and the 365 of s13 is not, so the limit lies between them.
        // The expected text is formatted from the same `now`, as it changes from day to day.
        exec(QStringLiteral("UPDATE tblSaleInvoice SET IDate = ? WHERE Guid = 's12'"), { now.addDays(367) });
        add(MntKind::dateBad, docAt(22, QStringLiteral("s12"), 12), Fmt::date(now.addDays(367)));
        invoice(QStringLiteral("tblSaleInvoice"), QStringLiteral("s13"), 22, 13, 0, 0);
        exec(QStringLiteral("UPDATE tblSaleInvoice SET IDate = ? WHERE Guid = 's13'"), { now.addDays(365) });

        // Step 5, vouchers in id order.
        voucher(QStringLiteral("v1"), 1, party, {}, 100, 1, 100, now);
        voucher(QStringLiteral("v2"), 2, {}, 3, 50, 1, 50, now);
        voucher(QStringLiteral("v3"), 3, party, {}, 0, 1, 0, now);
        add(MntKind::voucherBad, docAt(7, QStringLiteral("v3"), 3), QStringLiteral("0.0"));
        // The total is no number, so the finding is a bad voucher alone, with none for the local
        // total.
        voucher(QStringLiteral("v4"), 4, party, {}, QStringLiteral("abc"), 1, 0, now);
        add(MntKind::voucherBad, docAt(7, QStringLiteral("v4"), 4), QStringLiteral("abc"));
        voucher(QStringLiteral("v5"), 5, 9999, {}, 30, 1, 30, now);
        add(MntKind::voucherBad, docAt(7, QStringLiteral("v5"), 5), QStringLiteral("30.0"));
        // 10 at a rate of 2 should make 20 while 10 is stored, and the payload carries the
        // corrected 20.
        voucher(QStringLiteral("v6"), 6, party, {}, 10, 2, 10, now);
        add(MntKind::voucherLTotal, docAt(7, QStringLiteral("v6"), 6), QStringLiteral("10.00 ≠ 20.00"),
            MntVoucherTotal { QStringLiteral("v6"), 20 });
        voucher(QStringLiteral("v7"), 7, party, {}, 10, 1, 10, in1999);
        add(MntKind::dateBad, docAt(7, QStringLiteral("v7"), 7), QStringLiteral("1999-06-01"));

        // Step 6: one row over the limit, one just at it.
        exec(QStringLiteral("INSERT INTO tblMatImage (Mid, Image) VALUES (?, ?), (?, ?)"),
            { id["clean"], QString(160001, u'A'), id["clean"], QString(160000, u'A') });
        add(MntKind::pictureBig, MntPlace::whole(), QStringLiteral("1"), true);

        // Step 7: never re-costed, and the sale line's cost is not the purchase's.
        db::FifoRecostOptions dry;
        dry.dryRun = true;
        // Has to come after the last line is written, the one of s8 in step 4 included, because
        // the expected number is taken from this run instead of being fixed in the code.
        fifoLines = await(this->database->posting().fifoRecost(dry));
        add(MntKind::fifoCost, MntPlace::whole(), QString::number(fifoLines), true);
        // The rows are written either way; a caller that needs only the damaged shop can leave the
        // list out.
        if (expected)
            *expected = std::move(e);
    }

    // Read once per object, so that the rows and the date texts expected from them agree even if a
    // test runs past midnight.
    QDateTime now = QDateTime::currentDateTime();
    qint64 mainStore = 0;
    qint64 mainCid = 0;
    int fifoLines = 0;
    // Item ids under short keys, so that a case can refer to an item after the data is made.
    // Reading an unknown key with [] adds it with id 0, so a misspelt key does not fail by itself.
    std::map<QString, qint64> id;
};

} // namespace tavlo::test::mnt
