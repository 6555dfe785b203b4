/*
 * Checks the live item list that watchItems gives: a first answer after subscribing, a fresh one
 * after a write to a table it reads, and silence once the stream is cancelled or destroyed or its
 * receiver is deleted. The callback appends each list to answers, which a test reads after
 * spinning the event loop. A test therefore waits for the count to reach a number before it
 * indexes, and calls settle before it claims that nothing more came.
 */
#include "catalogue_fixture.h"
#include "tavlo/db/catalogue/catalogue_db.h"

namespace tavlo::db::test {
namespace {

using tavlo::test::spinFor;
using tavlo::test::spinUntil;

class ItemStreamTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        recordNotices();
    }
    // The caller owns the stream, and dropping the pointer ends it. The callback holds the
    // fixture, so the stream must not outlive the test body.
    std::unique_ptr<ItemStream> listen(const QString& search = {}, qint64 group = 0)
    {
        return db().catalogue().watchItems(
            nullptr, [this](const ItemList& list) { answers.push_back(list); }, search, group);
    }
    // Lets every queued notice and answer arrive.
    void settle()
    {
        // Notices go first because they are what makes the stream ask again; the spin after them
        // leaves time for the answer to that read.
        settleNotices();
        spinFor(50);
    }
    std::vector<ItemList> answers;
};

TEST_F(ItemStreamTest, SendsTheFilteredCatalogueAndAgainAfterEachWrite)
{
    const qint64 milk = item("حليب", "M1");
    item("خبز", "B1");
    // The lower-case search must find M1, so letter case does not matter, and B1 stays out.
    auto stream = listen("m1");
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(midsOf(answers[0]), (std::vector<qint64> { milk }));

    price(milk, 0, 0, 4);
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ((*answers[1])[0].price.price4, 4.0);

    // Other tables do not wake it.
    addStore("فرع");
    settle();
    EXPECT_EQ(answers.size(), 2u);
}

TEST_F(ItemStreamTest, AnUnfilteredStreamEmitsTheCatalogueItself)
{
    item("أ");
    auto stream = listen();
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 1; }));
    // Compares pointers, not contents: without a filter the stream must hand out the shared list
    // itself instead of a copy.
    EXPECT_EQ(answers[0].get(), catalog().get());
}

TEST_F(ItemStreamTest, TheKeptCatalogueIsAtHandUntilAWrite)
{
    const qint64 milk = item("حليب");
    // A write alone keeps nothing; the read through catalog() below is what fills the kept list.
    EXPECT_EQ(db().catalogue().catalogKept(), nullptr);
    const ItemList read = catalog();
    EXPECT_EQ(db().catalogue().catalogKept().get(), read.get());
    price(milk, 0, 0, 4);
    EXPECT_TRUE(spinUntil([&] { return db().catalogue().catalogKept() == nullptr; }));
}

TEST_F(ItemStreamTest, TwoWritesBeforeTheAnswerGiveOneListWithBoth)
{
    const qint64 a = item("أ");
    auto stream = listen();
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 1; }));
    // Both jobs are queued before the stream can ask again.
    db().run([a](DbContext& c) {
        c.execute(QStringLiteral("UPDATE tblMats SET ENa = 'one' WHERE MID = ?"), { a },
            { QStringLiteral("tblMats") });
    });
    db().run([a](DbContext& c) {
        c.execute(QStringLiteral("INSERT INTO tblMatPrices (MID, Price4) VALUES (?, 2)"), { a },
            { QStringLiteral("tblMatPrices") });
    });
    settle();
    // Exactly two: the first list and one that holds both writes. One answer per write would give
    // three.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ((*answers[1])[0].mat.eNa, "one");
    EXPECT_EQ((*answers[1])[0].price.price4, 2.0);
}

TEST_F(ItemStreamTest, NothingArrivesAfterCancel)
{
    const qint64 a = item("أ");
    auto stream = listen();
    // Cancelled while its first answer is on the way.
    stream.reset();
    price(a, 0, 0, 1);
    settle();
    EXPECT_TRUE(answers.empty());

    auto second = listen();
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 1; }));
    // Unlike reset above, cancel leaves the stream object alive, so this covers the other way to
    // stop it.
    second->cancel();
    price(a, 0, 0, 2);
    settle();
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(ItemStreamTest, StopsWhenItsReceiverGoes)
{
    const qint64 a = item("أ");
    auto receiver = std::make_unique<QObject>();
    auto stream = db().catalogue().watchItems(
        receiver.get(), [this](const ItemList& list) { answers.push_back(list); });
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 1; }));
    // The stream pointer is still held here, so only the end of the receiver can silence it.
    receiver.reset();
    price(a, 0, 0, 1);
    settle();
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(ItemStreamTest, AFailedReadIsReportedAndTheStreamKeepsItsLastList)
{
    item("أ");
    std::vector<std::exception_ptr> errors;
    auto stream = db().catalogue().watchItems(
        nullptr, [this](const ItemList& list) { answers.push_back(list); }, {}, 0,
        [&](std::exception_ptr e) { errors.push_back(e); });
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 1; }));
    // A table the catalogue cannot read makes the next send fail.
    exec("ALTER TABLE tblMats RENAME TO tblMatsAway", {}, { "tblMats" });
    // The rename names tblMats as written, which wakes the stream; its read then fails and reaches
    // the error callback, not the list callback.
    ASSERT_TRUE(spinUntil([&] { return errors.size() == 1; }));
    EXPECT_EQ(answers.size(), 1u);
    exec("ALTER TABLE tblMatsAway RENAME TO tblMats", {}, { "tblMats" });
    // Renaming back wakes the stream again, which proves that the failed read did not end the
    // subscription.
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 2; }));
}

TEST_F(ItemStreamTest, ADatabaseGoneWithAnAnswerOnItsWayEndsQuietly)
{
    item("أ");
    auto stream = listen();
    // A job queued behind the stream's read: once it is done, the read's answer waits in the
    // event queue, and the database goes before the answer is taken.
    db().run([](DbContext&) {}).waitForFinished();
    _db.reset();
    spinFor(50);
    EXPECT_TRUE(answers.empty());
    // Losing the database is not a cancel: the stream outlives it and must still answer this call.
    EXPECT_FALSE(stream->isCancelled());
}

} // namespace
} // namespace tavlo::db::test
