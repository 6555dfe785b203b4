/*
 * Drives the exchange rate card over a real ledger database, with fake timers and a clock the test
 * can set. Rows are saved through the ledger, reach the card by its stream and are read back as
 * tile texts; since those answers come later, the tests spin the event loop until the card has
 * caught up. The midnight tests tie the card's clock to the fake timers, so that advancing the
 * timers moves both. Where a test needs an old change time, it writes it after the row is saved
 * and before the card is made.
 */
#include "ui/page_fixture.h"

#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/schema/c_list_table.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/currencies/currencies_page.h"
#include "tavlo/ui/currency/rate_field.h"
#include "tavlo/ui/dashboard/rates_card.h"
#include "tavlo/ui/shell/navigator.h"

#include "quv_ui/src/dash.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimeZone>

#include <optional>

namespace tavlo::test {

namespace {

class RatesCardTest : public PageTest {
protected:
    void SetUp() override
    {
        // The zone is kept before a test can change it, and an unset TZ stays nullopt, so that
        // TearDown can tell "unset" from "set to an empty value" and leave the process as it was
        // for the tests that follow.
        if (qEnvironmentVariableIsSet("TZ"))
            _zone = qgetenv("TZ");
        PageTest::SetUp();
    }
    void TearDown() override
    {
        // The navigator goes while the fixture it was built on still stands; a test that deleted
        // it already has set nav to null, which makes this delete do nothing.
        delete nav;
        nav = nullptr;
        PageTest::TearDown();
        if (_zone)
            qputenv("TZ", *_zone);
        else
            qunsetenv("TZ");
    }

    // The card under a navigator, its clock moving with the fake timers from `start`.
    RatesCard* makeCard(const std::optional<QDateTime>& start = std::nullopt)
    {
        // Without a start the card keeps its own clock. With one, it reads clockStart plus the
        // fake time passed, so a start of 23:59:00 and an advance of 60,000 ms make it 00:00:00.
        auto* card = new RatesCard(root());
        if (start) {
            clockStart = *start;
            card->setClock([this] { return clockStart.addMSecs(timers.now); });
        }
        // One navigator at a time: a test that makes cards in a loop drops the former one here,
        // and its timers with it, before the next is shown.
        delete nav;
        nav = new Navigator(card, root());
        nav->resize(800, 500);
        nav->show();
        return card;
    }
    db::Currency addCurrency(const QString& aNa, const QString& code, double price, const QString& eNa = {})
    {
        // The row is saved and then read back by its id, so the caller gets the cid and the values
        // as the database holds them.
        db::CListCompanion row;
        row.aNa = aNa;
        row.code = code;
        row.price = price;
        row.eNa = eNa;
        return *await(database->ledger().currencyById(await(database->ledger().saveCurrency(row))));
    }
    // Sets when a currency row was last changed, as if saved then.
    void setUpdatedAt(qint64 cid, const QDateTime& at)
    {
        await(database->run([cid, at](db::DbContext& c) {
            c.execute(QStringLiteral("UPDATE tblCList SET UpdatedAt = ? WHERE CID = ?"), { at, cid },
                { QStringLiteral("tblCList") });
        }));
    }
    // Waits for the list and for the last tile's widget, as the widget can come later than the
    // list. n must be at least 1, since the last tile is looked up at n - 1. A failed ASSERT here
    // ends only this helper; the calling test goes on.
    void waitTiles(RatesCard* card, size_t n)
    {
        ASSERT_TRUE(spinUntil([&] { return card->tiled().size() == n && card->tile(int(n) - 1); }))
            << card->tiled().size();
    }

