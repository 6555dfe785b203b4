/*
 * Checks the scale chip and the dialog it opens. The tests push worker events (ready, reading,
 * error, stopped) straight into a fake live scale, then read the chip's look, its text and its
 * painted pixels. Clicking the chip opens a dialog that shows the state at that moment, and its
 * labels and buttons are found by object name. Settings choose the unit, the decimals and the
 * protocol, and so change the weight text and the dialog's buttons.
 */
#include "tavlo/ui/sale/scale_chip.h"

#include "devices/device_fakes.h"
#include "quv_ui/src/fx.h"
#include "services/diag_lines.h"
#include "tavlo/devices/scale_live.h"
#include "tavlo/services/error_text.h"
#include "tavlo/ui/shell/access_scope.h"
#include "ui/page_fixture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace tavlo::test {
namespace {

// The chip in a shown window over a live scale of the test's own.
class ScaleChipTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        scale = new FakeScaleLive([this] { return timers.now; });
        // The scope's devices own the fake from here on; the raw pointer stays for the tests to
        // drive and must not be deleted by them.
        scope->devices().setScaleLive(std::unique_ptr<ScaleLive>(scale));
        settings->setScaleMode(QStringLiteral("device"));
        settings->setScalePort(QStringLiteral("/dev/ttyUSB7"));
        settings->setScaleBaud(9600);
        settings->setScaleDecimals(3);
        screen = new QWidget(root());
        screen->resize(800, 200);
        auto* row = new QHBoxLayout(screen);
        // Made without a parent: adding it to the layout hands it to the screen, which deletes it.
        chip = new ScaleChip;
        row->addWidget(chip);
        row->addStretch(1);
        screen->show();
    }

    // Brings the worker to the live state, then delivers one reading. The raw reply is the same
    // fixed text whatever the weight, so the dialog's reply line has a known value to compare
    // with.
    void reading(bool ok, double weight, bool stable, const QString& code = {})
    {
        scale->onReady();
        ScaleRead read = scaleReading(ok, weight, stable, code);
        read.raw = QStringLiteral("ST,GS,+001.250kg");
        scale->onReading(read);
    }

    QDialog* clickChip()
    {
        QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
        return dialog(QStringLiteral("scaleChipDialog"));
    }
    // The texts come in the order in which findChildren walks the children, so the comparisons
    // check the buttons' order as well as their presence.
    QStringList buttons(QDialog* box)
    {
        QStringList texts;
        for (QPushButton* b : box->findChildren<QPushButton*>())
            texts << b->text();
        return texts;
    }

    FakeScaleLive* scale = nullptr;
    QWidget* screen = nullptr;
    ScaleChip* chip = nullptr;
};

TEST_F(ScaleChipTest, TextIconAndColoursFollowTheLiveState)
{
    const quv::QuvColorScheme& s = quv::tavloTheme().scheme;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString text;
        char32_t icon;
        QColor background;
    };
    // The cases share one chip and run in this order. A failed reading with the code "unstable"
    // counts as moving and still shows its weight, 0.500 kg, while the other failure codes show a
    // message instead of the number.
    const Case cases[] = {
        { "off", [this] { scale->onStopped(); }, QStringLiteral("Scale off"), ScaleChipLook::scaleIcon,
            s.surfaceContainerHighest },
        { "live without a reading", [this] { scale->onStopped(), scale->onReady(); },
            QStringLiteral("Connecting…"), ScaleChipLook::scaleIcon, s.surfaceContainerHighest },
        { "no port", [this] { scale->onError(QStringLiteral("noPort"), QStringLiteral("no port")); },
            QStringLiteral("Choose the scale's port in Settings"), ScaleChipLook::errorIcon,
            s.errorContainer },
        { "stable", [this] { reading(true, 1.25, true); }, QStringLiteral("1.250 kg"),
            ScaleChipLook::scaleIcon, s.primaryContainer },
        { "moving", [this] { reading(true, 1.25, false); }, QStringLiteral("1.250 kg  moving"),
            ScaleChipLook::scaleIcon, s.tertiaryContainer },
        { "failed as unstable", [this] { reading(false, 0.5, false, QStringLiteral("unstable")); },
            QStringLiteral("0.500 kg  moving"), ScaleChipLook::scaleIcon, s.tertiaryContainer },
        { "not zeroed", [this] { reading(false, 0, true, QStringLiteral("not zeroed")); },
            QStringLiteral("Scale not zeroed or overloaded"), ScaleChipLook::warningIcon, s.errorContainer },
        { "no reply", [this] { reading(false, 0, true, QStringLiteral("no reply")); },
            QStringLiteral("No reply from the scale"), ScaleChipLook::warningIcon, s.errorContainer },
        { "a reply in another protocol", [this] { reading(false, 0, true, QStringLiteral("unreadable")); },
            QStringLiteral("The scale's reply could not be read"), ScaleChipLook::scaleIcon,
            s.errorContainer },
        { "zero", [this] { reading(false, 0, true, QStringLiteral("zero")); },
            ErrorText::scale(*scope->texts(), QStringLiteral("zero")), ScaleChipLook::scaleIcon,
            s.errorContainer },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const ScaleChipLook look = chip->look();
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(chip->text(), c.text) << "the chip follows the notice";
        EXPECT_EQ(look.icon, c.icon);
        EXPECT_EQ(look.background, c.background);
        // Samples the middle column two pixels below the top edge, where the background and not
        // the text is expected.
        const QImage shot = chip->grab().toImage();
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, 2).rgb(), c.background.rgb()) << "the fill is painted";
    }
    // Pins the English wording, since the "zero" case above takes its expected text from ErrorText
    // itself.
    EXPECT_EQ(ErrorText::scale(*scope->texts(), QStringLiteral("zero")), "The weight is zero");
}

