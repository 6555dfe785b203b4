/*
 * Tests the report that adds up quantity and revenue for each answer given on invoice lines within
 * a period. Attributes are saved through the catalogue, while sales and returns are written as
 * plain rows, so that type, date, rate and answers are fully under the test's control. The page
 * then loads a period, and its count of applied answers tells the tests when a new result is on
 * screen. One test checks the sums and the texts shown, the other that a newer period wins over
 * one still being loaded.
 */
#include "ui/page_fixture.h"

#include "db/local_time_at.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/x_answer.h"
#include "tavlo/ui/attributes/x_center_report_page.h"

#include <QLabel>
#include <QListView>

namespace tavlo::test {

namespace {

using db::test::at;

class XCenterReportPageTest : public PageTest {
protected:
    // The base class goes first, since the rows below need the database it provides.
    void SetUp() override
    {
        PageTest::SetUp();
        // The job writes to the fixture's fields, so it is awaited before any test reads them.
        await(database->run([this](db::DbContext& c) {
            _item = c.insert(QStringLiteral("INSERT INTO tblMats (GUID, ANa) VALUES (?, ?)"),
                { db::newGuid(), QStringLiteral("قميص") }, { QStringLiteral("tblMats") });
            _store = c.scalar(QStringLiteral("SELECT WID FROM tblStocks LIMIT 1")).toInt();
        }));
    }

    qint64 addAttribute(const QString& name, qint64 type, const QStringList& choices = {})
    {
        db::XCentersCompanion row;
        row.aNa = name;
        row.type = type;
        return await(database->catalogue().saveXCenter(row, choices));
    }
    qint64 choiceId(qint64 attribute, const QString& name)
    {
        for (const db::XCenterDef& d : await(database->catalogue().xCenterDefs())) {
            for (const db::XCenterChoice& c : d.choices) {
                if (d.attribute.id == attribute && c.aNa == name)
                    return c.id;
            }
        }
        // Records a failure without stopping the test, which goes on with id 0.
        ADD_FAILURE() << "no choice " << name.toStdString();
        return 0;
    }
    // A sale (22) or sale return (23) with one line per (quantity, price, answers).
    void addSale(int type, const QDateTime& date, double rate,
        const std::vector<std::tuple<double, double, std::vector<db::XAnswer>>>& lines)
    {
        const QString guid = db::newGuid();
        // Copied to locals so that the job captures plain values and not the fixture itself.
        const qint64 item = _item;
        const qint64 store = _store;
        await(database->run([=](db::DbContext& c) {
            c.execute(
                QStringLiteral(
                    "INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, Rate) VALUES (?, ?, 1, ?, ?)"),
                { guid, type, date, rate }, { QStringLiteral("tblSaleInvoice") });
            for (const auto& [quant, price, answers] : lines) {
                // The quantity is positive for both kinds of invoice; Mode gives the direction, -1
                // for a sale and 1 for a return.
                c.execute(QStringLiteral(
                              "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Price, Mode, "
                              "Vdate, WID, XCenter) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    { db::newGuid(), guid, type, item, quant, price, type == 22 ? -1 : 1, date, store,
                        db::XAnswer::encode(answers) },
                    { QStringLiteral("tblMatMoves") });
            }
        }));
    }
    XCenterReportPage* start()
    {
        auto* page = add<XCenterReportPage>();
        page->resize(700, 600);
        page->show();
        // Waits for the result of the page's own first period, so that a later choice of period is
        // counted apart from it.
        EXPECT_TRUE(spinUntil([&] { return page->applied() > 0; }));
        return page;
    }
    void choose(XCenterReportPage* page, const QDateTime& from, const QDateTime& to)
    {
        // Read before the period is set, so that only a result applied afterwards ends the wait.
        const int before = page->applied();
        page->setPeriod(from, to);
        ASSERT_TRUE(spinUntil([&] { return page->applied() > before; }));
    }

