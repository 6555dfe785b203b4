#include "shell_fixture.h"

#include "tavlo/ui/shell/login_page.h"

namespace tavlo::test {

namespace {

class LoginPageTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        settings = loadSettings();
        settings->setLocale(QStringLiteral("en"));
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
    emit page.passwordField()->returnPressed();
    EXPECT_EQ(passed, 1);
    EXPECT_NE(page.findChild<QPushButton*>(QStringLiteral("loginRepair")), nullptr);
}

} // namespace

} // namespace tavlo::test
