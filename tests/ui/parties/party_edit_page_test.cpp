/*
 * Opens the party edit card on a navigator, fills its fields or presses its buttons, and checks
 * both what the card shows and what the database holds afterwards. The card reports its outcome
 * through a future: the saved party after a save, an empty optional after a delete. Kind 1 stands
 * for a customer, whose card has a credit limit field, and kind 2 for a supplier, whose card has
 * none. Parties, currencies and invoices that a test needs go into the database before the card
 * opens, and settle() lets the card finish loading before its widgets are read.
 */
#include "quv_ui/src/look.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/controls/short_body.h"
#include "tavlo/ui/parties/party_edit_page.h"
#include "tavlo/ui/reports/statement_page.h"
#include "tavlo/ui/shell/navigator.h"
#include "ui/page_fixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace tavlo::test {
namespace {

class PartyCardTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        home = new QWidget;
        nav = new Navigator(home, root());
        nav->resize(800, 600);
        nav->show();
    }

    // Each round waits for an empty database job and then handles pending events, so a reply that
    // makes the page start another query still has later rounds in which to be answered. Reading
    // widgets without this could catch the card half loaded.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            await(database->run([](db::DbContext&) {}));
            QCoreApplication::processEvents();
        }
    }

    // The future is copied out before settling. Copies of a QFuture share one state, so the caller
    // can await the result long after this returns. Callers use the returned pointer directly,
    // which relies on the card being on top of the navigator.
    PartyEditPage* card(
        std::optional<db::Party> party, int kind, QFuture<std::optional<db::Party>>* result = nullptr)
    {
        auto future = PartyEditPage::open(nav, std::move(party), kind);
        if (result)
            *result = future;
        auto* page = qobject_cast<PartyEditPage*>(nav->top());
        settle();
        return page;
    }

    // Saves through the ledger and reads the row back by the id it returned, so the result carries
    // the mid and guid that later comparisons need. The optional is dereferenced unchecked: the
    // row must exist after the save.
    db::Party party(int kind, const QString& aNa, double opening = 0, double limit = 0, qint64 cid = 0)
    {
        db::CustSuppCompanion row;
        row.mType = kind;
        row.aNa = aNa;
        row.fBalance = opening;
        row.maxBalance = limit;
        row.cid = cid;
        return *await(database->ledger().partyById(await(database->ledger().saveParty(row))));
    }

    qint64 addCurrency(const QString& aNa)
    {
        db::CListCompanion row;
        row.aNa = aNa;
        row.price = 15000.0;
        return await(database->ledger().saveCurrency(row));
    }

    // Writes the invoice with plain SQL so that a test can choose its IsDelete flag. The three
    // placeholders bind in order to Guid, CSid and IsDelete; CSid is what ties the invoice to the
    // party.
    void purchaseOf(qint64 mid, int isDelete)
    {
        await(database->run([mid, isDelete](db::DbContext& c) {
            c.execute(
                QStringLiteral("INSERT INTO tblBayInvoice (Guid, IType, INum, IDate, HowBill, CSid, Total, "
                               "LTotal, IsDelete) VALUES (?, 20, 1, 1700000000, 1, ?, 10, 10, ?)"),
                { db::newGuid(), mid, isDelete }, { QStringLiteral("tblBayInvoice") });
        }));
    }

    // A failed ASSERT leaves only this helper, not the test that called it. It still has to come
    // first, because the lines after it dereference the dialog.
    void confirmDelete()
    {
        ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("confirmDialog")) != nullptr; }));
        EXPECT_EQ(dialog(QStringLiteral("confirmDialog"))->findChild<ShortBody*>()->hint()->text(),
            QStringLiteral("Delete this record?"));
        press(dialog(QStringLiteral("confirmDialog")), QStringLiteral("okButton"));
    }

    QWidget* home = nullptr;
    Navigator* nav = nullptr;
};

