/*
 * Checks the home page: the tiles it offers, how it follows settings and database, and the pages
 * its tiles open. The fixture puts a DashboardPage at the bottom of a Navigator; a test calls
 * start(), changes settings or writes rows, then reads the page. Settings changes are expected to
 * show at once, while database changes come through streams and are awaited with spinUntil.
 * Sections and tiles are looked up by object name after a change, since a redraw can replace them.
 * A test that hands the scope another database must delete the navigator before that database is
 * closed or destroyed.
 */
#include "ui/page_fixture.h"

#include "quv_ui/src/dash.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/schema/stocks_table.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/ui/dashboard/dashboard_page.h"
#include "tavlo/ui/dashboard/today_card.h"
#include "tavlo/ui/doc_list/doc_list_page.h"
#include "tavlo/ui/fold.h"
#include "tavlo/ui/items/items_page.h"
#include "tavlo/ui/parties/parties_page.h"
#include "tavlo/ui/reports/reports_page.h"
#include "tavlo/ui/reports/statement_page.h"
#include "tavlo/ui/routes/page_targets.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/stock_count/stock_count_page.h"
#include "tavlo/ui/stock_docs/damaged_list_page.h"
#include "tavlo/ui/theme_page.h"
#include "tavlo/ui/touch/touch_sale_page.h"
#include "tavlo/ui/transfers/transfers_page.h"

#include <QDialog>
#include <QLabel>
#include <QToolButton>

#include <map>

namespace tavlo::test {

namespace {

// Returns the tile ids in display order, or an empty list when no section has the key, so a
// missing section fails the caller's comparison instead of crashing it.
QStringList dashTileIds(const QList<DashboardPage::Section>& sections, const QString& key)
{
    for (const DashboardPage::Section& s : sections) {
        if (s.key == key) {
            QStringList ids;
            for (const DashboardPage::Tile& t : s.tiles)
                ids.append(t.id);
            return ids;
        }
    }
    return {};
}

// Home under a navigator, as the gate shows it.
class DashboardTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // With no animation a fold takes effect without waiting. The setting is static and
        // outlives the test, which is why TearDown puts 160 back.
        FoldSection::setAnimationMs(0);
    }
    void TearDown() override
    {
        // The navigator and its pages go while the fixture's scope and database still exist. Tests
        // that delete it earlier set it to null, which makes this delete harmless.
        delete nav;
        nav = nullptr;
        FoldSection::setAnimationMs(160);
        PageTest::TearDown();
    }

    // May be called again within a test: the earlier navigator is deleted and a new home is built
    // on the same settings and database, which stands in for a restart.
    DashboardPage* start()
    {
        delete nav;
        auto* home = new DashboardPage(root());
        nav = new Navigator(home, root());
        nav->resize(1000, 700);
        nav->show();
        return home;
    }
    // Home is the navigator's first widget, whatever page lies on top of it; the result is null
    // before start().
    DashboardPage* home() const { return nav ? qobject_cast<DashboardPage*>(nav->widget(0)) : nullptr; }

    // Searches again on every call, because a pointer kept from before a redraw may belong to a
    // replaced section. Needs a started home.
    FoldSection* section(const QString& key) const
    {
        return home()->findChild<FoldSection*>(QStringLiteral("dash:") + key);
    }

    void addStore(const QString& name)
    {
        db::StocksCompanion store;
        store.aNa = name;
        await(database->stock().saveStore(store));
    }
    // Adds one two-stage transfer row; only IsPending differs between calls. The target store is
    // simply main + 1 and is not looked up, so the row does not depend on which stores a test has
    // added.
    void addTransfer(bool pending)
    {
        const qint64 main = await(database->stock().mainStoreId());
        await(database->transaction([main, pending](db::DbContext& c) {
            c.execute(
                QStringLiteral("INSERT INTO tblMatTransfer (Guid, RNo, Rdate, Wid, Wid2, TwoStage, IsPending)"
                               " VALUES (?, 1, ?, ?, ?, 1, ?)"),
                { db::newGuid(), QDateTime::currentDateTime(), main, main + 1, pending ? 1 : 0 },
                { QStringLiteral("tblMatTransfer") });
        }));
    }

