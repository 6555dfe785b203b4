/*
 * Checks the currency controls that screens use: the pickers, the convert dialog with its button,
 * editing and offering a list rate, and the text helpers for foreign currencies. A dialog test
 * starts the operation, takes the open dialog from the host, types, accepts or rejects, and then
 * awaits the result; awaiting earlier would wait for an answer nobody gives. Tests that open
 * several dialogs clear host.dialogs in between, so a lookup by name can't return one already
 * answered. The ForeignHelpers tests work on plain rows and values without a database.
 */
#include "currency_fixture.h"

#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/ui/controls/doc_amount.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/controls/one_line_label.h"
#include "tavlo/ui/currency_widgets.h"

#include <QComboBox>
#include <QLabel>

namespace tavlo::test {
namespace {

const QString lira = QStringLiteral("ل.س");

db::Currency plainCurrency(qint64 cid, const QString& aNa, const QString& code, double price, int isMain = 0)
{
    db::Currency c;
    c.cid = cid;
    c.aNa = aNa;
    c.code = code;
    c.price = price;
    c.isMain = isMain;
    return c;
}

QStringList comboTexts(QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out.append(combo->itemText(i));
    return out;
}

using CurrencyPickersTest = CurrencyTest;

TEST_F(CurrencyPickersTest, DropdownShowsTheGivenOrTheFirstCurrencyAndReportsOnlyPicks)
{
    const std::vector<db::Currency> list = { plainCurrency(1, QStringLiteral("ليرة"), lira, 1, 1),
        plainCurrency(2, QStringLiteral("دولار"), QStringLiteral("$"), 13000),
        plainCurrency(3, QStringLiteral("يورو"), QString(), 14000) };
    std::vector<qint64> picked;
    // No row has cid 42, so the first one is shown. The flag after the callback turns on the mark
    // for a foreign currency, which the main currency shown here doesn't get.
    CurrencyDropdown dropdown(
        list, 42, [&](const db::Currency& c) { picked.push_back(c.cid); }, true, screen);
    EXPECT_EQ(dropdown.shownCid(), 1);
    EXPECT_EQ(
        comboTexts(dropdown.combo()), QStringList({ lira, QStringLiteral("$"), QStringLiteral("يورو") }));
    EXPECT_TRUE(picked.empty());
    EXPECT_FALSE(dropdown.marked());
    EXPECT_EQ(dropdown.findChild<QWidget*>(QStringLiteral("currency.foreign")), nullptr);

    // Emitting activated by hand acts as a user's pick of index 2, which is cid 3. Building the
    // control reported nothing before that.
    dropdown.combo()->activated(2);
    EXPECT_EQ(picked, std::vector<qint64>({ 3 }));
    dropdown.update(list, 3);
    EXPECT_TRUE(dropdown.marked());
    EXPECT_NE(dropdown.findChild<QWidget*>(QStringLiteral("currency.foreign")), nullptr);

    CurrencyDropdown plain(list, 2, {}, false, screen);
    EXPECT_FALSE(plain.marked()) << "untinted pickers never mark";
    CurrencyDropdown none({}, 2, {}, true, screen);
    EXPECT_TRUE(none.isHidden());
}

TEST_F(CurrencyPickersTest, FieldShowsNothingUntilTwoLiveCurrenciesExist)
{
    root->show();
    CurrencyField alone(0, {}, screen);
    alone.show();
    // The worker answers in order: once a later read is back, so is the field's.
    await(database->ledger().currencies());
    // The loop runs a little longer so that the field gets its result delivered, since a field
    // that stays hidden gives no change to wait for.
    spinFor(20);
    EXPECT_TRUE(alone.combo()->isHidden());
    EXPECT_TRUE(alone.currencies().size() == 1) << "read, and one is too few";

    const db::Currency dollar = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000);
    // A price of 0 has no rate to show and leaves the brackets empty; the main currency gets no
    // brackets.
    const db::Currency free = addCurrency(QStringLiteral("بلا سعر"), QStringLiteral("x"), 0);
    std::vector<qint64> picked;
    CurrencyField field(
        dollar.cid, [&](const db::Currency& c) { picked.push_back(c.cid); }, screen);
    field.show();
    ASSERT_TRUE(spinUntil([&] { return !field.combo()->isHidden(); }));
    EXPECT_EQ(field.findChild<QLabel*>(QStringLiteral("currencyLabel"))->text(), QStringLiteral("Currency"));
    EXPECT_EQ(comboTexts(field.combo()),
        QStringList({ main.aNa, QStringLiteral("بلا سعر  ()"), QStringLiteral("دولار  (13,000)") }));
    EXPECT_EQ(field.shownCid(), dollar.cid);
    EXPECT_TRUE(field.tinted());

