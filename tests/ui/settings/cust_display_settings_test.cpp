// The customer display's section of the settings page, driven as the shop keeper does: its
// controls and what they store, the idle picture's copy, and the preview. The display's window on
// a second monitor is tested with the runner's host (tests/runner/cust_display_settings_host_test).
#include "settings_page_fixture.h"

#include "services/file_ops_fake.h"
#include "support/announced_png.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/l10n/cust_display_settings_texts.h"
#include "tavlo/l10n/cust_display_texts.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/cust_disp_sample_cart.h"
#include "tavlo/services/picture_files_dialog.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/custdisplay/cust_display_preview_page.h"
#include "tavlo/ui/custdisplay/cust_display_view.h"
#include "tavlo/ui/settings/cust_display_settings.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavlo::test {

namespace {

namespace CdsTexts = CustDisplaySettingsTexts;

// The open dialog answered with the paths the test gives.
class CustDisplayPictures : public PictureFilesDialog {
public:
    // The future is finished before it is returned, so no dialog opens and the paths are there at
    // once. An empty `answer`, the start value, plays a cancelled dialog.
    QFuture<QStringList> openPictures(const QString& filter, const QStringList& patterns) override
    {
        ++asked;
        lastFilter = filter;
        lastPatterns = patterns;
        return QtFuture::makeReadyFuture(answer);
    }
    QStringList answer;
    QString lastFilter;
    QStringList lastPatterns;
    int asked = 0;
};

// The real file system, whose next write of a temporary copy stops halfway.
class HalfWriteFiles : public FileOpsFake {
public:
    void writeFlushed(const QString& path, const QByteArray& data) override
    {
        // A one-shot fault: the flag is cleared before the throw, so the next write goes through
        // again. Writes to other names leave it waiting.
        if (breakNext && path.endsWith(QStringLiteral(".tmp"))) {
            breakNext = false;
            // Half the bytes really reach the disk before the failure, 500 of 1000 for example, so
            // the section is left with a partial file to clear away.
            FileOps::real().writeFlushed(path, data.left(data.size() / 2));
            throw FileSystemError(QStringLiteral("write"), path, QStringLiteral("disk full"));
        }
        FileOpsFake::writeFlushed(path, data);
    }
    bool breakNext = false;
};

class CustDisplaySettingsTest : public SettingsPageTest {
protected:
    // Writes are let go before the base class takes the page down: a test that stopped early while
    // they were held would otherwise leave the copy's thread waiting.
    void TearDown() override
    {
        files.holdWrites(false);
        SettingsPageTest::TearDown();
    }

    // Needs an open page. The fake dialog and files are put into the section found on that page,
    // so a page opened later needs this call again before its button is pressed.
    CustDisplaySettings* section()
    {
        unfold(QStringLiteral("custDisplay"));
        auto* s = find<CustDisplaySettings>("section.custDisplay");
        EXPECT_NE(s, nullptr);
        if (s) {
            s->setPictureDialog(pictures);
            s->setFiles(&files);
        }
        return s;
    }
    CustDisplay& display() { return scope->devices().custDisplay(); }

