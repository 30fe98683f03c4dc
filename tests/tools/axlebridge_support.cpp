/*
 * Supplies marked record buffers and a reset library to the drive tests; SetUp has to pass before
 * a test binds anything, and StartCommunication is left to the tests that need the bus.
 */
#include "tests/tools/axlebridge_support.h"

namespace axtest {

RecordBuffer FreshRecord()
{
    RecordBuffer buffer;
    buffer.fill(kUntouched);
    return buffer;
}

std::vector<uint8_t> RecordBytes(const RecordBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.begin(), buffer.begin() + kAxRecordSize);
}

int32_t Word(const RecordBuffer& buffer, int index)
{
    // Goes from the highest byte down: 24 FA FF FF becomes 0xFFFFFA24, which is -1500.
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i)
        word = word << 8 | buffer.at(4 * index + i);
    return int32_t(word);
}

LibraryTest::LibraryTest() : m_library(lmtest::BesideTestProgram("libAxlebridge.so")) {}

void LibraryTest::SetUp()
{
    ASSERT_TRUE(m_library.IsLoaded()) << m_library.Error() << " (build the Axlebridge targets)";
    ASSERT_EQ(AX(AxSim_Reset)(), 0);
}

void LibraryTest::StartCommunication()
{
    ASSERT_EQ(AX(InitializeAxleassist)(L"COM3", 0), 0);
    ASSERT_EQ(AX(EnableCommunication)(), 0);
}

} // namespace axtest
