/*
 * Tests the account statement of a customer or supplier: running balance, columns, month groups,
 * exports, shared text and reloading. A test writes a party and its documents into the database,
 * opens a StatementPage on a period, then reads back the page's lines, columns, grid and text.
 * Loading is asynchronous, so tests that change an open page note its applied() counter first and
 * spin until it has risen. Documents have to be stored before the load that should find them. Text
 * sent to the sharing layer ends up in a list on the fixture.
 */
#include "ui/page_fixture.h"

#include "ui/grid/grid_on_screen.h"

#include "db/local_time_at.h"
#include "quv_ui/src/look.h"
#include "tavlo/core/doc_types.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/services/paid_info.h"
#include "tavlo/ui/controls/grid_export_button.h"
#include "tavlo/ui/controls/text_share.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/grid/data_grid.h"
#include "tavlo/ui/reports/statement_page.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/vouchers/voucher_page.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <algorithm>

namespace tavlo::test {

namespace {

using db::test::at;
using Line = StatementPage::Line;

// Keeps the text it is handed instead of passing it on, so a test can count and compare what was
// shared. The widget argument is ignored.
class StatementShare : public TextShare {
public:
    void share(QWidget*, const QString& text) override { shared.append(text); }
    QStringList shared;
};

// One invoice head written straight into its table.
struct StatementDoc {
    int type = DocCode::Sale;
    qint64 party = 0;
    // The amount as the balance counts it. addInvoice derives the document's own total by dividing
    // this by the rate: 10 at a rate of 0.25 is stored as a Total of 40.
    double lTotal = 0;
    int howBill = 2; // 1 cash, 2 on account
    // Left out, this is an invalid QDateTime, so a test that wants the invoice inside or before a
    // period has to set it.
    QDateTime date {};
    qint64 number = 1;
    qint64 cid = 0;
    // Must not be zero, because addInvoice divides by it. With the default of 1 both totals are
    // equal.
    double rate = 1;
    qint64 payId = 0;
    QString paidJson {};
};

class StatementPageTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // With no animation time, a fold section has no running transition that a check could
        // catch halfway.
        FoldSection::setAnimationMs(0);
        TextShare::setCurrent(&share);
    }
    void TearDown() override
    {
        // The share object is a member of this fixture, so the global pointer to it is taken back
        // before the fixture is destroyed. Left in place, it would dangle into the next test.
        TextShare::setCurrent(nullptr);
        PageTest::TearDown();
    }

    // Runs one statement on the database and waits for it to finish, so the row is there when the
    // helper returns. The lambda holds its own copies of the arguments and does not depend on the
    // caller's temporaries. The names in writes tell the database which tables the statement
    // changes.
    void exec(const QString& sql, const db::SqlArgs& args, const QStringList& writes)
    {
        await(database->run([sql, args, writes](db::DbContext& c) { c.execute(sql, args, writes); }));
    }

    // Saves the party and reads it back by the id that saving returned, so the caller gets the
    // stored record with its mid filled in. Invoices and vouchers need that mid to refer to the
    // party. The balance is given in the sign of the party card, which for a supplier is the
    // opposite of the page's opening().
    db::Party addParty(int mType, const QString& name, double fBalance = 0)
    {
        db::CustSuppCompanion p;
        p.mType = mType;
        p.aNa = name;
        p.fBalance = fBalance;
        return *await(database->ledger().partyById(await(database->ledger().saveParty(p))));
    }

    void addInvoice(const StatementDoc& d)
    {
        // Sales and purchases live in two tables with the same columns, so the document type
        // decides where the row goes and one statement serves both.
        const QString table = DocType::isSaleSide(d.type) ? "tblSaleInvoice" : "tblBayInvoice";
        exec(
            QStringLiteral("INSERT INTO %1 (Guid, IType, INum, IDate, HowBill, CSid, IDoc, CID, Rate, PayID, "
                           "Total, LTotal, PaidJson) VALUES (?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?)")
                .arg(table),
            { db::newGuid(), d.type, d.number, d.date, d.howBill, d.party, d.cid, d.rate, d.payId,
                d.lTotal / d.rate, d.lTotal, d.paidJson },
            { table });
    }

