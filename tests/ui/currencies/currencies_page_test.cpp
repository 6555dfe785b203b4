/*
 * Runs the currency list page and its edit dialog against a test database and checks what they
 * show, store and refuse. A test usually seeds currencies through the ledger, starts the page,
 * waits for the expected number of rows, performs an edit and waits until actionsDone() has grown,
 * then reads the database back. The waits are needed because both the list and the edits finish
 * asynchronously. The database, settings, snack bar and dialog host are shared state that comes
 * from the PageTest base.
 */
#include "ui/page_fixture.h"

#include "quv_ui/src/look.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/schema/c_list_table.h"
#include "tavlo/db/schema/cust_supp_table.h"
#include "tavlo/services/money.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/currencies/currencies_page.h"
#include "tavlo/ui/currencies/currency_edit_dialog.h"
#include "tavlo/ui/currency/rate_field.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/navigator.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>

namespace tavlo::test {

namespace {

CurrencyEdit closedWith(CurrencyEdit::Action action)
{
    CurrencyEdit edit;
    edit.action = action;
    return edit;
}

class CurrenciesPageTest : public PageTest {
protected:
    // The page is returned before its list is sure to have loaded, so callers wait for rows or for
    // a message before they check anything.
    CurrenciesPage* start()
    {
        auto* page = add<CurrenciesPage>();
        page->resize(700, 600);
        page->show();
        return page;
    }
    // Waits until the page's list holds `n` currencies.
    void waitRows(CurrenciesPage* page, size_t n)
    {
        ASSERT_TRUE(spinUntil([&] { return page->currencies().size() == n; })) << page->currencies().size();
    }
    // Saves the row, then reads it back by the id that saveCurrency returns, so the caller gets
    // the cid and the other values as stored. The price is the number of main currency units for
    // one unit.
    db::Currency addCurrency(const QString& aNa, const QString& code, double price)
    {
        db::CListCompanion row;
        row.aNa = aNa;
        row.code = code;
        row.price = price;
        return *await(database->ledger().currencyById(await(database->ledger().saveCurrency(row))));
    }
    // Reads the row afresh, so a check sees what the database holds now. Rows marked as deleted
    // are found too, which lets the tests look at isDelete after a removal.
    db::Currency currency(qint64 cid) { return *await(database->ledger().currencyById(cid)); }
    db::Currency mainCurrency() { return *await(database->ledger().mainCurrency()); }
    // A party with a currency's cid makes that currency count as used, even at a balance of 0.
    void addParty(qint64 cid, double balance)
    {
        db::CustSuppCompanion row;
        row.mType = 1;
        row.aNa = QStringLiteral("زبون");
        row.cid = cid;
        row.fBalance = balance;
        await(database->ledger().saveParty(row));
    }
    // Carries out one dialog answer on the page and waits until it is done.
    void apply(CurrenciesPage* page, const std::optional<db::Currency>& c, CurrencyEdit::Action action)
    {
        // The counter is read before the call, so an action that finishes at once is still
        // noticed.
        const int before = page->actionsDone();
        page->_apply(c, closedWith(action));
        ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
    }
    // Opens the dialog of `c` (or a new one) and waits for it.
    CurrencyEditDialog* openDialog(CurrenciesPage* page, const std::optional<db::Currency>& c)
    {
        const int before = host.dialogs.size();
        page->_edit(c);
        spinUntil([&] { return host.dialogs.size() > before; });
        return qobject_cast<CurrencyEditDialog*>(host.last());
    }
    // Replaces the rate input's text by typing, as a user would.
    static void retypeRate(CurrencyEditDialog* d, const QString& text)
    {
        // Key events raise textEdited on the line edit, while setText raises just textChanged, so
        // typing also reaches code that listens for the user's edits.
        QLineEdit* input = d->rateField()->field()->input();
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, text);
    }
    void pressAndWait(CurrenciesPage* page, QWidget* dialog, const QString& key)
    {
        const int before = page->actionsDone();
        press(dialog, key);
        ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
    }
};

// The fixture's database starts with the main currency in it, so nothing is added. With no foreign
// currency there is nothing to choose as a default, and that section stays hidden.
TEST_F(CurrenciesPageTest, WithOnlyTheMainCurrencyThereIsOneRowAndNoDefaults)
{
    CurrenciesPage* page = start();
    waitRows(page, 1);
    const db::Currency& only = page->currencies().front();
    EXPECT_EQ(only.isMain, 1);
    EXPECT_EQ(CurrenciesPage::rowTitle(only), QStringLiteral("ليرة سورية  (ل.س)"));
    EXPECT_EQ(page->model()->index(0, 0).data(CurrenciesPage::subtitleRole).toString(),
        QStringLiteral("Main currency"));
    EXPECT_FALSE(page->defaultsSection()->isVisible());
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Currencies"));
}

TEST_F(CurrenciesPageTest, RowsQuoteOneUnitAgainstTheMainCurrencyAndInvertSmallRates)
{
    // The two isolate marks keep the equation in its own reading direction beside Arabic text, and
    // the no-break space holds the rate and the symbol after it on one line.
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069)), nbsp(QChar(0x00A0));
    // The expected subtitle follows from the price: 13000 is quoted as it is, 0.0001 becomes 1 /
    // 0.0001 = 10,000 with the symbols swapped, and 0 has no reciprocal and gives no subtitle. A
    // missing symbol also drops the brackets from the title.
    const struct {
        const char* name;
        const char* code;
        double price;
        QString title;
        QString subtitle;
    } cases[] = {
        { "دولار", "$", 13000, QStringLiteral("دولار  ($)"),
            fsi + QStringLiteral("1 $ = 13,000") + pdi + nbsp + QStringLiteral("ل.س") },
        // A rate under 1 reads the other way round; the stored rate stays as it is.
        { "تومان", "IRT", 0.0001, QStringLiteral("تومان  (IRT)"),
            fsi + QStringLiteral("1 ل.س = 10,000") + pdi + nbsp + QStringLiteral("IRT") },
        // Without a symbol of its own the Arabic name stands for it.
        { "ذهب", "", 2.5, QStringLiteral("ذهب"),
            fsi + QStringLiteral("1 ذهب = 2.5") + pdi + nbsp + QStringLiteral("ل.س") },
        { "صفر", "Z", 0, QStringLiteral("صفر  (Z)"), QString() },
    };
    for (const auto& c : cases)
        addCurrency(QString::fromUtf8(c.name), QString::fromUtf8(c.code), c.price);
    CurrenciesPage* page = start();
    waitRows(page, 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& rows = page->currencies();
        const auto it = std::find_if(rows.begin(), rows.end(),
            [&](const db::Currency& r) { return r.aNa == QString::fromUtf8(c.name); });
        ASSERT_NE(it, rows.end());
        EXPECT_EQ(it->price, c.price);
        const QModelIndex index = page->model()->index(int(it - rows.begin()), 0);
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), c.title);
        EXPECT_EQ(index.data(CurrenciesPage::subtitleRole).toString(), c.subtitle);
    }
    EXPECT_EQ(page->currencies().front().isMain, 1) << "the main currency comes first";
}