    static QString support(const QString& name) { return QDir(db::AppDirs::supportDir()).filePath(name); }
    // Sources lie in a temporary folder of their own, apart from the support folder, so copies()
    // does not count them.
    QString chosen(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(_pictures.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    static QByteArray picture(const char* format, const QColor& colour)
    {
        QImage image(120, 60, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, format));
        return bytes;
    }
    // Hidden files are asked for too: on Unix a leftover temporary copy with a leading dot would
    // otherwise go unseen.
    static QStringList copies()
    {
        return QDir(db::AppDirs::supportDir())
            .entryList({ QStringLiteral("custdisp*"), QStringLiteral(".custdisp*") },
                QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Chooses `path` through the button and waits until the copy's long action has ended (the
    // page reads its data again after each).
    void choose(CustDisplaySettings* s, const QString& path)
    {
        pictures->answer = { path };
        // Counted before the tap, because the dialog's answer is ready at once and the reading
        // could be missed. Waiting for an idle page alone would not do: it is idle before the copy
        // begins as well.
        const int reads = page->readsMade();
        tap(s->chooseButton());
        ASSERT_TRUE(spinUntil([&] { return page->readsMade() > reads && !page->busy(); }));
    }

    std::shared_ptr<CustDisplayPictures> pictures = std::make_shared<CustDisplayPictures>();
    // The section gets the plain address of this member, so it has to outlive the section's
    // copies; as part of the fixture it lives until after TearDown.
    HalfWriteFiles files;
    QTemporaryDir _pictures;
};

int custDispTopOf(const QWidget* w, const QWidget* in)
{
    return w->mapTo(in, QPoint()).y();
}

} // namespace

TEST_F(CustDisplaySettingsTest, TheSectionShowsItsControlsTopToBottomInEitherLanguage)
{
    open(LockLevel::admin);
    CustDisplaySettings* s = section();
    ASSERT_NE(s, nullptr);
    // Without a runner the detection fails quietly: an empty list, the note, no message.
    ASSERT_TRUE(spinUntil([&] { return s->detected(); }));
    EXPECT_TRUE(s->screensNote()->isVisible());
    EXPECT_EQ(s->screensNote()->text(), CdsTexts::noSecondScreen.en.toString());
    EXPECT_TRUE(snack().isEmpty());

    // One widget per row, from top to bottom. The comparison below is strict, so two widgets of
    // the same row must not both be listed; the hide and preview buttons are therefore checked on
    // their own against the test button.
    const QList<QWidget*> order { s->hint(), s->enabledSwitch(), s->screenBox(), s->screensNote(),
        s->lineChip(0), s->totalChip(0), s->welcomeField(), s->chooseButton(), s->liveWeightSwitch(),
        s->testButton() };
    // The note has just shown: its place comes with the layout's next turn.
    const auto ordered = [&] {
        for (int i = 1; i < order.size(); ++i) {
            if (custDispTopOf(order[i - 1], s) >= custDispTopOf(order[i], s))
                return false;
        }
        return true;
    };
    // The result is not needed: if the order never comes right, the loop after it fails for the
    // very pair that is wrong and names the widget.
    spinUntil(ordered);
    for (int i = 1; i < order.size(); ++i)
        EXPECT_LT(custDispTopOf(order[i - 1], s), custDispTopOf(order[i], s))
            << order[i]->objectName().toStdString();
    EXPECT_EQ(custDispTopOf(s->hideButton(), s), custDispTopOf(s->testButton(), s))
        << "the tries share a row";
    EXPECT_EQ(custDispTopOf(s->previewButton(), s), custDispTopOf(s->testButton(), s));

    EXPECT_EQ(s->hint()->text(), CdsTexts::hint.en.toString());
    EXPECT_EQ(s->enabledSwitch()->text(), QStringLiteral("Show the customer display during sales"));
    EXPECT_FALSE(s->enabledSwitch()->isChecked());
    EXPECT_EQ(s->screenBox()->count(), 1);
    EXPECT_EQ(s->screenBox()->currentText(), CdsTexts::automatic.en.toString());
    EXPECT_EQ(s->welcomeField()->placeholderText(), QStringLiteral("Welcome"));
    EXPECT_TRUE(s->liveWeightSwitch()->isChecked());
    EXPECT_FALSE(s->thumbnail()->isVisible());
    EXPECT_FALSE(s->removeButton()->isVisible());
    EXPECT_FALSE(s->hideButton()->isEnabled()) << "the display is closed";
    EXPECT_TRUE(s->testButton()->isEnabled());
    EXPECT_TRUE(s->previewButton()->isEnabled());
    EXPECT_EQ(s->stateLabel()->text(), CdsTexts::hidden.en.toString());
    const QStringList columns { "Item", "Code", "Unit", "Qty", "Price", "Discount", "Tax", "Total",
        "Total incl. tax" };
    // A chip's index is its bit in the stored number, so this order belongs to the stored format:
    // chip 8, the last, is worth 256.
    for (int bit = 0; bit < 9; ++bit)
        EXPECT_EQ(s->lineChip(bit)->text(), columns[bit]);
    const QStringList totals { "Subtotal", "Discount", "Tax", "Net" };
    for (int bit = 0; bit < 4; ++bit)
        EXPECT_EQ(s->totalChip(bit)->text(), totals[bit]);

    // The page stays open: the widgets already shown must change their words, and they are read
    // without turning the event loop.
    settings->setLocale(QStringLiteral("ar"));
    EXPECT_EQ(s->hint()->text(), CdsTexts::hint.ar.toString());
    EXPECT_EQ(s->screenBox()->itemText(0), QStringLiteral("تلقائي (الشاشة غير هذه)"));
    EXPECT_EQ(s->lineChip(8)->text(), QStringLiteral("الإجمالي بالضريبة"));
    EXPECT_EQ(s->totalChip(3)->text(), QStringLiteral("الصافي"));
    EXPECT_EQ(s->testButton()->text(), QStringLiteral("إظهار بعيّنة"));
    EXPECT_EQ(s->stateLabel()->text(), QStringLiteral("الشاشة مخفية"));
    EXPECT_EQ(s->screensNote()->text(), CdsTexts::noSecondScreen.ar.toString());
}

TEST_F(CustDisplaySettingsTest, TheItemChipStaysAndTheOtherChipsSetOrClearTheirBits)
{
    open(LockLevel::admin);
    CustDisplaySettings* s = section();
    ASSERT_NE(s, nullptr);
    // 153: item, quantity, price and total.
    for (int bit = 0; bit < 9; ++bit)
        EXPECT_EQ(s->lineChip(bit)->isChecked(), bool((153 >> bit) & 1)) << bit;

    tap(s->lineChip(0));
    EXPECT_EQ(settings->custDispLines(), 153) << "the item column cannot be switched";
    EXPECT_TRUE(s->lineChip(0)->isChecked());
    // The handler itself, without the widget: bit 0 is refused there too, or 153 would have become
    // 152.
    s->_toggleLine(0, false);
    EXPECT_EQ(settings->custDispLines(), 153);
    EXPECT_TRUE(s->lineChip(0)->isChecked());

    struct Step {
        int bit;
        int lines;
    };
    // Each step starts from the number the one before left: 153 + 2 = 155, + 256 = 411, - 8 = 403,
    // - 2 = 401. Chip 1 comes twice, to set its bit and to clear it again.
    for (const Step step : { Step { 1, 155 }, Step { 8, 411 }, Step { 3, 403 }, Step { 1, 401 } }) {
        tap(s->lineChip(step.bit));
        EXPECT_EQ(settings->custDispLines(), step.lines) << step.bit;
        EXPECT_EQ(s->lineChip(step.bit)->isChecked(), bool((step.lines >> step.bit) & 1));
    }
    // Every other column off: the item column alone.
    for (int bit = 1; bit < 9; ++bit) {
        // 401 is 256 + 128 + 16 + 1, so chips 4, 7 and 8 are still on. Those that are off must be
        // passed over, as a tap would switch them on.
        if (s->lineChip(bit)->isChecked())
            tap(s->lineChip(bit));
    }
    EXPECT_EQ(settings->custDispLines(), 1);
    EXPECT_EQ(display().style().lines, 1);
    for (int bit = 1; bit < 9; ++bit)
        EXPECT_FALSE(s->lineChip(bit)->isChecked()) << bit;
    EXPECT_TRUE(s->lineChip(0)->isChecked());

    // A stored set without the item column shows it so, and the chip still cannot change it.
    settings->setCustDispLines(8 | 16);
    EXPECT_FALSE(s->lineChip(0)->isChecked());
    tap(s->lineChip(0));
    EXPECT_EQ(settings->custDispLines(), 24);

    // The totals start at 15, all four bits, and run 15 - 2 = 13, - 8 = 5, - 1 = 4, - 4 = 0, + 8 =
    // 8. Unlike the columns, they may all be switched off.
    for (int bit = 0; bit < 4; ++bit)
        EXPECT_TRUE(s->totalChip(bit)->isChecked());
    for (const Step step : { Step { 1, 13 }, Step { 3, 5 }, Step { 0, 4 }, Step { 2, 0 }, Step { 3, 8 } }) {
        tap(s->totalChip(step.bit));
        EXPECT_EQ(settings->custDispTotals(), step.lines) << step.bit;
        EXPECT_EQ(s->totalChip(step.bit)->isChecked(), bool((step.lines >> step.bit) & 1));
    }
}

TEST_F(CustDisplaySettingsTest, TheSwitchesScreenChoiceAndWelcomeTextStoreAtOnce)
{
    settings->setCustDispWelcome(QStringLiteral("Hello"));
    open(LockLevel::admin);
    CustDisplaySettings* s = section();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->welcomeField()->text(), QStringLiteral("Hello"));

    tap(s->enabledSwitch());
    EXPECT_TRUE(settings->custDispEnabled());
    EXPECT_FALSE(display().isOpen()) << "switching on opens nothing";
    tap(s->liveWeightSwitch());
    EXPECT_FALSE(settings->custDispLiveWeight());
    EXPECT_FALSE(display().style().liveWeight);

    tap(s->welcomeField());
    // The tap may put the caret anywhere in the text. End makes the typing an addition: 5
    // characters and 4 more give the caret position 9.
    QTest::keyClick(s->welcomeField(), Qt::Key_End);
    FakeUiHost::type(s->welcomeField(), QStringLiteral(" all"));
    EXPECT_EQ(settings->custDispWelcome(), QStringLiteral("Hello all"));
    EXPECT_EQ(display().style().welcome, QStringLiteral("Hello all"));
    EXPECT_EQ(s->welcomeField()->cursorPosition(), 9) << "the caret stays where the typing is";
    QTest::keyClick(s->welcomeField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(s->welcomeField(), Qt::Key_Backspace);
    EXPECT_EQ(settings->custDispWelcome(), QString());

    // A choice of the list stores its value; "Automatic" is the empty one.
    settings->setCustDispScreen(QStringLiteral("HDMI-2"));
    ASSERT_EQ(s->screenBox()->count(), 2);
    EXPECT_EQ(s->screenBox()->currentIndex(), -1) << "a monitor not detected shows no selection";
    EXPECT_EQ(s->screenBox()->itemData(1).toString(), QStringLiteral("HDMI-2"));
    // QComboBox sends `activated` for a person's choice and not for setCurrentIndex, so the signal
    // is sent by hand. Afterwards the HDMI-2 row is gone, since it was listed just for being the
    // stored value.
    s->screenBox()->setCurrentIndex(0);
    emit s->screenBox()->activated(0);
    EXPECT_EQ(settings->custDispScreen(), QString());
    EXPECT_EQ(s->screenBox()->count(), 1);
    EXPECT_EQ(s->screenBox()->currentIndex(), 0);

    tap(s->enabledSwitch());
    EXPECT_FALSE(settings->custDispEnabled());
}

TEST_F(CustDisplaySettingsTest, APictureIsCopiedAsCustdispWithItsLowerCaseExtensionAndShown)
{
    open(LockLevel::admin);
    CustDisplaySettings* s = section();
    ASSERT_NE(s, nullptr);

    // Cancelled: nothing.
    tap(s->chooseButton());
    EXPECT_EQ(pictures->asked, 1);
    EXPECT_EQ(
        pictures->lastPatterns, (QStringList { "*.png", "*.jpg", "*.jpeg", "*.webp", "*.bmp", "*.gif" }));
    // There is no end to wait for when nothing should happen, so the loop gets a short time in
    // which a copy started by mistake would show.
    spinFor(10);
    EXPECT_FALSE(page->busy());
    EXPECT_TRUE(settings->custDispImagePath().isEmpty());

    choose(s, chosen(QStringLiteral("Shop.png"), picture("PNG", Qt::red)));
    const QString png = support(QStringLiteral("custdisp.png"));
    EXPECT_EQ(settings->custDispImagePath(), png);
    EXPECT_EQ(display().style().imagePath, png);
    ASSERT_TRUE(spinUntil([&] { return s->thumbnail()->isVisible(); }));
    EXPECT_EQ(s->shownPicture(), png);
    EXPECT_EQ(s->thumbnail()->height(), CustDisplaySettings::thumbnailHeight);
    // picture() draws 120 by 60 pixels, twice as wide as high, so a width of 112 goes with a
    // height of 56.
    EXPECT_EQ(s->thumbnail()->width(), 112) << "the picture's proportions";
    EXPECT_TRUE(s->removeButton()->isVisible());

    // The extension is lowered but not otherwise changed: Photo.JPEG gives custdisp.jpeg, not
    // custdisp.jpg. Writing that name does not replace custdisp.png, so the earlier copy has to be
    // removed separately.
    const QByteArray jpeg = picture("JPG", Qt::blue);
    choose(s, chosen(QStringLiteral("Photo.JPEG"), jpeg));
    const QString target = support(QStringLiteral("custdisp.jpeg"));
    EXPECT_EQ(settings->custDispImagePath(), target);
    EXPECT_EQ(copies(), QStringList { QStringLiteral("custdisp.jpeg") }) << "the earlier png is gone";
    ASSERT_TRUE(spinUntil([&] { return s->shownPicture() == target; }));

    // The copy itself again, as the dialog in the support folder gives it: still a usable picture.
    choose(s, target);
    EXPECT_EQ(settings->custDispImagePath(), target);
    EXPECT_EQ(copies(), QStringList { QStringLiteral("custdisp.jpeg") });
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // Source and target are one file here. A copy that cleared the old picture before reading the
    // new one would lose both, so the bytes are compared and not just the name.
    EXPECT_EQ(copy.readAll(), jpeg);
    EXPECT_TRUE(s->thumbnail()->isVisible());

    // Removing forgets the path only; a path whose file went shows no picture but the button.
    tap(s->removeButton());
    EXPECT_TRUE(settings->custDispImagePath().isEmpty());
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(s->thumbnail()->isVisible());
    EXPECT_FALSE(s->removeButton()->isVisible());
    settings->setCustDispImagePath(support(QStringLiteral("custdisp.webp")));
    // No custdisp.webp was written. The thumbnail goes by the file, the remove button by the
    // setting, so a lost picture can still be cleared.
    EXPECT_FALSE(s->thumbnail()->isVisible());
    EXPECT_TRUE(s->removeButton()->isVisible());
}

TEST_F(CustDisplaySettingsTest, ARefusedOrFailedPictureSaysWhyAndLeavesTheOldOneAndItsSetting)
{
    open(LockLevel::admin);
    CustDisplaySettings* s = section();
    ASSERT_NE(s, nullptr);
    const QByteArray old = picture("PNG", Qt::red);
    choose(s, chosen(QStringLiteral("old.png"), old));
    const QString current = support(QStringLiteral("custdisp.png"));
    ASSERT_EQ(settings->custDispImagePath(), current);

    const QByteArray jpeg = picture("JPG", Qt::blue);
    // An empty `message` leaves the wording open, as long as it is not the not-a-picture sentence.
    // `fault`, where given, runs right before the choice.
    struct Case {
        const char* what;
        QString file;
        QString message;
        std::function<void()> fault;
    };
    const QString notPicture = SettingsTexts::logoNotPicture.en.toString();
    // The sources are written while this list is built, except gone.png, which is a path without a
    // file. 30000 by 30000 pixels would need 3.6 GB at four bytes each, and that case expects a
    // sentence of its own. next.jpg has another extension than the current copy, so whatever a
    // failed copy left would show up as a second name.
    const Case cases[] = {
        { "not a picture", chosen(QStringLiteral("notes.png"), "not a picture at all"), notPicture, {} },
        { "cut short", chosen(QStringLiteral("cut.jpg"), jpeg.left(jpeg.size() / 2)), notPicture, {} },
        { "huge", chosen(QStringLiteral("huge.png"), announcedPng(30000, 30000)),
            CdsTexts::pictureTooBig.en.toString(), {} },
        { "gone since it was chosen", QDir(_pictures.path()).filePath(QStringLiteral("gone.png")), QString(),
            {} },
        { "the copy stops halfway", chosen(QStringLiteral("next.jpg"), jpeg), QString(),
            [this] { files.breakNext = true; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the message of the case before, which the wait below would otherwise take for
        // this one's.
        snackBar->hide();
        if (c.fault)
            c.fault();
        choose(s, c.file);
        ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
        if (!c.message.isEmpty())
            EXPECT_EQ(snack(), c.message);
        else
            EXPECT_NE(snack(), notPicture) << "the error's own sentence";
        EXPECT_EQ(settings->custDispImagePath(), current);
        // Nothing half-written stays, and the old copy is not removed ahead of its successor. Its
        // bytes are compared as well, because the name alone would not show an overwritten file.
        EXPECT_EQ(copies(), QStringList { QStringLiteral("custdisp.png") });
        QFile file(current);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old);
    }
}

TEST_F(CustDisplaySettingsTest, TheCopyRunsOffTheUiThreadWithTheLongActionButtonsOff)
{
    open(LockLevel::admin);
    CustDisplaySettings* s = section();
    ASSERT_NE(s, nullptr);
    files.holdWrites(true);
    // The button is tapped without choose(), which waits for the end of the copy and so could not
    // succeed while writes are held.
    pictures->answer = { chosen(QStringLiteral("Shop.png"), picture("PNG", Qt::red)) };
    tap(s->chooseButton());
    // A copy made on the UI thread would be stuck in the held write, and the checks below could
    // not run while it is under way.
    ASSERT_TRUE(spinUntil([&] { return files.writeWaiting(); })) << "the copy waits on its own thread";
    EXPECT_TRUE(page->busy());
    EXPECT_TRUE(s->busy());
    EXPECT_FALSE(s->chooseButton()->isEnabled());
    EXPECT_FALSE(s->testButton()->isEnabled());
    EXPECT_FALSE(s->detectButton()->isEnabled());
    EXPECT_FALSE(s->hideButton()->isEnabled());
    EXPECT_TRUE(s->previewButton()->isEnabled());
    // A second press while it runs asks nothing.
    tap(s->chooseButton());
    EXPECT_EQ(pictures->asked, 1);
    files.holdWrites(false);
    ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    EXPECT_EQ(settings->custDispImagePath(), support(QStringLiteral("custdisp.png")));
    EXPECT_TRUE(s->chooseButton()->isEnabled());
    EXPECT_TRUE(s->testButton()->isEnabled());
}

TEST_F(CustDisplaySettingsTest, ThePreviewShowsTheSampleOrTheSalesCart)
{
    struct Case {
        const char* what;
        bool sale;
    };
    for (const Case c : { Case { "no sale", false }, Case { "during a sale", true } }) {
        SCOPED_TRACE(c.what);
        CartSnapshot saleCart;
        if (c.sale) {
            CartLineSnap sugar;
            sugar.name = QStringLiteral("Sugar");
            sugar.qty = QStringLiteral("3");
            saleCart.lines.push_back(sugar);
            saleCart.net = QStringLiteral("9.00");
            // As the touch sale screen posts it while it holds the displays.
            display().post(saleCart);
        }
        settings->setCurrency(QStringLiteral("$"));
        settings->setShopName(QStringLiteral("Corner shop"));
        open(LockLevel::admin);
        CustDisplaySettings* s = section();
        ASSERT_NE(s, nullptr);
        tap(s->previewButton());
        ASSERT_TRUE(spinUntil([&] { return nav->depth() == 2; }));
        auto* preview = qobject_cast<CustomerDisplayPreviewPage*>(nav->top());
        ASSERT_NE(preview, nullptr);
        // A posted cart must be left alone; without one the preview posts the sample, built here
        // from the same texts and currency so that it compares equal. The display's own cart is
        // checked too, not just the view on the page.
        const CartSnapshot expected = c.sale ? saleCart : custDispSampleCart(scope->l(), QStringLiteral("$"));
        EXPECT_EQ(display().cart(), expected);
        EXPECT_EQ(preview->view()->cart(), expected);
        EXPECT_TRUE(preview->view()->cartMode());
        EXPECT_EQ(preview->view()->style().shopName, QStringLiteral("Corner shop"));
        preview->closeButton()->click();
        ASSERT_TRUE(spinUntil([&] { return nav->depth() == 1; }));
        // The page goes with its navigator, so both pointers are cleared before the next open() or
        // TearDown meets them.
        delete nav;
        nav = nullptr;
        page = nullptr;
        // Both rounds use one display, so its cart must not stay for the next.
        display().clear();
    }
}

} // namespace tavlo::test
