/*
 * Checks the date field, the function that joins a picked day to a time, and the calendar dialog
 * behind the real picker. The field tests pass in a fake picker that records what it was asked and
 * answers at once. The calendar tests run the real picker against a fake host, which keeps each
 * dialog so that the test can drive it and close it. Closing the dialog is what completes the
 * picker's future, so those tests accept or reject before they await. The default locale and the
 * theme are shared by the whole process, so the tests that change them set them back at their end.
 */
#include "fake_ui_host.h"

#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/ui/controls/date_field.h"

#include "quv_ui/src/colour_ops.h"
#include "quv_ui/src/fx.h"
#include "quv_ui/src/palette.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QImage>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <algorithm>
#include <map>

using namespace tavlo;
using tavlo::test::FakeUiHost;

namespace {

// The colour a picture holds most: the ground its text stands on.
QColor mostPainted(const QImage& image)
{
    // Counts pixels by colour with the alpha forced to opaque, so that two pixels differing only
    // in alpha share one entry.
    std::map<QRgb, int> seen;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++seen[image.pixel(x, y) | 0xFF000000u];
    }
    // Only the counts are compared; on a tie the lower colour value wins, being first in the map's
    // order. The picture must hold at least one pixel, because the result is read straight from
    // the largest entry.
    const auto most = std::max_element(
        seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return QColor::fromRgb(most->first);
}

// Of the pixels in `area`, the contrast of the one that stands out most from `ground`: the
// letters' own colour at their full strokes.
double strongestAgainst(const QImage& image, const QRect& area, const QColor& ground)
{
    // 1 is the contrast of a colour with itself. It is also the result for an area wholly outside
    // the picture, where the loops have nothing to visit.
    double best = 1;
    // The clip keeps the pixel reads inside the image. QRect's right and bottom are its last
    // column and row, hence the <= in both loops.
    const QRect in = area.intersected(image.rect());
    for (int y = in.top(); y <= in.bottom(); ++y) {
        for (int x = in.left(); x <= in.right(); ++x)
            best = std::max(best, quv::contrast(QColor::fromRgb(image.pixel(x, y)), ground));
    }
    return best;
}

// Answers a pick without opening a window: the future it returns is already finished. An answer
// left unset is nullopt, which the field must take as a cancelled pick.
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

// The pick replaces the day and drops the seconds: 14:35:27 on the 10th becomes 14:35:00 on the
// 12th.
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
    // The picker is asked with the field's current day first, then the two ends of the allowed
    // range.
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
    // Gives a stray change time to arrive; checked at once, the zero count would prove little.
    tavlo::test::spinFor(20);
    EXPECT_EQ(picker.calls, 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(field.value(), start);
}

// 2019-06-01 lies before the range's first day, so the picker must be asked to start at
// 2020-01-01.
TEST(DateField, ValueOutsideThePickersRangeOpensItAtTheNearestEnd)
{
    FakePicker picker;
    DateField field("Date", QDateTime(QDate(2019, 6, 1), QTime(8, 0)), {}, picker);
    field.openPicker();
    EXPECT_EQ(std::get<0>(picker.asked), QDate(2020, 1, 1));
}

// A late hour shows a wrong offset best: 23:59:59 must come back as 23:59:00 on the same day,
// where a shift of one hour forward would land on the next.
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
    // The skipped hour runs from 02:00 to 03:00, so 02:30 becomes 03:30. The expected time follows
    // the zone the process runs in, because the same test has to hold in other zones too.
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

    // A second pick on the same picker opens a new dialog, and the host's last one is now that.
    // Rejecting it must give nullopt although a day is selected in the calendar.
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
    // Each case sets the system's language against the program's, so a calendar that followed the
    // system would fail on both direction and month name. Arabic month names differ between
    // countries, so the expected locale names the country as well.
    const Case cases[] = {
        { "Arabic on an English system", &ar, QLocale(QStringLiteral("en_US")), Qt::RightToLeft,
            QLocale(QLocale::Arabic, QLocale::Libya) },
        { "English on an Arabic system", &en, QLocale(QStringLiteral("ar_SY")), Qt::LeftToRight,
            QLocale(QStringLiteral("en")) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the picker builds its calendar, so that the dialog is created under the
        // foreign default.
        QLocale::setDefault(c.system);
        FakeUiHost host;
        CalendarDatePicker picker(host, c.l);
        QFuture<std::optional<QDate>> answer
            = picker.pick(nullptr, QDate(2024, 3, 10), QDate(2020, 1, 1), QDate(2100, 1, 1));
        ASSERT_NE(host.last(), nullptr);
        auto* calendar = host.last()->findChild<QCalendarWidget*>("datePickerCalendar");
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(calendar->layoutDirection(), c.direction);
        // The name is the one Qt's own calendar gives its month button; the calendar offers no
        // public access to it.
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

TEST(DateField, TheCalendarsTitleNamesWhatItIsForInBothLanguages)
{
    LAr ar;
    LEn en;
    // Both pairs spell out the base pointer type, because the braced list needs one element type
    // and the two language classes differ.
    for (const auto& [l, title] : { std::pair<const L*, QString> { &en, QStringLiteral("Pick a date") },
             std::pair<const L*, QString> { &ar, QStringLiteral("اختيار التاريخ") } }) {
        FakeUiHost host;
        CalendarDatePicker picker(host, l);
        QFuture<std::optional<QDate>> answer
            = picker.pick(nullptr, QDate(2024, 3, 10), QDate(2020, 1, 1), QDate(2100, 1, 1));
        ASSERT_NE(host.last(), nullptr);
        EXPECT_EQ(host.last()->windowTitle(), title);
        host.last()->reject();
        tavlo::test::await(answer);
    }
}

// The month and year stand on the calendar's coloured band: measured in its picture, in every
// theme, their letters reach 4.5:1 against it.
TEST(DateField, TheMonthAndYearHeaderIsLegibleInEveryTheme)
{
    LEn en;
    for (const quv::QuvPalette* palette : quv::QuvPalette::all()) {
        SCOPED_TRACE(palette->id.toStdString());
        quv::QuvTheme::use(*palette);
        quv::tavloTheme().applyTo(*qApp);
        FakeUiHost host;
        CalendarDatePicker picker(host, &en);
        QFuture<std::optional<QDate>> answer
            = picker.pick(nullptr, QDate(2024, 3, 10), QDate(2020, 1, 1), QDate(2100, 1, 1));
        QDialog* dialog = host.last();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        auto* band = dialog->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
        ASSERT_NE(band, nullptr);
        // Lets pending style and layout events run, so that the picture shows the band as it
        // finally looks.
        QCoreApplication::processEvents();
        const QImage picture = band->grab().toImage();
        const QColor ground = mostPainted(picture);
        for (const char* name : { "qt_calendar_monthbutton", "qt_calendar_yearbutton" }) {
            SCOPED_TRACE(name);
            auto* button = band->findChild<QToolButton*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr);
            // A button without text would leave only the ground to measure, and the ratio would
            // say nothing about letters.
            ASSERT_FALSE(button->text().isEmpty());
            // The button's place is turned into the band's coordinates, since the picture was
            // taken of the band.
            const QRect area(button->mapTo(band, QPoint(0, 0)), button->size());
            const double ratio = strongestAgainst(picture, area, ground);
            EXPECT_GE(ratio, 4.5) << "on " << ground.name().toStdString();
        }
        dialog->reject();
        tavlo::test::await(answer);
    }
    quv::QuvTheme::use(quv::QuvTheme::appDefault());
}

} // namespace
