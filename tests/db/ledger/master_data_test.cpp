/*
 * Checks the ledger's parties, expenses, pay methods and currencies by saving through the ledger
 * and reading back through it or by plain SQL. Deleting a party, expense or currency keeps the row
 * with IsDelete set, and is refused while certain live records name it. Several counts include
 * rows that a new database already holds: one main currency, one cash box and ten expense kinds.
 * Where a test must show that a row was or was not written, it first sets UpdatedAt to 1000, a
 * time far in the past.
 */
#include "ledger_fixture.h"
#include "tavlo/db/ledger/ledger_db.h"

namespace tavlo::db::test {
namespace {

using MasterDataTest = LedgerTest;

TEST_F(MasterDataTest, PartySaveInsertsWithANewGuidAndUpdatesOnlyTheGivenColumns)
{
    const qint64 mid = addParty(PartyKind::Customer, "سامر", 25, "0933");
    const Party inserted = *await(db().ledger().partyById(mid));
    // 36 characters is the length of a UUID with dashes and without braces.
    EXPECT_EQ(inserted.guid.size(), 36);
    // Puts the stamp far back, since two saves within the same second could not be told apart by
    // the seconds compared below.
    exec("UPDATE tblCustSupp SET UpdatedAt = 1000 WHERE MID = ?", { mid });

    CustSuppCompanion change;
    // The key turns the save into an update. Only the telephone is set besides it, so name,
    // balance and GUID must survive.
    change.mid = mid;
    change.tel = "0944";
    EXPECT_EQ(await(db().ledger().saveParty(change)), mid);
    const Party updated = *await(db().ledger().partyById(mid));
    EXPECT_EQ(updated.tel, "0944");
    EXPECT_GT(updated.updatedAt.toSecsSinceEpoch(), 1000);
    EXPECT_EQ(updated.aNa, inserted.aNa);
    EXPECT_EQ(updated.fBalance, 25);
    EXPECT_EQ(updated.guid, inserted.guid);
}

TEST_F(MasterDataTest, SavesKeepAGivenGuidAndNeverStoreAnEmptyOne)
{
    ExpensesCompanion own;
    // A GUID given by the caller must be stored as it is, not replaced by a new one.
    own.aNa = "نقل";
    own.guid = "0b6c8f9e-0000-4000-8000-000000000001";
    const qint64 a = await(db().ledger().saveExpense(own));
    EXPECT_EQ(await(db().ledger().expenseById(a))->guid, "0b6c8f9e-0000-4000-8000-000000000001");

    // Two saves with empty GUIDs would collide on the unique index.
    EmpProfCompanion blank;
    blank.aNa = "بطاقة";
    blank.tp = 27;
    blank.guid = "";
    // No key is set, so the same object inserts a new row on each call.
    await(db().ledger().savePayMethod(blank));
    await(db().ledger().savePayMethod(blank));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblEmpProf WHERE GUID = ''").toInt(), 0);
}

TEST_F(MasterDataTest, PartyDeleteIsRefusedOnlyWhileALiveDocumentNamesIt)
{
    // This party has an opening balance but no documents, while the other has one live sale and
    // one live voucher.
    const qint64 mid = addParty(PartyKind::Customer, "زبون", 100);
    const qint64 other = addParty(PartyKind::Customer, "آخر");
    const QString sale = addInvoice(Doc().party(other).lTotal(10));
    addVoucher(DocCode::ReceiptVoucher, other, 5, at(2024, 5, 2));

    EXPECT_TRUE(await(db().ledger().deleteParty(mid))) << "an opening balance does not stop the delete";
    EXPECT_EQ(await(db().ledger().partyById(mid))->isDelete, 1);
    EXPECT_FALSE(await(db().ledger().deleteParty(other)));
    // With the sale deleted, the voucher alone must still block the delete. Only when both are
    // deleted does it go through.
    exec("UPDATE tblSaleInvoice SET IsDelete = 1 WHERE Guid = ?", { sale });
    EXPECT_FALSE(await(db().ledger().deleteParty(other))) << "the voucher still names it";
    exec("UPDATE tblTakePayment SET IsDelete = 1");
    EXPECT_TRUE(await(db().ledger().deleteParty(other)));
    // An id without a row also answers true, unlike deleteCurrency, which answers false for an
    // unknown id.
    EXPECT_TRUE(await(db().ledger().deleteParty(9999)));
}

TEST_F(MasterDataTest, WatchPartiesSearchesNamesAndTelephoneWithTheTextBound)
{
    addParty(PartyKind::Customer, "ياسر", 0, "0933111222");
    addParty(PartyKind::Customer, "أحمد", 0, "0944");
    CustSuppCompanion latin;
    latin.mType = PartyKind::Customer;
    latin.aNa = "تاجر";
    // The quote would break a search text pasted into the SQL, and the percent sign is a wildcard
    // in LIKE.
    latin.eNa = "Trader O'Neil 50%";
    await(db().ledger().saveParty(latin));
    // The supplier and the deleted customer both have 0933 in their telephone, so they would show
    // up if the type or the deletion were ignored.
    addParty(PartyKind::Supplier, "مورد", 0, "0933");
    const qint64 gone = addParty(PartyKind::Customer, "محذوف", 0, "0933");
    await(db().ledger().deleteParty(gone));

    struct Case {
        QString search;
        std::vector<QString> names;
    };
    // Surrounding spaces are dropped, so a blank search lists every live customer by name.
    // Telephones match in the middle, and Latin letters match in either case. A lone % finds all
    // three customers, so it acts as a wildcard and is not looked up as a character. The last text
    // is 1048576 letters of two UTF-8 bytes each, far over SQLite's default limit of 50000 bytes
    // for a LIKE pattern.
    const Case cases[] = {
        { "  ", { "أحمد", "تاجر", "ياسر" } },
        { "3111", { "ياسر" } },
        { " trader ", { "تاجر" } },
        { "o'neil", { "تاجر" } },
        { "50%", { "تاجر" } },
        { "%", { "أحمد", "تاجر", "ياسر" } },
        { "x'); DROP TABLE tblCustSupp; --", {} },
        // Beyond what a stored text may hold (and what SQLite takes as a pattern): nothing.
        { QString(1 << 20, QChar(0x064A)), {} },
    };
    for (const Case& c : cases) {
        Answers<std::vector<Party>> answers;
        // Receiver and answers are declared before the stream, so the stream ends first on each
        // pass.
        QObject receiver;
        auto stream = db().ledger().watchParties(PartyKind::Customer, c.search, &receiver, answers.sink());
        // The message is cut to 40 characters because one search text has over a million.
        ASSERT_TRUE(answers.waitFor(1)) << c.search.left(40).toStdString();
        std::vector<QString> names;
        for (const Party& p : answers.got.front())
            names.push_back(p.aNa);
        EXPECT_EQ(names, c.names) << c.search.left(40).toStdString();
    }
    // Three live customers, the supplier and the deleted customer: the search text holding DROP
    // TABLE was treated as data.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblCustSupp").toInt(), 5);
}

TEST_F(MasterDataTest, CurrenciesListTheMainOneFirstAndDeletesCheckTheirUses)
{
    CListCompanion a;
    a.aNa = "أ دولار";
    // Both names begin with letters that sort ahead of the seeded currency, so finding the main
    // one first cannot be the effect of sorting by name.
    a.price = 5.0;
    const qint64 dollar = await(db().ledger().saveCurrency(a));
    // The save does not write the new key back into the object, so changing the name and saving
    // again makes a second currency.
    a.aNa = "ب يورو";
    const qint64 euro = await(db().ledger().saveCurrency(a));
    CustSuppCompanion p;
    p.mType = 1;
    p.aNa = "زبون";
    p.cid = euro;
    await(db().ledger().saveParty(p));

    const std::vector<Currency> list = await(db().ledger().currencies());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].isMain, 1) << "the seeded main currency sorts last by name";
    EXPECT_EQ(list[1].cid, dollar);

