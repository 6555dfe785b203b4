/*
 * Checks how the weight of a weighed item is obtained: written straight from a live scale,
 * confirmed in a dialog, read once on request, typed, or taken from a scanned label. weightFor
 * decides first, from the settings, the last reading and the last handout, and opens the dialog
 * when it cannot answer alone. askWeight opens the dialog directly and leaves the last handout
 * untouched. Both give a future of weight and price, empty when cancelled. Time is the fake
 * timers' clock, so the tests move it with wait and send readings between the steps.
 */
#include "devices/aclas_frames.h"
#include "devices/device_fakes.h"
#include "devices/fake_scale.h"
#include "devices/serial_pty.h"
#include "quv_ui/src/fx.h"
#include "tavlo/core/format.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/services/error_text.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/sale/weight_dialog.h"
#include "tavlo/ui/shell/access_scope.h"
#include "ui/page_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace tavlo::test {
namespace {

// The weighing over a live scale of the test's own, whose clock is the fake timers' time, with
// the one-shot reading and the customer display's live line recorded.
class WeightTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        scale = new FakeScaleLive([this] { return timers.now; });
        scope->devices().setScaleLive(std::unique_ptr<ScaleLive>(scale));
        auto reader = std::make_unique<FakeScaleReader>();
        // A read makes a new unfinished promise; the test puts the result in later, and so
        // controls how long the dialog stays in its reading state.
        reader->onRead = [this](const ScaleDeviceConfig& config) {
            ++reads;
            readPort = config.port;
            pendingRead = std::make_shared<QPromise<ScaleRead>>();
            pendingRead->start();
            return pendingRead->future();
        };
        scope->devices().setScaleReader(std::move(reader));
        auto display = std::make_unique<FakeCustDisplay>();
        display->onLive = [this](const std::optional<LiveWeigh>& live) { posted.push_back(live); };
        scope->devices().setCustDisplay(std::move(display));
        // The last handout outlives a single weighing. Left over from another test, it could bring
        // up the question about a repeated weight, so it is cleared here and again in TearDown.
        lastWeighed().reset();
        // Far from 0, so that a reading at the start is not older than the first handout.
        timers.now = 100000;
        screen = new QWidget(root());
        screen->show();
        cheese = weighedItem(QStringLiteral("جبنة"), QStringLiteral("123"), 3);
    }
    void TearDown() override
    {
        lastWeighed().reset();
        PageTest::TearDown();
    }

    // Saves an item sold by scale and reads it back, so that the returned view carries the id the
    // database gave it. The digits set how many decimals its weights are rounded to and shown
    // with; the English name is the Arabic one with " en" after it.
    db::ItemView weighedItem(const QString& aNa, const QString& code, int digits, double price = 2500)
    {
        db::MatsCompanion row;
        row.aNa = aNa;
        row.eNa = aNa + QStringLiteral(" en");
        row.code = code;
        row.uid = await(database->catalogue().unitIdByName(QStringLiteral("كغ")));
        row.scaleItem = 1;
        row.scaleDigits = digits;
        const qint64 mid = await(database->catalogue().saveItem(std::move(row), price, 0, 0));
        return *await(database->catalogue().itemById(mid));
    }

    // Built from the screen at the time of the call, so the screen must still exist.
    ControlContext ctx() { return ContextX::control(screen); }

    void deviceMode(bool autoWrite = true)
    {
        settings->setScaleMode(QStringLiteral("device"));
        settings->setScaleAutoWrite(autoWrite);
    }

    // A reading arriving now; the worker is live.
    void reading(double weight, bool stable = true, bool ok = true, const QString& code = {})
    {
        // A worker that is already live is not announced again; after a stop or an error, the
        // reading brings it back to live first.
        if (scale->state() != u"live")
            scale->onReady();
        scale->onReading(scaleReading(ok, weight, stable, code));
    }

    // Moves time on, firing what falls due (the dialog's deferred steps included).
    void wait(int ms) { timers.advance(ms); }

    // Goes through weightFor, which may answer without a dialog; tests of the dialog alone call
    // askWeight instead.
    QFuture<std::optional<Weighed>> weigh(const db::ItemView& item, double price = 2500, double rate = 1)
    {
        return weightFor(ctx(), item, QStringLiteral("ل.س"), QStringLiteral("كغ"), price, rate);
    }

    WeightDialog* weightDialog()
    {
        return qobject_cast<WeightDialog*>(dialog(QStringLiteral("weightDialog")));
    }
    QDialog* question() { return dialog(QStringLiteral("confirmDialog")); }

    QString fieldText(QDialog* d) { return d->findChild<NumField*>(QStringLiteral("weightField"))->text(); }
    // The label's text without the marks that keep its directions apart.
    QString labelText(QDialog* d, const char* key)
    {
        QString text = d->findChild<QLabel*>(QString::fromLatin1(key))->text();
        text.remove(QRegularExpression(QStringLiteral("[\u2066-\u2069]")));
        return text;
    }
    void typeWeight(QDialog* d, const QString& text)
    {
        QLineEdit* input = d->findChild<NumField*>(QStringLiteral("weightField"))->input();
        // Emptied first, since the scale or an earlier step may have filled the field and typing
        // would add to that text.
        input->clear();
        FakeUiHost::type(input, text);
    }
    void scanLabel(QDialog* d, const QString& text)
    {
        auto* input = d->findChild<QLineEdit*>(QStringLiteral("labelInput"));
        ASSERT_NE(input, nullptr);
        // Puts the whole code in at once and ends with Return, as a barcode scanner that acts as a
        // keyboard does.
        input->setText(text);
        QTest::keyClick(input, Qt::Key_Return);
    }

    // The answer, once the future has one.
    static std::optional<Weighed> answerOf(const QFuture<std::optional<Weighed>>& f)
    {
        // Three ways lead to an empty optional: a cancelled weighing, a finished future without a
        // result, and a timeout, which also fails the test. isFinished and resultCount are checked
        // first because result() would block on an unfinished future and has nothing to return
        // from an empty one.
        EXPECT_TRUE(spinUntil([&] { return f.isFinished(); }));
        return f.isFinished() && f.resultCount() > 0 ? f.result() : std::nullopt;
    }

    ScaleLive* scale = nullptr; // the scope's
    int reads = 0;
    QString readPort;
    std::shared_ptr<QPromise<ScaleRead>> pendingRead;
    std::vector<std::optional<LiveWeigh>> posted;
    QWidget* screen = nullptr;
    db::ItemView cheese;
};

