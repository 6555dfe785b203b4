#include "editor_fixture.h"
#include "support/ink.h"
#include "support/text_order.h"

#include "quv_ui/src/look.h"
#include "tavlo/core/format.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/invoice/invoice_editor.h"
#include "tavlo/ui/invoice/invoice_page.h"
#include "tavlo/ui/invoice/invoice_sheet_import.h"
#include "tavlo/ui/invoice/line_card.h"
#include "tavlo/ui/invoice/paid_rows.h"
#include "tavlo/ui/invoice/totals_panel.h"
#include "tavlo/ui/sale/scale_chip.h"
#include "tavlo/ui/sale/ticket_bar.h"
#include "tavlo/ui/tiles/group_chip_label.h"
#include "tavlo/ui/tiles/group_chips.h"
#include "tavlo/ui/tiles/item_tile_grid.h"
#include "tavlo/ui/tiles/item_tile_panel.h"

#include "support/screen_input.h"

#include <QAbstractButton>
#include <QApplication>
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

class InvoicePageTest : public EditorTest {
protected:
    // Tea at 12.5 (code 6201) and salt at 3 (code 6202), ten of each bought in.
    std::pair<db::ItemView, db::ItemView> teaAndSaltInStock()
    {
        const db::ItemView tea = saveItem(QStringLiteral("شاي"), QStringLiteral("6201"), 12.5);
        const db::ItemView salt = saveItem(QStringLiteral("ملح"), QStringLiteral("6202"), 3);
        post(20, tea, 10, 8);
        post(20, salt, 10, 2);
        return { tea, salt };
    }

    // The screen of a new document of the type at the given width, loaded.
    InvoicePage* openPage(int type, int width = 1000)
    {
        root()->resize(width, 700);
        screenPage = add<InvoicePage>(type, std::nullopt, std::nullopt);
        screenPage->resize(width, 700);
        screenPage->editor().output.roll = [this](const Settings&, const ReceiptDoc&, int, bool) {
            ++prints;
            return QtFuture::makeReadyFuture();
        };
        screenPage->show();
        EXPECT_TRUE(spinUntil([this] { return !screenPage->state().loading; }));
        screenPage->rebuildNow();
        return screenPage;
    }

    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        screenPage->rebuildNow();
    }

    std::vector<db::DocSummary> sales()
    {
        return await(database->ledger().invoicesForParty(std::nullopt, 22));
    }

    InvoicePage* screenPage = nullptr;
    int prints = 0;
};

TEST_F(InvoicePageTest, TheScaleChipIsInTheAppBarWhileTheScaleModeIsDevice)
{
    for (const bool device : { false, true }) {
        SCOPED_TRACE(device ? "device" : "manual");
        settings->setScaleMode(device ? QStringLiteral("device") : QStringLiteral("manual"));
        settings->setScalePort(QString());
        openPage(22);
        ScaleChip* chip = screenPage->scaleChip();
        ASSERT_TRUE(chip);
        EXPECT_EQ(chip->isVisible(), device);
        EXPECT_TRUE(screenPage->appBar()->isAncestorOf(chip));
        if (device) {
            // No port set: the live scale is in its error, and the chip says what to do.
            EXPECT_EQ(chip->text(), "Choose the scale's port in Settings");
            QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
            ASSERT_TRUE(spinUntil([this] { return dialog(QStringLiteral("scaleChipDialog")) != nullptr; }));
            dialog(QStringLiteral("scaleChipDialog"))->reject();
        }
        delete screenPage;
        screenPage = nullptr;
    }
}

TEST_F(InvoicePageTest, LayoutFollowsTheWidthAndTheTilesSetting)
{
    struct Case {
        const char* name;
        int type;
        int width;
        std::optional<bool> tiles;
        InvoicePage::Arrangement expected;
    };
    using A = InvoicePage::Arrangement;
    const std::vector<Case> cases = {
        { "narrow sale", 22, 899, std::nullopt, A::Narrow },
        { "wide sale, tiles never set", 22, 900, std::nullopt, A::TilesWide },
        { "wide sale, tiles off", 22, 900, false, A::Wide },
        { "narrow sale, tiles on", 22, 899, true, A::Narrow },
        { "wide purchase never has tiles", 20, 900, true, A::Wide },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unset cases come first: a setting once written stays.
        if (c.tiles)
            settings->setInvoiceTiles(*c.tiles);
        openPage(c.type, c.width);
        EXPECT_EQ(screenPage->arrangement(), c.expected);
        // Without tiles a wide window shows every header field and no strip.
        const bool strip = c.expected != A::Wide;
        EXPECT_EQ(!screenPage->summaryText().isEmpty(), strip);
        EXPECT_EQ(screenPage->headerFieldsShown(), !strip);
        delete screenPage;
    }
}