    // The one item and the store that each invoice line refers to, filled in by SetUp.
    qint64 _item = 0;
    qint64 _store = 0;
};

TEST_F(XCenterReportPageTest, AnswersAddUpPerAttributeAndTextWithReturnsCountedBack)
{
    const qint64 size
        = addAttribute(QStringLiteral("المقاس"), 1, { QStringLiteral("كبير"), QStringLiteral("صغير") });
    // An answer from a choice list carries the choice's id along with its text, so the id is
    // looked up after saving.
    const qint64 big = choiceId(size, QStringLiteral("كبير"));
    // Two attributes of the same name each keep their own entry for the same text.
    const qint64 colourA = addAttribute(QStringLiteral("اللون"), 3);
    const qint64 colourB = addAttribute(QStringLiteral("اللون"), 3);
    const qint64 gone = addAttribute(QStringLiteral("قديم"), 3);
    const QDateTime day = at(2025, 3, 10);
    // At rate 2 the first line is worth 2 x 10 x 2 = 40 and the second 3 x 10 x 2 = 60. Both
    // answer the size, which makes 100, while the two colours get 40 and 60 apart. The third line
    // must add no entry: one of its answers belongs to the attribute retired below and the other
    // is empty.
    addSale(22, day, 2,
        { { 2, 10, { { size, 1, QStringLiteral("كبير"), big }, { colourA, 3, QStringLiteral("أحمر"), 0 } } },
            { 3, 10,
                { { size, 1, QStringLiteral("كبير"), big }, { colourB, 3, QStringLiteral("أحمر"), 0 } } },
            { 1, 4, { { gone, 3, QStringLiteral("x"), 0 }, { colourA, 3, QString(), 0 } } } });
    // The return takes 1 x 10 x 1 = 10 back from the size: revenue 100 - 10 = 90 and quantity 2 +
    // 3 - 1 = 4.
    addSale(23, at(2025, 3, 11), 1, { { 1, 10, { { size, 1, QStringLiteral("كبير"), big } } } });
    // Dated outside March; if the period were ignored, the size would show a quantity of 11
    // instead of 4.
    addSale(22, at(2025, 4, 1), 1, { { 7, 1, { { size, 1, QStringLiteral("كبير"), big } } } });
    // Retired after its answers were given.
    await(database->run([gone](db::DbContext& c) {
        c.execute(QStringLiteral("UPDATE tblXCenter SET IsDelete = 1 WHERE Id = ?"), { gone },
            { QStringLiteral("tblXCenter") });
    }));

    XCenterReportPage* page = start();
    choose(page, at(2025, 3, 1), at(2025, 3, 31));
    ASSERT_TRUE(page->shown().has_value());
    const std::vector<db::XCenterReportRow>& rows = *page->shown();
    struct Want {
        QString title;
        QString subtitle;
        QString amount;
    };
    // Revenue: quantity x price x the invoice's rate; the return takes its own back.
    const std::vector<Want> wants {
        { QStringLiteral("اللون: أحمر"), "Qty: 3", "60.00 ل.س" },
        { QStringLiteral("اللون: أحمر"), "Qty: 2", "40.00 ل.س" },
        { QStringLiteral("المقاس: كبير"), "Qty: 4", "90.00 ل.س" },
    };
    // The two colour entries share a title, so just their position, quantity and amount tell them
    // apart.
    ASSERT_EQ(rows.size(), wants.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const QModelIndex index = page->list()->model()->index(int(i), 0);
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), wants[i].title);
        EXPECT_EQ(index.data(XCenterReportPage::subtitleRole).toString(), wants[i].subtitle);
        EXPECT_EQ(index.data(XCenterReportPage::amountRole).toString(), wants[i].amount);
    }
    EXPECT_TRUE(page->list()->isVisible());
    EXPECT_FALSE(page->emptyLabel()->isVisible());

    // A period without answered lines.
    choose(page, at(2025, 5, 1), at(2025, 5, 31));
    // An empty result is still a result: the optional holds a list without rows, and the label
    // takes the place of the list.
    EXPECT_TRUE(page->shown()->empty());
    EXPECT_TRUE(page->emptyLabel()->isVisible());
    EXPECT_EQ(page->emptyLabel()->text(), QStringLiteral("Nothing found"));
}

TEST_F(XCenterReportPageTest, OnlyTheLatestPeriodsAnswerIsShown)
{
    const qint64 note = addAttribute(QStringLiteral("ملاحظة"), 3);
    addSale(22, at(2025, 3, 10), 1, { { 1, 5, { { note, 3, QStringLiteral("آذار"), 0 } } } });
    addSale(22, at(2025, 4, 10), 1, { { 1, 5, { { note, 3, QStringLiteral("نيسان"), 0 } } } });
    XCenterReportPage* page = start();
    choose(page, at(2025, 3, 1), at(2025, 3, 31));
    const int before = page->applied();
    // Holding the worker keeps both requests below unanswered until the second one has been made.
    holdWorker();
    // The whole year covers both sales, so if this older request were shown, two rows would appear
    // instead of one.
    page->setPeriod(at(2025, 1, 1), at(2025, 12, 31));
    page->setPeriod(at(2025, 4, 1), at(2025, 4, 30));
    // The list on screen stays until the latest answer arrives.
    ASSERT_EQ(page->shown()->size(), 1u);
    EXPECT_EQ((*page->shown())[0].answer, QStringLiteral("آذار"));
    releaseWorker();
    ASSERT_TRUE(spinUntil([&] { return page->applied() > before; }));
    // Another trip to the database and a pass of the event loop give the older answer time to
    // arrive, so that the count below would show it if the page had applied it too.
    await(database->catalogue().xCenterDefs());
    QCoreApplication::processEvents();
    // Two periods were asked for, but just one result may be applied.
    EXPECT_EQ(page->applied(), before + 1);
    ASSERT_EQ(page->shown()->size(), 1u);
    EXPECT_EQ((*page->shown())[0].answer, QStringLiteral("نيسان"));
}

} // namespace

} // namespace tavlo::test
