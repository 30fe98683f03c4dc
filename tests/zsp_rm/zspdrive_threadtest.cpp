// The fake drive's state changed from another thread while the library talks to
// it: every reply is one whole version of the table, never a mix.
#include "zsp_rm/zsp_rm.h"
#include "zsp_rm/zspresult.h"

#include "tests/zsp_rm/zspdrive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using fakedrive::Bytes;
using zsptest::Link;

class ZspDriveThreads : public testing::TestWithParam<Link> {};

TEST_P(ZspDriveThreads, RepliesStayWholeWhileTheDriveIsChanged)
{
    fakedrive::FakeDrive drive;
    ASSERT_TRUE(zsptest::StartDrive(drive, GetParam()));
    drive.SetLoginRequired(false);
    // Waits up to 2000 ms instead of the default 250, so a slow exchange beside the busy changer
    // thread is not taken for a failure.
    ASSERT_EQ(zsptest::ChooseLink(drive, GetParam(), 2000), kZspOk);
    const uint8_t none[4] = {};
    ASSERT_EQ(SetBusAdr(0, none), kZspOk);
    ASSERT_EQ(Online(), kZspOk);

    // The versions differ in length as well as content, so a length from one with bytes from the
    // other matches neither.
    const Bytes versionA(40, 0xA1);
    const Bytes versionB(12, 0xB2);
    const Bytes initial = drive.Table(9);
    std::atomic<bool> done {false};
    std::thread changer([&] {
        for (int i = 0; !done; ++i) {
            drive.SetTable(9, i % 2 ? versionA : versionB);
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 200; ++i) {
        uint8_t length = 0;
        uint8_t data[256];
        ASSERT_EQ(RD_Table(9, &length, data), kZspOk) << i;
        const Bytes reply(data, data + length);
        // The first reads may run before the changer's first SetTable, so the starting contents
        // count as whole too.
        ASSERT_TRUE(reply == versionA || reply == versionB || reply == initial) << i;
    }
    done = true;
    // The lambda holds references to drive, done and the versions, so the thread must end before
    // they go.
    changer.join();
    EXPECT_GE(drive.RepliesSent(), 200);
    Offline();
}

INSTANTIATE_TEST_SUITE_P(Links, ZspDriveThreads, testing::Values(Link::Serial, Link::Tcp),
                         [](const testing::TestParamInfo<Link>& info) { return zsptest::LinkName(info.param); });

} // namespace