// Statement and delete need a stored party, so a new card has neither button. The name, phone and
// tax number are typed with outer spaces to show that the save trims all three.
TEST_F(PartyCardTest, ANewCustomerIsSavedTrimmedAndReadBack)
{
    QFuture<std::optional<db::Party>> result;
    PartyEditPage* page = card(std::nullopt, 1, &result);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Add - Customer"));
    EXPECT_EQ(page->statementButton(), nullptr);
    EXPECT_EQ(page->deleteButton(), nullptr);
    // A new party starts with a blank opening balance, while a stored zero is shown as "0".
    EXPECT_EQ(page->_open->text(), QString());
    ASSERT_NE(page->_limit, nullptr);
    page->_aNa->setText(QStringLiteral("  سامر  "));
    page->_tel->setText(QStringLiteral(" 0933 "));
    page->_tax->setText(QStringLiteral(" TX-1 "));
    // The comma has three digits after it and so counts as grouping: "1,500" is saved as 1500.0.
    // The next test has "1,50" refused.
    page->_open->setText(QStringLiteral("1,500"));
    page->_limit->setText(QStringLiteral("2000"));
    page->_save();
    const std::optional<db::Party> saved = await(result);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->aNa, QStringLiteral("سامر"));
    EXPECT_EQ(saved->tel, QStringLiteral("0933"));
    EXPECT_EQ(saved->taxNum, QStringLiteral("TX-1"));
    EXPECT_EQ(saved->mType, 1);
    EXPECT_EQ(saved->fBalance, 1500.0);
    EXPECT_EQ(saved->maxBalance, 2000.0);
    EXPECT_EQ(saved->cid, 0);
    EXPECT_FALSE(saved->guid.isEmpty());
    EXPECT_EQ(snack(), QStringLiteral("Saved"));
}

