/*
 * Tests the list of customers and suppliers, from its filters, period and export to the pages it
 * opens, against a real database. A test writes parties and sales first, pushes the list onto a
 * navigator and waits until it is no longer busy. It then compares the loaded rows, rows(kind),
 * with the ones the grid shows after filtering, grid(kind)->rows(), where kind 1 is customers and
 * 2 suppliers. A page that is popped has to be deleted by hand, because no event loop runs between
 * the steps of a test.
 */
#include "quv_ui/src/look.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/ui/controls/grid_export_button.h"
#include "tavlo/ui/controls/range_bar.h"
#include "tavlo/ui/fold.h"
#include "tavlo/ui/parties/parties_page.h"
#include "tavlo/ui/parties/party_edit_page.h"
#include "tavlo/ui/parties/party_filter_row.h"
#include "tavlo/ui/reports/statement_page.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/vouchers/voucher_page.h"
#include "ui/page_fixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>

namespace tavlo::test {
namespace {

class PartiesPageTest : public PageTest {
protected:
    void SetUp() override
    {
        // Comes first, because root() and the database do not exist before it.
        PageTest::SetUp();
        home = new QWidget;
        nav = new Navigator(home, root());
        // The root has no layout to size its children, so the navigator gets its size here.
        nav->resize(1000, 700);
        nav->show();
    }

    // Saves a party of kind 1 (customer) or 2 (supplier) and returns its id. A limit of 0 means
    // none: a customer with a balance of 50 and limit 0 does not count as over the limit.
    qint64 party(int kind, const QString& aNa, double opening = 0, double limit = 0)
    {
        db::CustSuppCompanion row;
        row.mType = kind;
        row.aNa = aNa;
        row.fBalance = opening;
        row.maxBalance = limit;
        return await(database->ledger().saveParty(row));
    }

    // A live on-account sale (type 22) of the customer, dated `at`.
    void sale(qint64 mid, double total, const QDateTime& at)
    {
        // The date is stored in seconds since the epoch, and the last argument of execute() names
        // the table that is written. INum is 1 in all these rows, so sales differ by party, date
        // and total.
        await(database->run([mid, total, at](db::DbContext& c) {
            c.execute(
                QStringLiteral("INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, HowBill, CSid, Total, "
                               "LTotal) VALUES (?, 22, 1, ?, 2, ?, ?, ?)"),
                { db::newGuid(), at.toSecsSinceEpoch(), mid, total, total },
                { QStringLiteral("tblSaleInvoice") });
        }));
    }