    const qint64 mainId = list[0].cid;
    // Three separate reasons to refuse: it is the main currency, a live party uses it, or no such
    // row exists.
    EXPECT_FALSE(await(db().ledger().deleteCurrency(mainId)));
    EXPECT_FALSE(await(db().ledger().deleteCurrency(euro))) << "named by a live party";
    EXPECT_FALSE(await(db().ledger().deleteCurrency(4242)));
    EXPECT_TRUE(await(db().ledger().deleteCurrency(dollar)));
    // currencies() leaves out the deleted row, while allCurrencies() and currencyById() still find
    // it.
    EXPECT_EQ(await(db().ledger().currencies()).size(), 2u);
    EXPECT_EQ(await(db().ledger().allCurrencies()).size(), 3u);
    EXPECT_EQ(await(db().ledger().currencyById(dollar))->isDelete, 1);
}

// Sets up currencies whose rates are easy to trace: B at 5, C at 10, D at 0, and E at 10 but
// deleted. The base SetUp must run first, because it opens the database that the ledger calls
// need.
class MainCurrencyTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        mainId = await(db().ledger().mainCurrency())->cid;
        b = add("B", 5);
        c = add("C", 10);
        d = add("D", 0);
        e = add("E", 10);
        // Marked by SQL, so this setup does not rest on the rules of deleteCurrency.
        exec("UPDATE tblCList SET IsDelete = 1 WHERE CID = ?", { e });
    }
    qint64 add(const QString& name, double rate)
    {
        CListCompanion row;
        row.aNa = name;
        row.price = rate;
        return await(db().ledger().saveCurrency(row));
    }
    double rateOf(qint64 cid) { return await(db().ledger().currencyById(cid))->price; }

    qint64 mainId = 0, b = 0, c = 0, d = 0, e = 0;
};

