/*
 * Drives the print design, tax, discount, logo, printer and cash drawer parts of the settings page
 * with clicks and keystrokes, then compares what the settings object stored with what the widgets
 * show. A test first opens the page, which find(), design() and unfold() all depend on, then
 * unfolds a section so that its controls can be reached and tapped. Picture choice, printer
 * listing and port listing are swapped for answers the test supplies, handed to the page before
 * the control that asks for them is used. Results that arrive later, such as a copied logo, a
 * listing or a print job, are awaited with spinUntil before they are checked. Two tests use real
 * CUPS queues named by environment variables and skip themselves when those are not set.
 */
#include "ui/settings/settings_page_fixture.h"

#include "devices/serial_pty.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/devices/cash_drawer.h"
#include "tavlo/l10n/invoice_editor_texts.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/picture_files_dialog.h"
#include "tavlo/ui/controls/discount_mode_toggle.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/settings/cash_drawer_section.h"
#include "tavlo/ui/settings/discounts_section.h"
#include "tavlo/ui/settings/logo_section.h"
#include "tavlo/ui/settings/print_design_section.h"
#include "tavlo/ui/settings/printer_choice_dialog.h"
#include "tavlo/ui/settings/serial_pickers.h"
#include "tavlo/ui/settings/tax_section.h"
#include "tavlo/ui/settings/win_printers_section.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <future>

namespace tavlo::test {

namespace {

using namespace std::chrono_literals;

// The open dialog answered with the paths the test gives.
class PrintSectionsPictures : public PictureFilesDialog {
public:
    // Ignores the title and filter arguments and hands back a future that is already finished, so
    // no dialog appears and the test never waits for a person.
    QFuture<QStringList> openPictures(const QString&, const QStringList&) override
    {
        ++asked;
        return QtFuture::makeReadyFuture(answer);
    }
    // Left empty, this is the answer of a cancelled dialog. A test sets it before tapping the
    // choose button, because it is read at the moment of the call.
    QStringList answer;
    // Proves that the tap reached the dialog even when the answer is empty and nothing else
    // changes.
    int asked = 0;
};

// The printing and device sections of the settings page, driven as the user does.
class PrintSectionsTest : public SettingsPageTest {
protected:
    // The fixture's temporary support directory, where the logo copy goes.
    static QString support() { return db::AppDirs::supportDir(); }

    // Looks the section up afresh at every call through the current page, so open() must have run
    // first.
    PrintDesignSection* design() const { return find<PrintDesignSection>("section.printDesign"); }

    // Replaces the field's text as a person does: select all, then the keys.
    void retype(QLineEdit* field, const QString& text)
    {
        // The tap puts the keyboard focus in the field. Backspace then clears the selection by
        // itself, so an empty text still leaves the field empty instead of keeping its old
        // content.
        tap(field);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        FakeUiHost::type(field, text);
    }

    // Taps a "Select printer" button and answers the list of the printer choice once it is up.
    QListWidget* choicesAfter(QPushButton* select)
    {
        // The count is taken before the tap so that a dialog left from an earlier choice is not
        // mistaken for the new one. The dialog may come up only after the printers were listed,
        // hence the wait. A timeout gives a null list, which callers must assert on before using
        // it.
        const qsizetype before = host.dialogs.size();
        tap(select);
        if (!spinUntil([&] {
                return host.dialogs.size() > before && host.last()
                    && host.last()->objectName() == QStringLiteral("printerChoiceDialog");
            }))
            return nullptr;
        return host.last()->findChild<QListWidget*>(QStringLiteral("printerChoices"));
    }
    // A closed combo box's next or first entry, chosen with the keyboard.
    static void chooseWithKey(QComboBox* box, Qt::Key key)
    {
        // The popup is never opened: the key goes to the closed box, which changes its current
        // entry directly. Down moves one entry on and Home goes to the first.
        box->setFocus();
        QTest::keyClick(box, key);
    }

    static QStringList optionTexts(QListWidget* list)
    {
        QStringList out;
        // U+2066 and U+2069 are invisible marks that isolate text direction. They are stripped
        // from a copy of each item's text, so the results compare equal to plain literals while
        // the list itself stays untouched.
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text().remove(QChar(0x2066)).remove(QChar(0x2069));
        return out;
    }
    void clickOption(QListWidget* list, int row)
    {
        // The row is scrolled into view first because its rectangle is given in viewport
        // coordinates and could otherwise lie outside the visible part. The click goes to the
        // viewport, which is the widget that receives an item view's mouse events.
        list->scrollToItem(list->item(row));
        const QRect at = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    }