    Navigator* nav = nullptr;
};

TEST_F(DashboardTest, TheTilesFollowTheStoreCountAndTheInvoiceStyle)
{
    struct Case {
        const char* style;
        bool multiStore;
        QStringList sales;
        QStringList stock;
    };
    const QStringList threeStock { "items", "stockCount", "damaged" };
    // The cases vary style and store count apart: "touch" adds a tile to sales only, a second
    // store adds one to stock only, and an unknown style gives the same tiles as "normal".
    const Case cases[] = {
        { "normal", false, { "sale", "saleReturn" }, threeStock },
        { "touch", false, { "sale", "touchSale", "saleReturn" }, threeStock },
        { "normal", true, { "sale", "saleReturn" }, threeStock + QStringList { "transfers" } },
        { "something else", true, { "sale", "saleReturn" }, threeStock + QStringList { "transfers" } },
    };
    for (const Case& c : cases) {
        settings->setInvoiceStyle(QString::fromUtf8(c.style));
        // The section list is computed from its arguments alone, so these cases need no page; the
        // last argument is the count of pending transfers.
        const auto sections = DashboardPage::sections(*scope->texts(), *settings, c.multiStore, 0);
        QStringList keys;
        for (const auto& s : sections)
            keys.append(s.key);
        EXPECT_EQ(keys, (QStringList { "sales", "purchases", "accounts", "stock", "other" }));
        EXPECT_EQ(dashTileIds(sections, "sales"), c.sales) << c.style;
        EXPECT_EQ(dashTileIds(sections, "stock"), c.stock) << c.multiStore;
        EXPECT_EQ(dashTileIds(sections, "other"), (QStringList { "reports", "settings" }));
    }

    // On the screen: the sections' counts and the tiles' keys.
    settings->setInvoiceStyle(QStringLiteral("touch"));
    DashboardPage* page = start();
    ASSERT_NE(section("sales"), nullptr);
    EXPECT_EQ(section("sales")->count(), 3);
    EXPECT_NE(page->findChild<quv::CoatCard*>(QStringLiteral("dash.tile.touchSale")), nullptr);
    settings->setInvoiceStyle(QStringLiteral("normal"));
    EXPECT_EQ(section("sales")->count(), 2) << "a settings change redraws home at once";
    // The lookup runs without an event loop pass in between, so the old tile must already be out
    // of the page's object tree when the setter returns.
    EXPECT_EQ(page->findChild<quv::CoatCard*>(QStringLiteral("dash.tile.touchSale")), nullptr);
}

TEST_F(DashboardTest, TheTransfersTileComesWithASecondStoreAndCountsThePendingOnes)
{
    DashboardPage* page = start();
    const auto hasTransfers
        = [&] { return page->findChild<QWidget*>(QStringLiteral("dash.tile.transfers")); };
    // Gives a null string when there is no badge label. Qt treats null and empty strings as equal,
    // so a label with empty text would pass as no badge too.
    const auto badge = [&]() -> QString {
        auto* mark = page->findChild<QLabel*>(QStringLiteral("dash.tile.transfers.badge"));
        return mark ? mark->text() : QString();
    };
    // multiStore() is false before anything has loaded, so the wait gives the streams time to
    // deliver; only then does the check say something about the single store.
    spinFor(50);
    EXPECT_FALSE(page->multiStore());
    EXPECT_EQ(hasTransfers(), nullptr);
    EXPECT_EQ(section("stock")->count(), 3);

    addStore(QStringLiteral("المستودع الثاني"));
    ASSERT_TRUE(spinUntil([&] { return page->multiStore(); }));
    ASSERT_NE(hasTransfers(), nullptr);
    EXPECT_EQ(section("stock")->count(), 4);
    EXPECT_EQ(badge(), QString()) << "no badge without a pending transfer";

    // One transfer that is not pending and two that are: counting every row would give 3, so the
    // expected 2 shows that the filter works.
    addTransfer(false);
    addTransfer(true);
    addTransfer(true);
    ASSERT_TRUE(spinUntil([&] { return page->pendingTransfers() == 2; }));
    EXPECT_EQ(badge(), QStringLiteral("2"));
}