TEST_F(MainCurrencyTest, SwitchRebasesEveryRateOnTheNewMainCurrency)
{
    // Each rate is divided by B's old rate of 5. The former main currency goes from 1 to 1 / 5 =
    // 0.2, C from 10 to 2, and D, counted as 1, also to 0.2.
    ASSERT_TRUE(await(db().ledger().setMainCurrency(b)));
    EXPECT_EQ(await(db().ledger().mainCurrency())->cid, b);
    EXPECT_DOUBLE_EQ(rateOf(b), 1.0);
    EXPECT_DOUBLE_EQ(rateOf(mainId), 0.2);
    EXPECT_DOUBLE_EQ(rateOf(c), 2.0);
    EXPECT_DOUBLE_EQ(rateOf(d), 0.2) << "a rate of 0 counts as 1";
    EXPECT_DOUBLE_EQ(rateOf(e), 2.0) << "deleted rows are re-based too";
    // The old main currency must lose its flag in the same switch.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblCList WHERE IsMain = 1").toInt(), 1);
}

TEST_F(MainCurrencyTest, SwitchToTheCurrentMainOrADeletedCurrencyChangesNothing)
{
    // With every stamp set to 1000, a single row saved by one of the calls below would show in the
    // final count.
    exec("UPDATE tblCList SET UpdatedAt = 1000");
    // Choosing the currency that is already the main one succeeds without writing; a deleted or
    // unknown one is refused.
    EXPECT_TRUE(await(db().ledger().setMainCurrency(mainId)));
    EXPECT_FALSE(await(db().ledger().setMainCurrency(e)));
    EXPECT_FALSE(await(db().ledger().setMainCurrency(777)));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblCList WHERE UpdatedAt <> 1000").toInt(), 0);
}

TEST_F(MainCurrencyTest, SwitchIsRefusedForEveryCurrencyOnceASaleExists)
{
    addInvoice(Doc().lTotal(10).howBill(1));
    EXPECT_TRUE(await(db().ledger().hasMainCurrencyData()));
    EXPECT_FALSE(await(db().ledger().setMainCurrency(b)));
    // Even the current main currency is refused here, although the same call succeeds on a
    // database without sales. The check for existing data therefore comes before the check for an
    // unchanged choice.
    EXPECT_FALSE(await(db().ledger().setMainCurrency(mainId)));
    EXPECT_DOUBLE_EQ(rateOf(b), 5.0);
}

