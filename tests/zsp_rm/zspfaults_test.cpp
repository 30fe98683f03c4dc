// Every fault switch of the fake drive against the library over both links: the
// result it stands for within the time-out, and a link that goes on working.
#include "zsp_rm/zsp_rm.h"
#include "zsp_rm/zspresult.h"

#include "tests/zsp_rm/zspdrive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <thread>
#include <tuple>

namespace {

using fakedrive::Bytes;
using fakedrive::Fault;
using zsptest::Link;

const Bytes kBusAddress = {0xEC, 0x04, 0xFF, 0x00};
const Bytes kTable9 = {0x01, 0x02, 0x03, 0x04};

// One fault with the result expected on each link. value goes to SetFault unchanged; for
// DeviceError it is the code the drive reports.
struct FaultCase {
    const char* name;
    Fault fault;
    int value;
    uint8_t serialResult;
    uint8_t tcpResult;
};

// gtest prints the parameter of a failing test through this operator; without it the struct would
// show as raw bytes.
std::ostream& operator<<(std::ostream& out, const FaultCase& c)
{
    return out << c.name;
}

// Frames that are whole but meant for someone else, or not marked as replies, are passed over, so
// the call runs on to its time-out and ends in kZspNoReply. Damaged frames give an error of their
// own. The links part where extra bytes surround a frame or a pause divides it: serial finds the
// frame in the stream, TCP refuses the block.
const FaultCase kFaultCases[] = {
    {"NoReply", Fault::NoReply, 0, kZspNoReply, kZspNoReply},
    {"BadChecksum", Fault::BadChecksum, 0, kZspChecksumError, kZspChecksumError},
    {"ShortFrame", Fault::ShortFrame, 0, kZspInvalidFrame, kZspInvalidFrame},
    {"WrongAddress", Fault::WrongAddress, 0, kZspNoReply, kZspNoReply},
    {"WrongAddressLength", Fault::WrongAddressLength, 0, kZspNoReply, kZspNoReply},
    {"ReplyFlagClear", Fault::ReplyFlagClear, 0, kZspNoReply, kZspNoReply},
    // The serial receiver skips the oversize bytes and the reply behind them; a
    // TCP block must be one whole frame.
    {"OversizeFrame", Fault::OversizeFrame, 0, kZspNoReply, kZspInvalidFrame},
    {"LeadingNoise", Fault::LeadingNoise, 0, kZspOk, kZspInvalidFrame},
    {"DroppedBytes", Fault::DroppedBytes, 0, kZspInvalidFrame, kZspInvalidFrame},
    {"SplitReply", Fault::SplitReply, 30, kZspOk, kZspInvalidFrame},
    {"CoalescedReply", Fault::CoalescedReply, 0, kZspOk, kZspInvalidFrame},
    {"DeviceErrorLogin", Fault::DeviceError, 6, 35, 35},
    {"DeviceErrorBusy", Fault::DeviceError, 0x86, 46, 46},
    {"DeviceErrorUnknown", Fault::DeviceError, 0x42, kZspUndefinedError, kZspUndefinedError},
};

class ZspFaults : public testing::TestWithParam<std::tuple<Link, FaultCase>> {
protected:
    void SetUp() override { Start(std::get<0>(GetParam())); }
    void TearDown() override { Offline(); }

    void Start(Link link)
    {
        ASSERT_TRUE(zsptest::StartDrive(m_drive, link));
        m_drive.SetLoginRequired(false);
        m_drive.SetTable(9, kTable9);
        ASSERT_EQ(zsptest::ChooseLink(m_drive, link), kZspOk);
        ASSERT_EQ(SetBusAdr(4, kBusAddress.data()), kZspOk);
        // Online's own byte-order read has to be over before a test sets a fault, or a fault meant
        // for one reply would be spent on it.
        ASSERT_EQ(Online(), kZspOk);
    }

    // Reads table 9 and notes how long it took.
    uint8_t ReadTable9(Bytes* reply = nullptr)
    {
        uint8_t length = 0;
        uint8_t data[256] = {};
        const auto start = std::chrono::steady_clock::now();
        const uint8_t result = RD_Table(9, &length, data);
        m_elapsed = std::chrono::steady_clock::now() - start;
        // After a failure the reply is made empty, so contents of an earlier read cannot pass for
        // this one's.
        if (reply)
            reply->assign(data, data + (result == kZspOk ? length : 0));
        return result;
    }

    void ExpectWithinTimeout() const
    {
        // Generous slack for a busy machine; a missed time-out would take far longer.
        EXPECT_LT(m_elapsed, std::chrono::milliseconds(zsptest::kTestTimeoutMs + 750));
    }