    // Writes a voucher with the same figure as Total and LTotal, so it carries no exchange rate.
    // The defaults for number and payId suit tests that look at neither.
    void addVoucher(
        int type, qint64 party, double lTotal, const QDateTime& date, qint64 number = 1, qint64 payId = 0)
    {
        exec("INSERT INTO tblTakePayment (Guid, Ptype, Pnum, Pdate, CSid, PayID, Total, LTotal, PDoc) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'paid')",
            { db::newGuid(), type, number, date, party, payId, lTotal, lTotal }, { "tblTakePayment" });
    }

    // Takes the first payment method of the ledger, so at least one must exist. The tests using it
    // expect its name on the statement to be الصندوق.
    qint64 cashBox() { return await(database->ledger().payMethods()).at(0).natId; }

    qint64 addCurrency(const QString& code, double price)
    {
        db::CListCompanion row;
        row.aNa = code;
        row.code = code;
        row.price = price;
        return await(database->ledger().saveCurrency(row));
    }

    // Opens the page on March 2025 unless told otherwise and waits for its first load, so callers
    // can read lines and columns straight away. Without a party nothing is loaded and the wait
    // would run out, hence the condition. The wait is an EXPECT because a function that returns a
    // value cannot use ASSERT.
    StatementPage* open(
        std::optional<db::Party> party, QDate from = QDate(2025, 3, 1), QDate to = QDate(2025, 3, 31))
    {
        auto* page = add<StatementPage>(std::move(party), from, to);
        page->resize(1000, 700);
        page->show();
        if (page->party()) {
            EXPECT_TRUE(spinUntil([&] { return page->applied() > 0; }));
        }
        return page;
    }

    // Finds a column by its title in the current language. The result refers into the given
    // vector, so that vector has to outlive it; a temporary is fine only within the same
    // expression. A missing title marks the test as failed and hands back the first column so the
    // remaining checks can run, which needs a vector that is not empty.
    static const GridCol<Line>& column(const std::vector<GridCol<Line>>& columns, const QString& title)
    {
        for (const GridCol<Line>& c : columns) {
            if (c.title == title)
                return c;
        }
        ADD_FAILURE() << "no column " << title.toStdString();
        return columns.front();
    }
    static bool hasColumn(const std::vector<GridCol<Line>>& columns, const QString& title)
    {
        return std::any_of(columns.begin(), columns.end(), [&](const auto& c) { return c.title == title; });
    }

    StatementShare share;
};

