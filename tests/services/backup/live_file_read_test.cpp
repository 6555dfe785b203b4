// Reads of the live database file and its log while the program has it open: none may take the
// program's locks on it away (closing any descriptor of a file drops every POSIX lock the process
// holds on it), or another process could take the file for unused and fold the log under it.
#include "services/backup/backup_files.h"
#include "tavlo/db/file_replace.h"
#include "tavlo/services/backup_service.h"
#include "tavlo/services/data_repair.h"

#include <functional>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tavlo::test {
namespace {

#ifdef Q_OS_LINUX
// Asks, as another process would find it, whether SQLite's exclusive lock on a database file is
// refused: a write lock over the bytes its readers hold shared. An open file description of its
// own sees this process's locks as another process's; its descriptor closes only after the
// database, since closing it drops them too.
class LockProbe {
public:
    explicit LockProbe(const QString& path)
        : _fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
    }
    ~LockProbe()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    LockProbe(const LockProbe&) = delete;
    LockProbe& operator=(const LockProbe&) = delete;

    bool exclusiveRefused() const
    {
        constexpr off_t sharedFirst = 0x40000002; // SQLite's shared lock bytes, after its pending byte
        constexpr off_t sharedSize = 510;
        struct flock lock { };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = sharedFirst;
        lock.l_len = sharedSize;
        EXPECT_EQ(::fcntl(_fd, F_OFD_GETLK, &lock), 0);
        return lock.l_type != F_UNLCK;
    }

private:
    int _fd;
};
#endif

class LiveFileReadTest : public BackupTest { };

TEST_F(LiveFileReadTest, ReadingTheOpenFileAndItsLogKeepsTheProgramsLocks)
{
#ifndef Q_OS_LINUX
    GTEST_SKIP() << "POSIX locks are dropped per file only on Linux";
#else
    makeShopFile(live(), QStringLiteral("live"));
    const LockProbe probe(live());
    db::AppDatabase database(live());
    // A commit leaves frames in the log beside the file, which the program keeps open.
    await(database.metaSet(QStringLiteral("marker"), QStringLiteral("in the log")));
    ASSERT_TRUE(probe.exclusiveRefused()) << "the open database holds no lock to keep";
    const QString wal = live() + QStringLiteral("-wal");
    ASSERT_GT(QFileInfo(wal).size(), 32);
    const QString copy = file(QStringLiteral("copy.sqlite"));
    const struct {
        const char* what;
        std::function<void()> read;
    } cases[] = {
        { "the header's version", [&] { EXPECT_TRUE(BackupService::headerVersion(live()).has_value()); } },
        { "the header check of a restore", [&] { BackupService::checkHeader(live()); } },
        { "a flushed copy of the file", [&] { db::copyFileFlushed(live(), copy); } },
        { "a flushed copy of its log", [&] { db::copyFileFlushed(wal, copy + QStringLiteral("-wal")); } },
        // A restore's pick checked before the database closes: header, then file and log copied.
        { "the check of a file picked to restore", [&] { EXPECT_TRUE(DataRepair::usable(live())); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.read();
        EXPECT_TRUE(probe.exclusiveRefused());
    }
    EXPECT_EQ(BackupService::headerVersion(copy), BackupService::headerVersion(live()));
    await(database.metaSet(QStringLiteral("marker"), QStringLiteral("after the reads")));
    await(database.close());
    EXPECT_EQ(shopMarker(live()), QStringLiteral("after the reads"));
#endif
}

} // namespace
} // namespace tavlo::test