    field.combo()->activated(1);
    EXPECT_EQ(picked, std::vector<qint64>({ free.cid }));
    // An unknown cid falls back to the main currency, which also takes the tint away.
    field.setCid(4242);
    ASSERT_TRUE(spinUntil([&] { return field.shownCid() == main.cid; }));
    EXPECT_FALSE(field.tinted());
}

using ConvertTest = CurrencyTest;

TEST_F(ConvertTest, ConvertsIntoTheMainCurrencyAtTheSourceListRate)
{
    const db::Currency dollar = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 15000);
    // The last two arguments are the document's currency and its rate. The result is the amount
    // times the source rate divided by the document's rate, here 2 * 15000 / 1 = 30,000.
    auto asked = convertAmount(screen, { main, dollar }, main, 1);
    QDialog* d = dialog(QStringLiteral("convertDialog"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Convert from another currency"));
    auto* from = d->findChild<QComboBox*>(QStringLiteral("convert.from"));
    EXPECT_EQ(comboTexts(from), QStringList({ QStringLiteral("دولار") }))
        << "the document's own is no source";
    auto* amount = d->findChild<NumField*>(QStringLiteral("convert.amount"));
    EXPECT_EQ(amount->findChild<QLabel*>(QStringLiteral("numSuffix"))->text(), QStringLiteral(" $"));
    retype(amount->input(), QStringLiteral("2"));
    EXPECT_EQ(
        d->findChild<QLabel*>(QStringLiteral("convert.result"))->text(), QStringLiteral("= 30,000.00 ل.س"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("convert.rate"))->text(),
        QStringLiteral("\u20661 $ = 15,000 ل.س\u2069"));
    d->accept();
    EXPECT_EQ(await(asked), std::optional<double>(30000));
}

TEST_F(ConvertTest, ConvertsFromTheMainCurrencyIntoAForeignDocument)
{
    const db::Currency dollar = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 15000);
    const db::Currency euro = addCurrency(QStringLiteral("يورو"), QStringLiteral("€"), 16000);
    // The main currency is last in the list given, yet the dialog offers it first. The document's
    // rate is 15000, so 30000 in the main currency become 30000 / 15000 = 2 dollars.
    auto asked = convertAmount(screen, { dollar, euro, main }, dollar, 15000);
    QDialog* d = dialog(QStringLiteral("convertDialog"));
    ASSERT_NE(d, nullptr);
    auto* from = d->findChild<QComboBox*>(QStringLiteral("convert.from"));
    EXPECT_EQ(from->currentText(), main.aNa) << "the main currency comes first";
    auto* amount = d->findChild<NumField*>(QStringLiteral("convert.amount"));
    retype(amount->input(), QStringLiteral("30000"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("convert.result"))->text(), QStringLiteral("= 2.00 $"));
    // One unit of the main currency is worth less than a dollar, so the rate is quoted from the
    // dollar's side and not as a tiny fraction.
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("convert.rate"))->text(),
        QStringLiteral("\u20661 $ = 15,000 ل.س\u2069"));

    // Another source: 30000 euros at 16000 over 15000.
    from->setCurrentIndex(from->findText(QStringLiteral("يورو")));
    EXPECT_EQ(amount->findChild<QLabel*>(QStringLiteral("numSuffix"))->text(), QStringLiteral(" €"));
    EXPECT_EQ(
        d->findChild<QLabel*>(QStringLiteral("convert.result"))->text(), QStringLiteral("= 32,000.00 $"));
    // 16000 / 15000 is rounded to 1.0667 for show alone: with the rounded rate the result would be
    // 32,001 and not 32,000.
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("convert.rate"))->text(),
        QStringLiteral("\u20661 € = 1.0667 $\u2069"));
    d->accept();
    EXPECT_EQ(await(asked), std::optional<double>(32000));
}

