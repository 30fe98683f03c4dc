// The wire frame: building, stuffing, decoding, reply recognition and device errors.
#include "zsp_rm/zspframe.h"
#include "zsp_rm/zspresult.h"

#include "tests/zsp_rm/zspdrive.h"
#include "tools/fakedrive/fakeframe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Pins the wire format from both directions: exact bytes for hand-made messages, a round trip
// through two separate codecs, and the refusal of damaged input. Message fills a ZspMessage and
// Wire encodes it including the closing zero delimiter, which the tests cut off again before
// decoding. The last tests work on messages that need no wire at all: whether a frame counts as a
// reply to a given address, and which result code its data stands for.
ZspMessage Message(uint8_t header, const Bytes& address, const Bytes& data)
{
    ZspMessage message;
    message.header = header;
    std::copy(address.begin(), address.end(), message.address);
    // The length counts data bytes only; how many address bytes are sent follows from the header.
    // One byte holds it, so data must stay below 256 bytes.
    message.length = static_cast<uint8_t>(data.size());
    std::copy(data.begin(), data.end(), message.data);
    return message;
}

// The returned bytes end with the zero delimiter. ZspDecodeFrame expects the frame without it,
// hence the size() - 1 in the tests that decode.
Bytes Wire(const ZspMessage& message)
{
    uint8_t wire[kZspBufferSize];
    const size_t length = ZspEncodeFrame(message, wire);
    return Bytes(wire, wire + length);
}

