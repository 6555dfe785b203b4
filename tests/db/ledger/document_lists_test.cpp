/*
 * Checks the document lists: the days that have documents, the documents of a day, the invoices of
 * a party, and the movements of a period. daysOf and docsOf open a watch, wait for its answer and
 * close it, so a test can read a watched list as if it were a plain call. The kept answers are
 * tested by writing, settling and looking again. For the movements, expectMovementsAsDefined runs
 * a plain SQL statement beside the ledger's own list and compares the two row by row, first on a
 * few dozen mixed documents and then on thousands.
 */
#include "ledger_fixture.h"
#include "tavlo/db/ledger/ledger_db.h"

namespace tavlo::db::test {
namespace {

using DocumentListsTest = LedgerTest;

// Gives the last answer that arrived, since a watch may answer more than once; the short spin
// leaves time for a later one. EXPECT is used because ASSERT cannot return from a function with a
// value, so a watch that stays silent marks the test failed and gives an empty list.
std::vector<DocDay> daysOf(LedgerTest& t, int type)
{
    Answers<std::vector<DocDay>> answers;
    QObject receiver;
    // Declared last and so destroyed first: the watch ends while the receiver and the answers it
    // writes to still exist.
    auto stream = t.db().ledger().watchDocDays(type, &receiver, answers.keptSink());
    EXPECT_TRUE(answers.waitFor(1));
    tavlo::test::spinFor(20);
    return answers.got.empty() ? std::vector<DocDay>() : answers.got.back();
}

// Works as daysOf does, for the documents of one type on one day.
std::vector<DocSummary> docsOf(LedgerTest& t, int type, const QDateTime& day)
{
    Answers<std::vector<DocSummary>> answers;
    QObject receiver;
    auto stream = t.db().ledger().watchDocsOn(type, day, &receiver, answers.keptSink());
    EXPECT_TRUE(answers.waitFor(1));
    tavlo::test::spinFor(20);
    return answers.got.empty() ? std::vector<DocSummary>() : answers.got.back();
}

// Both ends of 1 May belong to it: midnight and 23:59:59 fold with 8 o'clock into 3 documents, 10
// + 20 + 30 = 60. The return of 2 May is of another type and makes no day in this list.
TEST_F(DocumentListsTest, DaysFoldTheDocumentsOfEachLocalDayNewestFirst)
{
    addInvoice(Doc().lTotal(10).date(at(2024, 5, 1, 8)));
    addInvoice(Doc().lTotal(20).date(at(2024, 5, 1, 0, 0, 0)));
    const QString last = addInvoice(Doc().lTotal(30).date(at(2024, 5, 1, 23, 59, 59)));
    const QString only = addInvoice(Doc().lTotal(5).date(at(2024, 5, 3, 0, 0, 0)));
    addInvoice(Doc().type(DocCode::SaleReturn).lTotal(7).date(at(2024, 5, 2)));

    std::vector<DocDay> days = daysOf(*this, DocCode::Sale);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].day, QDateTime(QDate(2024, 5, 3), QTime(0, 0)));
    EXPECT_EQ(days[0].count, 1);
    EXPECT_EQ(days[1].day, QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    EXPECT_EQ(days[1].count, 3);
    EXPECT_DOUBLE_EQ(days[1].total, 60);

    // Deleting the one document of 3 May removes that day altogether, and 1 May falls to 10 + 20 =
    // 30. The table is named so that the ledger learns of a write made behind its back.
    exec("UPDATE tblSaleInvoice SET IsDelete = 1 WHERE Guid IN (?, ?)", { last, only }, { "tblSaleInvoice" });
    days = daysOf(*this, DocCode::Sale);
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].count, 2);
    EXPECT_DOUBLE_EQ(days[0].total, 30);
}