TEST_F(ScaleChipTest, TheWeightFollowsTheUnitAndDecimalsInBothLanguages)
{
    // The unit setting changes the label, not the number: 1.25 is not converted and shows as "1.25
    // lb" with two decimals.
    settings->setScaleDecimals(2);
    settings->setScaleUnitLb(true);
    reading(true, 1.25, false);
    EXPECT_EQ(chip->look().text, "1.25 lb  moving");
    EXPECT_TRUE(chip->look().leftToRight);
    settings->setLocale(QStringLiteral("ar"));
    // The new texts arrive through the event loop, so the test waits for them before it reads the
    // chip.
    spinUntil([this] { return !scope->texts()->isEnglish(); });
    reading(true, 1.25, true);
    EXPECT_EQ(chip->look().text, "1.25 lb");
    reading(true, 1.25, false);
    EXPECT_EQ(chip->look().text, QStringLiteral("1.25 lb  يتحرك"));
    scale->onStopped();
    EXPECT_EQ(chip->look().text, QStringLiteral("الميزان مطفأ"));
}

TEST_F(ScaleChipTest, TheDialogHasTareAndZeroOnlyForTheAclasProtocol)
{
    // The buttons depend on the protocol set when the chip is clicked: 2 gives OK alone, 4 adds
    // Tare and Zero. No new reading is needed between the two.
    settings->setScaleProtocol(2);
    reading(true, 1.25, true);
    QDialog* box = clickChip();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), "Live weight");
    EXPECT_EQ(buttons(box), QStringList { "OK" });
    auto* port = box->findChild<QLabel*>(QStringLiteral("scaleChip.port"));
    ASSERT_TRUE(port);
    EXPECT_EQ(port->text(), QStringLiteral("Port: /dev/ttyUSB7  ·  9600"));
    auto* replyLine = box->findChild<QLabel*>(QStringLiteral("scaleChip.reply"));
    ASSERT_TRUE(replyLine);
    EXPECT_EQ(replyLine->text(), "Reply: ST,GS,+001.250kg");
    bool closed = false;
    QObject::connect(box, &QDialog::finished, [&closed] { closed = true; });
    box->findChild<QPushButton*>(QStringLiteral("scaleChip.ok"))->click();
    EXPECT_TRUE(closed);

    settings->setScaleProtocol(4);
    box = clickChip();
    ASSERT_TRUE(box);
    EXPECT_EQ(buttons(box), (QStringList { "Tare", "Zero", "OK" }));
    closed = false;
    QObject::connect(box, &QDialog::finished, [&closed] { closed = true; });
    QPushButton* zero = box->findChild<QPushButton*>(QStringLiteral("scaleChip.zero"));
    QTest::mouseClick(zero, Qt::LeftButton, {}, zero->rect().center());
    EXPECT_TRUE(closed) << "Zero closes the dialog";
    // One press must log one zero command; a press handled twice would show here as 2.
    EXPECT_EQ(diagLines(dir.path(), QStringLiteral("scale")).count(QStringLiteral("zero command")), 1);
}

TEST_F(ScaleChipTest, TheDialogBeforeAnyReadingShowsThePortErrorAndSkips)
{
    // With no reading yet there is no reply line, but the port and the error are shown. The
    // translated message comes from the code "port", and the detail text appears just as the
    // worker gave it.
    scale->onError(QStringLiteral("port"), QStringLiteral("/dev/ttyUSB7: cannot open (not on this PC)"));
    QDialog* box = clickChip();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->findChild<QLabel*>(QStringLiteral("scaleChip.port")));
    EXPECT_FALSE(box->findChild<QLabel*>(QStringLiteral("scaleChip.reply")));
    auto* error = box->findChild<QLabel*>(QStringLiteral("scaleChip.error"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), ErrorText::scaleLive(*scope->texts(), QStringLiteral("port")));
    EXPECT_EQ(box->findChild<QLabel*>(QStringLiteral("scaleChip.errorText"))->text(),
        "/dev/ttyUSB7: cannot open (not on this PC)");
    // A snapshot: a later reading does not change the open dialog.
    reading(true, 2, true);
    EXPECT_FALSE(box->findChild<QLabel*>(QStringLiteral("scaleChip.reply")));
}

TEST_F(ScaleChipTest, TheChipIsNeverWiderThanHalfTheWindowOrThanItsFloor)
{
    ScaleRead long_ = scaleReading(false, 0, true, QStringLiteral("not zeroed"));
    scale->onReady();
    scale->onReading(long_);
    // The bound is the larger of half the window and 140. At 200 half is only 100, so 140 applies;
    // at 1600 half is 800.
    screen->window()->resize(200, 200);
    EXPECT_LE(chip->sizeHint().width(), 140);
    screen->window()->resize(1600, 200);
    EXPECT_LE(chip->sizeHint().width(), 800);
}

} // namespace
} // namespace tavlo::test
