/*
 * Tests the base class of the settings sections through two small subclasses. One binds two
 * editors to the settings, so a change can be followed from the editor through store() to the
 * settings and back through read() and render(). The other opens up the base's flow helpers inside
 * a frame that keeps the text of each failure routed to it. The flows end asynchronously, so those
 * tests spin the event loop on a future or on the busy flag before they check the result.
 */
#include "page_fixture.h"

#include "tavlo/core/when_finished.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/settings/settings_field_texts.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/settings_section.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

namespace tavlo::test {

namespace {

// A section of two settings: the shop name in a text field, the tax switch in a check box.
class ShopProbeSection : public SettingsSection {
public:
    // Builds the editors empty and connects them; their values come with the first render, which
    // waits for the first show.
    explicit ShopProbeSection(QWidget* parent)
        : SettingsSection(QStringLiteral("shop"), parent)
    {
        // The layout is installed on the section and reparents both editors to it, so the plain
        // new calls need no delete.
        auto* column = new QVBoxLayout(this);
        name = new QLineEdit;
        tax = new QCheckBox;
        column->addWidget(name);
        column->addWidget(tax);
        // textEdited comes from typing and not from setText(), so a render cannot come back here
        // as a store.
        connect(name, &QLineEdit::textEdited, this,
            [this](const QString& text) { store([&](Settings& s) { s.setShopName(text); }); });
        // toggled also fires when code calls setChecked(), which is why render() has to silence
        // the box first.
        connect(tax, &QCheckBox::toggled, this,
            [this](bool on) { store([&](Settings& s) { s.setTaxEnabled(on); }); });
    }

    QLineEdit* name = nullptr;
    QCheckBox* tax = nullptr;

protected:
    // Holds both values that render() shows. A change to either one brings a new render; a change
    // to another setting, or storing an equal value, brings none.
    QVariant read(const Settings& s) const override { return QVariantList { s.shopName(), s.taxEnabled() }; }
    void render(const Settings& s) override
    {
        // The field the user types in keeps its caret.
        if (name->text() != s.shopName())
            name->setText(s.shopName());
        // Without the blocker, setChecked() would emit toggled and store the value that was just
        // read. It lasts to the end of this method, so the user's own clicks still get through.
        const QSignalBlocker quiet(tax);
        tax->setChecked(s.taxEnabled());
    }
};

// A frame of its own: a busy runner that notes each failure it routes, and the route itself.
class ProbeFrame : public QWidget, public SettingsFrame {
public:
    using QWidget::QWidget;

    QWidget* frameWidget() override { return this; }
    LockLevel level() const override { return LockLevel::admin; }
    bool isLocked(const QString&) const override { return false; }
    QFuture<bool> unlock() override { return QtFuture::makeReadyFuture(true); }
    void openAll() override { }
    SettingsTile* listTile(
        const QString&, const QString&, char32_t, const QString&, std::function<void(QWidget*)>) override
    {
        return nullptr;
    }
    bool busy() const override { return _busy; }
    // Raises the flag before the action is called and lowers it when the action's future ends,
    // well or not. The flag falls before fail() runs but in the same callback, so a test that
    // spins until busy() is false finds the failure already in routed.
    void runBusy(const std::function<QFuture<void>()>& action) override
    {
        _busy = true;
        ++runs;
        whenFinished(action(), this, [this](QFuture<void> done) {
            _busy = false;
            try {
                // The future has ended by now, so this does not wait; it rethrows the exception
                // that the future carries.
                done.waitForFinished();
            } catch (...) {
                fail(std::current_exception());
            }
        });
    }
    // An exception_ptr gives no direct access to its message, so it is rethrown and caught to read
    // what().
    void fail(std::exception_ptr error) override
    {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            routed << QString::fromUtf8(e.what());
        }
    }
    void raiseDataGen() override { }
    std::pair<Step, Step> swapSteps() override { return {}; }
    const SettingsSeams& seams() const override { return _seams; }
    SettingsFieldTexts& fieldTexts() override { return _texts; }
    const std::optional<std::vector<db::Unit>>& units() const override { return _units; }
    const std::optional<std::vector<db::Store>>& stores() const override { return _stores; }
    const std::optional<std::vector<db::PayMethod>>& deliveries() const override { return _deliveries; }
    const std::optional<OlvaneLink>& olvaneLink() const override { return _link; }
    const std::optional<QStringList>& ports() override { return _ports; }
    void refreshPorts() override { }

