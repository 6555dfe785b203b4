#include "tavlo/core/local_zone.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <optional>

namespace tavlo {
namespace {

// Puts the test binary's own TZ back, whatever a case did.
class LocalZoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet("TZ"))
            _saved = qgetenv("TZ");
    }
    void TearDown() override
    {
        if (_saved)
            qputenv("TZ", *_saved);
        else
            qunsetenv("TZ");
    }
    std::optional<QByteArray> _saved;
};

TEST_F(LocalZoneTest, NamesTheSystemZoneFileOnlyWhenTzIsUnset)
{
#if defined(Q_OS_LINUX)
    qunsetenv("TZ");
    const QString unset = QDateTime::fromSecsSinceEpoch(1714900000).toString(Qt::ISODate);
    pinLocalZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    // The same local time as with TZ unset.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(1714900000).toString(Qt::ISODate), unset);
#endif
    for (const char* set : { "Asia/Riyadh", "" }) {
        qputenv("TZ", set);
        pinLocalZone();
        EXPECT_EQ(qgetenv("TZ"), QByteArray(set));
    }
}

} // namespace
} // namespace tavlo