TEST_F(WeightTest, StableLiveWeightIsWrittenWithoutADialogAndLogged)
{
    deviceMode();
    // With three digits 1.2504 becomes 1.25, and the rounded value is what is returned, remembered
    // and logged. The clock is not moved between the reading and the call, so the reading is
    // fresh.
    reading(1.2504);
    const std::optional<Weighed> got = answerOf(weigh(cheese, 2500));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->first, 1.25);
    EXPECT_EQ(got->second, 2500.0);
    EXPECT_TRUE(host.dialogs.isEmpty());
    ASSERT_TRUE(lastWeighed());
    EXPECT_EQ(lastWeighed()->mid, cheese.mat.mid);
    EXPECT_EQ(lastWeighed()->weight, 1.25);
    EXPECT_EQ(lastWeighed()->atMs, timers.now);
    EXPECT_TRUE(log().contains(QStringLiteral("[scale] auto-write جبنة 1.25"))) << log().toStdString();
}

TEST_F(WeightTest, NoAutomaticWriteWithoutDeviceModeAutoWriteALiveWorkerOrAStableWeight)
{
    struct Case {
        const char* name;
        QString mode;
        bool autoWrite;
        std::function<void()> scaleState;
    };
    // Each case breaks one condition for automatic writing and leaves the rest met. "not ok", for
    // example, carries a stable weight of 1.0 that must still be refused because the reading
    // itself failed.
    const std::vector<Case> cases {
        { "manual mode", QStringLiteral("manual"), true, [this] { reading(1.0); } },
        { "auto-write off", QStringLiteral("device"), false, [this] { reading(1.0); } },
        { "worker off", QStringLiteral("device"), true, [this] { scale->onStopped(); } },
        { "error", QStringLiteral("device"), true, [this] { scale->onError(QStringLiteral("io")); } },
        { "moving", QStringLiteral("device"), true, [this] { reading(1.0, false); } },
        { "zero", QStringLiteral("device"), true, [this] { reading(0.0); } },
        { "not ok", QStringLiteral("device"), true,
            [this] { reading(1.0, true, false, QStringLiteral("no reply")); } },
    };
    for (const Case& c : cases) {
        settings->setScaleMode(c.mode);
        settings->setScaleAutoWrite(c.autoWrite);
        c.scaleState();
        // Forgets the dialogs of earlier cases, so that the wait below is met by this case's
        // dialog.
        host.dialogs.clear();
        auto f = weigh(cheese);
        ASSERT_TRUE(spinUntil([&] { return weightDialog() != nullptr; })) << c.name;
        weightDialog()->reject();
        EXPECT_FALSE(answerOf(f)) << c.name;
        EXPECT_FALSE(lastWeighed()) << c.name << ": a cancelled dialog hands nothing out";
    }
}

