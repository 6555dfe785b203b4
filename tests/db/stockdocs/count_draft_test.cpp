/*
 * Takes stock count drafts through their life: saving, saving again, numbering, listing, deleting,
 * posting and finding overlaps. saveDraft returns the id by which draft() and the direct queries
 * read the result back, so the tests check what was stored. Posting ends a draft by turning it
 * into a settlement. Every test starts from the fixture's state without drafts, which is why
 * literal draft numbers such as 1 and 2 can be expected.
 */
#include "stock_docs_fixture.h"
#include "tavlo/db/stock/stock_db.h"

namespace tavlo::db::test {
namespace {

class CountDraftTest : public StockDocsTest {
protected:
    qint64 saveDraft(std::optional<qint64> id, CountDraftEntries entries,
        std::optional<qint64> wid = std::nullopt, const QString& note = {})
    {
        return await(db().stock().saveCountDraft(id, std::move(entries), note, wid));
    }
    // The optional is dereferenced unchecked, so the id must name a stored draft; checks for
    // absent drafts call countDraftById themselves.
    CountDraft draft(qint64 id) { return *await(db().stock().countDraftById(id)); }
    // Pushes a draft's change time back, so that the list order does not hang on the clock.
    void age(qint64 id, int seconds)
    {
        exec(QStringLiteral("UPDATE tblTavloCount SET UpdatedAt = UpdatedAt - ? WHERE CDID = ?"),
            { seconds, id }, { QStringLiteral("tblTavloCount") });
    }
    const QDateTime counted { QDate(2024, 3, 9), QTime(18, 0) };
};

TEST_F(CountDraftTest, SavingAgainKeepsIdAndNumberAndReplacesTheLines)
{
    const qint64 first = saveDraft(std::nullopt,
        { { a, { 10.0, 8.0, counted } }, { b, { 10.0, 10.0, counted } } }, branch, QStringLiteral("أول"));
    const qint64 second = saveDraft(std::nullopt, { { b, { 10.0, 9.0, counted } } });
    EXPECT_EQ(draft(first).num, 1);
    EXPECT_EQ(draft(first).wid, branch);
    EXPECT_EQ(draft(second).num, 2);
    EXPECT_EQ(draft(second).wid, main);
    // The larger shift makes first the older of the two, so second must lead the list.
    age(first, 100);
    age(second, 50);

    std::vector<std::vector<CountDraftInfo>> answers;
    // answers and receiver are declared before the stream and so are destroyed after it; the
    // callback's reference stays valid as long as the stream lives.
    QObject receiver;
    auto stream = db().stock().watchCountDrafts(
        &receiver, [&](const std::vector<CountDraftInfo>& l) { answers.push_back(l); });
    // Reduces the newest answer to pairs of draft id and line count. It needs at least one answer,
    // hence the wait before its first use.
    const auto order = [&] {
        std::vector<std::pair<qint64, qint64>> got;
        for (const CountDraftInfo& info : answers.back())
            got.emplace_back(info.draft.cdid, info.lineCount);
        return got;
    };
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(order(), (std::vector<std::pair<qint64, qint64>> { { second, 1 }, { first, 2 } }));

    const CountDraft before = draft(first);
    // The second save passes one line and no store. The old two lines are replaced, not merged,
    // and the store falls back from branch to main instead of being kept.
    EXPECT_EQ(
        saveDraft(first, { { a, { 10.0, 6.0, counted } } }, std::nullopt, QStringLiteral("ثان")), first);
    const CountDraft after = draft(first);
    EXPECT_EQ(after.num, 1);
    EXPECT_EQ(after.createdAt, before.createdAt);
    EXPECT_EQ(after.note, "ثان");
    EXPECT_EQ(after.wid, main);
    const auto lines = await(db().stock().countDraftLinesOf(first));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].mid, a);
    EXPECT_EQ(lines[0].bookQty, 10.0);
    EXPECT_EQ(lines[0].countQty, 6.0);
    EXPECT_EQ(lines[0].countedAt, counted);
    // The new answer arrives later, so it is polled for. Saving renews the change time of first,
    // which lifts it above second, still 50 back.
    EXPECT_TRUE(tavlo::test::spinUntil([&] {
        return order() == std::vector<std::pair<qint64, qint64>> { { first, 1 }, { second, 1 } };
    }));
    settle(stream);
}

TEST_F(CountDraftTest, NumbersFollowTheHighestDraftLeft)
{
    saveDraft(std::nullopt, {});
    saveDraft(std::nullopt, {});
    const qint64 third = saveDraft(std::nullopt, { { a, { 1.0, 2.0, counted } } });
    await(db().stock().deleteCountDraft(third));
    EXPECT_EQ(count("tblTavloCountLine"), 0);
    EXPECT_FALSE(await(db().stock().countDraftById(third)).has_value());
    // Number 3 was freed by the deletion and is given out again, because the highest number left
    // is 2. Settlements and transfers differ: their numbers stay taken.
    EXPECT_EQ(draft(saveDraft(std::nullopt, {})).num, 3);
}

