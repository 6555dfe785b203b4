/*
 * Runs the pole display search dialog against pseudo-terminals and checks which bytes reach each
 * one, what the dialog shows and what lands in the settings. The fixture lists the terminals as
 * the PC's ports, assigns two of them to the scale and a printer, and replaces the source of
 * candidates, so the real machine's ports stay out of it. A test opens the dialog, taps buttons by
 * object name, waits for a step's writes to end and only then reads the terminals. How the dialog
 * ended arrives through a future kept in the fixture.
 */
#include "tavlo/ui/hardware/pole_finder_dialog.h"

#include "devices/serial_pty.h"
#include "support/screen_input.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/hw_probe.h"
#include "tavlo/devices/pole_display.h"
#include "tavlo/devices/serial_port.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/hint_text.h"
#include "ui/page_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <array>

namespace tavlo::test {

namespace {

// The PC's serial ports as the test lists them.
class ListedProbe : public RealHwProbe {
public:
    // Filled in the order of the terminals; a test that needs another list changes it before
    // opening the dialog.
    QStringList ports;

protected:
    QStringList listPorts() const override { return ports; }
};

// Four pseudo-terminals as the PC's ports: the scale in device mode on the first, a local
// printer on the second; the other two are free and take the numbers 1 and 2.
class PoleFinderDialogTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // Each test has new terminals, so a list cached earlier would name ports that are gone.
        RealHwProbe::resetPortCache();
        _override = std::make_unique<HwProbeOverride>(probe);
        for (auto& pty : ptys)
            probe.ports << pty.path();
        settings->setScaleMode(QStringLiteral("device"));
        settings->setScalePort(ptys[0].path());
        // The set is given in upper case while the listed ports keep their own case; the search
        // still has to leave this port out.
        const QSet<QString> printers { ptys[1].path().toUpper() };
        // The lambda outlives SetUp, so it holds the set by value. The future is already finished,
        // so no printer query runs.
        PoleFinderDialog::setSource([printers](const Settings& s) {
            return PoleFinder::candidates(s, QtFuture::makeReadyFuture(printers));
        });
    }
    void TearDown() override
    {
        // The source and the override go while the probe they work with still exists; the cache is
        // cleared last so that these paths don't reach the next test.
        PoleFinderDialog::setSource({});
        _override.reset();
        RealHwProbe::resetPortCache();
        PageTest::TearDown();
    }

