/*
 * Checks how a PROFINET name is stored in the drive's memory and read back. The name is split at
 * its dots into up to four labels, each with its own place, and a directory holds their lengths
 * and CRCs; a compact block keeps a name in one piece as a fallback. The helpers build these bytes
 * by hand, the fixture puts them into the fake drive or compares them with the logged writes, and
 * ReadName runs the read. Board type and firmware decide whether CRCs are checked and whether the
 * compact block is used, so many cases are pairs around those borders.
 */
#include "src/comm/zspprofinetname.h"

#include "src/params/dravonparameterobjectvector.h"
#include "tests/src/comm/zspdrive_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zsptest;

constexpr uint32_t kDirectory = 0x1007CF0;
constexpr uint32_t kCompactBlock = 0x1007D20;
// The distances give the room of the first three labels: 0x3F = 63, 0x37 = 55 and 0x38 = 56 bytes.
// A longer label would run into the next one.
constexpr uint32_t kLabelAddress[4] = {0x1007C00, 0x1007C3F, 0x1007C76, 0x1007CAE};
constexpr uint16_t kAbsent = 0xFFFF;

// The CRC covers the characters alone, without a terminator or the length.
uint16_t CrcOf(const std::string& label)
{
    return ZSP::Crc16(reinterpret_cast<const uint8_t*>(label.data()), label.size());
}

// Directory entries (length, CRC) for labels 1 to 4.
Bytes Directory(const std::vector<std::pair<uint16_t, uint16_t>>& entries)
{
    // An entry is two words, low byte first: length 5 with CRC 0x1234 becomes 05 00 34 12.
    Bytes bytes;
    for (const auto& [length, crc] : entries) {
        bytes.push_back(static_cast<uint8_t>(length));
        bytes.push_back(static_cast<uint8_t>(length >> 8));
        bytes.push_back(static_cast<uint8_t>(crc));
        bytes.push_back(static_cast<uint8_t>(crc >> 8));
    }
    // Entries not given are filled with 0xFF and so equal an absent label, length and CRC both
    // 0xFFFF.
    bytes.resize(16, 0xFF);
    return bytes;
}

Bytes DirectoryOf(const std::vector<std::string>& labels)
{
    std::vector<std::pair<uint16_t, uint16_t>> entries;
    for (const std::string& label : labels) {
        if (label.empty())
            entries.emplace_back(kAbsent, kAbsent);
        else
            entries.emplace_back(static_cast<uint16_t>(label.size()), CrcOf(label));
    }
    return Directory(entries);
}

Bytes CompactBlock(const std::string& name, bool validCrc = true)
{
    // The CRC fills bytes 0 and 1, the length byte 2, and the name starts at byte 3. That leaves
    // room for 29 characters, and a longer name would be copied past the end.
    Bytes block(32, 0);
    block[2] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), block.begin() + 3);
    // The 30 bytes covered run from the length to the end of the block, so the zeros behind the
    // name count too.
    uint16_t crc = ZSP::Crc16(block.data() + 2, 30);
    if (!validCrc)
        crc ^= 1;
    block[0] = static_cast<uint8_t>(crc);
    block[1] = static_cast<uint8_t>(crc >> 8);
    return block;
}

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

class ProfinetNameTest : public DriveTest {
protected:
    // The log is empty afterwards, so the first exchange a test sees belongs to its own name
    // transfer.
    void Start(uint8_t boardType, uint16_t firmware)
    {
        StartDrive(boardType, firmware);
        Connect(m_connection);
    }

    // Puts labels and their directory into the drive.
    void StoreLabels(const std::vector<std::string>& labels)
    {
        // At most four labels, as there are four addresses. An empty label stores no bytes and is
        // marked absent by the directory.
        for (size_t i = 0; i < labels.size(); ++i)
            m_drive.SetPage(0, kLabelAddress[i], Text(labels[i]));
        m_drive.SetPage(0, kDirectory, DirectoryOf(labels));
    }

    std::string ReadName(int expectedResult = 0)
    {
        ZSP::ProfinetName text;
        // Filling the buffer with x first exposes bytes the read leaves untouched, which the check
        // for zeros behind the name would otherwise miss.
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(ZSP::ReadProfinetName(m_connection, text), expectedResult);
        const std::string name(text);
        EXPECT_LT(name.size(), sizeof text);
        EXPECT_EQ(Bytes(text + name.size(), text + sizeof text), Bytes(sizeof text - name.size(), 0))
            << "the text is zero-filled behind the name";
        return name;
    }