TEST_F(WeightTest, AReadingCountsAsCurrentForAtMost1500Ms)
{
    // The limit is inclusive: at 1500 ms the weight still counts, at 1501 it is gone. This half
    // asks the scale itself; the half below asks weightFor, which must keep the same limit.
    reading(2.0);
    wait(1500);
    EXPECT_EQ(scale->stableWeight(), 2.0);
    wait(1);
    EXPECT_FALSE(scale->stableWeight());

    deviceMode();
    reading(2.0);
    wait(1500);
    EXPECT_EQ(answerOf(weigh(cheese)), (Weighed { 2.0, 2500.0 }));
    // A weight other than 2.0, which was handed out less than 4 s ago: with 2.0 again the question
    // about a repeat could come into play.
    reading(3.0);
    wait(1501);
    host.dialogs.clear();
    auto f = weigh(cheese);
    EXPECT_TRUE(spinUntil([&] { return weightDialog() != nullptr; })) << "a stale reading opens the dialog";
    weightDialog()->reject();
    answerOf(f);
}

TEST_F(WeightTest, TheSameItemAndWeightWithinFourSecondsIsAskedAbout)
{
    const db::ItemView olives = weighedItem(QStringLiteral("زيتون"), QStringLiteral("124"), 3);
    struct Case {
        const char* name;
        int afterMs;
        bool sameItem;
        double weight;
        bool asks;
    };
    // The window ends just before 4 s: 3999 ms asks, 4000 does not. Weights are compared after
    // rounding to the item's digits, so 1.2504 repeats 1.25 while 1.251 is a new weight.
    const std::vector<Case> cases {
        { "at once", 0, true, 1.25, true },
        { "just under 4 s", 3999, true, 1.25, true },
        { "within rounding", 1000, true, 1.2504, true },
        { "at 4 s", 4000, true, 1.25, false },
        { "another weight", 1000, true, 1.251, false },
        { "another item", 1000, false, 1.25, false },
    };
    deviceMode();
    for (const Case& c : cases) {
        lastWeighed() = LastWeighed { timers.now, cheese.mat.mid, 1.25 };
        // Time passes before the reading arrives, so the reading is fresh even where 4000 ms have
        // gone by.
        wait(c.afterMs);
        reading(c.weight);
        host.dialogs.clear();
        auto f = weigh(c.sameItem ? cheese : olives);
        if (!c.asks) {
            EXPECT_TRUE(answerOf(f)) << c.name;
            EXPECT_TRUE(host.dialogs.isEmpty()) << c.name;
            continue;
        }
        ASSERT_TRUE(spinUntil([&] { return question() != nullptr; })) << c.name;
        EXPECT_TRUE(question()->windowTitle().isEmpty());
        ASSERT_NE(question()->findChild<HintText*>(), nullptr);
        EXPECT_EQ(question()->findChild<HintText*>()->text(),
            QStringLiteral("Same weight as the last line. Add again?"));
        // These 10 ms separate the new handout's time from the old one, even in the "at once"
        // case, so the check on atMs shows that it was written again.
        wait(10);
        press(question(), QStringLiteral("okButton"));
        EXPECT_EQ(answerOf(f), (Weighed { 1.25, 2500.0 })) << c.name;
        EXPECT_EQ(lastWeighed()->atMs, timers.now) << c.name << ": the handout is remembered again";
    }
}

TEST_F(WeightTest, CancellingTheQuestionOpensTheDialogWhichConfirmsTheStableWeightItself)
{
    deviceMode();
    reading(1.25);
    EXPECT_TRUE(answerOf(weigh(cheese)));
    wait(1000);
    reading(1.25);
    auto f = weigh(cheese);
    ASSERT_TRUE(spinUntil([&] { return question() != nullptr; }));
    // Cancelling the question does not give up the weighing but moves on to the dialog. There the
    // same weight, still within 4 s of the first handout, is confirmed after 500 ms without the
    // question coming a second time.
    press(question(), QStringLiteral("cancelButton"));
    ASSERT_TRUE(spinUntil([&] { return weightDialog() != nullptr; }));
    WeightDialog* d = weightDialog();
    // A wait of 0 moves no time but runs the steps already due, such as the one that copies the
    // scale's weight into the field.
    wait(0);
    EXPECT_EQ(fieldText(d), QStringLiteral("1.250")) << "the field follows the scale";
    // 499 ms and the 1 ms below make 500 in all; a reading is sent at both points, so the dialog
    // has a current stable weight to judge each time.
    wait(499);
    reading(1.25);
    wait(0);
    EXPECT_FALSE(d->answer()) << "not before 500 ms";
    EXPECT_TRUE(d->isVisible());
    wait(1);
    reading(1.25);
    wait(0);
    EXPECT_EQ(answerOf(f), (Weighed { 1.25, 2500.0 }));
    EXPECT_EQ(lastWeighed()->atMs, timers.now);
    EXPECT_TRUE(log().contains(QStringLiteral("[scale] dialog auto-confirm جبنة 1.25")));
}

