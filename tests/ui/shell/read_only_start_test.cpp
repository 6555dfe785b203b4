// A shop file this user may not write: the start opens on home and says so, with the fix.
#include "support/screen_input.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/file_access.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/shell/error_bar.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/shell/start_notices.h"
#include "ui/shell/shell_app_fixture.h"

#include <QAbstractButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tavlo::test {
namespace {

// Fakes the write check on the shop file through a replaceable probe, so no file's rights are
// changed on disk. A test has to install its probe before startApp(), because the notice is raised
// during the start.
class ReadOnlyStartTest : public ShellAppTest {
protected:
    void SetUp() override
    {
        // Calls the base of the base on purpose: ShellAppTest::SetUp would start the app before a
        // test could install its probe.
        ShellTest::SetUp();
        // The shown notices and the problem list are static and outlive a test, so both are
        // emptied before each start.
        StartNotices::forgetShown();
        ErrorReport::reset();
    }
    void TearDown() override
    {
        // The probe is static too; it is taken out so that the next test does not inherit the fake
        // answer.
        db::file_access::setProbe(nullptr);
        ShellAppTest::TearDown();
    }

    QList<ProblemPtr> readOnlyNotices() const
    {
        QList<ProblemPtr> out;
        for (const ProblemPtr& p : ErrorReport::problems()) {
            // The signature is built from the file's path, so other problems raised during the
            // start are not counted.
            if (p->signature == StartNotices::readOnlySignature(db::AppDirs::databaseFile()))
                out << p;
        }
        return out;
    }
};

TEST_F(ReadOnlyStartTest, AReadOnlyShopFileIsSaidAtStartWithTheFix)
{
    const QString live = db::AppDirs::databaseFile();
    // Answers "not writable" for the shop file alone; any other path counts as writable.
    db::file_access::setProbe([live](const QString& path) { return path != live; });
    startApp();
    EXPECT_EQ(boot->state(), Bootstrap::State::done) << "the shop opens and reads";
    const QList<ProblemPtr> notices = readOnlyNotices();
    ASSERT_EQ(notices.size(), 1);
    // The problem is put into words per language on request, so both texts are checked without
    // changing the program's language.
    const QString en = ErrorReport::message(*lookupL(QStringLiteral("en")), *notices.front());
    EXPECT_TRUE(en.startsWith(QStringLiteral("The shop's data file is read-only"))) << en.toStdString();
    EXPECT_TRUE(en.contains(QStringLiteral("Read-only"))) << en.toStdString();
    EXPECT_TRUE(en.contains(QDir::toNativeSeparators(live))) << en.toStdString();
    const QString ar = ErrorReport::message(*lookupL(QStringLiteral("ar")), *notices.front());
    EXPECT_TRUE(ar.startsWith(QStringLiteral("ملف بيانات المحل للقراءة فقط"))) << ar.toStdString();
}

// The fix lies outside the program (the file's properties, the user's rights): the card offers no
// action, in either language, and its one control closes it and opens nothing.
TEST_F(ReadOnlyStartTest, TheReadOnlyCardHasOnlyItsCloseControl)
{
    const QString live = db::AppDirs::databaseFile();
    db::file_access::setProbe([live](const QString& path) { return path != live; });
    startApp();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(boot.get()));
    ASSERT_EQ(readOnlyNotices().size(), 1);
    ErrorBarHost* bar = app->errorBar();
    ProblemCard* card = nullptr;
    for (ProblemCard* shown : bar->cards()) {
        // Matched by the problem's pointer, since the bar may hold cards for other problems.
        if (shown->problem() == readOnlyNotices().front())
            card = shown;
    }
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->actionButton(), nullptr);
    // Counts buttons at any depth, so an action nested in a layout widget would be found as well.
    EXPECT_EQ(card->findChildren<QAbstractButton*>().size(), 1);

    const struct {
        const char* lang;
        const char* closeName;
    } langs[] = { { "en", "Close" }, { "ar", "إغلاق" } };
    for (const auto& c : langs) {
        // A card without a parent, built from the same problem, shows the other language while the
        // shell keeps its own.
        ProblemCard inLang(card->problem(), lookupL(QString::fromLatin1(c.lang)));
        EXPECT_EQ(inLang.actionButton(), nullptr) << c.lang;
        const QList<QAbstractButton*> buttons = inLang.findChildren<QAbstractButton*>();
        ASSERT_EQ(buttons.size(), 1) << c.lang;
        EXPECT_EQ(buttons.front(), inLang.closeButton()) << c.lang;
        EXPECT_EQ(buttons.front()->accessibleName(), QString::fromUtf8(c.closeName)) << c.lang;
    }

    // The whole window on the test screen, which is smaller than the fixture's window.
    const QRect screen = boot->screen()->geometry();
    boot->setGeometry(screen.adjusted(0, 0, -40, -40));
    // The click below is made at a place on the screen, so the whole close button has to lie
    // inside it first; the layout may need a few turns after the resize.
    ASSERT_TRUE(spinUntil([&] {
        QToolButton* close = card->closeButton();
        return screen.contains(QRect(close->mapToGlobal(QPoint(0, 0)), close->size()));
    }));
    QWidget* home = app->navigator()->top();
    const int depth = app->navigator()->depth();
    ASSERT_TRUE(clickAt(card->closeButton())) << coveredBy(card->closeButton()).toStdString();
    // Closing takes the problem off the report's list and not just the card off the bar.
    ASSERT_TRUE(spinUntil([&] { return readOnlyNotices().isEmpty(); }));
    for (ProblemCard* shown : bar->cards())
        EXPECT_NE(shown->problem()->signature, StartNotices::readOnlySignature(live));
    EXPECT_EQ(app->navigator()->top(), home) << "closing the card opens nothing";
    EXPECT_EQ(app->navigator()->depth(), depth);
    EXPECT_TRUE(host.dialogs.isEmpty());
}

TEST_F(ReadOnlyStartTest, AWritableShopFileSaysNothing)
{
    // No probe is installed here, so the start goes by the access check's own answer for the
    // test's file.
    startApp();
    EXPECT_TRUE(readOnlyNotices().isEmpty());
}

} // namespace
} // namespace tavlo::test