TEST_F(DashboardTest, TheTitleTheCardsAndTheAppearanceButtonFollowTheSettings)
{
    DashboardPage* page = start();
    EXPECT_EQ(page->title(), QStringLiteral("QUV Tavlo"));
    // The shop name replaces the product name as title with no wait, as the other settings in this
    // test do their part.
    settings->setShopName(QStringLiteral("بقالة الحي"));
    EXPECT_EQ(page->title(), QStringLiteral("بقالة الحي"));

    EXPECT_TRUE(page->todayCard()->isVisible());
    EXPECT_TRUE(page->ratesCard()->isVisible());
    settings->setShowToday(false);
    settings->setShowRates(false);
    EXPECT_FALSE(page->todayCard()->isVisible());
    EXPECT_FALSE(page->ratesCard()->isVisible());

    EXPECT_TRUE(page->themeButton()->isVisible());
    settings->setLockedSections({ QStringLiteral("theme") });
    EXPECT_TRUE(page->themeButton()->isVisible()) << "without an admin password nothing is locked";
    // The "theme" lock set above starts to count once an admin password exists. Locking "tax"
    // instead then brings the button back, so it depends on its own section and not on the
    // password alone.
    settings->setAdmin(QStringLiteral("boss1"));
    EXPECT_FALSE(page->themeButton()->isVisible());
    settings->setLockedSections({ QStringLiteral("tax") });
    EXPECT_TRUE(page->themeButton()->isVisible());

    page->openTheme();
    EXPECT_NE(qobject_cast<ThemePage*>(nav->top()), nullptr);
}

TEST_F(DashboardTest, AFoldedSectionStaysFoldedAcrossARedrawAndARestart)
{
    DashboardPage* page = start();
    // open() is optional, and value_or(false) makes a section that has not settled its state fail
    // here rather than pass.
    ASSERT_TRUE(section("purchases")->open().value_or(false));
    section("purchases")->toggle();
    EXPECT_EQ(section("purchases")->open(), false);

    const int before = page->builds();
    settings->setInvoiceStyle(QStringLiteral("touch"));
    // Proves that a redraw took place; without it the checks below could be reading the very
    // section that was toggled.
    ASSERT_GT(page->builds(), before);
    QCoreApplication::processEvents();
    ASSERT_NE(section("purchases"), nullptr);
    // decide() makes the new section settle its state before open() is read.
    section("purchases")->decide();
    EXPECT_EQ(section("purchases")->open(), false) << "the redrawn section keeps the user's fold";
    EXPECT_EQ(section("sales")->open(), true);
    // The stored key is "dashboard." plus the section key, unlike the widget's object name, which
    // starts with "dash:".
    EXPECT_EQ(settings->foldOpen(QStringLiteral("dashboard.purchases")), false);

    // A new home, as after a restart, reads the stored state.
    start();
    section("purchases")->decide();
    EXPECT_EQ(section("purchases")->open(), false);
    // Stock was never toggled, so it shows that the stored fold touches only its own section.
    EXPECT_EQ(section("stock")->open(), true);

    // The fold-all button first collapses all, then opens all.
    auto* all = home()->findChild<FoldAllButton*>();
    ASSERT_NE(all, nullptr);
    // The state is mixed at this point, purchases folded and stock open, and the first press still
    // closes them all.
    all->press();
    for (FoldSection* s : home()->foldSections())
        EXPECT_EQ(s->open(), false) << s->sectionKey().toStdString();
    all->press();
    for (FoldSection* s : home()->foldSections())
        EXPECT_EQ(s->open(), true) << s->sectionKey().toStdString();
}

