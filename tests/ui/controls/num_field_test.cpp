/*
 * Checks number entry at two levels. The first cases hand raw strings straight to numberProblem
 * and compare the returned sentence, in English and in Arabic. The fixture then builds a live
 * NumField, feeds it key events or pasted text, and collects what onChanged reports in one list.
 * Tests read that list next to the field's text and error line, because one edit affects all
 * three.
 */
#include "fake_ui_host.h"

#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/ui/controls/num_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

using namespace tavlo;
using tavlo::test::FakeUiHost;

namespace {

// An empty english means the text must be accepted without a sentence; blank text counts as
// accepted too.
struct ProblemCase {
    const char* text;
    std::optional<const char*> english;
};

class NumberProblemTest : public ::testing::TestWithParam<ProblemCase> { };

TEST_P(NumberProblemTest, GivesTheErrorLineOfATypedText)
{
    const LEn en;
    const ProblemCase c = GetParam();
    const std::optional<QString> problem = numberProblem(&en, QString::fromUtf8(c.text));
    if (c.english)
        EXPECT_EQ(problem.value_or("<none>"), QString::fromUtf8(*c.english));
    else
        EXPECT_FALSE(problem.has_value()) << problem->toStdString();
}

// A comma before three digits passes as grouping (1,500), but before one digit it is taken for a
// decimal point and the sentence suggests 1.5. The upper limit is inclusive: 1000000000000 passes
// and 0.01 more fails. It bounds only the positive side here, as -2000000000000 passes.
INSTANTIATE_TEST_SUITE_P(Texts, NumberProblemTest,
    ::testing::Values(ProblemCase { "", std::nullopt }, ProblemCase { "   ", std::nullopt },
        ProblemCase { "١٢٫٥", std::nullopt }, ProblemCase { "۱۲", std::nullopt },
        ProblemCase { "1,500", std::nullopt }, ProblemCase { "1,5", "Use a point for decimals: 1.5" },
        ProblemCase { "1٬5", "Use a point for decimals: 1.5" }, ProblemCase { ".", "Invalid number" },
        ProblemCase { "1.2.3", "Invalid number" }, ProblemCase { "1-2", "Invalid number" },
        ProblemCase { "1000000000000", std::nullopt },
        ProblemCase { "1000000000000.01", "Larger than allowed (1,000,000,000,000)" },
        ProblemCase { "-2000000000000", std::nullopt }));

TEST(NumberProblem, SpeaksArabicUnderTheArabicCatalogue)
{
    const LAr ar;
    EXPECT_EQ(numberProblem(&ar, "1,5").value_or(""), QString::fromUtf8("استعمل النقطة للكسور: 1.5"));
    EXPECT_EQ(numberProblem(&ar, ".").value_or(""), QString::fromUtf8("رقم غير صحيح"));
    // Exponent notation is refused as a malformed number, so 2e12 does not reach the size check
    // that the same amount written out meets on the next line.
    EXPECT_EQ(numberProblem(&ar, "2e12").value_or(""), QString::fromUtf8("رقم غير صحيح"));
    EXPECT_EQ(numberProblem(&ar, "2000000000000").value_or(""),
        QString::fromUtf8("أكبر من الحد المسموح (1,000,000,000,000)"));
}

class NumFieldTest : public ::testing::Test {
protected:
    NumField* make(NumFieldOptions options = NumFieldOptions())
    {
        // A test that brings its own onChanged keeps it, and then the changes list stays empty.
        if (!options.onChanged)
            options.onChanged = [this](std::optional<double> v) { changes.append(v); };
        field = std::make_unique<NumField>(&en, "Qty", std::move(options));
        field->show();
        return field.get();
    }

