#include "tavlo/devices/device_worker.h"

#include "devices/serial_pty.h"
#include "support/test_support.h"
#include "tavlo/devices/serial_port.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tavlo {
namespace {

using test::await;

TEST(DeviceWorkerTest, JobsRunInOrderOnOneThreadOtherThanTheCaller)
{
    DeviceWorker worker(QStringLiteral("devices"));
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<QFuture<int>> answers;
    for (int i = 0; i < 5; ++i) {
        answers.push_back(worker.run([i, &order, &threads] {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
            return i * 10;
        }));
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(await(answers[i]), i * 10);
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 2, 3, 4 }));
    for (const std::thread::id id : threads) {
        EXPECT_EQ(id, threads.front());
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

TEST(DeviceWorkerTest, AJobsErrorKeepsItsType)
{
    DeviceWorker worker(QStringLiteral("devices"));
    try {
        await(worker.run(
            [] { throw WinSerialException(QStringLiteral("busy"), QStringLiteral("COM3: held")); }));
        ADD_FAILURE() << "no error";
    } catch (const WinSerialException& e) {
        EXPECT_EQ(e.kind(), "busy");
        EXPECT_EQ(e.message(), "COM3: held");
    }
}

TEST(DeviceWorkerTest, AnUnusedWorkerStopsAtOnceAndRefusesLaterJobs)
{
    DeviceWorker worker(QStringLiteral("pole"));
    EXPECT_TRUE(worker.stop(std::chrono::milliseconds(0)));
    try {
        await(worker.run([] { return 1; }));
        ADD_FAILURE() << "no error";
    } catch (const DeviceStoppedError& e) {
        EXPECT_EQ(e.message(), "pole: the device worker has stopped");
    }
}

// A job that polls its token (as a read does) ends within the bound; what was queued behind it
// and what comes after the stop fail as stopped, and nothing runs any more.
TEST(DeviceWorkerTest, AStopWhileAJobWaitsEndsWithinTheBound)
{
    DeviceWorker worker(QStringLiteral("scale-live"));
    std::atomic<bool> started = false;
    QFuture<bool> waiting = worker.run([&started](std::stop_token stop) {
        started = true;
        while (!stop.stop_requested())
            std::this_thread::yield();
        return true;
    });
    QFuture<int> queued = worker.run([] { return 1; });
    ASSERT_TRUE(test::spinUntil([&] { return started.load(); }));

    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(worker.stop(std::chrono::milliseconds(500)));
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_TRUE(await(waiting));
    EXPECT_THROW(await(queued), DeviceStoppedError);
    EXPECT_THROW(await(worker.run([] { return 2; })), DeviceStoppedError);
    EXPECT_EQ(worker.pending(), 0);
    EXPECT_TRUE(worker.isStopped());
}

// A job that does not look at its token keeps the thread: `stop` says so after its bound instead
// of waiting, and the worker's end waits for the job (the thread is never left behind).
TEST(DeviceWorkerTest, AStopIsBoundedEvenWhenTheJobIgnoresIt)
{
    std::atomic<bool> release = false;
    std::atomic<bool> finished = false;
    {
        DeviceWorker worker(QStringLiteral("devices"));
        std::atomic<bool> started = false;
        worker.run([&] {
            started = true;
            while (!release)
                std::this_thread::yield();
            finished = true;
        });
        ASSERT_TRUE(test::spinUntil([&] { return started.load(); }));
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(worker.stop(std::chrono::milliseconds(100)));
        EXPECT_GE(clock.elapsed(), 100);
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_FALSE(finished);
        release = true;
    }
    EXPECT_TRUE(finished);
}

// A device that stops taking bytes: the write gives up after its time-out with the serial
// error, on the worker, and the port is free again afterwards.
TEST(DeviceWorkerTest, AWriteThatTimesOutFailsWithItsKindAndFreesThePort)
{
    test::SerialPty pty;
    ASSERT_TRUE(pty.ok());
    DeviceWorker worker(QStringLiteral("devices"));
    const QString path = pty.path();
    try {
        await(worker.run([path] { WinSerial::writeOnce(path, QByteArray(4 * 1024 * 1024, 'z'), 9600); }));
        ADD_FAILURE() << "no error";
    } catch (const WinSerialException& e) {
        EXPECT_EQ(e.kind(), "other");
        EXPECT_TRUE(e.message().startsWith("write incomplete (")) << e.message().toStdString();
    }
    pty.drain();
    EXPECT_TRUE(await(worker.run([path] { return WinSerial::open(path, 9600).isOpen(); })));
}

} // namespace
} // namespace tavlo
