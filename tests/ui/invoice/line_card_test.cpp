/*
 * Drives line cards with synthetic mouse and touch input and checks what that does to the invoice
 * lines held in state. The card tests open a document of some type, add lines and then build a
 * card for one index; discounts, settings and a stored head are put in place first, because card()
 * hands over the line and the taken quantities as they are at that moment. Results are read back
 * from state->lines and the change count, from the card's texts, or from a picture of the card.
 */
#include "line_view_fixture.h"
#include "support/ink.h"

#include "tavlo/ui/controls/clamped_label.h"
#include "tavlo/ui/invoice/line_card.h"
#include "tavlo/ui/invoice/stock_row.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointingDevice>
#include <QTest>

#include <memory>

namespace tavlo::test {
namespace {

class LineCardTest : public LineViewTest {
protected:
    // The card of the line at `index`, laid out 400 wide on screen.
    LineCard* card(size_t index)
    {
        // Function arguments are evaluated in no fixed order, so lines() runs once up front;
        // whatever it sets up has to be there before screen and state are read in the constructor
        // call.
        lines();
        auto* made = new LineCard(*state, lines(), state->lines[index], state->takenByItem(), screen);
        // The height is asked for at the same 400 the width gets. The drags below rely on x
        // positions up to 350 lying inside the card.
        made->setGeometry(0, 0, 400, made->heightForWidth(400));
        made->show();
        return made;
    }

    // A key stays with its line while indexes shift after a removal, so comparing key lists shows
    // which line went and that the rest kept their order.
    std::vector<quint64> keys() const
    {
        std::vector<quint64> out;
        for (const InvoiceLine& l : state->lines)
            out.push_back(l.key);
        return out;
    }

    // Moves at mid-height in steps of 20 and then lands exactly on the target. From 350 to 100 the
    // moves go 330, 310 and so on to 110; at 90 the product turns negative and ends the loop, and
    // the last move goes to 100. Multiplying by step lets one condition serve both directions.
    static void drag(QWidget* w, int from, int to)
    {
        const int y = w->height() / 2;
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(from, y));
        const int step = to > from ? 20 : -20;
        for (int x = from + step; (to - x) * step > 0; x += step)
            QTest::mouseMove(w, QPoint(x, y));
        QTest::mouseMove(w, QPoint(to, y));
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(to, y));
    }
};

TEST_F(LineCardTest, ASwipeEitherWayRemovesExactlyItsLineAShortDragNothing)
{
    open(22);
    const db::ItemView item = packed(1);
    for (int i = 0; i < 4; ++i)
        addLine(item, i + 1, 10);
    const std::vector<quint64> before = keys();

    LineCard* second = card(1);
    // 40 pixels is below the distance that removes a line, the 200 of the next drag is beyond it.
    drag(second, 200, 240);
    EXPECT_EQ(keys(), before) << "a short drag snaps back";
    EXPECT_EQ(second->swipeOffset(), 0);
    EXPECT_EQ(dialog(QStringLiteral("lineEditor")), nullptr) << "a drag is no tap";

    drag(second, 100, 300);
    EXPECT_EQ(keys(), (std::vector<quint64> { before[0], before[2], before[3] }));
    QCoreApplication::processEvents();
    // One change, so the drag that snapped back must not have reported anything.
    EXPECT_EQ(changes, 1);

    // Towards the other side, on another card; a repeated swipe of a gone line does nothing.
    LineCard* last = card(2);
    // Three lines are left, so index 2 is the former fourth line and before[3] is the key that
    // must go.
    drag(last, 350, 100);
    EXPECT_EQ(keys(), (std::vector<quint64> { before[0], before[2] }));
    // This card has outlived its line. Another full swipe on it must not take the line that moved
    // up to its index.
    drag(second, 100, 300);
    EXPECT_EQ(keys(), (std::vector<quint64> { before[0], before[2] }));
}

TEST_F(LineCardTest, ATouchSwipeRemovesTheLine)
{
    open(22);
    const db::ItemView item = packed(1);
    addLine(item, 1, 10);
    addLine(item, 2, 10);
    // Taken before the swipe, since this line moves from index 1 to 0 when the first one goes.
    const quint64 kept = state->lines[1].key;
    LineCard* first = card(0);
    screen->resize(400, 300);
    std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
    const int y = first->height() / 2;
    // Each touchEvent statement sends its event when the temporary is destroyed at the semicolon,
    // so press, moves and release arrive one by one. The shared point id 0 makes them one finger's
    // path of 240 pixels.
    QTest::touchEvent(first, touch.get()).press(0, QPoint(80, y), first);
    for (int x = 100; x <= 320; x += 20)
        QTest::touchEvent(first, touch.get()).move(0, QPoint(x, y), first);
    QTest::touchEvent(first, touch.get()).release(0, QPoint(320, y), first);
    ASSERT_EQ(state->lines.size(), 1u);
    EXPECT_EQ(state->lines[0].key, kept);
}