// The three currencies differ in what holds on to them: a default setting, a party, or nothing.
// The two refusals leave isDelete at 0 and say why, and the last currency goes without a message.
TEST_F(CurrenciesPageTest, DeleteIsRefusedForADefaultOrAUsedCurrencyAndOtherwiseQuiet)
{
    const db::Currency byDefault = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000);
    const db::Currency used = addCurrency(QStringLiteral("يورو"), QStringLiteral("€"), 14000);
    const db::Currency free = addCurrency(QStringLiteral("ليرة تركية"), QStringLiteral("TL"), 400);
    settings->setDefaultCurrency(8, byDefault.cid); // payment vouchers only
    addParty(used.cid, 0);
    CurrenciesPage* page = start();
    waitRows(page, 4);

    apply(page, byDefault, CurrencyEdit::Action::remove);
    EXPECT_EQ(snack(), QStringLiteral("A default currency: change the defaults first"));
    EXPECT_EQ(currency(byDefault.cid).isDelete, 0);

    apply(page, used, CurrencyEdit::Action::remove);
    EXPECT_EQ(snack(), QStringLiteral("Cannot delete: used on documents"));
    EXPECT_EQ(currency(used.cid).isDelete, 0);

    // Takes away the last refusal, so the empty text checked below speaks of this deletion alone.
    snackBar->hide();
    apply(page, free, CurrencyEdit::Action::remove);
    EXPECT_EQ(currency(free.cid).isDelete, 1);
    EXPECT_TRUE(snack().isEmpty()) << snack().toStdString();
    waitRows(page, 3);
}

