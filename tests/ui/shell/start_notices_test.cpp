#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/shell/start_notices.h"
#include "ui/shell/shell_fixture.h"

#include <gtest/gtest.h>

namespace tavlo::test {
namespace {

class StartNoticesTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        StartNotices::forgetShown();
    }
};

// A failed automatic backup runs as the window closes, where nobody sees it: the next start
// says so on the error bar, once, until a backup succeeds.
TEST_F(StartNoticesTest, ALastFailedBackupIsShownOnceUntilOneSucceeds)
{
    const auto en = lookupL(QStringLiteral("en"));
    std::shared_ptr<Settings> settings = loadSettings();
    const struct {
        const char* what;
        int failedDay; // 0: no failure recorded
        int okDay; // 0: no success recorded
        bool shown;
    } cases[] = {
        { "nothing recorded", 0, 0, false },
        { "failed, never succeeded", 5, 0, true },
        { "failed after the last success", 6, 4, true },
        { "succeeded since", 7, 8, false },
    };
    for (const auto& c : cases) {
        ErrorReport::reset();
        if (c.failedDay) {
            settings->setClock([d = c.failedDay] { return QDateTime(QDate(2026, 3, d), QTime(20, 0)); });
            settings->recordBackup(false, QStringLiteral("File name too long"));
        }
        if (c.okDay) {
            settings->setClock([d = c.okDay] { return QDateTime(QDate(2026, 3, d), QTime(20, 0)); });
            settings->recordBackup(true);
        }
        StartNotices::lastBackupFailed(*settings);
        ASSERT_EQ(ErrorReport::problems().size(), c.shown ? 1 : 0) << c.what;
        if (c.shown) {
            const QString text = ErrorReport::message(*en, *ErrorReport::problems().front());
            EXPECT_TRUE(text.startsWith(QStringLiteral("The automatic backup failed"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("File name too long"))) << text.toStdString();
            // Once a run: a closed card does not come back at the next check.
            ErrorReport::reset();
            StartNotices::lastBackupFailed(*settings);
            EXPECT_TRUE(ErrorReport::problems().isEmpty()) << c.what;
        }
    }
}

TEST_F(StartNoticesTest, AKeptAsideLogSaysWhereAndOffersTheRepair)
{
    const auto en = lookupL(QStringLiteral("en"));
    StartNotices::keptAside(QString());
    EXPECT_TRUE(ErrorReport::problems().isEmpty());
    StartNotices::keptAside(QStringLiteral("/shop/tavlo.sqlite.damaged-20261217-101010"));
    ASSERT_EQ(ErrorReport::problems().size(), 1);
    const QString text = ErrorReport::message(*en, *ErrorReport::problems().front());
    EXPECT_TRUE(text.contains(QStringLiteral("tavlo.sqlite.damaged-20261217-101010"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("/shop/"))) << text.toStdString();
    // It says the last work is in the set, and how to bring it back, in either language.
    EXPECT_TRUE(text.contains(QStringLiteral("The last work saved in that log is kept in")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"Repair data\""))) << text.toStdString();
    const auto ar = lookupL(QStringLiteral("ar"));
    const QString arabic = ErrorReport::message(*ar, *ErrorReport::problems().front());
    EXPECT_TRUE(arabic.contains(QStringLiteral("آخر عمل حُفظ في ذلك السجل"))) << arabic.toStdString();
    EXPECT_TRUE(arabic.contains(QStringLiteral("«إصلاح البيانات»"))) << arabic.toStdString();
}

} // namespace
} // namespace tavlo::test
