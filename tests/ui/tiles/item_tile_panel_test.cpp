/*
 * Checks the tile panel as a whole: the search field and its delay, the group chips, the grid of
 * tiles, the queue of taps and the decoding of pictures. Text typed into the search waits on a
 * timer that the tests advance by hand, then filters the catalogue, and the answer resets the
 * grid's model. Answers, catalogue reads and taps finish through the event loop, so results are
 * waited for while the applied query can be read at once. Taps run one at a time, each starting
 * when the future of the one before it has finished.
 */
#include "tiles_fixture.h"

#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/tiles/group_chips.h"
#include "tavlo/ui/tiles/item_tile_delegate.h"
#include "tavlo/ui/tiles/item_tile_grid.h"
#include "tavlo/ui/tiles/tile_pictures.h"

#include <QLineEdit>
#include <QPromise>
#include <QTest>

#include <stdexcept>

namespace tavlo::test {
namespace {

using Names = std::vector<QString>;

class TilePanelTest : public TilesTest {
protected:
    void SetUp() override
    {
        TilesTest::SetUp();
        dairy = addGroup(QStringLiteral("dairy"));
        bakery = addGroup(QStringLiteral("bakery"));
        milk = addItem(QStringLiteral("milk"), dairy, QStringLiteral("111"));
        mint = addItem(QStringLiteral("mint"));
        bread = addItem(QStringLiteral("bread"), bakery);
    }
    qint64 dairy = 0, bakery = 0, milk = 0, mint = 0, bread = 0;
    // In the order the grid shows them, by name, which is not the order of adding. Tests that
    // click a row rely on it: 0 is bread, 1 milk, 2 mint.
    const Names all { QStringLiteral("bread"), QStringLiteral("milk"), QStringLiteral("mint") };
};

TEST_F(TilePanelTest, TypingIsApplied200msAfterTheLastKeystrokeAndClearingAtOnce)
{
    ItemTilePanel* p = panel();
    ASSERT_TRUE(shows(p, all));
    // Opening the panel runs queries of its own, so later counts are compared with this one.
    const int queries = p->queriesRun();

    fill(p, QStringLiteral("tileSearch"), QStringLiteral("m"));
    timers.advance(150);
    fill(p, QStringLiteral("tileSearch"), QStringLiteral("mi"));
    timers.advance(150);
    // 300 ms have passed since "m" but only 150 since "mi". The second keystroke restarted the
    // delay, so nothing is applied until 50 ms more are gone.
    EXPECT_EQ(p->appliedQuery(), QString());
    EXPECT_EQ(p->queriesRun(), queries); // nothing asked while typing
    timers.advance(50);
    EXPECT_EQ(p->appliedQuery(), QStringLiteral("mi"));
    // The key joins the shown group and the applied query with a bar.
    EXPECT_EQ(p->itemsKey(), QStringLiteral("0|mi"));
    EXPECT_EQ(p->queriesRun(), queries + 1);
    EXPECT_TRUE(shows(p, { QStringLiteral("milk"), QStringLiteral("mint") }));

    // Codes match as well, and spaces around the text do not count.
    fill(p, QStringLiteral("tileSearch"), QStringLiteral(" 111 "));
    timers.advance(200);
    EXPECT_TRUE(shows(p, { QStringLiteral("milk") }));

    p->searchField()->clear();
    EXPECT_EQ(p->appliedQuery(), QString());
    // Clearing also stops a waiting timer, which could otherwise apply an old text later.
    EXPECT_EQ(timers.pending(), 0);
    EXPECT_TRUE(shows(p, all));
}

TEST_F(TilePanelTest, KeysTypedIntoTheFieldAreDebouncedToo)
{
    ItemTilePanel* p = panel();
    ASSERT_TRUE(shows(p, all));
    FakeUiHost::type(p->searchField(), QStringLiteral("bre"));
    EXPECT_EQ(p->appliedQuery(), QString());
    // One millisecond short of the delay nothing may be applied yet; the next advance completes
    // the 200.
    timers.advance(199);
    EXPECT_EQ(p->appliedQuery(), QString());
    timers.advance(1);
    EXPECT_TRUE(shows(p, { QStringLiteral("bread") }));
}

TEST_F(TilePanelTest, OnlyTheLatestSearchAnswerReachesTheGrid)
{
    ItemTilePanel* p = panel();
    ASSERT_TRUE(shows(p, all));
    std::vector<Names> seen;
    // Connected after the first contents are shown, so the list holds only the resets caused by
    // the two searches. Using the panel as context ends the connection with it.
    QObject::connect(
        p->grid()->model(), &QAbstractItemModel::modelReset, p, [&] { seen.push_back(names(p)); });
    // Two searches on their way at once: the older answer is dropped.
    fill(p, QStringLiteral("tileSearch"), QStringLiteral("mi"));
    // The delay of the first search runs out here, but its answer is not waited for, so the second
    // search overtakes it.
    timers.advance(200);
    fill(p, QStringLiteral("tileSearch"), QStringLiteral("br"));
    timers.advance(200);
    EXPECT_TRUE(shows(p, { QStringLiteral("bread") }));
    // Leaves time for the answer to "mi" to arrive late. The grid must have been reset exactly
    // once, with bread.
    spinFor(50);
    EXPECT_EQ(seen, std::vector<Names>({ { QStringLiteral("bread") } }));
}

TEST_F(TilePanelTest, ANewCatalogueWhileReadingIsFilteredByTheLatestSearch)
{
    ItemTilePanel* p = panel();
    ASSERT_TRUE(shows(p, all));
    // A notice of a write: the catalogue is read again behind the held worker.
    holdWorker();
    // Announces a change of the table without writing anything, which is enough to make the panel
    // read the catalogue again.
    database->worker()->announce({ QStringLiteral("tblMats") });
    fill(p, QStringLiteral("tileSearch"), QStringLiteral("m"));
    timers.advance(200);
    EXPECT_TRUE(shows(p, { QStringLiteral("milk"), QStringLiteral("mint") })); // the old catalogue meanwhile
    releaseWorker();
    // The new item matches "m" and must appear beside the old matches. The fresh catalogue is
    // therefore filtered by the search typed while it was being read, not by the empty one in
    // force when the read began.
    addItem(QStringLiteral("mango"));
    EXPECT_TRUE(shows(p, { QStringLiteral("mango"), QStringLiteral("milk"), QStringLiteral("mint") }));
}

TEST_F(TilePanelTest, RebuildsKeepTheStreamAndAWriteIsFollowed)
{
    ItemTilePanel* p = panel();
    ASSERT_TRUE(shows(p, all));
    const int queries = p->queriesRun();
    p->rebuild();
    p->rebuild();
    // Group 0 is already chosen, so picking it again changes nothing and asks nothing.
    p->pickGroup(0);
    EXPECT_EQ(p->queriesRun(), queries);

    // A write sends a new catalogue, filtered once more by the same search.
    fill(p, QStringLiteral("tileSearch"), QStringLiteral("a"));
    timers.advance(200);
    ASSERT_TRUE(shows(p, { QStringLiteral("bread") }));
    addItem(QStringLiteral("apple"));
    EXPECT_TRUE(shows(p, { QStringLiteral("apple"), QStringLiteral("bread") }));
    // One query for typing "a" and one for the catalogue sent after the write; the rebuilds and
    // the repeated pick added none.
    EXPECT_EQ(p->queriesRun(), queries + 2);
}

TEST_F(TilePanelTest, PickingAGroupEndsTheSearchAndASearchShowsAllGroups)
{
    ItemTilePanel* p = panel();
    ASSERT_TRUE(shows(p, all));

    p->pickGroup(bakery);
    EXPECT_TRUE(shows(p, { QStringLiteral("bread") }));
    EXPECT_EQ(p->chips()->selected(), bakery);

    // A search runs over all groups and shows "All" as the chosen chip.
    fill(p, QStringLiteral("tileSearch"), QStringLiteral("m"));
    timers.advance(200);
    // The picked group is remembered during a search, while shownGroup gives the one in effect, 0.
    EXPECT_EQ(p->group(), bakery);
    EXPECT_EQ(p->shownGroup(), 0);
    EXPECT_EQ(p->chips()->selected(), 0);
    EXPECT_TRUE(shows(p, { QStringLiteral("milk"), QStringLiteral("mint") }));

    p->pickGroup(dairy);
    // A pick empties the field as well as the applied query, with no timer to advance.
    EXPECT_EQ(p->searchField()->text(), QString());
    EXPECT_EQ(p->appliedQuery(), QString());
    EXPECT_EQ(p->itemsKey(), QStringLiteral("%1|").arg(dairy));
    EXPECT_EQ(p->chips()->selected(), dairy);
    EXPECT_TRUE(shows(p, { QStringLiteral("milk") }));

    // The items without a group: only mint was added without one.
    p->pickGroup(-1);
    EXPECT_TRUE(shows(p, { QStringLiteral("mint") }));

    fill(p, QStringLiteral("tileSearch"), QStringLiteral("zzz"));
    timers.advance(200);
    EXPECT_TRUE(spinUntil([&] { return p->showsNothingFound(); }));
    EXPECT_EQ(
        p->findChild<QLabel*>(QStringLiteral("tilesNothingFound"))->text(), QStringLiteral("Nothing found"));
}

TEST_F(TilePanelTest, TheOwnersQueryAppliesAtOnceAndAGroupPickAsksToClearIt)
{
    int clears = 0;
    TileInputs inputs;
    // The owner's first query is trimmed and in force from the start, with no delay. The panel
    // then has no search field of its own.
    inputs.query = QStringLiteral(" mi ");
    inputs.onClearQuery = [&] { ++clears; };
    ItemTilePanel* p = panel(std::move(inputs));
    EXPECT_EQ(p->searchField(), nullptr);
    EXPECT_EQ(p->appliedQuery(), QStringLiteral("mi"));
    EXPECT_TRUE(shows(p, { QStringLiteral("milk"), QStringLiteral("mint") }));

    p->setQuery(QStringLiteral("bread"));
    // A later change by the owner waits the 200 ms, just like typing.
    EXPECT_EQ(p->appliedQuery(), QStringLiteral("mi"));
    timers.advance(200);
    EXPECT_TRUE(shows(p, { QStringLiteral("bread") }));

    p->pickGroup(dairy);
    // The panel cannot empty a text that its owner holds, so it asks through onClearQuery. The
    // test then answers as the owner would, with an empty query, which applies at once.
    EXPECT_EQ(clears, 1);
    p->setQuery(QString());
    EXPECT_EQ(p->appliedQuery(), QString());
    EXPECT_TRUE(shows(p, { QStringLiteral("milk") }));
    p->pickGroup(bakery);
    EXPECT_EQ(clears, 1); // nothing to clear
}

// Taps whose work the test ends, one promise each, recorded by name.
struct TapRecorder {
    // Gets a name for each tap that reaches onTap, even one that throws. The promises below skip
    // bread, so the two lists do not share indexes.
    std::vector<QString> started;
    // Kept here because a QPromise destroyed before it is finished cancels its future, which would
    // end the tap too early.
    std::vector<std::shared_ptr<QPromise<void>>> promises;

