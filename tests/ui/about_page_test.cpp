/*
 * Drives the about page through its own widgets: the line of row counts, the buttons that open
 * addresses, and the long press on the maker line that shows the build. Counts reach the page from
 * the database in a later event, so the tests spin the event loop before they read them. Addresses
 * end in a launcher that records them and answers as told, and long presses are timed by a clock
 * that the tests advance by hand.
 */
#include "page_fixture.h"

#include "quv_ui/src/look.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/schema/mats_table.h"
#include "tavlo/ui/about/build_number.h"
#include "tavlo/ui/about/url_launcher.h"
#include "tavlo/ui/about_page.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace tavlo::test {

namespace {

// Answers every address with the given result and keeps what it was asked to open.
class FakeUrlLauncher : public UrlLauncher {
public:
    QFuture<bool> open(const QUrl& address) override
    {
        // Recorded before the outcome is chosen, so a test can read the address even when opening
        // it fails.
        opened.append(address.toString());
        if (fails)
            return QtFuture::makeExceptionalFuture<bool>(
                std::make_exception_ptr(std::runtime_error("no handler")));
        return QtFuture::makeReadyFuture(answer);
    }
    bool answer = true;
    bool fails = false;
    QStringList opened;
};

class AboutPageTest : public PageTest {
protected:
    AboutPage* showPage()
    {
        auto* page = add<AboutPage>(&launcher);
        page->show();
        return page;
    }
    QString countsShown(AboutPage* page)
    {
        // After a timeout the text is still empty, so the caller's comparison fails.
        spinUntil([&] { return !page->countsLine()->text().isEmpty(); });
        return page->countsLine()->text();
    }
    qint64 saveItem(const QString& name)
    {
        db::MatsCompanion row;
        row.aNa = name;
        return await(database->catalogue().saveItem(std::move(row), 10, 5));
    }

    FakeUrlLauncher launcher;
};

TEST_F(AboutPageTest, TheCountsComeFromTheDatabaseWithoutDeletedRows)
{
    EXPECT_EQ(countsShown(showPage()),
        QStringLiteral("This device holds: items 0  ·  parties 0  ·  sales 0  ·  purchases 0  ·  vouchers 0  "
                       "·  counts 0"));

    saveItem(QStringLiteral("شاي"));
    saveItem(QStringLiteral("سكر"));
    // Three rows saved and one of them deleted leave 2 in the count.
    const qint64 gone = saveItem(QStringLiteral("قهوة"));
    ASSERT_TRUE(await(database->catalogue().deleteItem(gone)));
    AboutPage* page = showPage();
    EXPECT_EQ(countsShown(page),
        QStringLiteral("This device holds: items 2  ·  parties 0  ·  sales 0  ·  purchases 0  ·  vouchers 0  "
                       "·  counts 0"));

    // Asked again each time the page is built.
    saveItem(QStringLiteral("رز"));
    page->refresh();
    // No event runs between the refresh and this check, so an answer cannot have filled the line
    // yet.
    EXPECT_TRUE(page->countsLine()->text().isEmpty()) << "empty until the answer arrives";
    EXPECT_TRUE(spinUntil([&] { return page->countsLine()->text().contains(QStringLiteral("items 3")); }));
}

TEST_F(AboutPageTest, AFailingCountLeavesTheLineEmptyAndIsReported)
{
    // Closed before the page is built, so that the count the page asks for fails.
    await(database->close());
    AboutPage* page = showPage();
    ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
    EXPECT_TRUE(page->countsLine()->text().isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("error")));
}

TEST_F(AboutPageTest, APageGoneWhileCountingTakesNoAnswer)
{
    // With the worker held, the count is still pending when the page is deleted, and its answer
    // comes when there is no page left to take it.
    holdWorker();
    AboutPage* page = showPage();
    delete page;
    releaseWorker();
    spinFor(20);
    EXPECT_EQ(snack(), QString());
}

TEST_F(AboutPageTest, AnAddressThatWillNotOpenIsShownInTheSnack)
{
    AboutPage* page = showPage();
    page->webButton()->click();
    // Silence gives no signal to wait for, so the loop runs briefly to let an unwanted message
    // show itself.
    spinFor(20);
    ASSERT_EQ(launcher.opened.size(), 1);
    EXPECT_EQ(snack(), QString()) << "an address that opened says nothing";

    // An answer of false here and a failed future further down both end with the address in the
    // snack.
    launcher.answer = false;
    page->webButton()->click();
    ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), launcher.opened.last());
    EXPECT_TRUE(page->webButton()->text().contains(QUrl(launcher.opened.last()).host()));

    launcher.fails = true;
    page->chatButton()->click();
    // The snack may still hold the web address from the step before, so waiting for just any text
    // could end too early.
    ASSERT_TRUE(spinUntil([&] { return snack() == launcher.opened.last(); }));
    EXPECT_TRUE(launcher.opened.last().startsWith(QStringLiteral("https://wa.me/")));
}

TEST_F(AboutPageTest, ALongPressOnTheMakerShowsTheBuildAndTheSameInstallIdEachTime)
{
    AboutPage* page = showPage();
    QLabel* maker = page->makerLine();
    // Let go early: nothing.
    QTest::mousePress(maker, Qt::LeftButton);
    // Let go 100 ms short of the limit; the further 1000 ms would fire a timer that the release
    // had left running.
    timers.advance(AboutPage::longPressMs - 100);
    QTest::mouseRelease(maker, Qt::LeftButton);
    timers.advance(1000);
    EXPECT_EQ(dialog(QStringLiteral("buildDialog")), nullptr);

    QTest::mousePress(maker, Qt::LeftButton);
    timers.advance(AboutPage::longPressMs);
    QDialog* shown = dialog(QStringLiteral("buildDialog"));
    ASSERT_NE(shown, nullptr);
    const QString text = shown->findChild<QLabel*>(QStringLiteral("buildText"))->text();
    const QString id = settings->installId();
    EXPECT_EQ(text, QStringLiteral("Build: ") + buildNumber() + QLatin1Char('\n') + id);
    EXPECT_FALSE(buildNumber().isEmpty());
    EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("buildText"))->layoutDirection(), Qt::LeftToRight);
    press(shown, QStringLiteral("closeButton"));
    spinFor(10);
    QTest::mouseRelease(maker, Qt::LeftButton);

    // Opened directly this time, without a press: the text must end with the same id as before.
    page->showBuild();
    QDialog* again = dialog(QStringLiteral("buildDialog"));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->findChild<QLabel*>(QStringLiteral("buildText"))->text().endsWith(id));
}

TEST_F(AboutPageTest, TitleAndVersionInBothLanguages)
{
    AboutPage* english = showPage();
    EXPECT_EQ(english->appBar()->title(), QStringLiteral("About QUV Tavlo"));
    EXPECT_EQ(english->versionLine()->text(), QStringLiteral("Version 1.0"));
    // The second language is tested on a newly built page, not by switching one that is open.
    delete english;

    settings->setLocale(QStringLiteral("ar"));
    AboutPage* arabic = showPage();
    EXPECT_EQ(arabic->appBar()->title(), QStringLiteral("عن QUV Tavlo"));
    EXPECT_EQ(arabic->versionLine()->text(), QStringLiteral("الإصدار 1.0"));
    EXPECT_TRUE(countsShown(arabic).startsWith(QStringLiteral("على هذا الجهاز: items 0")));
}

} // namespace

} // namespace tavlo::test
