#include "ui/page_fixture.h"

#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/ui/controls/app_item_source.h"
#include "tavlo/ui/controls/pickers.h"
#include "tavlo/ui/controls/search_sheet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace tavlo::test {

namespace {

// The item sheet over a real database: what it lists for a search is the catalogue's items that
// pass the one search rule, in the catalogue's order, and a person picks one with the keys.
class ItemSheetOnDatabaseTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        struct New {
            const char* aNa;
            const char* eNa;
            const char* code;
            int isMat = 1;
            int isDelete = 0;
        };
        const New items[] = {
            { "سكر أبيض", "Sugar white", "6001" },
            { "سكر ناعم", "Fine SUGAR", "6002" },
            { "سكر محذوف", "Deleted sugar", "6003", 1, 1 },
            { "شاي أخضر", "Green tea", "7001" },
            { "شاي", "", "7002" },
            { "أرز بسمتي", "Basmati rice", "R-1" },
            { "ارز مصري", "Egyptian Rice", "R-2" },
            { "ملح", "Salt", "62001" },
            { "زيت زيتون", "Olive oil", "62002" },
            { "Cola", "Cola", "COLA-1" },
            { "Café مزيج", "Café mix", "C1" },
            { "توصيل", "Delivery", "S1", 11 },
        };
        for (const New& n : items) {
            await(database->run([n](db::DbContext& c) {
                return c.insert(QStringLiteral("INSERT INTO tblMats (GUID, Code, ANa, ENa, IsMat, IsDelete) "
                                               "VALUES (?, ?, ?, ?, ?, ?)"),
                    { db::newGuid(), QString::fromUtf8(n.code), QString::fromUtf8(n.aNa),
                        QString::fromUtf8(n.eNa), n.isMat, n.isDelete },
                    { QStringLiteral("tblMats") });
            }));
        }
        source = std::make_unique<AppItemSource>(database.get());
        catalogue = await(database->catalogue().catalog());
        ASSERT_TRUE(catalogue);
    }

    // The rule, written plainly: every item for a blank search, else those whose Arabic name,
    // English name or code holds the trimmed search in any case.
    std::vector<qint64> expected(const QString& search) const
    {
        const QString needle = search.trimmed().toLower();
        std::vector<qint64> mids;
        for (const db::ItemView& v : *catalogue) {
            if (needle.isEmpty() || v.mat.aNa.toLower().contains(needle)
                || v.mat.eNa.toLower().contains(needle) || v.mat.code.toLower().contains(needle))
                mids.push_back(v.mat.mid);
        }
        return mids;
    }

    SearchSheet* openSheet(QFuture<std::optional<ItemEntry>>& picked)
    {
        picked = pickItem({ root(), &en, &host }, *source, QStringLiteral("SAR"));
        EXPECT_TRUE(spinUntil([&] { return qobject_cast<SearchSheet*>(host.last()) != nullptr; }));
        return qobject_cast<SearchSheet*>(host.last());
    }

    static std::vector<qint64> shownMids(const SearchSheet* sheet)
    {
        std::vector<qint64> mids;
        for (int i = 0; i < sheet->rowCount(); ++i)
            mids.push_back(std::any_cast<ItemEntry>(sheet->rowAt(i).row).mid);
        return mids;
    }

    LEn en;
    std::unique_ptr<AppItemSource> source;
    db::ItemList catalogue;
};

TEST_F(ItemSheetOnDatabaseTest, ListsTheMatchesOfEachSearchInTheCatalogueOrder)
{
    QFuture<std::optional<ItemEntry>> picked;
    SearchSheet* sheet = openSheet(picked);
    ASSERT_NE(sheet, nullptr);
    struct Case {
        const char* typed;
        int count; // a check on the rule above as much as on the sheet
    };
    const Case cases[] = {
        { "", 11 }, // the deleted item never shows
        { "   ", 11 },
        { "سكر", 2 },
        { "sugar", 2 },
        { "SUGAR", 2 },
        { " sug ", 2 },
        { "أرز", 1 }, // hamza and bare alef stay apart
        { "ارز", 1 },
        { "rice", 2 },
        { "62", 2 },
        { "r-", 2 },
        { "café", 1 },
        { "CAFÉ", 1 },
        { "شاي أ", 1 },
        { "tea7001", 0 }, // a match never runs from one field into the next
        { "a", 8 },
        { "zzz", 0 },
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(c.typed);
        const std::vector<qint64> want = expected(typed);
        EXPECT_EQ(int(want.size()), c.count);
        sheet->setSearchText(typed);
        if (want.empty()) {
            ASSERT_TRUE(spinUntil([&] { return sheet->showsNothingFound(); }));
            continue;
        }
        ASSERT_TRUE(spinUntil([&] { return !sheet->showsNothingFound() && shownMids(sheet) == want; }))
            << "shown " << shownMids(sheet).size() << " of " << want.size();
        for (int i = 0; i < sheet->rowCount(); ++i) {
            const db::ItemView* view = nullptr;
            for (const db::ItemView& v : *catalogue)
                view = v.mat.mid == want[size_t(i)] ? &v : view;
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(sheet->rowAt(i).title, view->mat.aNa);
        }
    }
    sheet->reject();
    EXPECT_EQ(await(picked), std::nullopt);
}

// Typed in Arabic as a person types, down into the list, down once more and Enter: the second
// sugar in the catalogue's order is picked; Esc picks nothing.
TEST_F(ItemSheetOnDatabaseTest, TypeArrowDownAndEnterPickTheItem)
{
    const std::vector<qint64> sugars = expected(QStringLiteral("سكر"));
    ASSERT_EQ(sugars.size(), 2u);

    QFuture<std::optional<ItemEntry>> picked;
    SearchSheet* sheet = openSheet(picked);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    ASSERT_TRUE(spinUntil([&] { return sheet->body()->input()->hasFocus() && sheet->rowCount() == 11; }));
    FakeUiHost::type(sheet->body()->input(), QStringLiteral("سكر"));
    ASSERT_TRUE(spinUntil([&] { return shownMids(sheet) == sugars; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const std::optional<ItemEntry> item = await(picked);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->mid, sugars[1]);
    EXPECT_EQ(item->aNa, QStringLiteral("سكر ناعم"));

    sheet = openSheet(picked);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    ASSERT_TRUE(spinUntil([&] { return sheet->body()->input()->hasFocus() && sheet->rowCount() == 11; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(await(picked), std::nullopt);
}

} // namespace

} // namespace tavlo::test