    int runs = 0;
    QStringList routed;

private:
    bool _busy = false;
    // The accessors return references, so the frame must own an object for each; the optionals are
    // not filled and stay empty.
    SettingsSeams _seams;
    SettingsFieldTexts _texts;
    std::optional<std::vector<db::Unit>> _units;
    std::optional<std::vector<db::Store>> _stores;
    std::optional<std::vector<db::PayMethod>> _deliveries;
    std::optional<OlvaneLink> _link;
    std::optional<QStringList> _ports;
};

// A section inside the probe frame whose steps the test hands in.
class FlowProbeSection : public SettingsSection {
public:
    // The frame is passed in both roles, as the SettingsFrame that runs and routes and as the
    // parent widget.
    explicit FlowProbeSection(ProbeFrame* frame)
        : SettingsSection(QStringLiteral("probe"), frame, frame)
    {
    }

    using SettingsSection::awaitBusy;
    using SettingsSection::busyFlow;
    using SettingsSection::flow;
    using SettingsSection::refusedQuietly;
    using SettingsSection::runBusy;

protected:
    QVariant read(const Settings&) const override { return {}; }
    void render(const Settings&) override { }
};

// The future has already ended with a runtime_error; its text is what later turns up in routed.
QFuture<void> failedWith(const char* what)
{
    return QtFuture::makeExceptionalFuture(std::make_exception_ptr(std::runtime_error(what)));
}

class SettingsSectionTest : public PageTest { };

TEST_F(SettingsSectionTest, ShowsItsSettingsAtTheFirstShowAndStoresEachChangeAtOnce)
{
    settings->setShopName(QStringLiteral("الأمل"));
    auto* section = add<ShopProbeSection>();
    EXPECT_EQ(section->renders(), 0) << "nothing is read before the section shows";
    section->show();
    EXPECT_EQ(section->renders(), 1);
    EXPECT_EQ(section->name->text(), QStringLiteral("الأمل"));
    EXPECT_FALSE(section->tax->isChecked());

    // Every keystroke is stored as it comes; the field keeps what was typed and where.
    section->name->setFocus();
    // The caret goes to the front because setText() would move it to the end. Two keys typed here
    // leave it at 2, while a needless setText() would leave it at 7, after all seven letters.
    // Typing at the end would hide the difference.
    section->name->setCursorPosition(0);
    QTest::keyClicks(section->name, QStringLiteral("ab"));
    EXPECT_EQ(settings->shopName(), QStringLiteral("abالأمل"));
    EXPECT_EQ(section->name->text(), QStringLiteral("abالأمل"));
    EXPECT_EQ(section->name->cursorPosition(), 2);
    section->tax->setChecked(true);
    EXPECT_TRUE(settings->taxEnabled());
}

TEST_F(SettingsSectionTest, RefreshesOnASettingItReadsButNotOnOthers)
{
    auto* section = add<ShopProbeSection>();
    section->show();
    const int first = section->renders();

    // The order matters: the third case turns the tax on, so the fourth stores an equal value.
    // Starting from n renders, the expected counts are n, n, n+1, n+1 and n+2.
    const struct {
        const char* what;
        std::function<void(Settings&)> change;
        bool refreshes;
    } cases[] = {
        { "a setting it does not read", [](Settings& s) { s.setPhone(QStringLiteral("0999")); }, false },
        { "a page's own key", [](Settings& s) { s.set(QStringLiteral("probe.kept"), 3); }, false },
        { "a setting it reads, changed elsewhere", [](Settings& s) { s.setTaxEnabled(true); }, true },
        { "the same value stored again", [](Settings& s) { s.setTaxEnabled(true); }, false },
        { "the other setting it reads", [](Settings& s) { s.setShopName(QStringLiteral("النور")); }, true },
    };
    int expected = first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(*settings);
        expected += c.refreshes ? 1 : 0;
        EXPECT_EQ(section->renders(), expected);
    }
    EXPECT_TRUE(section->tax->isChecked());
    EXPECT_EQ(section->name->text(), QStringLiteral("النور"));

    // Gone, it hears nothing more.
    delete section;
    // The value really changes, from true to false, so listeners are notified; a connection that
    // outlived the section would run on a deleted object here.
    settings->setTaxEnabled(false);
}