    // Shows a new list page; its first read starts at the show. Nothing is delivered yet, so a
    // test can see the page while that read is on the worker.
    PartiesPage* push(int kind = 1)
    {
        auto* page = new PartiesPage(kind, nav);
        nav->push(page);
        return page;
    }
    PartiesPage* open(int kind = 1)
    {
        PartiesPage* page = push(kind);
        // One turn of the event loop is enough for a kept answer to show, but it does not wait for
        // a read on the worker; loaded() does that.
        QCoreApplication::processEvents();
        return page;
    }
    // Takes the top page off as the back button does, and deletes it as the running program's
    // event loop would: a popped page left alive keeps its stream, whose answer to a later write
    // would refresh the kept answer behind the test's back.
    void close()
    {
        nav->pop();
        // processEvents() alone does not carry out a deleteLater() made outside a running event
        // loop, so the deferred deletions are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    void loaded(PartiesPage* page)
    {
        // A fatal assertion leaves only this helper: after a timeout the test is marked as failed
        // but goes on with the page still busy.
        ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    }
    // Keeps the order of the rows, so comparing the names checks the sorting as well as the
    // filtering.
    static QStringList names(const std::vector<PartiesPage::Row>& rows)
    {
        QStringList out;
        for (const auto& r : rows)
            out << r.party.aNa;
        return out;
    }

    QWidget* home = nullptr;
    // A child of root(), so it goes when the base TearDown deletes the root.
    Navigator* nav = nullptr;
};

TEST_F(PartiesPageTest, BothTabsLoadAndTheFiltersWorkOnTheLoadedRows)
{
    // Saved before the name that sorts first, so the order expected below cannot come from the
    // order of insertion.
    const qint64 big = party(1, QStringLiteral("ب زبون"), 0, 100);
    party(1, QStringLiteral("أ زبون"), 50);
    party(1, QStringLiteral("ت زبون"));
    party(2, QStringLiteral("مورد"), 70);
    // 500 on account against a limit of 100 makes this the one customer over the limit.
    sale(big, 500, QDateTime::currentDateTime());
    PartiesPage* page = push();
    // Nothing has been delivered since push(), so the bar has to be up from the show itself.
    EXPECT_TRUE(page->progress()->isVisibleTo(page));
    loaded(page);
    EXPECT_FALSE(page->progress()->isVisibleTo(page));
    EXPECT_EQ(page->_type(), 1);
    EXPECT_EQ(names(page->rows(1)), (QStringList { "أ زبون", "ب زبون", "ت زبون" }));
    EXPECT_EQ(page->grid(1)->rows().size(), 3u);
    // Customers have five choices; suppliers have four, without the credit limit.
    EXPECT_EQ(page->statusBox()->count(), 5);

    page->setStatus(PartyStatus::overLimit);
    EXPECT_EQ(names(page->grid(1)->rows()), (QStringList { "ب زبون" }));
    EXPECT_EQ(page->statusBox()->currentText(), QStringLiteral("Over credit limit"));
    // Suppliers have no credit limit: the filter falls back to all balances and stays there.
    page->tabBar()->setCurrentIndex(1);
    EXPECT_EQ(page->_type(), 2);
    EXPECT_EQ(page->filter().status, PartyStatus::all);
    EXPECT_EQ(page->statusBox()->count(), 4);
    EXPECT_EQ(page->statusBox()->currentText(), QStringLiteral("All balances"));
    EXPECT_EQ(names(page->grid(2)->rows()), (QStringList { "مورد" }));
    page->tabBar()->setCurrentIndex(0);
    // The fallback replaced the choice itself, so going back to the customers does not bring the
    // credit limit filter back.
    EXPECT_EQ(page->filter().status, PartyStatus::all);
    EXPECT_EQ(page->grid(1)->rows().size(), 3u);

    page->setStatus(PartyStatus::zero);
    EXPECT_EQ(names(page->grid(1)->rows()), (QStringList { "ت زبون" }));
    page->setStatus(PartyStatus::all);
    page->searchField()->setText(QStringLiteral("أ"));
    EXPECT_EQ(names(page->grid(1)->rows()), (QStringList { "أ زبون" }));
    EXPECT_TRUE(page->summaryLine().endsWith(QStringLiteral("\"أ\"")));
    page->searchField()->setText(QStringLiteral("nobody"));
    EXPECT_TRUE(page->grid(1)->rows().empty());
    EXPECT_EQ(page->grid(1)->emptyLabel()->text(), QStringLiteral("Nothing found"));
}

TEST_F(PartiesPageTest, TheInactivityFilterCountsFromThePagesClock)
{
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 recent = party(1, QStringLiteral("أ نشط"));
    const qint64 old = party(1, QStringLiteral("ب قديم"));
    party(1, QStringLiteral("ت بلا حركة"));
    // At `now` the two sales are 10 and 40 days old. The third customer has no sale at all and
    // counts as inactive at 30 days and at 90.
    sale(recent, 5, now.addDays(-10));
    sale(old, 5, now.addDays(-40));
    PartiesPage* page = open();
    loaded(page);
    page->setClock([now] { return now; });
    page->setInactiveDays(30);
    EXPECT_EQ(page->inactivityBox()->currentText(), QStringLiteral("No activity 30+ days"));
    EXPECT_EQ(names(page->grid(1)->rows()), (QStringList { "ب قديم", "ت بلا حركة" }));
    // Twenty days later the recent one is idle too; the cut-off is taken at each filtering.
    page->setClock([now] { return now.addDays(20); });
    // Only the clock changed since the last check, so setClock() has to filter again by itself.
    // The sales now lie 30 and 60 days back, and 30 is already enough for a filter of 30 days.
    EXPECT_EQ(names(page->grid(1)->rows()), (QStringList { "أ نشط", "ب قديم", "ت بلا حركة" }));
    // Both sales, 30 and 60 days back, are recent enough for this filter, which leaves the
    // customer without any.
    page->setInactiveDays(90);
    EXPECT_EQ(names(page->grid(1)->rows()), (QStringList { "ت بلا حركة" }));
}

TEST_F(PartiesPageTest, TheExportTakesTheFilteredRowsInNameOrderWhateverTheSort)
{
    party(1, QStringLiteral("أ"), 10);
    party(1, QStringLiteral("ب"), 300);
    party(1, QStringLiteral("ت"), 0);
    party(1, QStringLiteral("ث"), 20);
    PartiesPage* page = open();
    loaded(page);
    page->setStatus(PartyStatus::owesUs);
    page->grid(1)->sortBy(7); // balance, largest first
    page->grid(1)->sortBy(7);
    const std::optional<ReportTable> table = page->exportTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->title, QStringLiteral("Customers"));
    EXPECT_EQ(table->subtitle, Fmt::date(page->from()) + QStringLiteral(" - ") + Fmt::date(page->to()));
    ASSERT_EQ(table->rows.size(), 3);
    // The grid is sorted by balance as 300, 20, 10, but the table keeps the order of the names:
    // 10, 300, 20.
    EXPECT_EQ(table->rows[0][0], QStringLiteral("أ"));
    EXPECT_EQ(table->rows[1][0], QStringLiteral("ب"));
    EXPECT_EQ(table->rows[2][0], QStringLiteral("ث"));
    ASSERT_TRUE(table->footer);
    // Three of the four customers: the one with a balance of 0 owes nothing and is filtered out,
    // and 10 + 300 + 20 makes the 330.00 below.
    EXPECT_EQ(table->footer->at(0), QStringLiteral("Total (3)"));
    EXPECT_EQ(table->footer->at(7), QStringLiteral("330.00"));
    EXPECT_EQ(table->headers.size(), 11);

