/*
 * Tests the reports menu: which page each entry opens, which way the chevrons point, and how its
 * sections fold. start() builds a new navigator with the menu on top, and a test may call it again
 * to see the menu rebuilt from the same settings. Sections and rows are found by object name,
 * "rep:" plus the section's key and "rep." plus the entry's id.
 */
#include "ui/page_fixture.h"

#include "support/ink.h"

#include "tavlo/ui/attributes/x_center_report_page.h"
#include "tavlo/ui/controls/home_labels.h"
#include "tavlo/ui/fold.h"
#include "tavlo/ui/reports/comparison_page.h"
#include "tavlo/ui/reports/debts_page.h"
#include "tavlo/ui/reports/inventory_page.h"
#include "tavlo/ui/reports/invoice_profits_page.h"
#include "tavlo/ui/reports/item_profit_page.h"
#include "tavlo/ui/reports/movements_page.h"
#include "tavlo/ui/reports/reports_page.h"
#include "tavlo/ui/reports/summary_page.h"
#include "tavlo/ui/routes/page_targets.h"
#include "tavlo/ui/shell/navigator.h"

#include <QAbstractButton>

namespace tavlo::test {

namespace {

class ReportsPageTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // Static state shared by all tests in the process, so TearDown() puts 160 back.
        FoldSection::setAnimationMs(0);
    }
    void TearDown() override
    {
        // Goes before the base fixture's TearDown(), while the root widget is still there. In a
        // test that never called start() the pointer is null and the delete does nothing.
        delete nav;
        FoldSection::setAnimationMs(160);
        PageTest::TearDown();
    }
    ReportsPage* start()
    {
        // On a repeated call the earlier navigator is removed first; the test then has to work
        // with the page returned by the new call. The settings stay as they are, which is what
        // makes a second start act like a restart.
        delete nav;
        auto* home = new QWidget;
        nav = new Navigator(home, root());
        nav->resize(900, 800);
        nav->show();
        auto* page = new ReportsPage(nav);
        nav->push(page);
        return page;
    }
    // Null if no section has that key. The colon keeps section names apart from row names, which
    // have a dot.
    FoldSection* section(ReportsPage* page, const QString& key)
    {
        return page->findChild<FoldSection*>(QStringLiteral("rep:") + key);
    }

    Navigator* nav = nullptr;
};

TEST_F(ReportsPageTest, NineEntriesInThreeSectionsEachOpeningItsReport)
{
    ReportsPage* page = start();
    const auto sections = ReportsPage::sections(scope->l());
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].key, QStringLiteral("sales"));
    EXPECT_EQ(sections[1].key, QStringLiteral("stock"));
    EXPECT_EQ(sections[2].key, QStringLiteral("accounts"));
    int entries = 0;
    for (const auto& s : sections) {
        ASSERT_NE(section(page, s.key), nullptr);
        EXPECT_EQ(section(page, s.key)->count(), int(s.entries.size()));
        for (const auto& e : s.entries) {
            ++entries;
            auto* row = page->findChild<QAbstractButton*>(QStringLiteral("rep.") + e.id);
            ASSERT_NE(row, nullptr) << e.id.toStdString();
            row->click();
            // The home widget counts as 1 and the menu as 2, so an opened report makes 3. The pop
            // at the end of each round brings it back to 2 for the next entry.
            ASSERT_EQ(nav->depth(), 3) << e.id.toStdString();
            QWidget* top = nav->top();
            if (e.id == QLatin1String("summary"))
                EXPECT_NE(qobject_cast<SummaryPage*>(top), nullptr);
            else if (e.id == QLatin1String("comparison"))
                EXPECT_NE(qobject_cast<ComparisonPage*>(top), nullptr);
            else if (e.id == QLatin1String("itemProfit"))
                EXPECT_NE(qobject_cast<ItemProfitPage*>(top), nullptr);
            else if (e.id == QLatin1String("invoiceProfits"))
                EXPECT_NE(qobject_cast<InvoiceProfitPage*>(top), nullptr);
            else if (e.id == QLatin1String("inventory"))
                EXPECT_NE(qobject_cast<InventoryReportPage*>(top), nullptr);
            else if (e.id == QLatin1String("movements")) {
                auto* movements = qobject_cast<MovementsPage*>(top);
                ASSERT_NE(movements, nullptr);
                // From the menu the page opens without a preset, neither item nor store.
                EXPECT_FALSE(movements->item.has_value());
                EXPECT_FALSE(movements->storeId.has_value());
            } else if (e.id == QLatin1String("customerDebts") || e.id == QLatin1String("supplierBalances")) {
                auto* debts = qobject_cast<DebtsReportPage*>(top);
                ASSERT_NE(debts, nullptr) << e.id.toStdString();
                // One page class serves both entries and is told apart by its kind: 1 for
                // customers, 2 for suppliers.
                EXPECT_EQ(debts->kind(), e.id == QLatin1String("customerDebts") ? 1 : 2);
            } else if (e.id == QLatin1String("xcenter")) {
                EXPECT_NE(qobject_cast<XCenterReportPage*>(top), nullptr);
            } else {
                // An entry that no branch knows fails the test, so a new report needs a branch
                // here as well as a higher total below.
                ADD_FAILURE() << "no page for the entry " << e.id.toStdString();
            }
            nav->pop();
        }
    }
    EXPECT_EQ(entries, 9);
}

