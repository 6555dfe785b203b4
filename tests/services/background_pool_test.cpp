#include "support/test_support.h"
#include "tavlo/core/background_pool.h"
#include "tavlo/services/count_import.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace tavlo::test {
namespace {

// Every thread of `pool` taken by a job that waits to be let go (a minute at most, noted when it
// had to give up), as long background work holds them.
class HeldPool {
public:
    explicit HeldPool(QThreadPool& pool)
        : _pool(pool)
        , _count(pool.maxThreadCount())
    {
        for (int i = 0; i < _count; ++i) {
            _pool.start([this] {
                _started.release();
                if (!_letGo.tryAcquire(1, 60000))
                    _gaveUp.fetch_add(1);
            });
        }
        _started.acquire(_count);
    }
    ~HeldPool() { letGo(); }
    // How many jobs waited the whole minute: a nonzero count means something waited on them.
    int letGo()
    {
        if (!_done) {
            _done = true;
            _letGo.release(_count);
            _pool.waitForDone();
        }
        return _gaveUp.load();
    }

private:
    QThreadPool& _pool;
    const int _count;
    QSemaphore _started;
    QSemaphore _letGo;
    std::atomic<int> _gaveUp { 0 };
    bool _done = false;
};

TEST(BackgroundPool, IsNotTheGlobalPool)
{
    EXPECT_NE(&backgroundPool(), QThreadPool::globalInstance());
    EXPECT_GE(backgroundPool().maxThreadCount(), 2);
}

// Qt splits a large fill over its global pool and waits for it: with the program's own long jobs
// on that pool, a paint would stand still until they ended.
TEST(BackgroundPool, APaintGoesOnWhileEveryBackgroundThreadIsBusy)
{
    HeldPool held(backgroundPool());
    QImage image(800, 800, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRectF(0.5, 0.5, 700, 700), QColor(0, 0, 128, 128));
    }
    EXPECT_NE(image.pixel(400, 400), qRgb(255, 255, 255));
    EXPECT_EQ(held.letGo(), 0) << "the paint waited for the background jobs";
}

TEST(BackgroundPool, TheProgramsWorkGoesOnWhileQtsPoolIsBusy)
{
    HeldPool held(*QThreadPool::globalInstance());
    // A sheet read, as a stock count import starts one; a damaged file is an answer too.
    QFuture<SheetData> read = CountImport::load(QByteArray("PK?"));
    EXPECT_THROW(await(read), CountFileException);
    EXPECT_EQ(held.letGo(), 0) << "the read waited for the global pool";
}

} // namespace
} // namespace tavlo::test