TEST_F(ConvertTest, CancelAZeroAmountOrNoSourceGiveNothing)
{
    const db::Currency dollar = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 15000);
    auto cancelled = convertAmount(screen, { main, dollar }, main, 1);
    QDialog* d = dialog(QStringLiteral("convertDialog"));
    retype(d->findChild<NumField*>(QStringLiteral("convert.amount"))->input(), QStringLiteral("5"));
    d->reject();
    EXPECT_EQ(await(cancelled), std::nullopt);

    // These are accepted, not cancelled, and still give nothing. The comma in 1,5 isn't taken as a
    // decimal point.
    for (const char* typed : { "", "0", "1,5" }) {
        host.dialogs.clear();
        auto asked = convertAmount(screen, { main, dollar }, main, 1);
        d = dialog(QStringLiteral("convertDialog"));
        retype(d->findChild<NumField*>(QStringLiteral("convert.amount"))->input(), QString::fromUtf8(typed));
        d->accept();
        EXPECT_EQ(await(asked), std::nullopt) << typed;
    }

    host.dialogs.clear();
    // With the document's own currency as the lone entry there is no source, so the call ends
    // without a dialog.
    EXPECT_EQ(await(convertAmount(screen, { main }, main, 1)), std::nullopt);
    EXPECT_TRUE(host.dialogs.isEmpty());
}

TEST_F(ConvertTest, TheButtonFillsItsInputAndExistsOnlyWithTwoCurrencies)
{
    const db::Currency dollar = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 15000);
    QLineEdit input(screen);
    // maybe() returns null when there is no other currency to convert from, so callers must be
    // ready for a missing button.
    EXPECT_EQ(ConvertButton::maybe(&input, { main }, main, 1), nullptr);
    int converted = 0;
    ConvertButton* button = ConvertButton::maybe(
        &input, { main, dollar }, main, 1, [&] { ++converted; }, screen);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Convert from another currency"));
    button->click();
    QDialog* d = dialog(QStringLiteral("convertDialog"));
    ASSERT_NE(d, nullptr);
    retype(d->findChild<NumField*>(QStringLiteral("convert.amount"))->input(), QStringLiteral("2.5"));
    d->accept();
    // The conversion finishes asynchronously, and the callback comes after the input has been
    // filled, so the text can be read once it has run: 2.5 * 15000 = 37,500.
    ASSERT_TRUE(spinUntil([&] { return converted == 1; }));
    EXPECT_EQ(input.text(), QStringLiteral("37,500"));
}

using ListRateTest = CurrencyTest;