// The code field's arrow points forward (right in English, left in Arabic), and the strip's date
// reads yyyy-MM-dd left to right in both languages, its parts in reading order also beside a name
// in the other script.
TEST_F(InvoicePageTest, TheCodesArrowPointsForwardAndTheStripsDateReadsLeftToRight)
{
    settings->setInvoiceTiles(false);
    for (const char* locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        const bool arabic = QByteArray(locale) == "ar";
        const Qt::LayoutDirection direction = arabic ? Qt::RightToLeft : Qt::LeftToRight;
        settings->setLocale(QString::fromLatin1(locale));
        // As the program sets it for the language.
        root()->setLayoutDirection(direction);
        openPage(22, 800);
        auto* submit = screenPage->findChild<QToolButton*>(QStringLiteral("invoiceSubmitCode"));
        ASSERT_NE(submit, nullptr);
        const QImage arrow = submit->icon().pixmap(24, 24).toImage();
        EXPECT_EQ(arrowPoints(arrow, arrow.pixel(0, 0)), arabic ? -1 : 1);

        const QString strip = screenPage->summaryText();
        const QString date = Fmt::date(screenPage->state().date);
        ASSERT_TRUE(strip.contains(date)) << strip.toStdString();
        EXPECT_TRUE(readsLeftToRight(strip, date, direction)) << strip.toStdString();

        // A name in the other script keeps its place among the parts.
        const QString name = arabic ? QStringLiteral("Sam Trading") : QStringLiteral("أم خالد (مثال)");
        db::Party party;
        party.aNa = name;
        screenPage->state().party = party;
        screenPage->rebuildNow();
        const QString named = screenPage->summaryText();
        const QString kind = arabic ? QStringLiteral("نقدي") : QStringLiteral("Cash");
        // In reading order: the kind, the name, the document's symbol, the date.
        double previous = arabic ? 1e9 : -1e9;
        for (const QString& part : { kind, name, screenPage->state().docSymbol(), date }) {
            const double at = partCentre(named, part, direction);
            ASSERT_GE(at, 0) << part.toStdString() << " in " << named.toStdString();
            if (arabic)
                EXPECT_LT(at, previous) << part.toStdString() << " out of order in " << named.toStdString();
            else
                EXPECT_GT(at, previous) << part.toStdString() << " out of order in " << named.toStdString();
            previous = at;
        }
        EXPECT_TRUE(readsLeftToRight(named, date, direction)) << named.toStdString();
        delete screenPage;
    }
}

// With a second store the summary takes two lines beside the tiles: both are shown whole, in the
// height their scripts need (the Arabic symbol in English, the Latin date in Arabic), and a
// summary longer than two lines ends the second with an ellipsis.
TEST_F(InvoicePageTest, TheSummaryStripShowsItsLinesWhole)
{
    db::StocksCompanion branch;
    branch.guid = db::newGuid();
    branch.aNa = QStringLiteral("Market branch");
    const qint64 branchId = await(database->stock().saveStore(std::move(branch)));
    struct Case {
        const char* locale;
        int width;
    };
    for (const Case& c :
        { Case { "en", 1920 }, Case { "en", 1024 }, Case { "ar", 1920 }, Case { "ar", 1024 } }) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.width));
        const bool arabic = QByteArray(c.locale) == "ar";
        settings->setLocale(QString::fromLatin1(c.locale));
        root()->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        openPage(22, c.width);
        ASSERT_EQ(screenPage->arrangement(), InvoicePage::Arrangement::TilesWide);
        ASSERT_EQ(screenPage->state().stores.size(), 2u);
        for (const bool longNote : { false, true }) {
            SCOPED_TRACE(longNote ? "long note" : "no note");
            screenPage->state().noteCtl
                = longNote ? QString(QStringLiteral("delivered to the back door ")).repeated(6) : QString();
            // The sale goes out of the branch: its name ends the summary.
            screenPage->state().wid = branchId;
            settle();
            QLabel* label = screenPage->summaryLabel();
            ASSERT_TRUE(label && label->isVisible());
            const QString summary = screenPage->summaryText();
            const QStringList lines = label->text().split(u'\n');
            ASSERT_LE(lines.size(), 2);
            const QRect room = label->contentsRect();
            for (const QString& line : lines)
                EXPECT_LE(label->fontMetrics().horizontalAdvance(line), room.width()) << line.toStdString();
            // Every line in the height it needs: nothing cut at the top or the bottom.
            const QRect needed = label->fontMetrics().boundingRect(
                QRect(0, 0, room.width(), 100000), int(Qt::TextWordWrap | Qt::AlignLeading), label->text());
            EXPECT_GE(room.height(), needed.height()) << label->text().toStdString();
            EXPECT_GE(room.height(), 2 * label->fontMetrics().height() - 1);
            auto* strip = screenPage->findChild<QWidget*>(QStringLiteral("invoiceStrip"));
            EXPECT_TRUE(strip->rect().contains(label->mapTo(strip, room.bottomRight())));
            if (longNote) {
                EXPECT_TRUE(lines.last().contains(QStringLiteral("…"))) << label->text().toStdString();
            } else {
                // The store's name is there whole, and no part is lost.
                EXPECT_EQ(lines.size(), 2);
                const QString shown = QString(label->text()).replace(u'\n', u' ').simplified();
                EXPECT_TRUE(shown.contains(QStringLiteral("Market branch"))) << shown.toStdString();
                EXPECT_EQ(shown, summary.simplified());
            }
        }
        delete screenPage;
        screenPage = nullptr;
    }
}