TEST_F(CurrenciesPageTest, SetAsMainRebasesEveryRateResetsItsDefaultsAndTheSymbol)
{
    const db::Currency oldMain = mainCurrency();
    // At 4 main units to the chosen currency, the prices are divided by 4: the old main goes from
    // 1 to 0.25, the third from 8 to 2 and the chosen one from 4 to 1.
    const db::Currency chosen = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 4);
    const db::Currency third = addCurrency(QStringLiteral("يورو"), QStringLiteral("€"), 8);
    settings->setDefaultCurrency(22, chosen.cid);
    settings->setDefaultCurrency(7, third.cid);
    CurrenciesPage* page = start();
    waitRows(page, 3);

    // Called directly because apply() would wait for the action to end, and it can't end before
    // the question is answered.
    page->_apply(chosen, closedWith(CurrencyEdit::Action::setMain));
    ASSERT_TRUE(spinUntil([&] { return dialog("confirmDialog") != nullptr; }));
    QDialog* question = dialog("confirmDialog");
    const int before = page->actionsDone();
    press(question, "okButton");
    ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));

    EXPECT_EQ(currency(chosen.cid).isMain, 1);
    EXPECT_DOUBLE_EQ(currency(chosen.cid).price, 1);
    EXPECT_EQ(currency(oldMain.cid).isMain, 0);
    EXPECT_DOUBLE_EQ(currency(oldMain.cid).price, 0.25);
    EXPECT_DOUBLE_EQ(currency(third.cid).price, 2);
    // A stored 0 means that the type uses the system currency, so the default that named the
    // chosen currency is cleared while type 7 keeps its own.
    EXPECT_EQ(settings->defaultCurrency(22), 0) << "the new main currency is no default";
    EXPECT_EQ(settings->defaultCurrency(7), third.cid);
    EXPECT_EQ(settings->currency(), QStringLiteral("$"));
    // The reload may arrive after the action is counted, so the new order is waited for; the empty
    // check guards front().
    ASSERT_TRUE(spinUntil(
        [&] { return !page->currencies().empty() && page->currencies().front().cid == chosen.cid; }));
}

// The refusal is decided before the question is asked, so the same setMain action runs twice:
// first with nothing in its way and a cancel, then with a balance that blocks it.
TEST_F(CurrenciesPageTest, SetAsMainAsksFirstAndIsRefusedWhileDataDependsOnTheMainCurrency)
{
    const db::Currency oldMain = mainCurrency();
    const db::Currency chosen = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 4);
    CurrenciesPage* page = start();
    waitRows(page, 2);

    // Cancelled: nothing changes.
    page->_apply(chosen, closedWith(CurrencyEdit::Action::setMain));
    ASSERT_TRUE(spinUntil([&] { return dialog("confirmDialog") != nullptr; }));
    int before = page->actionsDone();
    press(dialog("confirmDialog"), "cancelButton");
    ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
    EXPECT_EQ(currency(oldMain.cid).isMain, 1);

    addParty(0, 150); // an opening balance is held in the main currency
    // Drops the cancelled question from the host, so the null check below can't find the old one.
    host.dialogs.clear();
    apply(page, chosen, CurrencyEdit::Action::setMain);
    EXPECT_EQ(snack(), QStringLiteral("The main currency can't change now"));
    EXPECT_EQ(dialog("confirmDialog"), nullptr) << "no question once it is refused";
    EXPECT_EQ(currency(oldMain.cid).isMain, 1);
    EXPECT_DOUBLE_EQ(currency(chosen.cid).price, 4);
}