TEST_F(DocumentListsTest, DaysAcrossAClockChangeKeepTheirOwnDocuments)
{
    // Both days change the clock in America/New_York; elsewhere they are ordinary days.
    for (const QDate day : { QDate(2024, 3, 10), QDate(2024, 11, 3) }) {
        // Where the clock changes, a day counted as 24 hours goes wrong both ways. On 3 November,
        // 25 hours long, the sale at 23:30 comes 24.5 hours after midnight and would be lost; on
        // 10 March, 23 hours long, the next day's 0:15 comes 23.25 hours after midnight and would
        // be taken in.
        addInvoice(Doc().lTotal(1).date(QDateTime(day, QTime(0, 30))));
        addInvoice(Doc().lTotal(2).date(QDateTime(day, QTime(23, 30))));
        addInvoice(Doc().lTotal(4).date(QDateTime(day.addDays(1), QTime(0, 15))));
        addInvoice(Doc().lTotal(8).date(QDateTime(day.addDays(-1), QTime(23, 45))));
    }
    const std::vector<DocDay> days = daysOf(*this, DocCode::Sale);
    // Each of the two dates brings itself and both its neighbours, three days apiece.
    ASSERT_EQ(days.size(), 6u);
    for (const QDate day : { QDate(2024, 3, 10), QDate(2024, 11, 3) }) {
        const auto it = std::find_if(
            days.begin(), days.end(), [&](const DocDay& d) { return d.day == QDateTime(day, QTime(0, 0)); });
        ASSERT_NE(it, days.end()) << day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(it->count, 2);
        // 1 + 2 = 3 are the day's own sales. A 4 or an 8 in the sum would point to the day after
        // or the day before.
        EXPECT_DOUBLE_EQ(it->total, 3);
        const std::vector<DocSummary> docs = docsOf(*this, DocCode::Sale, it->day);
        ASSERT_EQ(docs.size(), 2u);
        EXPECT_DOUBLE_EQ(docs[0].lTotal, 2) << "newest first";
    }
}

// The first voucher has both a party and an expense kind, and the party wins; the second has the
// kind alone; the third has neither and shows an empty name. Newest first, they are read back in
// reverse.
TEST_F(DocumentListsTest, VoucherListsNameThePartyElseTheExpenseKind)
{
    const qint64 mid = addParty(PartyKind::Supplier, "مورد");
    const Expense rent = await(db().ledger().expensesList()).front();
    addVoucher(DocCode::PaymentVoucher, mid, 10, at(2024, 5, 1, 9), rent.expId, 1);
    addVoucher(DocCode::PaymentVoucher, std::nullopt, 20, at(2024, 5, 1, 10), rent.expId, 2);
    addVoucher(DocCode::PaymentVoucher, std::nullopt, 30, at(2024, 5, 1, 11), std::nullopt, 3);
    addVoucher(DocCode::ReceiptVoucher, mid, 40, at(2024, 5, 1, 11), std::nullopt, 4);

    const std::vector<DocSummary> docs = docsOf(*this, DocCode::PaymentVoucher, at(2024, 5, 1));
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(docs[0].party, "");
    EXPECT_EQ(docs[1].party, rent.aNa);
    EXPECT_EQ(docs[2].party, "مورد");
    // Vouchers have no pay kind of their own and are listed with 0.
    EXPECT_EQ(docs[2].howBill, 0);
}