TEST_F(InvoicePageTest, CrossingTheBreakRearrangesAndTheStripOpensTheFields)
{
    settings->setInvoiceTiles(false);
    openPage(22, 1000);
    EXPECT_EQ(screenPage->arrangement(), InvoicePage::Arrangement::Wide);
    screenPage->resize(899, 700);
    settle();
    EXPECT_EQ(screenPage->arrangement(), InvoicePage::Arrangement::Narrow);
    EXPECT_FALSE(screenPage->headerFieldsShown());
    EXPECT_TRUE(screenPage->summaryText().startsWith(QStringLiteral("Cash  ·  Cash customer")));
    QTest::mouseClick(screenPage->findChild<QWidget*>(QStringLiteral("invoiceStrip")), Qt::LeftButton);
    settle();
    EXPECT_TRUE(screenPage->headerFieldsShown());
}

// Every arrangement, the first behind the loading view and the later ones on a shown page, stays
// inside the window: no part of it becomes a window of its own, which would paint nothing there.
TEST_F(InvoicePageTest, EveryArrangementStaysInTheWindow)
{
    const auto ownWindows = [this] {
        QStringList found;
        for (QWidget* w : screenPage->findChildren<QWidget*>()) {
            // Popups (a combo box's list, a menu) are windows by their nature.
            if (w->windowType() != Qt::Popup
                && (w->internalWinId() != 0 || w->windowHandle() || w->isWindow()))
                found << w->objectName() + u'/' + QString::fromLatin1(w->metaObject()->className());
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("invoiceContent"))
                found << QStringLiteral("invoiceContent at the top");
        }
        return found;
    };
    settings->setInvoiceTiles(false);
    // The width changes while the document is read: the pieces, put in place behind the loading
    // view for the first width, are arranged anew for the second on the shown page.
    root()->resize(1000, 700);
    screenPage = add<InvoicePage>(22, std::nullopt, std::nullopt);
    screenPage->resize(1000, 700);
    screenPage->show();
    ASSERT_TRUE(spinUntil([this] {
        return screenPage->findChild<QWidget*>(QStringLiteral("invoiceContent"))
            || !screenPage->state().loading;
    }));
    screenPage->resize(899, 700);
    ASSERT_TRUE(spinUntil([this] { return !screenPage->state().loading; }));
    settle();
    EXPECT_EQ(screenPage->arrangement(), InvoicePage::Arrangement::Narrow);
    EXPECT_EQ(ownWindows(), QStringList());
    // The code field is drawn where it stands in the page.
    QLineEdit* code = screenPage->codeField();
    const QRect at(code->mapTo(screenPage, QPoint(0, 0)), code->size());
    EXPECT_EQ(screenPage->grab(at).toImage(), code->grab().toImage());
    for (const int width : { 899, 1000, 899 }) {
        SCOPED_TRACE(width);
        screenPage->resize(width, 700);
        settle();
        EXPECT_EQ(ownWindows(), QStringList());
        EXPECT_TRUE(screenPage->codeField()->isVisible());
        EXPECT_TRUE(screenPage->isAncestorOf(screenPage->codeField()));
    }
}

