/*
 * Checks that RangeBar reports a new date range through its callback, by quick choice or by date
 * picker, and that it moves its trailing control when it gets narrow. The fixture keeps the range
 * and counts the changes, while the bar goes on showing the range it was built with.
 * ChosenDatePicker replaces the calendar with an answer set beforehand and records the limits it
 * was given.
 */
#include "ui/page_fixture.h"

#include "tavlo/ui/controls/date_field.h"
#include "tavlo/ui/controls/range_bar.h"

#include <QAbstractButton>
#include <QPromise>
#include <QPushButton>

#include <memory>
#include <optional>

namespace tavlo::test {

namespace {

// Yields the day the test chose, and keeps what it was asked.
class ChosenDatePicker : public DatePicker {
public:
    // The future is finished before it is returned, so no calendar has to be worked. An answer of
    // nullopt plays a picker closed without a choice.
    QFuture<std::optional<QDate>> pick(QWidget*, QDate initial, QDate first, QDate last) override
    {
        askedInitial = initial;
        askedFirst = first;
        askedLast = last;
        return QtFuture::makeReadyFuture(answer);
    }
    std::optional<QDate> answer;
    QDate askedInitial, askedFirst, askedLast;
};

class RangeBarTest : public PageTest {
protected:
    RangeBar* make(QWidget* trailing = nullptr)
    {
        // The callback overwrites the fixture's from and to, so after a click these hold what the
        // bar reported, not what it displays.
        auto* bar = new RangeBar(
            from, to,
            [this](const QDateTime& f, const QDateTime& t) {
                ++changes;
                from = f;
                to = t;
            },
            trailing, {}, root());
        bar->setPicker(&picker);
        bar->show();
        return bar;
    }

    QDateTime from { QDate(2025, 3, 1).startOfDay() };
    QDateTime to { QDateTime(QDate(2025, 3, 20), QTime(15, 0)) };
    int changes = 0;
    ChosenDatePicker picker;
};

TEST_F(RangeBarTest, TheQuickChoicesGiveTodayThisMonthAndAllTime)
{
    RangeBar* bar = make();
    EXPECT_EQ(
        bar->findChild<QPushButton*>(QStringLiteral("range.from"))->text(), QStringLiteral("2025-03-01"));
    EXPECT_EQ(bar->findChild<QPushButton*>(QStringLiteral("range.to"))->text(), QStringLiteral("2025-03-20"));
    const QDate today = QDate::currentDate();
    struct Case {
        const char* key;
        QDate from;
    };
    // On 20 March 2025, for example, the starts would be 20 March 2025, 1 March 2025 and 1 January
    // 2020, each with that same day as the end.
    const Case cases[] = {
        { "range.today", today },
        { "range.month", QDate(today.year(), today.month(), 1) },
        { "range.all", QDate(2020, 1, 1) },
    };
    for (const Case& c : cases) {
        bar->findChild<QAbstractButton*>(QString::fromUtf8(c.key))->click();
        EXPECT_EQ(from.date(), c.from) << c.key;
        EXPECT_EQ(to.date(), today) << c.key;
    }
    // Reads the result of the last case, so "range.all" has to stay at the end of the table.
    EXPECT_EQ(from.time(), QTime(0, 0)) << "all time starts at midnight";
    EXPECT_EQ(bar->from().date(), QDate(2025, 3, 1)) << "the bar keeps nothing by itself";
}

TEST_F(RangeBarTest, ThePickerOffersNoDayBefore2020AndAFromAfterToPassesOn)
{
    RangeBar* bar = make();
    picker.answer = QDate(2025, 4, 2);
    bar->pickFrom();
    // Lets the event loop run for a moment, so that an answer handed on through it has reached the
    // callback.
    spinFor(10);
    EXPECT_EQ(picker.askedInitial, QDate(2025, 3, 1));
    EXPECT_EQ(picker.askedFirst, QDate(2020, 1, 1));
    EXPECT_EQ(picker.askedLast, QDate(2100, 1, 1));
    EXPECT_EQ(changes, 1);
    // 2 April lies after the end, 20 March. The bar neither swaps the two days nor moves the end;
    // putting them in order is left to the receiver.
    EXPECT_EQ(from.date(), QDate(2025, 4, 2)) << "after to, passed on unchanged";
    EXPECT_EQ(to.date(), QDate(2025, 3, 20));

    picker.answer = std::nullopt;
    bar->pickTo();
    spinFor(10);
    EXPECT_EQ(changes, 1) << "closing the picker calls nothing";
    // The picker opens on the end of the range this time, which tells pickTo from pickFrom even
    // though nothing was chosen.
    EXPECT_EQ(picker.askedInitial, QDate(2025, 3, 20));
}

TEST_F(RangeBarTest, TheTrailingControlMovesUnderTheDatesBelow560Pixels)
{
    auto* choice = new QPushButton(QStringLiteral("Best"));
    RangeBar* bar = make(choice);
    struct Case {
        int width;
        bool narrow;
    };
    // 559 and 560 sit on either side of the limit, and the widths alternate so that the layout has
    // to change in both directions on one bar.
    for (const Case& c :
        { Case { 559, true }, Case { 560, false }, Case { 400, true }, Case { 900, false } }) {
        bar->resize(c.width, bar->height());
        // Qt lays widgets out on posted events; without this the positions below could still be
        // those of the previous width.
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->narrow(), c.narrow) << c.width;
        const QPushButton* dateTo = bar->findChild<QPushButton*>(QStringLiteral("range.to"));
        if (c.narrow)
            EXPECT_GT(choice->geometry().top(), dateTo->geometry().bottom()) << c.width;
        else
            EXPECT_EQ(choice->geometry().center().y(), dateTo->geometry().center().y()) << c.width;
    }
    EXPECT_FALSE(RangeBar::isNarrow(false, 300)) << "without a trailing control a bar is never narrow";
}

} // namespace

} // namespace tavlo::test
