// A shop file this user may not write: the start opens on home and says so, with the fix.
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/file_access.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/start_notices.h"
#include "ui/shell/shell_app_fixture.h"

#include <gtest/gtest.h>

namespace tavlo::test {
namespace {

class ReadOnlyStartTest : public ShellAppTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        StartNotices::forgetShown();
        ErrorReport::reset();
    }
    void TearDown() override
    {
        db::file_access::setProbe(nullptr);
        ShellAppTest::TearDown();
    }

    QList<ProblemPtr> readOnlyNotices() const
    {
        QList<ProblemPtr> out;
        for (const ProblemPtr& p : ErrorReport::problems()) {
            if (p->signature == StartNotices::readOnlySignature(db::AppDirs::databaseFile()))
                out << p;
        }
        return out;
    }
};

TEST_F(ReadOnlyStartTest, AReadOnlyShopFileIsSaidAtStartWithTheFix)
{
    const QString live = db::AppDirs::databaseFile();
    db::file_access::setProbe([live](const QString& path) { return path != live; });
    startApp();
    EXPECT_EQ(boot->state(), Bootstrap::State::done) << "the shop opens and reads";
    const QList<ProblemPtr> notices = readOnlyNotices();
    ASSERT_EQ(notices.size(), 1);
    const QString en = ErrorReport::message(*lookupL(QStringLiteral("en")), *notices.front());
    EXPECT_TRUE(en.startsWith(QStringLiteral("The shop's data file is read-only"))) << en.toStdString();
    EXPECT_TRUE(en.contains(QStringLiteral("Read-only"))) << en.toStdString();
    EXPECT_TRUE(en.contains(QDir::toNativeSeparators(live))) << en.toStdString();
    const QString ar = ErrorReport::message(*lookupL(QStringLiteral("ar")), *notices.front());
    EXPECT_TRUE(ar.startsWith(QStringLiteral("ملف بيانات المحل للقراءة فقط"))) << ar.toStdString();
}

TEST_F(ReadOnlyStartTest, AWritableShopFileSaysNothing)
{
    startApp();
    EXPECT_TRUE(readOnlyNotices().isEmpty());
}

} // namespace
} // namespace tavlo::test
