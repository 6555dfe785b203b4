/*
 * Tests how screens reach their services through an AppScope and how the snack bar shows messages.
 * Each test starts with one scoped screen over loaded settings, its bar laid on the root and
 * registered with the scope. Messages go from the ContextX helpers to that bar, and from the bar's
 * action to a dialog on the host. The hide time is stepped through the fixture's timers instead of
 * being waited for.
 */
#include "shell_fixture.h"

#include "support/screen_input.h"

#include "tavlo/core/short_texts.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/db/app_error.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/device_worker.h"
#include "tavlo/devices/scale_live.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/error_text.h"
#include "tavlo/ui/shell/snack_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace tavlo::test {

namespace {

class AppScopeTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        settings = loadSettings();
        screen = std::make_unique<ScopedScreen>(settings.get(), &host);
        // The expected places of the bar are worked out from this size.
        screen->root.resize(800, 600);
        bar = new SnackBar(&screen->root);
        screen->scope->setSnackBar(bar);
        screen->scope->setNavigator(&screen->root);
    }
    void TearDown() override
    {
        // The screen was given a bare pointer to the settings, so it has to go before them, and
        // both go before the base fixture is taken down.
        screen.reset();
        settings.reset();
        ShellTest::TearDown();
    }
    std::shared_ptr<Settings> settings;
    std::unique_ptr<ScopedScreen> screen;
    // Owned by the screen's root as its parent, so the pointer is dead once screen is reset.
    SnackBar* bar = nullptr;
};