    // Opens the dialog and waits until its candidates are known, since its port text and start
    // button depend on them. Failures here are recorded without stopping the test, so callers
    // check the pointer for null themselves. Each call replaces the future in answer.
    PoleFinderDialog* openFinder()
    {
        answer = PoleFinderDialog::open(root());
        auto* d = qobject_cast<PoleFinderDialog*>(dialog(QStringLiteral("hwFinder")));
        EXPECT_NE(d, nullptr);
        if (d) {
            EXPECT_TRUE(spinUntil([&] { return d->_candidates.has_value(); }));
        }
        return d;
    }
    // A person's tap on the control with that key, once it can be used.
    void tapKey(QWidget* d, const QString& key)
    {
        // Cleared again on each poll, because a step may replace its buttons and a pointer from an
        // earlier round could be stale. With several matches the last usable one is tapped. A
        // failed assertion leaves only this helper, not the calling test.
        QAbstractButton* b = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            b = nullptr;
            for (auto* shown : d->findChildren<QAbstractButton*>(key)) {
                if (shown->isVisible() && shown->isEnabled())
                    b = shown;
            }
            return b != nullptr;
        })) << key.toStdString()
            << " among " << shownButtons(d).toStdString();
        ASSERT_TRUE(clickAt(b)) << key.toStdString();
    }
    // The one on screen of the controls with that key.
    template <typename W> static W* shown(QWidget* d, const QString& key)
    {
        // Null means that no child has the key at all, not even a hidden one, so a test can use it
        // to prove that a button doesn't exist.
        const QList<W*> all = d->findChildren<W*>(key);
        for (W* w : all) {
            if (w->isVisible())
                return w;
        }
        // The newest, before the layout has shown it.
        return all.isEmpty() ? nullptr : all.last();
    }
    // State for the failure message of tapKey: "hwFindStart+e" is visible and enabled,
    // "hwFindStart-d" hidden and disabled. The failed ports with their reasons and the step index
    // follow.
    static QString shownButtons(QWidget* d)
    {
        QStringList out;
        for (auto* b : d->findChildren<QAbstractButton*>())
            out << b->objectName() + (b->isVisible() ? "+" : "-") + (b->isEnabled() ? "e" : "d");
        if (auto* f = qobject_cast<PoleFinderDialog*>(d)) {
            for (const PoleFailure& x : f->_failed)
                out << x.port + "=" + x.reason;
            out << QString::number(f->_step);
        }
        return out.join(QLatin1Char(' '));
    }
    QString textOf(QWidget* d, const QString& key)
    {
        if (auto* hint = shown<HintText>(d, key))
            return hint->text();
        if (auto* label = shown<QLabel>(d, key))
            return label->text();
        return {};
    }
    // The wait ends at once when nothing is running, so the tap that starts the step must come
    // first.
    void stepDone(PoleFinderDialog* d)
    {
        ASSERT_TRUE(spinUntil([&] { return !d->_busy; }));
        // The step's new buttons show through a queued call of their layout: let it run.
        QCoreApplication::processEvents();
    }
    // Wraps the text in the Unicode left-to-right isolate and its closing mark, as the dialog does
    // with ports and speeds; without them the expected texts would not match.
    static QString ltr(const QString& text) { return QChar(0x2066) + text + QChar(0x2069); }
    // The buttons of the numbers a step offers, in their order.
    static QStringList numbers(QWidget* d)
    {
        QStringList out;
        for (auto* b : d->findChildren<QPushButton*>()) {
            if (b->objectName().startsWith(QStringLiteral("hwFindNum-")) && b->isVisible())
                out << b->objectName();
        }
        return out;
    }

    std::array<SerialPty, 4> ptys;
    ListedProbe probe;
    // Declared after probe, so it is destroyed before it even if TearDown didn't run to its end.
    std::unique_ptr<HwProbeOverride> _override;
    // True once a display was found and the dialog closed; false after a cancel or when the dialog
    // is destroyed.
    QFuture<bool> answer;
};

TEST_F(PoleFinderDialogTest, OnlyTheFreePortsAreTriedAndEachShowsItsOwnNumber)
{
    PoleFinderDialog* d = openFinder();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Find the display"));
    EXPECT_EQ(textOf(d, QStringLiteral("hwFindPorts")),
        QStringLiteral("Ports tried: ") + ltr(ptys[2].path() + QStringLiteral(", ") + ptys[3].path()));
    EXPECT_EQ(d->_bauds, (QList<int> { 9600, 2400, 4800, 19200, 38400, 115200 }));

    // The LED set: each display shows its number under the TOTAL lamp.
    auto* sets = shown<QComboBox>(d, QStringLiteral("hwFindProto"));
    ASSERT_NE(sets, nullptr);
    // Setting the index from code doesn't emit activated, which Qt reserves for a user's choice,
    // so the signal is sent by hand.
    sets->setCurrentIndex(3);
    emit sets->activated(3);
    tapKey(d, QStringLiteral("hwFindStart"));
    EXPECT_EQ(textOf(d, QStringLiteral("hwFindStep")),
        QStringLiteral("Speed ") + ltr(QStringLiteral("9600")) + QStringLiteral(": which number shows now?"));
    stepDone(d);
    for (int i : { 2, 3 }) {
        // Numbers count the tried ports, not the listed ones: ptys[2] shows 1 and ptys[3] shows 2.
        const QByteArray want = PoleFinder::bytesFor(i - 1, 9600, 3, 20);
        EXPECT_EQ(ptys[size_t(i)].receive(int(want.size())), want);
    }
    EXPECT_TRUE(ptys[0].drain().isEmpty()) << "the scale's port";
    EXPECT_TRUE(ptys[1].drain().isEmpty()) << "the printer's port";
    EXPECT_EQ(numbers(d), (QStringList { QStringLiteral("hwFindNum-1"), QStringLiteral("hwFindNum-2") }));

    // The next speed with the two-line set.
    tapKey(d, QStringLiteral("hwFindNothing"));
    stepDone(d);
    EXPECT_EQ(d->_step, 1);
    // The first step's bytes were read from ptys[3] above, so the next ones belong to 2400, the
    // second speed in the list.
    const QByteArray second = PoleFinder::bytesFor(2, 2400, 3, 20);
    EXPECT_EQ(ptys[3].receive(int(second.size())), second);
}