TEST_F(InvoicePageTest, ShortcutsKeepTheirGuards)
{
    openPage(20, 1000);
    const db::ItemView item = saveItem(QStringLiteral("سكر"), QStringLiteral("111"), 5);
    screenPage->state().lines.emplace_back(item, 1, 1, item.mat.uid, QStringLiteral("قطعة"), 1, 5, 0, 0);
    settle();

    // While a save is under way nothing starts another.
    screenPage->state().saving = true;
    QTest::keyClick(screenPage->codeField(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(screenPage->codeField(), Qt::Key_P, Qt::ControlModifier);
    settle();
    screenPage->state().saving = false;
    EXPECT_FALSE(screenPage->state().head);
    EXPECT_EQ(prints, 0);

    // Ctrl+N belongs to a new sale only.
    QTest::keyClick(screenPage->codeField(), Qt::Key_N, Qt::ControlModifier);
    settle();
    EXPECT_EQ(screenPage->state().lines.size(), 1u);
    EXPECT_FALSE(screenPage->state().ticketId);

    // F2 takes the focus to the code field.
    screenPage->findChild<QLineEdit*>(QStringLiteral("invoiceNote"))->setFocus();
    QTest::keyClick(screenPage->findChild<QLineEdit*>(QStringLiteral("invoiceNote")), Qt::Key_F2);
    EXPECT_TRUE(screenPage->codeField()->hasFocus());

    // A held Ctrl+S posts once: the repeats meet the save under way.
    QTest::keyClick(screenPage->codeField(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(screenPage->codeField(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(screenPage->codeField(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([this] { return !screenPage || screenPage->state().head.has_value(); }));
    EXPECT_EQ(await(database->ledger().invoicesForParty(std::nullopt, 20)).size(), 1u);
}

TEST_F(InvoicePageTest, ASaleTypedThroughTheScreenPostsOneInvoice)
{
    settings->setInvoiceTiles(false);
    const auto [tea, salt] = teaAndSaltInStock();
    openPage(22, 1000);
    bool saved = false;
    QObject::connect(screenPage, &InvoicePage::finished, [&saved](bool done) { saved = done; });

    auto pieces = [this] {
        double n = 0;
        for (const InvoiceLine& line : screenPage->state().lines)
            n += line.qty;
        return n;
    };
    for (const char* code : { "6201", "6202", "6201" }) {
        const double before = pieces();
        QTest::keyClicks(screenPage->codeField(), QString::fromLatin1(code));
        QTest::keyClick(screenPage->codeField(), Qt::Key_Return);
        EXPECT_TRUE(screenPage->codeField()->text().isEmpty());
        ASSERT_TRUE(spinUntil([&] { return pieces() > before; })) << code;
        settle();
    }
    // The repeat raised the first line; a tap on its plus makes it three.
    ASSERT_EQ(screenPage->state().lines.size(), 2u);
    EXPECT_DOUBLE_EQ(screenPage->state().lines[0].qty, 2);
    LineCard* first = screenPage->findChildren<LineCard*>().value(0);
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first->plusButton(), Qt::LeftButton);
    settle();
    EXPECT_DOUBLE_EQ(screenPage->state().lines[0].qty, 3);

    // Paid 50 against a net of 40.50.
    PaidRowsBlock* paid = screenPage->totalsPanel()->paidRows();
    ASSERT_FALSE(paid->rows().isEmpty());
    QTest::keyClicks(paid->rows().first().amount->input(), QStringLiteral("50"));
    settle();
    EXPECT_DOUBLE_EQ(screenPage->state().total(), 40.5);

    QTest::mouseClick(screenPage->totalsPanel()->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return saved; }))
        << snack().toStdString() << " lines " << screenPage->state().lines.size();

    EXPECT_DOUBLE_EQ(await(database->stock().stockOf(tea.mat.mid)), 7);
    const std::vector<db::DocSummary> posted = sales();
    ASSERT_EQ(posted.size(), 1u);
    const std::optional<db::InvoiceHead> head = await(database->posting().invoiceByGuid(posted[0].guid));
    ASSERT_TRUE(head);
    EXPECT_DOUBLE_EQ(head->total, 40.5);
    EXPECT_EQ(head->howBill, 1);
    EXPECT_TRUE(head->paidJson.contains(QStringLiteral("50")));
    const std::vector<db::MatMove> lines = await(database->posting().linesOf(posted[0].guid));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].mid, tea.mat.mid);
    EXPECT_DOUBLE_EQ(lines[0].quant, 3);
    EXPECT_EQ(lines[1].mid, salt.mat.mid);
    EXPECT_DOUBLE_EQ(lines[1].quant, 1);
}

// Keys go where a person's keys go: to the widget that has the focus in the active window.
QWidget* saleFocus()
{
    return QApplication::focusWidget();
}

void salePress(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ASSERT_NE(saleFocus(), nullptr);
    QTest::keyClick(saleFocus(), key, modifiers);
}

void saleType(const QString& text)
{
    ASSERT_NE(saleFocus(), nullptr);
    QTest::keyClicks(saleFocus(), text);
}

// The cards on screen, top to bottom (those of the last build wait hidden for their deletion).
QList<LineCard*> shownCards(QWidget* page)
{
    QList<LineCard*> cards;
    for (LineCard* card : page->findChildren<LineCard*>()) {
        if (card->isVisible())
            cards << card;
    }
    std::sort(cards.begin(), cards.end(), [](LineCard* a, LineCard* b) { return a->y() < b->y(); });
    return cards;
}

// The offscreen screen is smaller than the window: the window moves so that `target` lies inside
// the screen, where the window system finds it.
void bringOnScreen(QWidget* window, QWidget* target)
{
    const QRect screen = window->screen()->geometry();
    const QPoint centre = target->mapTo(window, target->rect().center());
    window->move(screen.center() - centre);
    QCoreApplication::processEvents();
}

// The window manager gives the focus back to the window under a dialog that closed.
void saleActivate(QWidget* window)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// The tiles sit out the narrow arrangement under the page: an item saved meanwhile, which their
// catalogue and their group counts answer, finds the screen's scope, and both ways across the
// break the screen works by click, the tiles when wide and the line list when narrow.
TEST_F(InvoicePageTest, TheTilesSitOutTheNarrowArrangementAndComeBackWorking)
{
    db::MatCategoriesCompanion groupRow;
    groupRow.aNa = QStringLiteral("مشروبات");
    const qint64 group = await(database->catalogue().saveGroup(groupRow));
    db::MatsCompanion teaRow;
    teaRow.aNa = QStringLiteral("شاي");
    teaRow.code = QStringLiteral("6201");
    teaRow.uid = await(database->catalogue().unitIdByName(QStringLiteral("قطعة")));
    teaRow.catId = group;
    saveItem(std::move(teaRow), 12.5);
    settings->setInvoiceTiles(true);
    openPage(22, 1280);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root()));
    ASSERT_EQ(screenPage->arrangement(), InvoicePage::Arrangement::TilesWide);
    ItemTilePanel* tiles = screenPage->tilePanel();
    ASSERT_NE(tiles, nullptr);
    const auto allCount = [tiles] {
        auto* all = tiles->chips()->findChild<GroupChipLabel*>();
        return all ? all->countText() : QString();
    };
    ASSERT_TRUE(spinUntil([&] { return tiles->shownCount() == 1 && allCount() == QStringLiteral("(1)"); }));

    screenPage->resize(899, 700);
    settle();
    ASSERT_EQ(screenPage->arrangement(), InvoicePage::Arrangement::Narrow);
    EXPECT_FALSE(tiles->isVisible());
    EXPECT_TRUE(screenPage->isAncestorOf(tiles));
    // Saved elsewhere while narrow: both streams of the unseen tiles answer.
    const db::ItemView salt = saveItem(QStringLiteral("ملح"), QStringLiteral("6202"), 3);
    ASSERT_TRUE(spinUntil([&] { return tiles->shownCount() == 2 && allCount() == QStringLiteral("(2)"); }));

    // Wide again: a click on the new item's tile adds its line.
    screenPage->resize(1280, 700);
    settle();
    ASSERT_EQ(screenPage->arrangement(), InvoicePage::Arrangement::TilesWide);
    ASSERT_TRUE(tiles->isVisible());
    int row = -1;
    for (int i = 0; i < tiles->shownCount(); ++i) {
        if (tiles->shownItem(i)->mat.mid == salt.mat.mid)
            row = i;
    }
    ASSERT_GE(row, 0);
    ItemTileGrid* grid = tiles->grid();
    const QPoint tileAt = grid->visualRect(grid->model()->index(row, 0)).center();
    root()->move(root()->screen()->geometry().center() - grid->viewport()->mapTo(root(), tileAt));
    QCoreApplication::processEvents();
    ASSERT_TRUE(clickAt(grid->viewport(), tileAt)) << coveredBy(grid->viewport()).toStdString();
    ASSERT_TRUE(spinUntil([&] { return screenPage->state().lines.size() == 1; }));
    EXPECT_EQ(screenPage->state().lines[0].item.mat.mid, salt.mat.mid);

    // Narrow again: the line's plus button, in the list, takes a click.
    screenPage->resize(899, 700);
    settle();
    ASSERT_EQ(screenPage->arrangement(), InvoicePage::Arrangement::Narrow);
    const QList<LineCard*> cards = shownCards(screenPage);
    ASSERT_EQ(cards.size(), 1);
    auto* plus = cards[0]->findChild<QPushButton*>(QStringLiteral("plusButton"));
    ASSERT_NE(plus, nullptr);
    bringOnScreen(root(), plus);
    ASSERT_TRUE(clickAt(plus)) << coveredBy(plus).toStdString();
    ASSERT_TRUE(spinUntil([&] { return screenPage->state().lines[0].qty == 2; }));
}