TEST_F(CurrenciesPageTest, TheQuestionOfSetAsMainEndsWithTheArabicQuestionMarkInBothLanguages)
{
    const db::Currency chosen = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 4);
    CurrenciesPage* page = start();
    waitRows(page, 2);
    page->_apply(chosen, closedWith(CurrencyEdit::Action::setMain));
    ASSERT_TRUE(spinUntil([&] { return dialog("confirmDialog") != nullptr; }));
    bool found = false;
    // The Arabic question mark, U+061F, follows the Arabic name even though the rest of the
    // sentence is English. One matching label is enough.
    for (QLabel* label : dialog("confirmDialog")->findChildren<QLabel*>())
        found = found || label->text().contains(QStringLiteral("Set as main: دولار؟"));
    EXPECT_TRUE(found);
    press(dialog("confirmDialog"), "cancelButton");
}

TEST_F(CurrenciesPageTest, SavingANewCurrencyTakesTheDialogsInputs)
{
    CurrenciesPage* page = start();
    waitRows(page, 1);

    // An empty rate is stored as 1, the decimals as typed.
    CurrencyEditDialog* d = openDialog(page, std::nullopt);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Add - Currency"));
    EXPECT_TRUE(d->findChild<QPushButton*>("currency.delete") == nullptr);
    EXPECT_TRUE(d->findChild<QPushButton*>("currency.setMain") == nullptr);
    EXPECT_TRUE(d->rateField()->text().isEmpty());
    EXPECT_EQ(d->decimalsField()->text(), QStringLiteral("2"));
    d->nameField()->setText(QStringLiteral("  دولار "));
    d->englishField()->setText(QStringLiteral(" Dollar"));
    d->symbolField()->setText(QStringLiteral("$ "));
    // Decimals are rounded to a whole number, so 2.5 is stored as 3. The spaces round the three
    // texts above are trimmed.
    d->decimalsField()->setText(QStringLiteral("2.5"));
    pressAndWait(page, d, "currency.save");
    waitRows(page, 2);
    const db::Currency saved = page->currencies()[1];
    EXPECT_EQ(saved.aNa, QStringLiteral("دولار"));
    EXPECT_EQ(saved.eNa, QStringLiteral("Dollar"));
    EXPECT_EQ(saved.code, QStringLiteral("$"));
    EXPECT_DOUBLE_EQ(saved.price, 1);
    EXPECT_EQ(saved.subCnt, 3) << "half away from zero";
    EXPECT_EQ(saved.isMain, 0);
    EXPECT_FALSE(saved.guid.isEmpty());

    // A typed rate, and decimals that are no number.
    d = openDialog(page, std::nullopt);
    d->nameField()->setText(QStringLiteral("يورو"));
    d->symbolField()->setText(QStringLiteral("€"));
    QTest::keyClicks(d->rateField()->field()->input(), QStringLiteral("14000"));
    d->decimalsField()->setText(QString());
    pressAndWait(page, d, "currency.save");
    waitRows(page, 3);
    const auto& rows = page->currencies();
    const auto euro
        = std::find_if(rows.begin(), rows.end(), [](const db::Currency& c) { return c.code == "€"; });
    ASSERT_NE(euro, rows.end());
    EXPECT_DOUBLE_EQ(euro->price, 14000);
    EXPECT_EQ(euro->subCnt, 2);

    // An empty name saves nothing and says nothing.
    d = openDialog(page, std::nullopt);
    d->nameField()->setText(QStringLiteral("   "));
    d->symbolField()->setText(QStringLiteral("X"));
    pressAndWait(page, d, "currency.save");
    // No new row will appear to wait for, so the ledger is asked directly. The save still counts
    // as a finished action, which is what pressAndWait needs.
    EXPECT_EQ(await(database->ledger().currencies()).size(), 3u);
    EXPECT_TRUE(snack().isEmpty());
}

