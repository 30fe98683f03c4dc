// The fake drive's own codec, checked against hand-made wire bytes so that it can
// serve as an independent judge of the protocol library's frames.
#include "tools/fakedrive/fakeframe.h"

#include <gtest/gtest.h>

using fakedrive::Bytes;
using fakedrive::Frame;

namespace {

struct EncodeCase {
    const char* name;
    Frame frame;
    Bytes wire;
};

TEST(FakeFrame, EncodesKnownFrames)
{
    // The checksum brings the sum of header, address and data to 0 modulo 256: 0x22 + 0x01 + 0x02
    // = 0x25, so 0xDB follows. A code byte is one more than the count of non-zero bytes behind it,
    // and the next code byte takes the place of a zero.
    const EncodeCase cases[] = {
        {"table 0, no address", {0x02, {}, {0x00}}, {0x02, 0x02, 0x02, 0xFE, 0x00}},
        {"one address byte", {0x22, {0x01}, {0x02}}, {0x05, 0x22, 0x01, 0x02, 0xDB, 0x00}},
        {"four address bytes",
         {0x62, {0xEC, 0x04, 0xFF, 0x00}, {0x02}},
         {0x05, 0x62, 0xEC, 0x04, 0xFF, 0x03, 0x02, 0xAD, 0x00}},
        // Checksum 0 closes the stuffed form with an empty group.
        {"zero checksum", {0x80, {}, {0x80}}, {0x03, 0x80, 0x80, 0x01, 0x00}},
    };
    for (const EncodeCase& c : cases)
        EXPECT_EQ(fakedrive::EncodeFrame(c.frame), c.wire) << c.name;
}

TEST(FakeFrame, DecodesWhatItEncodes)
{
    for (int code = 0; code < 4; ++code) {
        Frame frame;
        // Bits 5 and 6 hold the address code, so the headers run 0x83, 0xA3, 0xC3, 0xE3.
        frame.header = static_cast<uint8_t>(0x80 | (code << 5) | 3);
        frame.address.assign(fakedrive::AddressSize(code), 0x00);
        frame.data = {0x00, 0x11, 0x00, 0x00, 0x22};
        Bytes wire = fakedrive::EncodeFrame(frame);
        // DecodeFrame takes the stuffed part alone, without the closing zero.
        wire.pop_back();
        const auto decoded = fakedrive::DecodeFrame(wire);
        ASSERT_TRUE(decoded) << code;
        EXPECT_EQ(decoded->header, frame.header);
        EXPECT_EQ(decoded->address, frame.address);
        EXPECT_EQ(decoded->data, frame.data);
    }
}

TEST(FakeFrame, RefusesBrokenFrames)
{
    // The frame short for its address has a good checksum (0x60 + 0xA0 = 0x100), so it is refused
    // for lacking the four address bytes that 0x60 calls for.
    const struct {
        const char* name;
        Bytes stuffed;
    } cases[] = {
        {"bad checksum", {0x03, 0x02, 0x01, 0x01}},
        {"code byte beyond the end", {0x09, 0x02, 0xFE}},
        {"zero code byte", {0x00, 0x02}},
        {"short for its address", {0x03, 0x60, 0xA0}},
        {"empty", {}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(fakedrive::DecodeFrame(c.stuffed)) << c.name;
}

} // namespace