// A refusal shows while the hand moves on to the next button (Save after "Paid is less than the
// net."): the bar never lies over a button, and a click on the button's place reaches it.
TEST_F(AppScopeTest, TheSnackBarStandsAboveTheButtonsItWouldCover)
{
    QWidget& root = screen->root;
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    struct Case {
        const char* what;
        std::vector<QRect> buttons;
        int top; // -1: at the bottom
    };
    // In the third case a bar just above Save would start at 540 - 48 = 492 and run into the
    // button that covers 480 to 527, so it moves on up to 480 - 48 = 432. In the last case the
    // button ends at x = 99, beside the bar, which stays at the bottom.
    const Case cases[] = {
        { "no button", {}, -1 },
        { "Save along the bottom: just above it", { QRect(16, 540, 768, 48) }, 540 - 48 },
        { "a button above the bottom row: above both", { QRect(16, 540, 768, 48), QRect(300, 480, 200, 48) },
            480 - 48 },
        { "a button beside the bar's place", { QRect(0, 540, 100, 48) }, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buttons die with each iteration and leave the root, so they cannot push the bar in
        // the next case.
        std::vector<std::unique_ptr<QPushButton>> buttons;
        for (const QRect& at : c.buttons) {
            buttons.push_back(std::make_unique<QPushButton>(QStringLiteral("Save"), &root));
            buttons.back()->setGeometry(at);
            buttons.back()->show();
        }
        bar->showText(QStringLiteral("Paid is less than the net."));
        ASSERT_TRUE(bar->isVisible());
        // QRect::bottom() is the last row inside the rectangle: 600 - 13 = 587 leaves rows 588 to
        // 599, a gap of 12 pixels.
        if (c.top < 0)
            EXPECT_EQ(bar->geometry().bottom(), root.height() - 13);
        else
            EXPECT_EQ(bar->geometry().top(), c.top);
        for (const auto& button : buttons) {
            EXPECT_FALSE(bar->geometry().intersects(button->geometry()));
            EXPECT_TRUE(reachable(button.get())) << coveredBy(button.get()).toStdString();
        }
        bar->hide();
    }
    // Buttons everywhere: the bottom, there being no better place.
    std::vector<std::unique_ptr<QPushButton>> column;
    // Rows of 48 pixels every 50 leave gaps of 2, so no free place is left for the bar.
    for (int y = 0; y < root.height(); y += 50) {
        column.push_back(std::make_unique<QPushButton>(QStringLiteral("Tile"), &root));
        column.back()->setGeometry(0, y, root.width(), 48);
        column.back()->show();
    }
    bar->showText(QStringLiteral("Paid is less than the net."));
    EXPECT_EQ(bar->geometry().bottom(), root.height() - 13);
    // A bar with an action takes its own tap.
    bool undone = false;
    // The column still fills the root, so this tap also proves that the bar lies on top of the
    // buttons.
    bar->showText(QStringLiteral("Deleted"), QStringLiteral("Undo"), [&] { undone = true; });
    auto* action = bar->findChild<QPushButton*>(QStringLiteral("snackAction"));
    ASSERT_TRUE(clickAt(action)) << coveredBy(action).toStdString();
    EXPECT_TRUE(undone);
}

TEST_F(AppScopeTest, LookupFailsWithoutAScope)
{
    QWidget lonely;
    // A widget outside a scope gets an exception, not null. The checks after it compare addresses,
    // so the screen must reach the very objects the scope was given and not copies.
    EXPECT_THROW(AppScope::of(&lonely), std::logic_error);
    EXPECT_EQ(&ContextX::settings(screen->screen), settings.get());
    EXPECT_EQ(&ContextX::db(screen->screen), &screen->database);
}

// Each scope has device services of its own: a second scope's screens reach its set, and its
// end stops only that set, leaving the first one's services in use.
TEST_F(AppScopeTest, TwoScopesShareNoDeviceService)
{
    DeviceSet& first = screen->scope->devices();
    // instance() follows the scopes: it gives the second scope's service while that scope lives
    // and the first one's again after the block.
    EXPECT_EQ(&ScaleLive::instance(), &first.scaleLive());
    // One user is taken on the first display so that the count tells the two apart: 0 on the
    // second, and still 1 on the first at the end.
    CustDisplay::instance().acquire(settings.get());
    {
        ScopedScreen second(settings.get(), &host);
        DeviceSet& other = second.scope->devices();
        EXPECT_NE(&other, &first);
        EXPECT_NE(&other.worker(), &first.worker());
        EXPECT_EQ(&CustDisplay::instance(), &other.custDisplay());
        EXPECT_EQ(CustDisplay::instance().users(), 0);
        EXPECT_NE(&ScaleLive::instance(), &first.scaleLive());
    }
    EXPECT_EQ(&CustDisplay::instance(), &first.custDisplay());
    EXPECT_EQ(CustDisplay::instance().users(), 1);
    EXPECT_FALSE(first.worker().isStopped());
}

TEST_F(AppScopeTest, DetailsActionFollowsTheCatalogueAndOpensTheLongText)
{
    for (const char* locale : { "en", "ar" }) {
        settings->setLocale(locale);
        // Fetched after setLocale(), so the text and the label are judged by the language just
        // set.
        const L& l = ContextX::l(screen->screen);
        const QString text = UiTexts::startFailedHint.of(l);
        ContextX::snack(screen->screen, text);
        EXPECT_EQ(bar->text(), text);
        EXPECT_EQ(bar->actionLabel(), l.isEnglish() ? QStringLiteral("Details") : QStringLiteral("التفاصيل"));
        // Emptied in each round, so last() can only be the dialog that this round's press opened.
        host.dialogs.clear();
        bar->pressAction();
        ASSERT_NE(host.last(), nullptr);
        EXPECT_TRUE(host.last()->findChild<QLabel*>() != nullptr);
    }
}

TEST_F(AppScopeTest, NoActionWhenTheLongTextIsTheTextOrAbsentAndTheBarHidesAfterFourSeconds)
{
    ContextX::snack(screen->screen, QStringLiteral("Saved"), QStringLiteral("Saved"));
    EXPECT_FALSE(bar->hasAction());
    ContextX::snack(screen->screen, QStringLiteral("no such row"));
    EXPECT_FALSE(bar->hasAction());
    timers.advance(3999);
    // isHidden() asks about the bar itself, while isVisible() would also depend on the root being
    // shown.
    EXPECT_FALSE(bar->isHidden());
    timers.advance(1);
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(AppScopeTest, SnackErrorPrefixesTextAndLongTextAndLogs)
{
    settings->setLocale("en");
    const L& l = ContextX::l(screen->screen);
    const auto damaged = std::make_exception_ptr(SqliteError(11, "malformed"));
    const QString sentence = ErrorText::explain(l, damaged);
    // Without a long text for this sentence the bar would have no action, and the press below
    // would open nothing.
    ASSERT_TRUE(ShortTexts::of(l, sentence).has_value());
    ContextX::snackError(screen->screen, damaged, QStringLiteral("Backup"));
    EXPECT_EQ(bar->text(), QStringLiteral("Backup: ") + sentence);
    bar->pressAction();
    ASSERT_NE(host.last(), nullptr);
    bool prefixed = false;
    for (QLabel* label : host.last()->findChildren<QLabel*>())
        prefixed = prefixed || label->text().startsWith(QStringLiteral("Backup: "));
    EXPECT_TRUE(prefixed);
    EXPECT_TRUE(log().contains(QStringLiteral("[error] ")));
}

TEST_F(AppScopeTest, SnackErrorWithoutABarStillLogs)
{
    QWidget lonely;
    // This widget has no scope and so no bar. The call must not throw, and the log is where the
    // error can still be found.
    ContextX::snackError(&lonely, std::make_exception_ptr(AppError("quiet failure")));
    EXPECT_TRUE(log().contains(QStringLiteral("quiet failure")));
}

} // namespace

} // namespace tavlo::test