TEST_F(PoleFinderDialogTest, TheConfiguredSpeedIsTriedFirst)
{
    settings->setPoleBaud(19200);
    settings->setPoleProtocol(1);
    PoleFinderDialog* d = openFinder();
    ASSERT_NE(d, nullptr);
    // The configured speed moves to the front and the rest keep their order, so 19200 appears once
    // and not again after 4800.
    EXPECT_EQ(d->_bauds, (QList<int> { 19200, 9600, 2400, 4800, 38400, 115200 }));
    EXPECT_EQ(d->_proto, 1);
    tapKey(d, QStringLiteral("hwFindStart"));
    stepDone(d);
    const QByteArray want = PoleFinder::bytesFor(1, 19200, 1, 20);
    EXPECT_EQ(ptys[2].receive(int(want.size())), want);
}

TEST_F(PoleFinderDialogTest, APortHeldElsewhereGetsNoNumberAndIsListedAsBusy)
{
    // Held open from before the start until the step is over, so the dialog's own attempt on this
    // port fails. It would have had number 2, which is why only number 1 is offered.
    WinSerial held = WinSerial::open(ptys[3].path(), 9600);
    PoleFinderDialog* d = openFinder();
    ASSERT_NE(d, nullptr);
    tapKey(d, QStringLiteral("hwFindStart"));
    stepDone(d);
    held.close();
    EXPECT_EQ(numbers(d), QStringList { QStringLiteral("hwFindNum-1") });
    EXPECT_EQ(textOf(d, QStringLiteral("hwFindFailed")),
        QStringLiteral("Could not write to: ") + ltr(ptys[3].path() + QStringLiteral(" (busy)")));
}

