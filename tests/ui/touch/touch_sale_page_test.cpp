#include "ui/invoice/editor_fixture.h"

#include "devices/device_fakes.h"
#include "quv_ui/src/fx.h"
#include "quv_ui/src/look.h"
#include "support/screen_input.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/services/scale.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/currency/currency_pickers.h"
#include "tavlo/ui/currency/foreign_tag.h"
#include "tavlo/ui/invoice/invoice_page.h"
#include "tavlo/ui/invoice/invoice_tickets.h"
#include "tavlo/ui/invoice/paid_rows.h"
#include "tavlo/ui/invoice/totals_panel.h"
#include "tavlo/ui/sale/scale_chip.h"
#include "tavlo/ui/sale/ticket_bar.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/tiles/group_chips.h"
#include "tavlo/ui/tiles/item_tile_grid.h"
#include "tavlo/ui/tiles/item_tile_panel.h"
#include "tavlo/ui/touch/touch_sale_page.h"
#include "ui/controls/fake_ui_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

namespace tavlo::test {
namespace {

// Holds a navigator with a plain home page at the bottom, over which the tests push the touch
// screen and the editor. The member touch has to be set to null whenever the screen is popped or
// deleted, because settle() uses it.
class TouchSaleTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        settings->setInvoiceTiles(false);
        home = new QWidget;
        nav = new Navigator(home, root());
        nav->resize(1024, 768);
        nav->show();
        // The two units are looked up by name, since cartonItem() refers to them by id.
        pieceUid = await(database->catalogue().unitIdByName(QStringLiteral("قطعة")));
        cartonUid = await(database->catalogue().unitIdByName(QStringLiteral("كرتونة")));
    }

    // The touch screen pushed over home, its currencies and stock read.
    TouchSalePage* openTouch()
    {
        // Each call pushes a new screen and makes touch point at it. Settings are changed before
        // the call in tests that want the new screen to start with them.
        touch = new TouchSalePage(nav);
        nav->push(touch);
        EXPECT_TRUE(spinUntil([this] { return touch->state().cur.has_value(); }));
        settle();
        return touch;
    }

    // One finished step may queue the next, so the loop runs several times. The rebuild then
    // brings the widgets up to the state, which they would otherwise reach some time later. A null
    // touch is allowed, for tests whose screen has gone.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        if (touch)
            touch->rebuildNow();
    }

    // Waits for the operation and lets the screen show its state.
    void run(QFuture<void> op)
    {
        EXPECT_TRUE(spinUntil([&op] { return op.isFinished(); }));
        settle();
    }

    // Takes the first answer of a live query and drops the query on return. The 22 has to match
    // the one the tests park with. Without an answer in time the result is an empty list.
    std::vector<db::HeldInvoice> held()
    {
        std::optional<std::vector<db::HeldInvoice>> answer;
        // The callback writes to answer by reference, so answer is declared first and outlives the
        // stream.
        auto stream = database->posting().watchTickets(
            22, root(), [&answer](const std::vector<db::HeldInvoice>& rows) { answer = rows; });
        spinUntil([&answer] { return answer.has_value(); });
        return answer.value_or(std::vector<db::HeldInvoice>());
    }

    // Sold by the piece at 5 or by the carton of 6 at 30. Both come to 5 a piece, so folding
    // cartons into pieces changes the quantity and leaves the line's total alone.
    db::ItemView cartonItem(double taxRate = 0)
    {
        db::MatsCompanion row;
        row.aNa = QStringLiteral("علبة");
        row.code = QStringLiteral("box");
        row.uid = pieceUid;
        row.uid2 = cartonUid;
        row.cu2 = 6.0;
        row.taxRate = taxRate;
        return saveItem(std::move(row), 5, 0, 30);
    }

    // Picks a currency in a compact picker as the user would, by its symbol.
    static void pick(CurrencyDropdown* picker, const QString& code)
    {
        QComboBox* combo = picker->combo();
        const int target = combo->findText(code);
        // Leaves this helper and not the calling test, which goes on with the old currency and
        // fails at its next check.
        ASSERT_GE(target, 0) << code.toStdString();
        combo->setFocus();
        // Each key press moves the selection one entry towards the target, up or down.
        while (combo->currentIndex() != target)
            QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        // Moving the index does not by itself mean the picker has accepted the currency. The
        // signal is sent when the picker still shows another one, so a choice it has already taken
        // is not announced twice.
        if (combo->currentIndex() == target && picker->shownCid() != combo->itemData(target).toLongLong())
            emit combo->activated(target);
    }

    // Waits until the top page is an invoice editor that has finished loading, then rebuilds it so
    // its widgets match its state. The result is null when another page is on top, so callers
    // assert on it first.
    InvoicePage* editorOnTop()
    {
        InvoicePage* page = nullptr;
        spinUntil([&] {
            page = qobject_cast<InvoicePage*>(nav->top());
            return page && !page->state().loading;
        });
        if (page)
            page->rebuildNow();
        return page;
    }

    QWidget* home = nullptr;
    Navigator* nav = nullptr;
    // The screen opened last, or null once it has gone.
    TouchSalePage* touch = nullptr;
    qint64 pieceUid = 0;
    qint64 cartonUid = 0;
};

// The mode is changed between two openings, so the second screen is the one that has to show the
// chip. With no port chosen the chip says so, and a click on it opens a dialog instead of reading
// a weight.
TEST_F(TouchSaleTest, TheScaleChipIsInTheAppBarWhileTheScaleModeIsDevice)
{
    settings->setScalePort(QString());
    openTouch();
    EXPECT_FALSE(touch->scaleChip()->isVisible()) << "the scale mode is manual";

    settings->setScaleMode(QStringLiteral("device"));
    openTouch();
    ScaleChip* chip = touch->scaleChip();
    ASSERT_TRUE(chip);
    EXPECT_TRUE(chip->isVisible());
    EXPECT_TRUE(touch->appBar()->isAncestorOf(chip));
    EXPECT_GE(chip->height(), 40) << "a finger's target";
    EXPECT_EQ(chip->text(), "Choose the scale's port in Settings");
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    ASSERT_TRUE(spinUntil([this] { return dialog(QStringLiteral("scaleChipDialog")) != nullptr; }));
    // Closes the dialog so that it does not stay open past the end of the test.
    dialog(QStringLiteral("scaleChipDialog"))->reject();
}