TEST_F(WeightTest, AutoConfirmWaitsForTheSameStableWeightToHold500Ms)
{
    deviceMode();
    scale->onReady();
    auto f = askWeight(ctx(), cheese, QStringLiteral("$"), QStringLiteral("kg"), 10);
    WeightDialog* d = weightDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(labelText(d, "liveStatus"), QStringLiteral("Connecting…"));
    // Counted from here, 2.0 is stable at 0, the scale moves at 300 and 2.1 is stable from 400. At
    // 899 the new weight has held for 499 ms and nothing happens; at 900 it has held for 500 and
    // is confirmed. Counting from the first stable reading would confirm too early.
    reading(2.0); // the candidate
    wait(300);
    reading(2.1, false); // moving: the candidate goes
    wait(100);
    reading(2.1); // a new candidate
    wait(499);
    reading(2.1);
    wait(0);
    EXPECT_FALSE(f.isFinished());
    wait(1);
    reading(2.1);
    wait(0);
    EXPECT_EQ(answerOf(f), (Weighed { 2.1, 10.0 }));
    EXPECT_FALSE(lastWeighed()) << "only weightFor remembers";
}

TEST_F(WeightTest, TypingOrAReWeighingNeverConfirmsByItself)
{
    deviceMode();
    reading(2.0);
    auto typed = askWeight(ctx(), cheese, QStringLiteral("$"), QStringLiteral("kg"), 10);
    WeightDialog* d = weightDialog();
    wait(0);
    typeWeight(d, QStringLiteral("3"));
    // Three rounds of 600 ms hold a steady 2.0 for far longer than the 500 ms that would confirm
    // an untouched field.
    for (int i = 0; i < 3; ++i) {
        wait(600);
        reading(2.0);
    }
    wait(0);
    EXPECT_FALSE(typed.isFinished());
    EXPECT_EQ(fieldText(d), QStringLiteral("3")) << "the scale no longer writes the field";
    press(d, QStringLiteral("okButton"));
    EXPECT_EQ(answerOf(typed), (Weighed { 3.0, 10.0 }));

    host.dialogs.clear();
    WeighOptions again;
    // An initial weight marks a re-weighing: the field starts from it and still follows the scale,
    // but ending the dialog takes a button.
    again.initial = 1.5;
    auto reweigh = askWeight(ctx(), cheese, QStringLiteral("$"), QStringLiteral("kg"), 10, again);
    d = weightDialog();
    EXPECT_EQ(fieldText(d), QStringLiteral("1.500"));
    wait(0);
    EXPECT_EQ(fieldText(d), QStringLiteral("2.000")) << "follows the scale until the user types";
    for (int i = 0; i < 3; ++i) {
        wait(600);
        reading(2.0);
    }
    wait(0);
    EXPECT_FALSE(reweigh.isFinished());
    press(d, QStringLiteral("cancelButton"));
    EXPECT_FALSE(answerOf(reweigh));
}

TEST_F(WeightTest, ManualModeTakesATypedWeightAndRefusesNone)
{
    // No mode is set here, and the dialog then has neither a live line nor a label input. The
    // empty unit name shows as "Unit" in the price line.
    auto f = askWeight(ctx(), cheese, QStringLiteral("$"), QString(), 12.5);
    WeightDialog* d = weightDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QWidget*>(QStringLiteral("liveLine")), nullptr);
    EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("labelInput")), nullptr);
    EXPECT_EQ(labelText(d, "priceLine"), QStringLiteral("Price per Unit: 12.50") + Fmt::nbsp + u'$');
    EXPECT_EQ(d->findChild<NumField*>(QStringLiteral("weightField"))->input()->placeholderText(),
        QStringLiteral("0.000"));
    // Nothing typed, a zero and text that is not a number get the same refusal, and the dialog
    // stays open with its future unfinished.
    for (const QString& bad : { QString(), QStringLiteral("0"), QStringLiteral("..") }) {
        typeWeight(d, bad);
        press(d, QStringLiteral("okButton"));
        EXPECT_EQ(snack(), QStringLiteral("Weight must be more than zero")) << bad.toStdString();
        EXPECT_FALSE(f.isFinished());
    }
    typeWeight(d, QStringLiteral("1.23456"));
    EXPECT_EQ(labelText(d, "resultLine"), QStringLiteral("1.235 × 12.50 = 15.43") + Fmt::nbsp + u'$');
    // Return in the field confirms as OK does; 1.23456 comes back rounded to the item's three
    // digits, 1.235.
    QTest::keyClick(d->findChild<NumField*>(QStringLiteral("weightField"))->input(), Qt::Key_Return);
    EXPECT_EQ(answerOf(f), (Weighed { 1.235, 12.5 }));
    EXPECT_TRUE(posted.empty()) << "no display in use";
}