TEST_F(DashboardTest, EveryTileOpensAPageAndOneWithoutItsOwnPageOpensTheStandIn)
{
    // The touch style and a second store together bring out both optional tiles, so the loop meets
    // the full set.
    settings->setInvoiceStyle(QStringLiteral("touch"));
    DashboardPage* page = start();
    addStore(QStringLiteral("المستودع الثاني"));
    ASSERT_TRUE(spinUntil([&] { return page->multiStore(); }));
    const auto sections = DashboardPage::sections(*scope->texts(), *settings, true, 0);
    int tiles = 0;
    for (const auto& s : sections) {
        for (const auto& t : s.tiles) {
            ++tiles;
            page->openTile(t.id);
            // The page may be pushed later than openTile() returns, hence the wait for depth 2:
            // home plus the opened page.
            ASSERT_TRUE(spinUntil([&] { return nav->depth() == 2; })) << t.id.toStdString();
            QWidget* top = nav->top();
            if (t.id == QLatin1String("settings")) {
                ASSERT_NE(qobject_cast<SettingsPage*>(top), nullptr);
                // No password is set in this test, so the tile leads straight to the settings at
                // admin level.
                EXPECT_EQ(qobject_cast<SettingsPage*>(top)->level(), LockLevel::admin);
            } else if (t.id == QLatin1String("reports")) {
                EXPECT_NE(qobject_cast<ReportsPage*>(top), nullptr);
            } else if (t.id == QLatin1String("touchSale")) {
                EXPECT_NE(qobject_cast<TouchSalePage*>(top), nullptr);
            } else if (t.id == QLatin1String("transfers")) {
                EXPECT_NE(qobject_cast<TransfersPage*>(top), nullptr);
            } else if (t.id == QLatin1String("parties")) {
                auto* parties = qobject_cast<PartiesPage*>(top);
                ASSERT_NE(parties, nullptr);
                EXPECT_EQ(parties->_type(), 1);
            } else if (t.id == QLatin1String("stockCount")) {
                EXPECT_NE(qobject_cast<StockCountPage*>(top), nullptr);
            } else if (t.id == QLatin1String("items")) {
                EXPECT_NE(qobject_cast<ItemsPage*>(top), nullptr);
            } else if (t.id == QLatin1String("statement")) {
                auto* statement = qobject_cast<StatementPage*>(top);
                ASSERT_NE(statement, nullptr);
                // Opened from home, the statement starts with no party chosen.
                EXPECT_FALSE(statement->party().has_value());
            } else if (t.id == QLatin1String("damaged")) {
                EXPECT_NE(qobject_cast<DamagedListPage*>(top), nullptr);
            } else if (PageTargets::hasTilePage(t.id)) {
                // The document tiles open the list of their type.
                static const std::map<QString, int> types { { QStringLiteral("sale"), 22 },
                    { QStringLiteral("saleReturn"), 23 }, { QStringLiteral("purchase"), 20 },
                    { QStringLiteral("purchaseReturn"), 21 }, { QStringLiteral("receipt"), 7 },
                    { QStringLiteral("payment"), 8 } };
                auto* list = qobject_cast<DocListPage*>(top);
                ASSERT_NE(list, nullptr) << t.id.toStdString();
                // Stops before types.at(), which throws for an id the map lacks, and names the
                // tile in the failure.
                ASSERT_TRUE(types.count(t.id)) << t.id.toStdString();
                EXPECT_EQ(list->docType(), types.at(t.id));
            } else {
                ADD_FAILURE() << "no page for the tile " << t.id.toStdString();
            }
            // Back to depth 1 before the next tile; otherwise its wait for depth 2 would succeed
            // at once on the old page.
            nav->pop();
        }
    }
    // Guards against a tile dropping out unnoticed: sales has 3, stock 4 and other 2, which leaves
    // 6 for purchases and accounts together.
    EXPECT_EQ(tiles, 15);
}