TEST_F(StatementPageTest, FromTheHomeTileItAsksForACustomerOverThisMonth)
{
    // Neither party nor dates are given, so the page has to fall back on its own defaults:
    // customers, and the first of this month up to today.
    auto* page = add<StatementPage>(std::nullopt, std::nullopt, std::nullopt);
    page->show();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(page->kind(), 1);
    EXPECT_EQ(page->periodFrom(), QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
    EXPECT_EQ(page->periodTo().date(), today);
    EXPECT_EQ(page->bodyShown()->objectName(), QStringLiteral("stmt.selectParty"));
    EXPECT_EQ(qobject_cast<QLabel*>(page->bodyShown())->text(), QStringLiteral("Select party"));
    EXPECT_TRUE(page->exportButton()->isHidden());
    EXPECT_FALSE(page->busy());
    EXPECT_FALSE(page->table().has_value());
    EXPECT_EQ(page->filterSummary(), Fmt::date(page->periodFrom()) + " - " + Fmt::date(today));
}

// The customer example, and the same figures on a supplier's account, whose balances show negated.
TEST_F(StatementPageTest, RunningBalancesStartFromTheBalanceBroughtForwardWithTheSignOfTheKind)
{
    struct Case {
        const char* what;
        int mType;
        // For the customer, 100 plus the earlier 50 opens at 150, and the receipt of 30 leaves
        // 120. The supplier's card says -100, which the page holds as 100; the purchase return
        // makes it 150 and the receipt 120, and both show with the sign turned, as -150 and -120.
        double fBalance; // in the party card's sign
        int before; // a document of 50 on account before the period that raises the balance
        int voucher; // 30 in the period that lowers it
        QString opening;
        QString after;
    };
    const Case cases[] = {
        { "customer", PartyKind::Customer, 100, DocCode::Sale, DocCode::ReceiptVoucher, "150.00", "120.00" },
        { "supplier", PartyKind::Supplier, -100, DocCode::PurchaseReturn, DocCode::ReceiptVoucher, "-150.00",
            "-120.00" },
    };
    const qint64 box = cashBox();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const db::Party party = addParty(c.mType, QString::fromUtf8(c.what), c.fBalance);
        // Dated before the period, this invoice gets no line of its own and counts only towards
        // the opening balance.
        addInvoice(
            { .type = c.before, .party = party.mid, .lTotal = 50, .date = at(2025, 2, 10), .number = 4 });
        addVoucher(c.voucher, party.mid, 30, at(2025, 3, 5), 9, box);
        StatementPage* page = open(party);
        EXPECT_EQ(page->kind(), c.mType);
        const std::vector<Line> lines = page->_lines();
        const std::vector<GridCol<Line>> columns = page->_columns();
        ASSERT_EQ(lines.size(), 2u);
        const auto& balance = column(columns, "Balance");
        const auto& credit = column(columns, "Credit");
        const auto& debit = column(columns, "Debit");
        // The first line is the balance brought forward, dated at the start of the period and with
        // its debit left blank.
        EXPECT_EQ(column(columns, "Document").cellText(lines[0]), "Previous balance");
        EXPECT_EQ(column(columns, "Date").cellText(lines[0]), "2025-03-01");
        EXPECT_EQ(balance.cellText(lines[0]), c.opening);
        EXPECT_EQ(debit.cellText(lines[0]), "");
        EXPECT_EQ(column(columns, "Document").cellText(lines[1]), "Receipt Voucher #9");
        EXPECT_EQ(column(columns, "Payment method").cellText(lines[1]), QStringLiteral("الصندوق"));
        EXPECT_EQ(credit.cellText(lines[1]), "30.00");
        EXPECT_EQ(debit.cellText(lines[1]), "");
        EXPECT_EQ(balance.cellText(lines[1]), c.after);
        // The Balance footer is the last running balance and not a sum, which for the customer
        // would give 270. The Credit footer below does add up its column.
        EXPECT_EQ(balance.footer(lines), c.after);
        EXPECT_EQ(Fmt::money(page->_closing()), c.after);
        EXPECT_EQ(credit.footer(lines), "30.00");
        EXPECT_EQ(column(columns, "Document").footer(lines), "Total");
        // These columns appear only when a row needs them: Currency for a foreign document, Paid
        // for one with payment details. Neither kind exists here.
        EXPECT_FALSE(hasColumn(columns, "Currency"));
        EXPECT_FALSE(hasColumn(columns, "Paid"));
        // On screen: the grid with the lines, not sortable, the export on the bar.
        ASSERT_NE(page->grid(), nullptr);
        EXPECT_EQ(page->bodyShown(), page->grid()->parentWidget());
        EXPECT_EQ(page->grid()->rows().size(), 2u);
        EXPECT_FALSE(page->grid()->options().sortable);
        EXPECT_FALSE(page->exportButton()->isHidden());
        EXPECT_FALSE(page->progressBar()->isVisible());
        EXPECT_EQ(page->progressBar()->maximumHeight(), 2);
        EXPECT_EQ(page->filterSummary(), party.aNa + QStringLiteral("  ·  2025-03-01 - 2025-03-31"));
        delete page;
    }
}