TEST_F(LineCardTest, StepsRaiseAndLowerAndTheLastStepDeletes)
{
    open(22);
    const db::ItemView item = packed(1);
    addLine(item, 2, 10);
    addLine(item, 1.5, 10);

    LineCard* two = card(0);
    EXPECT_EQ(two->qtyLabel()->text(), QStringLiteral("2"));
    EXPECT_TRUE(two->minusButton()->toolTip().isEmpty());
    QTest::mouseClick(two->minusButton(), Qt::LeftButton);
    EXPECT_EQ(state->lines[0].qty, 1.0);
    LineCard* one = card(0);
    EXPECT_EQ(one->minusButton()->toolTip(), QStringLiteral("Delete"));
    QTest::mouseClick(one->plusButton(), Qt::LeftButton);
    EXPECT_EQ(state->lines[0].qty, 2.0);

    // 1.5 goes to 0.5, which is above zero and stays. A further full step would end at -0.5, so
    // the next click deletes the line instead of storing a negative quantity.
    LineCard* half = card(1);
    QTest::mouseClick(half->minusButton(), Qt::LeftButton);
    EXPECT_EQ(state->lines[1].qty, 0.5);
    QTest::mouseClick(card(1)->minusButton(), Qt::LeftButton);
    ASSERT_EQ(state->lines.size(), 1u);
    EXPECT_EQ(state->lines[0].qty, 2.0);
    QCoreApplication::processEvents();
    // One change per click: 2 to 1, 1 to 2, 1.5 to 0.5, and the deletion.
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(dialog(QStringLiteral("lineEditor")), nullptr) << "a button is no tap on the card";
}

