/*
 * Drives an exchange rate field with real key presses and mouse clicks, and compares what it shows
 * with the rates it reports. A rate is held as main units for one foreign unit, but a rate below 1
 * is shown inverted, so text and rate can differ. RateFixture builds the field and collects each
 * reported rate through the change callback. Showing and flipping must leave that list empty,
 * while typing a number above 0 must add to it.
 */
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/currency/foreign_tag.h"
#include "tavlo/ui/currency/rate_field.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace tavlo {
namespace {

// The main currency's symbol, with the foreign one below: the direct label reads 1 $ = ? ل.س, and
// the inverse label swaps the two.
const QString lira = QStringLiteral("ل.س");
const QString dollar = QStringLiteral("$");

// A rate field as a screen holds it, with the rates it reported.
struct RateFixture {
    // A null `l` selects the fixture's own English texts. The callback captures `this`, so a
    // fixture must stay where it was built.
    explicit RateFixture(double rate, bool enabled = true, const L* l = nullptr)
    {
        RateFieldOptions options;
        options.rate = rate;
        options.sym = dollar;
        options.mainSym = lira;
        options.enabled = enabled;
        options.tinted = true;
        options.onChanged = [this](double r) { reported.push_back(r); };
        field = std::make_unique<RateField>(l ? l : &en, options);
        field->show();
    }
    QLineEdit* input() const { return field->field()->input(); }
    QString label() const { return field->findChild<QLabel*>(QStringLiteral("numLabel"))->text(); }
    QToolButton* flipButton() const { return field->findChild<QToolButton*>(QStringLiteral("rate.flip")); }
    // Keys go in one at a time, so a half-typed number may be reported too; tests therefore look
    // at the last report.
    void retype(const QString& text)
    {
        input()->selectAll();
        QTest::keyClick(input(), Qt::Key_Backspace);
        QTest::keyClicks(input(), text);
    }