// At 1024 x 768 the statement's columns, cash included, fit the window: the balance is read
// without scrolling sideways, at the right edge in English and at the left edge in Arabic.
TEST_F(StatementPageTest, TheBalanceColumnIsWhollyInViewAt1024By768InBothLanguages)
{
    const db::Party party = addParty(PartyKind::Customer, QStringLiteral("زبون"), 10);
    // Large amounts make the columns wide: 1,234,567.50, 2,469,135.00 and 3,703,702.50 on top of
    // the opening 10 bring the balance to 7,407,415.00.
    for (int n = 1; n <= 3; ++n)
        addInvoice({ .party = party.mid, .lTotal = 1234567.5 * n, .date = at(2025, 3, n), .number = n });
    addInvoice({ .party = party.mid, .lTotal = 40, .howBill = 1, .date = at(2025, 3, 4), .number = 4 });
    struct Case {
        const char* locale;
        Qt::LayoutDirection direction;
        QString balance;
    };
    const Case cases[] = {
        { "en", Qt::LeftToRight, QStringLiteral("Balance") },
        { "ar", Qt::RightToLeft, QStringLiteral("الرصيد") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        settings->setLocale(QString::fromLatin1(c.locale));
        root()->setLayoutDirection(c.direction);
        root()->resize(1024, 768);
        // The page is built directly because open() would resize it to 1000 x 700, while this test
        // needs it to fill the 1024 x 768 root.
        auto* page = add<StatementPage>(party, QDate(2025, 3, 1), QDate(2025, 3, 31));
        page->setGeometry(root()->rect());
        page->show();
        // Positions mean little until the window is exposed and the rows have arrived, so both are
        // awaited before the column is measured.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root()));
        ASSERT_TRUE(spinUntil([&] { return page->applied() > 0; }));
        ASSERT_NE(page->grid(), nullptr);
        const std::vector<GridCol<Line>>& columns = page->grid()->columns();
        // The column is looked up by its translated title, since its position is not assumed. It
        // stays -1 when the title is missing, and the assertion below stops the test before that
        // reaches the measuring.
        int balance = -1;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].title == c.balance)
                balance = int(i);
        }
        ASSERT_GE(balance, 0);
        // The measurement is meant for a grid whose vertical bar is showing, so a grid without one
        // ends the test here.
        ASSERT_TRUE(page->grid()->verticalBar()->isVisible());
        const GridColumnOnScreen shown = gridColumnOnScreen(*page->grid(), balance);
        EXPECT_TRUE(shown.wholly()) << "the balance column spans " << shown.column.left() << ".."
                                    << shown.column.right() << ", the view " << shown.view.left() << ".."
                                    << shown.view.right();
        delete page;
    }
    root()->setLayoutDirection(Qt::LeftToRight);
}

TEST_F(StatementPageTest, CashInvoicesShowMutedWithoutMovingTheBalanceAndGoWithTheFlag)
{
    const db::Party party = addParty(PartyKind::Customer, QStringLiteral("زبون"), 10);
    const qint64 box = cashBox();
    addInvoice({ .party = party.mid,
        .lTotal = 40,
        .howBill = 1,
        .date = at(2025, 3, 2),
        .number = 1,
        .payId = box });
    // A cash return shows as a negative amount. No payment method with the id 4242 is set up here,
    // so the row falls back to the plain word Cash, where the sale above shows its method's name.
    addInvoice({ .type = DocCode::SaleReturn,
        .party = party.mid,
        .lTotal = 40,
        .howBill = 1,
        .date = at(2025, 3, 3),
        .number = 2,
        .payId = 4242 });
    addInvoice({ .party = party.mid, .lTotal = 25, .date = at(2025, 3, 4), .number = 3 });
    StatementPage* page = open(party);
    ASSERT_TRUE(page->showCash());
    std::vector<Line> lines = page->_lines();
    std::vector<GridCol<Line>> columns = page->_columns();
    ASSERT_EQ(lines.size(), 4u);
    // What one line should show. The cash sale and the cash return leave the balance at the
    // opening 10.00, and the invoice of 25 on account then raises it to 35.00.
    struct Want {
        QString cash;
        QString method;
        QString balance;
        GridRowStyle style;
    };
    const Want wants[] = {
        { "", "", "10.00", GridRowStyle::bold },
        { "40.00", QStringLiteral("الصندوق"), "10.00", GridRowStyle::muted },
        { "-40.00", "Cash", "10.00", GridRowStyle::muted },
        { "", "Credit", "35.00", GridRowStyle::normal },
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(column(columns, "Cash").cellText(lines[i]), wants[i].cash);
        EXPECT_EQ(column(columns, "Payment method").cellText(lines[i]), wants[i].method);
        EXPECT_EQ(column(columns, "Balance").cellText(lines[i]), wants[i].balance);
        EXPECT_EQ(page->grid()->frame().source->rowStyle(int(i)), wants[i].style);
        if (i == 1 || i == 2) {
            EXPECT_EQ(column(columns, "Debit").cellText(lines[i]), "");
            EXPECT_EQ(column(columns, "Credit").cellText(lines[i]), "");
        }
    }
    // The sale of 40 and the return of -40 cancel out, and the footer still prints the zero.
    EXPECT_EQ(column(columns, "Cash").footer(lines), "0.00");

    const int before = page->applied();
    page->setShowCash(false);
    // The column goes at once; the cash rows with the reload.
    EXPECT_FALSE(hasColumn(page->_columns(), "Cash"));
    ASSERT_TRUE(spinUntil([&] { return page->applied() > before; }));
    lines = page->_lines();
    // What remains is the opening line and invoice 3, the one on account.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].row->number, 3);
    EXPECT_FALSE(hasColumn(page->_columns(), "Cash"));
    // The grid must have been rebuilt with the same set of columns that the page now reports.
    EXPECT_EQ(int(page->grid()->columns().size()), int(page->_columns().size()));
}

