/*
 * Opens the line editor on a line, types and clicks in it as a user would, and checks what reaches
 * state->lines. Edits stay in the dialog until OK; Cancel and reject drop them, and the delete
 * button removes the line. Settings, document type, stock and definitions are set before
 * openEditor, since they decide which fields the dialog has. After it is closed, finishEditing()
 * comes before the state is read, and tests that open several editors clear host.dialogs in
 * between.
 */
#include "line_view_fixture.h"

#include "tavlo/core/format.h"
#include "tavlo/ui/controls/discount_mode_toggle.h"
#include "tavlo/ui/controls/num_pad.h"
#include "tavlo/ui/controls/x_answer_fields.h"
#include "tavlo/ui/invoice/stock_row.h"

#include <QLabel>
#include <QPushButton>

namespace tavlo::test {
namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class LineEditorTest : public LineViewTest { };

TEST_F(LineEditorTest, AUnitSwitchRepricesByDocumentTypeAndKeepsTheQuantity)
{
    struct Case {
        int type;
        QString boxPrice;
    };
    // The box's own sale price on the sale side, the cost times the factor on the purchase side.
    for (const Case& c : { Case { 22, QStringLiteral("55") }, Case { 20, QStringLiteral("27") } }) {
        SCOPED_TRACE(c.type);
        resetLines();
        open(c.type);
        const db::ItemView item = packed(1);
        const InvoiceLine& line = addLine(item, 2, 10);
        LineEditor* editor = openEditor(line);
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor->unitBox(), nullptr);
        EXPECT_EQ(editor->unitBox()->itemText(1), QStringLiteral("كرتونة  ×6"));
        // A price is typed first, so the test can tell a repriced field from one that was merely
        // left alone.
        retype(editor->priceField(), QStringLiteral("9"));
        editor->unitBox()->setFocus();
        // Moves from the first unit to the second, the box of 6. The 2 in the quantity field is
        // kept as a number, so it now means 2 boxes, or 12 pieces. On the purchase side 27 is a
        // cost of 4.50 a piece times 6.
        QTest::keyClick(editor->unitBox(), Qt::Key_Down);
        EXPECT_EQ(editor->priceField()->text(), c.boxPrice) << "a typed price gives way to the unit's";
        EXPECT_EQ(editor->qtyField()->text(), QStringLiteral("2"));
        QTest::mouseClick(editor->okButton(), Qt::LeftButton);
        finishEditing();
        ASSERT_EQ(state->lines.size(), 1u);
        // Read again from state after OK, so these checks see the stored line: unit number,
        // factor, name and price must have moved to the box together.
        const InvoiceLine& edited = state->lines[0];
        EXPECT_EQ(edited.unitNo, 2);
        EXPECT_EQ(edited.cu, 6.0);
        EXPECT_EQ(edited.uid, 2);
        EXPECT_EQ(edited.unitName, QStringLiteral("كرتونة"));
        EXPECT_EQ(edited.qty, 2.0);
        EXPECT_EQ(edited.price, *Fmt::parse(c.boxPrice));
        EXPECT_GE(changes, 1);
        host.dialogs.clear();
    }
}

