/*
 * Exercises the payment methods page: its sections by kind, the switch on each method, the default
 * methods per country and the dialog that adds one. The page works asynchronously and raises a
 * counter when an action is done, so run() waits on that counter and waitRows() on the number of
 * loaded methods. What was saved is then read from the page or, through stored(), straight from
 * the database. A fresh database already holds one method, the cash box, which is why the counts
 * start at 1.
 */
#include "ui/page_fixture.h"

#include "quv_ui/src/look.h"
#include "tavlo/l10n/app_localizations_en.h"

#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/pay_methods/pay_method_add_dialog.h"
#include "tavlo/ui/pay_methods/pay_methods_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace tavlo::test {

namespace {

class PayMethodsPageTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // Without animation a section reaches its final state at once, so no check can land
        // halfway through. The setting is static and therefore outlives the single test.
        FoldSection::setAnimationMs(0);
    }
    PayMethodsPage* start()
    {
        auto* page = add<PayMethodsPage>();
        page->resize(700, 700);
        page->show();
        return page;
    }
    void waitRows(PayMethodsPage* page, size_t n)
    {
        ASSERT_TRUE(spinUntil([&] { return page->methods().size() == n; })) << page->methods().size();
    }
    // The counter is read before the action starts, so one that finishes immediately is noticed
    // too. The page also counts actions that save nothing, which lets the tests wait for an
    // ignored input.
    void run(PayMethodsPage* page, const std::function<void()>& action)
    {
        const int before = page->actionsDone();
        action();
        ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
    }
    qint64 addMethod(const QString& aNa, int tp, int active = 1)
    {
        db::EmpProfCompanion row;
        row.aNa = aNa;
        row.tp = tp;
        row.isActive = active;
        return await(database->ledger().savePayMethod(row));
    }
    // Live methods as (Arabic name, kind, active), by NatID.
    std::vector<std::tuple<QString, int, int>> stored()
    {
        std::vector<std::tuple<QString, int, int>> out;
        // Passing false brings back switched-off methods as well, which the tests on inactive rows
        // depend on.
        for (const db::PayMethod& m : await(database->ledger().payMethods(false)))
            out.emplace_back(m.aNa, int(m.tp), int(m.isActive));
        return out;
    }
    // Changing the index from code does not send activated(), so it is emitted here as a user's
    // choice would do.
    void chooseCountry(PayMethodsPage* page, int index)
    {
        page->countryField()->setCurrentIndex(index);
        emit page->countryField()->activated(index);
    }
};

TEST_F(PayMethodsPageTest, TheFixedKindsAlwaysShowAndOtherKindsFollowInTheOrderOfTheirFirstMethod)
{
    // Kind 99 is saved before 50 on purpose: its section must then come first, which sorting by
    // number would not give. With the cash box these make four rows.
    addMethod(QStringLiteral("غريب"), 99);
    addMethod(QStringLiteral("توصيل"), 50);
    addMethod(QStringLiteral("غريب ٢"), 99, 0);
    PayMethodsPage* page = start();
    waitRows(page, 4);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Payment methods"));
    // Kinds 37, 27 and 7 appear even with no methods. Kind 99 has no title of its own and borrows
    // "Wallet / bank", yet it keeps a section separate from kind 7.
    const struct {
        int tp;
        const char* title;
        int count;
    } expected[] = {
        { 37, "Cash box", 1 },
        { 27, "Card", 0 },
        { 7, "Wallet / bank", 0 },
        { 99, "Wallet / bank", 2 },
        { 50, "Delivery methods", 1 },
    };
    const QList<FoldSection*> sections = page->sections();
    ASSERT_EQ(sections.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].tp);
        EXPECT_EQ(sections[i]->sectionKey(), QStringLiteral("kind") + QString::number(expected[i].tp));
        EXPECT_EQ(sections[i]->storedKey(), QStringLiteral("misc.kind") + QString::number(expected[i].tp));
        EXPECT_EQ(PayMethodsPage::kindTitle(LEn(), expected[i].tp), QLatin1String(expected[i].title));
        EXPECT_EQ(sections[i]->count(), expected[i].count);
    }
    // A switched-off method shows with its switch off.
    const qint64 off = page->methods()[3].natId;
    ASSERT_NE(page->switchOf(off), nullptr);
    EXPECT_FALSE(page->switchOf(off)->isChecked());
}

TEST_F(PayMethodsPageTest, ASwitchSavesOnlyTheActiveFlag)
{
    PayMethodsPage* page = start();
    waitRows(page, 1);
    const db::PayMethod cash = page->methods().front();
    QCheckBox* box = page->switchOf(cash.natId);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isChecked());
    run(page, [&] { box->click(); });
    // The page's list may be refreshed after the action is counted as done, so the new flag is
    // waited for separately.
    ASSERT_TRUE(spinUntil([&] { return page->methods().front().isActive == 0; }));
    const db::PayMethod after = page->methods().front();
    EXPECT_EQ(after.aNa, cash.aNa);
    EXPECT_EQ(after.tp, cash.tp);
    // The switch is looked up again because the refresh may have replaced the widget that was
    // clicked.
    EXPECT_FALSE(page->switchOf(cash.natId)->isChecked());
}