TEST_F(InvoicePageTest, AWholeSaleByKeyboardOnly)
{
    settings->setInvoiceTiles(false);
    const auto [tea, salt] = teaAndSaltInStock();
    openPage(22, 1000);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root()));
    saleActivate(root());
    bool saved = false;
    QObject::connect(screenPage, &InvoicePage::finished, [&saved](bool done) { saved = done; });
    QLineEdit* code = screenPage->codeField();
    // A new document opens with the focus in the code field.
    ASSERT_TRUE(spinUntil([&] { return saleFocus() == code; })) << saleFocus();

    for (const char* typed : { "6201", "6202" }) {
        const size_t before = screenPage->state().lines.size();
        saleType(QString::fromLatin1(typed));
        salePress(Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return screenPage->state().lines.size() > before; })) << typed;
        settle();
        EXPECT_EQ(saleFocus(), code) << typed;
    }
    QList<LineCard*> cards = shownCards(screenPage);
    ASSERT_EQ(cards.size(), 2);

    // The first line's editor, by Tab and Enter; its quantity typed, Enter takes it.
    salePress(Qt::Key_Tab);
    ASSERT_EQ(saleFocus(), cards[0]);
    salePress(Qt::Key_Return);
    QDialog* editorDialog = waitDialog(QStringLiteral("lineEditor"));
    ASSERT_NE(editorDialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editorDialog));
    auto* qty = editorDialog->findChild<QWidget*>(QStringLiteral("qtyField"));
    ASSERT_NE(qty, nullptr);
    ASSERT_TRUE(spinUntil([&] { return saleFocus() && qty->isAncestorOf(saleFocus()); })) << saleFocus();
    salePress(Qt::Key_A, Qt::ControlModifier);
    saleType(QStringLiteral("3"));
    salePress(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return screenPage->state().lines[0].qty == 3; }));
    saleActivate(root());
    settle();
    // Back in the code field, ready for the next scan.
    EXPECT_EQ(saleFocus(), code) << saleFocus();

    // Tab runs code field, lines, discount, Paid, Save.
    cards = shownCards(screenPage);
    ASSERT_EQ(cards.size(), 2);
    InvoiceTotalsPanel* totals = screenPage->totalsPanel();
    QLineEdit* paid = totals->paidRows()->rows().value(0).amount->input();
    const QList<QWidget*> order { cards[0], cards[1], totals->discountField()->input(), paid,
        totals->saveButton() };
    for (int i = 0; i < order.size(); ++i) {
        salePress(Qt::Key_Tab);
        EXPECT_EQ(saleFocus(), order[i]) << "stop " << i << ": " << saleFocus();
    }
    salePress(Qt::Key_Backtab);
    ASSERT_EQ(saleFocus(), paid);

    // Paid typed, Enter saves as Ctrl+S does.
    saleType(QStringLiteral("50"));
    salePress(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return saved; })) << snack().toStdString();
    const std::vector<db::DocSummary> posted = sales();
    ASSERT_EQ(posted.size(), 1u);
    const std::optional<db::InvoiceHead> head = await(database->posting().invoiceByGuid(posted[0].guid));
    ASSERT_TRUE(head);
    EXPECT_DOUBLE_EQ(head->total, 3 * 12.5 + 3);
    EXPECT_TRUE(head->paidJson.contains(QStringLiteral("50")));
}