TEST_F(CurrenciesPageTest, TheRateInputFollowsTheSymbolAndIsFixedForTheMainCurrency)
{
    // 0.0004 is under 1, so the field opens in the inverted direction and shows 1 / 0.0004 =
    // 2,500.
    const db::Currency toman = addCurrency(QStringLiteral("تومان"), QStringLiteral("IRT"), 0.0004);
    CurrenciesPage* page = start();
    waitRows(page, 2);

    CurrencyEditDialog* d = openDialog(page, toman);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("تومان"));
    EXPECT_TRUE(d->findChild<QPushButton*>("currency.delete") != nullptr);
    EXPECT_TRUE(d->findChild<QPushButton*>("currency.setMain") != nullptr);
    EXPECT_EQ(d->rateField()->text(), QStringLiteral("2,500"));
    EXPECT_TRUE(d->rateField()->inverse());
    // The symbol is cleared before the rate is typed, so the field has to keep its inverted
    // direction when its texts change; otherwise 2000 would be stored as it stands.
    d->symbolField()->setText(QString());
    d->nameField()->setText(QStringLiteral(" تومان جديد "));
    // Typing 2,000 in the inverted direction is 0.0005 main units per unit.
    retypeRate(d, QStringLiteral("2000"));
    pressAndWait(page, d, "currency.save");
    EXPECT_DOUBLE_EQ(currency(toman.cid).price, 0.0005);
    EXPECT_EQ(currency(toman.cid).aNa, QStringLiteral("تومان جديد"));
    EXPECT_EQ(currency(toman.cid).code, QString());

    // The main currency: rate 1, no typing, no delete or set-as-main; a new symbol reaches the
    // setting "currency".
    d = openDialog(page, mainCurrency());
    EXPECT_EQ(d->rateField()->text(), QStringLiteral("1"));
    EXPECT_FALSE(d->rateField()->field()->input()->isEnabled());
    EXPECT_TRUE(d->findChild<QPushButton*>("currency.delete") == nullptr);
    EXPECT_TRUE(d->findChild<QPushButton*>("currency.setMain") == nullptr);
    d->symbolField()->setText(QStringLiteral("SYP"));
    pressAndWait(page, d, "currency.save");
    EXPECT_EQ(settings->currency(), QStringLiteral("SYP"));
    EXPECT_DOUBLE_EQ(mainCurrency().price, 1);
}

TEST_F(CurrenciesPageTest, CancelAndDismissalChangeNothing)
{
    const db::Currency dollar = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000);
    CurrenciesPage* page = start();
    waitRows(page, 2);
    // Both ways out, the button and the reject() that Escape also calls, have to finish the page's
    // action without saving the changed name.
    for (const char* way : { "cancel", "reject" }) {
        SCOPED_TRACE(way);
        CurrencyEditDialog* d = openDialog(page, dollar);
        d->nameField()->setText(QStringLiteral("غيره"));
        const int before = page->actionsDone();
        if (QString::fromUtf8(way) == "cancel")
            press(d, "cancelButton");
        else
            d->reject();
        ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
        EXPECT_EQ(currency(dollar.cid).aNa, QStringLiteral("دولار"));
    }
}

TEST_F(CurrenciesPageTest, TheDefaultsShowLiveForeignCurrenciesAndStoreAChoiceAtOnce)
{
    const db::Currency dollar = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000);
    const db::Currency gone = addCurrency(QStringLiteral("مارك"), QStringLiteral("DM"), 7000);
    settings->setDefaultCurrency(20, gone.cid);
    settings->setDefaultCurrency(21, mainCurrency().cid);
    // The ledger deletes a currency that is still a default; that refusal is made on the page's
    // own path. This is how a setting can come to point at a deleted currency.
    ASSERT_TRUE(await(database->ledger().deleteCurrency(gone.cid)));
    CurrenciesPage* page = start();
    waitRows(page, 2);
    ASSERT_TRUE(page->defaultsSection()->isVisible());

    QComboBox* sale = page->defaultField(22);
    ASSERT_NE(sale, nullptr);
    ASSERT_EQ(sale->count(), 2);
    EXPECT_EQ(sale->itemText(0), QStringLiteral("System currency"));
    EXPECT_EQ(sale->itemText(1), QStringLiteral("دولار"));
    // A deleted currency and the main one both show "System currency"; nothing is rewritten.
    EXPECT_EQ(page->defaultField(20)->currentIndex(), 0);
    EXPECT_EQ(page->defaultField(21)->currentIndex(), 0);
    EXPECT_EQ(settings->defaultCurrency(20), gone.cid);
    EXPECT_EQ(settings->defaultCurrency(21), mainCurrency().cid);

    // The user's choice is stored at once and shown.
    page->defaultField(8)->setCurrentIndex(1);
    // setCurrentIndex doesn't emit activated, which Qt keeps for picks by the user, so the signal
    // is emitted by hand to set off the storing.
    emit page->defaultField(8)->activated(1);
    EXPECT_EQ(settings->defaultCurrency(8), dollar.cid);
    EXPECT_EQ(page->defaultField(8)->currentIndex(), 1);
    settings->setDefaultCurrency(8, 0);
    EXPECT_EQ(page->defaultField(8)->currentIndex(), 0) << "the page follows the settings";

    // Labels in the order of the types.
    QStringList labels;
    for (const int type : CurrenciesPage::docTypes)
        labels.append(page->defaultField(type)->accessibleName());
    EXPECT_EQ(labels,
        QStringList({ "Sale Invoice", "Sale Return", "Purchase Invoice", "Purchase Return", "Receipt Voucher",
            "Payment Voucher" }));
}