// The whole way of a sale: tiles and a scan fill the cart, the editor takes the payment in two
// currencies, and the database ends up with one invoice and less stock. The total is 2 * 12.5 + 3
// + 4 + 2 = 34.
TEST_F(TouchSaleTest, TappedAndScannedCartChecksOutThroughTheEditorInTwoCurrencies)
{
    const db::ItemView tea = saveItem(QStringLiteral("شاي"), QStringLiteral("6201"), 12.5);
    const db::ItemView salt = saveItem(QStringLiteral("ملح"), QStringLiteral("6202"), 3);
    const db::ItemView rice = saveItem(QStringLiteral("أرز"), QStringLiteral("6203"), 4);
    const db::ItemView soap = saveItem(QStringLiteral("صابون"), QStringLiteral("6204"), 2);
    // Puts 10 of each item in stock, the figure that the last check subtracts the sold quantities
    // from.
    for (const db::ItemView& item : { tea, salt, rice, soap })
        post(20, item, 10, 1);
    addCurrency(QStringLiteral("USD"), 5);
    openTouch();
    ASSERT_TRUE(spinUntil([this] { return touch->tilePanel()->hasAnswer(); }));

    // Tea is tapped twice with salt between. The second tap has to find the existing tea line,
    // which gives three lines with tea still first.
    for (const db::ItemView& item : { tea, salt, tea, rice })
        touch->tilePanel()->tap(item);
    ASSERT_TRUE(
        spinUntil([this] { return touch->state().cart.size() == 3 && touch->state().cart[0].qty == 2; }));
    // Replaces the code page with an answer that is ready at once, so the click on the scan button
    // goes straight to the lookup.
    touch->scanCode = [](const ControlContext&) {
        return QtFuture::makeReadyFuture(std::optional<QString>(QStringLiteral("6204")));
    };
    QTest::mouseClick(touch->scanButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([this] { return touch->state().cart.size() == 4; }));
    settle();
    // The count is of lines: four, although five pieces are in the cart. The no-break space keeps
    // the amount and its symbol together.
    EXPECT_EQ(touch->summary()->text(), QStringLiteral("Cart: 4  ·  34.00") + QChar(0xA0) + touch->symbol());
    ASSERT_EQ(touch->chips().size(), 4);
    EXPECT_EQ(touch->chips()[0]->findChild<QLabel*>()->text(),
        firstStrongIsolate(QStringLiteral("شاي")) + QStringLiteral(" ×2"));

    QTest::mouseClick(touch->checkoutButton(), Qt::LeftButton);
    // Busy is set within the click itself, before anything asynchronous has run, so a second press
    // finds the screen already occupied.
    EXPECT_TRUE(touch->state().busy);
    InvoicePage* editor = editorOnTop();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->state().lines.size(), 4u);
    EXPECT_DOUBLE_EQ(editor->state().lines[0].qty, 2);
    EXPECT_DOUBLE_EQ(editor->state().total(), 34);
    // While the editor is open taps on the touch screen add nothing.
    touch->tilePanel()->tap(salt);
    spinFor(20);
    EXPECT_EQ(touch->state().cart.size(), 4u);

    // 20 in the main currency and 3 USD (15): 1 back.
    PaidRowsBlock* paid = editor->totalsPanel()->paidRows();
    ASSERT_EQ(paid->rows().size(), 1);
    // The rows are drawn from the editor's state, so each entry is followed by a rebuild. The
    // second row's widgets exist only after the button on the first one and another rebuild.
    QTest::keyClicks(paid->rows()[0].amount->input(), QStringLiteral("20"));
    editor->rebuildNow();
    QTest::mouseClick(paid->rows()[0].addOrRemove, Qt::LeftButton);
    editor->rebuildNow();
    ASSERT_EQ(paid->rows().size(), 2);
    pick(paid->rows()[1].picker, QStringLiteral("USD"));
    editor->rebuildNow();
    QTest::keyClicks(paid->rows()[1].amount->input(), QStringLiteral("3"));
    editor->rebuildNow();
    ASSERT_EQ(editor->state().paidRows.size(), 2u);
    QTest::mouseClick(editor->totalsPanel()->saveButton(), Qt::LeftButton);

    // Saving closes the editor and returns to this same screen; the last snack is printed if that
    // does not happen.
    ASSERT_TRUE(spinUntil([this] { return nav->top() == touch && !touch->state().busy; }))
        << snack().toStdString();
    settle();
    // A saved sale leaves nothing behind: no lines, no ticket id, no kept extras and no parked
    // ticket that could be sold a second time.
    EXPECT_TRUE(touch->state().cart.empty());
    EXPECT_FALSE(touch->state().ticketId);
    EXPECT_TRUE(touch->state().extra.empty());
    EXPECT_TRUE(touch->chips().isEmpty());
    EXPECT_FALSE(touch->checkoutButton()->isEnabled());
    EXPECT_TRUE(held().empty());

    // The listing gives a summary, whose guid then leads to the stored head and its lines.
    const std::vector<db::DocSummary> sales = await(database->ledger().invoicesForParty(std::nullopt, 22));
    ASSERT_EQ(sales.size(), 1u);
    const std::optional<db::InvoiceHead> head = await(database->posting().invoiceByGuid(sales[0].guid));
    ASSERT_TRUE(head);
    EXPECT_DOUBLE_EQ(head->total, 34);
    EXPECT_TRUE(head->paidJson.contains(QStringLiteral("20"))) << head->paidJson.toStdString();
    const std::vector<db::MatMove> lines = await(database->posting().linesOf(sales[0].guid));
    ASSERT_EQ(lines.size(), 4u);
    // In the order in which the items first entered the cart, which the invoice lines have to
    // keep. Stock falls to 8 for tea and to 9 for the other three.
    const std::pair<const db::ItemView*, double> expected[]
        = { { &tea, 2 }, { &salt, 1 }, { &rice, 1 }, { &soap, 1 } };
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].mid, expected[i].first->mat.mid) << i;
        EXPECT_DOUBLE_EQ(lines[i].quant, expected[i].second) << i;
        EXPECT_DOUBLE_EQ(
            await(database->stock().stockOf(expected[i].first->mat.mid)), 10 - expected[i].second)
            << i;
    }
}