TEST_F(WeightTest, ItsButtonsTakeAFingerUnderTheProgramsStyleSheet)
{
    auto f = askWeight(ctx(), cheese, QStringLiteral("$"), QString(), 12.5);
    WeightDialog* d = weightDialog();
    ASSERT_NE(d, nullptr);
    // The sheet is set on the dialog itself, and the buttons are measured after adjustSize and a
    // short spin, once it has taken effect.
    d->setStyleSheet(quv::tavloTheme().styleSheet);
    d->adjustSize();
    spinFor(20);
    for (const char* name : { "okButton", "cancelButton" }) {
        auto* button = d->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_GE(button->height(), 40) << name;
        EXPECT_GE(button->width(), 40) << name;
    }
    d->reject();
    answerOf(f);
}

TEST_F(WeightTest, TheWeightFieldTakesTheFocusOnlyWithoutALiveScale)
{
    for (const bool device : { false, true }) {
        settings->setScaleMode(device ? QStringLiteral("device") : QStringLiteral("manual"));
        host.dialogs.clear();
        auto f = askWeight(ctx(), cheese, QStringLiteral("$"), QStringLiteral("kg"), 10);
        WeightDialog* d = weightDialog();
        QLineEdit* input = d->findChild<NumField*>(QStringLiteral("weightField"))->input();
        d->activateWindow();
        // A widget has the focus only inside the active window, so without this wait the manual
        // case could fail for a reason that has nothing to do with the dialog.
        ASSERT_TRUE(spinUntil([&] { return QApplication::activeWindow() == d; }));
        spinFor(20);
        EXPECT_EQ(input->hasFocus(), !device) << (device ? "device mode" : "manual mode");
        d->reject();
        answerOf(f);
    }
}

TEST_F(WeightTest, TheTitleShowsTheNameInAtMostTwoLines)
{
    QString name;
    for (int i = 0; i < 40; ++i)
        name += QStringLiteral("جبنة بيضاء ");
    const db::ItemView longName = weighedItem(name.trimmed(), QStringLiteral("777"), 3);
    for (const db::ItemView& item : { cheese, longName }) {
        host.dialogs.clear();
        auto f = askWeight(ctx(), item, QStringLiteral("$"), QStringLiteral("kg"), 10);
        const QString title = labelText(weightDialog(), "weightTitle");
        if (item.mat.mid == cheese.mat.mid) {
            EXPECT_EQ(title, QStringLiteral("جبنة"));
        } else {
            // One line break means two lines; the ellipsis U+2026 at the end shows that the rest
            // of the 80 words was cut.
            EXPECT_EQ(title.count(u'\n'), 1);
            EXPECT_TRUE(title.endsWith(QChar(0x2026))) << title.toStdString();
        }
        weightDialog()->reject();
        answerOf(f);
    }
}

TEST_F(WeightTest, ScaleOffOffersOneReadingThatFillsTheField)
{
    deviceMode();
    settings->setScalePort(QStringLiteral("COM3"));
    auto f = askWeight(ctx(), cheese, QStringLiteral("$"), QStringLiteral("kg"), 10);
    WeightDialog* d = weightDialog();
    auto* read = d->findChild<QPushButton*>(QStringLiteral("readScaleButton"));
    EXPECT_EQ(labelText(d, "liveStatus"), QStringLiteral("Scale off"));
    // isHidden looks at the button's own flag, where isVisible would also depend on its parents
    // being shown.
    EXPECT_FALSE(read->isHidden());
    EXPECT_EQ(read->text(), QStringLiteral("Read scale"));

    read->click();
    // The second click falls on a disabled button and starts nothing; the failed reading below
    // enables it again.
    read->click();
    EXPECT_EQ(reads, 1) << "one reading at a time";
    EXPECT_EQ(readPort, QStringLiteral("COM3"));
    EXPECT_EQ(read->text(), QStringLiteral("Reading the scale…"));
    EXPECT_FALSE(read->isEnabled());
    pendingRead->addResult(scaleReading(false, 0, false, QStringLiteral("no reply")));
    pendingRead->finish();
    ASSERT_TRUE(spinUntil([&] { return read->isEnabled(); }));
    EXPECT_EQ(snack(), QStringLiteral("No reply from the scale"));

    read->click();
    // The click made a new promise, so pendingRead now belongs to the second reading. 0.7504 is
    // written as 0.750, with the item's three digits.
    pendingRead->addResult(scaleReading(true, 0.7504, true));
    pendingRead->finish();
    ASSERT_TRUE(spinUntil([&] { return !fieldText(d).isEmpty(); }));
    EXPECT_EQ(fieldText(d), QStringLiteral("0.750"));
    press(d, QStringLiteral("okButton"));
    EXPECT_EQ(answerOf(f), (Weighed { 0.75, 10.0 }));
}

