/*
 * Checks how Fmt writes numbers and dates as text, how it reads typed numbers back, and how r2
 * rounds. Where a rule has many cases a test walks a table in one loop and streams the input into
 * the failure message. The parsing tests set accepted text against refused text, then check the
 * code that explains a refusal. The default locale is process-wide, so the test that changes it
 * puts it back; one date test depends on the TZ variable and skips itself in zones it has no
 * expectations for.
 */
#include "tavlo/core/format.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

namespace tavlo {
namespace {

struct NumberCase {
    double value;
    const char* expected;
};

TEST(FmtNumbers, MoneyHasTwoDecimalsGroupsAndRoundsHalvesAwayFromZero)
{
    // Rounding can carry into a new group: 999.995 * 100 reaches 99999.5, rounds to 100000 and
    // shows as 1,000.00. The literal 9007199254740993.0 is 2^53 + 1, which a double cannot hold,
    // so it is already one less before Fmt sees it.
    const NumberCase cases[] = {
        { 0, "0.00" },
        { -1234.5, "-1,234.50" },
        { 1234567.891, "1,234,567.89" },
        { 100, "100.00" },
        { 999.995, "1,000.00" },
        // Shown as r2 rounds: the double-precision product decides.
        { 1.005, "1.00" },
        { 2.345, "2.35" },
        { 2.675, "2.68" },
        { -2.675, "-2.68" },
        { -0.125, "-0.13" },
        { 1.0049999999999997, "1.00" },
        { 0.125, "0.13" },
        { 0.1 + 0.2, "0.30" },
        // A value that rounds to zero carries no sign.
        { -0.001, "0.00" },
        { -0.005, "-0.01" },
        { 1e15, "1,000,000,000,000,000.00" },
        { 123456789012.345, "123,456,789,012.35" },
        { 9007199254740993.0, "9,007,199,254,740,992.00" },
        { -1e22, "-10,000,000,000,000,000,000,000.00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fmt::money(c.value), QString::fromUtf8(c.expected)) << c.value;
}

TEST(FmtNumbers, QtyKeepsUpToFourDecimalsWithoutTrailingZeros)
{
    // Halves go away from zero at the fourth decimal: 0.00005 becomes 0.0001, while 0.00004
    // becomes 0. Trailing zeros go and the point with them, so 0.99995 rounds to 1.0000 and shows
    // as 1.
    const NumberCase cases[] = {
        { 0.00004, "0" },
        { -0.00004, "0" },
        { 0.00005, "0.0001" },
        { 12.30, "12.3" },
        { 2, "2" },
        { 1000, "1,000" },
        { 1234.56789, "1,234.5679" },
        { -1234.5, "-1,234.5" },
        { 0.99995, "1" },
        { 123456, "123,456" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fmt::qty(c.value), QString::fromUtf8(c.expected)) << c.value;
}

TEST(FmtNumbers, WeightClampsDecimalsAndAlwaysWritesThePoint)
{
    // The decimals are held between 0 and 4: 7 gives four places and -1 gives none. Unlike in qty,
    // trailing zeros stay, and so does the point when no decimals follow it.
    const struct {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        { 2.5, 7, "2.5000" },
        { 2.5, -1, "3." },
        { 1234.5678, 2, "1,234.57" },
        { 5, 0, "5." },
        { 1234, 0, "1,234." },
        { 1.2, 3, "1.200" },
        { -0.4, 0, "0." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fmt::weight(c.value, c.decimals), QString::fromUtf8(c.expected))
            << c.value << " " << c.decimals;
    // The flag picks the form: false gives that of qty and ignores the 3, true gives that of
    // weight with three places.
    EXPECT_EQ(Fmt::qtyOf(2.5, false, 3), QStringLiteral("2.5"));
    EXPECT_EQ(Fmt::qtyOf(2.5, true, 3), QStringLiteral("2.500"));
}

TEST(FmtNumbers, NonFiniteValuesAreShownNotRounded)
{
    EXPECT_EQ(Fmt::money(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NaN"));
    EXPECT_EQ(Fmt::qty(-std::numeric_limits<double>::infinity()), QStringLiteral("-∞"));
    EXPECT_TRUE(std::isnan(r2(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(r2(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

TEST(FmtNumbers, OutputIgnoresTheInterfaceLocale)
{
    // Both strings are made while the Arabic default is in force and compared after the old one is
    // back, so later tests in this process are not affected.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::SaudiArabia));
    const QString money = Fmt::money(-1234.5);
    const QString date = Fmt::dateTime(QDateTime(QDate(2025, 1, 5), QTime(9, 7)));
    QLocale::setDefault(before);
    EXPECT_EQ(money, QStringLiteral("-1,234.50"));
    EXPECT_EQ(date, QStringLiteral("2025-01-05 09:07"));
}

TEST(FmtRounding, R2RoundsTheDoubleProductHalvesAwayFromZero)
{
    // Large values must come back unchanged: 1.7e308 * 100 overflows to infinity, yet the result
    // is the input.
    const struct {
        double value;
        double expected;
    } cases[] = {
        { 0.125, 0.13 },
        { -0.125, -0.13 },
        // 1.005 * 100 lies just below 100.5 in double precision; 2.345 * 100 and 2.675 * 100
        // round up to the half exactly.
        { 1.005, 1.0 },
        { -1.005, -1.0 },
        { 2.345, 2.35 },
        { 2.675, 2.68 },
        { -2.675, -2.68 },
        { 1.345, 1.35 },
        { 10.075, 10.07 },
        { 0.285, 0.28 },
        { 1.0049999999999997, 1.0 },
        { 1.004, 1.0 },
        { 123.456, 123.46 },
        { 1e16, 1e16 },
        { 9007199254740993.0, 9007199254740992.0 },
        { 1.7e308, 1.7e308 },
        { 2.5e-7, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(r2(c.value), c.expected) << c.value;
    // 0.0 and -0.0 compare equal, so the sign bit is checked by itself.
    EXPECT_FALSE(std::signbit(r2(0.001)));
}

TEST(FmtRounding, RoundWeightClampsPlaces)
{
    // The decimals come first here and the value second, the reverse of Fmt::weight. The clamp is
    // the same: 9 places turn 1.23456 into 1.2346, and -2 places turn 1.5 into 2.
    const struct {
        int decimals;
        double value;
        double expected;
    } cases[] = {
        { 3, 1.23456, 1.235 },
        { 9, 1.23456, 1.2346 },
        { 0, 2.5, 3 },
        { 0, -2.5, -3 },
        { -2, 1.5, 2 },
        { 2, 1.005, 1.0 },
        { 2, 2.675, 2.68 },
        { 1, 0.15, 0.2 },
        { 1, 0.35, 0.4 },
        { 3, 0.0005, 0.001 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fmt::roundWeight(c.decimals, c.value), c.expected) << c.decimals << " " << c.value;
}

TEST(FmtParse, AcceptsPlainGroupedAndArabicKeyboardNumbers)
{
    // Arabic-Indic and Persian digits and the Arabic decimal and thousands signs are read as their
    // ASCII forms. One side of the point may be empty, so both .5 and +3. pass.
    const struct {
        const char16_t* text;
        double expected;
    } cases[] = {
        { u"1,234.5", 1234.5 },
        { u"1234.5", 1234.5 },
        { u"  12  ", 12 },
        { u"1 234", 1234 },
        { u".5", 0.5 },
        { u"-.5", -0.5 },
        { u"+3.", 3 },
        { u"1,234.", 1234 },
        { u"1,234,567", 1234567 },
        { u"١٢٣٫٥", 123.5 },
        { u"١٬٢٣٤", 1234 },
        { u"۱۲", 12 },
        { u"\u00A07\u00A0", 7 },
        { u"\uFEFF8", 8 },
        { u"\t-0.25\n", -0.25 },
        { u"007", 7 },
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const auto value = Fmt::parse(text);
        ASSERT_TRUE(value.has_value()) << text.toStdString();
        EXPECT_EQ(*value, c.expected) << text.toStdString();
    }
}

TEST(FmtParse, RefusesWhatIsNotOneNumber)
{
    // Commas must mark true thousands: one to three digits, then groups of exactly three, so 12,34
    // and 1234,567 are refused. The Arabic comma U+060C is no separator, unlike the thousands sign
    // U+066C.
    const char16_t* cases[] = {
        u"",
        u"   ",
        u"1,5",
        u"12,34",
        u"1,2345",
        u",123",
        u"1,234,5",
        u"1234,567",
        u".",
        u"-",
        u"+",
        u"1e3",
        u"12a",
        u"1.2.3",
        u"١،٥",
        u"$12",
        u"1\u00A0234", // only ASCII spaces are dropped inside
        u"१२", // Devanagari digits are not converted
        u"--1",
        u"1-",
    };
    for (const char16_t* c : cases) {
        const QString text = QString::fromUtf16(c);
        EXPECT_FALSE(Fmt::parse(text).has_value()) << text.toStdString();
    }
}

TEST(FmtParse, HugeDigitRunsAreRefusedTinyOnesAreZero)
{
    // A one with 400 zeros is past the largest double, about 1.8e308, and is refused rather than
    // returned as infinity. The tiny number, 1e-401, is below the smallest double above zero and
    // is accepted as 0.
    EXPECT_FALSE(Fmt::parse(QStringLiteral("1") + QString(400, u'0')).has_value());
    const auto tiny = Fmt::parse(QStringLiteral("0.") + QString(400, u'0') + QStringLiteral("1"));
    ASSERT_TRUE(tiny.has_value());
    EXPECT_EQ(*tiny, 0.0);
}

TEST(FmtParse, ProblemCodesTellACommaFromOtherFaults)
{
    // Blank text gives no problem although parse returns no value for it, so the absence of a
    // problem does not mean there is a number to read.
    const struct {
        const char16_t* text;
        const char* expected; // nullptr: no problem
    } cases[] = {
        { u"", nullptr },
        { u"   ", nullptr },
        { u"1.5", nullptr },
        { u"1,500", nullptr },
        { u"1,5", "comma" },
        { u"١٬٥", "comma" },
        { u"1.2.3", "bad" },
        { u"abc", "bad" },
        { u"١،٥", "bad" },
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const auto problem = Fmt::parseProblem(text);
        if (c.expected)
            EXPECT_EQ(problem, QString::fromLatin1(c.expected)) << text.toStdString();
        else
            EXPECT_FALSE(problem.has_value()) << text.toStdString();
    }
}

TEST(FmtText, WithUnitJoinsByANoBreakSpace)
{
    EXPECT_EQ(Fmt::withUnit(QStringLiteral("2.5"), QStringLiteral("kg")), QStringLiteral("2.5\u00A0kg"));
    EXPECT_EQ(Fmt::withUnit(QStringLiteral("2.5"), QString()), QStringLiteral("2.5"));
}

TEST(FmtDates, LocalDateTimesShowAsTheyStand)
{
    // Fields with a trailing underscore hold expected text, not input. Seconds are cut, not
    // rounded, so 23:59:59 shows as 23:59. Midnight stands for a day without a time: 00:00:42
    // gives an empty time, while dateTime still writes 00:00.
    const struct {
        QDate date;
        QTime time;
        const char* date_;
        const char* dateTime;
        const char* time_;
    } cases[] = {
        { QDate(2025, 1, 5), QTime(9, 7), "2025-01-05", "2025-01-05 09:07", "09:07" },
        { QDate(2025, 1, 5), QTime(14, 5), "2025-01-05", "2025-01-05 14:05", "14:05" },
        { QDate(2025, 1, 5), QTime(0, 5), "2025-01-05", "2025-01-05 00:05", "00:05" },
        { QDate(2025, 1, 5), QTime(0, 0, 42), "2025-01-05", "2025-01-05 00:00", "" },
        { QDate(2024, 12, 31), QTime(23, 59, 59), "2024-12-31", "2024-12-31 23:59", "23:59" },
        // Daylight-saving changes in New York: spring forward and fall back.
        { QDate(2025, 3, 9), QTime(3, 30), "2025-03-09", "2025-03-09 03:30", "03:30" },
        { QDate(2025, 3, 9), QTime(23, 59), "2025-03-09", "2025-03-09 23:59", "23:59" },
        { QDate(2025, 11, 2), QTime(1, 30), "2025-11-02", "2025-11-02 01:30", "01:30" },
    };
    for (const auto& c : cases) {
        const QDateTime local(c.date, c.time);
        // As the database keeps it: whole seconds since 1970, read back in local time.
        const QDateTime stored = QDateTime::fromSecsSinceEpoch(local.toSecsSinceEpoch());
        // 01:30 on 2 November happens twice in New York; whichever of the two the stored seconds
        // name, the text must be the same.
        for (const QDateTime& v : { local, stored }) {
            EXPECT_EQ(Fmt::date(v), QString::fromLatin1(c.date_));
            EXPECT_EQ(Fmt::dateTime(v), QString::fromLatin1(c.dateTime));
            EXPECT_EQ(Fmt::time(v), QString::fromLatin1(c.time_));
        }
    }
    EXPECT_EQ(Fmt::date(QDate(2025, 1, 5)), QStringLiteral("2025-01-05"));
}

TEST(FmtDates, DayStartsAcrossDaylightSavingShowNoTime)
{
    for (const QDate day : { QDate(2025, 3, 9), QDate(2025, 11, 2), QDate(2025, 3, 10) }) {
        const QDateTime start = day.startOfDay();
        EXPECT_EQ(Fmt::time(start), QString());
        EXPECT_EQ(Fmt::date(start), day.toString(u"yyyy-MM-dd"));
        EXPECT_EQ(Fmt::time(day.endOfDay()), QStringLiteral("23:59"));
    }
}

TEST(FmtDates, OtherZonesAreShownInLocalTime)
{
    // 06:07 UTC is 09:07 at +3 in Riyadh and 01:07 at -5 in New York. TZ is only read here, so the
    // zone has to be set for the whole run.
    const QDateTime utc(QDate(2025, 1, 5), QTime(6, 7), Qt::UTC);
    const QByteArray zone = qgetenv("TZ");
    if (zone == "Asia/Riyadh") {
        EXPECT_EQ(Fmt::dateTime(utc), QStringLiteral("2025-01-05 09:07"));
    } else if (zone == "America/New_York") {
        EXPECT_EQ(Fmt::dateTime(utc), QStringLiteral("2025-01-05 01:07"));
        // The clocks jump forward at 07:00 UTC that day.
        const QDateTime dst(QDate(2025, 3, 9), QTime(6, 30), Qt::UTC);
        // Before the jump the offset is still -5, so 06:30 gives 01:30; after it the offset is -4,
        // so 07:30 gives 03:30.
        EXPECT_EQ(Fmt::dateTime(dst), QStringLiteral("2025-03-09 01:30"));
        const QDateTime after(QDate(2025, 3, 9), QTime(7, 30), Qt::UTC);
        EXPECT_EQ(Fmt::dateTime(after), QStringLiteral("2025-03-09 03:30"));
    } else {
        GTEST_SKIP() << "expectations are written for Asia/Riyadh and America/New_York";
    }
}

TEST(FmtDates, InvalidValuesGiveEmptyText)
{
    // A null QString equals an empty one, so these lines ask for no text, not for a null string.
    EXPECT_EQ(Fmt::date(QDateTime()), QString());
    EXPECT_EQ(Fmt::dateTime(QDateTime()), QString());
    EXPECT_EQ(Fmt::time(QDateTime()), QString());
}

} // namespace
} // namespace tavlo