// The first sale after the catalogue loaded: the tiles and the kept catalogue show the stock after
// it, without the screen being opened again or another write.
TEST_F(TouchSaleTest, TheTilesShowTheStockLeftByACheckout)
{
    // Three different stocks and a doubled rice line make every expected figure distinct, so a
    // figure shown on the wrong tile cannot pass: 19, 29 and 48.
    const db::ItemView tea = saveItem(QStringLiteral("شاي"), QStringLiteral("6201"), 2);
    const db::ItemView salt = saveItem(QStringLiteral("ملح"), QStringLiteral("6202"), 3);
    const db::ItemView rice = saveItem(QStringLiteral("أرز"), QStringLiteral("6203"), 4);
    const std::pair<const db::ItemView*, double> stock[] = { { &tea, 20 }, { &salt, 30 }, { &rice, 50 } };
    for (const auto& [item, quantity] : stock)
        post(20, *item, quantity, 1);
    openTouch();
    ASSERT_TRUE(spinUntil([this] { return touch->tilePanel()->hasAnswer(); }));
    // Loads the catalogue before the sale, so that there is a kept copy which the sale has to
    // bring up to date.
    await(database->catalogue().catalog());

    for (const db::ItemView& item : { tea, salt, rice, rice })
        touch->tilePanel()->tap(item);
    ASSERT_TRUE(
        spinUntil([this] { return touch->state().cart.size() == 3 && touch->state().cart[2].qty == 2; }));
    QTest::mouseClick(touch->checkoutButton(), Qt::LeftButton);
    InvoicePage* editor = editorOnTop();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->state().lines.size(), 3u);
    QTest::mouseClick(editor->totalsPanel()->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([this] { return nav->top() == touch && !touch->state().busy; }))
        << snack().toStdString();
    ASSERT_EQ(await(database->ledger().invoicesForParty(std::nullopt, 22)).size(), 1u);

    const std::map<qint64, double> left { { tea.mat.mid, 19 }, { salt.mat.mid, 29 }, { rice.mat.mid, 48 } };
    // Reads the stock the way the tiles do. Rows without an item yet, and items without a stock
    // figure, are left out, so the map equals the expected one only when all three tiles are
    // there.
    const auto shown = [this] {
        std::map<qint64, double> tiles;
        for (int row = 0; row < touch->tilePanel()->shownCount(); ++row) {
            const db::ItemView* item = touch->tilePanel()->shownItem(row);
            if (std::optional<double> s = item ? touch->_stockOf(*item) : std::nullopt)
                tiles[item->mat.mid] = *s;
        }
        return tiles;
    };
    EXPECT_TRUE(spinUntil([&] { return shown() == left; }));
    // Repeats the comparison because the wait above reports only true or false; this one prints
    // both maps when they differ.
    EXPECT_EQ(shown(), left);
    std::map<qint64, double> kept;
    // Asked for again after the sale: the kept catalogue has to carry the new stock as well, not
    // just the tiles.
    for (const db::ItemView& v : *await(database->catalogue().catalog()))
        kept[v.mat.mid] = v.stock;
    EXPECT_EQ(kept, left);
}

// The editor knows units, the touch screen works in base units, and one ticket has to survive the
// trip in both directions. Its note, tax rate and ticket id are followed along with the quantity
// and price.
TEST_F(TouchSaleTest, ATicketGoesBetweenTheScreensInBaseUnits)
{
    settings->setTaxEnabled(true);
    const db::ItemView box = cartonItem(15);
    openTouch();

    // The editor parks a line of 2 cartons of 6 at 30 with a note.
    auto* parker = new InvoicePage(22, std::nullopt, std::nullopt, nav);
    nav->push(parker);
    ASSERT_TRUE(spinUntil([&] { return !parker->state().loading; }));
    // The line stands for 12 pieces at 30 / 6 = 5, which is what the touch screen has to make of
    // it further down.
    parker->state().lines.emplace_back(box, 2, 6.0, cartonUid, QStringLiteral("كرتونة"), 2, 30, 15, 0);
    parker->state().noteCtl = QStringLiteral("for Ali");
    QFuture<void> parked = parker->tickets()._persistTicket();
    ASSERT_TRUE(spinUntil([&] { return parked.isFinished(); }));
    // The id is taken while the page is alive; the ticket is loaded by it after the editor has
    // gone.
    const qint64 hid = *parker->state().ticketId;
    parker->state().lines.clear(); // nothing parked again on leaving
    nav->pop();
    ASSERT_TRUE(spinUntil([&] { return nav->top() == touch; }));

    run(touch->_switch(hid));
    ASSERT_EQ(touch->state().cart.size(), 1u);
    EXPECT_EQ(touch->state().ticketId, hid);
    EXPECT_DOUBLE_EQ(touch->state().cart[0].qty, 12);
    EXPECT_DOUBLE_EQ(touch->state().cart[0].price, 5);
    // What the ticket holds besides its lines is kept in extra and written back with the next
    // parking. Without that, the note would be lost on the way through this screen.
    EXPECT_EQ(touch->state().extra.value("note", ""), "for Ali");

    // Written back by the touch screen and opened in the editor: 12 in the base unit at 5, with
    // the item's tax rate of today.
    touch->_tapChip(0); // 13
    // The future stays open while the editor is on top, so it is kept and awaited after the editor
    // has been left.
    QFuture<void> checkout = touch->_checkout();
    InvoicePage* editor = editorOnTop();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->state().lines.size(), 1u);
    const InvoiceLine& line = editor->state().lines[0];
    EXPECT_DOUBLE_EQ(line.qty, 13);
    EXPECT_DOUBLE_EQ(line.price, 5);
    // A factor of 1 and the name of the piece unit show that the line did not turn back into
    // cartons.
    EXPECT_DOUBLE_EQ(line.cu, 1);
    EXPECT_EQ(line.unitName, QStringLiteral("قطعة"));
    EXPECT_DOUBLE_EQ(line.taxRate, 15);
    EXPECT_EQ(editor->state().noteCtl, QStringLiteral("for Ali"));

    // Back without saving: the editor's version comes home, folded into base units again.
    editor->state().lines[0].qty = 14;
    QTest::mouseClick(editor->appBar()->backButton(), Qt::LeftButton);
    // Popped outside an event loop: the page goes once the deferred deletes are sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(spinUntil([&] { return checkout.isFinished(); }));
    settle();
    EXPECT_FALSE(touch->state().busy);
    ASSERT_EQ(touch->state().cart.size(), 1u);
    EXPECT_DOUBLE_EQ(touch->state().cart[0].qty, 14);
    EXPECT_EQ(touch->state().ticketId, hid);
    // The edited cart went back into the same ticket; a second one here would mean that each trip
    // leaves a copy behind.
    EXPECT_EQ(held().size(), 1u);
}