// The switched-off فيزا already bears the name of a default, so adding the defaults neither
// duplicates it nor switches it on. The second run finds every name present and adds nothing.
TEST_F(PayMethodsPageTest, DefaultsAreAddedOncePerArabicNameAlsoAgainstASwitchedOffMethod)
{
    const qint64 visa = addMethod(QStringLiteral("فيزا"), 27, 0);
    PayMethodsPage* page = start();
    waitRows(page, 2);
    // Unset, the country reads as Syria.
    EXPECT_EQ(page->countryField()->currentText(), QStringLiteral("Syria"));
    EXPECT_EQ(page->defaultsButton()->text(), QStringLiteral("Add defaults for Syria"));
    run(page, [&] { page->_addDefaults(); });
    run(page, [&] { page->_addDefaults(); });
    const auto rows = stored();
    // The first row is the cash box that was there from the start; the comparison begins after it.
    const std::vector<std::tuple<QString, int, int>> tail(rows.begin() + 1, rows.end());
    EXPECT_EQ(tail,
        (std::vector<std::tuple<QString, int, int>> {
            { QStringLiteral("فيزا"), 27, 0 },
            { QStringLiteral("شام كاش"), 7, 1 },
            { QStringLiteral("سيرياتيل كاش"), 7, 1 },
            { QStringLiteral("MTN كاش"), 7, 1 },
            { QStringLiteral("ماستركارد"), 27, 1 },
        }));
    // The same id shows that the method was left in place, not deleted and added anew.
    EXPECT_EQ(await(database->ledger().payMethods(false))[1].natId, visa);
    waitRows(page, 6);
}

TEST_F(PayMethodsPageTest, TheChosenCountryIsStoredAndItsOwnDefaultsAreAdded)
{
    const struct {
        int index;
        QString stored;
        QString button;
        std::vector<QString> added;
    } cases[] = {
        { 2, QString(QLatin1String("")), QStringLiteral("Add defaults for Other"),
            { QStringLiteral("فيزا"), QStringLiteral("ماستركارد") } },
        { 1, QStringLiteral("SA"), QStringLiteral("Add defaults for Saudi Arabia"),
            { QStringLiteral("مدى"), QStringLiteral("STC Pay"), QStringLiteral("Apple Pay") } },
    };
    PayMethodsPage* page = start();
    waitRows(page, 1);
    // The cases share one page and their rows pile up: 1 row at first, 3 after the two defaults of
    // "Other", 6 after the three for Saudi Arabia. The two lists have no name in common, otherwise
    // the second would add fewer.
    size_t before = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        chooseCountry(page, c.index);
        EXPECT_EQ(settings->country(), c.stored);
        EXPECT_EQ(page->defaultsButton()->text(), c.button);
        run(page, [&] { page->_addDefaults(); });
        const auto rows = stored();
        ASSERT_EQ(rows.size(), before + c.added.size());
        for (size_t i = 0; i < c.added.size(); ++i)
            EXPECT_EQ(std::get<0>(rows[before + i]), c.added[i]);
        before = rows.size();
    }
    // A value without a list of its own takes the list of "Other".
    EXPECT_EQ(PayMethodsPage::defaultsFor(QStringLiteral("EG")).size(), 2u);
    EXPECT_EQ(PayMethodsPage::countryName(LEn(), QStringLiteral("EG")), QStringLiteral("Other"));
}

TEST_F(PayMethodsPageTest, TheAddDialogSavesATrimmedNameWithItsKindAndIgnoresAnEmptyOne)
{
    PayMethodsPage* page = start();
    waitRows(page, 1);
    page->_add();
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("payMethodDialog")) != nullptr; }));
    auto* d = qobject_cast<PayMethodAddDialog*>(dialog(QStringLiteral("payMethodDialog")));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Add - Payment method"));
    EXPECT_EQ(d->kindField()->currentData().toInt(), 7);
    fill(d, QStringLiteral("payMethod.aNa"), QStringLiteral("  بنك  "));
    run(page, [&] { press(d, QStringLiteral("payMethod.save")); });
    waitRows(page, 2);
    EXPECT_EQ(page->methods()[1].aNa, QStringLiteral("بنك"));
    EXPECT_EQ(page->methods()[1].tp, 7);
    EXPECT_EQ(page->methods()[1].isActive, 1);

    // Two inputs that must save nothing: a confirmed dialog whose name is only spaces, and a named
    // one that was not confirmed, since its saved flag is left unset.
    PayMethodAdd blank;
    blank.saved = true;
    blank.aNa = QStringLiteral("   ");
    run(page, [&] { page->_apply(blank); });
    PayMethodAdd cancelled;
    cancelled.aNa = QStringLiteral("ملغى");
    run(page, [&] { page->_apply(cancelled); });
    // Still the cash box and بنك alone, and neither ignored input may leave a message.
    EXPECT_EQ(stored().size(), 2u);
    EXPECT_TRUE(snack().isEmpty());
}

} // namespace

} // namespace tavlo::test