TEST_F(SettingsSectionTest, AFailureReachesTheFramesRouteOnceWhetherTheFlowIsTheSectionsOrTheRunners)
{
    auto* frame = add<ProbeFrame>();
    auto* section = new FlowProbeSection(frame);

    // The section's own flow: straight to the route.
    QFuture<void> own = section->flow().then([] { return failedWith("own step"); }).start();
    ASSERT_TRUE(spinUntil([&] { return own.isFinished(); }));
    // The whole list is compared, so a failure routed twice would show as a second entry.
    EXPECT_EQ(frame->routed, QStringList { QStringLiteral("own step") });

    // A busy flow: the runner routes it, from the flow's future; the flow itself routes nothing.
    frame->routed.clear();
    section->runBusy(
        [section] { return section->busyFlow().then([] { return failedWith("busy step"); }).start(); });
    // Still busy although the step fails at once: the runner hears of the end through the event
    // loop.
    EXPECT_TRUE(frame->busy());
    ASSERT_TRUE(spinUntil([&] { return !frame->busy(); }));
    EXPECT_EQ(frame->runs, 1);
    EXPECT_EQ(frame->routed, QStringList { QStringLiteral("busy step") });
}

TEST_F(SettingsSectionTest, AFlowAwaitingABusyRunGoesOnOnlyAfterItEndedWell)
{
    auto* frame = add<ProbeFrame>();
    auto* section = new FlowProbeSection(frame);

    const struct {
        const char* what;
        std::function<QFuture<void>()> action;
        bool goesOn;
        QStringList routed;
    } cases[] = {
        { "a run that ends well", [] { return QtFuture::makeReadyFuture(); }, true, {} },
        { "a run that fails", [] { return failedWith("the run"); }, false, { QStringLiteral("the run") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frame->routed.clear();
        bool wentOn = false;
        // The steps hold references to this iteration's locals, so the body must not end before
        // the flow does; the spin below waits for that.
        QFuture<void> done = section->flow()
                                 .then([&] { return section->awaitBusy(c.action); })
                                 .then([&] { wentOn = true; })
                                 .start();
        ASSERT_TRUE(spinUntil([&] { return done.isFinished(); }));
        EXPECT_EQ(wentOn, c.goesOn);
        // A QFuture that ends with an exception counts as cancelled too, so this shows just that
        // the flow stopped early. Who reported the failure is seen in routed.
        EXPECT_EQ(done.isCanceled(), !c.goesOn) << "after a failure the flow ends quietly";
        // The failure is routed once, by the runner, not again by the flow that waited.
        EXPECT_EQ(frame->routed, c.routed);
    }
}

TEST_F(SettingsSectionTest, ARefusalEndsTheFlowQuietlyAndAnyOtherFailureIsRouted)
{
    auto* frame = add<ProbeFrame>();
    auto* section = new FlowProbeSection(frame);
    // Tells a refusal by its type: invalid_argument is one, the runtime_error below is not. The
    // empty catch-all keeps other exceptions inside the lambda and lets control reach the false at
    // the end.
    const auto refusedOnly = [](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::invalid_argument&) {
            return true;
        } catch (...) {
        }
        return false;
    };

    const struct {
        const char* what;
        QFuture<int> answer;
        bool reachesNext;
        QStringList routed;
    } cases[] = {
        { "an answer", QtFuture::makeReadyFuture(7), true, {} },
        { "a refusal",
            QtFuture::makeExceptionalFuture<int>(std::make_exception_ptr(std::invalid_argument("no"))), false,
            {} },
        { "a fault",
            QtFuture::makeExceptionalFuture<int>(std::make_exception_ptr(std::runtime_error("fault"))), false,
            { QStringLiteral("fault") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frame->routed.clear();
        // No case answers with 0, so 0 afterwards means that the last step was skipped and 7 that
        // it got the answer.
        int next = 0;
        QFuture<void> done = section->flow()
                                 .then([&] { return section->refusedQuietly(c.answer, refusedOnly); })
                                 .then([&](int n) { next = n; })
                                 .start();
        ASSERT_TRUE(spinUntil([&] { return done.isFinished(); }));
        EXPECT_EQ(next, c.reachesNext ? 7 : 0);
        // A refusal and a fault both leave next at 0; this list tells them apart.
        EXPECT_EQ(frame->routed, c.routed);
    }
}

} // namespace

} // namespace tavlo::test