// Follows the cart through adding, shrinking and clearing, and checks that the customer display
// gets the same cart. Pieces of one item share a line, while each weighing keeps its own.
TEST_F(TouchSaleTest, CartLinesGrowShrinkAndShowOnTheDisplay)
{
    settings->setCustDispEnabled(true);
    const db::ItemView tea = saveItem(QStringLiteral("شاي"), QStringLiteral("6201"), 12.5);
    db::MatsCompanion apples;
    apples.aNa = QStringLiteral("تفاح");
    apples.code = QStringLiteral("7001");
    apples.scaleItem = 1;
    const db::ItemView fruit = saveItem(std::move(apples), 8);
    openTouch();
    // The display counts the screens that use it; the count has to fall back to 0 when this one is
    // deleted.
    EXPECT_EQ(CustDisplay::instance().users(), 1);

    for (int i = 0; i < 3; ++i)
        run(touch->_add(tea));
    ASSERT_EQ(touch->state().cart.size(), 1u);
    EXPECT_DOUBLE_EQ(touch->state().qtyOf(tea), 3);
    // The last argument gives the weight directly, so no weighing dialog opens.
    run(touch->_add(fruit, std::nullopt, 1.25));
    run(touch->_add(fruit, std::nullopt, 0.5));
    ASSERT_EQ(touch->state().cart.size(), 3u) << "weighed lines are never merged";
    EXPECT_EQ(TouchSaleState::chipText(touch->state().cart[1]),
        firstStrongIsolate(QStringLiteral("تفاح")) + QStringLiteral(" ×1.250"));
    EXPECT_NE(touch->chips()[1]->findChild<QWidget*>(QStringLiteral("touchChipWeighed")), nullptr);
    EXPECT_EQ(touch->chips()[0]->findChild<QWidget*>(QStringLiteral("touchChipWeighed")), nullptr);

    // The posted cart is the one shown.
    ASSERT_TRUE(
        spinUntil([] { return CustDisplay::instance().lastCart().contains(QStringLiteral("تفاح")); }));
    const QString posted = CustDisplay::instance().lastCart();
    // 3 * 12.5 + 1.25 * 8 + 0.5 * 8 = 51.50, sent as text with two decimals.
    EXPECT_TRUE(posted.contains(QStringLiteral("\"net\":\"51.50\""))) << posted.toStdString();

    // On a line of pieces the button takes one away, here from 3 to 2; on a weighed line it
    // removes the whole line, since a weight has no single piece to take off.
    QTest::mouseClick(touch->chipDeletes()[0], Qt::LeftButton);
    settle();
    EXPECT_DOUBLE_EQ(touch->state().cart[0].qty, 2);
    QTest::mouseClick(touch->chipDeletes()[1], Qt::LeftButton);
    settle();
    ASSERT_EQ(touch->state().cart.size(), 2u) << "a weighed line goes at the first press";
    // The 0.5 line has moved up into the place of the removed one, so indexes have to be read
    // afresh after every removal.
    EXPECT_DOUBLE_EQ(touch->state().cart[1].qty, 0.5);
    QTest::mouseClick(touch->chips()[0], Qt::LeftButton);
    settle();
    EXPECT_DOUBLE_EQ(touch->state().cart[0].qty, 3);
    // Three steps down from 3 reach 0, and a line at 0 leaves the cart. What remains is 0.5 at 8,
    // the 4.00 awaited on the display.
    touch->_dec(0);
    touch->_dec(0);
    touch->_dec(0);
    settle();
    ASSERT_EQ(touch->state().cart.size(), 1u);
    ASSERT_TRUE(spinUntil(
        [] { return CustDisplay::instance().lastCart().contains(QStringLiteral("\"net\":\"4.00\"")); }));

    QTest::mouseClick(touch->clearButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(touch->state().cart.empty());
    EXPECT_FALSE(touch->cartStrip()->isVisibleTo(touch));
    // Deletes the page directly, without the navigator, to see that its destruction alone signs it
    // off from the display.
    delete touch;
    touch = nullptr;
    EXPECT_EQ(CustDisplay::instance().users(), 0);
}

// Adding a weighed item without a weight waits for the dialog: OK adds the entered weight and
// Cancel leaves the cart as it was.
TEST_F(TouchSaleTest, WeighedItemsTakeTheirWeightFromTheDialog)
{
    const db::ItemView fruit = saveItem(QStringLiteral("تفاح"), QStringLiteral("7001"), 8, true);
    openTouch();
    // Takes an operation that has already been started and is waiting for its dialog, so the
    // dialog has to be answered before run() can see it finish. The optional text is what the
    // field has to hold beforehand.
    auto weigh
        = [this](QFuture<void> op, const char* weight, const char* button, const char* shown = nullptr) {
              QDialog* d = waitDialog(QStringLiteral("weightDialog"));
              ASSERT_NE(d, nullptr);
              QLineEdit* input = d->findChild<NumField*>(QStringLiteral("weightField"))->input();
              if (shown) {
                  EXPECT_EQ(input->text(), QString::fromLatin1(shown));
              }
              // Empties the field first, because typing into a prefilled one would extend the old
              // weight.
              input->clear();
              FakeUiHost::type(input, QString::fromLatin1(weight));
              press(d, QString::fromLatin1(button));
              run(op);
              // Forgets the answered dialog, so the next call waits for a new one instead of
              // finding this one.
              host.dialogs.clear();
          };
    weigh(touch->_add(fruit), "1.25", "okButton");
    ASSERT_EQ(touch->state().cart.size(), 1u);
    EXPECT_DOUBLE_EQ(touch->state().cart[0].qty, 1.25);
    EXPECT_DOUBLE_EQ(touch->state().cart[0].price, 8);
    weigh(touch->_add(fruit), "3", "cancelButton");
    EXPECT_EQ(touch->state().cart.size(), 1u) << "a cancelled weighing adds nothing";

    // A tap on the chip weighs the line again, from its weight.
    weigh(touch->_tapChip(0), "2", "okButton", "1.250");
    ASSERT_EQ(touch->state().cart.size(), 1u);
    EXPECT_DOUBLE_EQ(touch->state().cart[0].qty, 2);
}

// With a dollar at 5, everything that is an amount is divided by 5 on the way there and multiplied
// by 5 on the way back: the price 100 becomes 20 and the delivery fee 50 becomes 10. A percent
// discount is no amount and stays 10.
TEST_F(TouchSaleTest, ACurrencyChangeRepricesTheCartAndTheKeptAmounts)
{
    const db::ItemView tea = saveItem(QStringLiteral("شاي"), QStringLiteral("6201"), 100);
    const qint64 usd = addCurrency(QStringLiteral("USD"), 5);
    openTouch();
    // A copy, because the state's currency is replaced by the choice made below.
    const db::Currency main = *touch->state().cur;
    const db::Currency dollar = *await(database->ledger().currencyById(usd));
    ASSERT_TRUE(touch->currencyDropdown()->isVisibleTo(touch));
    EXPECT_FALSE(touch->foreignTag()->isVisibleTo(touch));

    struct Case {
        const char* name;
        bool pct;
        const char* after;
        const char* back;
    };
    for (const Case& c :
        { Case { "amount discount", false, "2", "10" }, Case { "percent discount", true, "10", "10" } }) {
        SCOPED_TRACE(c.name);
        // Both cases share one screen, so each starts again from an empty cart in the main
        // currency with fresh extras. Otherwise the converted amounts and the mark of a manual
        // choice would carry over from the case before.
        touch->_clear();
        touch->_setCurrency(main);
        run(touch->_add(tea));
        touch->state().extra = TicketJson::object();
        touch->state().extra["invDis"] = "10";
        touch->state().extra["invDisPct"] = c.pct;
        touch->state().extra["deliveryFee"] = "50";
        pick(touch->currencyDropdown(), QStringLiteral("USD"));
        settle();
        EXPECT_EQ(touch->state().cur->cid, dollar.cid);
        EXPECT_DOUBLE_EQ(touch->state().cart[0].price, 20);
        // The item itself is priced in the new currency as well, so a line added after the change
        // agrees with those already converted.
        EXPECT_DOUBLE_EQ(touch->_price(tea), 20);
        EXPECT_EQ(touch->state().extra["invDis"], c.after);
        EXPECT_EQ(touch->state().extra["deliveryFee"], "10");
        // The choice is recorded in the extras, which travel with the ticket.
        EXPECT_TRUE(HeldTicket::isTrue(touch->state().extra, "curManual"));
        EXPECT_TRUE(touch->foreignTag()->isVisibleTo(touch));
        EXPECT_TRUE(touch->summary()->text().endsWith(QChar(0xA0) + QStringLiteral("USD")));
        touch->_changeCurrency(main);
        settle();
        EXPECT_DOUBLE_EQ(touch->state().cart[0].price, 100);
        EXPECT_EQ(touch->state().extra["invDis"], c.back);
        EXPECT_EQ(touch->state().extra["deliveryFee"], "50");
        EXPECT_FALSE(touch->foreignTag()->isVisibleTo(touch));
    }
}

// A scanned text is tried as a scale label first. A label that names item 42 and carries a weight
// gives a line of 1.25; one whose item number is unknown is looked up as an ordinary code instead.
TEST_F(TouchSaleTest, ScannedLabelsAndCodes)
{
    settings->setScaleMode(QStringLiteral("label"));
    settings->setScalePatterns(ScalePattern::encodeList({ ScalePattern::weightPreset(QStringLiteral("w")) }));
    db::MatsCompanion cheese;
    cheese.aNa = QStringLiteral("جبن");
    cheese.code = QStringLiteral("42");
    cheese.scaleItem = 1;
    const db::ItemView item = saveItem(std::move(cheese), 20);
    openTouch();

    struct Case {
        const char* name;
        const char* code;
        size_t lines;
        const char* snack;
    };
    // The order matters: the first row adds the one line, and the others expect to find it still
    // there and still alone. A null code stands for a scan that was given up, which gives no
    // message.
    const Case cases[] = {
        { "a weight label adds its weight", "2000042012500", 1, "" },
        { "a zero weight", "2000042000000", 1, "The label carries no weight" },
        { "an unknown item number is tried as a code", "2000077012500", 1, "No item with this barcode" },
        { "an unknown code", "12345", 1, "No item with this barcode" },
        { "nothing scanned", nullptr, 1, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the previous row's message away, so that an expected empty text really means that
        // nothing was said.
        snackBar->hide();
        touch->scanCode = [code = c.code](const ControlContext&) {
            return QtFuture::makeReadyFuture(
                code ? std::optional<QString>(QString::fromLatin1(code)) : std::optional<QString>());
        };
        run(touch->_scan());
        EXPECT_EQ(touch->state().cart.size(), c.lines);
        EXPECT_EQ(snack(), QString::fromUtf8(c.snack));
    }
    ASSERT_EQ(touch->state().cart.size(), 1u);
    EXPECT_DOUBLE_EQ(touch->state().cart[0].qty, 1.25);
    EXPECT_DOUBLE_EQ(touch->state().cart[0].price, 20);

    // A total-price label is in the main currency: 40.00 at 5 a dollar is 8 dollars, 2 kg at 4.
    settings->setScalePatterns(ScalePattern::encodeList({ ScalePattern::pricePreset(QStringLiteral("p")) }));
    // Filled in by hand from the same figures as the stored currency. The id has to be the one
    // addCurrency() returned, and the price is the divisor for the label's total.
    db::Currency usd;
    usd.cid = addCurrency(QStringLiteral("USD"), 5);
    usd.code = QStringLiteral("USD");
    usd.price = 5;
    // Leaves the cart to the price label alone, so its line is at index 0.
    touch->_clear();
    touch->_changeCurrency(usd);
    touch->scanCode = [](const ControlContext&) {
        return QtFuture::makeReadyFuture(std::optional<QString>(QStringLiteral("2000042040000")));
    };
    run(touch->_scan());
    ASSERT_EQ(touch->state().cart.size(), 1u);
    EXPECT_DOUBLE_EQ(touch->state().cart[0].price, 4);
    EXPECT_DOUBLE_EQ(touch->state().cart[0].qty, 2);
}

// Goes through the life of parked tickets on one screen. Leaving a cart with lines parks it,
// leaving an emptied one removes its ticket, and an empty cart that has no ticket writes nothing.
TEST_F(TouchSaleTest, TicketsParkSwitchAndDelete)
{
    const db::ItemView tea = saveItem(QStringLiteral("شاي"), QStringLiteral("6201"), 10);
    openTouch();
    run(touch->_switch(std::nullopt));
    EXPECT_TRUE(held().empty()) << "New ticket on an empty new cart does nothing";

    run(touch->_add(tea));
    run(touch->_add(tea));
    run(touch->_switch(std::nullopt));
    std::vector<db::HeldInvoice> rows = held();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].label.isEmpty());
    EXPECT_TRUE(touch->state().cart.empty());
    // The new cart starts without a ticket id. Had it kept the old one, the next parking would
    // overwrite the ticket just put aside.
    EXPECT_FALSE(touch->state().ticketId);
    ASSERT_TRUE(spinUntil([this] { return touch->ticketBar()->tickets().size() == 1; }));
    EXPECT_EQ(touch->ticketBar()->chipTexts().value(1), QStringLiteral("#1"));
    const qint64 first = rows[0].hid;

    // A second cart, then back to the first: the second is parked, the first comes back.
    run(touch->_add(tea));
    run(touch->_switch(first));
    ASSERT_EQ(held().size(), 2u);
    ASSERT_EQ(touch->state().cart.size(), 1u);
    EXPECT_DOUBLE_EQ(touch->state().cart[0].qty, 2);
    EXPECT_EQ(touch->state().ticketId, first);
    // Relies on the list giving tickets in the order they were made, the newer one second.
    const qint64 second = held()[1].hid;

    // Cleared and left for another ticket: the emptied one goes.
    touch->_clear();
    run(touch->_switch(second));
    EXPECT_FALSE(await(database->posting().heldById(first)));
    EXPECT_EQ(touch->state().ticketId, second);

    // Deleting the current ticket after confirming empties the cart.
    QFuture<void> f = touch->_deleteTicket(*await(database->posting().heldById(second)));
    QDialog* question = waitDialog(QStringLiteral("confirmDialog"));
    ASSERT_NE(question, nullptr);
    press(question, QStringLiteral("okButton"));
    run(f);
    EXPECT_TRUE(held().empty());
    EXPECT_TRUE(touch->state().cart.empty());
    // The deleted ticket was the current one, so the cart and the id have to go with it; a kept id
    // would point at a row that no longer exists.
    EXPECT_FALSE(touch->state().ticketId);

    // Leaving the screen parks a cart that has lines.
    run(touch->_add(tea));
    QTest::mouseClick(touch->appBar()->backButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([this] { return held().size() == 1; }));
    // The back button has closed the screen, so the pointer must not be used again.
    touch = nullptr;
}