TEST(ZspFrame, WorkedExamplesByteForByte)
{
    // The checksum makes header, address, data and checksum add up to 0 modulo 256: 0x22 + 0x01 +
    // 0x02 = 0x25 gives 0xDB. Each zero is then replaced by a code byte holding the distance to
    // the next one, so 02 00 FE becomes 02 02 02 FE, followed by the delimiter.
    const struct {
        const char* name;
        ZspMessage message;
        Bytes wire;
    } cases[] = {
        {"read table 0, no bus address", Message(0x02, {}, {0x00}), {0x02, 0x02, 0x02, 0xFE, 0x00}},
        {"read table 2, one address byte", Message(0x22, {0x01}, {0x02}),
         {0x05, 0x22, 0x01, 0x02, 0xDB, 0x00}},
        {"read table 2, four address bytes", Message(0x62, {0xEC, 0x04, 0xFF, 0x00}, {0x02}),
         {0x05, 0x62, 0xEC, 0x04, 0xFF, 0x03, 0x02, 0xAD, 0x00}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zsptest::Hex(Wire(c.message)), zsptest::Hex(c.wire)) << c.name;
}

TEST(ZspFrame, OnlyTheAddressBytesOfTheHeaderCodeGoOnTheWire)
{
    // Stored bytes beyond the code's length stay off the wire.
    const Bytes wire = Wire(Message(0x22, {0x01, 0x77, 0x77, 0x77}, {0x02}));
    EXPECT_EQ(zsptest::Hex(wire), "05 22 01 02 DB 00");
}

TEST(ZspFrame, StuffingWithoutZerosAndWithAZeroChecksum)
{
    // No zero: one code byte m + 1, then the m bytes.
    const uint8_t plain[] = {0x11, 0x22, 0x33};
    uint8_t encoded[kZspBufferSize];
    ASSERT_EQ(ZspCobsEncode(plain, 3, encoded), 4u);
    EXPECT_EQ(Bytes(encoded, encoded + 4), (Bytes {0x04, 0x11, 0x22, 0x33}));

    // A checksum of 0 ends the stuffed form with the code byte 0x01.
    const Bytes wire = Wire(Message(0x80, {}, {0x80}));
    EXPECT_EQ(zsptest::Hex(wire), "03 80 80 01 00");
}

// Every raw length from the smallest to the largest frame survives encoding and
// decoding, on both the library's codec and the fake drive's, for each address size.
TEST(ZspFrame, EveryLengthRoundTrips)
{
    for (int code = 0; code < 4; ++code) {
        const int addressBytes = ZspAddressBytes(code);
        // k = 0 is included, so a frame of header, address and checksum alone has to survive too.
        for (int k = 0; k <= ZspMaxData(addressBytes); ++k) {
            Bytes data(static_cast<size_t>(k));
            // Every fifth byte is zero to exercise the stuffing; the others are not, since i * 37
            // is a multiple of 256 only when i is.
            for (int i = 0; i < k; ++i)
                data[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 5 == 0 ? 0 : i * 37);
            const ZspMessage sent = Message(static_cast<uint8_t>(0x80 | (code << 5) | 7),
                                            {0x00, 0x12, 0x00, 0x34}, data);
            const Bytes wire = Wire(sent);
            // Two bytes before the address (code byte and header) and two after the data (checksum
            // and delimiter). Stuffing costs a single extra byte at these lengths, however many
            // zeros the frame holds.
            ASSERT_EQ(wire.size(), static_cast<size_t>(2 + addressBytes + k + 2));
            ASSERT_LE(wire.size(), static_cast<size_t>(kZspMaxWireFrame));
            for (size_t i = 0; i + 1 < wire.size(); ++i)
                ASSERT_NE(wire[i], 0) << "zero inside the frame, k=" << k;

            ZspMessage received;
            ASSERT_EQ(ZspDecodeFrame(wire.data(), wire.size() - 1, received), kZspOk) << k;
            EXPECT_EQ(received.header, sent.header);
            EXPECT_EQ(Bytes(received.data, received.data + received.length), data);

            // Decoding with the drive's codec as well catches an error that the library's encoder
            // and decoder share and would cancel out.
            const auto judged = fakedrive::DecodeFrame(Bytes(wire.begin(), wire.end() - 1));
            ASSERT_TRUE(judged) << "code " << code << " k " << k;
            EXPECT_EQ(judged->data, data);
        }
    }
}

TEST(ZspFrame, DecodingRefusesBadFrames)
{
    // Apart from the first, these fail on structure. The 5-byte frame adds up correctly (0x60 + 1
    // + 2 + 3 + 0x9A = 0x100), but code 3 needs header, four address bytes and checksum, six in
    // all. The last entry decodes to one zero byte, too short to hold both header and checksum.
    const struct {
        const char* name;
        Bytes encoded;
        uint8_t result;
    } cases[] = {
        {"checksum off by one", {0x02, 0x02, 0x02, 0xFF}, kZspChecksumError},
        {"four-byte address code, frame of 5 bytes", {0x06, 0x60, 0x01, 0x02, 0x03, 0x9A}, kZspInvalidFrame},
        {"code byte announces more than remains", {0x09, 0x02, 0xFE}, kZspInvalidFrame},
        {"zero code byte", {0x02, 0x02, 0x00, 0xFE}, kZspInvalidFrame},
        {"single raw byte that adds up to zero", {0x01, 0x01}, kZspInvalidFrame},
    };
    for (const auto& c : cases) {
        ZspMessage message;
        EXPECT_EQ(ZspDecodeFrame(c.encoded.data(), c.encoded.size(), message), c.result) << c.name;
    }
}

TEST(ZspFrame, ReceivedFrameKeepsHeaderAddressAndData)
{
    // The code byte 0x05 in sixth place stands for the zero that ends the address, so the fourth
    // address byte must come back as 0.
    const Bytes wire = {0x05, 0xE2, 0xEC, 0x04, 0xFF, 0x05, 0x09, 0x41, 0x42, 0xA3, 0x00};
    ZspMessage message;
    ASSERT_EQ(ZspDecodeFrame(wire.data(), wire.size() - 1, message), kZspOk);
    EXPECT_EQ(message.header, 0xE2);
    EXPECT_EQ(Bytes(message.address, message.address + 4), (Bytes {0xEC, 0x04, 0xFF, 0x00}));
    EXPECT_EQ(Bytes(message.data, message.data + message.length), (Bytes {0x09, 0x41, 0x42}));
}

TEST(ZspFrame, ReplyRecognition)
{
    // Header bit 0x80 marks a reply, bits 0x60 hold the address-length code and the low five bits
    // the command. 0xE2 is therefore a reply with code 3 to command 2.
    const uint8_t address4[4] = {0xEC, 0x04, 0xFF, 0x00};
    const struct {
        const char* name;
        ZspMessage frame;
        int addressLength;
        ZspReplyMatch match;
    } cases[] = {
        {"reply with the right address", Message(0xE2, {0xEC, 0x04, 0xFF, 0x00}, {}), 4, ZspReplyMatch::Accepted},
        {"reply flag clear, right address", Message(0x62, {0xEC, 0x04, 0xFF, 0x00}, {}), 4, ZspReplyMatch::NotReply},
        {"other address-length code", Message(0xA2, {0xEC, 0x04, 0, 0}, {}), 4, ZspReplyMatch::OtherAddressLength},
        {"last address byte differs", Message(0xE2, {0xEC, 0x04, 0xFF, 0x01}, {}), 4, ZspReplyMatch::AddressMismatch},
        {"no address on either side", Message(0x82, {}, {}), 0, ZspReplyMatch::Accepted},
        {"one byte compared of four stored", Message(0xA2, {0xEC, 0x99, 0, 0}, {}), 1, ZspReplyMatch::Accepted},
        // The command is not compared with the request's.
        {"any command", Message(0x9F, {}, {}), 0, ZspReplyMatch::Accepted},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZspMatchReply(c.frame, c.addressLength, address4), c.match) << c.name;
}

TEST(ZspFrame, DeviceErrorMapping)
{
    // The points sit at the edges of two runs: 1 to 11 map to 30 to 40, and 0x81 to 0x89 map to 41
    // to 49. Values just outside them, such as 12, 0x80 and 0x8A, fall to the general code 1.
    const struct {
        uint8_t device;
        uint8_t result;
    } cases[] = {
        {0, 0}, {1, 30}, {6, 35}, {11, 40}, {12, 1}, {0x80, 1},
        {0x81, 41}, {0x85, 45}, {0x89, 49}, {0x8A, 1}, {0xFF, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapDeviceError(c.device), c.result) << int(c.device);
        // A device error travels as command 0x1F with data byte 0 equal to 0 and the device's code
        // in data byte 1.
        EXPECT_EQ(ZspReplyResult(Message(0x9F, {}, {0x00, c.device})), c.result) << int(c.device);
    }
    // Data byte 0 not 0, or another command: an ordinary reply.
    EXPECT_EQ(ZspReplyResult(Message(0x9F, {}, {0x01, 0x06})), kZspOk);
    EXPECT_EQ(ZspReplyResult(Message(0x82, {}, {0x00, 0x06})), kZspOk);
}

} // namespace