TEST_F(ListRateTest, EditStoresTheTypedRateOnly)
{
    const db::Currency dollar = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000, "US dollar");
    auto edited = editListRate(screen, dollar);
    // The dialog is waited for because the currency is first read from the database; the convert
    // dialog above, built from the rows it is given, is there at once.
    QDialog* d = waitDialog(QStringLiteral("listRateDialog"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("US dollar rate"));
    auto* field = d->findChild<RateField*>(QStringLiteral("rate.edit"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("13,000"));
    retype(field->field()->input(), QStringLiteral("14250"));
    press(d, QStringLiteral("rate.save"));
    EXPECT_TRUE(await(edited));
    const db::Currency after = *await(database->ledger().currencyById(dollar.cid));
    EXPECT_DOUBLE_EQ(after.price, 14250);
    EXPECT_EQ(after.aNa, dollar.aNa);
    EXPECT_EQ(after.code, dollar.code);
    EXPECT_EQ(after.eNa, dollar.eNa);
}

TEST_F(ListRateTest, EditSavesTheUnchangedRateAndCancelSavesNothing)
{
    const db::Currency dollar = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000);
    auto saved = editListRate(screen, dollar);
    press(waitDialog(QStringLiteral("listRateDialog")), QStringLiteral("rate.save"));
    // The result tells whether the rate was saved, not whether it changed: true here for the same
    // 13000, false below after a cancel.
    EXPECT_TRUE(await(saved));
    EXPECT_DOUBLE_EQ(listRate(dollar.cid), 13000);

    host.dialogs.clear();
    auto cancelled = editListRate(screen, dollar);
    QDialog* d = waitDialog(QStringLiteral("listRateDialog"));
    retype(d->findChild<RateField*>(QStringLiteral("rate.edit"))->field()->input(), QStringLiteral("1"));
    d->reject();
    EXPECT_FALSE(await(cancelled));
    EXPECT_DOUBLE_EQ(listRate(dollar.cid), 13000);

    // The currency is read again: a stale row with another rate shows the stored one.
    db::Currency stale = dollar;
    stale.price = 99;
    host.dialogs.clear();
    auto fresh = editListRate(screen, stale);
    d = waitDialog(QStringLiteral("listRateDialog"));
    EXPECT_EQ(d->findChild<RateField*>(QStringLiteral("rate.edit"))->text(), QStringLiteral("13,000"));
    d->reject();
    EXPECT_FALSE(await(fresh));
}

TEST_F(ListRateTest, AScreenThatGoesWithTheDialogOpenStoresNothing)
{
    const db::Currency dollar = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000);
    auto* caller = new QWidget(screen);
    auto edited = editListRate(caller, dollar);
    QDialog* d = waitDialog(QStringLiteral("listRateDialog"));
    ASSERT_NE(d, nullptr);
    retype(d->findChild<RateField*>(QStringLiteral("rate.edit"))->field()->input(), QStringLiteral("14250"));
    // Deleting the caller with the dialog open must still complete the pending result, with false;
    // otherwise the await below would not return.
    delete caller;
    EXPECT_FALSE(await(edited));
    EXPECT_DOUBLE_EQ(listRate(dollar.cid), 13000);
}

TEST_F(ListRateTest, EditOnTheMainCurrencyOpensNothing)
{
    // The main currency's rate is fixed at 1, so there is nothing to edit and the call returns
    // false.
    EXPECT_FALSE(await(editListRate(screen, main)));
    EXPECT_TRUE(host.dialogs.isEmpty());
}

TEST_F(ListRateTest, EditIsRefusedWithoutTheAdminPassword)
{
    const db::Currency dollar = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000);
    // Setting an admin password switches the lock on; the tests above set none and get no prompt.
    // The prompt comes before the rate dialog, so a wrong guess means that dialog is not opened.
    settings->setAdmin(QStringLiteral("boss1"));
    auto edited = editListRate(screen, dollar);
    QDialog* lock = waitDialog(QStringLiteral("lockPasswordDialog"));
    ASSERT_NE(lock, nullptr);
    fill(lock, QStringLiteral("lockPassword"), QStringLiteral("guess"));
    lock->accept();
    EXPECT_FALSE(await(edited));
    EXPECT_EQ(dialog(QStringLiteral("listRateDialog")), nullptr);
}