// Four troubles in turn: a ticket whose text makes no sense, one that does not exist, a checkout
// whose write fails and a ticket whose read fails. After each the screen has to be usable, and
// stored tickets have to be untouched.
TEST_F(TouchSaleTest, TroubleLoadingATicketNeverLeavesTheScreenBusy)
{
    const db::ItemView tea = saveItem(QStringLiteral("شاي"), QStringLiteral("6201"), 10);
    openTouch();
    // The text is valid JSON but its mid is no number, so the trouble appears while the lines are
    // read and not while the text is parsed.
    const qint64 damaged
        = await(database->posting().holdInvoice(22, QString(), QStringLiteral(R"({"lines":[{"mid":"x"}]})")));
    run(touch->_switch(damaged));
    EXPECT_FALSE(touch->state().busy);
    EXPECT_FALSE(touch->state().ticketId) << "nothing may overwrite what could not be read";
    EXPECT_TRUE(snack().contains(QStringLiteral("damaged")));
    EXPECT_TRUE(await(database->posting().heldById(damaged)));

    // A gone ticket: an empty cart in the default currency.
    run(touch->_add(tea));
    run(touch->_switch(damaged + 100));
    EXPECT_FALSE(touch->state().busy);
    EXPECT_TRUE(touch->state().cart.empty());
    EXPECT_FALSE(touch->state().ticketId);

    // A failing database: the cart stays, the error shows, and the screen is usable again.
    snackBar->hide();
    run(touch->_add(tea));
    // Renaming the table makes every access to parked tickets fail while the rest of the database
    // goes on working. It has to be renamed back before the next step that needs it.
    await(database->run([](db::DbContext& c) {
        c.execute(QStringLiteral("ALTER TABLE tblTavloHeld RENAME TO tblTavloHeldAway"));
    }));
    run(touch->_checkout());
    EXPECT_FALSE(touch->state().busy);
    // Checkout parks the cart before it opens the editor. When that write fails, the line stays in
    // the cart and no editor is opened.
    EXPECT_EQ(touch->state().cart.size(), 1u);
    EXPECT_FALSE(snack().isEmpty());
    EXPECT_TRUE(touch->checkoutButton()->isEnabled());
    EXPECT_EQ(nav->top(), touch);
    await(database->run([](db::DbContext& c) {
        c.execute(QStringLiteral("ALTER TABLE tblTavloHeldAway RENAME TO tblTavloHeld"));
    }));

    // A ticket that cannot be read for a database error is let go: the next parking makes a new
    // ticket and the unread one keeps its lines.
    const QString text
        = QStringLiteral(R"({"cid":null,"lines":[{"mid":%1,"qty":4,"price":10}]})").arg(tea.mat.mid);
    const qint64 kept = await(database->posting().holdInvoice(22, QString(), text));
    // Leaves an empty cart without a ticket, so the switch below has nothing of its own to write.
    // What fails is then the reading of the kept ticket.
    touch->_clear();
    run(touch->_switch(std::nullopt));
    await(database->run([](db::DbContext& c) {
        c.execute(QStringLiteral("ALTER TABLE tblTavloHeld RENAME TO tblTavloHeldAway"));
    }));
    snackBar->hide();
    run(touch->_switch(kept));
    EXPECT_FALSE(touch->state().busy);
    EXPECT_FALSE(touch->state().ticketId);
    EXPECT_FALSE(snack().isEmpty());
    await(database->run([](db::DbContext& c) {
        c.execute(QStringLiteral("ALTER TABLE tblTavloHeldAway RENAME TO tblTavloHeld"));
    }));
    run(touch->_add(tea));
    run(touch->_persist());
    // The cart gets a ticket of its own. The comparison after it checks the unread ticket letter
    // for letter, because a parking under its id would have replaced its four teas.
    EXPECT_NE(touch->state().ticketId, kept);
    EXPECT_EQ(await(database->posting().heldById(kept))->json, text);
}