TEST_F(DocumentListsTest, KeptDayDocumentsGoStaleWithAPartyWriteAndComeBackFresh)
{
    const qint64 mid = addParty(PartyKind::Customer, "زبون");
    addInvoice(Doc().party(mid).lTotal(10).date(at(2024, 5, 1, 9)));
    const QDateTime day = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
    // Looking at the kept answer starts no read: before the first watch there is nothing.
    EXPECT_EQ(db().ledger().docsOnKept(DocCode::Sale, day), nullptr);

    Answers<std::vector<DocSummary>> answers;
    auto receiver = std::make_unique<QObject>();
    auto stream = db().ledger().watchDocsOn(DocCode::Sale, day, receiver.get(), answers.keptSink());
    ASSERT_TRUE(answers.waitFor(1));
    ASSERT_NE(db().ledger().docsOnKept(DocCode::Sale, day), nullptr);
    EXPECT_EQ(db().ledger().docsOnKept(DocCode::Sale, day)->front().party, "زبون");
    // Closing the watch does not drop the kept answer; the next watch is served from it.
    stream.reset();

    // A list that opens again shows the kept answer at once and no repeat of an equal one.
    Answers<std::vector<DocSummary>> again;
    stream = db().ledger().watchDocsOn(DocCode::Sale, day, receiver.get(), again.keptSink());
    // Checked before the event loop runs again, so this one answer was delivered inside the call
    // itself.
    EXPECT_EQ(again.got.size(), 1u);
    tavlo::test::spinFor(100);
    EXPECT_EQ(again.got.size(), 1u);
    stream.reset();

    // No document changes here, but the list shows party names, so a write to the party table has
    // to drop it as well.
    exec("UPDATE tblCustSupp SET ANa = 'زبون جديد'", {}, { "tblCustSupp" });
    settle();
    EXPECT_EQ(db().ledger().docsOnKept(DocCode::Sale, day), nullptr);
    EXPECT_EQ(db().ledger().docsOnKept(DocCode::Sale, day.addDays(1)), nullptr);
    EXPECT_EQ(docsOf(*this, DocCode::Sale, day).front().party, "زبون جديد");
    ASSERT_NE(db().ledger().docsOnKept(DocCode::Sale, day), nullptr);
    EXPECT_EQ(db().ledger().docsOnKept(DocCode::Sale, day)->front().party, "زبون جديد");
    // The list of days was not watched in this test, so reading the documents of a day did not
    // fill it.
    EXPECT_EQ(db().ledger().docDaysKept(DocCode::Sale), nullptr);
}

TEST_F(DocumentListsTest, SamenessLooksAtWhatTheListShows)
{
    // Each case changes a copy of this one, so a difference comes from that change alone.
    DocSummary base { "g", 22, 1, at(2024, 5, 1), "زبون", 10, 10, 2, 1, 1 };
    struct Case {
        const char* what;
        std::function<void(DocSummary&)> change;
        bool same;
    };
    const Case cases[] = {
        { "type, currency and rate",
            [](DocSummary& d) {
                d.type = 23;
                d.cid = 4;
                d.rate = 3;
            },
            true },
        { "guid", [](DocSummary& d) { d.guid = "h"; }, false },
        { "party", [](DocSummary& d) { d.party = "x"; }, false },
        { "local total", [](DocSummary& d) { d.lTotal = 11; }, false },
        { "pay kind", [](DocSummary& d) { d.howBill = 1; }, false },
        { "same instant in UTC", [](DocSummary& d) { d.date = d.date.toUTC(); }, false },
    };
    for (const Case& c : cases) {
        DocSummary other = base;
        c.change(other);
        EXPECT_EQ(ledger::sameDocs({ base }, { other }), c.same) << c.what;
    }
    EXPECT_FALSE(ledger::sameDocs({ base }, {}));
    const DocDay day { at(2024, 5, 1, 0), 2, 5 };
    EXPECT_TRUE(ledger::sameDays({ day }, { day }));
    // The day and the count of 2 agree; 6 against 5 alone makes the difference.
    EXPECT_FALSE(ledger::sameDays({ day }, { DocDay { day.day, 2, 6 } }));
}

TEST_F(DocumentListsTest, InvoicesForPartyListTheTypeNewestFirst)
{
    const qint64 mid = addParty(PartyKind::Customer, "زبون");
    const QString mine = addInvoice(Doc().party(mid).lTotal(1).date(at(2024, 5, 2)));
    const QString anonymous = addInvoice(Doc().lTotal(2).howBill(1).date(at(2024, 5, 3)));
    addInvoice(Doc().party(mid).lTotal(3).isDelete(1));
    addInvoice(Doc().type(DocCode::SaleReturn).party(mid).lTotal(4));

    // No party means the invoices of all parties, not those without one: the list holds both the
    // anonymous sale and the customer's. The deleted sale and the return stay out.
    const std::vector<DocSummary> all = await(db().ledger().invoicesForParty(std::nullopt, DocCode::Sale));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].guid, anonymous);
    EXPECT_EQ(all[0].howBill, 1);
    EXPECT_EQ(all[1].guid, mine);
    // This invoice does have a party, yet its name is not filled in here, unlike in the lists of a
    // day.
    EXPECT_TRUE(all[1].party.isEmpty());
    const std::vector<DocSummary> own = await(db().ledger().invoicesForParty(mid, DocCode::Sale));
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].guid, mine);
}