TEST_F(CurrenciesPageTest, InArabicThePageRunsRightToLeft)
{
    settings->setLocale(QStringLiteral("ar"));
    CurrenciesPage* page = start();
    waitRows(page, 1);
    EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("دليل العملات"));
    EXPECT_EQ(page->model()->index(0, 0).data(CurrenciesPage::subtitleRole).toString(),
        QStringLiteral("العملة الأساسية"));
    CurrencyEditDialog* d = openDialog(page, std::nullopt);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("إضافة - العملة"));
    EXPECT_EQ(d->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(d->rateField()->field()->input()->layoutDirection(), Qt::LeftToRight)
        << "numbers run left to right";
    d->reject();
}

TEST_F(CurrenciesPageTest, APageGoneWhileTheMainCurrencyIsReadOpensNoDialog)
{
    CurrenciesPage* page = start();
    waitRows(page, 1);
    const int dialogs = host.dialogs.size();
    // With the worker held, the read that _edit starts can't complete, so the page is deleted
    // while it is pending. Releasing the worker after that lets the answer arrive for a page that
    // is gone.
    holdWorker();
    page->_edit(std::nullopt);
    delete page;
    releaseWorker();
    // The absence of a dialog has no event to wait for, so the loop runs for a while in which one
    // could still open.
    spinFor(50);
    EXPECT_EQ(host.dialogs.size(), dialogs);
}

TEST_F(CurrenciesPageTest, AFailingListIsShownAndLogged)
{
    // A closed database makes the list query fail. It has to be in the scope before the page
    // starts, because the page loads on its own.
    db::AppDatabase closed(QStringLiteral(":memory:"));
    await(closed.close());
    scope->setDb(&closed);
    CurrenciesPage* page = start();
    ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
    EXPECT_TRUE(page->currencies().empty());
    EXPECT_TRUE(log().contains(QStringLiteral("error")));
    // The page goes first, so that putting the fixture's database back doesn't make it load again.
    // The scope must not keep a pointer to the local object.
    delete page;
    scope->setDb(database.get());
}

TEST_F(CurrenciesPageTest, ADifferentDatabaseObjectBringsANewList)
{
    addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000);
    CurrenciesPage* page = start();
    waitRows(page, 2);
    // Declared before the database, so it is destroyed after it and the directory outlives the
    // open file.
    QTemporaryDir other;
    db::AppDatabase second(other.filePath(QStringLiteral("tavlo.sqlite")));
    await(db::probeOpen(second));
    scope->setDb(&second);
    // One row instead of two shows that the list comes from the second database, which has just
    // its main currency.
    waitRows(page, 1);
    EXPECT_FALSE(page->defaultsSection()->isVisible());
    delete page;
    scope->setDb(database.get());
    await(second.close());
}

TEST_F(CurrenciesPageTest, TheSettingsPageOpensTheCurrencies)
{
    auto* settingsPage = new SettingsPage(LockLevel::admin, root());
    auto* nav = new Navigator(settingsPage, root());
    nav->show();
    press(settingsPage, "settings.currencies");
    // The cast is null while the settings page is on top, so the wait ends once the currencies
    // page has taken its place.
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<CurrenciesPage*>(nav->top()) != nullptr; }));
    delete nav;
}

} // namespace

} // namespace tavlo::test
