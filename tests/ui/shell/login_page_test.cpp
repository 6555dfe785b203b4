/*
 * Drives the login page with a stored user name, a login password and an admin password, and
 * checks who gets in, what the page says on failure, and where the focus stands. A page takes its
 * settings from the ScopedScreen it is built on, so each test sets the name or shop first and
 * builds the page after. Success is seen through the callback given to the page, failure through
 * its text and fields.
 */
#include "shell_fixture.h"

#include "tavlo/ui/controls/one_line_label.h"
#include "tavlo/ui/shell/login_page.h"

#include <QApplication>
#include <QVBoxLayout>

namespace tavlo::test {

namespace {

class LoginPageTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        settings = loadSettings();
        settings->setLocale(QStringLiteral("en"));
        // Two passwords with different reach: "cash1" needs the right name beside it, "boss1"
        // passes with any name in the table below.
        settings->setPassword("cash1");
        settings->setAdmin("boss1");
    }
    void TearDown() override
    {
        settings.reset();
        ShellTest::TearDown();
    }
    std::shared_ptr<Settings> settings;
};

TEST_F(LoginPageTest, NameAndPasswordDecideTheLogin)
{
    struct Case {
        QString stored, name, password;
        bool passes;
    };
    // Names are compared without outer spaces and without case, so "  CASHIER " matches "Cashier";
    // passwords are compared exactly, so "cash1 " fails. With no name stored, a blank name is the
    // right one and "someone" is refused.
    const Case cases[] = {
        { "", "", "cash1", true },
        { "", "   ", "cash1", true },
        { "", "someone", "cash1", false },
        { "", "someone", "boss1", true },
        { "", "", "cash1 ", false },
        { "Cashier", "cashier", "cash1", true },
        { "Cashier", "  CASHIER ", "cash1", true },
        { "Cashier", "", "cash1", false },
        { "Cashier", "", "boss1", true },
    };
    for (const Case& c : cases) {
        settings->setUserName(c.stored);
        ScopedScreen scope(settings.get(), &host);
        int passed = 0;
        // Declared after the scope, so the page is destroyed first and leaves its parent before
        // the parent deletes its children.
        LoginPage page([&] { ++passed; }, scope.screen);
        EXPECT_EQ(page.userField()->text(), c.stored);
        page.userField()->setText(c.name);
        page.passwordField()->setText(c.password);
        page.login();
        EXPECT_EQ(passed, c.passes ? 1 : 0) << c.name.toStdString() << "/" << c.password.toStdString();
        EXPECT_EQ(page.failureText(), c.passes ? QString() : QStringLiteral("Wrong user name or password"));
    }
}

TEST_F(LoginPageTest, FailureLineStaysWhileTypingAndEnterLogsIn)
{
    ScopedScreen scope(settings.get(), &host);
    int passed = 0;
    LoginPage page([&] { ++passed; }, scope.screen);
    page.passwordField()->setText("nope");
    page.login();
    page.passwordField()->setText("cash");
    EXPECT_EQ(page.failureText(), QStringLiteral("Wrong user name or password"));
    page.passwordField()->setText("cash1");
    // Sends the field's own signal, which tests the Enter connection instead of calling login()
    // directly.
    emit page.passwordField()->returnPressed();
    EXPECT_EQ(passed, 1);
    EXPECT_NE(page.findChild<QPushButton*>(QStringLiteral("loginRepair")), nullptr);
}

TEST_F(LoginPageTest, PasswordHasTheFocusAtStartAndAfterAWrongPassword)
{
    for (const QString& stored : { QString(), QStringLiteral("Cashier") }) {
        settings->setUserName(stored);
        ScopedScreen scope(settings.get(), &host);
        // Made with new because the screen is its parent and deletes it at the end of the pass.
        auto* page = new LoginPage([] {}, scope.screen);
        auto* column = new QVBoxLayout(scope.screen);
        column->addWidget(page);
        scope.root.resize(1024, 768);
        scope.root.show();
        // A widget reports the focus only while its window is the active one.
        QApplication::setActiveWindow(&scope.root);
        ASSERT_TRUE(spinUntil([&] { return page->passwordField()->hasFocus(); })) << stored.toStdString();
        page->passwordField()->setText(QStringLiteral("nope"));
        emit page->passwordField()->returnPressed();
        EXPECT_TRUE(page->failed());
        // A refused login empties the password but leaves the name, so the next try needs only the
        // password.
        EXPECT_EQ(page->passwordField()->text(), QString());
        EXPECT_EQ(page->userField()->text(), stored);
        EXPECT_TRUE(page->passwordField()->hasFocus());
    }
}

TEST_F(LoginPageTest, LongShopNameEndsInAnEllipsis)
{
    settings->setShopName(
        QStringLiteral("سوبر ماركت النور العائلي للمواد الغذائية والمنظفات والأدوات المنزلية"));
    ScopedScreen scope(settings.get(), &host);
    scope.root.setLayoutDirection(Qt::RightToLeft);
    auto* page = new LoginPage([] {}, scope.screen);
    auto* column = new QVBoxLayout(scope.screen);
    column->addWidget(page);
    scope.root.resize(1024, 768);
    scope.screen->resize(1024, 768);
    scope.root.show();
    spinFor(20);
    auto* shop = page->findChild<OneLineLabel*>(QStringLiteral("loginShop"));
    ASSERT_NE(shop, nullptr);
    // The label keeps the full name as its text; the shortening shows in shownText() alone.
    EXPECT_EQ(shop->text(), settings->shopName());
    EXPECT_TRUE(shop->shownText().endsWith(QStringLiteral("…")));
    EXPECT_LE(shop->width(), 360);
    // One pixel is allowed for rounding in the measured text width.
    EXPECT_LE(shop->fontMetrics().horizontalAdvance(shop->shownText()), shop->contentsRect().width() + 1);
}

} // namespace

} // namespace tavlo::test
