/*
 * Checks that an item's opening quantity, tblMats.FBalance, and its rows per store in
 * tblMatBalance agree after each kind of write. saveOpenings and setOpenings go from the stores to
 * the item: they write rows, then sum them into the item. reconcileOpenings and openDb go the
 * other way: they take the item's quantity as right and put the difference into the main store. To
 * set the two sides apart, tests write raw SQL through exec, which does no summing, then reconcile
 * or open again. openingsOf answers by store and openingsIn by item, both as a StockMap.
 */
#include "app_database_fixture.h"

#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/stock/stock_db.h"
#include <cmath>

namespace tavlo::db::test {
namespace {

class OpeningsTest : public AppDatabaseTest {
protected:
    void SetUp() override
    {
        AppDatabaseTest::SetUp();
        openDb();
        // Needs the open database. The main store already exists in it, so only the branch has to
        // be added.
        main = await(db().stock().mainStoreId());
        branch = addStore("فرع");
    }
    // Reads the column itself rather than asking the stock calls. Where the stored form matters,
    // the tests read it with toText instead, since a number would not show that text was kept.
    double fBalance(qint64 mid)
    {
        return scalar("SELECT FBalance FROM tblMats WHERE MID = ?", { mid }).toReal();
    }

    qint64 main = 0;
    qint64 branch = 0;
};

TEST_F(OpeningsTest, SaveOpeningsWritesEachStoreAndResumsTheItem)
{
    const qint64 item = addItem("a");
    await(db().stock().saveOpenings(item, { { main, 6.0 }, { branch, 4.0 } }));
    EXPECT_EQ(await(db().stock().openingsOf(item)), (StockDb::StockMap { { main, 6.0 }, { branch, 4.0 } }));
    EXPECT_EQ(fBalance(item), 10.0);

    // 0 removes the row; the sum follows the rows that remain.
    await(db().stock().saveOpenings(item, { { main, 0.0 } }));
    EXPECT_EQ(await(db().stock().openingsOf(item)), (StockDb::StockMap { { branch, 4.0 } }));
    EXPECT_EQ(fBalance(item), 4.0);
    // With the last row gone the item must fall to 0, not keep the 4 of the sum before.
    await(db().stock().saveOpenings(item, { { branch, 0.0 } }));
    EXPECT_TRUE(await(db().stock().openingsOf(item)).isEmpty());
    EXPECT_EQ(fBalance(item), 0.0);

    // A tiny quantity that is not 0 is stored; negative ones too.
    await(db().stock().saveOpenings(item, { { main, 1e-12 }, { branch, -2.0 } }));
    EXPECT_EQ(
        await(db().stock().openingsOf(item)), (StockDb::StockMap { { main, 1e-12 }, { branch, -2.0 } }));
}

// setOpenings is keyed the other way round from saveOpenings: one store, then quantities by item.
// The sum must still take in stores the call did not name, so item gets 6 + 4 = 10, while other
// has only its 1.5.
TEST_F(OpeningsTest, SetOpeningsWritesOneStoreAndLeavesTheOthers)
{
    const qint64 item = addItem("a");
    const qint64 other = addItem("b");
    await(db().stock().saveOpenings(item, { { main, 6.0 } }));
    await(db().stock().setOpenings(branch, { { item, 4.0 }, { other, 1.5 } }));
    EXPECT_EQ(await(db().stock().openingsIn(branch)), (StockDb::StockMap { { item, 4.0 }, { other, 1.5 } }));
    EXPECT_EQ(await(db().stock().openingsIn(main)), (StockDb::StockMap { { item, 6.0 } }));
    EXPECT_EQ(fBalance(item), 10.0);
    EXPECT_EQ(fBalance(other), 1.5);
}

TEST_F(OpeningsTest, EmptyMapWritesNothing)
{
    addItem("a");
    recordNotices();
    // Takes off the notices still coming from the setup, so that the next settleNotices answers
    // only for the write under test.
    settleNotices();
    await(db().stock().setOpenings(branch, {}));
    EXPECT_TRUE(settleNotices().empty());
}

TEST_F(OpeningsTest, WritesAreNamedInOneNoticeAfterCommit)
{
    const qint64 item = addItem("a");
    recordNotices();
    settleNotices();
    await(db().stock().saveOpenings(item, { { main, 2.0 } }));
    // Exactly one notice: the rows and the item's new sum are committed together, so no listener
    // hears of one without the other.
    EXPECT_EQ(settleNotices(), (std::vector<QSet<QString>> { { "tblMatBalance", "tblMats" } }));
}

TEST_F(OpeningsTest, FailingWriteRollsBackEveryEntry)
{
    const qint64 item = addItem("a");
    // Has to come before the trigger, which would stop this save as well.
    await(db().stock().saveOpenings(item, { { main, 5.0 } }));
    // The re-sum of FBalance fails after the rows were written.
    exec("CREATE TRIGGER stop BEFORE UPDATE OF FBalance ON tblMats BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_THROW(await(db().stock().saveOpenings(item, { { main, 1.0 }, { branch, 2.0 } })), SqliteError);
    // RAISE(ABORT) undoes only the statement that failed. The rows written before it go back only
    // because the whole save is one transaction: main is 5 again, not 1, and the branch has no
    // row.
    EXPECT_EQ(await(db().stock().openingsOf(item)), (StockDb::StockMap { { main, 5.0 } }));
}

struct ReconcileCase {
    const char* name;
    // The item's own quantity before reconciling; it need not match the sum of rows.
    double fBalance;
    std::vector<std::pair<bool, double>> rows; // (in the main store, quantity)
    std::optional<double> mainAfter; // none: no main-store row
    // Whether tblMatBalance must be named in a notice, so a needless write fails the case even
    // when it leaves the same values.
    bool written;
};

class ReconcileTest : public OpeningsTest, public ::testing::WithParamInterface<ReconcileCase> { };

TEST_P(ReconcileTest, MovesTheDifferenceIntoTheMainStore)
{
    const ReconcileCase& rc = GetParam();
    const qint64 item = addItem("a");
    for (const auto& [inMain, quantity] : rc.rows)
        exec("INSERT INTO tblMatBalance (MID, WID, FBalance) VALUES (?, ?, ?)",
            { item, inMain ? main : branch, quantity });
    // Plain SQL for both sides: saveOpenings would sum the rows into the item and leave no
    // difference to move.
    exec("UPDATE tblMats SET FBalance = ? WHERE MID = ?", { rc.fBalance, item });
    recordNotices();
    settleNotices();
    await(db().stock().reconcileOpenings(item));
    // Joined into one set, so the check does not depend on how many notices the reconciliation
    // sends.
    QSet<QString> noticed;
    for (const auto& n : settleNotices())
        noticed += n;

    const StockDb::StockMap after = await(db().stock().openingsIn(main));
    // A missing row and a row of 0 are different answers here, and value() gives 0 for both, so
    // contains() is asked first.
    if (rc.mainAfter) {
        ASSERT_TRUE(after.contains(item));
        EXPECT_DOUBLE_EQ(after.value(item), *rc.mainAfter);
    } else {
        EXPECT_FALSE(after.contains(item));
    }
    EXPECT_EQ(noticed.contains("tblMatBalance"), rc.written);
    // Not checked when nothing was written: TinyDifferenceLeftAlone keeps 10.0000000005 against
    // rows of 10, which EXPECT_DOUBLE_EQ would refuse.
    if (rc.written) {
        double sum = 0;
        for (double q : await(db().stock().openingsOf(item)))
            sum += q;
        EXPECT_DOUBLE_EQ(fBalance(item), sum);
    }
}

// Main becomes its old quantity plus the item's quantity less the sum of all rows. BranchAndMain:
// 10 - (4 + 2) = 4, so main goes from 2 to 6. BelowZero: -2 - 1 = -3, so main goes from 1 to -2.
// MainBecomesZero: 4 - (3 + 4) = -3, so main reaches 0 and its row is removed. The names become
// part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Differences, ReconcileTest,
    ::testing::Values(ReconcileCase { "NoRows", 10.0, {}, 10.0, true },
        ReconcileCase { "OnlyInBranch", 10.0, { { false, 4.0 } }, 6.0, true },
        ReconcileCase { "BranchAndMain", 10.0, { { false, 4.0 }, { true, 2.0 } }, 6.0, true },
        ReconcileCase { "TinyDifferenceLeftAlone", 10.0 + 5e-10, { { true, 10.0 } }, 10.0, false },
        ReconcileCase { "NegativeDifference", 1.0, { { true, 4.0 } }, 1.0, true },
        ReconcileCase { "BelowZero", -2.0, { { true, 1.0 } }, -2.0, true },
        ReconcileCase { "MainBecomesZero", 4.0, { { true, 3.0 }, { false, 4.0 } }, std::nullopt, true },
        ReconcileCase { "InLine", 3.0, { { true, 3.0 } }, 3.0, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpeningsTest, ReconcilingAllItemsIncludesDeletedOnesAndLeavesOthersAlone)
{
    const qint64 live = addItem("a", 0.0);
    const qint64 deleted = addItem("b", 0.0, 1);
    const qint64 other = addItem("c", 0.0);
    exec("UPDATE tblMats SET FBalance = 7 WHERE MID IN (?, ?)", { live, deleted });
    await(db().stock().saveOpenings(other, { { branch, 2.0 } }));
    await(db().stock().reconcileOpenings());
    // The whole map is compared, so it also shows that other got no main row: its sum of 2 already
    // agreed.
    EXPECT_EQ(await(db().stock().openingsIn(main)), (StockDb::StockMap { { live, 7.0 }, { deleted, 7.0 } }));
    EXPECT_EQ(await(db().stock().openingsOf(other)), (StockDb::StockMap { { branch, 2.0 } }));
}

TEST_F(OpeningsTest, EveryOpenReconcilesOpeningsChangedByOtherMeans)
{
    const qint64 item = addItem("a");
    exec("UPDATE tblMats SET FBalance = 12 WHERE MID = ?", { item });
    // No store row exists, so the whole 12 is the difference and lands in the main store.
    openDb();
    EXPECT_EQ(await(db().stock().openingsIn(main)), (StockDb::StockMap { { item, 12.0 } }));
}

TEST_F(OpeningsTest, AnOpenReconcilesOnlyAfterAWriteThatCanSetOpeningsApart)
{
    // The mark is a row in tblTavloMeta; only its presence is looked at.
    const auto marked = [this] { return count("tblTavloMeta", "Key = 'openings.changed'") > 0; };
    const qint64 item = addItem("a");
    const qint64 other = addItem("b");
    // Clears whatever mark the inserts above may have left.
    openDb();
    EXPECT_FALSE(marked());
    // Writes that leave the openings as they are leave no mark.
    exec("UPDATE tblMats SET ANa = 'x', FBalance = FBalance WHERE MID = ?", { item });
    // This item has no store rows, so deleting it leaves nothing to bring in line.
    exec("DELETE FROM tblMats WHERE MID = ?", { other });
    EXPECT_FALSE(marked());

    struct Write {
        const char* name;
        const char* sql;
        // Whether sql takes the branch as a second argument after the item; the arguments must
        // match its placeholders.
        bool inBranch;
    };
    const Write writes[] = {
        { "item's quantity", "UPDATE tblMats SET FBalance = 5 WHERE MID = ?", false },
        { "new item with a quantity", "INSERT INTO tblMats (GUID, ANa, FBalance) VALUES ('n' || ?, 'n', 2)",
            false },
        { "store opening added", "INSERT INTO tblMatBalance (MID, WID, FBalance) VALUES (?, ?, 1)", true },
        { "store opening changed", "UPDATE tblMatBalance SET FBalance = FBalance + 1 WHERE MID = ?", false },
        { "store opening removed", "DELETE FROM tblMatBalance WHERE MID = ? AND WID = ?", true },
    };
    // The order matters, as each write works on the rows left by the one before. The item's main
    // and branch rows go 5 and none, then 4 and 1, then 3 and 2 (both rows were raised by 1, and
    // main gave up the excess of 2), then 5 and none; its own quantity stays 5.
    for (const Write& w : writes) {
        exec(QString::fromLatin1(w.sql), w.inBranch ? SqlArgs { item, branch } : SqlArgs { item });
        EXPECT_TRUE(marked()) << w.name;
        openDb();
        EXPECT_FALSE(marked()) << w.name;
        // In line again: every item's quantity is the sum of its store openings.
        EXPECT_EQ(count("tblMats m",
                      "abs(m.FBalance - (SELECT COALESCE(SUM(b.FBalance), 0) FROM tblMatBalance "
                      "b WHERE b.MID = m.MID)) > 1e-9"),
            0)
            << w.name;
    }
}

TEST_F(OpeningsTest, AFileWithoutTheChangeTriggersIsReconciledAndGetsThem)
{
    const qint64 item = addItem("a");
    closeDb();
    // As another program, or this one before it kept the mark, would leave it.
    runScript("DROP TRIGGER TR_Openings_MatUpdate; UPDATE tblMats SET FBalance = 8;");
    // With the trigger dropped, the update left no mark. The missing trigger must itself be reason
    // enough to reconcile.
    openDb();
    EXPECT_EQ(await(db().stock().openingsIn(main)), (StockDb::StockMap { { item, 8.0 } }));
    EXPECT_EQ(count("sqlite_master", "type = 'trigger' AND name LIKE 'TR_Openings_%'"), 5);
    // Shows that the trigger put back works: this change is found at the next open.
    exec("UPDATE tblMats SET FBalance = 9 WHERE MID = ?", { item });
    openDb();
    EXPECT_EQ(await(db().stock().openingsIn(main)), (StockDb::StockMap { { item, 9.0 } }));
}

TEST_F(OpeningsTest, AnInfiniteQuantityIsLeftAloneAndEveryOpenStillSucceeds)
{
    const qint64 infinite = addItem("inf");
    const qint64 item = addItem("a");
    // 9e999 is beyond the range of a double, so SQLite stores infinity. No finite store row could
    // make up such a difference.
    exec("UPDATE tblMats SET FBalance = 9e999 WHERE MID = ?", { infinite });
    exec("UPDATE tblMats SET FBalance = -9e999 WHERE MID = ?", { addItem("-inf") });
    exec("UPDATE tblMats SET FBalance = 3 WHERE MID = ?", { item });
    // Twice, because the infinite items are still there at the second open and must not make it
    // fail either.
    for (int open = 0; open < 2; ++open) {
        openDb();
        EXPECT_EQ(await(db().stock().openingsIn(main)), (StockDb::StockMap { { item, 3.0 } }));
        EXPECT_TRUE(std::isinf(fBalance(infinite)));
    }
    EXPECT_NO_THROW(await(db().stock().reconcileOpenings(infinite)));
    EXPECT_TRUE(await(db().stock().openingsOf(infinite)).isEmpty());
}

TEST_F(OpeningsTest, AQuantityStoredAsTextKeepsItsValueOrIsLeftAlone)
{
    // As an older program or an import may have left them: the item's quantity as text.
    const struct {
        const char* stored;
        std::optional<double> opening; // none: left as it was, nothing written
    } cases[] = {
        { "2,000", 2000.0 },
        { " 7.5 ", 7.5 },
        { "١٢", 12.0 },
        { "2,00", std::nullopt },
        { "abc", std::nullopt },
    };
    // A comma counts only as a thousands separator: "2,000" is 2000, but "2,00" has no value.
    // Arabic digits are read too. Items left as text stay in the file, so the later opens meet
    // them again.
    for (const auto& c : cases) {
        const qint64 item = addItem(c.stored);
        exec("UPDATE tblMats SET FBalance = ? WHERE MID = ?", { QString::fromUtf8(c.stored), item });
        openDb();
        const StockDb::StockMap openings = await(db().stock().openingsOf(item));
        if (c.opening) {
            EXPECT_EQ(openings, (StockDb::StockMap { { main, *c.opening } })) << c.stored;
            // The item's own column now holds the number as well; SQLite's cast would stop at the
            // comma and give 2.
            EXPECT_EQ(fBalance(item), *c.opening) << c.stored;
        } else {
            EXPECT_TRUE(openings.isEmpty()) << c.stored;
            EXPECT_EQ(scalar("SELECT FBalance FROM tblMats WHERE MID = ?", { item }).toText(),
                QString::fromUtf8(c.stored))
                << c.stored;
        }
    }
    // A store opening kept as text is never summed by SQLite's reading of it.
    const qint64 item = addItem("store text");
    await(db().stock().saveOpenings(item, { { branch, 3.0 } }));
    exec("UPDATE tblMatBalance SET FBalance = '1,500' WHERE MID = ?", { item });
    exec("UPDATE tblMats SET FBalance = 9 WHERE MID = ?", { item });
    // Summed by SQLite, '1,500' would count as 1 and show a false difference of 8 against the 9.
    // Both values must stay as they are.
    openDb();
    EXPECT_EQ(fBalance(item), 9.0);
    EXPECT_EQ(scalar("SELECT FBalance FROM tblMatBalance WHERE MID = ?", { item }).toText(),
        QStringLiteral("1,500"));
}

TEST_F(OpeningsTest, OneItemsReconcileTakesOnlyItsOwnQuantitiesStoredAsText)
{
    const qint64 a = addItem("a"), b = addItem("b"), c = addItem("c");
    for (const qint64 item : { a, b })
        exec("UPDATE tblMats SET FBalance = '2,000' WHERE MID = ?", { item });
    await(db().stock().saveOpenings(c, { { branch, 3.0 } }));
    exec("UPDATE tblMatBalance SET FBalance = '1,500' WHERE MID = ?", { c });
    exec("UPDATE tblMats SET FBalance = 9 WHERE MID = ?", { c });

    // a and b hold the same text, so b having no rows afterwards shows that the conversion is
    // limited to the item asked for.
    await(db().stock().reconcileOpenings(a));
    EXPECT_EQ(await(db().stock().openingsOf(a)), (StockDb::StockMap { { main, 2000.0 } }));
    EXPECT_TRUE(await(db().stock().openingsOf(b)).isEmpty());
    await(db().stock().reconcileOpenings());
    EXPECT_EQ(await(db().stock().openingsOf(b)), (StockDb::StockMap { { main, 2000.0 } }));
    EXPECT_EQ(fBalance(b), 2000.0);
    // A store opening kept as text leaves its item as it is, alone or among all.
    await(db().stock().reconcileOpenings(c));
    EXPECT_EQ(fBalance(c), 9.0);
    EXPECT_EQ(
        scalar("SELECT FBalance FROM tblMatBalance WHERE MID = ?", { c }).toText(), QStringLiteral("1,500"));
}

TEST_F(OpeningsTest, TheStockValueReadsAQuantityStoredAsTextByTheProgramsRules)
{
    const qint64 item = addItem("a");
    await(db().stock().saveOpenings(item, { { main, 2000.0 } }));
    // In line with its store openings, so no reconciliation rewrites it.
    exec("UPDATE tblMats SET FBalance = '2,000' WHERE MID = ?", { item });
    openDb();
    // If the text had been rewritten as a number, the check of the value below would pass without
    // proving anything.
    ASSERT_EQ(
        scalar("SELECT FBalance FROM tblMats WHERE MID = ?", { item }).toText(), QStringLiteral("2,000"));
    const StockValueMap value = await(db().posting().fifoStockValue(item, QDateTime::currentDateTime()));
    ASSERT_TRUE(value.contains(item));
    // Reading the text by SQLite's cast would give a quantity of 2 here.
    EXPECT_EQ(value.value(item).first, 2000.0);
}

} // namespace
} // namespace tavlo::db::test
