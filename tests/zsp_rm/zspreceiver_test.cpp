// Collecting frames from serial bytes and from TCP blocks.
#include "zsp_rm/zspreceiver.h"
#include "zsp_rm/zspresult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Checks how incoming bytes become frames on the two transports. The serial receiver takes one
// byte at a time, keeps a part frame between calls, finishes it at a zero delimiter and finds its
// way back after noise. The TCP check has no memory and judges each block as exactly one frame.
// Both add to counters the caller owns, and the tests compare those with the results. The frame
// here is valid because 0x82 + 0x02 + 0x7C = 0x100, which is 0 in one byte.
const Bytes kGoodFrame = {0x04, 0x82, 0x02, 0x7C, 0x00}; // reply, command 2, data 02

// The parts one after another, copied into a vector sized for all of them.
Bytes Joined(const std::vector<Bytes>& parts)
{
    size_t total = 0;
    for (const Bytes& part : parts)
        total += part.size();
    Bytes joined(total);
    auto end = joined.begin();
    // std::copy returns the position after the last byte written, which is where the next part
    // starts.
    for (const Bytes& part : parts)
        end = std::copy(part.begin(), part.end(), end);
    return joined;
}

// Feeds bytes and collects the result of every completed frame.
std::vector<int> Feed(ZspSerialReceiver& receiver, const Bytes& bytes, ZspFrameCounters& counters)
{
    std::vector<int> results;
    ZspMessage message;
    for (uint8_t byte : bytes) {
        const int result = receiver.Push(byte, message, counters);
        if (result != ZspSerialReceiver::kPending)
            results.push_back(result);
    }
    return results;
}

TEST(ZspSerialReceiver, DeliversAFrameAtItsDelimiter)
{
    ZspSerialReceiver receiver;
    ZspFrameCounters counters;
    ZspMessage message;
    for (size_t i = 0; i + 1 < kGoodFrame.size(); ++i)
        EXPECT_EQ(receiver.Push(kGoodFrame[i], message, counters), ZspSerialReceiver::kPending);
    ASSERT_EQ(receiver.Push(0, message, counters), kZspOk);
    EXPECT_EQ(message.header, 0x82);
    ASSERT_EQ(message.length, 1);
    EXPECT_EQ(message.data[0], 0x02);
    EXPECT_EQ(counters.good, 1u);
}

TEST(ZspSerialReceiver, ShortFragmentsAreCountedAndSkipped)
{
    ZspSerialReceiver receiver;
    ZspFrameCounters counters;
    // Fragments of zero, one and two bytes, each closed by a delimiter. They raise the error count
    // but give no result, so the caller sees only the good frame that follows.
    Bytes bytes = {0x00, 0x13, 0x00, 0x13, 0x14, 0x00};
    bytes.insert(bytes.end(), kGoodFrame.begin(), kGoodFrame.end());
    EXPECT_EQ(Feed(receiver, bytes, counters), (std::vector<int> {kZspOk}));
    EXPECT_EQ(counters.framingErrors, 3u);
    EXPECT_EQ(counters.good, 1u);
}

TEST(ZspSerialReceiver, ChecksumAndFramingErrorsAreCounted)
{
    ZspSerialReceiver receiver;
    ZspFrameCounters counters;
    // Long enough to be judged, these do yield a result, unlike short fragments. The second has a
    // correct checksum but lacks a byte for its four-byte address code.
    const Bytes bytes = {0x04, 0x82, 0x02, 0x7D, 0x00,         // checksum off
                         0x06, 0x60, 0x01, 0x02, 0x03, 0x9A, 0x00}; // short for its address
    EXPECT_EQ(Feed(receiver, bytes, counters), (std::vector<int> {kZspChecksumError, kZspInvalidFrame}));
    EXPECT_EQ(counters.checksumErrors, 1u);
    EXPECT_EQ(counters.framingErrors, 1u);
}

TEST(ZspSerialReceiver, OversizeFrameIsSkippedUpToTheNextDelimiter)
{
    ZspSerialReceiver receiver;
    ZspFrameCounters counters;
    // The first good frame is swallowed by the skip.
    const Bytes bytes = Joined({Bytes(300, 0x55), kGoodFrame, kGoodFrame});
    EXPECT_EQ(Feed(receiver, bytes, counters), (std::vector<int> {kZspOk}));
    EXPECT_EQ(counters.overflows, 1u);
}

TEST(ZspSerialReceiver, DelimiterAsThe256thByteEndsItsFrame)
{
    ZspSerialReceiver receiver;
    ZspFrameCounters counters;
    // 255 bytes and their delimiter just fit. Read as code bytes, 0x55 splits them into three
    // groups of 85, so the stuffing holds, but the decoded bytes add up to 0xAC instead of 0.
    const Bytes bytes = Joined({Bytes(255, 0x55), Bytes{0}, kGoodFrame});
    // The long one is not a valid frame, but it ends there and the next one arrives.
    const std::vector<int> results = Feed(receiver, bytes, counters);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_NE(results[0], kZspOk);
    EXPECT_EQ(results[1], kZspOk);
    EXPECT_EQ(counters.overflows, 0u);
}

TEST(ZspSerialReceiver, ResetDropsAPartFrame)
{
    ZspSerialReceiver receiver;
    ZspFrameCounters counters;
    // Without the reset these two bytes would become the start of the next frame, which would then
    // decode to 82 00 82 02 7C and fail its checksum.
    Feed(receiver, {0x02, 0x82}, counters);
    EXPECT_EQ(receiver.Buffered(), 2u);
    receiver.Reset();
    EXPECT_EQ(Feed(receiver, kGoodFrame, counters), (std::vector<int> {kZspOk}));
}

TEST(ZspTcpReceiver, OneBlockIsOneFrame)
{
    Bytes twoFrames = kGoodFrame;
    twoFrames.insert(twoFrames.end(), kGoodFrame.begin(), kGoodFrame.end());
    // The block must include its delimiter and hold no other zero. A good frame behind noise or
    // another frame is not searched for, as the serial receiver would do; the whole block is
    // refused.
    const struct {
        const char* name;
        Bytes block;
        uint8_t result;
    } cases[] = {
        {"one whole frame", kGoodFrame, kZspOk},
        {"shorter than 3 bytes", {0x01, 0x00}, kZspInvalidFrame},
        {"not ending with the delimiter", {0x04, 0x82, 0x02, 0x7C}, kZspInvalidFrame},
        {"two frames in one block", twoFrames, kZspInvalidFrame},
        {"bad checksum", {0x04, 0x82, 0x02, 0x7B, 0x00}, kZspChecksumError},
        {"noise before the frame", {0x00, 0x13, 0x00, 0x04, 0x82, 0x02, 0x7C, 0x00}, kZspInvalidFrame},
    };
    for (const auto& c : cases) {
        ZspFrameCounters counters;
        ZspMessage message;
        EXPECT_EQ(ZspCheckTcpBlock(c.block.data(), c.block.size(), message, counters), c.result) << c.name;
        // Each block raises exactly one counter, whatever the outcome.
        EXPECT_EQ(counters.good + counters.framingErrors + counters.checksumErrors, 1u) << c.name;
    }
}

} // namespace