    static QByteArray png(const QColor& colour)
    {
        // Encodes a small single-colour image in memory, giving bytes that really decode as a
        // picture. The 60 by 30 size differs from the height the logo is shown at, so the scaling
        // can be checked.
        QImage image(60, 30, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    QString picture(const QString& name, const QByteArray& bytes)
    {
        // Name and content are independent, so a test can give plain text a picture's suffix. The
        // file is closed when it goes out of scope, before the caller sees the returned full path.
        QFile file(QDir(_pictures.path()).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Holds the source pictures apart from the support directory, so a logo found there must have
    // been copied. It is deleted together with the test object.
    QTemporaryDir _pictures;
};

// Types each text into its field and checks two things separately: the number stored after
// parsing, fallback and clamping, and the text in the field, which must not be rewritten to match
// the stored number.
TEST_F(PrintSectionsTest, NumberFieldsStoreTheNumberReadOrTheirFallbackThroughTheClamp)
{
    open(LockLevel::admin);
    unfold(QStringLiteral("printDesign"));
    unfold(QStringLiteral("tax"));
    // The rate fields are hidden while tax is off, so it is switched on before they are tapped.
    settings->setTaxEnabled(true);
    auto* tax = find<TaxSection>("section.tax");

    struct Case {
        const char* field;
        const char* text;
        double stored;
    };
    // Maps a case's short field name to its getter. The last return serves "buy", and would also
    // serve a misspelt name, so a new field needs its own branch.
    const auto read = [this](const QString& field) -> double {
        if (field == QLatin1String("left"))
            return settings->printMarginL();
        if (field == QLatin1String("right"))
            return settings->printMarginR();
        if (field == QLatin1String("top"))
            return settings->printMarginTop();
        if (field == QLatin1String("cut"))
            return settings->printCutFeed();
        if (field == QLatin1String("a4"))
            return settings->a4Margin();
        if (field == QLatin1String("sale"))
            return settings->saleTaxRate();
        return settings->purchaseTaxRate();
    };
    // The cases run in this order on one open page, each replacing the text before it. An empty
    // field falls back to 0, except the A4 margin, which falls back to 10. Clamping comes after
    // reading: an A4 margin of 2 is raised to 3 and 45 is lowered to 30, while "1,500" is read as
    // a grouped thousand and lowered to the left margin's 15.
    const Case cases[] = {
        { "left", "2.5", 2.5 },
        { "left", "25", 15 }, // shows 25, stores the clamp
        { "left", "", 0 },
        { "left", "1,5", 0 }, // a comma is no decimal mark
        { "left", "1,500", 15 },
        { "right", "٤", 4 },
        { "top", "25", 20 },
        { "top", "", 0 },
        { "cut", "2.5", 3 }, // halves away from zero
        { "cut", "20", 12 },
        { "cut", "", 0 },
        { "cut", "4.4", 4 },
        { "a4", "", 10 },
        { "a4", "2", 3 },
        { "a4", "45", 30 },
        { "a4", "12.5", 12.5 },
        { "sale", "7.5", 7.5 },
        { "sale", "150", 150 }, // no clamp
        { "sale", "", 0 },
        { "buy", "1,5", 0 },
        { "buy", "16", 16 },
    };
    for (const Case& c : cases) {
        const QString field = QString::fromLatin1(c.field);
        SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
        // The names left, right and top reach the final branch and are passed on to marginField()
        // as they are.
        NumField* number = field == QLatin1String("cut") ? design()->cutFeedField()
            : field == QLatin1String("a4")               ? design()->a4MarginField()
            : field == QLatin1String("sale")             ? tax->saleField()
            : field == QLatin1String("buy")              ? tax->buyField()
                                                         : design()->marginField(field);
        retype(number->input(), QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(read(field), c.stored);
        // For "25" in the left margin the field must still show 25 although 15 was stored.
        EXPECT_EQ(number->input()->text(), QString::fromUtf8(c.text)) << "the field keeps what was typed";
    }
    // The page keeps the texts for its life.
    EXPECT_EQ(page->marginText(QStringLiteral("left")), QStringLiteral("1,500"));
    // These are the last texts the table typed into each field, so reordering or adding cases
    // changes what is expected here.
    EXPECT_EQ(page->a4MarginText(), QStringLiteral("12.5"));
    EXPECT_EQ(page->buyTaxText(), QStringLiteral("16"));
}

// Checks the list of widths first as a plain function of paper and stored width, then as the
// picker on the page shows it while the paper changes.
TEST_F(PrintSectionsTest, ThePrintableWidthChoicesFollowThePaperAndTheStoredWidth)
{
    struct Case {
        int paper;
        int stored;
        QList<int> choices;
        QStringList texts;
    };
    // The list starts with 0 for the paper's standard width, then the paper's narrower width, then
    // the stored width if it is not there yet. So 58 mm with 400 stored gives 0, 360, 400, while
    // 58 mm with 360 stored gives just 0, 360. The page checks below use entries 2 and 4 by index,
    // so the order of this table matters.
    const Case cases[] = {
        { 58, 0, { 0, 360 }, { "Standard (384 dots)", "360 dots" } },
        { 80, 520, { 0, 512, 520 }, { "Standard (576 dots)", "512 dots", "520 dots" } },
        { 80, 0, { 0, 512 }, { "Standard (576 dots)", "512 dots" } },
        { 58, 360, { 0, 360 }, { "Standard (384 dots)", "360 dots" } }, // no repeat
        { 58, 400, { 0, 360, 400 }, { "Standard (384 dots)", "360 dots", "400 dots" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 mm, %2 dots").arg(c.paper).arg(c.stored).toStdString());
        EXPECT_EQ(PrintDesignSection::printableWidths(c.paper, c.stored), c.choices);
    }

    // On the page: the picker shows the stored width; 80 mm after 58 mm drops it.
    settings->setPaperWidth(58);
    // Stored before the page opens, so the picker has to build its first list from what the
    // settings already hold.
    settings->setPrintDots(400);
    open(LockLevel::admin);
    unfold(QStringLiteral("printDesign"));
    unfold(QStringLiteral("winPrinters"));
    QComboBox* dots = design()->printableWidthBox();
    // Reads the box anew at each call, since its entries are replaced when the paper changes.
    const auto shown = [dots] {
        QStringList out;
        for (int i = 0; i < dots->count(); ++i)
            out << dots->itemText(i);
        return out;
    };
    EXPECT_EQ(shown(), cases[4].texts);
    EXPECT_EQ(dots->currentText(), QStringLiteral("400 dots"));
    tap(find<WinPrintersSection>("section.winPrinters")->paper80());
    EXPECT_EQ(settings->paperWidth(), 80);
    // The 400 dots chosen for the 58 mm paper are not carried over: the stored width returns to 0,
    // and thermalDots() then resolves that 0 to the 576 dots of 80 mm paper.
    EXPECT_EQ(settings->printDots(), 0);
    EXPECT_EQ(settings->thermalDots(), 576);
    EXPECT_EQ(shown(), cases[2].texts);
    EXPECT_EQ(dots->currentText(), QStringLiteral("Standard (576 dots)"));
    // A choice stores it.
    chooseWithKey(dots, Qt::Key_Down);
    // Down moves from the standard entry at index 0 to index 1, which is 512 dots on this paper.
    EXPECT_EQ(settings->printDots(), 512);

    // Arabic.
    settings->setLocale(QStringLiteral("ar"));
    // The locale changes while the page is open, so this checks that the existing box gets its
    // entries retranslated without the page being built again.
    EXPECT_EQ(dots->itemText(0), QStringLiteral("قياسي (576 نقطة)"));
    EXPECT_EQ(dots->itemText(1), QStringLiteral("512 نقطة"));
}

// Checks that every change reaches the settings with no save step: the stored value is read
// straight after each tap or key.
TEST_F(PrintSectionsTest, TheDesignControlsStoreAtOnce)
{
    open(LockLevel::admin);
    unfold(QStringLiteral("printDesign"));
    PrintDesignSection* d = design();

    tap(find<QPushButton>("set.paperA4"));
    // No wait is needed between the tap and this check, because the store happens while the click
    // is being handled.
    EXPECT_EQ(settings->printPaper(), QStringLiteral("a4"));
    tap(find<QPushButton>("set.printTwoCopies"));
    EXPECT_EQ(settings->printCopies(), 2);
    tap(find<QCheckBox>("printNote"));
    EXPECT_FALSE(settings->printNote());

    // Header and footer lines as typed, at every keystroke, spaces kept.
    tap(d->headerField(2));
    // The leading space is the point of this text: trimming it would make both the stored line and
    // the page's copy differ.
    FakeUiHost::type(d->headerField(2), QStringLiteral(" Main st"));
    EXPECT_EQ(settings->printHeader(2), QStringLiteral(" Main st"));
    EXPECT_EQ(page->headerText(2), QStringLiteral(" Main st"));
    // The first footer line comes with a default text, so it is retyped rather than typed into,
    // which would add to "Thank you".
    EXPECT_EQ(d->footerField(1)->text(), QStringLiteral("Thank you"));
    retype(d->footerField(1), QStringLiteral("See you"));
    // The stored footer is optional, so the expected text is wrapped to compare a set value with a
    // set value.
    EXPECT_EQ(settings->printFooter(1), std::optional<QString>(QStringLiteral("See you")));
    EXPECT_EQ(page->footerText(1), QStringLiteral("See you"));

    // Columns: the name cannot be switched off; the others switch; widths by the slider.
    EXPECT_FALSE(d->columnSwitch(QStringLiteral("name"))->isEnabled());
    // Unit starts switched off and price switched on, so the two taps below cover both directions.
    EXPECT_FALSE(d->columnSwitch(QStringLiteral("unit"))->isChecked());
    EXPECT_TRUE(d->columnSwitch(QStringLiteral("price"))->isChecked());
    tap(d->columnSwitch(QStringLiteral("unit")));
    EXPECT_TRUE(settings->printColumn(QStringLiteral("unit")));
    tap(d->columnSwitch(QStringLiteral("price")));
    EXPECT_FALSE(settings->printColumn(QStringLiteral("price")));
    QSlider* width = d->columnSlider(QStringLiteral("name"));
    EXPECT_EQ(width->value(), 5);
    // The tap gives the slider the keyboard and must leave its value alone: two steps to the right
    // from 5 then end at 7. End jumps to the slider's maximum of 10, which the label beside it
    // must show too.
    tap(width);
    QTest::keyClick(width, Qt::Key_Right);
    QTest::keyClick(width, Qt::Key_Right);
    EXPECT_EQ(settings->printColumnWidth(QStringLiteral("name")), 7);
    QTest::keyClick(width, Qt::Key_End);
    EXPECT_EQ(settings->printColumnWidth(QStringLiteral("name")), 10);
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("printColWValue.name"))->text(), QStringLiteral("10"));
    // The column names are the catalogue's.
    EXPECT_EQ(d->columnSwitch(QStringLiteral("dis"))->text(), QStringLiteral("Discount"));
    EXPECT_EQ(PrintDesignSection::colName(*scope->texts(), QStringLiteral("other")), QStringLiteral("Total"));
    tap(find<QCheckBox>("printMainEquivalent"));
    EXPECT_FALSE(settings->printMainEquivalent());

    // The preview opens over the page.
    tap(d->previewButton());
    // The preview is pushed on the navigator that holds the settings page, so the check looks at
    // the navigator's top page and not for a new dialog.
    ASSERT_TRUE(spinUntil([&] { return nav->top()->objectName() == QStringLiteral("printPreviewPage"); }));
}

// Checks that each document type has its own discount settings, and that switching tax off only
// hides the rates and leaves their values in place.
TEST_F(PrintSectionsTest, DiscountsAndTaxStoreAndTaxOffHidesTheRates)
{
    open(LockLevel::admin);
    unfold(QStringLiteral("lineDiscounts"));
    unfold(QStringLiteral("tax"));
    auto* discounts = find<DiscountsSection>("section.lineDiscounts");
    EXPECT_EQ(discounts->lineSwitch(22)->text(), QStringLiteral("Allow line discount on Sale Invoice"));
    // All document types start with line discounts allowed and the mode not set to percent. The
    // single changes below are measured against this state.
    for (int type : DiscountsSection::docTypes()) {
        EXPECT_TRUE(discounts->lineSwitch(type)->isChecked());
        EXPECT_FALSE(discounts->modeToggle(type)->isPct());
    }
    tap(discounts->lineSwitch(20));
    EXPECT_FALSE(settings->lineDiscount(20));
    // Another type is read after each change, here 22 after 20 and below 21 after 23, to show that
    // the change did not spread.
    EXPECT_TRUE(settings->lineDiscount(22));
    tap(discounts->modeToggle(23)->percentSegment());
    EXPECT_TRUE(settings->discountPercent(23));
    EXPECT_TRUE(discounts->modeToggle(23)->isPct());
    EXPECT_FALSE(settings->discountPercent(21));

    auto* tax = find<TaxSection>("section.tax");
    EXPECT_FALSE(tax->ratesBlock()->isVisible());
    tap(tax->enabledSwitch());
    EXPECT_TRUE(settings->taxEnabled());
    // Asserted rather than expected, because the rate field and the switch used next lie inside
    // this block and could not be tapped while it is hidden.
    ASSERT_TRUE(tax->ratesBlock()->isVisible());
    retype(tax->saleField()->input(), QStringLiteral("11"));
    tap(tax->includeSwitch());
    EXPECT_TRUE(settings->pricesIncludeTax());
    tap(tax->enabledSwitch());
    EXPECT_FALSE(tax->ratesBlock()->isVisible());
    // The rate typed while the block was visible is still 11 after tax went off, so switching tax
    // on again brings it back.
    EXPECT_DOUBLE_EQ(settings->saleTaxRate(), 11) << "the rates stay";
    EXPECT_TRUE(settings->pricesIncludeTax());
}

// Follows one logo through a cancelled choice, a good picture, a refused file, removal and a path
// whose file does not exist. The steps build on each other, since the refusal must leave the logo
// of the step before in place.
TEST_F(PrintSectionsTest, TheLogoIsCopiedOffTheUiThreadAndARefusedPictureSaysWhy)
{
    auto pictures = std::make_shared<PrintSectionsPictures>();
    open(LockLevel::admin);
    page->setPictureDialog(pictures);
    unfold(QStringLiteral("logo"));
    auto* logo = find<LogoSection>("section.logo");
    EXPECT_FALSE(logo->removeButton()->isVisible());
    EXPECT_FALSE(logo->picture()->isVisible());

    // Cancelled: nothing.
    tap(logo->chooseButton());
    EXPECT_EQ(pictures->asked, 1);
    // A cancelled choice gives no signal to wait for, so the event loop runs briefly to let an
    // unwanted copy start before the checks.
    spinFor(10);
    EXPECT_FALSE(page->busy());
    EXPECT_TRUE(settings->logoPath().isEmpty());

    pictures->answer = { picture(QStringLiteral("Sign.PNG"), png(Qt::red)) };
    tap(logo->chooseButton());
    // The copy gets a fixed name with the source's suffix in lower case, so Sign.PNG becomes
    // logo.png in the support directory.
    const QString target = QDir(support()).filePath(QStringLiteral("logo.png"));
    // The copy runs off the UI thread, so both the stored path and the end of the busy state are
    // awaited. The picture is awaited separately, as it may appear later than the path.
    ASSERT_TRUE(spinUntil([&] { return settings->logoPath() == target && !page->busy(); }));
    ASSERT_TRUE(spinUntil([&] { return logo->picture()->isVisible(); }));
    EXPECT_EQ(logo->shownPath(), target);
    // The source is 30 pixels high, so 56 shows that the picture is scaled to the height of its
    // place.
    EXPECT_EQ(logo->picture()->height(), 56);
    EXPECT_TRUE(logo->removeButton()->isVisible());

    // Not a picture: the old logo and its path stay, and the message says why.
    pictures->answer = { picture(QStringLiteral("notes.jpg"), QByteArray("not a picture at all")) };
    tap(logo->chooseButton());
    // The file has a picture's suffix but plain text inside, so only a look at its bytes can
    // refuse it. The path and the copied file checked next must be those of the earlier logo.
    ASSERT_TRUE(spinUntil([&] { return !page->busy() && !snack().isEmpty(); }));
    EXPECT_EQ(snack(), SettingsTexts::logoNotPicture.en.toString());
    EXPECT_EQ(settings->logoPath(), target);
    EXPECT_TRUE(QFile::exists(target));

    // Removing forgets the path only; a path whose file went shows no picture but the button.
    tap(logo->removeButton());
    EXPECT_TRUE(settings->logoPath().isEmpty());
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(logo->picture()->isVisible());
    // No file of this name was ever written. The path is set directly in the settings, and the
    // remove button must still appear so that the dead path can be cleared.
    settings->setLogoPath(QDir(support()).filePath(QStringLiteral("logo.webp")));
    EXPECT_FALSE(logo->picture()->isVisible());
    EXPECT_TRUE(logo->removeButton()->isVisible());
}

// Opens the printer choice four times: a receipt printer is picked, the A4 choice is dismissed, an
// A4 printer is picked, and the receipt printer is set back to asking each time.
TEST_F(PrintSectionsTest, ThePrinterChoiceListsAsksEachTimeAndStoresTheNameWithoutTheStar)
{
    // The fields are the stored identifier, the shown name and whether it is the default. The
    // default is second here, so the list must star it without moving it to the front.
    QList<InstalledPrinter> printers { { QStringLiteral("office"), QStringLiteral("Office laser"), false },
        { QStringLiteral("counter"), QStringLiteral("Counter roll"), true } };
    // Atomic, so the count is right whichever thread the page calls the lister on.
    std::atomic<int> listings { 0 };
    open(LockLevel::admin);
    page->setPrinterLister([&] {
        ++listings;
        // The inner function takes its own copy of the printers, so it does not depend on the
        // test's variable whenever it runs.
        return WinPrinters::installed([printers] { return printers; }, WinPrinters::timeout);
    });
    unfold(QStringLiteral("winPrinters"));
    auto* section = find<WinPrintersSection>("section.winPrinters");
    EXPECT_EQ(section->receiptSubtitle()->text(), QStringLiteral("Ask each time (print dialog)"));

    QListWidget* list = choicesAfter(section->receiptSelect());
    ASSERT_NE(list, nullptr);
    // Row 0 is the choice to ask each time, so the printers start at row 1. The star follows the
    // default's name after two spaces and belongs to the shown text only, as the stored name below
    // lacks it.
    EXPECT_EQ(optionTexts(list),
        (QStringList { "Ask each time (print dialog)", "Office laser", QStringLiteral("Counter roll  ★") }));
    EXPECT_EQ(host.last()->windowTitle(), QStringLiteral("Receipt printer"));
    clickOption(list, 2);
    ASSERT_TRUE(spinUntil([&] { return settings->receiptPrinterUrl() == QStringLiteral("counter"); }));
    EXPECT_EQ(settings->receiptPrinterName(), QStringLiteral("Counter roll"));
    EXPECT_EQ(section->receiptSubtitle()->text(), QStringLiteral("Counter roll"));

    // A4; dismissed: nothing changes.
    list = choicesAfter(section->a4Select());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(host.last()->windowTitle(), QStringLiteral("A4 printer"));
    QTest::keyClick(host.last(), Qt::Key_Escape);
    // The host may no longer hold the dialog once it is closed, so a null pointer counts as closed
    // just like a hidden dialog.
    ASSERT_TRUE(spinUntil([&] { return !host.last() || !host.last()->isVisible(); }));
    EXPECT_TRUE(settings->a4PrinterUrl().isEmpty());
    list = choicesAfter(section->a4Select());
    ASSERT_NE(list, nullptr);
    clickOption(list, 1);
    ASSERT_TRUE(spinUntil([&] { return settings->a4PrinterUrl() == QStringLiteral("office"); }));
    EXPECT_EQ(section->a4Subtitle()->text(), QStringLiteral("Office laser"));

    // "Ask each time" stores empty texts.
    list = choicesAfter(section->receiptSelect());
    ASSERT_NE(list, nullptr);
    clickOption(list, 0);
    ASSERT_TRUE(spinUntil([&] { return settings->receiptPrinterUrl().isEmpty(); }));
    EXPECT_TRUE(settings->receiptPrinterName().isEmpty());
    EXPECT_EQ(section->receiptSubtitle()->text(), QStringLiteral("Ask each time (print dialog)"));
    // One listing for each of the four openings, the dismissed one included. Fewer would mean that
    // an earlier list was reused.
    EXPECT_EQ(listings.load(), 4) << "listed anew each time";
}

// The choice is a whole dialog: its heading names the printer being chosen, and its Cancel button
// is shown inside it and closes it, at its place on the screen, without a choice.
TEST_F(PrintSectionsTest, ThePrinterChoiceShowsItsHeadingAndACancelButtonWhole)
{
    open(LockLevel::admin);
    page->setPrinterLister([] {
        return WinPrinters::installed(
            [] {
                return QList<InstalledPrinter> { { QStringLiteral("office"), QStringLiteral("Office laser"),
                    true } };
            },
            WinPrinters::timeout);
    });
    unfold(QStringLiteral("winPrinters"));
    auto* section = find<WinPrintersSection>("section.winPrinters");
    QListWidget* list = choicesAfter(section->receiptSelect());
    ASSERT_NE(list, nullptr);
    QDialog* dialog = host.last();
    // The checks below ask what lies at a point of the screen, which has an answer only once the
    // window is really shown there.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto* heading = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QStringLiteral("Receipt printer"));
    EXPECT_TRUE(heading->isVisible());
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(cancel->isVisible());
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    // The button's rectangle is moved into the dialog's coordinates and must fit entirely, so a
    // button cut off at an edge fails even though it counts as visible.
    const QRect inside = dialog->rect();
    EXPECT_TRUE(inside.contains(QRect(cancel->mapTo(dialog, QPoint(0, 0)), cancel->size())))
        << "the button is drawn whole inside the dialog";
    const QPoint at = cancel->mapToGlobal(cancel->rect().center());
    // Finds the topmost widget at the button's centre on the screen. The click is then sent to
    // that widget, so it takes the path of a real press instead of reaching a covered button
    // directly.
    QWidget* under = QApplication::widgetAt(at);
    ASSERT_EQ(under, cancel) << "nothing covers the button";
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFromGlobal(at));
    ASSERT_TRUE(spinUntil([&] { return !dialog->isVisible(); }));
    EXPECT_TRUE(settings->receiptPrinterUrl().isEmpty());
    EXPECT_EQ(section->receiptSubtitle()->text(), QStringLiteral("Ask each time (print dialog)"));
}

// Runs the same checks twice, once with a listing that returns no printers and once with one that
// does not return within its limit. The user must see the same result in both.
TEST_F(PrintSectionsTest, NoPrinterOrAListingThatHangsShowsNothingFound)
{
    // Keeps the hanging listing blocked until the test opens it. The shared future can be copied
    // into the listing, which then waits without touching the promise.
    struct Gate {
        std::promise<void> open;
        std::shared_future<void> opened = open.get_future().share();
    };
    auto gate = std::make_shared<Gate>();
    // Read by the lister at each call, so changing it between the rounds switches the behaviour
    // without setting a new lister.
    bool hang = false;
    open(LockLevel::admin);
    page->setPrinterLister([&] {
        if (!hang)
            return WinPrinters::installed([] { return QList<InstalledPrinter>(); }, WinPrinters::timeout);
        // The printer layer's limit, shortened so the test need not sit it out.
        return WinPrinters::installed(
            [opened = gate->opened] {
                // Blocks well past the 50 ms limit. The starred printer returned afterwards comes
                // too late and must not show up in the list.
                opened.wait();
                return QList<InstalledPrinter> { { QStringLiteral("late"), QStringLiteral("Late"), true } };
            },
            50ms);
    });
    unfold(QStringLiteral("winPrinters"));
    auto* section = find<WinPrintersSection>("section.winPrinters");
    for (bool hanging : { false, true }) {
        SCOPED_TRACE(hanging ? "hanging" : "no printer");
        hang = hanging;
        QListWidget* list = choicesAfter(section->receiptSelect());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(optionTexts(list), (QStringList { "Ask each time (print dialog)", "Nothing found" }));
        EXPECT_FALSE(list->item(1)->flags() & Qt::ItemIsEnabled) << "not choosable";
        // Clicking the disabled row must neither close the dialog nor store anything. The short
        // spin after it gives a wrong reaction time to show before the checks.
        clickOption(list, 1);
        spinFor(20);
        ASSERT_NE(host.last(), nullptr);
        EXPECT_TRUE(host.last()->isVisible()) << "still open";
        EXPECT_TRUE(settings->receiptPrinterUrl().isEmpty());
        // Closes the dialog so that the next round starts with none open.
        QTest::keyClick(host.last(), Qt::Key_Escape);
        ASSERT_TRUE(spinUntil([&] { return !host.last() || !host.last()->isVisible(); }));
    }
    // Lets the hanging listing finish, so that nothing is left waiting on the gate when the test
    // ends.
    gate->open.set_value();
}

// The printers of the CUPS test scheduler, its A4 queue the user's default for this process.
TEST_F(PrintSectionsTest, TheTestSchedulersQueuesAreOfferedWithTheDefaultStarred)
{
    const QString raw = qEnvironmentVariable("TAVLO_TEST_PRINTER");
    const QString a4 = qEnvironmentVariable("TAVLO_TEST_PRINTER_A4");
    if (raw.isEmpty() || a4.isEmpty())
        GTEST_SKIP() << "no CUPS test scheduler: scripts/test-printers.sh sets it up";
    // CUPS takes the user's default printer from LPDEST. The old value is kept because the
    // variable belongs to the whole process and would otherwise change the default for later
    // tests.
    const QByteArray before = qgetenv("LPDEST");
    qputenv("LPDEST", a4.toUtf8());
    open(LockLevel::admin);
    unfold(QStringLiteral("winPrinters"));
    QListWidget* list = choicesAfter(find<WinPrintersSection>("section.winPrinters")->a4Select());
    // Restored before the first assertion, so a failure cannot leave the variable changed. By now
    // the list has been answered, so the listing has already used the test's value.
    if (before.isEmpty())
        qunsetenv("LPDEST");
    else
        qputenv("LPDEST", before);
    ASSERT_NE(list, nullptr);
    const QStringList texts = optionTexts(list);
    // Minus one means not found, since 0 is a valid row. The rows are searched because the
    // scheduler may list further queues in an order the test does not fix.
    int starred = -1;
    int plain = -1;
    for (int i = 0; i < list->count(); ++i) {
        if (texts[i].endsWith(QStringLiteral("  ★")))
            starred = i;
        if (texts[i] == raw)
            plain = i;
    }
    ASSERT_NE(starred, -1) << texts.join(u'|').toStdString();
    // Counts the stars in all rows, as the loop above keeps just the last starred one and would
    // miss a second.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                  [](const QString& t) { return t.endsWith(QStringLiteral("★")); }),
        1);
    ASSERT_NE(plain, -1) << "the raw queue, not the default, carries no star";
    clickOption(list, starred);
    // The stored identifier must be the queue's name as given in the environment, while the stored
    // printer name must come without the star.
    ASSERT_TRUE(spinUntil([&] { return settings->a4PrinterUrl() == a4; }));
    EXPECT_FALSE(settings->a4PrinterName().contains(QStringLiteral("★")));
    EXPECT_FALSE(settings->a4PrinterName().isEmpty());
}

// Prints through the real path, from the button to the file that the queue writes, and so needs
// both the queue's name and its output directory.
TEST_F(PrintSectionsTest, TheTestPrintArrivesInTheTestQueue)
{
    const QString raw = qEnvironmentVariable("TAVLO_TEST_PRINTER");
    const QString out = qEnvironmentVariable("TAVLO_TEST_PRINTER_OUT");
    if (raw.isEmpty() || out.isEmpty())
        GTEST_SKIP() << "no CUPS test scheduler: scripts/test-printers.sh sets it up";
    settings->setReceiptPrinter(raw, raw);
    settings->setShopName(QStringLiteral("Corner Shop"));
    open(LockLevel::admin);
    unfold(QStringLiteral("winPrinters"));
    auto* section = find<WinPrintersSection>("section.winPrinters");
    // The directory may hold files of earlier runs, so the names present before the print are
    // noted and only a new one counts as this job.
    const QStringList before = QDir(out).entryList({ QStringLiteral("*.pdf") }, QDir::Files);
    tap(section->testPrintButton());
    // Checked straight after the tap, without running the event loop: the page must be busy and
    // the button off before control returns, or a second tap could start a second print.
    EXPECT_TRUE(page->busy());
    EXPECT_FALSE(section->testPrintButton()->isEnabled()) << "off while the print runs";
    // The limit is raised to a minute because a real scheduler does the work. A message shown at
    // the end would be an error, so its text is printed if there is one.
    ASSERT_TRUE(spinUntil([&] { return !page->busy(); }, 60000));
    EXPECT_TRUE(snack().isEmpty()) << snack().toStdString();
    // The queue's backend writes the job's file once the scheduler has run it.
    QString arrived;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const QString& name : QDir(out).entryList({ QStringLiteral("*.pdf") }, QDir::Files)) {
                if (!before.contains(name)) {
                    arrived = QDir(out).filePath(name);
                    return true;
                }
            }
            return false;
        },
        60000));
    QFile job(arrived);
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    // A PDF file begins with these bytes, so this tells a real document from an empty or foreign
    // file.
    EXPECT_TRUE(job.readAll().startsWith("%PDF"));
    EXPECT_TRUE(section->testPrintButton()->isEnabled());
}

// Checks which drawer controls each mode shows, and that a stored port stays selectable when the
// lister no longer reports it.
TEST_F(PrintSectionsTest, TheDrawerRowFollowsTheModeAndKeepsAStoredPortThatIsGone)
{
    open(LockLevel::admin);
    page->setPortLister([] { return QStringList { QStringLiteral("COM1"), QStringLiteral("COM4") }; });
    unfold(QStringLiteral("cashDrawer"));
    auto* drawer = find<CashDrawerSection>("section.cashDrawer");
    EXPECT_EQ(drawer->modeBox()->currentText(), QStringLiteral("None"));
    EXPECT_FALSE(drawer->drawerBlock()->isVisible());

    // Set in the settings rather than through the box, so the section has to follow a change made
    // elsewhere. With the printer mode the pin matters but the serial port and speed do not.
    settings->setDrawerMode(QStringLiteral("printer"));
    EXPECT_TRUE(drawer->drawerBlock()->isVisible());
    EXPECT_TRUE(drawer->pinBox()->isVisible());
    EXPECT_FALSE(drawer->portPicker()->isVisible());
    EXPECT_FALSE(drawer->baudPicker()->isVisible());

    // A port that is not present (a removed adapter) stays offered and selected.
    settings->setDrawerPort(QStringLiteral("COM9"));
    chooseWithKey(drawer->modeBox(), Qt::Key_Down);
    EXPECT_EQ(settings->drawerMode(), QStringLiteral("serial"));
    QComboBox* port = drawer->portPicker()->box();
    ASSERT_TRUE(port->isVisible());
    // Three entries are the two listed ports and the stored COM9, which is added after them at
    // index 2. The listing arrives later, hence the wait.
    ASSERT_TRUE(spinUntil([&] { return port->count() == 3; })) << port->count();
    EXPECT_EQ(port->itemText(2), QStringLiteral("COM9"));
    EXPECT_EQ(port->currentText(), QStringLiteral("COM9"));
    EXPECT_EQ(drawer->baudPicker()->box()->currentText(), QStringLiteral("9600"));
    chooseWithKey(port, Qt::Key_Home);
    EXPECT_EQ(settings->drawerPort(), QStringLiteral("COM1"));
    chooseWithKey(drawer->pinBox(), Qt::Key_Down);
    EXPECT_EQ(settings->drawerPin(), 1);
    tap(drawer->onCashSaleSwitch());
    EXPECT_FALSE(settings->drawerOnCashSale());

    // No ports and none stored: an empty picker that says so; the refresh reads them again.
    QStringList present;
    // Captured by reference, so the assignment further down changes what the next refresh finds
    // without setting a new lister.
    page->setPortLister([&present] { return present; });
    // The stored port is cleared first, because a stored port is kept in the list and the picker
    // would never become empty.
    settings->setDrawerPort(QString());
    tap(drawer->portPicker()->refreshButton());
    ASSERT_TRUE(spinUntil([&] { return port->count() == 0; })) << port->count();
    EXPECT_EQ(port->placeholderText(), QStringLiteral("No COM ports found"));
    present = { QStringLiteral("COM2") };
    tap(drawer->portPicker()->refreshButton());
    ASSERT_TRUE(spinUntil([&] { return port->count() == 1; })) << port->count();
    // A port that turns up is offered but not selected: nothing is stored, so the choice stays
    // with the user.
    EXPECT_EQ(port->currentIndex(), -1);
    // A stored port that is also present appears once and is not added a second time.
    EXPECT_EQ(SerialPortPicker::choices({ "COM1" }, "COM1"), QStringList { "COM1" });
}

// Opens the drawer first with no port stored and then on a pseudo terminal, whose other end lets
// the test read the bytes that were sent.
TEST_F(PrintSectionsTest, OpenDrawerSendsThePulseOnTheSerialPortOrShowsTheDrawersError)
{
    SerialPty pty;
    ASSERT_TRUE(pty.ok());
    settings->setDrawerMode(QStringLiteral("serial"));
    settings->setDrawerPin(1);
    open(LockLevel::admin);
    // The lister reports no ports at all, so the terminal's path can appear in the picker below
    // only because it is the stored port.
    page->setPortLister([] { return QStringList(); });
    unfold(QStringLiteral("cashDrawer"));
    auto* drawer = find<CashDrawerSection>("section.cashDrawer");

    // No port: the drawer's own error, never the pulse message.
    tap(drawer->openButton());
    ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    // The message is awaited apart from the end of the busy state, so the test does not depend on
    // which of the two comes first.
    ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
    EXPECT_NE(snack(), EditorTexts::drawerSent.en.toString());
    EXPECT_TRUE(log().contains(QStringLiteral("no port"))) << log().toStdString();

    settings->setDrawerPort(pty.path());
    EXPECT_EQ(drawer->portPicker()->box()->currentText(), pty.path());
    tap(drawer->openButton());
    // Checked before the event loop runs again, so the button must go off within the tap itself.
    EXPECT_FALSE(drawer->openButton()->isEnabled()) << "off while the pulse goes out";
    // The five bytes received must be the pulse for pin 1, the pin stored at the start of the
    // test.
    EXPECT_EQ(pty.receive(5), CashDrawer::pulse(1));
    ASSERT_TRUE(spinUntil([&] { return snack() == EditorTexts::drawerSent.en.toString(); }));
    EXPECT_FALSE(page->busy());
    EXPECT_TRUE(drawer->openButton()->isEnabled());
}

// Scrolling the settings with the wheel over the print design's closed list and width sliders
// moves the page and stores nothing.
TEST_F(PrintSectionsTest, TheWheelOverTheDesignControlsScrollsThePageAndStoresNothing)
{
    settings->setPaperWidth(80);
    open(LockLevel::admin);
    unfold(QStringLiteral("printDesign"));
    PrintDesignSection* d = design();
    QComboBox* dots = d->printableWidthBox();
    auto* width = find<QSlider>(QStringLiteral("printColW.price"));
    ASSERT_NE(width, nullptr);
    QScrollBar* bar = page->scroll()->verticalScrollBar();
    // The page must be longer than its window, or the wheel could not move it and the checks below
    // would mean nothing.
    ASSERT_GT(bar->maximum(), 0);
    // What is stored and what is shown are both noted, since a control could change its display
    // without storing it, or the other way round.
    const int storedDots = settings->printDots();
    const int storedWidth = settings->printColumnWidth(QStringLiteral("price"));
    const int shownDots = dots->currentIndex();
    const int shownWidth = width->value();

    for (QWidget* control : { static_cast<QWidget*>(dots), static_cast<QWidget*>(width) }) {
        for (const int notches : { -1, 1 }) {
            SCOPED_TRACE(
                (control->objectName() + QStringLiteral(" ") + QString::number(notches)).toStdString());
            // The control under the pointer, with room to move in the wheel's direction.
            ASSERT_TRUE(spinUntil([&] {
                // Scrolled to again on each try, because layouts may still be settling after the
                // section was opened and can push the control away.
                page->scroll()->ensureWidgetVisible(control, 0, 120);
                QCoreApplication::processEvents();
                return reachable(control);
            })) << coveredBy(control).toStdString();
            // At the end of its range the bar cannot move in the wheel's direction, so that
            // combination is skipped instead of failing.
            if (notches < 0 && bar->value() == bar->maximum())
                continue;
            if (notches > 0 && bar->value() == bar->minimum())
                continue;
            const int before = bar->value();
            ASSERT_TRUE(wheelAt(control, notches));
            // A negative notch scrolls down and raises the bar's value. For a positive notch this
            // line would also hold if nothing moved, which is why the next line demands a change.
            EXPECT_EQ(bar->value() > before, notches < 0) << before << " -> " << bar->value();
            EXPECT_NE(bar->value(), before);
            EXPECT_EQ(dots->currentIndex(), shownDots);
            EXPECT_EQ(width->value(), shownWidth);
            EXPECT_EQ(settings->printDots(), storedDots);
            EXPECT_EQ(settings->printColumnWidth(QStringLiteral("price")), storedWidth);
        }
    }
    // With the keyboard on it, the slider takes the wheel: a person aimed at it.
    width->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] {
        page->scroll()->ensureWidgetVisible(width, 0, 120);
        QCoreApplication::processEvents();
        return reachable(width) && width->hasFocus();
    }));
    // Turns towards the side that has room: up unless the slider already stands at its maximum,
    // where the value could not change.
    ASSERT_TRUE(wheelAt(width, width->value() < width->maximum() ? 1 : -1));
    EXPECT_NE(width->value(), shownWidth);
    EXPECT_EQ(settings->printColumnWidth(QStringLiteral("price")), width->value());
}

} // namespace

} // namespace tavlo::test
