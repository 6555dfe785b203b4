/*
 * Tests the payment method field and the expense sheet against a real ledger database inside the
 * page fixture. Rows are saved through the ledger first, then the control is opened and the test
 * spins the event loop until its data has been read. Choices come back by two routes: the field
 * calls a callback, which the fixture records, and the sheet completes a future. The last test
 * holds the worker to fix the order of the read and of the screen's deletion.
 */
#include "ui/page_fixture.h"

#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/schema/emp_prof_table.h"
#include "tavlo/db/schema/expenses_table.h"
#include "tavlo/ui/controls/expense_sheet.h"
#include "tavlo/ui/controls/pay_method_field.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>

namespace tavlo::test {
namespace {

class PayMethodFieldTest : public PageTest {
protected:
    // Returns the new row's id once the save has finished, so a field created afterwards can
    // already read the row. An active of 0 stores a method that must not be offered.
    qint64 addMethod(const QString& name, int kind, int active = 1)
    {
        db::EmpProfCompanion row;
        row.aNa = name;
        row.tp = kind;
        row.isActive = active;
        return await(database->ledger().savePayMethod(row));
    }
    PayMethodField* showField(qint64 natId)
    {
        auto* field = new PayMethodField(
            natId, [this](qint64 id) { picked.push_back(id); }, root());
        field->show();
        // The field fills itself after construction, so its methods and visibility mean nothing
        // until loaded() is true.
        spinUntil([field] { return field->loaded(); });
        return field;
    }
    std::vector<qint64> picked;
};

TEST_F(PayMethodFieldTest, WithOneActiveMethodItTakesNoRoom)
{
    // The fixture's database already holds an active method; the size of 1 below depends on there
    // being just that one.
    const qint64 cash = await(database->ledger().payMethods()).front().natId;
    addMethod(QString::fromUtf8("بطاقة قديمة"), 27, 0); // switched off: not offered
    PayMethodField* field = showField(cash);
    ASSERT_TRUE(field->loaded());
    EXPECT_EQ(field->methods().size(), 1u);
    EXPECT_TRUE(field->isHidden());
    EXPECT_EQ(field->shownNatId(), 0);
    EXPECT_TRUE(picked.empty());
}

TEST_F(PayMethodFieldTest, OffersEveryActiveMethodAndShowsTheFirstForAMissingOneWithoutReporting)
{
    const qint64 cash = await(database->ledger().payMethods()).front().natId;
    const qint64 off = addMethod(QString::fromUtf8("محفظة موقوفة"), 7, 0);
    const qint64 card = addMethod(QString::fromUtf8("فيزا"), 27);
    const qint64 delivery = addMethod(QString::fromUtf8("توصيل سريع"), 50);

    // The id passed in belongs to a method that is switched off, so the field falls back to the
    // first offered one. That is a matter of display only, and picked must stay empty.
    PayMethodField* field = showField(off);
    EXPECT_FALSE(field->isHidden());
    EXPECT_EQ(field->caption()->text(), "Payment method");
    ASSERT_EQ(field->combo()->count(), 3);
    EXPECT_EQ(field->combo()->itemText(1), QString::fromUtf8("فيزا"));
    EXPECT_EQ(field->combo()->itemText(2), QString::fromUtf8("توصيل سريع"));
    EXPECT_EQ(field->shownNatId(), cash);
    EXPECT_TRUE(picked.empty());

    // Setting the index from code does not emit activated, the signal Qt sends for a user's
    // choice, so the test emits it by hand. Row 2 is the delivery method, after cash and card.
    field->combo()->setCurrentIndex(2);
    emit field->combo()->activated(2);
    EXPECT_EQ(picked, std::vector<qint64> { delivery });

    // A change made by the caller moves the shown method but is not reported back, so picked keeps
    // its single entry.
    field->setNatId(card);
    EXPECT_EQ(field->shownNatId(), card);
    EXPECT_EQ(picked.size(), 1u);
}

TEST_F(PayMethodFieldTest, LabelFollowsTheLanguage)
{
    settings->setLocale(QStringLiteral("ar"));
    // With the method already in the database this makes two active ones, so the field is not in
    // its hidden single-method state.
    addMethod(QString::fromUtf8("مدى"), 27);
    PayMethodField* field = showField(0);
    EXPECT_EQ(field->caption()->text(), QString::fromUtf8("وسيلة الدفع"));
}

class PickExpenseTest : public PageTest {
protected:
    qint64 addKind(const QString& name)
    {
        db::ExpensesCompanion row;
        row.aNa = name;
        return await(database->ledger().saveExpense(row));
    }
    // Created on first use and then cached. A test that deletes the widget must not call this
    // again, since the stored pointer is not reset.
    QWidget* screen()
    {
        if (!_screen) {
            _screen = new QWidget(root());
            _screen->show();
        }
        return _screen;
    }
    // Gives null when no sheet appeared, so callers assert the result before using it.
    ExpenseSheet* waitSheet()
    {
        spinUntil([this] { return dialog("expenseSheet") != nullptr; });
        return qobject_cast<ExpenseSheet*>(dialog("expenseSheet"));
    }

private:
    QWidget* _screen = nullptr;
};

TEST_F(PickExpenseTest, ShowsTheLiveKindsByArabicNameAndGivesTheTappedOne)
{
    const qint64 rent = addKind(QString::fromUtf8("إيجار المحل"));
    const qint64 gone = addKind(QString::fromUtf8("محذوف"));
    ASSERT_TRUE(await(database->ledger().deleteExpense(gone)));
    // Read after the deletion, this list supplies both the expected rows and their order, so the
    // kinds already in the database need not be spelled out.
    const std::vector<db::Expense> live = await(database->ledger().expensesList());

    QFuture<std::optional<db::Expense>> chosen = pickExpense(screen());
    ExpenseSheet* sheet = waitSheet();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->list()->count(), int(live.size()));
    for (int i = 0; i < sheet->list()->count(); ++i)
        EXPECT_EQ(sheet->list()->item(i)->text(), live[size_t(i)].aNa);
    EXPECT_EQ(sheet->list()->item(sheet->list()->count() - 1)->text(), QString::fromUtf8("إيجار المحل"));

    // The new kind is the last row, and choosing it must complete the future with that same
    // record.
    sheet->choose(sheet->list()->count() - 1);
    const std::optional<db::Expense> result = await(chosen);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->expId, rent);
}

TEST_F(PickExpenseTest, ClosingTheSheetGivesNothing)
{
    QFuture<std::optional<db::Expense>> chosen = pickExpense(screen());
    ExpenseSheet* sheet = waitSheet();
    ASSERT_TRUE(sheet);
    // Rejecting must still complete the future, only with no value; otherwise the await would have
    // nothing to wait for.
    sheet->reject();
    EXPECT_FALSE(await(chosen));
}

TEST_F(PickExpenseTest, AScreenGoneWhileReadingGetsNothingAndNoSheet)
{
    QWidget* caller = screen();
    // The order carries the test: with the worker held, the read cannot finish before the caller
    // is deleted, so its answer arrives for a screen that no longer exists.
    holdWorker();
    QFuture<std::optional<db::Expense>> chosen = pickExpense(caller);
    delete caller;
    releaseWorker();
    EXPECT_FALSE(await(chosen));
    // Leaves time for a sheet opened late; checking at once could pass before it had a chance to
    // appear.
    spinFor(50);
    EXPECT_EQ(dialog("expenseSheet"), nullptr);
}

} // namespace
} // namespace tavlo::test
