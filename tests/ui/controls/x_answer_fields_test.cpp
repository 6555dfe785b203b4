/*
 * Drives the widget that builds one input per attribute definition and writes what is entered
 * straight into the caller's answer vector. The fixture owns the definitions, the vector and a
 * call counter, and the tests hand them to the widget at construction, so answers given earlier
 * must be in the vector before the widget is built. Inputs are found by the object name "xAnswer."
 * plus the attribute id.
 */
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/controls/x_answer_fields.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace tavlo::test {
namespace {

// The order of the choices given here is also their index in the combo box, and xId ties them back
// to the attribute.
db::XCenterDef attributeDef(qint64 id, const QString& name, qint64 type, bool required,
    std::vector<std::pair<qint64, QString>> choices = {})
{
    db::XCenterDef def;
    def.attribute.id = id;
    def.attribute.aNa = name;
    def.attribute.type = type;
    def.attribute.required = required ? 1 : 0;
    for (const auto& [choiceId, choiceName] : choices) {
        db::XCenterChoice choice;
        choice.id = choiceId;
        choice.xId = id;
        choice.aNa = choiceName;
        def.choices.push_back(choice);
    }
    return def;
}

class XAnswerFieldsTest : public ::testing::Test {
protected:
    std::vector<db::XCenterDef> defs {
        attributeDef(1, QStringLiteral("اللون"), 1, true,
            { { 10, QStringLiteral("أحمر") }, { 11, QStringLiteral("أزرق") } }),
        attributeDef(2, QStringLiteral("الوزن"), 4, false),
        attributeDef(3, QStringLiteral("ملاحظة"), 3, false),
    };
    std::vector<db::XAnswer> answers;
    int calls = 0;
};

TEST_F(XAnswerFieldsTest, FieldsAreLabelledInOrderAndMarkTheRequiredOnes)
{
    XAnswerFields fields(nullptr, defs, answers, [this] { ++calls; });
    QStringList labels;
    for (QLabel* label : fields.findChildren<QLabel*>(QStringLiteral("xAnswerLabel")))
        labels << label->text();
    EXPECT_EQ(labels,
        (QStringList { QStringLiteral("اللون *"), QStringLiteral("الوزن"), QStringLiteral("ملاحظة") }));
    EXPECT_NE(fields.findChild<QComboBox*>(QStringLiteral("xAnswer.1")), nullptr);
    auto* number = fields.findChild<QLineEdit*>(QStringLiteral("xAnswer.2"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->placeholderText(), QStringLiteral("الإجابة"));
    EXPECT_TRUE(number->inputMethodHints() & Qt::ImhFormattedNumbersOnly);
    EXPECT_TRUE(answers.empty()) << "untouched fields leave the map";
    EXPECT_EQ(calls, 0);
}

TEST_F(XAnswerFieldsTest, AChoiceAndATypedAnswerAreStoredInPlace)
{
    answers = { db::XAnswer { 3, 3, QStringLiteral("قديم"), 0 } };
    XAnswerFields fields(nullptr, defs, answers, [this] { ++calls; });
    auto* combo = fields.findChild<QComboBox*>(QStringLiteral("xAnswer.1"));
    combo->setFocus();
    // With no answer stored the combo box starts unselected, so the first Down picks row 10 and
    // the second row 11. The later pick replaces the earlier one in the same entry.
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    auto* number = fields.findChild<QLineEdit*>(QStringLiteral("xAnswer.2"));
    QTest::keyClicks(number, QStringLiteral(" 12.5 "));
    auto* note = fields.findChild<QLineEdit*>(QStringLiteral("xAnswer.3"));
    EXPECT_EQ(note->text(), QStringLiteral("قديم"));
    note->selectAll();
    QTest::keyClicks(note, QStringLiteral("abc"));
    // The typed note replaces the one given and keeps its place; letters stay as typed.
    ASSERT_EQ(answers.size(), 3u);
    // Answers keep the order in which they were first given: attribute 3 was there before, then
    // came 1 and 2. The spaces typed round 12.5 are trimmed.
    EXPECT_EQ(answers[0], (db::XAnswer { 3, 3, QStringLiteral("abc"), 0 }));
    EXPECT_EQ(answers[1], (db::XAnswer { 1, 1, QStringLiteral("أزرق"), 11 }));
    EXPECT_EQ(answers[2], (db::XAnswer { 2, 4, QStringLiteral("12.5"), 0 }));
    EXPECT_GE(calls, 3);
}

TEST_F(XAnswerFieldsTest, AStoredChoiceShowsOnlyWhenItHasARow)
{
    // The stored text names an existing choice in all three rounds, so an index of -1 for rows 0
    // and 99 shows that the match goes by row and not by text.
    for (const qint64 row : { qint64(11), qint64(0), qint64(99) }) {
        SCOPED_TRACE(row);
        answers = { db::XAnswer { 1, 3, QStringLiteral("أزرق"), row } };
        XAnswerFields fields(nullptr, defs, answers, {});
        auto* combo = fields.findChild<QComboBox*>(QStringLiteral("xAnswer.1"));
        EXPECT_EQ(combo->currentIndex(), row == 11 ? 1 : -1);
        EXPECT_EQ(answers[0].row, row) << "showing changes nothing";
    }
}

} // namespace
} // namespace tavlo::test