    Navigator* nav = nullptr;
    QDateTime clockStart;

private:
    std::optional<QByteArray> _zone;
};

TEST_F(RatesCardTest, WithOnlyTheMainCurrencyTheCardTakesNoRoom)
{
    RatesCard* card = makeCard();
    ASSERT_TRUE(spinUntil([&] { return card->currencies().size() == 1; }));
    EXPECT_FALSE(card->showsCard());
    EXPECT_FALSE(card->findChild<quv::CoatCard*>("dash.rates")->isVisible());
    EXPECT_EQ(card->sizeHint().height(), 0);

    // The row is added while the card is already up, so the card has to come out of hiding by its
    // stream alone.
    addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000);
    waitTiles(card, 1);
    EXPECT_TRUE(card->showsCard());
    EXPECT_TRUE(card->findChild<quv::CoatCard*>("dash.rates")->isVisible());
}

TEST_F(RatesCardTest, TilesGoTwoToARowAndReadTheRateAgainstTheMainSymbol)
{
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069)), nbsp(QChar(0x00A0));
    addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000, QStringLiteral("Dollar"));
    // No symbol and an English name of blanks: the quote then falls back to the currency's name
    // and the tile to the Arabic one.
    addCurrency(QStringLiteral("يورو"), QString(), 14500.5, QStringLiteral("  "));
    addCurrency(QStringLiteral("تومان"), QStringLiteral("IRT"), 0.0004);
    RatesCard* card = makeCard();
    waitTiles(card, 3);
    // Main first, then by Arabic name: تومان, دولار, يورو.
    EXPECT_EQ(card->cell(0), qMakePair(0, 0));
    EXPECT_EQ(card->cell(1), qMakePair(0, 1));
    EXPECT_EQ(card->cell(2), qMakePair(1, 0)) << "an odd last tile takes the first half of its row";
    EXPECT_EQ(card->nameText(0), QStringLiteral("تومان"));
    EXPECT_EQ(card->nameText(1), QStringLiteral("Dollar")) << "the English name outside Arabic";
    EXPECT_EQ(card->nameText(2), QStringLiteral("يورو")) << "a blank English name gives the Arabic one";
    // A rate below one is turned round to stay readable: 1 / 0.0004 = 2,500, so the tile says how
    // much of the currency one main unit buys. The equation sits between direction isolates, and
    // the last symbol follows outside them after a no-break space.
    EXPECT_EQ(card->quoteText(0), fsi + QStringLiteral("1 ل.س = 2,500") + pdi + nbsp + QStringLiteral("IRT"));
    EXPECT_EQ(card->quoteText(1), fsi + QStringLiteral("1 $ = 13,000") + pdi + nbsp + QStringLiteral("ل.س"));
    EXPECT_EQ(
        card->quoteText(2), fsi + QStringLiteral("1 يورو = 14,500.5") + pdi + nbsp + QStringLiteral("ل.س"));

    // A new main symbol shows at once.
    settings->setCurrency(QStringLiteral("SYP"));
    // No spinning before this check: the quote has to be right as soon as setCurrency returns.
    EXPECT_EQ(card->quoteText(1), fsi + QStringLiteral("1 $ = 13,000") + pdi + nbsp + QStringLiteral("SYP"));
}

TEST_F(RatesCardTest, TheMemosListShowsAtOnce)
{
    addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000);
    RatesCard* first = makeCard();
    waitTiles(first, 1);
    // A second card (home drawn again) shows the kept list before any read comes back.
    auto* second = new RatesCard(root());
    auto* other = new Navigator(second, root());
    other->show();
    // The event loop has not been spun since the second card was made, so the tile can only come
    // from the list kept earlier.
    EXPECT_EQ(second->tiled().size(), 1u);
    EXPECT_TRUE(second->showsCard());
    // TearDown deletes only nav, so this second navigator is removed by hand.
    delete other;
}

TEST_F(RatesCardTest, ARateSetAt2359ShowsTodayUntilOneSecondAfterMidnight)
{
    const db::Currency dollar = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000);
    const QDateTime saved(QDate(2025, 3, 10), QTime(23, 59, 0));
    setUpdatedAt(dollar.cid, saved);
    RatesCard* card = makeCard(saved);
    waitTiles(card, 1);
    ASSERT_TRUE(spinUntil([&] { return card->whenText(0) == QStringLiteral("Today 23:59"); }))
        << card->whenText(0).toStdString();
    EXPECT_FALSE(card->warned(0));

    // One minute brings the clock to 00:00:00 exactly. The text changes only when the timer fires
    // at 00:00:01, so it still reads as today here.
    timers.advance(60 * 1000);
    EXPECT_EQ(card->whenText(0), QStringLiteral("Today 23:59")) << "not before the second after midnight";
    timers.advance(1000);
    EXPECT_EQ(card->whenText(0), QStringLiteral("Last set 2025-03-10"));
    EXPECT_TRUE(card->warned(0));
    ASSERT_TRUE(card->midnightDue());
    EXPECT_EQ(*card->midnightDue(), QDate(2025, 3, 12).startOfDay().addSecs(1)) << "armed for the next night";

    delete nav;
    nav = nullptr;
    EXPECT_EQ(timers.pending(), 0) << "the timer goes with the card";
}