// Two operations are under way when their screen is deleted. Both futures still have to finish,
// and the ticket that was being loaded has to stay in the database.
TEST_F(TouchSaleTest, NothingHappensOnceTheScreenIsGone)
{
    const db::ItemView tea = saveItem(QStringLiteral("شاي"), QStringLiteral("6201"), 10);
    const qint64 hid = await(database->posting().holdInvoice(
        22, QString(), QStringLiteral(R"({"lines":[{"mid":%1,"qty":4,"price":10}]})").arg(tea.mat.mid)));
    openTouch();
    // Holds the database worker back, so that neither operation can have its answer before the
    // screen is deleted; the answers arrive after the release.
    holdWorker();
    QFuture<void> switching = touch->_switch(hid);
    QFuture<void> stock = touch->_loadStock();
    delete touch;
    touch = nullptr;
    releaseWorker();
    EXPECT_TRUE(spinUntil([&] { return switching.isFinished() && stock.isFinished(); }));
    // Gives late continuations time to run, so that one touching the deleted screen would show up
    // within this test.
    spinFor(20);
    EXPECT_TRUE(await(database->posting().heldById(hid)));
}

// The post of 7 is the tea's whole stock. The service has no stock figure, which differs from a
// stock of 0: a tile with 0 can warn, while one without a figure does not.
TEST_F(TouchSaleTest, StockPerStoreOnTheTiles)
{
    const db::ItemView tea = saveItem(QStringLiteral("شاي"), QStringLiteral("6201"), 10);
    db::MatsCompanion service;
    service.aNa = QStringLiteral("توصيل");
    service.isMat = 11;
    const db::ItemView delivery = saveItem(std::move(service), 5);
    post(20, tea, 7, 1);
    openTouch();
    // Read again from the database, because the view returned by saveItem() is from before the
    // posting.
    EXPECT_EQ(touch->_stockOf(*await(database->catalogue().itemById(tea.mat.mid))), 7);
    EXPECT_FALSE(touch->_stockOf(delivery));
    // An empty cart still shows its summary, with a zero amount in the current symbol.
    EXPECT_EQ(touch->summary()->text(), QStringLiteral("Cart: 0  ·  0.00") + QChar(0xA0) + touch->symbol());
}