TEST_F(WeightTest, ReadScaleAsksTheSerialScaleOfTheSettings)
{
    SerialPty pty;
    ASSERT_TRUE(pty.ok());
    const QByteArray frame = aclasFrame('S', ' ', " 1.250", "kg");
    FakeScale aclas(pty, "\x11", { frame + frame });
    // Replaces the recording reader of SetUp with the serial one, which gets the scope's worker
    // and opens the pseudo-terminal as its port. The fake scale at the other end counts the
    // requests, in place of the fixture's own counter.
    scope->devices().setScaleReader(std::make_unique<SerialScaleReader>(scope->devices().worker()));
    deviceMode();
    settings->setScalePort(pty.path());
    settings->setScaleProtocol(4);
    settings->setScaleStableReads(1);
    auto f = askWeight(ctx(), cheese, QStringLiteral("$"), QStringLiteral("kg"), 10);
    WeightDialog* d = weightDialog();
    d->findChild<QPushButton*>(QStringLiteral("readScaleButton"))->click();
    ASSERT_TRUE(spinUntil([&] { return !fieldText(d).isEmpty(); })) << snack().toStdString();
    EXPECT_EQ(fieldText(d), QStringLiteral("1.250"));
    EXPECT_EQ(aclas.requests(), 1);
    press(d, QStringLiteral("okButton"));
    EXPECT_EQ(answerOf(f), (Weighed { 1.25, 10.0 }));
}

TEST_F(WeightTest, TheStatusLineFollowsTheScale)
{
    // Automatic writing is off so that the good readings below do not close the dialog while its
    // status line is being checked.
    deviceMode(false);
    auto f = askWeight(ctx(), cheese, QStringLiteral("$"), QStringLiteral("kg"), 10);
    WeightDialog* d = weightDialog();
    auto* read = d->findChild<QPushButton*>(QStringLiteral("readScaleButton"));
    scale->onError(QStringLiteral("noPort"));
    EXPECT_EQ(
        labelText(d, "liveStatus"), ErrorText::scaleLive(ContextX::l(screen), QStringLiteral("noPort")));
    EXPECT_FALSE(read->isHidden());
    // The helper makes the worker live first, which hides the button; the reading itself has
    // failed, and its code picks the message.
    reading(0, false, false, QStringLiteral("not zeroed"));
    EXPECT_EQ(labelText(d, "liveStatus"), QStringLiteral("Scale not zeroed or overloaded"));
    EXPECT_TRUE(read->isHidden()) << "only while the worker does not run";
    reading(0, false, false, QStringLiteral("no reply"));
    EXPECT_EQ(labelText(d, "liveStatus"), QStringLiteral("No reply from the scale"));
    reading(1.2, false);
    EXPECT_EQ(labelText(d, "liveStatus"), QStringLiteral("Live weight: 1.200  ·  moving"));
    reading(1.25);
    EXPECT_EQ(labelText(d, "liveStatus"), QStringLiteral("Live weight: 1.250"));
    wait(2000);
    reading(1.25);
    wait(0);
    EXPECT_FALSE(f.isFinished()) << "automatic writing is off";
    press(d, QStringLiteral("okButton"));
    EXPECT_EQ(answerOf(f), (Weighed { 1.25, 10.0 }));
}

