/*
 * Checks how a device set starts, swaps and ends its services: a stop ends them in one fixed order
 * and only once, and the end of the set's scope stops them too. The fakes of a test share one
 * string list and append their name when stopped, so the list shows both the order and the number
 * of stops. The last test nests two sets to show that the static accessors follow the newest
 * living set and go back to the older one when the inner set ends.
 */
#include "tavlo/devices/device_set.h"

#include "devices/device_fakes.h"
#include "tavlo/devices/device_worker.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using test::DeviceCalls;

TEST(DeviceSetTest, StopsItsServicesInTheFixedOrderOnce)
{
    // Lives outside the block because it is read again after the set's destructor has run.
    auto calls = std::make_shared<QStringList>();
    {
        DeviceSet set;
        // The fakes go in by another order than the expected one, so stopping them in the order of
        // these calls would fail the test.
        set.setScaleLive(std::make_unique<test::FakeScaleLive>(std::function<qint64()>(), calls));
        set.setScaleReader(std::make_unique<test::FakeScaleReader>(calls));
        set.setWatch(std::make_unique<test::FakeHwWatch>(calls));
        set.setPole(std::make_unique<test::FakePoleDisplay>(calls));
        set.setKeyboard(std::make_unique<test::FakeTouchKeyboard>(calls));
        set.setCustDisplay(std::make_unique<test::FakeCustDisplay>(calls));
        EXPECT_TRUE(calls->isEmpty()) << "putting a fake in stops only what it replaces";
        set.stop();
        EXPECT_EQ(*calls, QStringList({ "keyboard", "display", "pole", "scale", "scaleReader", "watch" }));
        EXPECT_TRUE(set.worker().isStopped());
        set.stop();
    }
    EXPECT_EQ(calls->size(), 6) << "neither a second stop nor the end stops again";
}

TEST(DeviceSetTest, TheEndOfASetStopsIt)
{
    auto calls = std::make_shared<QStringList>();
    {
        DeviceSet set;
        set.setKeyboard(std::make_unique<test::FakeTouchKeyboard>(calls));
    }
    EXPECT_EQ(*calls, QStringList({ "keyboard" }));
}

TEST(DeviceSetTest, TwoSetsShareNoServiceAndTheNewestIsCurrent)
{
    DeviceSet outer;
    EXPECT_EQ(&DeviceSet::current(), &outer);
    EXPECT_EQ(&CustDisplay::instance(), &outer.custDisplay());
    {
        DeviceSet inner;
        EXPECT_EQ(&DeviceSet::current(), &inner);
        EXPECT_NE(&inner.worker(), &outer.worker());
        EXPECT_NE(&inner.drawer(), &outer.drawer());
        EXPECT_NE(&inner.scaleReader(), &outer.scaleReader());
        // Plain addresses let services of unrelated types share one loop.
        const std::pair<const void*, const void*> services[] = {
            { &ScaleLive::instance(), &outer.scaleLive() },
            { &PoleDisplay::instance(), &outer.pole() },
            { &CustDisplay::instance(), &outer.custDisplay() },
            { &TouchKeyboard::instance(), &outer.keyboard() },
            { &HwWatch::instance(), &outer.watch() },
        };
        for (const auto& [current, older] : services)
            EXPECT_NE(current, older);
        // Being different from the outer service is not enough, so this ties the accessor to the
        // inner set itself.
        EXPECT_EQ(&ScaleLive::instance(), &inner.scaleLive());
        CustDisplay::instance().acquire(nullptr);
        EXPECT_EQ(inner.custDisplay().users(), 1);
        EXPECT_EQ(outer.custDisplay().users(), 0);
    }
    EXPECT_EQ(&DeviceSet::current(), &outer);
    EXPECT_EQ(&HwWatch::instance(), &outer.watch());
    EXPECT_FALSE(outer.worker().isStopped()) << "the inner set's end leaves the outer running";
}

} // namespace
} // namespace tavlo