TEST_F(RatesCardTest, MidnightComesRightOnADayWhoseMidnightIsSkipped)
{
    // Both zones move their clocks from 00:00 to 01:00 on these days (tz database).
    const struct {
        const char* zone;
        QDate lastDay;
    } cases[] = {
        { "America/Santiago", QDate(2024, 9, 7) },
        { "Asia/Beirut", QDate(2024, 3, 30) },
        { "America/Santiago", QDate(2025, 9, 6) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.lastDay.toString(Qt::ISODate).toStdString());
        qputenv("TZ", c.zone);
        const QDate next = c.lastDay.addDays(1);
        // Stops the test if the zone data or the TZ setting does not give the skipped hour, as the
        // checks below would then prove nothing.
        ASSERT_EQ(next.startOfDay().time(), QTime(1, 0)) << "the zone skips 00:00 on that day";
        const db::Currency row = addCurrency(QStringLiteral("عملة"), QStringLiteral("X"), 2);
        const QDateTime saved(c.lastDay, QTime(23, 59, 0));
        setUpdatedAt(row.cid, saved);
        // The clock is the start plus timers.now. Left at the 61,000 ms of the round before, it
        // would open the new card already past midnight.
        timers.now = 0;
        RatesCard* card = makeCard(saved);
        ASSERT_TRUE(spinUntil([&] { return card->whenText(0) == QStringLiteral("Today 23:59"); }));
        ASSERT_TRUE(card->midnightDue());
        // The day begins at 01:00:00 here, and the timer is due one second after the day's real
        // start, not after a 00:00 that does not exist.
        EXPECT_EQ(*card->midnightDue(), QDateTime(next, QTime(1, 0, 1)));
        // 23:59 to 01:00 of the next day is one minute of real time.
        timers.advance(60 * 1000);
        EXPECT_EQ(card->whenText(0), QStringLiteral("Today 23:59"));
        EXPECT_EQ(timers.pending(), 1) << "no burst of early timers";
        timers.advance(1000);
        EXPECT_EQ(card->whenText(0), QStringLiteral("Last set ") + c.lastDay.toString(Qt::ISODate));
        ASSERT_TRUE(card->midnightDue());
        // The following night has its midnight again, so the due time goes back to 00:00:01.
        EXPECT_EQ(card->midnightDue()->date(), next.addDays(1));
        EXPECT_EQ(card->midnightDue()->time(), QTime(0, 0, 1));
        // Each round works on tile 0, so its currency is taken away before the next one is added.
        ASSERT_TRUE(await(database->ledger().deleteCurrency(row.cid)));
    }
}

TEST_F(RatesCardTest, ATileEditsItsRateAndShowsItAsSetToday)
{
    const db::Currency dollar = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000);
    setUpdatedAt(dollar.cid, QDateTime(QDate(2020, 1, 2), QTime(9, 0)));
    RatesCard* card = makeCard();
    waitTiles(card, 1);
    ASSERT_TRUE(spinUntil([&] { return card->warned(0); }));
    EXPECT_EQ(card->whenText(0), QStringLiteral("Last set 2020-01-02"));

    card->findChild<quv::CoatCard*>("rates.tile.0")->tap();
    ASSERT_TRUE(spinUntil([&] { return dialog("listRateDialog") != nullptr; }));
    QDialog* d = dialog("listRateDialog");
    auto* field = d->findChild<RateField*>("rate.edit");
    ASSERT_NE(field, nullptr);
    QLineEdit* input = field->field()->input();
    // The field opens with the old rate in it; it is emptied first so that the typed digits
    // replace 13000 and are not added to it.
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClicks(input, QStringLiteral("13500"));
    press(d, "rate.save");
    ASSERT_TRUE(spinUntil([&] { return card->quoteText(0).contains(QStringLiteral("13,500")); }));
    // The card runs on its own clock here, so the minute is not known beforehand and only the
    // start of the text is compared.
    EXPECT_TRUE(card->whenText(0).startsWith(QStringLiteral("Today "))) << card->whenText(0).toStdString();
    EXPECT_FALSE(card->warned(0));
}

