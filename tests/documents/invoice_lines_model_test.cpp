#include "documents/invoice_state_fixture.h"

#include "tavlo/core/app_error.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/documents/invoice_lines.h"
#include "tavlo/l10n/app_localizations_en.h"

#include <QStringList>

namespace tavlo::test {
namespace {

// A screen side without a window: it answers each hook as the case says and records the calls.
class RecordingLines : public InvoiceLinesModel {
public:
    // The database and the settings are held by reference here, so both must outlive this object.
    // TearDown therefore destroys it first.
    RecordingLines(InvoiceState& state, db::AppDatabase& database, Settings& settings)
        : InvoiceLinesModel(state, nullptr)
        , database(database)
        , settingsRef(settings)
    {
    }

    bool shown = true;
    CodePick codePick;
    std::exception_ptr pickError;
    std::optional<qint64> pickedItem;
    bool createItem = false;
    std::optional<db::ItemView> card;
    std::optional<std::pair<double, double>> weighed;
    QStringList calls;
    QStringList snacks;
    int failures = 0;

protected:
    bool _shown() const override { return shown; }
    db::AppDatabase& _db() const override { return database; }
    const Settings& _settings() const override { return settingsRef; }
    const L& _texts() const override { return texts; }
    void _snack(const QString& text) override { snacks << text; }
    void _failed(std::exception_ptr error) override
    {
        // A null pointer is not counted, so failures holds the number of real exceptions reported.
        if (error)
            ++failures;
    }
    // Only the unit name and the price are recorded; the item, the second text and the last number
    // go unchecked. An empty weighed stands for a user who gave no weight.
    QFuture<std::optional<std::pair<double, double>>> _weigh(
        const db::ItemView&, const QString&, const QString& unitName, double price, double) override
    {
        calls << QStringLiteral("weigh %1 %2").arg(unitName).arg(price);
        return QtFuture::makeReadyFuture(weighed);
    }
    QFuture<CodePick> _pickForCode(const QString& code) override
    {
        calls << QStringLiteral("pick code ") + code;
        // The error travels inside the returned future instead of being thrown from the hook, as
        // an asynchronous picker would deliver it. The promise has to be started before the
        // exception is set and finished after it, or the waiting side would not see a completed
        // failure.
        if (pickError) {
            QPromise<CodePick> failed;
            failed.start();
            failed.setException(pickError);
            failed.finish();
            return failed.future();
        }
        return QtFuture::makeReadyFuture(codePick);
    }
    QFuture<std::optional<qint64>> _pickItem() override
    {
        calls << QStringLiteral("pick item");
        return QtFuture::makeReadyFuture(pickedItem);
    }
    QFuture<bool> _askCreateItem(const QString& code) override
    {
        calls << QStringLiteral("ask create ") + code;
        return QtFuture::makeReadyFuture(createItem);
    }
    QFuture<std::optional<db::ItemView>> _openItemCard(const QString& code) override
    {
        calls << QStringLiteral("item card ") + code;
        return QtFuture::makeReadyFuture(card);
    }
    // The callbacks are dropped and just the title is evaluated, so the sheet counts as closed at
    // once with nothing tapped.
    QFuture<void> _openTileSheet(std::function<double(const db::ItemView&)>,
        std::function<QFuture<void>(const db::ItemView&)>, std::function<double(const db::ItemView&)>,
        std::function<std::optional<double>(const db::ItemView&)>, std::function<QString()> title,
        bool) override
    {
        calls << QStringLiteral("tile sheet ") + title();
        return QtFuture::makeReadyFuture();
    }

private:
    db::AppDatabase& database;
    Settings& settingsRef;
    LEn texts;
};

// The line operations against a screen side that is only a set of answers: which hook each path
// reaches, and what the document holds after it.
class InvoiceLinesModelTest : public InvoiceTest {
protected:
    // The order matters: the base prepares the support folder and the settings, the probe is
    // awaited before the database is used, and open() creates the state that the model's
    // constructor dereferences.
    void SetUp() override
    {
        InvoiceTest::SetUp();
        database = db::AppDatabase::open();
        await(db::probeOpen(*database));
        open(22);
        lines = std::make_unique<RecordingLines>(*state, *database, *settings);
    }
    // Goes backwards through SetUp. The model goes first because it refers to the state and the
    // database, and the close is awaited before the database object is destroyed. The check covers
    // a SetUp that ended before the database was opened.
    void TearDown() override
    {
        lines.reset();
        if (database)
            await(database->close());
        database.reset();
        InvoiceTest::TearDown();
    }

    // Saves an item and reads it back by its new id, so tests work with the view the catalogue
    // returns and not with the row they typed. A weighed item differs in two ways: it gets the
    // kilogram unit and scaleItem 1.
    db::ItemView saveItem(const QString& aNa, const QString& code, double salePrice, bool weighed = false)
    {
        db::MatsCompanion row;
        row.aNa = aNa;
        row.code = code;
        row.uid = await(
            database->catalogue().unitIdByName(weighed ? QStringLiteral("كغ") : QStringLiteral("قطعة")));
        if (weighed)
            row.scaleItem = 1;
        const qint64 mid = await(database->catalogue().saveItem(std::move(row), salePrice, 0));
        return *await(database->catalogue().itemById(mid));
    }