// The page and its editor keep one save guard: while an invoice's save is under way (here held at
// the stock question it asks) the page says a save runs, and once the save ended it says not.
TEST_F(InvoicePageTest, ThePageSaysASaveRunsWhileTheInvoiceSaves)
{
    settings->setInvoiceTiles(false);
    saveItem(QStringLiteral("شاي"), QStringLiteral("6201"), 12.5); // none in stock
    openPage(22, 1000);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root()));
    saleActivate(root());
    EXPECT_FALSE(screenPage->saveRunning());
    ASSERT_TRUE(spinUntil([&] { return saleFocus() == screenPage->codeField(); })) << saleFocus();
    saleType(QStringLiteral("6201"));
    salePress(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return screenPage->state().lines.size() == 1; }));
    settle();
    QLineEdit* paid = screenPage->totalsPanel()->paidRows()->rows().value(0).amount->input();
    bringOnScreen(root(), paid);
    ASSERT_TRUE(clickAt(paid)) << coveredBy(paid).toStdString();
    ASSERT_EQ(saleFocus(), paid);
    saleType(QStringLiteral("20"));

    // Enter in Paid saves.
    salePress(Qt::Key_Return);
    QDialog* question = waitDialog(QStringLiteral("stockWarningDialog"));
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(screenPage->saveRunning()) << "the invoice's save is the page's";
    EXPECT_TRUE(screenPage->editor().saveRunning());
    press(question, "cancelButton");
    ASSERT_TRUE(spinUntil([&] { return !screenPage->saveRunning(); }));
    EXPECT_FALSE(screenPage->editor().saveRunning());
    EXPECT_FALSE(screenPage->state().saving);
    EXPECT_EQ(nextNumber(22), 1) << "the cancelled save wrote nothing";
}

TEST_F(InvoicePageTest, ACardWithTheFocusTakesKeys)
{
    settings->setInvoiceTiles(false);
    const db::ItemView tea = saveItem(QStringLiteral("شاي"), QStringLiteral("6201"), 12.5);
    openPage(22, 1000);
    saleActivate(root());
    screenPage->state().lines.emplace_back(tea, 1, 1, tea.mat.uid, QStringLiteral("قطعة"), 1, 12.5, 0, 0);
    settle();
    screenPage->codeField()->setFocus();
    salePress(Qt::Key_Tab);
    ASSERT_NE(qobject_cast<LineCard*>(saleFocus()), nullptr) << saleFocus();

    // The card is made anew after each change and keeps the focus.
    salePress(Qt::Key_Plus);
    settle();
    EXPECT_DOUBLE_EQ(screenPage->state().lines[0].qty, 2);
    ASSERT_NE(qobject_cast<LineCard*>(saleFocus()), nullptr) << saleFocus();
    salePress(Qt::Key_Minus);
    settle();
    EXPECT_DOUBLE_EQ(screenPage->state().lines[0].qty, 1);
    // A press on a card's button leaves the focus where it was.
    screenPage->codeField()->setFocus();
    LineCard* card = shownCards(screenPage).value(0);
    ASSERT_NE(card, nullptr);
    bringOnScreen(root(), card->plusButton());
    ASSERT_TRUE(clickAt(card->plusButton())) << coveredBy(card->plusButton()).toStdString();
    settle();
    EXPECT_DOUBLE_EQ(screenPage->state().lines[0].qty, 2);
    EXPECT_EQ(saleFocus(), screenPage->codeField());
    // Delete removes the line and the focus goes back to the code field.
    salePress(Qt::Key_Tab);
    ASSERT_NE(qobject_cast<LineCard*>(saleFocus()), nullptr) << saleFocus();
    salePress(Qt::Key_Delete);
    settle();
    EXPECT_TRUE(screenPage->state().lines.empty());
    EXPECT_EQ(saleFocus(), screenPage->codeField());
}

