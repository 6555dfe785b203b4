/*
 * Checks the list of stock transfers: its empty state, the texts, status and order of its cards,
 * and the ways into a single transfer. A test pushes the page, waits for its first answer and then
 * reads the cards through the roles of the list model. One transfer is changed while the page is
 * open, to see its card follow the database.
 */
#include "ui/transfers/transfer_fixture.h"

#include "quv_ui/src/look.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/transfers/transfer_status.h"
#include "tavlo/ui/transfers/transfers_page.h"

#include <QLabel>
#include <QListView>

namespace tavlo::test {

namespace {

// Wraps a name in a first strong isolate (U+2068) and its closing mark (U+2069), so that an Arabic
// name beside the arrow cannot reorder the rest of the title.
QString isolated(const QString& name)
{
    return QChar(0x2068) + name + QChar(0x2069);
}

class TransfersPageTest : public TransferTest {
protected:
    // Returns once the page has its first answer; before that, an empty list could not be told
    // from one that is still loading.
    TransfersPage* start()
    {
        auto* page = new TransfersPage(nav);
        nav->push(page);
        EXPECT_TRUE(spinUntil([&] { return page->answered(); }));
        return page;
    }
    QString cell(TransfersPage* page, int row, int role = Qt::DisplayRole)
    {
        return page->model()->index(row, 0).data(role).toString();
    }
};

TEST_F(TransfersPageTest, NothingYetShowsNothingFoundAndTheNewButtonOpensANewTransfer)
{
    TransfersPage* page = start();
    EXPECT_TRUE(page->transfers().empty());
    EXPECT_TRUE(page->emptyLabel()->isVisible());
    EXPECT_EQ(page->emptyLabel()->text(), QStringLiteral("Nothing found"));
    EXPECT_EQ(page->newButton()->text(), QStringLiteral("New transfer"));
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Transfers"));
    page->newButton()->click();
    // Depth 3 is the root, the list and the transfer page on top of it.
    ASSERT_TRUE(spinUntil([&] { return nav->depth() == 3; }));
    auto* opened = qobject_cast<TransferPage*>(nav->top());
    ASSERT_NE(opened, nullptr);
    // Without a GUID the page stands for a new transfer.
    EXPECT_FALSE(opened->_guid);
}

TEST_F(TransfersPageTest, CardsShowTheRouteTheCountsAndTheStatusNewestFirst)
{
    const qint64 gone = addStore(QStringLiteral("المحذوف"));
    // Gives the store stock to send from before it is marked as deleted further down.
    await(database->stock().setOpenings(gone, { { a, 5.0 } }));
    const QString first = send({ { .mid = a, .qty = 1.0 }, { .mid = b, .qty = 1.0 } }, false, main, branch);
    const QString second = send({ { .mid = a, .qty = 2.0 } }, true, gone, branch);
    await(database->transaction([gone](db::DbContext& c) {
        c.execute(QStringLiteral("UPDATE tblStocks SET IsDelete = 1 WHERE WID = ?"), { gone },
            { QStringLiteral("tblStocks") });
        c.execute(QStringLiteral("UPDATE tblMatTransfer SET RDoc = ? WHERE RNo = 2"),
            { QStringLiteral("للفرع") }, { QStringLiteral("tblMatTransfer") });
    }));
    const std::map<qint64, db::Store> stores = await(database->stock().storeMap());
    TransfersPage* page = start();
    ASSERT_EQ(page->transfers().size(), 2u);
    // Same date and time: the higher number first.
    EXPECT_EQ(page->transfers()[0].transfer.guid, second);
    EXPECT_EQ(cell(page, 0, TransfersPage::numberRole), QStringLiteral("2"));
    EXPECT_EQ(cell(page, 0),
        isolated(QStringLiteral("المحذوف")) + QStringLiteral(" → ") + isolated(stores.at(branch).aNa));
    EXPECT_EQ(cell(page, 0, TransfersPage::subtitleRole), QStringLiteral("2024-03-10  ·  1 item  ·  للفرع"));
    EXPECT_EQ(cell(page, 0, TransfersPage::statusRole), QStringLiteral("On the way"));
    EXPECT_EQ(cell(page, 1, TransfersPage::subtitleRole), QStringLiteral("2024-03-10  ·  2 items"));
    EXPECT_EQ(cell(page, 1, TransfersPage::statusRole), QStringLiteral("Done"));
    EXPECT_FALSE(page->emptyLabel()->isVisible());
    // Kept from the pending card, so that the colour after the return can be compared with it.
    const QColor highlighted
        = page->model()->index(0, 0).data(TransfersPage::statusColourRole).value<QColor>();

    // The list follows the database: the rest returned, the status becomes "Received".
    await(database->stock().returnTransferRest(second, QDateTime::currentDateTime()));
    // The test does not ask the page to reload: the wait ends when the change reaches the card by
    // itself.
    ASSERT_TRUE(
        spinUntil([&] { return cell(page, 0, TransfersPage::statusRole) == QStringLiteral("Received"); }));
    EXPECT_NE(page->model()->index(0, 0).data(TransfersPage::statusColourRole).value<QColor>(), highlighted);

    const std::unique_ptr<L> ar = lookupL(QStringLiteral("ar"));
    // Title and subtitle are built by static functions from the strings passed in, so the Arabic
    // form can be checked without reopening the page in another language.
    EXPECT_EQ(TransfersPage::rowTitle(*ar, stores, page->transfers()[1]),
        isolated(stores.at(main).aNa) + QStringLiteral(" ← ") + isolated(stores.at(branch).aNa));
    EXPECT_EQ(TransfersPage::rowSubtitle(*ar, page->transfers()[1]), QStringLiteral("2024-03-10  ·  2 مادة"));

    // Row 1 holds the transfer with the lower number, so the opened page must carry the GUID of
    // the first one sent.
    page->_open(1);
    ASSERT_TRUE(spinUntil([&] { return nav->depth() == 3; }));
    auto* opened = qobject_cast<TransferPage*>(nav->top());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->_guid, first);
}

} // namespace

} // namespace tavlo::test