TEST_F(PoleFinderDialogTest, PickingANumberSavesTheDisplayClearsTheOthersAndShowsTheTestScreen)
{
    PoleFinderDialog* d = openFinder();
    ASSERT_NE(d, nullptr);
    tapKey(d, QStringLiteral("hwFindStart"));
    stepDone(d);
    // Moves on to the second speed, so the pick below must save 2400 and not the first speed.
    tapKey(d, QStringLiteral("hwFindNothing"));
    stepDone(d);
    // Removes the numbers of both steps, so that the reads below begin with what the pick itself
    // writes.
    ptys[2].drain();
    ptys[3].drain();
    tapKey(d, QStringLiteral("hwFindNum-2"));
    ASSERT_TRUE(spinUntil([&] { return d->_result.has_value(); }));
    EXPECT_EQ(settings->polePort(), ptys[3].path());
    EXPECT_EQ(settings->poleBaud(), 2400);
    EXPECT_EQ(settings->poleProtocol(), 0);
    EXPECT_TRUE(settings->poleEnabled());
    const QByteArray empty = PoleDisplay::encodeWith(0, 20, QString(), QString(), true);
    EXPECT_EQ(ptys[2].receive(int(empty.size())), empty) << "the other port is emptied";
    // The chosen display shows the test screen, reset first.
    const QByteArray test = ptys[3].receive(50);
    // ESC @ is the usual initialize command. The comparison after it makes sure that the display
    // wasn't merely emptied like the other one.
    EXPECT_TRUE(test.startsWith("\x1b\x40")) << test.toHex().toStdString();
    EXPECT_NE(test, empty);
    EXPECT_EQ(textOf(d, QStringLiteral("hwFindDone")),
        QStringLiteral("Found: ") + ltr(ptys[3].path()) + QStringLiteral(" at speed ")
            + ltr(QStringLiteral("2400")) + QStringLiteral(". Saved in Settings."));
    EXPECT_EQ(shown<QPushButton>(d, QStringLiteral("hwFindAgain")), nullptr);
    auto* close = shown<QPushButton>(d, QStringLiteral("hwFindClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("Done"));
    tapKey(d, QStringLiteral("hwFindClose"));
    EXPECT_TRUE(await(answer));
    EXPECT_TRUE(
        log().contains(QStringLiteral("search found ") + ptys[3].path() + QStringLiteral(" @2400 proto 0")));
}

TEST_F(PoleFinderDialogTest, NothingOnTheLastSpeedGivesUpAndOffersTheSearchAgain)
{
    PoleFinderDialog* d = openFinder();
    ASSERT_NE(d, nullptr);
    const QString ports = textOf(d, QStringLiteral("hwFindPorts"));
    tapKey(d, QStringLiteral("hwFindStart"));
    // One round for each of the six speeds, steps 0 to 5; the tap in the last round ends the
    // search instead of starting a step.
    for (int step = 0; step < 6; ++step) {
        stepDone(d);
        EXPECT_EQ(d->_step, step);
        tapKey(d, QStringLiteral("hwFindNothing"));
    }
    ASSERT_TRUE(spinUntil([&] { return d->_result.has_value(); }));
    EXPECT_TRUE(log().contains(QStringLiteral("search: not found")));
    EXPECT_EQ(textOf(d, QStringLiteral("hwFindDone")),
        QStringLiteral("Not shown: check cable, power and command set"));
    auto* hint = shown<HintText>(d, QStringLiteral("hwFindDone"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->hasToggle());
    // The last speed's numbers are emptied.
    const QByteArray empty = PoleDisplay::encodeWith(0, 20, QString(), QString(), true);
    // Nothing was drained during the search, so the numbers of all six steps come first and only
    // the end can be compared.
    EXPECT_TRUE(ptys[2].drain().endsWith(empty));
    EXPECT_EQ(shown<QPushButton>(d, QStringLiteral("hwFindClose"))->text(), QStringLiteral("Close"));
    tapKey(d, QStringLiteral("hwFindAgain"));
    // Step -1 is the start view, before any speed has been tried.
    EXPECT_EQ(d->_step, -1);
    EXPECT_EQ(textOf(d, QStringLiteral("hwFindPorts")), ports);
    tapKey(d, QStringLiteral("hwFindCancel"));
    EXPECT_FALSE(await(answer));
    EXPECT_TRUE(settings->polePort().isEmpty()) << "nothing is saved";
}

TEST_F(PoleFinderDialogTest, CancelDuringAStepClearsThatSpeedsNumbersAndInTheStartViewWritesNothing)
{
    PoleFinderDialog* d = openFinder();
    ASSERT_NE(d, nullptr);
    tapKey(d, QStringLiteral("hwFindStart"));
    stepDone(d);
    // Takes the step's numbers away, so the next bytes are those written by the cancel.
    ptys[2].drain();
    ptys[3].drain();
    tapKey(d, QStringLiteral("hwFindCancel"));
    EXPECT_FALSE(await(answer));
    const QByteArray empty = PoleDisplay::encodeWith(0, 20, QString(), QString(), true);
    EXPECT_EQ(ptys[2].receive(int(empty.size())), empty);
    EXPECT_EQ(ptys[3].receive(int(empty.size())), empty);

    PoleFinderDialog* again = openFinder();
    ASSERT_NE(again, nullptr);
    QTest::keyClick(again, Qt::Key_Escape);
    EXPECT_FALSE(await(answer));
    // Leaves time for a stray write to arrive; draining at once could miss it. The clearing bytes
    // of the first dialog were already read above.
    spinFor(50);
    for (auto& pty : ptys)
        EXPECT_TRUE(pty.drain().isEmpty());
    EXPECT_TRUE(settings->polePort().isEmpty());
}

TEST_F(PoleFinderDialogTest, WithoutAnyPortItSaysSoAndCannotStart)
{
    // SetUp has filled the list, so it is emptied before the dialog asks for candidates. The wait
    // in openFinder still ends, because an empty result counts as known.
    probe.ports.clear();
    PoleFinderDialog* d = openFinder();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(
        textOf(d, QStringLiteral("hwFindPorts")), QStringLiteral("No port to try: check the display cable"));
    auto* start = shown<QPushButton>(d, QStringLiteral("hwFindStart"));
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->isEnabled());
    tapKey(d, QStringLiteral("hwFindCancel"));
    EXPECT_FALSE(await(answer));
}

TEST_F(PoleFinderDialogTest, ALateAnswerAfterTheDialogWentChangesNothing)
{
    PoleFinderDialog* d = openFinder();
    ASSERT_NE(d, nullptr);
    tapKey(d, QStringLiteral("hwFindStart"));
    // Gone while its writes run: their answer finds no dialog.
    delete d;
    EXPECT_FALSE(await(answer));
    // Keeps the event loop going so that the late answer is delivered within this test; it passes
    // if that does no harm.
    spinFor(300);
}

} // namespace

} // namespace tavlo::test