TEST_F(MasterDataTest, MainCurrencyDataCountsLiveRecordsThatDependOnIt)
{
    struct Case {
        const char* what;
        const char* sql;
        bool depends;
    };
    // The order matters, since the cases share one database. Items and parties stay from case to
    // case: item m2 is inserted for the zero prices and used again for the price that counts.
    const Case cases[] = {
        { "nothing", "SELECT 1", false },
        { "deleted sale",
            "INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, IsDelete) VALUES ('g1', 22, 1, 0, 1)",
            false },
        { "party without amounts", "INSERT INTO tblCustSupp (GUID, MType, ANa) VALUES ('p0', 1, 'x')",
            false },
        { "prices of a deleted item",
            "INSERT INTO tblMats (GUID, ANa, IsDelete) VALUES ('m1', 'x', 1); "
            "INSERT INTO tblMatPrices (MID, Price4) SELECT MID, 3 FROM tblMats WHERE GUID = 'm1'",
            false },
        { "zero prices of a live item",
            "INSERT INTO tblMats (GUID, ANa) VALUES ('m2', 'x'); "
            "INSERT INTO tblMatPrices (MID) SELECT MID FROM tblMats WHERE GUID = 'm2'",
            false },
        { "a price of a live item",
            "INSERT INTO tblMatPrices (MID, PriceU2) SELECT MID, 1 FROM tblMats WHERE GUID = 'm2'", true },
        { "a credit limit",
            "INSERT INTO tblCustSupp (GUID, MType, ANa, MaxBalance) VALUES ('p1', 2, 'x', 50)", true },
        { "a live voucher",
            "INSERT INTO tblTakePayment (Guid, Ptype, Pnum, Pdate, Total) VALUES ('v', 7, 1, 0, 1)", true },
    };
    for (const Case& c : cases) {
        await(db().run([sql = QString::fromUtf8(c.sql)](DbContext& ctx) {
            // Clears what earlier cases left that could count by itself, namely prices, vouchers
            // and credit limits, so each answer is due to its own case.
            ctx.executeScript("DELETE FROM tblMatPrices; DELETE FROM tblTakePayment; "
                              "UPDATE tblCustSupp SET MaxBalance = 0;");
            // Some cases hold two statements, so they are run as a script.
            ctx.executeScript(sql);
        }));
        EXPECT_EQ(await(db().ledger().hasMainCurrencyData()), c.depends) << c.what;
    }
}

TEST_F(MasterDataTest, DefaultPayMethodPrefersTheActiveCashBox)
{
    const qint64 seededCash = await(db().ledger().defaultPayMethod())->natId;
    // The cash box moves to 10 so that the card at 2 has the lower key. Without this, a plain
    // choice of the lowest key could pass too.
    exec("UPDATE tblEmpProf SET NatID = 10 WHERE NatID = ?", { seededCash });
    exec("INSERT INTO tblEmpProf (NatID, GUID, ANa, Tp) VALUES (2, 'card', 'بطاقة', 27)");
    EXPECT_EQ(await(db().ledger().defaultPayMethod())->natId, 10) << "the cash box wins over a lower NatID";
    exec("UPDATE tblEmpProf SET IsActive = 0 WHERE NatID = 10");
    EXPECT_EQ(await(db().ledger().defaultPayMethod())->natId, 2);
    // With no active method left, the answer is empty and does not fall back to an inactive one.
    exec("UPDATE tblEmpProf SET IsActive = 0");
    EXPECT_FALSE(await(db().ledger().defaultPayMethod()).has_value());
}

TEST_F(MasterDataTest, DeliveryMethodsAreListedByActivity)
{
    // The two rows with Tp 50 are the ones the delivery lists return; the third is an inactive
    // method of another kind.
    exec("INSERT INTO tblEmpProf (GUID, ANa, Tp, IsActive) VALUES ('d1', 'توصيل', 50, 1), ('d2', 'سريع', 50, "
         "0), "
         "('w', 'محفظة', 7, 0)");
    // The seeded cash box has a GUID the test does not know, so any GUID other than the three
    // inserted ones is shown as cash.
    const auto names = [](const std::vector<PayMethod>& list) {
        std::vector<QString> out;
        for (const PayMethod& m : list)
            out.push_back(
                m.guid == "d1" || m.guid == "d2" || m.guid == "w" ? m.guid : QStringLiteral("cash"));
        return out;
    };
    // By default only active methods are listed, delivery included; passing false adds the
    // inactive ones.
    EXPECT_EQ(names(await(db().ledger().payMethods())), (std::vector<QString> { "cash", "d1" }));
    EXPECT_EQ(
        names(await(db().ledger().payMethods(false))), (std::vector<QString> { "cash", "d1", "d2", "w" }));
    EXPECT_EQ(names(await(db().ledger().deliveryMethods())), (std::vector<QString> { "d1" }));
    Answers<std::vector<PayMethod>> watched;
    QObject receiver;
    auto stream = db().ledger().watchDeliveryMethods(&receiver, watched.sink());
    ASSERT_TRUE(watched.waitFor(1));
    // The watched list also holds the inactive d2, unlike the single read above.
    EXPECT_EQ(names(watched.got.front()), (std::vector<QString> { "d1", "d2" }));
}