    fakedrive::FakeDrive m_drive;
    std::chrono::steady_clock::duration m_elapsed {};
};

TEST_P(ZspFaults, ItsResultWithinTheTimeoutThenTheLinkRecovers)
{
    const Link link = std::get<0>(GetParam());
    const FaultCase& c = std::get<1>(GetParam());
    m_drive.SetFault({c.fault, c.value, 1});

    Bytes reply;
    const uint8_t expected = link == Link::Serial ? c.serialResult : c.tcpResult;
    EXPECT_EQ(ReadTable9(&reply), expected);
    ExpectWithinTimeout();
    if (expected == kZspOk) {
        EXPECT_EQ(reply, kTable9);
    }
    // A missing reply may be reported only after the full wait, 250 ms here, while
    // ExpectWithinTimeout caps it at 1000.
    if (expected == kZspNoReply) {
        EXPECT_GE(m_elapsed, std::chrono::milliseconds(zsptest::kTestTimeoutMs));
    }

    // Whatever the fault left on the line, the next exchange gets its own answer.
    m_drive.SetTable(9, {0x55});
    EXPECT_EQ(ReadTable9(&reply), kZspOk);
    EXPECT_EQ(reply, (Bytes {0x55}));
}

INSTANTIATE_TEST_SUITE_P(Links, ZspFaults,
                         testing::Combine(testing::Values(Link::Serial, Link::Tcp),
                                          testing::ValuesIn(kFaultCases)),
                         [](const testing::TestParamInfo<std::tuple<Link, FaultCase>>& info) {
                             // LinkName returns a plain pointer, so one operand has to be a
                             // std::string for + to join them. gtest takes only letters, digits
                             // and underscores in these names, which rules out spaces in
                             // FaultCase::name.
                             return std::string(zsptest::LinkName(std::get<0>(info.param))) + "_"
                                    + std::get<1>(info.param).name;
                         });

// A suite of its own, so that these tests run once per link and not once per row of kFaultCases;
// they use the link from the parameter and set their faults themselves.
class ZspLinkFaults : public ZspFaults {};

TEST_P(ZspLinkFaults, LateReplyIsNeverTakenAsTheNextAnswer)
{
    // The reply comes after 350 ms, 100 past the time-out. The wait for two replies below counts
    // Online's as well as the late one, so the table changes only after the old contents have gone
    // out.
    m_drive.SetFault({Fault::LateReply, zsptest::kTestTimeoutMs + 100, 1});
    EXPECT_EQ(ReadTable9(), kZspNoReply);
    ExpectWithinTimeout();
    // The late reply (table 9 as it was) arrives while no transaction runs.
    ASSERT_TRUE(m_drive.WaitForReplies(2, 3000));
    m_drive.SetTable(9, {0x66});
    Bytes reply;
    EXPECT_EQ(ReadTable9(&reply), kZspOk);
    EXPECT_EQ(reply, (Bytes {0x66}));
}

TEST_P(ZspLinkFaults, SilenceAnswersNothingUntilItEnds)
{
    // Silence lasts 400 ms. The first read gives up at about 250 and the second sends inside the
    // silence, ending near 500, so sleep_until, aimed at 450, usually returns at once. The second
    // request must stay unanswered even after the silence ends.
    const int silenceMs = zsptest::kTestTimeoutMs + 150;
    m_drive.SetFault({Fault::Silence, silenceMs, 1});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadTable9(), kZspNoReply);
    EXPECT_EQ(ReadTable9(), kZspNoReply); // still inside the silence
    std::this_thread::sleep_until(start + std::chrono::milliseconds(silenceMs + 50));
    Bytes reply;
    EXPECT_EQ(ReadTable9(&reply), kZspOk);
    EXPECT_EQ(reply, kTable9);
}

TEST_P(ZspLinkFaults, ClosedPeerEndsTheWaitAndTheProcessSurvives)
{
    m_drive.SetFault({Fault::PeerClose, 0, 1});
    EXPECT_EQ(ReadTable9(), kZspNoReply);
    ExpectWithinTimeout();
    // The peer is gone: the next exchanges fail, but nothing kills the process.
    const uint8_t next = ReadTable9();
    // TCP may accept a send before it learns that the peer has gone, so either result can come
    // first.
    EXPECT_TRUE(next == kZspSendFailed || next == kZspNoReply) << int(next);
    ExpectWithinTimeout();
    if (std::get<0>(GetParam()) == Link::Serial) {
        // A failed serial write closes the port.
        EXPECT_EQ(next, kZspSendFailed);
        EXPECT_EQ(ReadTable9(), kZspPortNotOpen);
    }
}

TEST_P(ZspLinkFaults, AShortFrameIsAnInvalidFrameInBothAddressForms)
{
    struct Form {
        const char* name;
        int length;
        const uint8_t* address;
    };
    const uint8_t none[4] = {};
    const Form forms[] = {{"four-byte address", 4, kBusAddress.data()}, {"no address", 0, none}};
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        ASSERT_EQ(SetBusAdr(form.length, form.address), kZspOk);
        ASSERT_EQ(Online(), kZspOk);
        m_drive.SetFault({Fault::ShortFrame, 0, 1});
        EXPECT_EQ(ReadTable9(), kZspInvalidFrame);
        EXPECT_EQ(ReadTable9(), kZspOk);
    }
}

TEST_P(ZspLinkFaults, RepeatedFaultsKeepFailingUntilCleared)
{
    // A count of -1 keeps the fault on from reply to reply; with 1 the second read would already
    // succeed. Setting a default one ends it.
    m_drive.SetFault({Fault::BadChecksum, 0, -1});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadTable9(), kZspChecksumError);
    m_drive.SetFault({});
    EXPECT_EQ(ReadTable9(), kZspOk);
}

INSTANTIATE_TEST_SUITE_P(Links, ZspLinkFaults,
                         testing::Combine(testing::Values(Link::Serial, Link::Tcp),
                                          testing::Values(FaultCase {"", Fault::None, 0, 0, 0})),
                         [](const testing::TestParamInfo<std::tuple<Link, FaultCase>>& info) {
                             return zsptest::LinkName(std::get<0>(info.param));
                         });

} // namespace