// The scan button as a person uses it: clicked where it shows, then a code typed into the code
// page the way a keyboard-wedge scanner types it, ended with Enter (or given up with Esc).
TEST_F(TouchSaleTest, AScanTypedIntoTheCodePageAddsWhatTheCodeNames)
{
    settings->setScaleMode(QStringLiteral("label"));
    settings->setScalePatterns(ScalePattern::encodeList({ ScalePattern::weightPreset(QStringLiteral("w")) }));
    const db::ItemView tea = saveItem(QStringLiteral("شاي"), QStringLiteral("6201"), 12.5);
    db::MatsCompanion cheese;
    cheese.aNa = QStringLiteral("جبن");
    cheese.code = QStringLiteral("42");
    cheese.scaleItem = 1;
    const db::ItemView weighed = saveItem(std::move(cheese), 20);
    nav->resize(root()->size()); // all of it on the test screen
    openTouch();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(nav->window()));

    // Returns the code page once it has the focus, after a click on the scan button.
    auto openCodePage = [this]() -> QDialog* {
        // Drops the dialogs of earlier scans, so that the one found below belongs to this click.
        host.dialogs.clear();
        EXPECT_TRUE(clickAt(touch->scanButton())) << coveredBy(touch->scanButton()).toStdString();
        QDialog* page = waitDialog(QStringLiteral("scanDialog"));
        if (!page)
            return nullptr;
        // A field gets the keyboard focus only in the active window, and the scanner below types
        // into whatever has the focus.
        page->activateWindow();
        auto* field = page->findChild<QLineEdit*>(QStringLiteral("scanField"));
        EXPECT_TRUE(spinUntil([field] { return field->hasFocus(); }));
        return page;
    };
    // Like a real scanner it knows nothing of the field: it types into the focused widget. A page
    // that failed to put the focus into its field would therefore get no code.
    auto scanner = [](const QString& code, Qt::Key end) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        FakeUiHost::type(focused, code);
        QTest::keyClick(focused, end);
    };

    // Given up with Esc: nothing is added, and the next scan of the same code adds it once.
    QPointer<QDialog> page = openCodePage();
    ASSERT_NE(page, nullptr);
    scanner(QStringLiteral("6201"), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return page.isNull() || !page->isVisible(); }));
    ASSERT_NE(openCodePage(), nullptr);
    scanner(QStringLiteral("6201"), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([this] { return !touch->state().cart.empty(); }));
    settle();
    ASSERT_EQ(touch->state().cart.size(), 1u);
    EXPECT_EQ(touch->state().cart[0].item.mat.mid, tea.mat.mid);
    // One piece and not two: the code given up with Esc has left nothing that could be added
    // later.
    EXPECT_DOUBLE_EQ(touch->state().cart[0].qty, 1);
    ASSERT_EQ(touch->chips().size(), 1);

    // A weighing label adds its weight as a line of its own.
    ASSERT_NE(openCodePage(), nullptr);
    scanner(QStringLiteral("2000042012500"), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([this] { return touch->state().cart.size() == 2; }));
    EXPECT_EQ(touch->state().cart[1].item.mat.mid, weighed.mat.mid);
    EXPECT_DOUBLE_EQ(touch->state().cart[1].qty, 1.25);
    // The tea line is unchanged, so the Enter that ended the second scan did not press anything on
    // the screen behind.
    EXPECT_DOUBLE_EQ(touch->state().cart[0].qty, 1);
}

// The screen is one column from edge to edge: the ticket bar, the tiles and the bottom panel take
// the whole width the window gives the page, and the tiles fill it with as many columns as fit.
TEST_F(TouchSaleTest, TheScreenSpansTheWidthItIsGiven)
{
    // Thirty items are more than one row holds at either size. Names and codes have two-digit
    // numbers, so sorting them as text keeps the order in which they were made, and the tile at
    // index 2 is items[2].
    std::vector<db::ItemView> items;
    for (int i = 0; i < 30; ++i)
        items.push_back(saveItem(QStringLiteral("مادة %1").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("71%1").arg(i, 2, 10, QLatin1Char('0')), 1 + i));
    for (const QSize size : { QSize(1920, 1080), QSize(1024, 768) }) {
        SCOPED_TRACE(size.width());
        root()->resize(size);
        nav->setGeometry(QRect(QPoint(0, 0), size));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root()));
        openTouch();
        ASSERT_TRUE(spinUntil([this] { return touch->tilePanel()->shownCount() == 30; }));
        // A line in the cart brings the cart strip into the bottom panel, so the widths are
        // checked with it on show.
        run(touch->_add(items[0]));
        settle();

        EXPECT_EQ(touch->width(), size.width());
        // The parts are of different classes, so they are cast to a common pointer type; the
        // braced list needs one type for all its elements.
        for (QWidget* part :
            { static_cast<QWidget*>(touch->appBar()), static_cast<QWidget*>(touch->ticketBar()),
                static_cast<QWidget*>(touch->tilePanel()), touch->checkoutButton()->parentWidget() }) {
            EXPECT_EQ(part->mapTo(touch, QPoint(0, 0)).x(), 0) << part->objectName().toStdString();
            EXPECT_EQ(part->width(), size.width()) << part->objectName().toStdString();
        }
        ItemTileGrid* grid = touch->tilePanel()->grid();
        const ItemTileGrid::Metrics m = grid->metrics();
        EXPECT_GE(grid->viewport()->width(), size.width() - 24);
        // The same rule as in the metrics table, worked backwards: a viewport of the full 1920
        // would give 1912 / 138 = 13.9, so 13 + 1 = 14 columns.
        EXPECT_EQ(m.columns, int((grid->viewport()->width() - 8) / (ItemTileGrid::maxTileWidth + 8)) + 1);
        EXPECT_LE(m.tileWidth, ItemTileGrid::maxTileWidth);

        // The last tile of the first row stands at the far edge; the checkout button at the end
        // edge of the bottom panel. (The test screen is 800 x 600, so places past it are checked
        // by their geometry; a tile on it takes a click.)
        const QRect last = grid->visualRect(grid->model()->index(m.columns - 1, 0));
        // The 8 is the margin at the edge. The 2 allows for rounding to whole pixels and for
        // QRect::right(), which is one less than left plus width.
        EXPECT_GE(last.right(), grid->viewport()->width() - 8 - 2);
        const QRect checkout(
            touch->checkoutButton()->mapTo(touch, QPoint(0, 0)), touch->checkoutButton()->size());
        EXPECT_GE(checkout.right(), size.width() - 24);
        ASSERT_TRUE(clickAt(grid->viewport(), grid->visualRect(grid->model()->index(2, 0)).center()));
        ASSERT_TRUE(spinUntil([&] { return touch->state().qtyOf(items[2]) == 1; }));
        touch->_clear(); // nothing to park on leaving
        nav->pop();
        touch = nullptr;
        // The popped page goes through a deferred delete. Sending it here removes the old page
        // before the next size is tried.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Every control of the touch screen takes a finger: 40 x 40 at least, with every part on show (a
