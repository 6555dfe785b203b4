/*
 * Checks that an on-screen keypad edits the right line edit in the right way. The fixture puts two
 * fields and a pad in one active window, and tests move the focus, press keys and read the texts
 * back. The pad's state matters between presses: a new focus picks the target field and makes the
 * next digit replace its text, after which keys append. The last tests cover the pad's effect on
 * its surroundings: no onChanged calls, and keyboard exclusions that end with the pad.
 */
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/controls/num_pad.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

using namespace tavlo;

namespace {

class FakeExclusions : public KeyboardExclusions {
public:
    // A set is enough here because tests only ask which inputs are excluded at a given moment.
    void exclude(QWidget* input) override { excluded.insert(input); }
    void include(QWidget* input) override { excluded.remove(input); }
    QSet<QWidget*> excluded;
};

class NumPadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* column = new QVBoxLayout(&screen);
        first = new QLineEdit(&screen);
        second = new QLineEdit(&screen);
        column->addWidget(first);
        column->addWidget(second);
        pad = new NumPad({ first, second }, &exclusions, &screen);
        column->addWidget(pad);
        screen.show();
        QApplication::setActiveWindow(&screen);
        // Qt gives a widget keyboard focus only inside an active window, so without this wait the
        // focus-driven tests could run with no target change.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    }

    void focus(QLineEdit* field)
    {
        field->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }

    void press(const QString& keys)
    {
        // Each character becomes one key press, with '<' standing for backspace, so "<3" is two
        // presses.
        for (QChar key : keys)
            pad->press(key == QLatin1Char('<') ? NumPad::backspaceKey : QString(key));
    }

    // The pad takes its fields out of this object when it is destroyed. Declared before the screen
    // that owns the pad, it is still alive at that moment.
    FakeExclusions exclusions;
    QWidget screen;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    NumPad* pad = nullptr;
};

struct KeyCase {
    const char* start;
    const char* keys; // "<" is backspace
    const char* expected;
};

class NumPadKeysTest : public NumPadTest, public ::testing::WithParamInterface<KeyCase> { };

TEST_P(NumPadKeysTest, TypesIntoTheFieldJustFocused)
{
    const KeyCase c = GetParam();
    second->setText(c.start);
    focus(second);
    press(c.keys);
    EXPECT_EQ(second->text(), QString::fromUtf8(c.expected));
    EXPECT_EQ(second->cursorPosition(), second->text().size());
    EXPECT_FALSE(second->hasSelectedText());
    EXPECT_EQ(first->text(), "");
}

// The first digit after a focus replaces the text ("12" then 3 gives "3"), while backspace edits
// what is there ("12" then < then 3 gives "13"). A point on replaced or empty text becomes "0.", a
// second point is ignored, so "7" then <.. ends as "0.", and backspace on empty text does nothing.
INSTANTIATE_TEST_SUITE_P(Keys, NumPadKeysTest,
    ::testing::Values(KeyCase { "12", "3", "3" }, KeyCase { "12", ".", "0." }, KeyCase { "12", "<", "1" },
        KeyCase { "12", "<3", "13" }, KeyCase { "12", "34", "34" }, KeyCase { "", "<", "" },
        KeyCase { "0.5", "<.", "0." }, KeyCase { "7", "<..", "0." }, KeyCase { "", "0.05", "0.05" },
        KeyCase { "1.5", "<<<<", "" }));

TEST_F(NumPadTest, PointOnATextWithAPointChangesNothing)
{
    second->setText("0.5");
    focus(second);
    // Backspace gives "0." and 5 restores "0.5". Starting with backspace also ends the replacing
    // state, so the point below meets a text it must keep, not one it would replace with "0.".
    press("<5");
    ASSERT_EQ(second->text(), "0.5");
    press(".");
    EXPECT_EQ(second->text(), "0.5");
}

TEST_F(NumPadTest, LongPressOnBackspaceEmptiesTheField)
{
    second->setText("0.5");
    focus(second);
    pad->longPressBackspace();
    EXPECT_EQ(second->text(), "");
    press("4");
    EXPECT_EQ(second->text(), "4") << "the long press cleared the replace flag";
}

TEST_F(NumPadTest, BeforeAnyFocusTypesIntoTheFirstFieldReplacingItsText)
{
    first->setText("99");
    second->setText("5");
    // The 1 replaces "99" and the 2 is appended, which shows that only the first key replaces.
    press("12");
    EXPECT_EQ(first->text(), "12");
    EXPECT_EQ(second->text(), "5");
}

TEST_F(NumPadTest, EachNewFocusMovesTheTargetAndReplacesAgain)
{
    focus(first);
    press("12");
    focus(second);
    press("3");
    focus(first);
    EXPECT_EQ(pad->currentField(), 0);
    // Returning to a field already typed into sets the flag again, so 4 gives "4" and not "124".
    EXPECT_TRUE(pad->replaceNext());
    press("4");
    EXPECT_EQ(first->text(), "4");
    EXPECT_EQ(second->text(), "3");
}

TEST_F(NumPadTest, KeysNeverTakeTheFocus)
{
    focus(second);
    // The lookup goes by object name, so the keys must keep their own text as their name.
    auto* seven = pad->findChild<QPushButton*>("7");
    ASSERT_NE(seven, nullptr);
    QTest::mouseClick(seven, Qt::LeftButton);
    EXPECT_EQ(second->text(), "7");
    EXPECT_TRUE(second->hasFocus());
}

TEST_F(NumPadTest, HasTheTwelveKeysLeftToRight)
{
    const QStringList names { "7", "8", "9", "4", "5", "6", "1", "2", "3", ".", "0", NumPad::backspaceKey };
    int lastX = -1, lastY = -1;
    for (int i = 0; i < names.size(); ++i) {
        auto* key = pad->findChild<QPushButton*>(names[i]);
        ASSERT_NE(key, nullptr) << names[i].toStdString();
        EXPECT_EQ(key->size(), QSize(72, 52));
        // Inside a row of three, x must grow; at the start of a row, y must exceed that of the
        // last key of the row above.
        if (i % 3 != 0)
            EXPECT_GT(key->x(), lastX) << names[i].toStdString();
        else
            EXPECT_GT(key->y(), lastY);
        lastX = key->x();
        lastY = key->y();
    }
}

TEST_F(NumPadTest, KeypadInputDoesNotCallTheFieldsOnChanged)
{
    LEn en;
    int calls = 0;
    NumFieldOptions options;
    options.onChanged = [&](std::optional<double>) { ++calls; };
    NumField field(&en, "Qty", options);
    // This local pad hides the fixture's one. Being declared after the field, it is destroyed
    // before the input it writes to.
    NumPad pad({ field.input() });
    pad.press("5");
    EXPECT_EQ(field.text(), "5");
    EXPECT_EQ(calls, 0);
}

TEST_F(NumPadTest, KeepsTheSystemKeyboardAwayFromItsFieldsWhileItLives)
{
    EXPECT_EQ(exclusions.excluded, (QSet<QWidget*> { first, second }));
    // Deleting the pad also removes it from its parent, so the screen will not delete it a second
    // time.
    delete pad;
    pad = nullptr;
    EXPECT_TRUE(exclusions.excluded.isEmpty());
    focus(second);
    EXPECT_EQ(second->text(), "") << "no listener is left behind";
}

} // namespace