// Compares the list of a period row for row with its plain SQL definition: the three tables'
// live documents of the whole days, newest first; documents of one moment keep the order the
// tables are read in (sales, purchases, vouchers), each table's in the order of its rows.
void expectMovementsAsDefined(LedgerTest& t, const QDateTime& from, const QDateTime& to, size_t atLeast)
{
    // src and r come first in each row and serve only for the order, so the columns to compare
    // start at index 2. The left joins keep documents that have no party. The end bound of
    // 23:59:59 takes in the whole day because dates are stored in whole seconds.
    const SqlRows expected = await(t.db().run([&](DbContext& c) {
        return c.select(
            QStringLiteral(
                "SELECT * FROM (SELECT 0 AS src, h.rowid AS r, h.Guid, h.IType, h.INum, h.IDate AS d,"
                " COALESCE(c.ANa, ''), h.Total, h.LTotal, h.HowBill, h.CID, h.Rate FROM tblSaleInvoice h"
                " LEFT JOIN tblCustSupp c ON c.MID = h.CSid WHERE h.IsDelete = 0"
                " UNION ALL SELECT 1, h.rowid, h.Guid, h.IType, h.INum, h.IDate, COALESCE(c.ANa, ''),"
                " h.Total, h.LTotal, h.HowBill, h.CID, h.Rate FROM tblBayInvoice h"
                " LEFT JOIN tblCustSupp c ON c.MID = h.CSid WHERE h.IsDelete = 0"
                " UNION ALL SELECT 2, v.rowid, v.Guid, v.Ptype, v.Pnum, v.Pdate,"
                " COALESCE(c.ANa, e.ANa, ''), v.Total, v.LTotal, 0, v.CID, v.Rate FROM tblTakePayment v"
                " LEFT JOIN tblCustSupp c ON c.MID = v.CSid LEFT JOIN tblExpenses e ON e.ExpID = v.ExpID"
                " WHERE v.IsDelete = 0)"
                " WHERE d BETWEEN ? AND ? ORDER BY d DESC, src, r"),
            { QDateTime(from.date(), QTime(0, 0)), QDateTime(to.date(), QTime(23, 59, 59)) });
    }));
    const std::vector<DocSummary> list = await(t.db().ledger().accountingMovements(from, to));
    ASSERT_EQ(list.size(), expected.size());
    // The count has to be greater than atLeast, not equal to it. It guards against a comparison of
    // two lists that are both too short to show anything.
    ASSERT_GT(list.size(), atLeast);
    for (size_t i = 0; i < list.size(); ++i) {
        const SqlRow& e = expected[i];
        SCOPED_TRACE(i);
        const DocSummary& d = list[i];
        const bool same = d.guid == e.at(2).toText() && d.type == e.at(3).toInt()
            && d.number == e.at(4).toInt() && d.date == QDateTime::fromSecsSinceEpoch(e.at(5).toInt())
            && d.party == e.at(6).toText() && d.total == e.at(7).toReal() && d.lTotal == e.at(8).toReal()
            && d.howBill == e.at(9).toInt() && d.cid == e.at(10).toInt() && d.rate == e.at(11).toReal(1.0);
        ASSERT_TRUE(same) << d.guid.toStdString() << " where " << e.at(2).toText().toStdString()
                          << " was defined";
    }
}

