/*
 * Checks how the table readers turn an SqlRow into a row struct: which stored values convert,
 * which raise RowReadError, and how a prefix picks one table's columns out of a joined row. The
 * rows are built by hand with SqlRow::of, except in the last test, which runs selectRows on
 * SELECTs of literals and so needs no tables either.
 */
#include "schema_test_db.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tavlo;
using namespace tavlo::db;

namespace {

// Takes loose SqlValues so that a case can put a value of the wrong type, or NULL, into a column.
SqlRow balanceRow(SqlValue mid, SqlValue wid, SqlValue qty)
{
    return SqlRow::of({ { "MID", mid }, { "WID", wid }, { "FBalance", qty } });
}

} // namespace

TEST(RowReader, ConvertsEachValueToItsColumnKind)
{
    struct Case {
        const char* what;
        SqlRow row;
        std::optional<MatBalance> expected; // none: the read fails
    };
    // An INTEGER column cuts the fraction of a real (5.9 gives 5, -2.9 gives -2) but takes text
    // only when it is a whole number, so "4.5" fails. NaN and 1e300 have no 64-bit integer to
    // become. A REAL column takes an integer but no text, not even "3.5". Names match by exact
    // case, so "mid" counts as a missing MID.
    const Case cases[] = {
        { "plain values", balanceRow(5, 2, 7.5), MatBalance { 5, 2, 7.5 } },
        { "real into INTEGER truncates toward zero", balanceRow(5.9, -2.9, 1.0), MatBalance { 5, -2, 1.0 } },
        { "whole-number text into INTEGER", balanceRow("42", "7", 0.0), MatBalance { 42, 7, 0.0 } },
        { "integer into REAL", balanceRow(1, 1, 3), MatBalance { 1, 1, 3.0 } },
        { "other text into INTEGER", balanceRow("4x", 1, 0.0), std::nullopt },
        { "decimal text into INTEGER", balanceRow("4.5", 1, 0.0), std::nullopt },
        { "text into REAL", balanceRow(1, 1, "3.5"), std::nullopt },
        { "real too large for INTEGER", balanceRow(1e300, 1, 0.0), std::nullopt },
        { "NaN into INTEGER", balanceRow(std::numeric_limits<double>::quiet_NaN(), 1, 0.0), std::nullopt },
        { "NULL in a NOT NULL column", balanceRow(5, nullptr, 1.0), std::nullopt },
        { "missing column", SqlRow::of({ { "MID", 5 }, { "FBalance", 1.0 } }), std::nullopt },
        { "name in another case", SqlRow::of({ { "mid", 5 }, { "WID", 2 }, { "FBalance", 1.0 } }),
            std::nullopt },
    };
    for (const Case& c : cases) {
        if (c.expected) {
            EXPECT_EQ(MatBalancesTable::instance().read(c.row), *c.expected) << c.what;
        } else {
            EXPECT_THROW(MatBalancesTable::instance().read(c.row), RowReadError) << c.what;
        }
    }
}

TEST(RowReader, TextColumnsTakeTheTextOfAnyValue)
{
    const auto read = [](SqlValue v) {
        return TavloMetaTable::instance().read(SqlRow::of({ { "Key", "k" }, { "Value", v } })).mValue;
    };
    EXPECT_EQ(read(12), QStringLiteral("12"));
    EXPECT_EQ(read(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(read(""), QString());
    // Numbers turn into text, but NULL does not turn into empty text, because the Value column is
    // NOT NULL.
    EXPECT_THROW(read(nullptr), RowReadError);
}

TEST(RowReader, NullableColumnsReadNullAsAbsent)
{
    // Dates are stored as whole seconds since the epoch, so SDate goes in as a plain integer and
    // comes out as a QDateTime.
    const Settlement s = SettlementsTable::instance().read(
        SqlRow::of({ { "CreatedAt", 1 }, { "UpdatedAt", 2 }, { "IsDelete", 0 }, { "SID", 3 }, { "Guid", "g" },
            { "SNum", 1 }, { "SDate", 1700000000 }, { "SDoc", "" }, { "SetKind", 1 }, { "Wid", nullptr } }));
    EXPECT_EQ(s.wid, std::nullopt);
    EXPECT_EQ(s.sDate, QDateTime::fromSecsSinceEpoch(1700000000));
    EXPECT_EQ(s.setKind, 1);
}

TEST(RowReader, PrefixSelectsTheColumnsOfOneTable)
{
    // Both sets of names are present with different values, so a reader that ignored the prefix
    // would give 1, 1, 1.0 instead of 9, 8, 2.5. The prefix "c" matches nothing and must fail
    // rather than fall back to the bare names.
    const SqlRow row = SqlRow::of({ { "MID", 1 }, { "WID", 1 }, { "FBalance", 1.0 }, { "b.MID", 9 },
        { "b.WID", 8 }, { "b.FBalance", 2.5 } });
    EXPECT_EQ(MatBalancesTable::instance().read(row, "b"), (MatBalance { 9, 8, 2.5 }));
    EXPECT_THROW(MatBalancesTable::instance().read(row, "c"), RowReadError);
    // The transfer's date is found only as exactly "Rdate".
    const auto transfer = [](const char* dateName) {
        return SqlRow::of({ { "t.CreatedAt", 1 }, { "t.UpdatedAt", 1 }, { "t.IsDelete", 0 }, { "t.RID", 1 },
            { "t.Guid", "g" }, { "t.RNo", 1 }, { QStringLiteral("t.") + dateName, 5 }, { "t.RDoc", "" },
            { "t.Wid", 1 }, { "t.Wid2", 2 }, { "t.TwoStage", 0 }, { "t.IsPending", 0 } });
    };
    EXPECT_EQ(
        MatTransfersTable::instance().read(transfer("Rdate"), "t").rDate, QDateTime::fromSecsSinceEpoch(5));
    EXPECT_THROW(MatTransfersTable::instance().read(transfer("RDate"), "t"), RowReadError);
}

TEST(RowReader, OneBadRowFailsTheWholeQuery)
{
    tavlo::test::SchemaDb db(false);
    const QString good = "SELECT 1 AS MID, 2 AS WID, 0.5 AS FBalance UNION ALL SELECT 2, 3, 1.0";
    // Differs from the good query only in the NULL for WID in the second row. The first row is
    // readable, yet the caller gets the error and no partial result.
    const QString bad = "SELECT 1 AS MID, 2 AS WID, 0.5 AS FBalance UNION ALL SELECT 2, NULL, 1.0";
    EXPECT_EQ(db.run([&](DbContext& c) { return selectRows<MatBalancesTable>(c, good); }).size(), 2u);
    EXPECT_THROW(db.run([&](DbContext& c) { return selectRows<MatBalancesTable>(c, bad); }), RowReadError);
}
