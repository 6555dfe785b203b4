/*
 * Checks when a document refuses editing and which sentence explains it. Two flags, deleted and
 * partly loaded, each make the state read-only; the order given at construction picks the sentence
 * when both are set. The sentences are optional and do not affect the refusal.
 */
#include "tavlo/documents/read_only_state.h"

#include <gtest/gtest.h>

#include <optional>

namespace tavlo::test {

namespace {

constexpr UiText deletedSaid { u"deleted", u"محذوف" };
constexpr UiText partlySaid { u"partly", u"جزئي" };

struct ReadOnlyCase {
    const char* name;
    ReadOnlyState::First first;
    bool withTexts;
    bool deleted;
    bool partly;
    bool readOnly;
    std::optional<bool> saysDeleted; // none: no sentence
};

// Builds the state through the setters. Without setTexts the flags still work but reason() stays
// empty, which the cases with no sentences rely on.
ReadOnlyState stateFor(const ReadOnlyCase& c)
{
    ReadOnlyState state(c.first);
    if (c.withTexts)
        state.setTexts(deletedSaid, partlySaid);
    state.setDeleted(c.deleted);
    state.setPartlyLoaded(c.partly);
    return state;
}

} // namespace

// Each editor keeps its own order when a document is both deleted and partly loaded; a state
// without sentences still refuses, silently.
TEST(ReadOnlyStateTest, ReadOnlyAndItsSentenceFollowTheStateAndItsOrder)
{
    using F = ReadOnlyState::First;
    // Both orders appear with a single flag as well, to show that the order changes nothing until
    // both flags are set.
    const ReadOnlyCase cases[] = {
        { "editable, deleted first", F::Deleted, true, false, false, false, std::nullopt },
        { "editable, partly first", F::PartlyLoaded, true, false, false, false, std::nullopt },
        { "deleted only, deleted first", F::Deleted, true, true, false, true, true },
        { "deleted only, partly first", F::PartlyLoaded, true, true, false, true, true },
        { "partly only, deleted first", F::Deleted, true, false, true, true, false },
        { "partly only, partly first", F::PartlyLoaded, true, false, true, true, false },
        { "both, deleted first", F::Deleted, true, true, true, true, true },
        { "both, partly first", F::PartlyLoaded, true, true, true, true, false },
        { "both, no sentences", F::PartlyLoaded, false, true, true, true, std::nullopt },
        { "deleted, no sentences", F::Deleted, false, true, false, true, std::nullopt },
    };
    for (const ReadOnlyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadOnlyState state = stateFor(c);
        EXPECT_EQ(state.readOnly(), c.readOnly);
        EXPECT_EQ(state.deleted(), c.deleted);
        EXPECT_EQ(state.partlyLoaded(), c.partly);
        const std::optional<UiText> reason = state.reason();
        // Must stop the test on a mismatch, since the expected value is dereferenced below
        // whenever a reason exists.
        ASSERT_EQ(reason.has_value(), c.saysDeleted.has_value());
        if (reason) {
            EXPECT_EQ(reason->en, *c.saysDeleted ? deletedSaid.en : partlySaid.en);
        }
    }
}

TEST(ReadOnlyStateTest, TextsGivenAtConstructionAndClearMakesItEditable)
{
    ReadOnlyState state(ReadOnlyState::First::Deleted, deletedSaid, partlySaid);
    state.setDeleted(true);
    state.setPartlyLoaded(true);
    ASSERT_TRUE(state.reason());
    EXPECT_EQ(state.reason()->ar, deletedSaid.ar);
    // Clears both flags but keeps the sentences. If the deleted flag survived, the partly loaded
    // one set next would still give the deleted sentence, because deleted comes first here.
    state.clear();
    EXPECT_FALSE(state.readOnly());
    EXPECT_FALSE(state.reason());
    state.setPartlyLoaded(true);
    ASSERT_TRUE(state.reason());
    EXPECT_EQ(state.reason()->en, partlySaid.en);
}

} // namespace tavlo::test
