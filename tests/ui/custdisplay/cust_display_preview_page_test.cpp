// The customer display preview in the main window: it follows the display service and closes by
// its button, a click at its place, or Esc.
#include "tavlo/ui/custdisplay/cust_display_preview_page.h"

#include "support/screen_input.h"
#include "support/test_support.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/ui/custdisplay/cust_display_view.h"
#include "tavlo/ui/shell/navigator.h"
#include "ui/shell/shell_fixture.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace tavlo;
using tavlo::test::spinUntil;

namespace {

class CustomerDisplayPreviewTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The navigator starts with a plain widget as its root, so a depth of 1 means that no
        // preview is open.
        nav = std::make_unique<Navigator>(new QWidget);
        nav->resize(1280, 720);
        nav->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(nav.get()));
    }
    void TearDown() override
    {
        // The navigator and any page still on it go before the base fixture is torn down.
        nav.reset();
        ShellTest::TearDown();
    }

    // Whether the page is gone: off the navigator, and deleted once its deferred deletion runs.
    static bool gone(const QPointer<CustomerDisplayPreviewPage>& page)
    {
        // A plain processEvents() doesn't run deletions posted by deleteLater(), so they are sent
        // explicitly. The QPointer turns null once the page is destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !page;
    }

    // The returned pointer is valid only until the page closes; tests that close it watch it
    // through a QPointer.
    CustomerDisplayPreviewPage* open()
    {
        auto* page = new CustomerDisplayPreviewPage(nullptr, &display);
        nav->push(page);
        QApplication::processEvents();
        return page;
    }

    // Declared before the navigator, so it is destroyed after it: pages hold a pointer to this
    // service.
    CustDisplay display;
    std::unique_ptr<Navigator> nav;
};

} // namespace

TEST_F(CustomerDisplayPreviewTest, FollowsTheServicesCartAndLiveLineAtEachNotice)
{
    CustomerDisplayPreviewPage* page = open();
    EXPECT_FALSE(page->view()->cartMode());
    EXPECT_EQ(page->view()->width(), nav->width()) << "the whole window";

    CartSnapshot cart;
    CartLineSnap sugar;
    sugar.name = QStringLiteral("سكر");
    sugar.nameEn = QStringLiteral("Sugar");
    cart.lines.push_back(sugar);
    cart.net = QStringLiteral("3.00");
    // No events are processed between this call and the checks, so the page must follow the notice
    // at once.
    display.post(cart);
    EXPECT_TRUE(page->view()->cartMode());
    EXPECT_EQ(page->view()->cart(), cart);

    LiveWeigh live;
    live.name = QStringLiteral("تفاح");
    live.weight = QStringLiteral("0.500");
    display.setLive(live);
    ASSERT_TRUE(page->view()->shownLive().has_value());
    EXPECT_EQ(*page->view()->shownLive(), live);

    // Both have to go, since a live line alone keeps the view in cart mode.
    display.clear();
    display.setLive(std::nullopt);
    EXPECT_FALSE(page->view()->cartMode());
}

TEST_F(CustomerDisplayPreviewTest, TheCloseButtonInTheTopEndCornerClosesThePage)
{
    CustomerDisplayPreviewPage* page = open();
    QPointer<CustomerDisplayPreviewPage> alive(page);
    QToolButton* close = page->closeButton();
    ASSERT_TRUE(close->isVisible());
    EXPECT_EQ(close->objectName(), QStringLiteral("custDisplayPreview.close"));
    // Arabic: the end corner is the left.
    EXPECT_LT(close->mapTo(page, QPoint()).x(), page->width() / 4);
    EXPECT_TRUE(test::clickAt(close)) << test::coveredBy(close).toStdString();
    // The deletion is only looked for once the depth is back to 1, so the page has to leave the
    // navigator first.
    ASSERT_TRUE(spinUntil([&] { return nav->depth() == 1 && gone(alive); }));
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(CustomerDisplayPreviewTest, EscClosesThePageFromTheKeyboard)
{
    CustomerDisplayPreviewPage* page = open();
    QPointer<CustomerDisplayPreviewPage> alive(page);
    // Qt reports no focus widget while none of the application's windows is active, so the window
    // is activated and waited for.
    nav->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(nav.get()));
    // Straight after it opens, with no click on it first: the key goes where the focus is.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // Esc is sent to the focused widget, so the page itself or one of its children must have taken
    // the focus on opening.
    EXPECT_TRUE(focused == page || page->isAncestorOf(focused));
    QTest::keyClick(focused, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return nav->depth() == 1 && gone(alive); }));
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(CustomerDisplayPreviewTest, OpenPushesThePageOnTheNavigatorAndEndsWhenItCloses)
{
    // Starts from the root page: any widget inside the navigator should be enough to find it. The
    // future stays unfinished while the preview is open.
    QFuture<void> closed = CustomerDisplayPreviewPage::open(nav->widget(0));
    ASSERT_EQ(nav->depth(), 2);
    auto* page = qobject_cast<CustomerDisplayPreviewPage*>(nav->top());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(closed.isFinished());
    QPointer<CustomerDisplayPreviewPage> alive(page);
    page->closeButton()->click();
    ASSERT_TRUE(spinUntil([&] { return gone(alive) && closed.isFinished(); }));
}