TEST_F(ListRateTest, OfferAsksOnlyForANewRateAndStoresItBehindTheLock)
{
    const db::Currency dollar = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000);
    // Four offers that end without a question: a rate within 1e-10 of the stored one, the main
    // currency, no currency, and a rate of 0.
    EXPECT_FALSE(await(offerListRate(screen, dollar, 13000 + 1e-10)));
    EXPECT_FALSE(await(offerListRate(screen, main, 2)));
    EXPECT_FALSE(await(offerListRate(screen, std::nullopt, 2)));
    EXPECT_FALSE(await(offerListRate(screen, dollar, 0)));
    EXPECT_TRUE(host.dialogs.isEmpty());

    settings->setAdmin(QStringLiteral("boss1"));
    struct Case {
        const char* what;
        bool yes;
        // Empty means that the lock prompt is cancelled. In the declined case the prompt is not
        // reached.
        std::optional<QString> password;
        bool stored;
    };
    // The case that stores comes last. The earlier ones need the list rate to still be 13000, so
    // that 13500 counts as new and the check on the unchanged rate holds.
    const Case cases[] = {
        { "declined", false, std::nullopt, false },
        { "wrong admin password", true, QStringLiteral("guess"), false },
        { "lock prompt cancelled", true, std::nullopt, false },
        { "admin password", true, QStringLiteral("boss1"), true },
    };
    for (const Case& c : cases) {
        host.dialogs.clear();
        auto offered = offerListRate(screen, dollar, 13500);
        QDialog* question = waitDialog(QStringLiteral("confirmDialog"));
        ASSERT_NE(question, nullptr) << c.what;
        if (!c.yes) {
            question->reject();
        } else {
            question->accept();
            QDialog* lock = waitDialog(QStringLiteral("lockPasswordDialog"));
            ASSERT_NE(lock, nullptr) << c.what;
            if (c.password) {
                fill(lock, QStringLiteral("lockPassword"), *c.password);
                lock->accept();
            } else {
                lock->reject();
            }
        }
        EXPECT_EQ(await(offered), c.stored) << c.what;
        EXPECT_DOUBLE_EQ(listRate(dollar.cid), c.stored ? 13500 : 13000) << c.what;
    }
}

TEST_F(ListRateTest, OfferAsksInTheCurrencysArabicName)
{
    const db::Currency dollar = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000, "US dollar");
    // The currency has an English name, which the edit dialog uses in its title, but this question
    // names it in Arabic. The rate is grouped and keeps its decimal: 13,500.5.
    auto offered = offerListRate(screen, dollar, 13500.5);
    QDialog* question = waitDialog(QStringLiteral("confirmDialog"));
    ASSERT_NE(question, nullptr);
    QStringList texts;
    for (QLabel* label : question->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.join('|').contains(QStringLiteral("Update the دولار rate to 13,500.5?")))
        << texts.join('|').toStdString();
    question->reject();
    EXPECT_FALSE(await(offered));
}

