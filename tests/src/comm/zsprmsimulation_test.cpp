/*
 * Checks the simulated protocol wrapper on two levels. The fixture calls the wrapper directly, on
 * a simulator whose clock reads m_now and so stands still at 0. The last test goes through the
 * communication thread instead: it opens the simulator port, reads a value and looks at the event
 * that the recorder delivers. On both levels a request that is not simulated is answered with a
 * code of its own.
 */
#include "src/comm/zsprmsimulation.h"

#include "src/comm/commresults.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/dravonsimulator.h"
#include "src/comm/zspdatatypes.h"
#include "tests/src/comm/replyrecorder_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr uint8_t kNotSimulated = CommResult::kNotSimulated;

class SimulatedWrapperTest : public testing::Test {
protected:
    uint64_t m_now = 0;
    // Declared after the clock value it reads and before the wrapper that is given it, because
    // members are built in this order.
    DravonSimulator m_simulator{[this] { return m_now; }};
    ZSP::ZSP_RM_Simulation m_wrapper{ZSP::ZSP_RM::GetLibraryPool(), m_simulator, 0};
    uint8_t m_data[256] = {};
    uint8_t m_length = 0;
};

TEST_F(SimulatedWrapperTest, TableReadsAnswerWithTheirSizes)
{
    struct Case {
        uint16_t table;
        uint8_t result;
        uint8_t length;
    };
    const Case cases[] = {
        {77, 0, 4}, {73, 0, 4}, {107, 0, 4}, {88, 0, 4}, {115, 0, 16}, {117, 0, 4},
        {141, 0, 4}, {85, 0, 28}, {80, kNotSimulated, 0}, {66, kNotSimulated, 0}, {9, kNotSimulated, 0},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that the 0 expected from an unsimulated table cannot hide a
        // length left by the case before.
        m_length = 0;
        std::fill(std::begin(m_data), std::end(m_data), 0xEE);
        EXPECT_EQ(m_wrapper.RD_Table(c.table, &m_length, m_data), c.result) << c.table;
        EXPECT_EQ(m_length, c.length) << c.table;
    }
    ASSERT_EQ(m_wrapper.RD_Table(85, &m_length, m_data), 0);
    EXPECT_EQ(std::vector<uint8_t>(m_data, m_data + 28), std::vector<uint8_t>(28, 0));
    ASSERT_EQ(m_wrapper.RD_Table(77, &m_length, m_data), 0);
    // The simulated value is not fixed here, so the test asks only that it is finite.
    EXPECT_TRUE(std::isfinite(ZSP::BitsToFloat(ZSP::GetLE32(m_data))));
}

TEST_F(SimulatedWrapperTest, TheCyclicListTakesTheNonZeroCodes)
{
    // Two of the four entries are not 0, so the reply holds 2 values of 4 bytes: 8 bytes, not 16.
    uint8_t list[] = {73, 0, 74, 0};
    m_length = sizeof list;
    ASSERT_EQ(m_wrapper.WR_RD_Table(1, 0, &m_length, list), 0);
    ASSERT_EQ(m_wrapper.WR_RD_Table(1, 1, &m_length, m_data), 0);
    EXPECT_EQ(m_length, 8);
}

TEST_F(SimulatedWrapperTest, ACyclicListLongerThanAReplyIsCapped)
{
    std::vector<uint8_t> list(200, 73);
    // 200 values would need 800 bytes, more than a one-byte length can tell or the 256-byte buffer
    // can hold. The byte behind the cap must keep its 0xEE.
    m_length = 200;
    ASSERT_EQ(m_wrapper.WR_RD_Table(1, 0, &m_length, list.data()), 0);
    std::vector<uint8_t> reply(256, 0xEE);
    ASSERT_EQ(m_wrapper.WR_RD_Table(1, 1, &m_length, reply.data()), 0);
    EXPECT_EQ(m_length, 4 * DravonSimulator::kMaxCyclicValues);
    EXPECT_EQ(reply[4 * DravonSimulator::kMaxCyclicValues], 0xEE);
}

// Never a drive's code (41 is its checksum error, 7 a lost reply): what is not
// simulated says so.
TEST_F(SimulatedWrapperTest, RequestsAndPagesItDoesNotSimulateGetTheirOwnAnswer)
{
    // The second argument is 0 for a write and 1 for a read. A write to table 9 is accepted
    // although its read is not simulated.
    EXPECT_EQ(m_wrapper.WR_RD_Table(116, 1, &m_length, m_data), 0);
    EXPECT_EQ(m_wrapper.WR_RD_Table(9, 1, &m_length, m_data), kNotSimulated);
    EXPECT_EQ(m_wrapper.WR_RD_Table(1, 2, &m_length, m_data), kNotSimulated);
    EXPECT_EQ(m_wrapper.WR_RD_Table(9, 0, &m_length, m_data), 0);
    EXPECT_EQ(m_wrapper.RD_Page(1, 0x100B000, 32, m_data), kNotSimulated);
    EXPECT_EQ(m_wrapper.WR_Page(1, 0x100B000, 32, m_data), 0);
    EXPECT_EQ(m_wrapper.WR_Table(200, 0, m_data), 0);
}

// The thread's value reads on the simulator port.
TEST(SimulatedDrive, ValueReadsAnswerFromTheSimulator)
{
    zsptest::ReplyRecorder document;
    // Declared after the recorder, so the thread is destroyed first, while its reply handler still
    // exists.
    DravonComThread thread;
    thread.SetReplyHandler(&document);
    ASSERT_EQ(thread.OpenConnection(wxT("simulator.zsp:")), 0);
    struct Case {
        uint32_t key;
        int result;
        uint32_t id;
        uint16_t format;
    };
    // The id in the reply is the key itself, except for 0x4000B and 0x90003, which come back with
    // their low 16 bits cleared and format 2.
    const Case cases[] = {
        {0x10002, 0, 0x10002, 0},   {0x4000B, 0, 0x40000, 2},   {0x6004D, 0, 0x6004D, 0},
        {0x90003, 0, 0x90000, 2},   {0x70075, 0, 0x70075, 0},   {0x30000, kNotSimulated, 0x30000, 0},
        {0x110000, 8, 0x110000, 0}, {0x180000, kNotSimulated, 0x180000, 0},
    };
    for (const Case& c : cases) {
        thread.ReadValueNow(c.key);
        document.Deliver();
        ASSERT_GT(document.Count(), 0u);
        const auto& block = document.As<DravonValueWxEvent>(document.Count() - 1).GetValueBlock();
        EXPECT_EQ(block.GetResult(), c.result) << std::hex << c.key;
        EXPECT_EQ(block.GetId(), c.id) << std::hex << c.key;
        EXPECT_EQ(block.GetFormat(), c.format) << std::hex << c.key;
    }
}

} // namespace