TEST_F(WeightTest, LabelsFillTheWeightAndMayBringThePrice)
{
    settings->setScaleMode(QStringLiteral("label"));
    // In the cases below, prefix 2 marks a label that carries a price and prefix 3 one that
    // carries a weight with three decimals. After the prefix come six digits of item code, five of
    // value and one more digit: 2 000123 07500 0.
    settings->setScalePatterns(
        QStringLiteral(R"([{"prefix":"2","mode":2,"decimals":0},{"prefix":"3","mode":1,"decimals":3}])"));
    const db::ItemView unpriced = weighedItem(QStringLiteral("خبز"), QStringLiteral("125"), 3, 0);
    // Gives code 124 an item of its own, so that its label is recognised as another item's and
    // refused; code 999 belongs to no item and is accepted.
    const db::ItemView other = weighedItem(QStringLiteral("زيتون"), QStringLiteral("124"), 3);
    struct Case {
        const char* name;
        db::ItemView item;
        double price;
        double rate;
        QString label;
        QString field; // empty: refused
        double priceAfter;
        QString snack;
    };
    // A price label of 7500 at 2500 a unit gives 3.000. For an item without a price the weight
    // becomes 1.000 and 7500 the price. With a rate of 2, 7500 / (1250 × 2) is again 3.000 and the
    // price stays 1250. On a weight label 01234 reads as 1.234.
    const std::vector<Case> cases {
        { "price label", cheese, 2500, 1, QStringLiteral("2000123075000"), QStringLiteral("3.000"), 2500,
            {} },
        { "price label, no price", unpriced, 0, 1, QStringLiteral("2000125075000"), QStringLiteral("1.000"),
            7500, {} },
        { "price label in the main currency", cheese, 1250, 2, QStringLiteral("2000123075000"),
            QStringLiteral("3.000"), 1250, {} },
        { "weight label", cheese, 2500, 1, QStringLiteral("3000123012340"), QStringLiteral("1.234"), 2500,
            {} },
        { "unknown code", cheese, 2500, 1, QStringLiteral("3000999005000"), QStringLiteral("0.500"), 2500,
            {} },
        { "another item", cheese, 2500, 1, QStringLiteral("3000124005000"), {}, 2500,
            QStringLiteral("No item with this barcode: زيتون") },
        { "no weight", cheese, 2500, 1, QStringLiteral("3000123000000"), {}, 2500,
            QStringLiteral("The label carries no weight") },
        { "no pattern", cheese, 2500, 1, QStringLiteral("12345"), {}, 2500,
            QStringLiteral("No pattern matches") },
    };
    for (const Case& c : cases) {
        host.dialogs.clear();
        WeighOptions options;
        options.rate = c.rate;
        auto f = askWeight(ctx(), c.item, QStringLiteral("$"), QStringLiteral("kg"), c.price, options);
        WeightDialog* d = weightDialog();
        ASSERT_NE(d, nullptr) << c.name;
        scanLabel(d, c.label);
        EXPECT_TRUE(d->findChild<QLineEdit*>(QStringLiteral("labelInput"))->text().isEmpty()) << c.name;
        if (c.field.isEmpty()) {
            EXPECT_TRUE(spinUntil([&] { return snack() == c.snack; }))
                << c.name << " " << snack().toStdString();
            EXPECT_TRUE(fieldText(d).isEmpty()) << c.name;
            EXPECT_FALSE(f.isFinished()) << c.name;
            d->reject();
            answerOf(f);
            continue;
        }
        EXPECT_TRUE(spinUntil([&] { return !fieldText(d).isEmpty(); })) << c.name;
        EXPECT_EQ(fieldText(d), c.field) << c.name;
        EXPECT_FALSE(f.isFinished()) << c.name << ": the dialog waits for OK";
        press(d, QStringLiteral("okButton"));
        const auto got = answerOf(f);
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(got->first, Fmt::parse(c.field).value()) << c.name;
        EXPECT_EQ(got->second, c.priceAfter) << c.name;
    }
}

TEST_F(WeightTest, TheWeighingIsMirroredOnTheDisplayWhileTheDialogIsOpen)
{
    settings->setCustDispEnabled(true);
    deviceMode(false);
    reading(1.5, false);
    auto f = askWeight(ctx(), cheese, QStringLiteral("$"), QStringLiteral("kg"), 10);
    WeightDialog* d = weightDialog();
    // Run twice, since a deferred step may itself schedule another before the live line is posted.
    wait(0);
    wait(0);
    ASSERT_FALSE(posted.empty());
    ASSERT_TRUE(posted.back());
    // 1.500 at 10.00 makes the 15.00; the last value is the stable flag, false because the scale
    // is still moving.
    EXPECT_EQ(*posted.back(),
        (LiveWeigh { QStringLiteral("جبنة"), QStringLiteral("جبنة en"), QStringLiteral("1.500"),
            QStringLiteral("kg"), QStringLiteral("10.00"), QStringLiteral("15.00"), false }));
    typeWeight(d, QStringLiteral("2"));
    wait(0);
    EXPECT_EQ(posted.back()->weight, QStringLiteral("2.000"));
    EXPECT_TRUE(posted.back()->stable) << "a typed weight counts as stable";
    press(d, QStringLiteral("cancelButton"));
    EXPECT_FALSE(answerOf(f));
    ASSERT_FALSE(posted.back()) << "closing clears the live line";
    const size_t count = posted.size();
    wait(0);
    EXPECT_EQ(posted.size(), count) << "nothing after the close";

    // With its live weight off nothing is posted, not even the clearing at the close. Turning on
    // the pole display further down brings the posts back while this setting stays off.
    settings->setCustDispLiveWeight(false);
    posted.clear();
    host.dialogs.clear();
    auto quiet = askWeight(ctx(), cheese, QStringLiteral("$"), QStringLiteral("kg"), 10);
    wait(0);
    weightDialog()->reject();
    answerOf(quiet);
    EXPECT_TRUE(posted.empty());
    settings->setPoleEnabled(true);
    host.dialogs.clear();
    auto pole = askWeight(ctx(), cheese, QStringLiteral("$"), QStringLiteral("kg"), 10);
    wait(0);
    weightDialog()->reject();
    answerOf(pole);
    EXPECT_FALSE(posted.empty()) << "the pole display shows it too";
}