TEST_F(StatementPageTest, APeriodOverSeveralMonthsGroupsTheLinesByMonth)
{
    const db::Party party = addParty(PartyKind::Customer, QStringLiteral("زبون"));
    addInvoice({ .party = party.mid, .lTotal = 5, .date = at(2025, 1, 20) });
    addInvoice({ .party = party.mid, .lTotal = 5, .date = at(2025, 2, 3) });
    // The period ends on 2 March and that day counts in full, so one second before midnight is
    // still in. The next invoice, at midnight on 3 March, is out. With the January and February
    // invoices and the opening line that makes four rows.
    addInvoice({ .party = party.mid, .lTotal = 5, .date = at(2025, 3, 2, 23, 59, 59) });
    addInvoice({ .party = party.mid, .lTotal = 5, .date = at(2025, 3, 3, 0, 0, 0) });
    StatementPage* page = open(party, QDate(2025, 1, 15), QDate(2025, 3, 2));
    ASSERT_TRUE(page->grouped());
    const GridSource* source = page->grid()->frame().source;
    ASSERT_TRUE(source->grouped());
    ASSERT_EQ(source->rowCount(), 4);
    const QStringList want { "Previous balance", "January 2025", "February 2025", "March 2025" };
    // The opening line gets a group of its own, so it is not counted under January.
    for (int r = 0; r < source->rowCount(); ++r)
        EXPECT_EQ(source->groupKey(r), want[r]);
    const std::vector<GridGroup>& groups = page->grid()->frame().groups;
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].key, "Previous balance");
    // Arabic month names keep Western digits for the year.
    settings->setLocale(QStringLiteral("ar"));
    const QString arabic = page->_month(QDate(2025, 1, 1));
    EXPECT_TRUE(arabic.endsWith(QStringLiteral(" 2025"))) << arabic.toStdString();
    EXPECT_NE(arabic, QStringLiteral("January 2025"));
    settings->setLocale(QStringLiteral("en"));

    // Within one month there are no groups.
    const int before = page->applied();
    // The January and February invoices now fall before the period and move into the opening
    // balance. The opening line and both March invoices make three rows.
    page->setPeriod(at(2025, 3, 1, 0, 0, 0), at(2025, 3, 31));
    ASSERT_TRUE(spinUntil([&] { return page->applied() > before; }));
    EXPECT_FALSE(page->grouped());
    EXPECT_FALSE(page->grid()->frame().source->grouped());
    EXPECT_EQ(page->grid()->frame().source->rowCount(), 3);
}

