/*
 * Checks the bar of chips for held tickets against the fixture's database. Tickets are held or
 * deleted directly in the database and reach the bar through its stream, so the tests wait for the
 * expected count before they read the chips. The bar reports taps and delete marks through two
 * callbacks, which the fixture records. A tap leaves the selection as it was until the owner calls
 * setCurrent.
 */
#include "ui/page_fixture.h"

#include "tavlo/db/posting/posting_db.h"
#include "tavlo/ui/sale/ticket_bar.h"

#include <QAbstractButton>

#include <QApplication>
#include <QEvent>

namespace tavlo::test {
namespace {

class TicketBarTest : public PageTest {
protected:
    // The first callback gets a ticket id, or an empty optional for "New ticket"; the second gets
    // the whole held row, of which the id is kept.
    TicketBar* showBar(std::optional<qint64> current)
    {
        bar = add<TicketBar>(
            22, current, [this](std::optional<qint64> hid) { switches.push_back(hid); },
            [this](const db::HeldInvoice& row) { deletes.push_back(row.hid); });
        bar->show();
        return bar;
    }
    qint64 hold(const QString& label = {}, int type = 22)
    {
        return await(database->posting().holdInvoice(type, label, QStringLiteral("{}")));
    }
    // Waits for the stream to show `n` tickets.
    void waitTickets(size_t n)
    {
        // The assertion after the wait turns a timeout into a failure; it ends this helper, not
        // the calling test.
        spinUntil([&] { return bar->tickets().size() == n; });
        ASSERT_EQ(bar->tickets().size(), n);
    }

    TicketBar* bar = nullptr;
    std::vector<std::optional<qint64>> switches;
    std::vector<qint64> deletes;
};

TEST_F(TicketBarTest, WithoutTicketsOnlyNewTicketShowsSelected)
{
    showBar(std::nullopt);
    // The list is empty at the start too, so waiting for a count of 0 would return at once. A
    // fixed time lets the stream deliver first.
    spinFor(20);
    EXPECT_EQ(bar->chipTexts(), QStringList { QStringLiteral("New ticket") });
    EXPECT_TRUE(bar->newTicketChip()->isChecked());
    bar->newTicketChip()->click();
    EXPECT_EQ(switches, (std::vector<std::optional<qint64>> { std::nullopt })) << "the owner decides";
}

TEST_F(TicketBarTest, UnlabelledTicketsAreNumberedByTheirPlaceAndTheCurrentOneIsMarked)
{
    const qint64 first = hold();
    const qint64 second = hold();
    // Type 20 against the bar's 22: this ticket must neither show nor take a number, so three held
    // tickets give two chips.
    hold(QStringLiteral("شراء"), 20);
    showBar(second);
    waitTickets(2);
    EXPECT_EQ(bar->chipTexts(),
        (QStringList { QStringLiteral("New ticket"), QStringLiteral("#1"), QStringLiteral("#2") }));
    EXPECT_FALSE(bar->newTicketChip()->isChecked());
    EXPECT_FALSE(bar->ticketChip(first)->isChecked());
    EXPECT_TRUE(bar->ticketChip(second)->isChecked());
    EXPECT_TRUE(bar->showsCurrentIcon(second));
    EXPECT_FALSE(bar->showsCurrentIcon(first));

    bar->ticketChip(second)->click();
    EXPECT_TRUE(switches.empty()) << "a tap on the current ticket does nothing";
    bar->ticketChip(first)->click();
    EXPECT_EQ(switches, (std::vector<std::optional<qint64>> { first }));
    EXPECT_TRUE(bar->ticketChip(second)->isChecked()) << "the owner's choice shows, not the tap's";
    bar->deleteMark(first)->click();
    EXPECT_EQ(deletes, (std::vector<qint64> { first }));
    EXPECT_TRUE(await(database->posting().heldById(first))) << "the bar never writes";

    // Deleting the first renumbers the second.
    await(database->posting().deleteHeld(first));
    waitTickets(1);
    EXPECT_EQ(bar->chipTexts(), (QStringList { QStringLiteral("New ticket"), QStringLiteral("#1") }));
    EXPECT_TRUE(bar->ticketChip(second)->isChecked());

    // A label shows in place of the number; a new ticket joins at the end.
    const qint64 third = hold(QStringLiteral("Table 4"));
    waitTickets(2);
    EXPECT_EQ(bar->chipTexts(),
        (QStringList { QStringLiteral("New ticket"), QStringLiteral("#1"), QStringLiteral("Table 4") }));

    // The owner moves to a ticket that is gone: "New ticket" is selected, no ticket is.
    bar->setCurrent(third + 100);
    EXPECT_TRUE(bar->newTicketChip()->isChecked());
    EXPECT_FALSE(bar->ticketChip(second)->isChecked());
    EXPECT_FALSE(bar->ticketChip(third)->isChecked());
    bar->setCurrent(third);
    EXPECT_TRUE(bar->ticketChip(third)->isChecked());
    EXPECT_FALSE(bar->newTicketChip()->isChecked());
}

TEST_F(TicketBarTest, AStyleChangeOrNewTicketsOutsideItsScopeAreNoError)
{
    hold();
    showBar(std::nullopt);
    waitTickets(1);
    // A closing editor takes the bar out from under its scope while style changes and the
    // tickets' stream still come.
    QWidget loose;
    bar->setParent(&loose);
    QEvent change(QEvent::StyleChange);
    // sendEvent runs the handler before it returns, so a throw would surface inside the check.
    EXPECT_NO_THROW(QApplication::sendEvent(bar, &change));
    hold();
    spinUntil([&] { return bar->tickets().size() == 2; });
    EXPECT_EQ(bar->tickets().size(), 2u) << "the stream still delivers";
    // The loose widget lives on the stack and would delete its children with it, so the bar goes
    // back first.
    bar->setParent(root());
}

TEST_F(TicketBarTest, RunsRightToLeftInArabic)
{
    settings->setLocale(QStringLiteral("ar"));
    hold();
    showBar(std::nullopt);
    waitTickets(1);
    EXPECT_EQ(bar->chipTexts(), (QStringList { QStringLiteral("فاتورة جديدة"), QStringLiteral("#1") }));
    EXPECT_EQ(bar->layoutDirection(), Qt::RightToLeft);
    QAbstractButton* newChip = bar->newTicketChip();
    QAbstractButton* ticket = bar->ticketChip(bar->tickets()[0].hid);
    bar->resize(600, 40);
    spinFor(20);
    // In a right-to-left row the first chip has the larger x; the resize and the short wait above
    // let the layout place both.
    EXPECT_GT(newChip->mapTo(bar, QPoint()).x(), ticket->mapTo(bar, QPoint()).x())
        << "the first chip on the right";
}

} // namespace
} // namespace tavlo::test