    std::unique_ptr<db::AppDatabase> database;
    std::unique_ptr<RecordingLines> lines;
};

TEST_F(InvoiceLinesModelTest, AnUnknownCodeReachesTheScreenInOrder)
{
    // Its code is 999 while the cases enter 555, so the code itself finds nothing and a line can
    // come only from the pick or the card.
    const db::ItemView made = saveItem(QStringLiteral("جديد"), QStringLiteral("999"), 4);
    struct Case {
        const char* name;
        CodePick pick;
        bool create;
        bool cardSaved;
        QStringList calls;
        size_t lines;
    };
    // The first member of the pick decides when no item is given: true stops without a question,
    // false goes on to ask about creating the item. A pick that carries an id adds the line with
    // no further hook.
    const std::vector<Case> cases {
        { "dismissed pick", { true, std::nullopt }, false, false, { "pick code 555" }, 0 },
        { "declined question", {}, false, false, { "pick code 555", "ask create 555" }, 0 },
        { "card left unsaved", {}, true, false, { "pick code 555", "ask create 555", "item card 555" }, 0 },
        { "card saved", {}, true, true, { "pick code 555", "ask create 555", "item card 555" }, 1 },
        { "several matched, one picked", { false, made.mat.mid }, false, false, { "pick code 555" }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state and the model are shared by the cases, so what the case before left is removed
        // first. The failure count is not reset, which makes its check cover the earlier cases
        // too.
        state->lines.clear();
        lines->calls.clear();
        lines->codePick = c.pick;
        lines->createItem = c.create;
        lines->card = c.cardSaved ? std::optional<db::ItemView>(made) : std::nullopt;
        await(lines->_addByCode(QStringLiteral("555")));
        EXPECT_EQ(lines->calls, c.calls);
        ASSERT_EQ(state->lines.size(), c.lines);
        if (c.lines) {
            EXPECT_EQ(state->lines[0].item.mat.mid, made.mat.mid);
        }
        EXPECT_EQ(lines->failures, 0);
    }
}

// The error has to reach _failed and the returned future must still finish. The single recorded
// call shows that a failed pick is not taken for an empty one, which would go on to ask about
// creating the item.
TEST_F(InvoiceLinesModelTest, AFailedPickIsReportedOnceAndEndsTheOperation)
{
    lines->pickError = std::make_exception_ptr(AppError(QStringLiteral("picker broke")));
    QFuture<void> done = lines->_addByCode(QStringLiteral("555"));
    await(done);
    EXPECT_TRUE(done.isFinished());
    EXPECT_EQ(lines->calls, QStringList { QStringLiteral("pick code 555") });
    EXPECT_EQ(lines->failures, 1);
    EXPECT_TRUE(state->lines.empty());
}

TEST_F(InvoiceLinesModelTest, AWeighedItemTakesTheScreensWeightOrNothing)
{
    const db::ItemView cheese = saveItem(QStringLiteral("جبن"), QStringLiteral("700"), 12, true);
    await(lines->_addItem(cheese));
    EXPECT_EQ(lines->calls, QStringList { QStringLiteral("weigh كغ 12") });
    EXPECT_TRUE(state->lines.empty());

    // The pair is quantity, then price. The first attempt had no answer and added nothing, so the
    // one line found now comes from the second.
    lines->weighed = std::make_pair(0.75, 12.0);
    await(lines->_addItem(cheese));
    ASSERT_EQ(state->lines.size(), 1u);
    EXPECT_EQ(state->lines[0].qty, 0.75);
    EXPECT_EQ(state->lines[0].price, 12.0);
}

TEST_F(InvoiceLinesModelTest, SearchAsksThePickerAndAddsThePickedItem)
{
    const db::ItemView soap = saveItem(QStringLiteral("صابون"), QStringLiteral("111"), 10);
    await(lines->search());
    EXPECT_EQ(lines->calls, QStringList { QStringLiteral("pick item") });
    EXPECT_TRUE(state->lines.empty());

    lines->pickedItem = soap.mat.mid;
    await(lines->search());
    ASSERT_EQ(state->lines.size(), 1u);
    EXPECT_EQ(state->lines[0].item.mat.mid, soap.mat.mid);
}

TEST_F(InvoiceLinesModelTest, WithTheScreenGoneNoOperationReachesIt)
{
    const db::ItemView soap = saveItem(QStringLiteral("صابون"), QStringLiteral("111"), 10);
    lines->shown = false;
    // The text is the code of a saved item, so submitCode has something it could add. It must
    // still be there at the end, as must the empty call list.
    state->codeCtl = QStringLiteral("111");
    await(lines->_addItem(soap));
    await(lines->_addByCode(QStringLiteral("555")));
    await(lines->submitCode());
    await(lines->search());
    EXPECT_FALSE(await(lines->_addByLabel(QStringLiteral("2000001001234"))));
    EXPECT_TRUE(lines->calls.isEmpty());
    EXPECT_TRUE(state->lines.empty());
    EXPECT_EQ(state->codeCtl, QStringLiteral("111"));
}

} // namespace
} // namespace tavlo::test