TEST_F(WeightTest, ArabicRunsRightToLeftWithNumbersLeftToRight)
{
    settings->setLocale(QStringLiteral("ar"));
    deviceMode();
    auto f = askWeight(ctx(), cheese, QStringLiteral("ل.س"), QStringLiteral("كغ"), 2500);
    WeightDialog* d = weightDialog();
    EXPECT_EQ(d->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(labelText(d, "priceLine"),
        QStringLiteral("السعر لكل كغ: 2,500.00") + Fmt::nbsp + QStringLiteral("ل.س"));
    EXPECT_EQ(labelText(d, "liveStatus"), QStringLiteral("الميزان مطفأ"));
    EXPECT_EQ(d->findChild<QWidget*>(QStringLiteral("liveLine"))->layoutDirection(), Qt::LeftToRight);
    // The check that follows reads the raw text and not labelText, because the marks themselves
    // matter there: U+2066 opens a left-to-right stretch and U+2069 closes it. The empty field
    // counts as 0.000 in that line.
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("resultLine"))->layoutDirection(), Qt::LeftToRight);
    // An Arabic symbol at its end leaves the line left to right.
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("resultLine"))->text(),
        QChar(0x2066) + QStringLiteral("0.000 × 2,500.00 = 0.00") + Fmt::nbsp + QStringLiteral("ل.س")
            + QChar(0x2069));
    EXPECT_EQ(
        d->findChild<NumField*>(QStringLiteral("weightField"))->input()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("okButton"))->text(), QStringLiteral("موافق"));
    press(d, QStringLiteral("okButton"));
    EXPECT_EQ(snack(), QStringLiteral("الوزن يجب أن يكون أكبر من صفر"));
    d->reject();
    answerOf(f);
}

TEST_F(WeightTest, AScreenThatGoesAwayEndsTheWeighingWithNone)
{
    auto f = weigh(cheese);
    ASSERT_TRUE(spinUntil([&] { return weightDialog() != nullptr; }));
    // Nobody presses a button here: losing the screen must finish the future by itself, with an
    // empty answer and nothing remembered. The pointer is cleared because ctx() would otherwise
    // build from a deleted widget.
    delete screen;
    screen = nullptr;
    EXPECT_FALSE(answerOf(f));
    EXPECT_FALSE(lastWeighed());
}

TEST_F(WeightTest, ALanguageChangeOrAClosedDialogLeavesNoDanglingTexts)
{
    settings->setLocale(QStringLiteral("ar"));
    deviceMode(false);
    auto open = askWeight(ctx(), cheese, QStringLiteral("$"), QStringLiteral("kg"), 10);
    WeightDialog* d = weightDialog();
    auto closed = askWeight(ctx(), cheese, QStringLiteral("$"), QStringLiteral("kg"), 10);
    WeightDialog* gone = weightDialog();
    gone->reject();
    answerOf(closed);
    // The language changes while one dialog is open and the other is not yet deleted.
    settings->setLocale(QStringLiteral("en"));
    reading(1.25);
    wait(0);
    // The open dialog keeps the Arabic texts it started with, although the setting is English by
    // now; the new reading still reaches it and fills the field.
    EXPECT_EQ(labelText(d, "liveStatus"), QStringLiteral("الوزن الحي: 1.250"));
    EXPECT_EQ(fieldText(d), QStringLiteral("1.250"));
    press(d, QStringLiteral("okButton"));
    EXPECT_EQ(answerOf(open), (Weighed { 1.25, 10.0 }));
}

} // namespace
} // namespace tavlo::test