TEST_F(StatementPageTest, ForeignRowsAddCurrencyAmountAndRateAndExportTheRatePlainly)
{
    const db::Party party = addParty(PartyKind::Customer, QStringLiteral("زبون"));
    const qint64 usd = addCurrency(QStringLiteral("USD"), 1);
    PaidInfo mixed;
    // The expected Paid text further down is taken from this same object, so the test checks that
    // the statement shows it and does not pin its wording.
    mixed.parts = { { usd, QStringLiteral("USD"), 10, 2.5 } };
    mixed.netMain = 20;
    addInvoice(
        { .party = party.mid, .lTotal = 25, .date = at(2025, 3, 2), .number = 1, .cid = usd, .rate = 1 });
    // Stored with a Total of 10 / 0.25 = 40, which the Amount column shows, while the balance
    // rises by 10.
    addInvoice(
        { .party = party.mid, .lTotal = 10, .date = at(2025, 3, 3), .number = 2, .cid = usd, .rate = 0.25 });
    addInvoice({ .party = party.mid,
        .lTotal = 15000,
        .date = at(2025, 3, 4),
        .number = 3,
        .cid = usd,
        .rate = 1500,
        .paidJson = mixed.encode() });
    // Payment details that cannot be parsed must leave the Paid cell blank without losing the row.
    // This invoice has no currency either, so its Currency, Amount and Rate stay blank beside the
    // foreign rows.
    addInvoice(
        { .party = party.mid, .lTotal = 7, .date = at(2025, 3, 5), .number = 4, .paidJson = "{not json" });
    StatementPage* page = open(party);
    const std::vector<Line> lines = page->_lines();
    const std::vector<GridCol<Line>> columns = page->_columns();
    ASSERT_EQ(lines.size(), 5u);
    const auto& currency = column(columns, "Currency");
    const auto& amount = column(columns, "Amount");
    const auto& rate = column(columns, "Rate");
    EXPECT_TRUE(rate.numeric);
    // The rate is expected in two forms: on screen a quarter reads 1/4 and thousands are grouped,
    // while the CSV gets the plain decimals 0.25 and 1500 that a spreadsheet can read as numbers.
    struct Want {
        QString currency, amount, rate, rateCsv, paid;
    };
    const QString paidText = mixed.text(QStringLiteral("Change"));
    const Want wants[] = {
        { "", "", "", "", "" },
        { "USD", "25.00", "1", "1", "" },
        { "USD", "40.00", "1/4", "0.25", "" },
        { "USD", "10.00", "1,500", "1500", paidText },
        { "", "", "", "", "" },
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(currency.cellText(lines[i]), wants[i].currency);
        EXPECT_EQ(amount.cellText(lines[i]), wants[i].amount);
        EXPECT_EQ(rate.cellText(lines[i]), wants[i].rate);
        EXPECT_EQ(rate.csvText(lines[i]), wants[i].rateCsv);
        EXPECT_EQ(column(columns, "Paid").cellText(lines[i]), wants[i].paid);
    }

    const std::optional<ReportTable> table = page->table();
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->title, QStringLiteral("Account Statement - زبون"));
    EXPECT_EQ(table->subtitle, "2025-03-01 - 2025-03-31");
    EXPECT_EQ(table->headers,
        QStringList({ "Date", "Document", "Payment method", "Note", "Debit", "Credit", "Cash", "Balance",
            "Currency", "Amount", "Rate", "Paid" }));
    ASSERT_EQ(table->csvRows.size(), 5);
    EXPECT_EQ(table->rows[0][1], "Previous balance");
    // Row 0 is the opening line, so row 3 is the third invoice; column 4 is Debit. The CSV figure
    // has no thousands separator and drops the empty decimals.
    EXPECT_EQ(table->csvRows[3][4], "15000");
    EXPECT_EQ(table->rows[3][4], "15,000.00");
    EXPECT_EQ(table->csvRows[2][10], "0.25");
    ASSERT_TRUE(table->footer.has_value());
    // Column 7 is Balance, ending at 25 + 10 + 15,000 + 7 = 15,042.
    EXPECT_EQ((*table->footer)[7], "15,042.00");
    EXPECT_EQ((*table->csvFooter)[7], "15042.00");

    // No shop name is set in this test, so the text starts with an empty line. A foreign document
    // adds an indented line with its own amount and rate, and payment details add another below
    // it.
    EXPECT_EQ(page->_text(),
        QString("\n"
                "Account Statement: زبون\n"
                "2025-03-01 - 2025-03-31\n"
                "Previous balance: 0.00\n"
                "2025-03-02 Sale Invoice #1  +25.00  = 25.00\n"
                "   USD 25.00 @ 1\n"
                "2025-03-03 Sale Invoice #2  +10.00  = 35.00\n"
                "   USD 40.00 @ 1/4\n"
                "2025-03-04 Sale Invoice #3  +15,000.00  = 15,035.00\n"
                "   USD 10.00 @ 1,500\n"
                "   Paid: ")
            + paidText
            + QString("\n"
                      "2025-03-05 Sale Invoice #4  +7.00  = 15,042.00\n"
                      "Balance: 15,042.00 ل.س\n"));
}