    page->tabBar()->setCurrentIndex(1);
    EXPECT_EQ(page->exportTable()->title, QStringLiteral("Suppliers"));
    // The supplier table has one column fewer than the customer table.
    EXPECT_EQ(page->exportTable()->headers.size(), 10);
}

TEST_F(PartiesPageTest, AReopenedListShowsTheKeptAnswerAtOnceWithoutTheBusyBar)
{
    party(1, QStringLiteral("زبون"));
    PartiesPage* first = open();
    // The first visit has to finish its load, or there would be no answer to keep for the second.
    loaded(first);
    close();

    PartiesPage* again = open();
    EXPECT_FALSE(again->busy());
    EXPECT_FALSE(again->progress()->isVisibleTo(again));
    EXPECT_EQ(again->grid(1)->rows().size(), 1u);
    close();

    // A write since: nothing kept, the busy bar until the answer. The worker is held, so the
    // answer cannot have come before the page is looked at.
    party(1, QStringLiteral("آخر"));
    holdWorker();
    PartiesPage* third = push();
    QCoreApplication::processEvents();
    EXPECT_TRUE(third->busy());
    EXPECT_TRUE(third->progress()->isVisibleTo(third));
    // The grid has no rows yet, but it must not call itself empty while the answer is still out.
    EXPECT_TRUE(third->grid(1)->emptyLabel()->isHidden());
    releaseWorker();
    loaded(third);
    EXPECT_EQ(third->grid(1)->rows().size(), 2u);
}

TEST_F(PartiesPageTest, PagesItOpensReloadTheListWhenTheyClose)
{
    const qint64 mid = party(1, QStringLiteral("زبون"));
    PartiesPage* page = open();
    loaded(page);
    // The add button opens an empty card of the current tab's kind.
    page->tabBar()->setCurrentIndex(1);
    page->addButton()->click();
    auto* card = qobject_cast<PartyEditPage*>(nav->top());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->kind(), 2);
    card->_aNa->setText(QStringLiteral("مورد جديد"));
    card->_save();
    // Saving closes the card, and the list reloads after that, so the wait asks for both the list
    // on top and the new row in it.
    ASSERT_TRUE(spinUntil([&] { return nav->top() == page && page->rows(2).size() == 1; }));
    EXPECT_EQ(page->grid(2)->rows().size(), 1u);

