// Paced exchanges with the fake drive on a pseudo-terminal: a reply never
// arrives before a line at the set rate could have carried request and reply,
// and the drive's record of each paced reply tells where an exchange's time went.
#include "zsp_rm/zsplink.h"
#include "zsp_rm/zspresult.h"

#include "tests/zsp_rm/zspdrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using fakedrive::Bytes;
using Clock = std::chrono::steady_clock;

const uint8_t kBusAddress[4] = {0xEC, 0x04, 0xFF, 0x00};
constexpr int kExchanges = 3;

int64_t Microseconds(Clock::time_point when)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
}

// The line time of a number of bytes, 10 bits each, rounded down as the drive does.
int64_t WireUs(size_t bytes, int baudRate)
{
    return static_cast<int64_t>(bytes) * 10 * 1000000 / baudRate;
}

// Starts the drive on a pseudo-terminal, paced to the rate, and opens the link at it.
void Connect(fakedrive::FakeDrive& drive, ZspLink& link, int baudRate)
{
    drive.SetPacing(baudRate, 0);
    ASSERT_TRUE(zsptest::StartDrive(drive, zsptest::Link::Serial));
    drive.SetLoginRequired(false);
    ZspTransportSettings settings;
    settings.comPort = zsptest::kTestComPort;
    settings.baudRate = baudRate;
    settings.timeoutMs = 1000;
    link.SetAutoConnect(false);
    ASSERT_EQ(link.SetTransport(kZspTransportSerial, settings), kZspOk);
    ASSERT_EQ(link.SetBusAddress(4, kBusAddress), kZspOk);
    ASSERT_EQ(link.SetDataFormat(1), kZspOk);
    ASSERT_EQ(link.Open(), kZspOk);
}

// Reads table 9 and returns how long the exchange took on this side.
int64_t TimedTableRead(ZspLink& link)
{
    uint8_t data[kZspMaxReplyData];
    uint8_t length = 0;
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(link.ReadTable(9, &length, data), kZspOk);
    return Microseconds(Clock::now()) - Microseconds(start);
}

struct PacedCase {
    const char* name;
    int baudRate;
    size_t tableBytes;
};

TEST(ZspPacing, RepliesNeverArriveBeforeTheLineCouldCarryThem)
{
    // A reply of a few bytes leaves whole; a long one leaves all but its tail first.
    const PacedCase cases[] = {
        {"short reply at 38400", 38400, 2},
        {"record at 115200", 115200, 60},
    };
    for (const PacedCase& c : cases) {
        SCOPED_TRACE(c.name);
        fakedrive::FakeDrive drive;
        ZspLink link;
        ASSERT_NO_FATAL_FAILURE(Connect(drive, link, c.baudRate));
        drive.SetTable(9, Bytes(c.tableBytes, 0x42));
        drive.ClearLog();
        const size_t sentBefore = drive.BytesSent();
        int64_t shortestUs = INT64_MAX;
        for (int i = 0; i < kExchanges; ++i)
            shortestUs = std::min(shortestUs, TimedTableRead(link));

        // Every exchange carries the same bytes both ways.
        const size_t requestBytes = drive.ReceivedBytes().size() / kExchanges;
        const size_t replyBytes = (drive.BytesSent() - sentBefore) / kExchanges;
        ASSERT_GT(replyBytes, c.tableBytes);
        const int64_t wireUs = WireUs(requestBytes + replyBytes, c.baudRate);
        EXPECT_GE(shortestUs, wireUs);

        const std::vector<fakedrive::FakeDrive::ReplyTiming> timings = drive.ReplyTimings();
        ASSERT_EQ(timings.size(), static_cast<size_t>(kExchanges));
        for (const fakedrive::FakeDrive::ReplyTiming& timing : timings) {
            EXPECT_EQ(timing.dueUs - timing.requestReadUs, wireUs);
            EXPECT_GE(timing.sentUs, timing.dueUs);
        }
    }
}

TEST(ZspPacing, OnlyPacedRepliesAreTimedAndClearingTheLogForgetsThem)
{
    fakedrive::FakeDrive drive;
    ZspLink link;
    ASSERT_NO_FATAL_FAILURE(Connect(drive, link, 115200));
    TimedTableRead(link);
    EXPECT_EQ(drive.ReplyTimings().size(), 1u);

    drive.SetPacing(0, 0);
    TimedTableRead(link);
    EXPECT_EQ(drive.ReplyTimings().size(), 1u);

    drive.ClearLog();
    EXPECT_TRUE(drive.ReplyTimings().empty());
}

} // namespace