    // Members are destroyed in reverse order, so the field goes first, while the texts it was
    // given and the list its callback fills still exist.
    LEn en;
    std::vector<double> reported;
    std::unique_ptr<RateField> field;
};

TEST(RateFieldTest, ShowsTheRateTheWayRoundThatGivesOneOrMore)
{
    struct Case {
        double rate;
        const char* text;
        bool inverse;
        QString label;
    };
    // 0.0004 is below 1, so it appears as 1 / 0.0004 = 2,500 and inverted; exactly 1 stays direct.
    // Zero and negative rates give an empty text in the direct direction.
    const Case cases[] = {
        { 0.0004, "2,500", true, QStringLiteral("Rate  (1 ل.س = ? $)") },
        { 15000, "15,000", false, QStringLiteral("Rate  (1 $ = ? ل.س)") },
        { 1, "1", false, QStringLiteral("Rate  (1 $ = ? ل.س)") },
        { 0.5, "2", true, QStringLiteral("Rate  (1 ل.س = ? $)") },
        { 0, "", false, QStringLiteral("Rate  (1 $ = ? ل.س)") },
        { -2, "", false, QStringLiteral("Rate  (1 $ = ? ل.س)") },
    };
    for (const Case& c : cases) {
        RateFixture f(c.rate);
        EXPECT_EQ(f.field->text(), QString::fromUtf8(c.text)) << c.rate;
        EXPECT_EQ(f.field->inverse(), c.inverse) << c.rate;
        EXPECT_EQ(f.label(), c.label) << c.rate;
        EXPECT_TRUE(f.reported.empty()) << "showing reports nothing";
    }
    const LAr ar;
    RateFixture arabic(15000, true, &ar);
    EXPECT_EQ(arabic.label(), QStringLiteral("عامل التحويل  (1 $ = ? ل.س)"));
    EXPECT_EQ(arabic.flipButton()->toolTip(), QStringLiteral("اعكس الاتجاه"));
}

TEST(RateFieldTest, FlipShowsTheSameRateTheOtherWayRound)
{
    RateFixture f(0.0004);
    ASSERT_NE(f.flipButton(), nullptr);
    EXPECT_EQ(f.flipButton()->toolTip(), QStringLiteral("Flip direction"));
    QTest::mouseClick(f.flipButton(), Qt::LeftButton);
    EXPECT_FALSE(f.field->inverse());
    EXPECT_EQ(f.field->text(), QStringLiteral("0.0004"));
    EXPECT_EQ(f.label(), QStringLiteral("Rate  (1 $ = ? ل.س)"));
    // The second flip returns to the starting direction, and the rate must come through both
    // unchanged.
    QTest::mouseClick(f.flipButton(), Qt::LeftButton);
    EXPECT_EQ(f.field->text(), QStringLiteral("2,500"));
    EXPECT_TRUE(f.reported.empty()) << "a flip changes no rate";
    EXPECT_DOUBLE_EQ(f.field->rate(), 0.0004);
}

TEST(RateFieldTest, TypingReportsMainUnitsPerUnitInEitherDirection)
{
    RateFixture f(0.0004);
    f.retype(QStringLiteral("2,000"));
    ASSERT_FALSE(f.reported.empty());
    // The field is inverted here, so the typed 2,000 is reported as 1 / 2,000 = 0.0005.
    EXPECT_DOUBLE_EQ(f.reported.back(), 0.0005) << "1 ل.س = 2,000 $";
    EXPECT_EQ(f.field->text(), QStringLiteral("2,000")) << "the text stays as typed";

    QTest::mouseClick(f.flipButton(), Qt::LeftButton);
    EXPECT_EQ(f.field->text(), QStringLiteral("0.0005"));
    // Cleared so that the checks below see only what is typed in the direct direction, where the
    // number is reported as it stands.
    f.reported.clear();
    f.retype(QStringLiteral("14500"));
    ASSERT_FALSE(f.reported.empty());
    EXPECT_DOUBLE_EQ(f.reported.back(), 14500);

    // Nothing that is not above 0 is reported; the text stays as typed.
    f.reported.clear();
    f.retype(QStringLiteral("0"));
    QTest::keyClicks(f.input(), QStringLiteral("."));
    EXPECT_TRUE(f.reported.empty());
    EXPECT_EQ(f.field->text(), QStringLiteral("0."));
    f.retype(QStringLiteral("-5"));
    EXPECT_EQ(f.field->text(), QStringLiteral("5")) << "no minus gets in";
    EXPECT_DOUBLE_EQ(f.reported.back(), 5);
}

TEST(RateFieldTest, ARebuildWithTheReportedRateLeavesTheTypedTextAlone)
{
    RateFixture f(15000);
    f.retype(QStringLiteral("14000"));
    // The field gets back the rate it has just reported. A reformat would show as "14,000", so the
    // missing comma proves the text was left alone.
    f.field->update(f.reported.back(), dollar, lira);
    EXPECT_EQ(f.field->text(), QStringLiteral("14000")) << "not reformatted under the cursor";

    // Another rate keeps the direction the user chose.
    QTest::mouseClick(f.flipButton(), Qt::LeftButton);
    ASSERT_TRUE(f.field->inverse());
    f.field->update(20000, dollar, lira);
    EXPECT_TRUE(f.field->inverse());
    // 1 / 20,000 is 0.00005, which the field shows rounded to four decimals.
    EXPECT_EQ(f.field->text(), QStringLiteral("0.0001"));

    // A changed symbol chooses the direction again.
    f.field->update(20000, QStringLiteral("€"), lira);
    EXPECT_FALSE(f.field->inverse());
    EXPECT_EQ(f.field->text(), QStringLiteral("20,000"));
    EXPECT_EQ(f.label(), QStringLiteral("Rate  (1 € = ? ل.س)"));
    EXPECT_EQ(f.field->findChild<QLabel*>(QStringLiteral("numLabel"))->text(), f.label());
}

TEST(RateFieldTest, ADisabledFieldHasNoFlipButtonAndTakesNoTyping)
{
    RateFixture f(15000, false);
    // The lookup by object name gives null when there is no such child, which is how a missing
    // button is told here.
    EXPECT_EQ(f.flipButton(), nullptr);
    QTest::keyClicks(f.input(), QStringLiteral("9"));
    EXPECT_EQ(f.field->text(), QStringLiteral("15,000"));
    EXPECT_TRUE(f.reported.empty());
}

TEST(RateFieldTest, ATintedFieldIsFilledWithTheForeignTint)
{
    RateFixture f(15000);
    EXPECT_EQ(f.input()->palette().color(QPalette::Base), Foreign::soft());
}

} // namespace
} // namespace tavlo
