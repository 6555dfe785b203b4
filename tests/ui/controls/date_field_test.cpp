#include "fake_ui_host.h"

#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/ui/controls/date_field.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QTimeZone>
#include <QToolButton>

using namespace tavlo;
using tavlo::test::FakeUiHost;

namespace {

class FakePicker : public DatePicker {
public:
    QFuture<std::optional<QDate>> pick(QWidget*, QDate initial, QDate first, QDate last) override
    {
        asked = { initial, first, last };
        ++calls;
        return QtFuture::makeReadyFuture(answer);
    }
    std::optional<QDate> answer;
    std::tuple<QDate, QDate, QDate> asked;
    int calls = 0;
};

TEST(DateField, PickedDayKeepsTheHourAndMinute)
{
    FakePicker picker;
    picker.answer = QDate(2024, 3, 12);
    QList<QDateTime> changes;
    DateField field(
        "Date", QDateTime(QDate(2024, 3, 10), QTime(14, 35, 27)),
        [&](const QDateTime& v) { changes.append(v); }, picker);
    EXPECT_EQ(field.shownText(), "2024-03-10");

    field.findChild<QToolButton*>("dateButton")->click();
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return !changes.isEmpty(); }));
    EXPECT_EQ(std::get<0>(picker.asked), QDate(2024, 3, 10));
    EXPECT_EQ(std::get<1>(picker.asked), QDate(2020, 1, 1));
    EXPECT_EQ(std::get<2>(picker.asked), QDate(2100, 1, 1));
    EXPECT_EQ(changes.first(), QDateTime(QDate(2024, 3, 12), QTime(14, 35, 0)));
    EXPECT_EQ(changes.first().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(field.shownText(), "2024-03-12");
}

TEST(DateField, CancelledPickerChangesNothing)
{
    FakePicker picker;
    int calls = 0;
    const QDateTime start(QDate(2024, 3, 10), QTime(9, 0));
    DateField field(
        "Date", start, [&](const QDateTime&) { ++calls; }, picker);
    field.openPicker();
    tavlo::test::spinFor(20);
    EXPECT_EQ(picker.calls, 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(field.value(), start);
}

TEST(DateField, ValueOutsideThePickersRangeOpensItAtTheNearestEnd)
{
    FakePicker picker;
    DateField field("Date", QDateTime(QDate(2019, 6, 1), QTime(8, 0)), {}, picker);
    field.openPicker();
    EXPECT_EQ(std::get<0>(picker.asked), QDate(2020, 1, 1));
}

TEST(DateField, PickedDayIsLocalMidnightSafeAcrossTimeZones)
{
    // Days around the clock changes of both test zones keep their wall-clock time.
    for (const QDate day :
        { QDate(2024, 3, 10), QDate(2024, 11, 3), QDate(2024, 3, 31), QDate(2024, 1, 1) }) {
        const QDateTime picked = withPickedDay(QDateTime(QDate(2024, 5, 5), QTime(23, 59, 59)), day);
        EXPECT_EQ(picked.date(), day);
        EXPECT_EQ(picked.time(), QTime(23, 59));
    }
}

TEST(DateField, HourMissingOnThePickedDayMovesForward)
{
    // In New York 02:30 does not exist on 2024-03-10; elsewhere it does and stays as it is.
    const QDateTime picked = withPickedDay(QDateTime(QDate(2024, 3, 1), QTime(2, 30)), QDate(2024, 3, 10));
    ASSERT_TRUE(picked.isValid());
    EXPECT_EQ(picked.date(), QDate(2024, 3, 10));
    if (QTimeZone::systemTimeZoneId() == "America/New_York")
        EXPECT_EQ(picked.time(), QTime(3, 30));
    else
        EXPECT_EQ(picked.time(), QTime(2, 30));
}

TEST(DateField, CalendarPickerAnswersThroughTheHost)
{
    FakeUiHost host;
    LEn en;
    CalendarDatePicker picker(host, &en);
    QFuture<std::optional<QDate>> answer
        = picker.pick(nullptr, QDate(2024, 3, 10), QDate(2020, 1, 1), QDate(2100, 1, 1));
    ASSERT_NE(host.last(), nullptr);
    auto* calendar = host.last()->findChild<QCalendarWidget*>("datePickerCalendar");
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 10));
    calendar->setSelectedDate(QDate(2024, 3, 12));
    host.last()->accept();
    EXPECT_EQ(tavlo::test::await(answer), QDate(2024, 3, 12));

    QFuture<std::optional<QDate>> cancelled
        = picker.pick(nullptr, QDate(2024, 3, 10), QDate(2020, 1, 1), QDate(2100, 1, 1));
    host.last()->reject();
    EXPECT_EQ(tavlo::test::await(cancelled), std::nullopt);
}

TEST(DateField, TheCalendarSpeaksTheProgramsLanguageNotTheSystems)
{
    // An English system: the Arabic program's calendar still names its months in Arabic and runs
    // right to left, and the English one does the reverse on an Arabic system.
    const QLocale system = QLocale();
    LAr ar;
    LEn en;
    struct Case {
        const char* what;
        const L* l;
        QLocale system;
        Qt::LayoutDirection direction;
        QLocale shown;
    };
    const Case cases[] = {
        { "Arabic on an English system", &ar, QLocale(QStringLiteral("en_US")), Qt::RightToLeft,
            QLocale(QLocale::Arabic, QLocale::Libya) },
        { "English on an Arabic system", &en, QLocale(QStringLiteral("ar_SY")), Qt::LeftToRight,
            QLocale(QStringLiteral("en")) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QLocale::setDefault(c.system);
        FakeUiHost host;
        CalendarDatePicker picker(host, c.l);
        QFuture<std::optional<QDate>> answer
            = picker.pick(nullptr, QDate(2024, 3, 10), QDate(2020, 1, 1), QDate(2100, 1, 1));
        ASSERT_NE(host.last(), nullptr);
        auto* calendar = host.last()->findChild<QCalendarWidget*>("datePickerCalendar");
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(calendar->layoutDirection(), c.direction);
        auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_NE(month, nullptr);
        EXPECT_EQ(month->text(), c.shown.standaloneMonthName(3));
        // The days' numbers in Western digits, as every number the program shows.
        EXPECT_EQ(calendar->locale().toString(24), QStringLiteral("24"));
        host.last()->reject();
        EXPECT_EQ(tavlo::test::await(answer), std::nullopt);
    }
    QLocale::setDefault(system);
}

} // namespace