TEST_F(RatesCardTest, AfterTheMainCurrencyChangesEveryTileWasSetToday)
{
    const db::Currency dollar = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 4);
    const db::Currency euro = addCurrency(QStringLiteral("يورو"), QStringLiteral("€"), 8);
    for (const qint64 cid : { dollar.cid, euro.cid })
        setUpdatedAt(cid, QDateTime(QDate(2020, 1, 2), QTime(9, 0)));
    RatesCard* card = makeCard();
    waitTiles(card, 2);
    ASSERT_TRUE(spinUntil([&] { return card->warned(0) && card->warned(1); }));
    ASSERT_TRUE(await(database->ledger().setMainCurrency(dollar.cid)));
    // The count is 2 before and after: the dollar leaves the tiles as it becomes main and the old
    // main takes its place. Only the warnings going out on both tiles show that the new rows have
    // arrived.
    ASSERT_TRUE(spinUntil([&] {
        return card->tiled().size() == 2 && card->tiled()[0].isMain == 0 && card->tile(1) && !card->warned(0)
            && !card->warned(1);
    }));
    EXPECT_TRUE(card->whenText(0).startsWith(QStringLiteral("Today ")));
    EXPECT_TRUE(card->whenText(1).startsWith(QStringLiteral("Today ")));
}

TEST_F(RatesCardTest, ADifferentDatabaseObjectBringsANewList)
{
    addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000);
    RatesCard* card = makeCard();
    waitTiles(card, 1);
    EXPECT_EQ(card->streams(), 1);

    // Declared before the database, so the folder outlives the file opened in it.
    QTemporaryDir other;
    db::AppDatabase second(other.filePath(QStringLiteral("tavlo.sqlite")));
    await(db::probeOpen(second));
    scope->setDb(&second);
    ASSERT_TRUE(spinUntil([&] { return card->currencies().size() == 1; }));
    EXPECT_EQ(card->streams(), 2);
    EXPECT_FALSE(card->showsCard()) << "the other file has only its main currency";
    scope->setDb(database.get());
    waitTiles(card, 1);
    EXPECT_EQ(card->streams(), 3);
    // The card goes before the second database is closed, so nothing of it is left to watch either
    // one.
    delete nav;
    nav = nullptr;
    await(second.close());
}

TEST_F(RatesCardTest, TheHeaderOpensTheCurrenciesBehindTheLock)
{
    addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000);
    settings->setPassword(QStringLiteral("1234"));
    RatesCard* card = makeCard();
    waitTiles(card, 1);
    const auto answer = [&](std::optional<QString> password) {
        // The number of dialogs is taken before the tap, so the wait ends on a new dialog and not
        // on one left from an earlier answer.
        const int asked = int(host.dialogs.size());
        card->findChild<quv::CoatCard*>("rates.header")->tap();
        ASSERT_TRUE(spinUntil([&] { return int(host.dialogs.size()) > asked; }));
        QDialog* d = dialog(QStringLiteral("lockPasswordDialog"));
        ASSERT_NE(d, nullptr);
        if (password) {
            fill(d, QStringLiteral("lockPassword"), *password);
            d->accept();
        } else {
            d->done(QDialog::Rejected);
        }
        // Gives a page that should not open the time to do so; without it the depth checks after a
        // refusal could pass too early.
        spinFor(30);
    };
    answer(std::nullopt);
    EXPECT_EQ(nav->depth(), 1);
    answer(QStringLiteral("9999"));
    EXPECT_EQ(nav->depth(), 1);
    answer(QStringLiteral("1234"));
    ASSERT_TRUE(spinUntil([&] { return nav->depth() == 2; }));
    EXPECT_NE(qobject_cast<CurrenciesPage*>(nav->top()), nullptr);
}

TEST_F(RatesCardTest, InArabicTheTextsAreArabicAndTheDateStaysWestern)
{
    settings->setLocale(QStringLiteral("ar"));
    const db::Currency dollar
        = addCurrency(QStringLiteral("دولار"), QStringLiteral("$"), 13000, QStringLiteral("Dollar"));
    const QDateTime saved(QDate(2025, 3, 10), QTime(8, 5, 0));
    setUpdatedAt(dollar.cid, saved);
    RatesCard* card = makeCard(saved.addSecs(3600));
    waitTiles(card, 1);
    ASSERT_TRUE(spinUntil([&] { return card->whenText(0) == QStringLiteral("اليوم 08:05"); }))
        << card->whenText(0).toStdString();
    EXPECT_EQ(card->nameText(0), QStringLiteral("دولار"));
    EXPECT_EQ(card->findChild<QLabel*>("rates.title")->text(), QStringLiteral("سعر الصرف"));
    // The card starts at 09:05, an hour after the save, so a whole day on it stands at 09:05 on
    // the 11th, past the midnight reload.
    timers.advance(24 * 3600 * 1000);
    EXPECT_EQ(card->whenText(0), QStringLiteral("آخر تعديل 2025-03-10"));
}

} // namespace

} // namespace tavlo::test