TEST_F(LineCardTest, AWeighedLineIsWeighedAgainFromItsWeight)
{
    open(22);
    db::ItemView cheese = packed(1, true);
    cheese.mat.scaleItem = 1;
    cheese.mat.scaleDigits = 3;
    state->unitCache[1][0].name = QStringLiteral("كغ");
    addLine(cheese, 0.75, 2500);
    std::vector<std::optional<double>> initials;
    // The opener captures this by reference: empty stands for a cancelled weighing, and giving it
    // a value later changes what the next call returns.
    std::optional<Weighed> answer;
    lines().openers.askWeight
        = [&](const ControlContext&, const db::ItemView&, const QString&, const QString& unit, double price,
              std::optional<double> initial, double) {
              EXPECT_EQ(unit, QStringLiteral("كغ"));
              EXPECT_EQ(price, 2500.0);
              initials.push_back(initial);
              return QtFuture::makeReadyFuture(answer);
          };
    LineCard* c = card(0);
    EXPECT_EQ(c->minusButton(), nullptr);
    EXPECT_EQ(c->plusButton(), nullptr);
    ASSERT_NE(c->weighButton(), nullptr);
    EXPECT_EQ(c->weighButton()->text(), QStringLiteral("0.750 كغ"));

    QTest::mouseClick(c->weighButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(state->lines[0].qty, 0.75) << "a cancelled weighing leaves the line";
    answer = Weighed { 1.2, 2400 };
    // Called directly with the line's key, so that the test can await the end of the weighing.
    await(LineCard::_reweigh(*state, lines(), state->lines[0].key));
    // The second request starts from 0.75 again because the cancelled one changed nothing.
    EXPECT_EQ(initials, (std::vector<std::optional<double>> { 0.75, 0.75 }));
    EXPECT_EQ(state->lines[0].qty, 1.2);
    EXPECT_EQ(state->lines[0].price, 2400.0);
}

TEST_F(LineCardTest, TheStockTextTurnsRedOnlyWhenTheDocumentTakesOutMoreThanTheStore)
{
    struct Case {
        int type;
        bool stored;
        bool row;
        bool isShort;
    };
    // Stock 5, two lines of the same item of 3 pieces each.
    const Case cases[] = {
        { 22, false, true, true },
        { 21, false, true, true },
        { 20, false, true, false },
        { 23, false, true, false },
        { 22, true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        resetLines();
        open(c.type);
        if (c.stored)
            state->head = db::InvoiceHead(QStringLiteral("g"), QDateTime::currentDateTime(), 1, state->iType);
        db::ItemView item = packed(1);
        item.stock = 5;
        addLine(item, 3, 10);
        addLine(item, 3, 10);
        // Both lines exist before the first card is made, so each card counts 3 + 3 = 6 pieces
        // against the stock of 5, although either line alone would fit.
        for (size_t i = 0; i < 2; ++i) {
            LineCard* made = card(i);
            ASSERT_EQ(made->stockRow() != nullptr, c.row);
            if (!c.row)
                continue;
            EXPECT_EQ(made->stockRow()->isShort(), c.isShort);
            EXPECT_EQ(
                made->stockRow()->findChild<QWidget*>(QStringLiteral("stockShortIcon"))->isVisibleTo(made),
                c.isShort);
            // The text gives the full stock, not what the lines leave of it. The two escapes are
            // Unicode isolates that keep the number's direction apart from the text around it.
            EXPECT_EQ(made->stockRow()->text(), QStringLiteral("In stock: \u20665\u2069"));
        }
    }
}

TEST_F(LineCardTest, TheDetailLineNamesUnitPriceDiscountTaxAndAnswers)
{
    settings->setTaxEnabled(true);
    open(22);
    InvoiceLine& line = addLine(packed(1), 2, 10);
    line.disPct = 10;
    line.taxRate = 15;
    line.answers = { db::XAnswer { 7, 1, QStringLiteral("أحمر"), 70 }, db::XAnswer { 8, 3, QString(), 0 },
        db::XAnswer { 9, 3, QStringLiteral("XL"), 0 } };
    LineCard* c = card(0);
    EXPECT_EQ(c->nameLabel()->text(), QStringLiteral("علبة"));
    // 10% of 2 x 10.00 is 2.00, which leaves 18.00; the tax rate is named here but not added to
    // the amount. The answer with an empty text leaves no gap and no extra slash.
    EXPECT_EQ(c->detailLabel()->text(), QStringLiteral("قطعة  × 10.00  −2.00 (10%)  Tax 15%  ·  أحمر / XL"));
    EXPECT_EQ(c->detailLabel()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(c->amountLabel()->text(), QStringLiteral("18.00"));

    // No unit name, no discount, tax off: the price alone.
    settings->setTaxEnabled(false);
    line.unitName.clear();
    line.disPct.reset();
    line.answers.clear();
    EXPECT_EQ(LineCard::detailText(*state, ContextX::l(screen), line), QStringLiteral("× 10.00"));
}

// The detail line reads left to right, but starts where the name starts: on the card's start side,
// the right in Arabic and the left in English, also when the card turns after it was made.
TEST_F(LineCardTest, TheDetailLineStartsUnderTheNameOnTheStartSideInBothDirections)
{
    open(22);
    addLine(packed(1), 2, 10);
    const auto inkOf = [](LineCard* c, QWidget* part) {
        const QImage image = c->grab().toImage();
        const QRect place(part->mapTo(c, QPoint(0, 0)), part->size());
        // The card's face, inside its margin.
        return inkColumns(image, place, image.pixel(2, 2));
    };
    // Compares painted ink, not widget geometry, because a label can fill its row while the text
    // sits at the wrong end. The start edge is the last inked column in right to left and the
    // first in left to right, with 6 columns of slack for differing glyph edges. A failed ASSERT
    // leaves only this lambda, so the loop below goes on.
    const auto check = [&](LineCard* c, Qt::LayoutDirection direction) {
        const auto [nameFirst, nameLast] = inkOf(c, c->nameLabel());
        const auto [detailFirst, detailLast] = inkOf(c, c->detailLabel());
        ASSERT_GE(nameFirst, 0);
        ASSERT_GE(detailFirst, 0);
        if (direction == Qt::RightToLeft)
            EXPECT_NEAR(detailLast, nameLast, 6) << "the detail does not start under the name";
        else
            EXPECT_NEAR(detailFirst, nameFirst, 6) << "the detail does not start under the name";
        EXPECT_EQ(c->detailLabel()->layoutDirection(), Qt::LeftToRight);
    };
    // Each round checks one direction as made and the opposite one after a turn, so both turns are
    // covered.
    for (const Qt::LayoutDirection direction : { Qt::RightToLeft, Qt::LeftToRight }) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        lines();
        screen->setLayoutDirection(direction);
        LineCard* made = card(0);
        check(made, direction);
        // Turned afterwards, as when the language changes under a shown card.
        const Qt::LayoutDirection other = direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
        made->setLayoutDirection(other);
        check(made, other);
        delete made;
    }
}

TEST_F(LineCardTest, ATapOpensTheLineEditor)
{
    open(22);
    addLine(packed(1), 2, 10);
    LineCard* c = card(0);
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(60, c->height() / 2));
    // The editor need not be there as soon as the click returns, so the test spins until it is
    // found.
    ASSERT_TRUE(spinUntil([this] { return dialog(QStringLiteral("lineEditor")) != nullptr; }));
    auto* editor = qobject_cast<LineEditor*>(dialog(QStringLiteral("lineEditor")));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->qtyField()->text(), QStringLiteral("2"));
    editor->reject();
}

TEST_F(LineCardTest, ALongNameTakesTwoLinesAndEndsWithAnEllipsis)
{
    ClampedLabel label(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"), 2);
    // At 80 wide the twelve words need more than the limit of two lines. The cut affects what is
    // shown, while text() still returns the full name.
    label.resize(80, 100);
    const QStringList shown = label.shownLines();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].endsWith(QChar(0x2026)));
    EXPECT_EQ(label.text(), QStringLiteral("one two three four five six seven eight nine ten eleven twelve"));
}

} // namespace
} // namespace tavlo::test