TEST_F(PartyCardTest, BadInputStopsTheSaveAtItsField)
{
    struct Case {
        const char* what;
        QString name;
        QString opening;
        QString nameError;
        QString openingError;
    };
    // Spaces trim to an empty name, hence "Required". In "1,50" the comma has two digits after it,
    // so it cannot be grouping and the message asks for a point. "1.2.3" is no number under either
    // reading. The empty expected texts matter too: the field that is not at fault must show no
    // error.
    const Case cases[] = {
        { "a name of spaces", QStringLiteral("   "), QString(), QStringLiteral("Required"), QString() },
        { "a misplaced grouping comma", QStringLiteral("زبون"), QStringLiteral("1,50"), QString(),
            QStringLiteral("Use a point for decimals: 1.5") },
        { "not a number", QStringLiteral("زبون"), QStringLiteral("1.2.3"), QString(),
            QStringLiteral("Invalid number") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartyEditPage* page = card(std::nullopt, 2);
        EXPECT_EQ(page->appBar()->title(), QStringLiteral("Add - Supplier"));
        EXPECT_EQ(page->_limit, nullptr);
        page->_aNa->setText(c.name);
        page->_open->setText(c.opening);
        page->_save();
        settle();
        // A hidden label counts as no error, whatever text it may still hold.
        EXPECT_EQ(page->nameError()->isHidden() ? QString() : page->nameError()->text(), c.nameError);
        EXPECT_EQ(page->_open->errorLine(), c.openingError);
        EXPECT_EQ(nav->top(), page);
        nav->pop();
        QCoreApplication::processEvents();
    }
    // Checked once after the loop: none of the three refused saves may have left a row behind.
    EXPECT_TRUE(await(database->ledger().allParties()).empty());
}

// Saving an untouched card must not read the numbers back from their rounded text. 1000 / 12 is
// shown as "83.3333", and parsing that would lose the remaining decimals, so the exact comparisons
// below would fail.
TEST_F(PartyCardTest, FieldsLeftAloneSaveTheirStoredValues)
{
    const qint64 mainCid = (*await(database->ledger().mainCurrency())).cid;
    struct Case {
        const char* what;
        int kind;
        double opening;
        double limit;
        qint64 cid;
        QString openText;
        QString limitText;
        double savedLimit;
    };
    const Case cases[] = {
        { "zeros", 1, 0, 0, 0, QStringLiteral("0"), QString(), 0 },
        { "more decimals than shown", 1, 1000.0 / 12, 0.00125, mainCid, QStringLiteral("83.3333"),
            QStringLiteral("0.0013"), 0.00125 },
        { "a negative opening", 1, -250.5, 300, 0, QStringLiteral("-250.5"), QStringLiteral("300"), 300 },
        { "a supplier's stored limit is dropped", 2, 40, 500, 0, QStringLiteral("40"), QString(), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const db::Party stored = party(c.kind, QStringLiteral("طرف"), c.opening, c.limit, c.cid);
        QFuture<std::optional<db::Party>> result;
        PartyEditPage* page = card(stored, c.kind, &result);
        EXPECT_EQ(page->appBar()->title(), QStringLiteral("طرف"));
        EXPECT_EQ(page->_open->text(), c.openText);
        // A supplier's card has no limit field, so the pointer is null for kind 2. That is also
        // why its stored limit of 500 is saved as 0.
        if (c.kind == 1) {
            EXPECT_EQ(page->_limit->text(), c.limitText);
        }
        // The main currency is the only live one: no drop-down.
        EXPECT_EQ(page->_currency, nullptr);
        page->_save();
        const std::optional<db::Party> saved = await(result);
        ASSERT_TRUE(saved);
        // The same mid and guid show that the save updated the existing row instead of adding a
        // second party.
        EXPECT_EQ(saved->mid, stored.mid);
        EXPECT_EQ(saved->guid, stored.guid);
        EXPECT_EQ(saved->mType, c.kind);
        EXPECT_EQ(saved->fBalance, c.opening);
        EXPECT_EQ(saved->maxBalance, c.savedLimit);
        EXPECT_EQ(saved->cid, c.cid);
    }
}

TEST_F(PartyCardTest, TheCurrencyDropDownOffersTheOtherLiveCurrencies)
{
    const qint64 mainCid = (*await(database->ledger().mainCurrency())).cid;
    const qint64 usd = addCurrency(QStringLiteral("دولار"));
    const qint64 gone = addCurrency(QStringLiteral("يورو"));
    ASSERT_TRUE(await(database->ledger().deleteCurrency(gone)));
    struct Case {
        qint64 stored;
        QString shown;
    };
    // No currency, the main one and a deleted one all appear as "System currency", yet an
    // untouched save must return the stored cid. A party that holds the deleted currency still
    // holds it afterwards, even though the drop-down cannot show it.
    const Case cases[] = {
        { 0, QStringLiteral("System currency") },
        { mainCid, QStringLiteral("System currency") },
        { gone, QStringLiteral("System currency") },
        { usd, QStringLiteral("دولار") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const db::Party stored = party(1, QStringLiteral("زبون"), 0, 0, c.stored);
        QFuture<std::optional<db::Party>> result;
        PartyEditPage* page = card(stored, 1, &result);
        ASSERT_NE(page->_currency, nullptr);
        // One entry for the system currency and one for the dollar; the deleted currency gets
        // none.
        EXPECT_EQ(page->_currency->count(), 2);
        EXPECT_EQ(page->_currency->currentText(), c.shown);
        page->_save();
        const std::optional<db::Party> saved = await(result);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->cid, c.stored);
    }
    PartyEditPage* page = card(std::nullopt, 1);
    ASSERT_NE(page->_currency, nullptr);
    page->_currency->setCurrentIndex(1);
    // Qt sends activated() for a user's choice, not for setCurrentIndex(), so the test emits it by
    // hand to reach the page's handler.
    emit page->_currency->activated(1);
    EXPECT_EQ(page->_cid, usd);
}

TEST_F(PartyCardTest, DeleteIsRefusedWhileALiveDocumentNamesTheParty)
{
    const db::Party stored = party(2, QStringLiteral("مورد"));
    purchaseOf(stored.mid, 0);
    PartyEditPage* page = card(stored, 2);
    ASSERT_NE(page->deleteButton(), nullptr);
    // The button gives no advance notice through a tooltip; the refusal comes after the user has
    // confirmed.
    EXPECT_TRUE(page->deleteButton()->toolTip().isEmpty());
    page->_delete();
    confirmDelete();
    ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("Cannot delete: there are documents on this record"));
    EXPECT_EQ(nav->top(), page);
    EXPECT_EQ(await(database->ledger().partyById(stored.mid))->isDelete, 0);
}

TEST_F(PartyCardTest, APartyWithOnlyDeletedDocumentsIsDeletedAndTheCardCloses)
{
    const db::Party stored = party(2, QStringLiteral("مورد"));
    purchaseOf(stored.mid, 1);
    QFuture<std::optional<db::Party>> result;
    PartyEditPage* page = card(stored, 2, &result);
    page->_delete();
    confirmDelete();
    // The empty optional tells the opener that the party was deleted; a save would have delivered
    // the party.
    EXPECT_FALSE(await(result).has_value());
    // Deleting sets a flag: the row can still be read by its id, now with isDelete at 1.
    EXPECT_EQ(await(database->ledger().partyById(stored.mid))->isDelete, 1);
}

TEST_F(PartyCardTest, TheStatementOpensOverTheCardForItsParty)
{
    const db::Party stored = party(1, QStringLiteral("زبون"));
    PartyEditPage* page = card(stored, 1);
    EXPECT_EQ(page->statementButton()->toolTip(), QStringLiteral("Account Statement"));
    page->statementButton()->click();
    auto* statement = qobject_cast<StatementPage*>(nav->top());
    ASSERT_NE(statement, nullptr);
    ASSERT_TRUE(statement->party());
    EXPECT_EQ(statement->party()->mid, stored.mid);
    // Opened from the card, the statement has no start date.
    EXPECT_FALSE(statement->from().has_value());
}

} // namespace
} // namespace tavlo::test
