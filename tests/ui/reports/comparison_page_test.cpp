/*
 * Tests the comparison report on a real database: sales are inserted first, then the page is
 * opened and given a period, and its table model is read. Each change of period or mode is
 * answered later, so the tests wait until the model shows the expected rows.
 */
#include "ui/page_fixture.h"

#include "tavlo/ui/reports/comparison_page.h"
#include "tavlo/ui/reports/report_look.h"

#include <QAbstractButton>
#include <QTableView>

namespace tavlo::test {

namespace {

class ComparisonPageTest : public PageTest {
protected:
    ComparisonPage* open()
    {
        auto* page = add<ComparisonPage>();
        page->resize(900, 700);
        page->show();
        return page;
    }
    // Writes one invoice with the same amount in all three total columns. The tests use type 22
    // for a sale and 23 for a return.
    void sale(const QString& guid, int type, const QDateTime& at, double total)
    {
        await(database->transaction([=](db::DbContext& c) {
            c.execute(
                QStringLiteral("INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, HowBill, MatTotal,"
                               " Total, LTotal) VALUES (?, ?, 1, ?, 1, ?, ?, ?)"),
                { guid, type, at, total, total, total }, { QStringLiteral("tblSaleInvoice") });
        }));
    }
    // Takes out the direction marks U+2066 and U+2069, so that cells compare with plain dates and
    // amounts.
    static QString cell(ComparisonPage* page, int row, int column)
    {
        QString text = page->model()->index(row, column).data().toString();
        return text.remove(QChar(0x2066)).remove(QChar(0x2069));
    }
};

TEST_F(ComparisonPageTest, OpensOnDailyForTheCurrentMonthAndShowsNothingFoundWhenEmpty)
{
    ComparisonPage* page = open();
    EXPECT_EQ(page->mode(), QStringLiteral("d"));
    const QDate today = QDate::currentDate();
    EXPECT_EQ(page->from(), QDate(today.year(), today.month(), 1).startOfDay());
    EXPECT_EQ(page->model()->columnCount(), 6);
    EXPECT_EQ(page->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Period"));
    EXPECT_FALSE(page->showsNothing()) << "the empty table shows until the answer";
    ASSERT_TRUE(spinUntil([&] { return page->showsNothing(); }));
    // Rows run in time order, which sorting by a column would break.
    EXPECT_FALSE(page->table()->isSortingEnabled());
}

TEST_F(ComparisonPageTest, RowsPerDayWeekAndMonthNewestFirst)
{
    // Wednesday 2025-03-05 and Monday 2025-03-10; a return on the 10th.
    sale(QStringLiteral("c1"), 22, QDateTime(QDate(2025, 3, 5), QTime(10, 0)), 100);
    sale(QStringLiteral("c2"), 22, QDateTime(QDate(2025, 3, 10), QTime(10, 0)), 50);
    sale(QStringLiteral("c3"), 23, QDateTime(QDate(2025, 3, 10), QTime(11, 0)), 20);
    ComparisonPage* page = open();
    page->setPeriod(QDate(2025, 3, 1).startOfDay(), QDateTime(QDate(2025, 3, 31), QTime(12, 0)));
    ASSERT_TRUE(spinUntil([&] { return page->model()->rowCount() == 2; }));
    EXPECT_EQ(cell(page, 0, 0), QStringLiteral("2025-03-10"));
    EXPECT_EQ(cell(page, 0, 1), QStringLiteral("50.00"));
    // The return has its own column and stays positive; it is not taken off the 50.00 beside it.
    EXPECT_EQ(cell(page, 0, 2), QStringLiteral("20.00"));
    EXPECT_EQ(cell(page, 1, 0), QStringLiteral("2025-03-05"));

    struct Case {
        const char* mode;
        QStringList labels;
    };
    // Weeks start on Sunday: Monday the 10th falls in the week of 2025-03-09 and Wednesday the 5th
    // in that of 2025-03-02. Daily comes last, so the checks after the loop read daily rows.
    const Case cases[] = {
        { "w", { "2025-03-09", "2025-03-02" } },
        { "m", { "2025-03" } },
        { "d", { "2025-03-10", "2025-03-05" } },
    };
    for (const Case& c : cases) {
        page->findChild<QAbstractButton*>(QStringLiteral("cmp.mode.") + c.mode)->click();
        EXPECT_EQ(page->mode(), QString::fromUtf8(c.mode));
        // Compares the labels inside the wait, because the rows of the previous mode may still be
        // there just after the click.
        ASSERT_TRUE(spinUntil([&] {
            QStringList labels;
            for (int r = 0; r < page->model()->rowCount(); ++r)
                labels.append(cell(page, r, 0));
            return labels == c.labels;
        })) << c.mode;
    }
    // Profit is gross profit less expenses, in colour.
    const QVariant colour = page->model()->index(0, 5).data(Qt::ForegroundRole);
    ASSERT_TRUE(colour.isValid());
    EXPECT_TRUE(page->model()->index(0, 5).data(Qt::FontRole).value<QFont>().bold());
    page->setMode(QStringLiteral("x"));
    EXPECT_EQ(page->mode(), QStringLiteral("d")) << "an unknown mode is ignored";
}

} // namespace

} // namespace tavlo::test
