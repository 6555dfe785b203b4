/*
 * Pins down what a grid column makes of a row: the text shown, the text exported, the sort key,
 * the footer and the colour. Columns are built by the number, text and date factories from a
 * getter plus options, and their callables are then run on small rows. The last test passes
 * columns and rows through reportTable and checks that the table agrees with what the single
 * columns give.
 */
#include "quv_ui/src/material.h"
#include "tavlo/services/grid_col.h"
#include "tavlo/services/report_table.h"

#include <gtest/gtest.h>

using namespace tavlo;

namespace {

// Filled by position in the tests: `{ {}, 1234.5, {} }` is an empty name, an amount and no date.
struct GridRow {
    QString name;
    double amount = 0;
    std::optional<QDateTime> at;
};

using GridTestCol = GridCol<GridRow>;

TEST(GridColTest, PlainNumberIsTheCsvFormOfANumber)
{
    // At most four decimals, with trailing zeros cut: 12.345678 becomes 12.3457. A value that
    // rounds to nothing gives a bare 0 without a minus, and large values get neither grouping nor
    // an exponent.
    const struct {
        double x;
        const char* text;
    } cases[] = {
        { 1234.5, "1234.5" },
        { 100, "100" },
        { 10, "10" },
        { 12.345678, "12.3457" },
        { 0.1, "0.1" },
        { 0.00004, "0" },
        { -0.00004, "0" },
        { 0, "0" },
        { -12.5, "-12.5" },
        { 1234567.891, "1234567.891" },
        { -0.5, "-0.5" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GridTestCol::plainNumber(c.x), QString::fromLatin1(c.text)) << c.x;
}

TEST(GridColTest, NumberColumnTextExportSortAndFooter)
{
    const GridTestCol plain
        = GridTestCol::number(QStringLiteral("Amount"), [](const GridRow& r) { return r.amount; });
    // Without options a number column is 110 wide and has a sort key, but no footer and no colour.
    // The cell has grouping and two decimals, while the CSV text has the plain form.
    EXPECT_TRUE(plain.numeric);
    EXPECT_EQ(plain.width, 110);
    EXPECT_EQ(plain.cellText({ {}, 1234.5, {} }), QStringLiteral("1,234.50"));
    EXPECT_EQ(plain.csvText({ {}, 1234.5, {} }), QStringLiteral("1234.5"));
    EXPECT_EQ(plain.cellText({ {}, 0, {} }), QStringLiteral("0.00"));
    EXPECT_EQ(plain.sortKey({ {}, -3.5, {} }).toDouble(), -3.5);
    EXPECT_FALSE(plain.footer);
    EXPECT_FALSE(plain.color);

    const GridTestCol blank
        = GridTestCol::number(QStringLiteral("Amount"), [](const GridRow& r) { return r.amount; },
            { .blankZero = true, .sort = false, .sum = true, .width = 90 });
    EXPECT_EQ(blank.width, 90);
    // These check whether the callable is set at all; `.sort = false` leaves it empty.
    EXPECT_FALSE(blank.sortKey);
    // Values this close to zero, on either side, count as zero and blank both texts.
    for (double zero : { 0.0, 0.00001, -0.00001 }) {
        EXPECT_EQ(blank.cellText({ {}, zero, {} }), QString()) << zero;
        EXPECT_EQ(blank.csvText({ {}, zero, {} }), QString()) << zero;
    }
    // 0.0001 is already outside the zero band, so it is not blanked; the cell still reads 0.00
    // because it shows only two decimals.
    EXPECT_EQ(blank.cellText({ {}, 0.0001, {} }), QStringLiteral("0.00"));
    EXPECT_EQ(blank.csvText({ {}, 0.0001, {} }), QStringLiteral("0.0001"));
    // A zero total still shows: blankZero is for cells.
    EXPECT_EQ(blank.footer({ { {}, 2.5, {} }, { {}, -2.5, {} } }), QStringLiteral("0.00"));
    // The total is formatted like a cell, with grouping, and no rows at all sum to 0.00.
    EXPECT_EQ(blank.footer({ { {}, 1000, {} }, { {}, 234.5, {} } }), QStringLiteral("1,234.50"));
    EXPECT_EQ(blank.footer({}), QStringLiteral("0.00"));

    const GridTestCol formatted
        = GridTestCol::number(QStringLiteral("Qty"), [](const GridRow& r) { return r.amount; },
            { .footer = [](const std::vector<GridRow>& rows) { return QString::number(rows.size()); },
                .format = [](double v) { return Fmt::qty(v); },
                .sum = true });
    // `format` replaces the two-decimal form of the cell.
    EXPECT_EQ(formatted.cellText({ {}, 2.5, {} }), QStringLiteral("2.5"));
    // A given footer wins over the sum.
    EXPECT_EQ(formatted.footer({ { {}, 1, {} }, { {}, 2, {} } }), QStringLiteral("2"));
}

TEST(GridColTest, SignColourMarksOnlyValuesBelowTheZeroBand)
{
    quv::QuvColorScheme scheme;
    // The expected colour is read from this scheme, so the column has to take it from the scheme
    // it is handed.
    scheme.error = QColor(0xFFB00020);
    const GridTestCol sign = GridTestCol::number(
        QStringLiteral("Balance"), [](const GridRow& r) { return r.amount; }, { .signColor = true });
    ASSERT_TRUE(sign.color);
    EXPECT_EQ(sign.color({ {}, -0.01, {} }, scheme), std::optional<QColor>(scheme.error));
    // -0.00001 lies in the zero band and so is not marked as negative, which keeps a rounding
    // remainder from showing in the error colour.
    EXPECT_EQ(sign.color({ {}, -0.00001, {} }, scheme), std::nullopt);
    EXPECT_EQ(sign.color({ {}, 5, {} }, scheme), std::nullopt);

    const QColor fixed(0xFF00AA00);
    const GridTestCol given = GridTestCol::number(QStringLiteral("Balance"),
        [](const GridRow& r) { return r.amount; },
        { .color
            = [fixed](const GridRow&, const quv::QuvColorScheme&) { return std::optional<QColor>(fixed); },
            .signColor = true });
    // -5 would get the error colour from `signColor`; an explicit `color` goes first.
    EXPECT_EQ(given.color({ {}, -5, {} }, scheme), std::optional<QColor>(fixed));
}

TEST(GridColTest, TextAndDateColumns)
{
    const GridTestCol text = GridTestCol::text(
        QStringLiteral("Name"), [](const GridRow& r) { return r.name; }, 200,
        [](const std::vector<GridRow>& rows) { return QString::number(rows.size()); });
    EXPECT_FALSE(text.numeric);
    EXPECT_EQ(text.width, 200);
    EXPECT_FALSE(text.exportText);
    // The key is lower case, so sorting ignores the case of names.
    EXPECT_EQ(text.sortKey({ QStringLiteral("Banana"), 0, {} }).toString(), QStringLiteral("banana"));
    EXPECT_EQ(text.footer({ {}, {} }), QStringLiteral("2"));

    const GridTestCol date = GridTestCol::date(QStringLiteral("Date"), [](const GridRow& r) { return r.at; });
    const QDateTime at(QDate(2026, 12, 14), QTime(9, 30));
    EXPECT_EQ(date.width, 104);
    EXPECT_FALSE(date.numeric);
    EXPECT_FALSE(date.footer);
    EXPECT_EQ(date.cellText({ {}, 0, at }), QStringLiteral("2026-12-14"));
    EXPECT_EQ(date.cellText({ {}, 0, std::nullopt }), QString());
    // The key is the full time in milliseconds, so two rows of one day still sort by hour although
    // their cells look the same.
    EXPECT_EQ(date.sortKey({ {}, 0, at }).toLongLong(), at.toMSecsSinceEpoch());
    // No date sorts before every date after 1970.
    EXPECT_EQ(date.sortKey({ {}, 0, std::nullopt }).toLongLong(), 0);
    // Local midnight of 3 January 1970 is after the epoch in any time zone, so its key is above
    // the 0 of a missing date.
    EXPECT_EQ(QVariant::compare(date.sortKey({ {}, 0, std::nullopt }),
                  date.sortKey({ {}, 0, QDateTime(QDate(1970, 1, 3), QTime()) })),
        QPartialOrdering::Less);
}

TEST(GridColTest, ReportTableTakesTheRowsInTheGivenOrder)
{
    const std::vector<GridTestCol> columns {
        GridTestCol::text(
            QStringLiteral("Name"), [](const GridRow& r) { return r.name; }, 200),
        GridTestCol::number(
            QStringLiteral("Amount"), [](const GridRow& r) { return r.amount; }, { .sum = true }),
        GridTestCol::date(QStringLiteral("Date"), [](const GridRow& r) { return r.at; }),
    };
    // Zed stands before Amy, so a table that sorted its rows by name would fail here.
    const std::vector<GridRow> rows {
        { QStringLiteral("Zed"), 1000, QDateTime(QDate(2026, 1, 2), QTime(8, 0)) },
        { QStringLiteral("Amy"), 234.5, std::nullopt },
    };
    const ReportTable table = reportTable(QStringLiteral("Sales"), QStringLiteral("January"), columns, rows);
    EXPECT_EQ(table.title, QStringLiteral("Sales"));
    EXPECT_EQ(table.subtitle, QStringLiteral("January"));
    EXPECT_EQ(table.headers, QStringList({ "Name", "Amount", "Date" }));
    EXPECT_EQ(table.widths, QList<double>({ 200, 110, 104 }));
    EXPECT_EQ(table.numeric, QList<bool>({ false, true, false }));
    // A missing date becomes an empty cell, so each row keeps as many cells as there are headers.
    EXPECT_EQ(
        table.rows, QList<QStringList>({ { "Zed", "1,000.00", "2026-01-02" }, { "Amy", "234.50", "" } }));
    EXPECT_EQ(table.csvRows, QList<QStringList>({ { "Zed", "1000", "2026-01-02" }, { "Amy", "234.5", "" } }));
    // Both are optional and are dereferenced below, so the test must stop here if either is
    // missing.
    ASSERT_TRUE(table.footer && table.csvFooter);
    EXPECT_EQ(*table.footer, QStringList({ "", "1,234.50", "" }));
    // The CSV footer is the shown footer without its grouping commas, not the plain number form:
    // 1,234.50 becomes 1234.50, where a cell would give 1234.5. Columns without a footer get an
    // empty text.
    EXPECT_EQ(*table.csvFooter, QStringList({ "", "1234.50", "" }));

    // A text column's footer keeps its commas in the CSV; without footers there are none.
    const std::vector<GridTestCol> texts {
        GridTestCol::text(
            QStringLiteral("Name"), [](const GridRow& r) { return r.name; }, 100,
            [](const std::vector<GridRow>&) { return QStringLiteral("a,b"); }),
    };
    EXPECT_EQ(reportTable(QString(), QString(), texts, rows).csvFooter,
        std::optional<QStringList>(QStringList { "a,b" }));
    const ReportTable bare = reportTable(QString(), QString(), std::vector<GridTestCol> { columns[0] }, rows);
    // Footers are left out as a whole when no column has one, rather than given as a row of empty
    // texts.
    EXPECT_EQ(bare.footer, std::nullopt);
    EXPECT_EQ(bare.csvFooter, std::nullopt);
    EXPECT_TRUE(reportTable(QString(), QString(), columns, std::vector<GridRow> {}).rows.isEmpty());
}

} // namespace