TEST_F(CountDraftTest, AnUnknownIdMakesANewDraftAndFindsNothing)
{
    EXPECT_FALSE(await(db().stock().countDraftById(77)).has_value());
    EXPECT_TRUE(await(db().stock().countDraftLinesOf(77)).empty());
    const qint64 keep = saveDraft(std::nullopt, { { a, { 1.0, 1.0, counted } } });
    // Deleting an id that names no draft is no error and leaves the other draft alone.
    await(db().stock().deleteCountDraft(77));
    EXPECT_EQ(count("tblTavloCount"), 1);

    // The unknown id 77 is not adopted. The draft gets an id of its own and the next number, 2,
    // after the 1 of keep.
    const qint64 made = saveDraft(77, { { b, { 1.0, 1.0, QDateTime() } } });
    EXPECT_NE(made, 77);
    EXPECT_NE(made, keep);
    EXPECT_EQ(draft(made).num, 2);
    // A line without a counting time takes the time of saving.
    const auto lines = await(db().stock().countDraftLinesOf(made));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].countedAt.isValid());
}

TEST_F(CountDraftTest, PostingACountRemovesItsDraftInTheSameTransaction)
{
    const qint64 id = saveDraft(std::nullopt, { { a, { 10.0, 8.0, counted } } }, branch);
    const QString guid
        = await(db().stock().postCount(id, day, QStringLiteral("جرد"), { { a, { 10.0, 8.0 } } }, branch));
    EXPECT_FALSE(await(db().stock().countDraftById(id)).has_value());
    EXPECT_EQ(count("tblTavloCountLine"), 0);
    EXPECT_EQ(await(db().stock().settlementLines(guid)).size(), 1u);
    // Posting moves stock by the difference, 8 - 10 = -2, and does not set it to the counted 8.
    // The branch held nothing, so it ends at -2.
    EXPECT_EQ(stock(a, branch), -2.0);

    // A posting that fails leaves the draft as it was.
    const qint64 kept = saveDraft(std::nullopt, { { a, { 10.0, 8.0, counted } } });
    // Item 9999 does not exist. Its failure also undoes the removal of the draft, and the
    // settlement count stays at the 1 posted above.
    EXPECT_ANY_THROW(await(db().stock().postCount(
        kept, day, {}, { { a, { 10.0, 8.0 } }, { 9999, { 0.0, 1.0 } } }, std::nullopt)));
    EXPECT_TRUE(await(db().stock().countDraftById(kept)).has_value());
    EXPECT_EQ(await(db().stock().countDraftLinesOf(kept)).size(), 1u);
    EXPECT_EQ(count("tblMatSettlement"), 1);

    // Without a draft, postCount is a plain count.
    await(db().stock().postCount(std::nullopt, day, {}, { { b, { 10.0, 11.0 } } }, std::nullopt));
    EXPECT_EQ(stock(b, main), 11.0);
    // The one draft left is kept, which the plain count does not touch.
    EXPECT_EQ(count("tblTavloCount"), 1);
}

TEST_F(CountDraftTest, OverlapsCountOtherDraftsOfTheSameStore)
{
    const qint64 c = addItem("c");
    // The four drafts get numbers 1 to 4 in the order they are saved. Only number 2 is in the
    // branch.
    const qint64 inMain = saveDraft(std::nullopt, { { a, { 1, 1, counted } }, { b, { 1, 1, counted } } });
    const qint64 inBranch = saveDraft(std::nullopt, { { a, { 1, 1, counted } } }, branch);
    const qint64 noStore = saveDraft(std::nullopt, { { b, { 1, 1, counted } }, { c, { 1, 1, counted } } });
    // A draft stored without a store belongs to the main store.
    exec(QStringLiteral("UPDATE tblTavloCount SET Wid = NULL WHERE CDID = ?"), { noStore });
    const qint64 editing = saveDraft(std::nullopt, { { a, { 1, 1, counted } } });

    struct Case {
        const char* name;
        std::optional<qint64> leaveOut;
        std::vector<qint64> mids;
        std::optional<qint64> wid;
        // Draft number to the count of distinct asked items that the draft holds. Drafts without a
        // match are absent, not listed with 0.
        std::map<qint64, qint64> expected;
    };
    // In the first case draft 1 holds a and b, giving 2 although a is asked twice, and draft 3
    // holds b, giving 1. Draft 2 is in another store and draft 4 is left out.
    const std::vector<Case> cases {
        { "main store, editing left out", editing, { a, b, a }, main, { { 1, 2 }, { 3, 1 } } },
        { "no store means the main store", editing, { a, b, c }, std::nullopt, { { 1, 2 }, { 3, 2 } } },
        { "nothing left out", std::nullopt, { a }, std::nullopt, { { 1, 1 }, { 4, 1 } } },
        { "other store", std::nullopt, { a, b }, branch, { { 2, 1 } } },
        { "no items", std::nullopt, {}, std::nullopt, {} },
        { "items in no draft", std::nullopt, { 9999 }, std::nullopt, {} },
    };
    // The expected maps use literal numbers, so the numbering is pinned before the cases run.
    ASSERT_EQ(draft(inMain).num, 1);
    ASSERT_EQ(draft(inBranch).num, 2);
    ASSERT_EQ(draft(editing).num, 4);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(await(db().stock().overlappingDrafts(k.leaveOut, k.mids, k.wid)), k.expected);
    }
}

} // namespace
} // namespace tavlo::db::test