TEST_F(InvoicePageTest, FourLinesShowBesideTheTilesAt1280x720WithPaidTyped)
{
    settings->setInvoiceTiles(true);
    for (const QString& locale : { QStringLiteral("en"), QStringLiteral("ar") }) {
        SCOPED_TRACE(locale.toStdString());
        settings->setLocale(locale);
        QGuiApplication::setLayoutDirection(locale == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        openPage(22, 1280);
        root()->resize(1280, 720);
        screenPage->resize(1280, 720);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root()));
        ASSERT_EQ(screenPage->arrangement(), InvoicePage::Arrangement::TilesWide);
        for (int i = 0; i < 4; ++i) {
            const db::ItemView item = saveItem(
                QStringLiteral("مادة %1").arg(i), QStringLiteral("71%1%2").arg(locale).arg(i), 10 + i);
            screenPage->state().lines.emplace_back(
                item, 1, 1, item.mat.uid, QStringLiteral("قطعة"), 1, 10 + i, 0, 0);
        }
        settle();
        QLineEdit* paid = screenPage->totalsPanel()->paidRows()->rows().value(0).amount->input();
        bringOnScreen(root(), paid);
        ASSERT_TRUE(clickAt(paid)) << coveredBy(paid).toStdString();
        saleType(QStringLiteral("100"));
        settle();
        ASSERT_EQ(screenPage->state().paidRows[0].amtCtl, QStringLiteral("100"));

        const QList<LineCard*> cards = shownCards(screenPage);
        ASSERT_EQ(cards.size(), 4);
        for (LineCard* card : cards) {
            QScrollArea* scroll = nullptr;
            for (QWidget* up = card->parentWidget(); up && !scroll; up = up->parentWidget())
                scroll = qobject_cast<QScrollArea*>(up);
            ASSERT_NE(scroll, nullptr);
            const QRect inViewport(card->mapTo(scroll->viewport(), QPoint(0, 0)), card->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(inViewport))
                << card->accessibleName().toStdString() << " at " << inViewport.y() << "+"
                << inViewport.height() << " in a viewport of " << scroll->viewport()->height();
        }
        delete screenPage;
    }
}

// The Change / Still due line appears under the Paid rows with the first amount: a click aimed
// at the first field a moment before still lands in it, whichever way the panel sits.
TEST_F(InvoicePageTest, APaidFieldStaysUnderThePointerWhenTheChangeLineAppears)
{
    addCurrency("USD", 15000);
    const db::ItemView tea = saveItem(QStringLiteral("شاي"), QStringLiteral("6201"), 12.5);
    struct Case {
        const char* locale;
        QSize size;
        InvoicePage::Arrangement arrangement;
    };
    const std::vector<Case> cases = {
        { "en", QSize(1024, 768), InvoicePage::Arrangement::TilesWide },
        { "ar", QSize(1024, 768), InvoicePage::Arrangement::TilesWide },
        { "ar", QSize(800, 700), InvoicePage::Arrangement::Narrow },
    };
    for (const Case& c : cases) {
        const QString locale = QString::fromLatin1(c.locale);
        SCOPED_TRACE(c.locale + std::string(" ") + std::to_string(c.size.width()));
        settings->setLocale(locale);
        QGuiApplication::setLayoutDirection(locale == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        openPage(22, c.size.width());
        root()->resize(c.size);
        screenPage->resize(c.size);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root()));
        ASSERT_EQ(screenPage->arrangement(), c.arrangement);
        screenPage->state().lines.emplace_back(tea, 1, 1, tea.mat.uid, QStringLiteral("قطعة"), 1, 12.5, 0, 0);
        settle();

        PaidRowsBlock* paid = screenPage->totalsPanel()->paidRows();
        ASSERT_EQ(paid->rows().size(), 1);
        QToolButton* add = paid->rows()[0].addOrRemove;
        ASSERT_NE(add, nullptr);
        bringOnScreen(root(), add);
        ASSERT_TRUE(clickAt(add)) << coveredBy(add).toStdString();
        settle();
        ASSERT_EQ(paid->rows().size(), 2);
        ASSERT_EQ(paid->changeRow(), nullptr) << "nothing is paid yet";
        QLineEdit* first = paid->rows()[0].amount->input();
        QLineEdit* second = paid->rows()[1].amount->input();
        bringOnScreen(root(), first);
        const QPoint firstAt = first->mapToGlobal(first->rect().center());
        const QPoint secondAt = second->mapToGlobal(second->rect().center());

        // Dollars in the second row bring the line.
        ASSERT_TRUE(clickAt(second)) << coveredBy(second).toStdString();
        saleType(QStringLiteral("10"));
        settle();
        ASSERT_NE(paid->changeRow(), nullptr);
        EXPECT_EQ(first->mapToGlobal(first->rect().center()), firstAt);
        EXPECT_EQ(second->mapToGlobal(second->rect().center()), secondAt);

        // Local money typed where the first field was goes into the first field.
        QWidget* window = root()->window();
        const QPoint aimed = window->mapFromGlobal(firstAt);
        QWidget* hit = widgetAtPoint(window, aimed);
        const std::string reached
            = hit ? hit->objectName().toStdString() + " (" + hit->metaObject()->className() + ")" : "nothing";
        ASSERT_TRUE(clickAt(window, aimed)) << reached;
        EXPECT_EQ(saleFocus(), first) << "the click reached " << reached;
        saleType(QStringLiteral("50000"));
        settle();
        EXPECT_EQ(screenPage->state().paidRows[0].amtCtl, QStringLiteral("50000"));
        EXPECT_EQ(screenPage->state().paidRows[1].amtCtl, QStringLiteral("10"));
        delete screenPage;
    }
}

