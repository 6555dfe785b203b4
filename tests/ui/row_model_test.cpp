/*
 * Checks that the row model answers a view from a list of column descriptions and a vector of
 * rows. The first test reads cells, headers and row pointers, inside and outside the range. The
 * second counts the reset, insert and change signals as the rows are altered. The last puts the
 * model under a real list view and counts how many times a cell is computed.
 */
#include "tavlo/ui/row_model.h"

#include <gtest/gtest.h>

#include <QListView>
#include <QSignalSpy>

namespace tavlo {

namespace {

struct Line {
    QString name;
    double price = 0;
    int stock = 0;
};

// Price is shown as text but sorts by its number: as text, "12.00" would come before "4.50". Stock
// passes an empty sort function to reach the list of extra roles that follows it.
std::vector<RowColumn<Line>> lineColumns()
{
    return {
        { QStringLiteral("Name"), [](const Line& l) { return QVariant(l.name); } },
        { QStringLiteral("Price"), [](const Line& l) { return QVariant(QString::number(l.price, 'f', 2)); },
            Qt::AlignRight | Qt::AlignVCenter, [](const Line& l) { return QVariant(l.price); } },
        { QStringLiteral("Stock"), [](const Line& l) { return QVariant(l.stock); }, Qt::AlignCenter, {},
            { { Qt::ToolTipRole, [](const Line& l) { return QVariant(l.stock < 0 ? "short" : "ok"); } } } },
    };
}

TEST(RowModelTest, AnswersEachColumnsCellsHeadersAndRoles)
{
    RowModel<Line> model(lineColumns());
    model.setRows({ { "سكر", 4.5, 12 }, { "شاي", 12, -3 } });
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0) << "a flat list";

    struct Case {
        int row, column, role;
        QVariant expected;
    };
    // Name has no sort function, so its sort value is the shown text, and no alignment, so it gets
    // the leading default. A role that the column does not define gives an empty QVariant, and so
    // does row 2, one past the end.
    const Case cases[] = {
        { 0, 0, Qt::DisplayRole, QString::fromUtf8("سكر") },
        { 1, 1, Qt::DisplayRole, QStringLiteral("12.00") },
        { 1, 1, RowModel<Line>::sortRole, 12.0 },
        { 0, 0, RowModel<Line>::sortRole, QString::fromUtf8("سكر") },
        { 1, 2, Qt::DisplayRole, -3 },
        { 1, 2, Qt::ToolTipRole, QStringLiteral("short") },
        { 0, 2, Qt::ToolTipRole, QStringLiteral("ok") },
        { 0, 0, Qt::ToolTipRole, QVariant() },
        { 0, 1, Qt::TextAlignmentRole, int(Qt::AlignRight | Qt::AlignVCenter) },
        { 0, 0, Qt::TextAlignmentRole, int(Qt::AlignLeading | Qt::AlignVCenter) },
        { 2, 0, Qt::DisplayRole, QVariant() },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.data(model.index(c.row, c.column), c.role), c.expected)
            << c.row << "," << c.column << " role " << c.role;
    }
    EXPECT_EQ(model.data(QModelIndex()), QVariant());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal), QStringLiteral("Price"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::TextAlignmentRole), int(Qt::AlignCenter));
    EXPECT_EQ(model.rowAt(1)->name, QString::fromUtf8("شاي"));
    EXPECT_EQ(model.rowAt(2), nullptr);
    EXPECT_EQ(model.rowAt(-1), nullptr);
}

TEST(RowModelTest, SetRowsResetsAppendInsertsAndSetRowChangesOneRow)
{
    RowModel<Line> model(lineColumns());
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    model.setRows({ { "a", 1, 1 }, { "b", 2, 2 }, { "c", 3, 3 } });
    EXPECT_EQ(resets.count(), 1);
    model.setRows({ { "d", 4, 4 } });
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 0)), QStringLiteral("d"));

    // One row is present, so the two appended rows take places 1 and 2. The signal's arguments are
    // the parent, the first place and the last.
    model.appendRows({ { "e", 5, 5 }, { "f", 6, 6 } });
    ASSERT_EQ(inserts.count(), 1);
    EXPECT_EQ(inserts[0][1].toInt(), 1);
    EXPECT_EQ(inserts[0][2].toInt(), 2);
    model.appendRows({});
    EXPECT_EQ(inserts.count(), 1) << "nothing to insert, no signal";

    // One signal spans the row from column 0 to column 2, so a view hears of the whole row in a
    // single change.
    model.setRow(2, { "F", 60, 6 });
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].toModelIndex(), model.index(2, 0));
    EXPECT_EQ(changes[0][1].toModelIndex(), model.index(2, 2));
    EXPECT_EQ(model.data(model.index(2, 0)), QStringLiteral("F"));
    model.setRow(3, { "x", 0, 0 });
    EXPECT_EQ(changes.count(), 1) << "outside the list";

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.count(), 3);
}

TEST(RowModelTest, ViewOverManyRowsAsksOnlyForWhatItShows)
{
    // The view measures one row and asks for the visible cells only; a model over 100,000 rows
    // must not be read through.
    int asked = 0;
    // The lambda counts into a local by reference, so the counter is declared before the model and
    // the view and outlives both.
    std::vector<RowColumn<int>> columns { { QStringLiteral("n"), [&asked](const int& n) {
                                               ++asked;
                                               return QVariant(n);
                                           } } };
    RowModel<int> model(columns);
    std::vector<int> rows(100000);
    for (int i = 0; i < int(rows.size()); ++i)
        rows[size_t(i)] = i;
    model.setRows(std::move(rows));
    QListView view;
    // Without uniform sizes the list view would ask for the size of every row when it lays them
    // out.
    view.setUniformItemSizes(true);
    view.resize(300, 400);
    view.setModel(&model);
    view.show();
    QCoreApplication::processEvents();
    view.scrollToBottom();
    QCoreApplication::processEvents();
    view.grab();
    EXPECT_EQ(model.rowCount(), 100000);
    EXPECT_LT(asked, 2000);
}

} // namespace

} // namespace tavlo