TEST_F(StatementPageTest, TheRateExportsWithTenDecimalsLessTrailingZeros)
{
    // A third is cut at ten decimals. For 1500 the zeros before the decimal point have to survive
    // the trimming, which may remove only those after it.
    const std::pair<double, const char*> cases[] = {
        { 2.5, "2.5" },
        { 1500, "1500" },
        { 0.25, "0.25" },
        { 1.0 / 3.0, "0.3333333333" },
        { 13000.125, "13000.125" },
    };
    for (const auto& [rate, want] : cases)
        EXPECT_EQ(StatementPage::rateExport(rate), QString::fromLatin1(want)) << rate;
}

TEST_F(StatementPageTest, TheSharedTextOfASupplierWithoutMovementsHasFiveLinesWithItsBalanceNegated)
{
    settings->setShopName(QStringLiteral("Corner Shop"));
    // The card's 100 is held by the page as -100 and turned back for display, so both balance
    // lines read 100.00. With no rows between them, opening and closing are the same.
    const db::Party supplier = addParty(PartyKind::Supplier, QStringLiteral("مورد"), 100);
    StatementPage* page = open(supplier);
    ASSERT_EQ(page->rows().size(), 0u);
    EXPECT_EQ(page->_text(),
        QStringLiteral("Corner Shop\n"
                       "Account Statement: مورد\n"
                       "2025-03-01 - 2025-03-31\n"
                       "Previous balance: 100.00\n"
                       "Balance: 100.00 ل.س\n"));
    // Through the export menu's own entry, the last one.
    GridExportButton* button = page->exportButton();
    const QList<GridExportEntry> entries = button->entries();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries.last().label, QStringLiteral("Share as text"));
    EXPECT_EQ(entries.last().glyph, char32_t(0xE261));
    // Entries count from zero, so 3 is the last of the four. Going through the button also proves
    // that the entry is wired to the sharing layer.
    button->choose(3);
    ASSERT_EQ(share.shared.size(), 1);
    EXPECT_EQ(share.shared[0], page->_text());
    // The balance footer of a grid without rows is the opening line's.
    EXPECT_EQ(column(page->_columns(), "Balance").footer(page->_lines()), "100.00");
}

TEST_F(StatementPageTest, ARowWithoutAmountsIsWrittenWithAMinusBeforeItsZero)
{
    const db::Party party = addParty(PartyKind::Customer, QStringLiteral("زبون"));
    addVoucher(DocCode::ReceiptVoucher, party.mid, 0, at(2025, 3, 5), 3);
    StatementPage* page = open(party);
    // The whole line is matched up to its line break, which fixes the sign, the spacing and the
    // unchanged balance together.
    EXPECT_TRUE(page->_text().contains(QStringLiteral("2025-03-05 Receipt Voucher #3  -0.00  = 0.00\n")))
        << page->_text().toStdString();
}

TEST_F(StatementPageTest, AnOvertakenLoadNeverShowsItsRows)
{
    const db::Party party = addParty(PartyKind::Customer, QStringLiteral("زبون"));
    // One invoice per period tells the answers apart: the overtaken request would bring number 1,
    // the latest one number 2.
    addInvoice({ .party = party.mid, .lTotal = 11, .date = at(2025, 3, 5), .number = 1 });
    addInvoice({ .party = party.mid, .lTotal = 22, .date = at(2025, 4, 5), .number = 2 });
    StatementPage* page = open(party);
    ASSERT_EQ(page->rows().size(), 1u);
    const int before = page->applied();

    // The first change waits behind a held worker, the second one overtakes it.
    holdWorker();
    page->setPeriod(at(2025, 1, 1), at(2025, 3, 31));
    EXPECT_TRUE(page->busy());
    EXPECT_FALSE(page->progressBar()->isHidden());
    page->setPeriod(at(2025, 4, 1), at(2025, 4, 30));
    releaseWorker();
    ASSERT_TRUE(spinUntil([&] { return page->applied() > before; }));
    // The worker runs in order: the first answer came first and was dropped.
    QCoreApplication::processEvents();
    // A rise of exactly one shows that the first answer was not applied even for a moment;
    // checking the rows alone would miss that.
    EXPECT_EQ(page->applied(), before + 1);
    ASSERT_EQ(page->rows().size(), 1u);
    EXPECT_EQ(page->rows()[0].number, 2);
    EXPECT_FALSE(page->busy());
    EXPECT_TRUE(page->progressBar()->isHidden());
}