TEST_F(LineEditorTest, TheDiscountLimitKeepsOkDisabledAndShowsItsError)
{
    struct Case {
        bool percent;
        QString text;
        bool accepted;
    };
    // A line of 1 x 10.00: the base is 10.00.
    const Case cases[] = {
        { true, QStringLiteral("100"), true },
        { true, QStringLiteral("100.01"), false },
        { false, QStringLiteral("10.004"), true },
        { false, QStringLiteral("10.006"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        resetLines();
        open(22);
        // Set before the editor opens, because the toggle starts in the mode that the settings
        // give for this document type.
        settings->setDiscountPercent(22, c.percent);
        const InvoiceLine& line = addLine(packed(1), 1, 10);
        LineEditor* editor = openEditor(line);
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor->disField(), nullptr);
        EXPECT_EQ(editor->modeToggle()->isPct(), c.percent);
        EXPECT_DOUBLE_EQ(editor->base(), 10.0);
        retype(editor->disField(), c.text);
        EXPECT_EQ(editor->disOk(), c.accepted);
        EXPECT_EQ(editor->okButton()->isEnabled(), c.accepted);
        const QString error = c.percent ? QStringLiteral("A percentage cannot be over 100")
                                        : QStringLiteral("The discount is more than the amount");
        EXPECT_EQ(editor->disField()->errorLine(), c.accepted ? QString() : error);
        if (!c.accepted) {
            // Enter does not get past the limit either.
            QTest::keyClick(editor->disField()->input(), Qt::Key_Return);
            EXPECT_TRUE(editor->isVisible());
            editor->reject();
            finishEditing();
            EXPECT_EQ(state->lines[0].disAmt, 0.0);
            EXPECT_FALSE(state->lines[0].disPct);
        } else {
            QTest::mouseClick(editor->okButton(), Qt::LeftButton);
            finishEditing();
            // A line holds its discount in one form. A percentage leaves disAmt at 0, and an
            // amount leaves disPct empty and is stored as typed, 10.004 and not 10.00.
            if (c.percent) {
                EXPECT_EQ(state->lines[0].disPct, 100.0);
                EXPECT_EQ(state->lines[0].disAmt, 0.0);
            } else {
                EXPECT_FALSE(state->lines[0].disPct);
                EXPECT_DOUBLE_EQ(state->lines[0].disAmt, 10.004);
            }
        }
        host.dialogs.clear();
    }
}

TEST_F(LineEditorTest, SwitchingTheModeKeepsTheSameDiscountAndShowsItsAmount)
{
    open(22);
    const InvoiceLine& line = addLine(packed(1), 2, 10);
    LineEditor* editor = openEditor(line);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->modeToggle()->isPct());
    EXPECT_FALSE(editor->percentAmount()->isVisibleTo(editor));
    retype(editor->disField(), QStringLiteral("5"));
    // The switch converts the typed value instead of reading it anew: 5 of 20.00 becomes 25%. The
    // label then works the other way, 25% of 20.00 being 5.00. Left unconverted, the 5 would have
    // become 5%, a discount of 1.00.
    QTest::mouseClick(editor->modeToggle()->percentSegment(), Qt::LeftButton);
    EXPECT_TRUE(editor->modeToggle()->isPct());
    EXPECT_EQ(editor->disField()->text(), QStringLiteral("25")) << "5 of a base of 20.00";
    EXPECT_TRUE(editor->percentAmount()->isVisibleTo(editor));
    EXPECT_EQ(editor->percentAmount()->text(), QStringLiteral("Discount: 5.00 ل.س"));
    // Over the limit the amount under the row goes.
    retype(editor->disField(), QStringLiteral("101"));
    EXPECT_FALSE(editor->percentAmount()->isVisibleTo(editor));
    // Brings the value back under the limit so that OK can be clicked; 10% of 20.00 is 2.00, which
    // leaves 18.00.
    retype(editor->disField(), QStringLiteral("10"));
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    finishEditing();
    EXPECT_EQ(state->lines[0].disPct, 10.0);
    EXPECT_EQ(state->lines[0].disAmt, 0.0);
    EXPECT_DOUBLE_EQ(state->lines[0].afterDis(), 18.0);
}

TEST_F(LineEditorTest, WithoutLineDiscountsThereIsNoRowAndOkClearsTheDiscount)
{
    open(22);
    settings->setLineDiscount(22, false);
    InvoiceLine& line = addLine(packed(1), 1, 10);
    // The line already carries a discount when the editor opens. With line discounts off there is
    // no field to show it, and confirming the dialog drops it, even if the user changed nothing
    // else.
    line.disAmt = 3;
    LineEditor* editor = openEditor(line);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->disField(), nullptr);
    EXPECT_EQ(editor->modeToggle(), nullptr);
    EXPECT_TRUE(editor->okButton()->isEnabled());
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    finishEditing();
    EXPECT_EQ(state->lines[0].disAmt, 0.0);
    EXPECT_FALSE(state->lines[0].disPct);
}