// parked ticket, group chips, cart chips, a second currency).
TEST_F(TouchSaleTest, EveryTapTargetTakesAFinger)
{
    // The group is needed for the chip row above the tiles, which the test waits for before
    // measuring.
    db::MatCategoriesCompanion groupRow;
    groupRow.aNa = QStringLiteral("مشروبات");
    const qint64 group = await(database->catalogue().saveGroup(groupRow));
    db::MatsCompanion row;
    row.aNa = QStringLiteral("شاي");
    row.code = QStringLiteral("6201");
    row.uid = pieceUid;
    row.catId = group;
    const db::ItemView tea = saveItem(std::move(row), 12.5);
    const db::ItemView salt = saveItem(QStringLiteral("ملح"), QStringLiteral("6202"), 3);
    addCurrency(QStringLiteral("USD"), 5);
    // The program's style sheet, whose sizes take part.
    nav->setStyleSheet(quv::tavloTheme().styleSheet);
    openTouch();
    // Salt is added and parked to get a ticket into the bar; then two new lines are added so that
    // cart chips are on show at the same time.
    run(touch->_add(salt));
    run(touch->_switch(std::nullopt));
    run(touch->_add(tea));
    run(touch->_add(salt));
    ASSERT_TRUE(spinUntil([this] { return touch->ticketBar()->tickets().size() == 1; }));
    ASSERT_TRUE(spinUntil([this] { return touch->tilePanel()->hasAnswer(); }));
    ASSERT_TRUE(spinUntil([this] { return touch->tilePanel()->chips()->chipIds().size() >= 2; }));
    settle();

    // Buttons, text fields and combo boxes count as things to tap; labels and containers do not.
    const auto interactive = [](const QWidget* w) {
        return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)
            || qobject_cast<const QComboBox*>(w);
    };
    QStringList small;
    int targets = 0;
    for (QWidget* w : touch->findChildren<QWidget*>()) {
        // Hidden or disabled controls cannot be tapped at the moment, so their size does not
        // matter here.
        if (!w->isVisibleTo(touch) || !w->isEnabled() || !interactive(w))
            continue;
        bool part = false; // a part of another control is that control
        // Looks through all the parents up to the screen. The text field inside a combo box, for
        // instance, is left out, as the box around it is the target.
        for (const QWidget* p = w->parentWidget(); p && p != touch; p = p->parentWidget())
            part = part || interactive(p);
        if (part)
            continue;
        ++targets;
        if (w->width() < 40 || w->height() < 40)
            small << QStringLiteral("%1 %2x%3").arg(w->objectName()).arg(w->width()).arg(w->height());
    }
    // Guards the size check: with hardly any controls found, the list of small ones would be empty
    // for the wrong reason.
    EXPECT_GE(targets, 8) << "back, scan, currency, new ticket, ticket, search, group chips, cart chips";
    EXPECT_TRUE(small.isEmpty()) << small.join(QStringLiteral(", ")).toStdString();
}

// Pictures of the screen for a reviewer, kept beside the test binary (never committed).
TEST_F(TouchSaleTest, ACartChipReadsNameThenQuantityInTheProgramsDirection)
{
    const db::ItemView tea = saveItem(QStringLiteral("شاي"), QStringLiteral("6201"), 12.5);
    for (const QString& locale : { QStringLiteral("ar"), QStringLiteral("en") }) {
        SCOPED_TRACE(locale.toStdString());
        settings->setLocale(locale);
        // The direction belongs to the whole application and not to the screen, so it is put back
        // after the loop for the tests that follow.
        QGuiApplication::setLayoutDirection(locale == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        openTouch();
        run(touch->_add(tea));
        run(touch->_add(tea));
        settle();
        ASSERT_EQ(touch->chips().size(), 1);
        const QString text = touch->chips()[0]->findChild<QLabel*>()->text();
        // Compares the end of the text, which leaves room for a mark in front that sets the
        // direction. The name is Arabic in both runs, yet the English text as a whole has to read
        // left to right.
        EXPECT_TRUE(text.endsWith(firstStrongIsolate(QStringLiteral("شاي")) + QStringLiteral(" ×2")));
        EXPECT_EQ(text.isRightToLeft(), locale == u"ar");
        nav->pop();
        touch = nullptr;
        // Lets the popped screen finish before the next language opens a new one, which starts
        // with an empty cart and so has one chip again.
        spinFor(20);
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// Saves eight pictures, the sale screen and the code page in two languages and two sizes. The only
// checks are that the dialog opens and the files can be written; how they look is left to a
// person.
TEST_F(TouchSaleTest, ScreenshotsInBothLanguages)
{
    const db::ItemView tea = saveItem(QStringLiteral("شاي أخضر"), QStringLiteral("6201"), 12.5);
    const db::ItemView salt = saveItem(QStringLiteral("ملح"), QStringLiteral("6202"), 3);
    addCurrency(QStringLiteral("USD"), 5);
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/artefacts");
    // Creates missing parent folders too, and an existing folder is no error, so repeated runs
    // replace the pictures in place.
    QDir().mkpath(folder);
    for (const QString& locale : { QStringLiteral("ar"), QStringLiteral("en") }) {
        settings->setLocale(locale);
        QGuiApplication::setLayoutDirection(locale == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        for (const QSize size : { QSize(1024, 768), QSize(1920, 1080) }) {
            nav->resize(size);
            openTouch();
            spinUntil([this] { return touch->tilePanel()->hasAnswer(); });
            run(touch->_add(tea));
            run(touch->_add(tea));
            run(touch->_add(salt));
            const QString name = QStringLiteral("%1/touch-%2-%3x%4.png")
                                     .arg(folder, locale)
                                     .arg(size.width())
                                     .arg(size.height());
            EXPECT_TRUE(nav->grab().save(name));
            // The code page of the scan button, with a code typed.
            host.dialogs.clear();
            // The scan stays open until its page is closed, so its future is kept while the page
            // is filled in and pictured.
            QFuture<void> scanning = touch->_scan();
            QDialog* code = waitDialog(QStringLiteral("scanDialog"));
            ASSERT_NE(code, nullptr);
            code->findChild<QLineEdit*>(QStringLiteral("scanField"))
                ->setText(QStringLiteral("6281000000007"));
            // Works on a copy of the name, because replace() changes the string it is called on.
            EXPECT_TRUE(
                code->grab().save(QString(name).replace(QStringLiteral("touch-"), QStringLiteral("scan-"))));
            // Ends the scan without a code. It is awaited before the pop, so that no scan is left
            // waiting on a screen that has gone.
            code->reject();
            run(scanning);
            nav->pop();
            touch = nullptr;
            spinFor(20);
        }
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace
} // namespace tavlo::test