    // The field is given a pointer to this catalogue. Members are destroyed in reverse order, so
    // declaring it first keeps it alive until the field is gone.
    LEn en;
    std::unique_ptr<NumField> field;
    QList<std::optional<double>> changes;
};

TEST_F(NumFieldTest, ArabicDigitsReadAsANumberAndEveryEditReportsIt)
{
    make();
    FakeUiHost::type(field->input(), QString::fromUtf8("١٢٫٥"));
    EXPECT_EQ(field->text(), QString::fromUtf8("١٢٫٥")) << "the text is never reformatted";
    EXPECT_EQ(field->errorLine(), "");
    // Four typed characters give four reports: 1, 12, 12 again for the text ending in a point,
    // then 12.5.
    ASSERT_EQ(changes.size(), 4);
    EXPECT_EQ(changes.last(), 12.5);
    EXPECT_EQ(changes[0], 1.0);
    EXPECT_EQ(changes[2], 12.0) << "a trailing point still reads";
}

TEST_F(NumFieldTest, DropsEveryCharacterOutsideTheAllowedSet)
{
    make();
    // The plus, the letters, the space and the minus fall away and leave 12.5; the minus goes
    // because the default options do not allow negatives.
    QTest::keyClicks(field->input(), "+1a2-b.5 x");
    EXPECT_EQ(field->text(), "12.5");
    EXPECT_EQ(changes.last(), 12.5);
}

TEST_F(NumFieldTest, TakesTheMinusOnlyWhenNegativesAreAllowed)
{
    NumFieldOptions options;
    options.allowNegative = true;
    make(options);
    QTest::keyClicks(field->input(), "-2000000000000");
    EXPECT_EQ(field->text(), "-2000000000000");
    EXPECT_EQ(field->errorLine(), "");
    EXPECT_EQ(changes.last(), -2e12);
}

TEST_F(NumFieldTest, PastedTextKeepsOnlyItsAllowedCharacters)
{
    make();
    // Letters and spaces are filtered out but the comma stays in the text, and value() reads it as
    // grouping: 1500.75.
    QApplication::clipboard()->setText(QString::fromUtf8("SAR 1,500.75 only"));
    field->input()->setFocus();
    field->input()->paste();
    EXPECT_EQ(field->text(), "1,500.75");
    EXPECT_EQ(field->value(), 1500.75);
}

TEST_F(NumFieldTest, ShowsItsProblemOnceEditedAndTheCallersErrorOtherwise)
{
    NumFieldOptions options;
    options.errorText = QStringLiteral("Over the limit");
    make(options);
    EXPECT_EQ(field->errorLine(), "Over the limit");

    // Once the text has a problem of its own, that sentence takes the place of the caller's error,
    // and the value is reported as none.
    QTest::keyClicks(field->input(), "1,5");
    EXPECT_EQ(field->errorLine(), "Use a point for decimals: 1.5");
    EXPECT_EQ(changes.last(), std::nullopt);

    QTest::keyClick(field->input(), Qt::Key_Backspace);
    QTest::keyClick(field->input(), Qt::Key_Backspace);
    QTest::keyClick(field->input(), Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(changes.last(), std::nullopt) << "an empty field reports none";
    EXPECT_EQ(field->errorLine(), "Over the limit") << "an empty field is no problem of its own";
}

TEST_F(NumFieldTest, ShowsNoErrorBeforeTheUserTouchedIt)
{
    make();
    EXPECT_EQ(field->errorLine(), "");
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(NumFieldTest, RunsLeftToRightInsideArabicScreens)
{
    QWidget screen;
    // A child widget inherits its parent's direction unless it sets one, so the right-to-left
    // parent is what gives this check its meaning.
    screen.setLayoutDirection(Qt::RightToLeft);
    auto* f = new NumField(&en, "Qty", NumFieldOptions(), &screen);
    EXPECT_EQ(f->input()->layoutDirection(), Qt::LeftToRight);
}

TEST_F(NumFieldTest, DisabledFieldTakesNoTyping)
{
    NumFieldOptions options;
    options.enabled = false;
    make(options);
    QTest::keyClicks(field->input(), "12");
    EXPECT_EQ(field->text(), "");
}

} // namespace