TEST_F(DocumentListsTest, AccountingMovementsListEveryDocumentOfTheWholeDays)
{
    addInvoice(Doc().lTotal(1).date(at(2024, 5, 1, 8)));
    addInvoice(Doc().type(DocCode::SaleReturn).lTotal(2).date(at(2024, 5, 1, 0, 0, 0)));
    addInvoice(Doc().type(DocCode::Purchase).lTotal(3).date(at(2024, 5, 1, 23, 59, 59)));
    addInvoice(Doc().type(DocCode::PurchaseReturn).lTotal(4).date(at(2024, 5, 1, 10)));
    addVoucher(DocCode::ReceiptVoucher, std::nullopt, 5, at(2024, 5, 1, 9));
    addInvoice(Doc().lTotal(6).date(at(2024, 5, 2, 0, 0, 0)));
    addInvoice(Doc().lTotal(7).date(at(2024, 4, 30, 23, 59, 59)));

    // The start, 15:00, is later than the end, 6:00, and the day still counts whole. Newest first,
    // the purchase at 23:59:59 leads and the return at midnight ends the list, while the sales one
    // second before and right after the day are out.
    const std::vector<DocSummary> list
        = await(db().ledger().accountingMovements(at(2024, 5, 1, 15), at(2024, 5, 1, 6)));
    std::vector<int> types;
    for (const DocSummary& d : list)
        types.push_back(d.type);
    EXPECT_EQ(types, (std::vector<int> { 20, 21, 7, 22, 23 }));
}

TEST_F(DocumentListsTest, AccountingMovementsAgreeWithTheOrderedDefinition)
{
    const qint64 customer = addParty(PartyKind::Customer, "زبون");
    const qint64 supplier = addParty(PartyKind::Supplier, "مورد");
    // Vouchers name their party, else their expense kind, else nothing.
    const qint64 kind = await(db().ledger().expensesList()).front().expId;
    const QDateTime same = at(2024, 5, 7, 12);
    for (int i = 0; i < 30; ++i) {
        // Every fourth round shares one moment, so sales, purchases and vouchers meet there and
        // the order among equal dates is put to the test.
        const QDateTime when = i % 4 == 0 ? same : at(2024, 5, 1 + i % 20, i % 24, i % 60);
        addInvoice(Doc()
                       .type(i % 3 == 0 ? DocCode::SaleReturn : DocCode::Sale)
                       .party(i % 2 ? std::optional<qint64>(customer) : std::nullopt)
                       .lTotal(10.5 + i)
                       .rate(i % 5 == 0 ? 1.25 : 1.0)
                       .howBill(1 + i % 2)
                       .number(100 - i)
                       .date(when)
                       .isDelete(i % 11 == 10 ? 1 : 0));
        if (i % 2 == 0)
            addInvoice(Doc()
                           .type(i % 4 == 0 ? DocCode::Purchase : DocCode::PurchaseReturn)
                           .party(supplier)
                           .lTotal(3.25 * i)
                           .number(i)
                           .date(when));
        // Rounds 9 and 27 give both a party and a kind, round 12 the kind alone and round 6
        // neither, which covers each way a voucher gets its name.
        if (i % 3 == 0)
            addVoucher(i % 2 ? DocCode::ReceiptVoucher : DocCode::PaymentVoucher,
                i % 2 ? std::optional<qint64>(customer) : std::nullopt, 7.0 + i, when,
                i % 4 == 0 || i % 9 == 0 ? std::optional<qint64>(kind) : std::nullopt, i, i == 9 ? 1 : 0);
    }
    addInvoice(Doc().lTotal(99).date(at(2024, 6, 1)));

    // Rounds 10 and 21 delete their sale, leaving 28, and with 15 purchases that makes 43, already
    // past the 40 asked for before any voucher. The sale of 1 June is outside.
    expectMovementsAsDefined(*this, at(2024, 5, 1), at(2024, 5, 31), 40);
}