    // Its failure member can be set in the middle of a test and applies from the next transfer on.
    TestConnection m_connection;
};

TEST_F(ProfinetNameTest, NamesAreWrittenAsLabelsWithADirectoryAndReadBack)
{
    Start(2, 0x0400);
    struct Case {
        std::string text;
        // One entry for each of the four places; an empty string means that nothing is written
        // there and the directory marks the label absent.
        std::vector<std::string> labels;
        std::string readBack;
    };
    const std::string x63(63, 'x');
    const std::string y55(55, 'y');
    // A label too long for its place is cut and the next one still follows: 70 x become 63 and
    // tail goes to the second place. A fifth label is dropped. The name a..c stores a and c, but
    // reading stops at the absent second entry and gives just a.
    const Case cases[] = {
        {"drive7", {"drive7", "", "", ""}, "drive7"},
        {"plant.line-2.cell.drive7", {"plant", "line-2", "cell", "drive7"}, "plant.line-2.cell.drive7"},
        {"a.b.c.d.e", {"a", "b", "c", "d"}, "a.b.c.d"},
        {std::string(70, 'x') + ".tail", {x63, "tail", "", ""}, x63 + ".tail"},
        {"a." + std::string(60, 'y') + ".z", {"a", y55, "z", ""}, "a." + y55 + ".z"},
        {"a..c", {"a", "", "c", ""}, "a"},
        {x63 + "." + std::string(55, 'b') + "." + std::string(56, 'c') + "." + std::string(63, 'd'),
         {x63, std::string(55, 'b'), std::string(56, 'c'), std::string(63, 'd')},
         x63 + "." + std::string(55, 'b') + "." + std::string(56, 'c') + "." + std::string(63, 'd')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The previous round's read left its requests in the log.
        m_drive.ClearLog();
        ASSERT_EQ(ZSP::WriteProfinetName(m_connection, c.text.c_str()), 0);

        // The labels go out in ascending order, each in one transfer, and the directory follows
        // last. The comparison below checks the order as well as the bytes.
        std::vector<std::pair<uint32_t, Bytes>> expected;
        for (size_t i = 0; i < 4; ++i) {
            if (!c.labels[i].empty())
                expected.emplace_back(kLabelAddress[i], Text(c.labels[i]));
        }
        expected.emplace_back(kDirectory, DirectoryOf(c.labels));
        std::vector<std::pair<uint32_t, Bytes>> sent;
        for (const Exchange& exchange : Exchanges()) {
            EXPECT_EQ(exchange.op, 'W');
            EXPECT_EQ(exchange.kind, 0);
            sent.emplace_back(exchange.where, exchange.payload);
        }
        EXPECT_EQ(sent, expected);
        EXPECT_EQ(ReadName(), c.readBack);
    }
}

TEST_F(ProfinetNameTest, TheLongestNameSurvivesImportAndWriteBack)
{
    Start(2, 0x0400);
    const std::vector<std::string> labels = {std::string(63, 'a'), std::string(55, 'b'), std::string(56, 'c'),
                                             std::string(63, 'd')};
    // 63 + 55 + 56 + 63 characters and three dots make 240, with each label filling its place.
    const std::string name = labels[0] + "." + labels[1] + "." + labels[2] + "." + labels[3];
    ASSERT_EQ(name.size(), ZSP::kProfinetNameMaxLength);
    StoreLabels(labels);
    const std::string read = ReadName();
    ASSERT_EQ(read, name);

    // The value block as the read hands it over, imported into the parameters.
    DravonParameterObjectVector parameters;
    // The block points into the string that was read and has no terminator, so that string has to
    // stay unchanged until the import is done.
    const DravonValueBlock block{reinterpret_cast<const uint8_t*>(read.data()), read.size()};
    ASSERT_TRUE(parameters.ImportValueBlock(0x160001, block, DravonDriveState{}, nullptr));
    const wxString imported = parameters.GetPropertyText(0x160001, wxS("value"), wxString());
    EXPECT_EQ(imported.ToStdString(), name);

    // Written back, every label reaches the drive whole.
    m_drive.SetPage(0, kDirectory, Bytes(16, 0));
    // With the directory overwritten by zeros just before, the match below can come from this
    // write alone.
    ASSERT_EQ(ZSP::WriteProfinetName(m_connection, imported.ToStdString().c_str()), 0);
    EXPECT_EQ(m_drive.Page(0, kDirectory, 16), DirectoryOf(labels));
    EXPECT_EQ(ReadName(), name);
}

TEST_F(ProfinetNameTest, AnEmptyNameClearsTheCompactBlockAndTheDirectory)
{
    Start(2, 0x0400);
    ASSERT_EQ(ZSP::WriteProfinetName(m_connection, ""), 0);
    Bytes block(32, 0);
    // In the layout of CompactBlock this is CRC word 0x5001 and length 1, with a zero as the one
    // character. The length matters: a block of length 0 reads as the default name in the
    // StoredName cases, while this one reads back as empty.
    block[0] = 0x01;
    block[1] = 0x50;
    block[2] = 0x01;
    // The directory is written twice, first with zeros and then with 0xFF, which leaves all four
    // labels absent.
    const std::vector<std::pair<uint32_t, Bytes>> expected = {
        {kCompactBlock, block}, {kDirectory, Bytes(16, 0)}, {kDirectory, Bytes(16, 0xFF)}};
    std::vector<std::pair<uint32_t, Bytes>> sent;
    for (const Exchange& exchange : Exchanges())
        sent.emplace_back(exchange.where, exchange.payload);
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(ReadName(), "");

    m_drive.ClearLog();
    ASSERT_EQ(ZSP::ClearProfinetName(m_connection), 0);
    // One transfer fewer than writing the empty name takes.
    EXPECT_EQ(Exchanges().size(), 2u);
}

struct EmptyNameCase {
    uint8_t boardType;
    uint16_t firmware;
    const char* name;
};

// GoogleTest calls this to show the parameter of a failed case; without it the raw bytes would be
// printed. The board type is turned into an int because a uint8_t would print as a character.
void PrintTo(const EmptyNameCase& c, std::ostream* os)
{
    *os << "board type " << int(c.boardType) << ", firmware " << std::hex << c.firmware;
}

class EmptyNameByFirmware : public ProfinetNameTest, public testing::WithParamInterface<EmptyNameCase> {};

TEST_P(EmptyNameByFirmware, OlderFirstBoardsShowTheDefaultName)
{
    Start(GetParam().boardType, GetParam().firmware);
    ASSERT_EQ(ZSP::WriteProfinetName(m_connection, ""), 0);
    EXPECT_EQ(ReadName(), GetParam().name);
}

// The border lies between firmware 0x0389 and 0x0390 and applies to board types 1 and 0xFF alike.
// Types 2 and 3 give an empty name even with the lower words 0x0300 and 0x0200.
INSTANTIATE_TEST_SUITE_P(Boards, EmptyNameByFirmware,
                         testing::Values(EmptyNameCase {1, 0x0389, "halbek-dravon"},
                                         EmptyNameCase {0xFF, 0x0389, "halbek-dravon"},
                                         EmptyNameCase {1, 0x0390, ""}, EmptyNameCase {0xFF, 0x0391, ""},
                                         EmptyNameCase {2, 0x0300, ""}, EmptyNameCase {3, 0x0200, ""}));

// What the drive holds and what must be read from it; the two labels themselves are the same in
// each case.
struct StoredNameCase {
    const char* name;
    uint8_t boardType;
    uint16_t firmware;
    Bytes directory;
    Bytes compactBlock;
    std::string expected;
};

void PrintTo(const StoredNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoredName : public ProfinetNameTest, public testing::WithParamInterface<StoredNameCase> {};

// Labels "plant" and "drive" are stored; the directory decides what is read.
TEST_P(StoredName, TheDirectoryDecidesBetweenLabelsCompactBlockAndDefault)
{
    const StoredNameCase& c = GetParam();
    Start(c.boardType, c.firmware);
    m_drive.SetPage(0, kLabelAddress[0], Text("plant"));
    m_drive.SetPage(0, kLabelAddress[1], Text("drive"));
    m_drive.SetPage(0, kDirectory, c.directory);
    m_drive.SetPage(0, kCompactBlock, c.compactBlock);
    EXPECT_EQ(ReadName(), c.expected);
}

// These match the labels that the StoredName test stores, so an entry with another value, such as
// 0x1234, stands for a damaged label.
const uint16_t kPlantCrc = CrcOf("plant");
const uint16_t kDriveCrc = CrcOf("drive");

// One bad label discards the whole name: with plant intact and drive damaged the result is
// station, not plant. Lengths 64 and 56 are one above the room of the first and second place. On
// board type 1, firmware 0x0387 checks no CRC, though 0xFFFF there still means no label; 0x0389
// checks it but has no compact block to fall back on. The default name is what remains when
// neither source gives a name.
INSTANTIATE_TEST_SUITE_P(
    Directories, StoredName,
    testing::Values(
        StoredNameCase {"labels", 2, 0x0400, Directory({{5, kPlantCrc}, {5, kDriveCrc}}), CompactBlock("station"),
                        "plant.drive"},
        StoredNameCase {"bad CRC falls back", 2, 0x0400, Directory({{5, kPlantCrc}, {5, 0x1234}}),
                        CompactBlock("station"), "station"},
        StoredNameCase {"bad CRC, bad block", 2, 0x0400, Directory({{5, 0x1234}}), CompactBlock("station", false),
                        "halbek-dravon"},
        StoredNameCase {"block length 0", 2, 0x0400, Directory({{5, 0x1234}}), CompactBlock(""), "halbek-dravon"},
        StoredNameCase {"first label too long", 2, 0x0400, Directory({{64, kPlantCrc}}), CompactBlock("station"),
                        "station"},
        StoredNameCase {"second label too long", 2, 0x0400, Directory({{5, kPlantCrc}, {56, kDriveCrc}}),
                        CompactBlock("station"), "station"},
        StoredNameCase {"old firmware, no CRC", 1, 0x0387, Directory({{5, 0xFFFF}}), CompactBlock("station"),
                        "halbek-dravon"},
        StoredNameCase {"old firmware, CRC unchecked", 1, 0x0387, Directory({{5, 0x1234}, {5, 0x4321}}),
                        CompactBlock("station"), "plant.drive"},
        StoredNameCase {"CRC checked, no compact block yet", 1, 0x0389, Directory({{5, 0x1234}}),
                        CompactBlock("station"), "halbek-dravon"},
        StoredNameCase {"both from 3.90", 0xFF, 0x0390, Directory({{5, 0x1234}}), CompactBlock("station"),
                        "station"}),
    [](const testing::TestParamInfo<StoredNameCase>& info) {
        // GoogleTest accepts letters, digits and underscores in such a name and wants each to be
        // unique, so two case names must not differ in punctuation alone. "both from 3.90" becomes
        // both_from_3_90.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST_F(ProfinetNameTest, EmptyLabelsInTheMiddleAreSkippedWithTheirSeparator)
{
    Start(2, 0x0400);
    m_drive.SetPage(0, kLabelAddress[0], Text("plant"));
    m_drive.SetPage(0, kLabelAddress[2], Text("drive"));
    // Length 0 with CRC 0 is an empty label and reading goes on behind it, unlike an entry of
    // 0xFFFF, which ends the name.
    m_drive.SetPage(0, kDirectory, Directory({{5, kPlantCrc}, {0, 0}, {5, kDriveCrc}}));
    EXPECT_EQ(ReadName(), "plant.drive");
}

TEST_F(ProfinetNameTest, FailedTransfersAreReportedExceptInTheFallback)
{
    Start(2, 0x0400);
    StoreLabels({"plant", "drive"});

    // The result stays at its default of 33, which is the value the calls below must hand on
    // unchanged.
    m_connection.failure.address = kDirectory;
    EXPECT_EQ(ReadName(33), "");
    m_connection.failure.address = kLabelAddress[1];
    // The directory and the first label were read before the failure, so the text keeps plant
    // although the call reports an error.
    EXPECT_EQ(ReadName(33), "plant");

    // The second label fails its CRC, and the compact block cannot be read:
    // the name keeps what was read, and the read counts as done.
    m_drive.SetPage(0, kDirectory, Directory({{5, kPlantCrc}, {5, 0x1234}}));
    m_connection.failure.address = kCompactBlock;
    EXPECT_EQ(ReadName(0), "plant");

    m_drive.ClearLog();
    m_connection.failure.address = kLabelAddress[1];
    // Label a reaches the drive and b fails in the wrapper, before the drive sees it. The log
    // therefore holds one exchange, and neither c nor the directory follows.
    EXPECT_EQ(ZSP::WriteProfinetName(m_connection, "a.b.c"), 33);
    EXPECT_EQ(Exchanges().size(), 1u) << "the first failure ends the write";
    m_connection.failure.address = kCompactBlock;
    // A name that starts with a dot has an empty first label. The failure set for the compact
    // block comes back, so such a name also leads to a write of that block.
    EXPECT_EQ(ZSP::WriteProfinetName(m_connection, ".b"), 33);
    m_connection.failure.address = kDirectory;
    // The label itself goes through here; the failure of the closing directory write is still
    // reported.
    EXPECT_EQ(ZSP::WriteProfinetName(m_connection, "a"), 33);
}

} // namespace