// Each entry's chevron points forward, to the page it opens: to the right in English, to the left
// in Arabic.
TEST_F(ReportsPageTest, EachEntrysChevronPointsForwardInEitherLanguage)
{
    for (const char* locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        const bool arabic = QByteArray(locale) == "ar";
        // Locale and direction are set before start(), so the menu is built under them.
        settings->setLocale(QString::fromLatin1(locale));
        // As the program sets it for the language.
        root()->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        ReportsPage* page = start();
        // The sign stands for the side a chevron points to: 1 for right, -1 for left.
        const int forward = arabic ? -1 : 1;
        int rows = 0;
        for (QAbstractButton* row : page->findChildren<QAbstractButton*>()) {
            // Other buttons on the page are passed over; only entry rows carry this prefix.
            if (!row->objectName().startsWith(QStringLiteral("rep.")))
                continue;
            ++rows;
            SCOPED_TRACE(row->objectName().toStdString());
            // The chevron is the row's last glyph, at its end.
            const QList<DirectedGlyph*> glyphs = row->findChildren<DirectedGlyph*>();
            ASSERT_FALSE(glyphs.isEmpty());
            DirectedGlyph* chevron = glyphs.last();
            const QImage image = chevron->grab().toImage();
            // The corner pixel serves as the background colour, against which the glyph's shape is
            // told apart.
            EXPECT_EQ(chevronPoints(image, image.pixel(0, 0)), forward);
        }
        // Without this the test would pass if no row matched the prefix.
        EXPECT_GT(rows, 0);
    }
}

TEST_F(ReportsPageTest, SectionsFoldOneByOneOrAllTogetherAndStayFolded)
{
    ReportsPage* page = start();
    // Called before the section's controller is looked at and before it is toggled.
    section(page, "stock")->decide();
    ASSERT_NE(section(page, "stock")->controller(), nullptr);
    EXPECT_EQ(section(page, "stock")->storedKey(), QStringLiteral("reports.stock"));
    section(page, "stock")->toggle();
    EXPECT_EQ(section(page, "stock")->open(), false);
    // The state is kept in the settings under "reports." plus the section's key, where the page
    // built next finds it.
    EXPECT_EQ(settings->foldOpen(QStringLiteral("reports.stock")), false);

    page = start();
    for (const char* key : { "sales", "stock", "accounts" })
        section(page, key)->decide();
    EXPECT_EQ(section(page, "stock")->open(), false) << "after a restart";
    // Only "stock" was toggled, so the others must still be open.
    EXPECT_EQ(section(page, "sales")->open(), true);

    auto* all = page->findChild<FoldAllButton*>();
    ASSERT_NE(all, nullptr);
    // The button meets a mixed state here, with "stock" folded and two sections open. The first
    // press folds them all instead of flipping each one, and the second opens them all.
    all->press();
    for (const char* key : { "sales", "stock", "accounts" })
        EXPECT_EQ(section(page, key)->open(), false) << key;
    all->press();
    for (const char* key : { "sales", "stock", "accounts" })
        EXPECT_EQ(section(page, key)->open(), true) << key;
}

} // namespace

} // namespace tavlo::test