TEST_F(MasterDataTest, DeletedPayMethodStaysOnItsDocuments)
{
    const qint64 cash = await(db().ledger().defaultPayMethod())->natId;
    const QString guid = addInvoice(Doc().lTotal(10).howBill(1).payId(cash));
    // Use by a live invoice does not stop this delete, in contrast to parties, currencies and
    // expenses. The invoice keeps its PayID.
    EXPECT_EQ(await(db().ledger().deletePayMethod(cash)), 1);
    EXPECT_TRUE(await(db().ledger().payMethods()).empty());
    EXPECT_EQ(scalar("SELECT PayID FROM tblSaleInvoice WHERE Guid = ?", { guid }).toInt(), cash);
}

TEST_F(MasterDataTest, ExpenseDeleteIsRefusedWhileALiveVoucherPaysIt)
{
    const std::vector<Expense> kinds = await(db().ledger().expensesList());
    // The ten kinds come with a new database, and the test takes whichever is listed first.
    ASSERT_EQ(kinds.size(), 10u);
    const qint64 rent = kinds.front().expId;
    addVoucher(DocCode::PaymentVoucher, std::nullopt, 50, at(2024, 5, 1), rent);
    EXPECT_FALSE(await(db().ledger().deleteExpense(rent)));
    // Once the voucher is deleted, nothing live names the expense and the same call succeeds.
    exec("UPDATE tblTakePayment SET IsDelete = 1");
    EXPECT_TRUE(await(db().ledger().deleteExpense(rent)));
    EXPECT_EQ(await(db().ledger().expensesList()).size(), 9u);
    EXPECT_EQ(await(db().ledger().expenseById(rent))->isDelete, 1);
}

TEST_F(MasterDataTest, KeptCurrencyListIsCurrentUntilTheNextCurrencyWrite)
{
    // Nothing is kept until the first read has filled it.
    EXPECT_EQ(db().ledger().currenciesKept(), nullptr);
    const auto read = await(db().ledger().currenciesKeptRead());
    ASSERT_EQ(read->size(), 1u);
    // Comparing pointers shows that the kept object itself is handed out, not an equal copy from a
    // second read.
    EXPECT_EQ(db().ledger().currenciesKept().get(), read.get());

    // A reopened list gets the kept answer at once, and no repeat of an equal live one.
    Answers<std::vector<Currency>> answers;
    QObject receiver;
    auto stream = db().ledger().watchCurrenciesKept(&receiver, answers.keptSink());
    // Checked without waiting: the kept list must reach the sink during the call itself.
    EXPECT_EQ(answers.got.size(), 1u);
    // Leaves time for the live query to answer. Its list equals the kept one, so the count must
    // stay at 1.
    tavlo::test::spinFor(100);
    EXPECT_EQ(answers.got.size(), 1u);

    CListCompanion row;
    row.aNa = "دولار";
    await(db().ledger().saveCurrency(row));
    settle();
    ASSERT_TRUE(answers.waitFor(2));
    EXPECT_EQ(answers.got.back().size(), 2u);
    // The stream is closed before the next write, so its own re-read cannot put a fresh list in
    // place of the outdated one.
    stream.reset();
    // Naming tblCList is what tells the memo about this write. After settle() the kept list is
    // outdated and no longer handed out.
    exec("UPDATE tblCList SET Code = 'x'", {}, { "tblCList" });
    settle();
    EXPECT_EQ(db().ledger().currenciesKept(), nullptr);
}

} // namespace
} // namespace tavlo::db::test