    TileInputs inputs()
    {
        TileInputs in;
        in.onTap = [this](const db::ItemView& item) {
            started.push_back(item.mat.aNa);
            if (item.mat.aNa == QLatin1String("bread"))
                throw std::runtime_error("bread cannot be added");
            auto promise = std::make_shared<QPromise<void>>();
            promise->start();
            promises.push_back(promise);
            return promise->future();
        };
        return in;
    }
};

// Finds a tile by name among those shown now and throws when there is none, so a wrong name fails
// the test instead of reading a missing item.
const db::ItemView& itemOf(const ItemTilePanel* p, const QString& name)
{
    for (int i = 0; i < p->shownCount(); ++i) {
        if (p->shownItem(i)->mat.aNa == name)
            return *p->shownItem(i);
    }
    throw std::logic_error("no such tile");
}

TEST_F(TilePanelTest, ABurstOfTapsRunsOneAfterAnotherInOrderAndFailuresDoNotStopIt)
{
    TapRecorder taps;
    ItemTilePanel* p = panel(taps.inputs());
    ASSERT_TRUE(shows(p, all));
    for (const char* name : { "milk", "mint", "bread", "milk", "mint" })
        p->tap(itemOf(p, QString::fromUtf8(name)));
    EXPECT_EQ(taps.started, Names({ QStringLiteral("milk") }));
    // Five taps were made: the first is running and the other four wait.
    EXPECT_EQ(p->queuedTaps(), 4);

    // The first fails: reported, and the queue goes on.
    taps.promises[0]->setException(std::make_exception_ptr(std::runtime_error("dialog broke")));
    // Setting the exception does not finish the future; this call does, and lets the queue move
    // on.
    taps.promises[0]->finish();
    ASSERT_TRUE(spinUntil([&] { return taps.started.size() == 2; }));
    EXPECT_EQ(ErrorReport::problems().size(), 1);
    spinFor(20);
    EXPECT_EQ(taps.started.size(), 2u); // the second still waits

    // Ending mint starts bread, which throws, and then the second milk, so the number started goes
    // from 2 to 4.
    taps.promises[1]->finish();
    // "bread" throws at once; the next tap runs anyway.
    ASSERT_TRUE(spinUntil([&] { return taps.started.size() == 4; }));
    EXPECT_EQ(ErrorReport::problems().size(), 2);
    // Index 2 is the second milk, because bread left no promise; index 3 is the last mint.
    taps.promises[2]->finish();
    ASSERT_TRUE(spinUntil([&] { return taps.started.size() == 5; }));
    taps.promises[3]->finish();
    ASSERT_TRUE(spinUntil([&] { return !p->tapRunning(); }));
    EXPECT_EQ(taps.started,
        Names({ QStringLiteral("milk"), QStringLiteral("mint"), QStringLiteral("bread"),
            QStringLiteral("milk"), QStringLiteral("mint") }));
    EXPECT_EQ(p->queuedTaps(), 0);
}

TEST_F(TilePanelTest, ClicksOnTilesAreTapsOnTheirItems)
{
    TapRecorder taps;
    ItemTilePanel* p = panel(taps.inputs());
    ASSERT_TRUE(shows(p, all));
    QWidget* viewport = p->grid()->viewport();
    // visualRect gives viewport coordinates, which is why the clicks are sent to the viewport and
    // not to the grid.
    const auto tileCentre
        = [&](int row) { return p->grid()->visualRect(p->grid()->model()->index(row, 0)).center(); };
    QTest::mouseClick(viewport, Qt::LeftButton, {}, tileCentre(1));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, tileCentre(2));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(2, 2)); // the margin is no tile
    EXPECT_EQ(taps.started, Names({ QStringLiteral("milk") }));
    // Only mint waits: the click on the margin neither started nor queued anything.
    EXPECT_EQ(p->queuedTaps(), 1);
    taps.promises[0]->finish();
    EXPECT_TRUE(spinUntil([&] { return taps.started.size() == 2; }));
    EXPECT_EQ(taps.started.back(), QStringLiteral("mint"));
}