TEST_F(StatementPageTest, AnotherKindClearsThePartyAndDropsTheLoadUnderway)
{
    const db::Party party = addParty(PartyKind::Customer, QStringLiteral("زبون"));
    addInvoice({ .party = party.mid, .lTotal = 11, .date = at(2025, 3, 5) });
    StatementPage* page = open(party);
    const int before = page->applied();
    holdWorker();
    // Starts the reload that setKind must then make worthless. The worker is held, so the answer
    // cannot arrive between the two calls.
    page->setShowCash(false);
    page->setKind(2);
    releaseWorker();
    // Whatever was still on its way is done by the time a fresh read comes back.
    await(database->ledger().payMethods());
    QCoreApplication::processEvents();
    // An unchanged counter shows that the late answer was discarded and did not put the old
    // customer's rows back.
    EXPECT_EQ(page->applied(), before);
    EXPECT_FALSE(page->party().has_value());
    EXPECT_EQ(page->kind(), 2);
    EXPECT_TRUE(page->rows().empty());
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(page->bodyShown()->objectName(), QStringLiteral("stmt.selectParty"));
    EXPECT_TRUE(page->exportButton()->isHidden());

    // Choosing a party of the kind loads it; the kind stays as chosen.
    const db::Party supplier = addParty(PartyKind::Supplier, QStringLiteral("مورد"), 5);
    // The kind is already 2 here, so the party fits it. The card's 5 becomes an opening of -5
    // inside the page and is shown as 5.
    page->setParty(supplier);
    ASSERT_TRUE(spinUntil([&] { return page->applied() > before; }));
    EXPECT_DOUBLE_EQ(page->opening(), -5);
    EXPECT_EQ(page->_lines()[0].balance, 5);
}

TEST_F(StatementPageTest, TappingAVoucherOpensItsEditorAndTheStatementReloadsWhenItCloses)
{
    const db::Party party = addParty(PartyKind::Customer, QStringLiteral("زبون"));
    addVoucher(DocCode::ReceiptVoucher, party.mid, 30, at(2025, 3, 5), 3);
    auto* page = add<StatementPage>(party, QDate(2025, 3, 1), QDate(2025, 3, 31));
    // A tap on a line pushes the editor onto a navigator, so the page has to sit inside one. That
    // is why this test does not use open().
    auto* nav = new Navigator(page, root());
    nav->resize(1000, 700);
    nav->show();
    ASSERT_TRUE(spinUntil([&] { return page->applied() > 0; }));
    const std::vector<Line> lines = page->_lines();
    ASSERT_EQ(lines.size(), 2u);
    // The opening line opens nothing.
    page->grid()->frame().source->tap(0);
    EXPECT_EQ(nav->depth(), 1);
    page->grid()->frame().source->tap(1);
    ASSERT_EQ(nav->depth(), 2);
    // A QPointer turns null when its object is deleted, which lets the test see below that the
    // popped page is really gone.
    QPointer<VoucherPage> voucher = qobject_cast<VoucherPage*>(nav->top());
    ASSERT_NE(voucher, nullptr);
    EXPECT_EQ(voucher->state().pType, DocCode::ReceiptVoucher);
    // Both counters are read before the pop, so a reload set off by the closing editor counts as
    // new. The waits below first see a load begin and then its answer applied.
    const int before = page->applied();
    const quint64 loadsBefore = page->loads();
    nav->pop();
    // The event loop deletes the popped page.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(voucher.isNull());
    ASSERT_TRUE(spinUntil([&] { return page->loads() > loadsBefore; }));
    ASSERT_TRUE(spinUntil([&] { return page->applied() > before; }));
    delete nav;
}

} // namespace

} // namespace tavlo::test