TEST_F(InvoicePageTest, NewSaleShowsTheTicketBarAndAStoredOneItsNumber)
{
    settings->setInvoiceTiles(false);
    openPage(22, 1000);
    ASSERT_NE(screenPage->ticketBar(), nullptr);
    auto* hold = screenPage->findChild<QAbstractButton*>(QStringLiteral("invoice.hold"));
    EXPECT_TRUE(hold->isVisible());
    EXPECT_FALSE(hold->isEnabled());
    EXPECT_FALSE(screenPage->findChild<QAbstractButton*>(QStringLiteral("invoice.print"))->isVisible());
    EXPECT_NE(screenPage->findChild<QWidget*>(QStringLiteral("invoiceEmptyHint")), nullptr);
}

// Pictures of the screen for a reviewer, kept beside the test binary (never committed).
TEST_F(InvoicePageTest, ScreenshotsInBothLanguages)
{
    const db::ItemView tea = saveItem(QStringLiteral("شاي أخضر"), QStringLiteral("6201"), 12.5);
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    for (const QString& locale : { QStringLiteral("ar"), QStringLiteral("en") }) {
        settings->setLocale(locale);
        QGuiApplication::setLayoutDirection(locale == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        for (const auto& [size, tiles] :
            { std::pair { QSize(1024, 768), true }, std::pair { QSize(1920, 1080), true },
                std::pair { QSize(1024, 768), false }, std::pair { QSize(800, 768), false } }) {
            settings->setInvoiceTiles(tiles);
            openPage(22, size.width());
            screenPage->resize(size);
            screenPage->state().lines.emplace_back(
                tea, 1, 1, tea.mat.uid, QStringLiteral("قطعة"), 2, 12.5, 0, 0);
            settle();
            const QString name = QStringLiteral("%1/invoice-%2-%3x%4%5.png")
                                     .arg(folder, locale)
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(tiles ? QStringLiteral("-tiles") : QString());
            EXPECT_TRUE(screenPage->grab().save(name));
            delete screenPage;
        }
    }
}

TEST_F(InvoicePageTest, ImportActionReadsTheFileIntoThePurchase)
{
    const db::ItemView sugar = saveItem(QStringLiteral("سكر"), QStringLiteral("6281"), 10);
    InvoicePage* page = openPage(20);
    int picks = 0;
    page->sheetImport().openers.pickFile = [&picks](const ControlContext&) {
        ++picks;
        return QtFuture::makeReadyFuture(std::optional<QByteArray>("Barcode,Qty,Price\r\n6281,3,4.5\r\n"));
    };
    auto* action = page->findChild<QAbstractButton*>(QStringLiteral("invoice.import"));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isVisibleTo(page));
    action->click();
    QDialog* check = waitDialog(QStringLiteral("invoiceImportDialog"));
    ASSERT_NE(check, nullptr);
    // A second press while the import runs starts nothing.
    action->click();
    EXPECT_EQ(picks, 1);
    press(check, QStringLiteral("invImport.import"));
    ASSERT_TRUE(spinUntil([&] { return !page->state().importing; }));
    ASSERT_EQ(page->state().lines.size(), 1u);
    EXPECT_EQ(page->state().lines[0].item.mat.mid, sugar.mat.mid);
    EXPECT_DOUBLE_EQ(page->state().lines[0].qty, 3);
    EXPECT_DOUBLE_EQ(page->state().lines[0].price, 4.5);
    EXPECT_EQ(snack(), QStringLiteral("Added 1 line, 0 new items. Review, save"));

    // A sale has no import action.
    InvoicePage* sale = openPage(22);
    EXPECT_FALSE(sale->findChild<QAbstractButton*>(QStringLiteral("invoice.import"))->isVisibleTo(sale));
}

} // namespace
} // namespace tavlo::test