TEST_F(TilePanelTest, APanelThatWentAwayRunsNoQueuedTapAndNoTimer)
{
    TapRecorder taps;
    QPointer<ItemTilePanel> p = panel(taps.inputs());
    ASSERT_TRUE(shows(p, all));
    p->tap(itemOf(p, QStringLiteral("milk")));
    p->tap(itemOf(p, QStringLiteral("mint")));
    fill(p, QStringLiteral("tileSearch"), QStringLiteral("m"));
    EXPECT_EQ(timers.pending(), 1);
    // The panel is deleted in the middle of everything: milk is running, mint is queued and the
    // search delay is pending.
    delete p.data();
    EXPECT_EQ(timers.pending(), 0);
    // The running tap ends after its panel is gone, and that must not start mint.
    taps.promises[0]->finish();
    spinFor(30);
    EXPECT_EQ(taps.started, Names({ QStringLiteral("milk") }));
}

TEST_F(TilePanelTest, PicturesDecodeInTheBackgroundAndABrokenOneShowsItsPlaceholder)
{
    setPicture(milk, pngText(300, 300));
    setPicture(mint, QStringLiteral("aGVsbG8=")); // base64 of bytes that are no picture
    setPicture(bread, QStringLiteral("%%% not base64"));
    ItemTilePanel* p = panel();
    ASSERT_TRUE(shows(p, all));
    ASSERT_TRUE(spinUntil([&] { return p->picturesLoaded(); }));
    TilePictures* pictures = p->pictures();
    EXPECT_TRUE(pictures->hasPicture(milk));
    // True for mint although its bytes are no picture: hasPicture only tells that the text could
    // be decoded from base64. That the bytes are broken shows once they are drawn.
    EXPECT_TRUE(pictures->hasPicture(mint));
    EXPECT_FALSE(pictures->hasPicture(bread)); // left out: the tile shows the name

    // Painting the visible tiles starts their decodings, each once, at the tiles' size.
    p->grid()->viewport()->grab();
    // Two decodings are expected, milk and mint, as bread has no bytes to decode. Both conditions
    // are needed, since none is running before the first one starts either.
    ASSERT_TRUE(
        spinUntil([&] { return pictures->decodesStarted() >= 2 && pictures->decodesRunning() == 0; }));
    const int started = pictures->decodesStarted();
    p->grid()->viewport()->grab();
    p->rebuild();
    p->grid()->viewport()->grab();
    // Repainting and rebuilding at the same size reuse the results, and the broken picture is not
    // tried again.
    EXPECT_EQ(pictures->decodesStarted(), started);

    auto* delegate = static_cast<ItemTileDelegate*>(p->grid()->itemDelegate());
    // The rectangle of milk's row serves for all three tiles. Asking at this size needs no new
    // decoding, as the last check of the test confirms.
    const QRectF rect = p->grid()->visualRect(p->grid()->model()->index(1, 0));
    const ItemTile milkTile = delegate->tileFor(itemOf(p, QStringLiteral("milk")), rect, p->grid());
    ASSERT_EQ(milkTile.picture.state, TilePictures::State::ready);
    EXPECT_LE(milkTile.picture.image.width(), 1024);
    // Decoded widths come in steps of 64 and stop at 1024.
    EXPECT_EQ(milkTile.picture.image.width() % 64, 0);
    const ItemTile mintTile = delegate->tileFor(itemOf(p, QStringLiteral("mint")), rect, p->grid());
    EXPECT_EQ(mintTile.picture.state, TilePictures::State::broken);
    const ItemTile breadTile = delegate->tileFor(itemOf(p, QStringLiteral("bread")), rect, p->grid());
    EXPECT_FALSE(breadTile.hasPicture);
    EXPECT_EQ(pictures->decodesStarted(), started);
}

TEST_F(TilePanelTest, ArabicTexts)
{
    // Set before the panel is built, so its texts are made in Arabic from the start.
    settings->setLocale(QStringLiteral("ar"));
    ItemTilePanel* p = panel();
    ASSERT_TRUE(shows(p, all));
    EXPECT_EQ(p->searchField()->placeholderText(), QStringLiteral("بحث"));
    // The label exists and has its text even while tiles are shown, so no empty search is needed
    // to read it.
    EXPECT_EQ(p->findChild<QLabel*>(QStringLiteral("tilesNothingFound"))->text(), QStringLiteral("لا نتائج"));
}

} // namespace
} // namespace tavlo::test