TEST_F(LineEditorTest, AnswersReachTheLineOnlyThroughOkAndARequiredOneDoesNotBlockIt)
{
    open(22);
    const db::ItemView item = packed(1, true);
    db::XCenterDef size;
    size.attribute.id = 7;
    size.attribute.aNa = QStringLiteral("المقاس");
    size.attribute.type = 1;
    size.attribute.required = 1;
    size.choices = { db::XCenterChoice {}, db::XCenterChoice {} };
    size.choices[0].id = 70;
    size.choices[0].aNa = QStringLiteral("صغير");
    size.choices[1].id = 71;
    size.choices[1].aNa = QStringLiteral("كبير");
    // The definitions are cached under 1, the number packed() was given, before the editor is
    // opened and builds its answer fields from them.
    state->xdefCache[1] = { size };
    const InvoiceLine& line = addLine(item, 1, 10);

    LineEditor* editor = openEditor(line);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->answerFields(), nullptr);
    EXPECT_EQ(editor->unitBox(), nullptr) << "one unit: no unit choice";
    auto* caption = editor->answerFields()->findChild<QLabel*>(QStringLiteral("xAnswerLabel"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("المقاس *"));
    // Unanswered, OK stays open to the user: the save checks the required answers.
    EXPECT_TRUE(editor->okButton()->isEnabled());
    // The object name ends in the attribute's id, 7.
    auto* combo = editor->answerFields()->findChild<QComboBox*>(QStringLiteral("xAnswer.7"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), -1);
    combo->setFocus();
    // From index -1 the first Down selects the first choice and the second Down the choice with id
    // 71.
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_TRUE(state->lines[0].answers.empty()) << "nothing reaches the line before OK";
    editor->reject();
    finishEditing();
    EXPECT_TRUE(state->lines[0].answers.empty());

    host.dialogs.clear();
    editor = openEditor(state->lines[0]);
    ASSERT_NE(editor, nullptr);
    // Looked up again because the earlier combo belonged to the rejected editor.
    combo = editor->answerFields()->findChild<QComboBox*>(QStringLiteral("xAnswer.7"));
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    finishEditing();
    ASSERT_EQ(state->lines[0].answers.size(), 1u);
    // The stored answer takes its id and type from the attribute, 7 and 1, and its text and last
    // number from the choice, whose id is 71.
    EXPECT_EQ(state->lines[0].answers[0], (db::XAnswer { 7, 1, QStringLiteral("كبير"), 71 }));
    EXPECT_EQ(state->lines[0].answersText(), QStringLiteral("كبير"));
}

TEST_F(LineEditorTest, TheStockHintFollowsTheTypedQuantityInTheChosenUnit)
{
    open(22);
    db::ItemView item = packed(1);
    item.stock = 10;
    // The last argument puts the line in unit 2, so its quantity counts boxes.
    const InvoiceLine& line = addLine(item, 1, 55, 2);
    LineEditor* editor = openEditor(line);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->stockHint(), nullptr);
    struct Case {
        QString qty;
        bool isShort;
    };
    // Boxes of 6 against a stock of 10 pieces; an empty text counts as 0.
    for (const Case& c : { Case { QStringLiteral("2"), true }, Case { QStringLiteral("1"), false },
             Case { QString(), false } }) {
        SCOPED_TRACE(c.qty.toStdString());
        // 2 boxes are 12 pieces, over the stock of 10; 1 box is 6 and fits. The line already holds
        // 1 box, so the typed quantity has to replace the line's own share: added to it, 6 + 6 =
        // 12 would wrongly count as short.
        retype(editor->qtyField(), c.qty);
        EXPECT_EQ(editor->stockHint()->isShort(), c.isShort);
        EXPECT_EQ(
            editor->stockHint()->findChild<QWidget*>(QStringLiteral("stockShortIcon"))->isVisibleTo(editor),
            c.isShort);
    }
    EXPECT_EQ(editor->stockHint()->text(), QStringLiteral("In stock: \u206610\u2069 قطعة"))
        << "a line in boxes shows the stock with the base unit's name";
    editor->reject();
    finishEditing();

    // A sale return never runs short; a stored invoice shows no hint.
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        resetLines();
        host.dialogs.clear();
        open(variant == 0 ? 23 : 22);
        if (variant == 1)
            state->head = db::InvoiceHead(QStringLiteral("g"), QDateTime::currentDateTime(), 1, state->iType);
        db::ItemView again = packed(1);
        again.stock = 10;
        // 5 boxes are 30 pieces, three times the stock, so the quantity alone would be short; what
        // keeps the warning away is the document type or the stored head.
        LineEditor* other = openEditor(addLine(again, 5, 55, 2));
        ASSERT_NE(other, nullptr);
        if (variant == 0) {
            ASSERT_NE(other->stockHint(), nullptr);
            EXPECT_FALSE(other->stockHint()->isShort());
        } else {
            EXPECT_EQ(other->stockHint(), nullptr);
        }
        other->reject();
        finishEditing();
    }
}

