#include "support/test_support.h"
#include "tavlo/core/background_pool.h"
#include "tavlo/services/count_import.h"
#include "tests/services/held_pool.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>

namespace tavlo::test {
namespace {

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

// A big plan or list let go of on the UI thread would stop it for as long as its freeing takes.
TEST(BackgroundPool, ASharedValueIsFreedOnThePoolWhoeverLetsGoLast)
{
    // Only the one held notes its freeing: a moved-from one holds nothing.
    struct Noted {
        explicit Noted(std::shared_ptr<std::atomic<QThread*>> to)
            : freedOn(std::move(to))
        {
        }
        Noted(Noted&&) = default;
        std::shared_ptr<std::atomic<QThread*>> freedOn;
        ~Noted()
        {
            if (freedOn)
                freedOn->store(QThread::currentThread());
        }
    };
    auto freedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
    std::shared_ptr<const Noted> value = sharedFreedOnPool(Noted(freedOn));
    std::shared_ptr<const Noted> second = value;
    value.reset();
    EXPECT_EQ(freedOn->load(), nullptr) << "freed while still held";
    second.reset();
    backgroundPool().waitForDone();
    ASSERT_NE(freedOn->load(), nullptr);
    EXPECT_NE(freedOn->load(), QThread::currentThread());
}

} // namespace
} // namespace tavlo::test