    // The row tap opens the statement for the list's period.
    page->tabBar()->setCurrentIndex(0);
    // A copy, since the list reloads several times below and replaces the rows it holds.
    const PartiesPage::Row row = page->rows(1).front();
    page->tapRow(row);
    auto* statement = qobject_cast<StatementPage*>(nav->top());
    ASSERT_NE(statement, nullptr);
    EXPECT_EQ(statement->party()->mid, mid);
    EXPECT_EQ(statement->from(), page->from().date());
    EXPECT_EQ(statement->to(), page->to().date());
    // Taken before the pop, so that the wait can ask for exactly one more load.
    const int asked = page->loadsAsked();
    nav->pop();
    // Popped from the test body, outside any event loop: deleted here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The statement page wrote nothing, so this load comes from its closing and not from a change
    // in the data.
    ASSERT_TRUE(spinUntil([&] { return page->loadsAsked() == asked + 1; })) << page->loadsAsked();
    loaded(page);

    // The row menu: statement, edit, then the customer's receipt voucher.
    const QList<GridMenuEntry<PartiesPage::Row>> entries = page->_actions(row);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].label, QStringLiteral("Account Statement"));
    EXPECT_EQ(entries[1].label, QStringLiteral("Edit"));
    EXPECT_EQ(entries[2].label, QStringLiteral("Receive payment"));
    // The customers' tab is the current one here, so the label has to follow the kind of the row's
    // party and not the tab.
    EXPECT_EQ(page->_actions(page->rows(2).front())[2].label, QStringLiteral("Make payment"));
    entries[1].action(row);
    card = qobject_cast<PartyEditPage*>(nav->top());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->kind(), 1);
    // The deletion waits for an answer in the confirm dialog, so the test has to find the dialog
    // and press its button before anything is removed.
    card->_delete();
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("confirmDialog")) != nullptr; }));
    press(dialog(QStringLiteral("confirmDialog")), QStringLiteral("okButton"));
    ASSERT_TRUE(spinUntil([&] { return nav->top() == page && page->rows(1).empty(); }));

    const PartiesPage::Row supplier = page->rows(2).front();
    // The customer is deleted by now, so the voucher entry is tried on the supplier, whose payment
    // opens with type 8.
    page->_actions(supplier)[2].action(supplier);
    auto* voucher = qobject_cast<VoucherPage*>(nav->top());
    ASSERT_NE(voucher, nullptr);
    EXPECT_EQ(voucher->state().pType, 8);
}

TEST_F(PartiesPageTest, ThePeriodBarReloadsAndTheFilterRowFollowsTheWidth)
{
    const qint64 mid = party(1, QStringLiteral("زبون"));
    sale(mid, 80, QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    PartiesPage* page = open();
    loaded(page);
    // The sale is older than the period the list opens with, so its 80 counts in `before` and not
    // in `debit`. All time starts at 1 January 2020 and takes the sale in, which moves the same 80
    // to `debit`.
    EXPECT_EQ(page->rows(1).front().debit, 0.0);
    EXPECT_EQ(page->rows(1).front().before, 80.0);
    page->rangeBar()->chooseAllTime();
    // Asked before any event is processed, so choosing a period has to start the reload in the
    // same call.
    EXPECT_TRUE(page->busy());
    loaded(page);
    EXPECT_EQ(page->from().date(), QDate(2020, 1, 1));
    EXPECT_EQ(page->rows(1).front().debit, 80.0);
    EXPECT_EQ(page->rows(1).front().before, 0.0);

    // Resizes the row itself, because its own width decides: 760 is the narrowest that keeps it on
    // one line, and 759 breaks it.
    page->filterRow()->resize(760, 80);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->filterRow()->oneLine());
    page->filterRow()->resize(759, 80);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->filterRow()->oneLine());
    EXPECT_EQ(page->filterSection()->storedKey(), QStringLiteral("misc.parties.filters"));
}

} // namespace
} // namespace tavlo::test