TEST(ForeignHelpers, TextsRowsNamesAndRates)
{
    const LEn en;
    const LAr ar;
    db::Currency dollar = plainCurrency(2, QStringLiteral("دولار"), QStringLiteral("$"), 13000);
    const db::Currency mainRow = plainCurrency(1, QStringLiteral("ليرة"), lira, 1, 1);

    // A null result, not an empty text, tells the caller that there is nothing foreign to show: no
    // currency, the main one, or a rate of 0.
    EXPECT_EQ(foreignText(std::nullopt, lira, 2), std::nullopt);
    EXPECT_EQ(foreignText(mainRow, lira, 2), std::nullopt);
    EXPECT_EQ(foreignText(dollar, lira, 0), std::nullopt);
    EXPECT_EQ(foreignText(dollar, lira, 13000), QStringLiteral("\u20681 $ = 13,000\u2069\u00A0ل.س"));
    // Under 1 the rate is inverted, 1 / 0.0004 = 2,500, and the currency's symbol is put in front,
    // since the equation then begins with the main currency.
    EXPECT_EQ(foreignText(dollar, lira, 0.0004), QStringLiteral("$ · \u20681 ل.س = 2,500\u2069\u00A0$"));

    using Rows = QList<QPair<QString, QString>>;
    // The label names the currency that is priced: 0.5 inverts to 1 / 0.5 = 2 $ for one main unit,
    // so the row is the main currency's rate, while 13000 below stays the dollar's rate.
    EXPECT_EQ(foreignPrintRows(en, dollar, lira, 0.5),
        Rows({ { QStringLiteral("Currency"), QStringLiteral("دولار") },
            { QStringLiteral("ل.س rate"), QStringLiteral("2 $") } }));
    EXPECT_EQ(foreignPrintRows(ar, dollar, lira, 13000),
        Rows({ { QStringLiteral("العملة"), QStringLiteral("دولار") },
            { QStringLiteral("سعر صرف $"), QStringLiteral("13,000 ل.س") } }));
    EXPECT_TRUE(foreignPrintRows(en, mainRow, lira, 2).isEmpty());
    EXPECT_TRUE(foreignPrintRows(en, dollar, lira, -1).isEmpty());

    EXPECT_EQ(currencyName(en, dollar), QStringLiteral("دولار")) << "no English name";
    dollar.eNa = QStringLiteral("  ");
    EXPECT_EQ(currencyName(en, dollar), QStringLiteral("دولار")) << "a blank English name";
    dollar.eNa = QStringLiteral("US dollar");
    EXPECT_EQ(currencyName(en, dollar), QStringLiteral("US dollar"));
    EXPECT_EQ(currencyName(ar, dollar), QStringLiteral("دولار"));

    const db::Currency free = plainCurrency(3, QStringLiteral("x"), QStringLiteral("x"), 0);
    // The arguments are a currency, the document's currency and the document's rate. When both
    // currencies are the same, the document's 12500 wins over the list rate of 13000. With a main
    // or absent document currency the list rate counts, and without a currency the result is 1.
    EXPECT_DOUBLE_EQ(rateIn(dollar, dollar, 12500), 12500) << "the document's own currency";
    EXPECT_DOUBLE_EQ(rateIn(std::nullopt, dollar, 12500), 1);
    EXPECT_DOUBLE_EQ(rateIn(dollar, mainRow, 1), 13000);
    EXPECT_DOUBLE_EQ(rateIn(dollar, std::nullopt, 1), 13000);
    EXPECT_DOUBLE_EQ(rateIn(free, mainRow, 1), 1) << "a list rate of 0 counts as 1";
}

TEST(ForeignHelpers, TagAndDocAmountShowTheirTexts)
{
    ForeignTag tag(QStringLiteral("$ · 1 ل.س = 2,500 $"));
    EXPECT_EQ(tag.text(), QStringLiteral("$ · 1 ل.س = 2,500 $"));
    // This width is too narrow for the text, so the label inside shows a shortened form while
    // text() keeps the whole.
    tag.resize(40, 30);
    tag.show();
    EXPECT_NE(tag.findChild<OneLineLabel*>()->shownText(), tag.text()) << "cut to its width";

    const DocAmount plain(QStringLiteral("1,000.00"), QString(), quv::T::bold(14));
    EXPECT_EQ(plain.amountLabel()->text(), QStringLiteral("1,000.00"));
    // An empty foreign text builds no second label, so foreignLabel() can be null and has to be
    // checked before use.
    EXPECT_EQ(plain.foreignLabel(), nullptr);
    const DocAmount foreign(QStringLiteral("1,000.00"), QStringLiteral("$ 1.00 @ 1,000"), quv::T::bold(14));
    ASSERT_NE(foreign.foreignLabel(), nullptr);
    EXPECT_EQ(foreign.foreignLabel()->text(), QStringLiteral("$ 1.00 @ 1,000"));
}

} // namespace
} // namespace tavlo::test