TEST_F(DashboardTest, CancellingOrAWrongPasswordAtTheSettingsTileLeavesHomeAsItWas)
{
    settings->setPassword(QStringLiteral("1234"));
    DashboardPage* page = start();
    const int builds = page->builds();
    // Opens the settings tile and answers its password dialog: nullopt cancels, a text is typed in
    // and accepted. An ASSERT in here leaves only the lambda, so the checks after each call still
    // run.
    const auto answer = [&](std::optional<QString> password) {
        // The count from before the click tells the new dialog from those of earlier answers.
        const int asked = int(host.dialogs.size());
        page->openTile(QStringLiteral("settings"));
        ASSERT_TRUE(spinUntil([&] { return int(host.dialogs.size()) > asked; }));
        QDialog* d = dialog(QStringLiteral("lockPasswordDialog"));
        ASSERT_NE(d, nullptr);
        if (password) {
            fill(d, QStringLiteral("lockPassword"), *password);
            d->accept();
        } else {
            d->done(QDialog::Rejected);
        }
        // A refused entry has no event to wait for, so this leaves time for a page that should not
        // open to show up.
        spinFor(30);
    };
    answer(std::nullopt);
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(nav->top(), page);
    answer(QStringLiteral("9999"));
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(nav->top(), page);
    // An unchanged build count means that home was not even redrawn by the two refused attempts.
    EXPECT_EQ(page->builds(), builds);

    answer(QStringLiteral("1234"));
    ASSERT_TRUE(spinUntil([&] { return nav->depth() == 2; }));
    ASSERT_NE(qobject_cast<SettingsPage*>(nav->top()), nullptr);
    EXPECT_EQ(qobject_cast<SettingsPage*>(nav->top())->level(), LockLevel::admin);
}

TEST_F(DashboardTest, ADifferentDatabaseObjectBringsNewStreams)
{
    DashboardPage* page = start();
    spinFor(50);
    EXPECT_FALSE(page->multiStore());
    const quint64 loads = page->loads();

    // A second database file with two stores, handed to the scope as a reopen does.
    QTemporaryDir other;
    // Declared after its directory, so the database object is destroyed before the directory is
    // removed.
    db::AppDatabase second(other.filePath(QStringLiteral("tavlo.sqlite")));
    await(db::probeOpen(second));
    // One added store is enough, since a new database already has its main store.
    db::StocksCompanion store;
    store.aNa = QStringLiteral("فرع");
    await(second.stock().saveStore(store));
    // The same page object must move over to the new database; loads() rising shows that it
    // subscribed again rather than being rebuilt by the test.
    scope->setDb(&second);
    ASSERT_TRUE(spinUntil([&] { return page->multiStore(); }));
    EXPECT_GT(page->loads(), loads);
    // The fixture's database has a single store, so multiStore() turning false proves the way
    // back. It also leaves the scope without a pointer to the local database.
    scope->setDb(database.get());
    ASSERT_TRUE(spinUntil([&] { return !page->multiStore(); }));
    // The page must be gone before its former database is closed; the null keeps TearDown from
    // deleting the navigator twice.
    delete nav;
    nav = nullptr;
    await(second.close());
}

TEST_F(DashboardTest, AFailingStreamIsShownAndLoggedAndHomeKeepsItsTiles)
{
    db::AppDatabase closed(QStringLiteral(":memory:"));
    // Closed before the page sees it, so the page's streams fail from the start.
    await(closed.close());
    scope->setDb(&closed);
    DashboardPage* page = start();
    ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
    // The page keeps its single-store default, and all five sections are still built although
    // nothing could be loaded.
    EXPECT_FALSE(page->multiStore());
    EXPECT_EQ(page->foldSections().size(), 5);
    EXPECT_TRUE(log().contains(QStringLiteral("error")));
    // The page goes first, so it does not load again when the scope gets the working database
    // back. That switch must come before the local database leaves its scope.
    delete nav;
    nav = nullptr;
    scope->setDb(database.get());
}

} // namespace

} // namespace tavlo::test