// The same over more documents than the list takes in one batch, of dates minutes apart with
// many at one moment, purchases whose row ids run below zero (more documents than the tables'
// highest row ids), Guids that are long or not ASCII, and dates two centuries apart.
TEST_F(DocumentListsTest, AccountingMovementsAgreeWithTheDefinitionOverManyAndOddDocuments)
{
    const qint64 customer = addParty(PartyKind::Customer, "زبون");
    const qint64 kind = await(db().ledger().expensesList()).front().expId;
    const QDateTime may = at(2024, 5, 1, 0);
    // Steps of 120 seconds, fewer than 20000 of them, stay within 28 days, so all of these fall in
    // May. 7919 shares no factor with 20000, so no two sales get the same moment and the dates
    // jump about in row order; equal moments arise between the tables.
    exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 12000) "
         "INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, HowBill, CSid, CID, Rate, Total, LTotal, "
         "IsDelete) SELECT printf('sale-%05d', x), CASE WHEN x % 7 = 0 THEN 23 ELSE 22 END, x, "
         "?1 + (x * 7919 % 20000) * 120, 1 + x % 2, CASE WHEN x % 3 = 0 THEN ?2 END, x % 2, 1.5, x, "
         "x * 1.5, x % 13 = 0 FROM n",
        { may, customer }, { "tblSaleInvoice" });
    exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000) "
         "INSERT INTO tblBayInvoice (IID, Guid, IType, INum, IDate, HowBill, CSid, Total, LTotal, "
         "IsDelete) SELECT -x, printf('buy-%05d', x), 20, x, ?1 + (x * 104729 % 20000) * 120, 2, NULL, "
         "x, x, 0 FROM n",
        { may }, { "tblBayInvoice" });
    // The three forms of Guid alternate by x % 3. Party and kind overlap at every twentieth row,
    // where the party's name has to win; x = 5 has the kind alone and x = 1 neither.
    exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000) "
         "INSERT INTO tblTakePayment (Guid, Ptype, Pnum, Pdate, CSid, ExpID, Total, LTotal, IsDelete, PDoc) "
         "SELECT CASE x % 3 WHEN 0 THEN printf('voucher-%05d-with-a-guid-longer-than-usual', x) "
         "WHEN 1 THEN printf('سند-%05d', x) ELSE printf('v-%05d', x) END, 7 + x % 2, x, "
         "?1 + (x * 15485863 % 20000) * 120, CASE WHEN x % 4 = 0 THEN ?2 END, "
         "CASE WHEN x % 5 = 0 THEN ?3 END, x, x, 0, '' FROM n",
        { may, customer, kind }, { "tblTakePayment" });
    // Counted in seconds from 1970, one date is below zero and the other is past the range of a
    // signed 32-bit number.
    addInvoice(Doc().lTotal(1).date(at(1890, 1, 1)));
    addVoucher(DocCode::ReceiptVoucher, std::nullopt, 2, at(2100, 12, 31));

    // 923 of the 12000 sales are deleted, so 11077 + 3000 + 2000 = 16077 documents are left, just
    // above the limit. The second range takes in the two far dates as well.
    expectMovementsAsDefined(*this, at(2024, 5, 1), at(2024, 5, 31), 16000);
    expectMovementsAsDefined(*this, at(1890, 1, 1), at(2100, 12, 31), 16000);
}

TEST_F(DocumentListsTest, MoneyTablesNoticeOnlyDocumentWrites)
{
    int notices = 0;
    QObject receiver;
    const auto connection = db().ledger().watchMoneyTables(&receiver, [&] { ++notices; });
    addParty(PartyKind::Customer, "زبون");
    // Settling before the count gives a late notice the time to arrive; without it, 0 would prove
    // nothing.
    settle();
    EXPECT_EQ(notices, 0);
    addInvoice(Doc().lTotal(1));
    addVoucher(DocCode::ReceiptVoucher, std::nullopt, 1, at(2024, 5, 1));
    settle();
    // One notice for each of the two document writes, and still none for the party.
    EXPECT_EQ(notices, 2);
    QObject::disconnect(connection);
}

} // namespace
} // namespace tavlo::db::test