TEST_F(LineEditorTest, AWeightIsRoundedToTheItemsDecimalsAndUntypeableTextsLeaveTheLine)
{
    open(22);
    db::ItemView cheese = packed(1, true);
    cheese.mat.scaleItem = 1;
    cheese.mat.scaleDigits = 3;
    const InvoiceLine& line = addLine(cheese, 0.5, 10);
    LineEditor* editor = openEditor(line);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("numLabel"))->text(), QStringLiteral("Weight"));
    // With scaleDigits at 3 the weight is stored as 1.235.
    retype(editor->qtyField(), QStringLiteral("1.23456"));
    // The misplaced commas make this text unreadable as a number. OK still closes the editor and
    // stores the weight; the price alone keeps its old value of 10.
    retype(editor->priceField(), QStringLiteral("1,2,3"));
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    finishEditing();
    EXPECT_DOUBLE_EQ(state->lines[0].qty, 1.235);
    EXPECT_EQ(state->lines[0].price, 10.0) << "a price that does not parse leaves the line's";
}

TEST_F(LineEditorTest, DeleteRemovesTheLineCancelChangesNothing)
{
    open(22);
    const db::ItemView item = packed(1);
    addLine(item, 3, 10);
    addLine(item, 4, 10);
    // Remembered by key, because this line moves to index 0 once the first is deleted.
    const quint64 second = state->lines[1].key;
    LineEditor* editor = openEditor(state->lines[0]);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("علبة"));
    // A window that was not activated cannot hold the keyboard focus, as can happen on a test
    // platform, so focus is demanded just when the editor is the active window.
    EXPECT_TRUE(editor->qtyField()->input()->hasFocus() || !editor->isActiveWindow());
    retype(editor->qtyField(), QStringLiteral("9"));
    // The 9 typed above must be lost here, leaving the quantity at 3.
    QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
    finishEditing();
    ASSERT_EQ(state->lines.size(), 2u);
    EXPECT_EQ(state->lines[0].qty, 3.0);

    host.dialogs.clear();
    editor = openEditor(state->lines[0]);
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->deleteButton(), Qt::LeftButton);
    finishEditing();
    ASSERT_EQ(state->lines.size(), 1u);
    EXPECT_EQ(state->lines[0].key, second);
}

TEST_F(LineEditorTest, TheKeypadComesInTileModeOnTheSaleSideOnlyAndArabicTextsShow)
{
    struct Case {
        int type;
        bool keypad;
    };
    settings->setLocale(QStringLiteral("ar"));
    for (const Case& c : { Case { 22, true }, Case { 23, true }, Case { 20, false }, Case { 21, false } }) {
        SCOPED_TRACE(c.type);
        resetLines();
        host.dialogs.clear();
        open(c.type);
        // Set before the editor is opened, which is when the keypad is made or left out. The width
        // is the same in each round, so the document type alone decides between the two.
        state->windowWidth = 1200;
        LineEditor* editor = openEditor(addLine(packed(1), 1, 10));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->keypad() != nullptr, c.keypad);
        EXPECT_EQ(editor->okButton()->text(), QStringLiteral("موافق"));
        EXPECT_EQ(editor->deleteButton()->text(), QStringLiteral("حذف"));
        EXPECT_EQ(editor->cancelButton()->text(), QStringLiteral("إلغاء"));
        if (c.keypad) {
            // The keypad types into the quantity first.
            editor->keypad()->press(QStringLiteral("4"));
            // The line starts with a quantity of 1, so the first key replaces the old text;
            // appending would give 14.
            EXPECT_EQ(editor->qtyField()->text(), QStringLiteral("4"));
        }
        // 50 is over the limit in each round: the base is 10.00 without the keypad, and 4 x 10.00
        // = 40.00 after the key press. A smaller number such as 20 would pass on the sale side and
        // show no error.
        retype(editor->disField(), QStringLiteral("50"));
        EXPECT_EQ(editor->disField()->errorLine(), QStringLiteral("الخصم أكبر من المبلغ"));
        editor->reject();
        finishEditing();
    }
}

} // namespace
} // namespace tavlo::test
