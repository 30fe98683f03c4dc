/*
 * Exercises the operations that read and write a drive's tables and memory pages, over a
 * connection to a fake drive. A test usually stores a reply in the drive, runs an operation, and
 * compares the result code, the returned record and the drive's log of exchanges. The log shows
 * that refused calls send nothing, in which order tables are written, and where a failing sequence
 * ends. The tests on releases also depend on what the connection remembers of the control a drive
 * holds, so the order of their steps is part of the check.
 */
#include "src/comm/zsptableops.h"

#include "tests/src/comm/zspdrive_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numeric>

namespace {

using namespace zsptest;

// Counts up from first, one per byte, so that a shifted or swapped byte shows in a comparison. The
// count would wrap after 255, which the longest use here, 200 bytes from 1, does not reach.
Bytes Sequence(size_t count, uint8_t first = 1)
{
    Bytes bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Clear comes first because the tests compare whole records byte by byte, including bytes that no
// setter here touches. The user name gets a suffix so that a mix-up with the default name shows.
ZSP::ParameterRecord MakeParameter(unsigned index, const char* name, float value)
{
    ZSP::ParameterRecord record;
    record.Clear();
    record.SetIndexWord(index, 2, false);
    record.SetAccess(1, 2, 1);
    record.SetDefaultName(name);
    record.SetUserName(wxString(name) + wxT("-user"));
    record.SetUnit(wxT("Hz"));
    record.SetFloat(ZSP::RecordBase::kLimitLo, -10.0f);
    record.SetFloat(ZSP::RecordBase::kLimitHi, 10.0f);
    record.SetFloat(ZSP::RecordBase::kValue2, 2.0f);
    record.SetFloat(ZSP::RecordBase::kValue, value);
    return record;
}

// The operating-panel counterpart. Its limit and value are whole numbers instead of floats, and
// both names are equal, so a test of a name change has to look at both fields.
ZSP::MMIRecord MakeMMI(unsigned index, const char* name, uint32_t value)
{
    ZSP::MMIRecord record;
    record.Clear();
    record.SetIndexWord(index, 0, false);
    record.SetAccess(1, 1, 2);
    record.SetDefaultName(name);
    record.SetUserName(name);
    record.SetDword(ZSP::RecordBase::kLimitHi, 100);
    record.SetDword(ZSP::RecordBase::kValue, value);
    return record;
}

// Serves parameter and operating-panel records alike, since both give access to kSize bytes, 60 in
// all, through Bytes().
template <typename Record>
Bytes RecordBytes(const Record& record)
{
    return ToBytes(record.Bytes(), ZSP::RecordBase::kSize);
}

class TableOpsTest : public DriveTest {
protected:
    void SetUp() override
    {
        // The first argument is the board type. Tests that need another type than 1 start a
        // DriveHarness of their own.
        StartDrive(1, 0x0390);
        Connect(m_connection);
    }

    // A release of each control table: the set point, the remote word and the stimulations.
    void ReleaseAll()
    {
        // Each call must return 0 even when the connection finds the release needless and sends
        // nothing. When all are sent, the log shows w108, w186, w154, w155 and w153.
        const ZSP::IoStimulationValues values{};
        const ZSP::IoStimulationWord word{};
        EXPECT_EQ(ZSP::WriteSetpoint(m_connection, 0.0f), 0);
        EXPECT_EQ(ZSP::WriteRemoteOnOff(m_connection, 0, false), 0);
        EXPECT_EQ(ZSP::WriteIoStimulation(m_connection, 0, values, word), 0);
    }

    // Every test gets a new fixture and so a new connection; what one remembers about held control
    // does not carry over to the next test.
    TestConnection m_connection;
};

// ---- Reads of fixed records and values

struct FixedRead {
    const char* name;
    uint16_t table;
    // Length of the record. The test answers first with 3 bytes more and then with 1 byte less.
    size_t size;
    // Runs the operation and copies its record to out as plain bytes, so that one loop can check
    // different record types. The copy may be made after a failure too, so out is compared only
    // after a result of 0.
    std::function<int(ZSP::Connection&, uint8_t* out)> read;
};

TEST_F(TableOpsTest, FixedReadsCopyTheirRecordAndRefuseAShortReply)
{
    const FixedRead cases[] = {
        {"board identification", 2, 32,
         [](ZSP::Connection& c, uint8_t* out) {
             ZSP::BoardIdentification record;
             const int result = ZSP::ReadBoardIdentification(c, record);
             std::memcpy(out, record, sizeof record);
             return result;
         }},
        {"version record", 89, 40,
         [](ZSP::Connection& c, uint8_t* out) {
             ZSP::VersionRecord record;
             const int result = ZSP::ReadVersionRecord(c, record);
             std::memcpy(out, record, sizeof record);
             return result;
         }},
        {"table 84", 84, 12,
         [](ZSP::Connection& c, uint8_t* out) {
             ZSP::Table84Record record;
             const int result = ZSP::ReadTable84Record(c, record);
             std::memcpy(out, record, sizeof record);
             return result;
         }},
        {"table 188", 188, 4,
         [](ZSP::Connection& c, uint8_t* out) {
             ZSP::FourBytes bytes;
             const int result = ZSP::ReadTable188(c, bytes);
             std::memcpy(out, bytes, sizeof bytes);
             return result;
         }},
        {"state word", 88, 4,
         [](ZSP::Connection& c, uint8_t* out) {
             ZSP::FourBytes bytes;
             const int result = ZSP::ReadTableDword(c, 88, bytes);
             std::memcpy(out, bytes, sizeof bytes);
             return result;
         }},
        {"byte", 130, 1,
         [](ZSP::Connection& c, uint8_t* out) {
             // Starts with all bits set. The reply here is 4 bytes long, 0x40 to 0x43, so a read
             // that changed only the low byte, or took more than one byte, would give 256 or more.
             uint32_t value = 0xFFFFFFFF;
             const int result = ZSP::ReadTableByte(c, 130, value);
             if (result == 0) {
                 EXPECT_LT(value, 256u);
                 out[0] = static_cast<uint8_t>(value);
             }
             return result;
         }},
    };
    for (const FixedRead& c : cases) {
        SCOPED_TRACE(c.name);
        // A longer reply is accepted, and the three surplus bytes must not matter.
        const Bytes contents = Sequence(c.size + 3, 0x40);
        m_drive.SetTable(c.table, contents);
        m_drive.ClearLog();
        uint8_t out[64] = {};
        ASSERT_EQ(c.read(m_connection, out), 0);
        EXPECT_EQ(ToBytes(out, c.size), Bytes(contents.begin(), contents.begin() + static_cast<long>(c.size)));
        EXPECT_EQ(ExchangeNames(), std::vector<std::string>{"r" + std::to_string(c.table)});
        EXPECT_TRUE(Exchanges()[0].payload.empty());

        // One byte too few is refused with 4200. For the single byte of table 130 that is an empty
        // reply.
        m_drive.SetTable(c.table, Sequence(c.size - 1));
        EXPECT_EQ(c.read(m_connection, out), 4200);
    }
}

TEST_F(TableOpsTest, AFloatIsWidenedToADouble)
{
    // -12.25 has an exact binary form, so the widened value can be compared for equality.
    m_drive.SetTable(108, LE32(ZSP::FloatToBits(-12.25f)));
    double value = 0;
    ASSERT_EQ(ZSP::ReadTableFloat(m_connection, 108, value), 0);
    EXPECT_EQ(value, -12.25);
}

struct VersionedCase {
    uint16_t table;
    size_t replyLength;
    int result;
    int version;
    size_t copied; // bytes taken from the reply; the rest of the record must be 0
};

TEST_F(TableOpsTest, VersionedRecordsTellTheirVersionAndZeroWhatTheFirstLacks)
{
    // The length of the reply tells the version. For table 66, 16 bytes are version 1, while 24
    // and 40 bytes are version 2 with 24 bytes taken from either. A length between the two
    // versions, such as 20, is refused with 4200 and version 0.
    const VersionedCase cases[] = {
        {66, 16, 0, 1, 16},   {66, 24, 0, 2, 24},   {66, 40, 0, 2, 24},   {66, 20, 4200, 0, 0},
        {66, 15, 4200, 0, 0}, {85, 24, 0, 1, 24},   {85, 28, 0, 2, 28},   {85, 26, 4200, 0, 0},
        {115, 12, 0, 1, 12},  {115, 16, 0, 2, 16},  {115, 0, 4200, 0, 0}, {115, 13, 4200, 0, 0},
    };
    for (const VersionedCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "table " << c.table << ", " << c.replyLength << " bytes");
        const Bytes reply = Sequence(c.replyLength, 0x61);
        m_drive.SetTable(c.table, reply);
        // Leaves room behind the longest part copied, 28 bytes, so that the guard byte after the
        // record lies inside the buffer.
        uint8_t record[32];
        std::memset(record, 0xEE, sizeof record);
        int version = -1;
        size_t size = 0;
        int result = 0;
        if (c.table == 66) {
            // The raw buffer is passed as the record type, so that the byte behind the record can
            // be inspected afterwards.
            result = ZSP::ReadTable66Record(m_connection, reinterpret_cast<ZSP::Table66Record&>(record), version);
            size = ZSP::kTable66RecordSize;
        } else if (c.table == 85) {
            result = ZSP::ReadTable85Record(m_connection, reinterpret_cast<ZSP::Table85Record&>(record), version);
            size = ZSP::kTable85RecordSize;
        } else {
            result = ZSP::ReadTable115Record(m_connection, reinterpret_cast<ZSP::Table115Record&>(record), version);
            size = ZSP::kTable115RecordSize;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(version, c.version);
        if (c.result != 0)
            continue;
        // A version 1 reply fills only the front of the record. For table 85 it brings 24 of 28
        // bytes, and the last 4 must be 0 instead of the 0xEE put there before the call.
        Bytes expected(reply.begin(), reply.begin() + static_cast<long>(c.copied));
        expected.resize(size, 0);
        EXPECT_EQ(ToBytes(record, size), expected);
        EXPECT_EQ(record[size], 0xEE) << "written past the record";
    }
}

TEST(StatusFlagLayout, NewFromFirmware370OrOnOtherBoards)
{
    struct Case {
        int32_t firmware;
        uint8_t boardType;
        bool newLayout;
    };
    // 3.70 is 0x30046: 3 in the upper half and 70 in the lower. Board types 1 and 0xFF change
    // layout exactly there, while types 2 and 3 have the new layout even at 0x30000. The firmware
    // number is signed, and -1 has to count as lower than the limit, not as a huge value above it.
    const Case cases[] = {
        {0x30045, 1, false}, {0x30045, 0xFF, false}, {0x30046, 1, true}, {0x30046, 0xFF, true},
        {0x30000, 2, true},  {0x30000, 3, true},     {-1, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZSP::HasNewStatusFlagLayout(c.firmware, c.boardType), c.newLayout)
            << std::hex << c.firmware << " on " << int(c.boardType);
}

TEST_F(TableOpsTest, StatusFlagsComeFromTheTableOfTheirLayout)
{
    // Table 187 serves the new layout with one little-endian word, so 01 80 00 40 reads as
    // 0x40008001. Table 114 serves the old one with a byte per flag, where a byte other than 0
    // sets the bit of its position: the single byte 7 gives 0x1.
    m_drive.SetTable(187, {0x01, 0x80, 0x00, 0x40});
    m_drive.SetTable(114, {0x00, 0x05, 0x00, 0x01, 0x09});
    uint32_t flags = 0xFFFFFFFF;
    ASSERT_EQ(ZSP::ReadStatusFlags(m_connection, flags, true), 0);
    EXPECT_EQ(flags, 0x40008001u);
    ASSERT_EQ(ZSP::ReadStatusFlags(m_connection, flags, false), 0);
    EXPECT_EQ(flags, 0xAu); // bytes 1 and 3 are set; byte 4 is no flag
    m_drive.SetTable(114, {0x07});
    ASSERT_EQ(ZSP::ReadStatusFlags(m_connection, flags, false), 0);
    EXPECT_EQ(flags, 0x1u); // only what the drive sent counts
    EXPECT_EQ(ExchangeNames(), (std::vector<std::string>{"r187", "r114", "r114"}));

    // Two bytes are too few for the word of the new layout. The flags are zeroed along with the
    // error, so the 0x1 of the read before does not survive as if it were current.
    m_drive.SetTable(187, {1, 2});
    EXPECT_EQ(ZSP::ReadStatusFlags(m_connection, flags, true), 4200);
    EXPECT_EQ(flags, 0u);
}

TEST_F(TableOpsTest, TheParameterRecordIsAskedForByIndex)
{
    const ZSP::ParameterRecord stored = MakeParameter(300, "Ramp", 3.5f);
    m_drive.SetTable(9, RecordBytes(stored));
    ZSP::ParameterRecord record;
    ASSERT_EQ(ZSP::ReadParameterRecord(m_connection, 300, record), 0);
    EXPECT_EQ(RecordBytes(record), RecordBytes(stored));
    ASSERT_EQ(Exchanges().size(), 1u);
    EXPECT_EQ(Exchanges()[0].Name(), "r9");
    // Index 300 is 0x012C and goes out low byte first, as 2C 01, ahead of the third request byte.
    EXPECT_EQ(Exchanges()[0].payload, (Bytes{0x2C, 0x01, 5}));

    // One byte short of a record. Without the clearing, the caller would still hold the Ramp
    // record from the read above.
    m_drive.SetTable(9, Bytes(59, 0x33));
    EXPECT_EQ(ZSP::ReadParameterRecord(m_connection, 300, record), 4200);
    EXPECT_EQ(RecordBytes(record), Bytes(60, 0)) << "a failed read leaves a cleared record";
}

// ---- Status record (table 116)

TEST(StatusRecord, OlderBoardsGetFixedTrailingValuesAndOthersTheDrives)
{
    struct Case {
        uint8_t boardType;
        bool trailingFromDrive;
    };
    for (const Case c : {Case{1, false}, Case{0xFF, false}, Case{2, true}, Case{3, true}}) {
        SCOPED_TRACE(int(c.boardType));
        // The board type is set when the drive starts, so each case needs its own drive and a
        // connection opened to it.
        DriveHarness drive;
        drive.StartDrive(c.boardType, 0x0400);
        TestConnection connection;
        drive.Connect(connection);

        const Bytes reply = Sequence(64, 1);
        drive.m_drive.SetTable(116, reply);
        uint8_t record[64];
        ASSERT_EQ(ZSP::ReadStatusRecord(connection, 7, record), 0);
        ASSERT_EQ(drive.Exchanges().size(), 1u);
        EXPECT_EQ(drive.Exchanges()[0].payload, Bytes{7});
        EXPECT_EQ(ToBytes(record, 48), Bytes(reply.begin(), reply.begin() + 48));
        // The drive sends 64 bytes in every case. For board types 1 and 0xFF only the first 48 are
        // taken over, and the last 16 are filled in by the operation.
        if (c.trailingFromDrive) {
            EXPECT_EQ(ToBytes(record + 48, 16), Bytes(reply.begin() + 48, reply.end()));
        } else {
            Bytes trailing(16, 0);
            // Byte 60 of the record is 1 and the other trailing bytes are 0, whatever the drive
            // sent there.
            trailing[12] = 1;
            EXPECT_EQ(ToBytes(record + 48, 16), trailing);
        }

        // Makes the connection fail the transfer of table 116 with 33. The record must then be
        // zero throughout, without even the fixed 1 in byte 60.
        connection.failure.table = 116;
        EXPECT_EQ(ZSP::ReadStatusRecord(connection, 7, record), 33);
        EXPECT_EQ(ToBytes(record, 64), Bytes(64, 0));
    }
}

// ---- Operating-panel records

TEST_F(TableOpsTest, CheckedMMIReadsRefuseReservedIndexesAndInvalidRecords)
{
    struct Case {
        const char* name;
        unsigned index;
        Bytes stored;
        int result;
        // Whether the request goes out to the drive at all, or the index alone is reason enough to
        // refuse.
        bool transfer;
    };
    ZSP::MMIRecord invalid;
    invalid.Clear();
    // The index is checked in the request and again in the reply. Asking for 31 gives 4204 with
    // nothing sent, and asking for 5 gives the same 4204 once the drive has answered with a record
    // for 31. Likewise 4203 stands for an index of 1024 before the transfer and for a cleared
    // record after it.
    const Case cases[] = {
        {"index 31", 31, RecordBytes(MakeMMI(31, "x", 1)), 4204, false},
        {"index 32", 32, RecordBytes(MakeMMI(32, "x", 1)), 4204, false},
        {"index 1024", 1024, RecordBytes(MakeMMI(5, "x", 1)), 4203, false},
        {"valid", 5, RecordBytes(MakeMMI(5, "Speed", 7)), 0, true},
        {"no entry", 5, RecordBytes(invalid), 4203, true},
        {"answered for 31", 5, RecordBytes(MakeMMI(31, "x", 1)), 4204, true},
        {"short", 5, Bytes(40, 1), 4200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_drive.SetTable(90, c.stored);
        m_drive.ClearLog();
        ZSP::MMIRecord record;
        EXPECT_EQ(ZSP::ReadMMIRecordChecked(m_connection, c.index, record), c.result);
        EXPECT_EQ(Exchanges().size(), c.transfer ? 1u : 0u);
        if (c.transfer) {
            EXPECT_EQ(Exchanges()[0].payload, (Bytes{static_cast<uint8_t>(c.index), 0, 5}));
        } else {
            // A refusal before the transfer must not leave a record that passes for a real one.
            EXPECT_FALSE(record.IsValid());
        }
        if (c.result == 0) {
            EXPECT_EQ(RecordBytes(record), c.stored);
        }
    }
}

// ---- Parameter record writes

TEST_F(TableOpsTest, ParameterWritesMergeIntoTheDrivesRecordByMode)
{
    struct Case {
        const char* name;
        unsigned index;
        int mode;
        bool reads;
        bool accessFromCaller;
        bool namesAndLimitsFromCaller;
    };
    // Modes 0 and 1 read the drive's record and replace parts of it, while mode 2 sends the
    // caller's record without a read. Index 0x46 behaves like 0x45 in mode 0, but in mode 1 it
    // also takes names and limits from the caller.
    const Case cases[] = {
        {"values only", 0x45, 0, true, false, false},
        {"values and access", 0x45, 1, true, true, false},
        {"user-definable, mode 0", 0x46, 0, true, false, false},
        {"user-definable, mode 1", 0x46, 1, true, true, true},
        {"as given", 0x45, 2, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drive and caller differ in their names, access, lower limit and both values, so the
        // comparison tells which side each part came from.
        ZSP::ParameterRecord drive = MakeParameter(c.index, "DriveName", 5.0f);
        drive.SetAccess(3, 4, 2);
        drive.SetFloat(ZSP::RecordBase::kLimitLo, -99.0f);
        drive.SetFloat(ZSP::RecordBase::kValue2, 77.0f);
        m_drive.SetTable(9, RecordBytes(drive));
        m_drive.ClearLog();

        ZSP::ParameterRecord given = MakeParameter(c.index, "Mine", 42.0f);
        given.SetAccess(5, 6, 0);
        given.SetFloat(ZSP::RecordBase::kLimitLo, -1.0f);
        given.SetFloat(ZSP::RecordBase::kValue2, 43.0f);

        ZSP::ParameterRecord expected = drive;
        // The two values lie side by side, so 8 bytes from kValue2 carry both. In each mode the
        // drive's 77 and 5 become the caller's 43 and 42.
        std::memcpy(expected.Bytes() + ZSP::RecordBase::kValue2, given.Bytes() + ZSP::RecordBase::kValue2, 8);
        // In a merge the first two access parts become 5 and 6, while the third stays the drive's
        // 2 and does not take the caller's 0.
        if (c.accessFromCaller)
            expected.SetAccess(5, 6, c.reads ? 2 : 0);
        if (c.namesAndLimitsFromCaller) {
            // Bytes 4 to 35 are the two name fields of 16 bytes each, and bytes 44 to 51 the two
            // limits as floats.
            std::memcpy(expected.Bytes() + 4, given.Bytes() + 4, 32);
            std::memcpy(expected.Bytes() + 44, given.Bytes() + 44, 8);
        }
        // Without a read there is nothing to merge into, so this replaces all that was built up
        // above, and the third access part is the caller's 0.
        if (!c.reads)
            expected = given;

        ZSP::ParameterRecord written;
        ASSERT_EQ(ZSP::WriteParameterRecord(m_connection, given, 0x21, c.mode, written), 0);
        EXPECT_EQ(RecordBytes(written), RecordBytes(expected));
        Bytes sent = RecordBytes(expected);
        // The byte passed to the call follows the record on the wire, so 61 bytes are sent. The
        // record handed back does not contain it.
        sent.push_back(0x21);
        EXPECT_EQ(m_drive.Table(9), sent);
        const std::vector<std::string> wire = c.reads ? std::vector<std::string>{"r9", "w9"}
                                                      : std::vector<std::string>{"w9"};
        EXPECT_EQ(ExchangeNames(), wire);
        if (c.reads) {
            EXPECT_EQ(Exchanges()[0].payload, (Bytes{static_cast<uint8_t>(c.index), 0, 5}));
        }
    }
}

TEST_F(TableOpsTest, AParameterWriteStopsWhenTheDriveAnswersForAnotherIndex)
{
    // Asked for 13, the drive answers with the record of 12. Writing a merge of the two would
    // change the wrong parameter, so the call ends with 4206 after its read.
    m_drive.SetTable(9, RecordBytes(MakeParameter(12, "Other", 1.0f)));
    ZSP::ParameterRecord written;
    EXPECT_EQ(ZSP::WriteParameterRecord(m_connection, MakeParameter(13, "Mine", 2.0f), 0, 0, written), 4206);
    EXPECT_EQ(ExchangeNames(), std::vector<std::string>{"r9"});

    m_connection.failure.table = 9;
    EXPECT_EQ(ZSP::WriteParameterRecord(m_connection, MakeParameter(13, "Mine", 2.0f), 0, 1, written), 33);
    // The log was not cleared, so this one r9 is still that of the first call: a failure set on
    // the connection ends the transfer before the drive logs it.
    EXPECT_EQ(ExchangeNames(), std::vector<std::string>{"r9"});
}

TEST_F(TableOpsTest, ParameterNamesReplaceOnlyTheDefaultName)
{
    const ZSP::ParameterRecord drive = MakeParameter(20, "Old", 9.0f);
    m_drive.SetTable(9, RecordBytes(drive));
    ZSP::ParameterRecord written;
    // A name field has 16 bytes. A name of 17 letters is refused instead of cut, and a null name
    // gets the same 4200, both before the drive is asked.
    EXPECT_EQ(ZSP::WriteParameterName(m_connection, 20, "SeventeenLetters!", written), 4200);
    EXPECT_EQ(ZSP::WriteParameterName(m_connection, 20, nullptr, written), 4200);
    EXPECT_TRUE(Exchanges().empty());

    // Exactly 16 letters are allowed. They fill the field and leave no room for a terminating
    // zero.
    ASSERT_EQ(ZSP::WriteParameterName(m_connection, 20, "SixteenLetters!!", written), 0);
    ZSP::ParameterRecord expected = drive;
    std::memcpy(expected.Bytes() + 4, "SixteenLetters!!", 16);
    Bytes sent = RecordBytes(expected);
    // A name write puts 5 behind the record, in the place where WriteParameterRecord sends the
    // byte given by its caller.
    sent.push_back(5);
    EXPECT_EQ(m_drive.Table(9), sent);
    EXPECT_EQ(RecordBytes(written), RecordBytes(expected));

    // Restores the drive's record, because the write above left one with a different name and an
    // extra byte at its end.
    m_drive.SetTable(9, RecordBytes(drive));
    ASSERT_EQ(ZSP::WriteParameterName(m_connection, 20, "Abc", written), 0);
    wxString name;
    written.GetDefaultName(name);
    EXPECT_EQ(name, wxT("Abc")); // the rest of the field is zero-padded

    m_drive.ClearLog();
    // The drive still holds the record of index 20, so the read for 21 brings a mismatch and no
    // write follows.
    EXPECT_EQ(ZSP::WriteParameterName(m_connection, 21, "Abc", written), 4206);
    EXPECT_EQ(ExchangeNames(), std::vector<std::string>{"r9"});
}

// ---- Operating-panel record writes

TEST_F(TableOpsTest, MMIWritesTakeOnlyTheReadAccessInMode1)
{
    ZSP::MMIRecord drive = MakeMMI(40, "Drive", 11);
    drive.SetAccess(4, 5, 3);
    m_drive.SetTable(90, RecordBytes(drive));
    ZSP::MMIRecord given = MakeMMI(40, "Mine", 99);
    given.SetAccess(2, 1, 0);

    ZSP::MMIRecord written;
    ASSERT_EQ(ZSP::WriteMMIRecord(m_connection, given, 1, written), 0);
    ZSP::MMIRecord expected = drive;
    // Of the caller's access 2, 1, 0 only the 2 is taken. The drive keeps its 5 and 3, the name
    // Drive and the value 11.
    expected.SetAccess(2, 5, 3);
    EXPECT_EQ(RecordBytes(written), RecordBytes(expected));
    EXPECT_EQ(m_drive.Table(90), RecordBytes(expected));
    EXPECT_EQ(ExchangeNames(), (std::vector<std::string>{"r90", "w90"}));

    m_drive.ClearLog();
    // Mode 2 sends the caller's record without reading first. Unlike a parameter write, neither
    // mode adds a byte behind the record.
    ASSERT_EQ(ZSP::WriteMMIRecord(m_connection, given, 2, written), 0);
    EXPECT_EQ(m_drive.Table(90), RecordBytes(given));
    EXPECT_EQ(ExchangeNames(), std::vector<std::string>{"w90"});
}

TEST_F(TableOpsTest, MMIWritesRefuseUnknownModesReservedIndexesAndOtherRecords)
{
    struct Case {
        const char* name;
        ZSP::MMIRecord given;
        int mode;
        ZSP::MMIRecord drive;
        int result;
        std::vector<std::string> wire;
    };
    ZSP::MMIRecord noEntry;
    noEntry.Clear();
    // Modes other than 1 and 2 give 49. In mode 2 the caller's own record is checked, since no
    // read could show a bad index. In mode 1 the reserved index 32 stops the operation before its
    // read, whereas an answer for 41 instead of 40 is noticed only after r90.
    const Case cases[] = {
        {"mode 0", MakeMMI(40, "a", 1), 0, MakeMMI(40, "d", 2), 49, {}},
        {"mode 3", MakeMMI(40, "a", 1), 3, MakeMMI(40, "d", 2), 49, {}},
        {"index 31 as given", MakeMMI(31, "a", 1), 2, MakeMMI(31, "d", 2), 4204, {}},
        {"no entry as given", noEntry, 2, MakeMMI(40, "d", 2), 4203, {}},
        {"other index", MakeMMI(40, "a", 1), 1, MakeMMI(41, "d", 2), 4206, {"r90"}},
        {"reserved read", MakeMMI(32, "a", 1), 1, MakeMMI(32, "d", 2), 4204, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_drive.SetTable(90, RecordBytes(c.drive));
        m_drive.ClearLog();
        ZSP::MMIRecord written;
        EXPECT_EQ(ZSP::WriteMMIRecord(m_connection, c.given, c.mode, written), c.result);
        EXPECT_EQ(ExchangeNames(), c.wire);
        EXPECT_EQ(m_drive.Table(90), RecordBytes(c.drive)) << "nothing written";
    }
}

TEST_F(TableOpsTest, MMINamesAlsoReplaceTheUserNameForIndex35)
{
    for (unsigned index : {35u, 36u}) {
        SCOPED_TRACE(index);
        const ZSP::MMIRecord drive = MakeMMI(index, "Old", 4);
        m_drive.SetTable(90, RecordBytes(drive));
        ZSP::MMIRecord written;
        ASSERT_EQ(ZSP::WriteMMIName(m_connection, index, "Fresh", written), 0);
        ZSP::MMIRecord expected = drive;
        expected.SetDefaultName(wxT("Fresh"));
        // MakeMMI gave both fields the name Old. For index 36 the user name must still be Old
        // after the write.
        if (index == 35)
            expected.SetUserName(wxT("Fresh"));
        EXPECT_EQ(m_drive.Table(90), RecordBytes(expected));
        EXPECT_EQ(RecordBytes(written), RecordBytes(expected));
    }
    m_drive.ClearLog();
    ZSP::MMIRecord written;
    // A name that is too long and a reserved index are both found before the drive is asked, so
    // the log stays empty.
    EXPECT_EQ(ZSP::WriteMMIName(m_connection, 36, "SeventeenLetters!", written), 4200);
    EXPECT_EQ(ZSP::WriteMMIName(m_connection, 31, "Fine", written), 4204);
    EXPECT_TRUE(Exchanges().empty());
    // The loop left the record of index 36 in the drive, so the read for 37 brings the wrong one.
    EXPECT_EQ(ZSP::WriteMMIName(m_connection, 37, "Fine", written), 4206);
}

TEST_F(TableOpsTest, OnASimulatorPortRecordsAreWrittenAsGiven)
{
    m_connection.Close();
    TestConnection simulated;
    Connect(simulated, wxT("simulator.zsp:"));
    // Both stored records have other indexes than the ones written below. If the writes read
    // first, as they do on the fixture's usual connection, they would end with 4206.
    m_drive.SetTable(9, RecordBytes(MakeParameter(12, "Other", 1.0f)));
    m_drive.SetTable(90, RecordBytes(MakeMMI(41, "Other", 1)));

    const ZSP::ParameterRecord parameter = MakeParameter(13, "Mine", 2.0f);
    ZSP::ParameterRecord writtenParameter;
    ASSERT_EQ(ZSP::WriteParameterRecord(simulated, parameter, 7, 0, writtenParameter), 0);
    const ZSP::MMIRecord mmi = MakeMMI(40, "Mine", 3);
    ZSP::MMIRecord writtenMMI;
    // Mode 0 gives 49 on the usual connection. Here the mode makes no difference and the record
    // goes out unchanged.
    ASSERT_EQ(ZSP::WriteMMIRecord(simulated, mmi, 0, writtenMMI), 0);

    EXPECT_EQ(ExchangeNames(), (std::vector<std::string>{"w9", "w90"}));
    EXPECT_EQ(RecordBytes(writtenParameter), RecordBytes(parameter));
    EXPECT_EQ(m_drive.Table(90), RecordBytes(mmi));
}

// ---- Lookup table

struct LookupImage {
    ZSP::LookupTableHeader header;
    ZSP::LookupTableData data;

    LookupImage()
    {
        for (size_t i = 0; i < sizeof header; ++i)
            header[i] = static_cast<uint8_t>(0xA0 + i);
        for (size_t i = 0; i < sizeof data; ++i)
            data[i] = static_cast<uint8_t>(i * 7 + i / 256);
    }
    Bytes Image() const
    {
        // The data follows the header without a gap: 32 and 2312 bytes make the 2344 that the
        // tests compare.
        Bytes image = ToBytes(header, sizeof header);
        image.insert(image.end(), data, data + sizeof data);
        return image;
    }
};

TEST_F(TableOpsTest, TheLookupTableGoesOutAsOneImageIn64BytePages)
{
    const LookupImage image;
    ASSERT_EQ(ZSP::WriteLookupTable(m_connection, image.header, image.data), 0);
    EXPECT_EQ(m_drive.Page(0, 0x100B000, 2344), image.Image());

    const std::vector<Exchange> exchanges = Exchanges();
    // 36 pages of 64 bytes cover 2304 of the 2344 bytes, and the last page carries the other 40.
    // Pages ignore the border between header and data, so the first one holds the 32 header bytes
    // and 32 bytes of data.
    ASSERT_EQ(exchanges.size(), 37u);
    for (size_t k = 0; k < exchanges.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(exchanges[k].op, 'W');
        EXPECT_EQ(exchanges[k].where, 0x100B000 + 64 * k);
        EXPECT_EQ(exchanges[k].kind, 0);
        EXPECT_EQ(exchanges[k].count, k < 36 ? 64u : 40u);
    }
}

TEST_F(TableOpsTest, ALookupTableWriteEndsAtItsFirstFailingPage)
{
    const LookupImage image;
    // Counted from 0, page 10 fails. Pages 0 to 9 are already in the drive by then, so a failed
    // write leaves only the front of the new image there.
    m_connection.failure.address = 0x100B000 + 64 * 10;
    EXPECT_EQ(ZSP::WriteLookupTable(m_connection, image.header, image.data), 33);
    const std::vector<Exchange> exchanges = Exchanges();
    ASSERT_EQ(exchanges.size(), 10u) << "no page after the failing one";
    EXPECT_EQ(exchanges.back().where, 0x100B000u + 64 * 9);

    m_connection.failure.address = 0x100B900; // the short last page
    m_drive.ClearLog();
    EXPECT_EQ(ZSP::WriteLookupTable(m_connection, image.header, image.data), 33);
    // All the full pages went out, and the missing 40 bytes at the end are enough to make the
    // whole write fail.
    EXPECT_EQ(Exchanges().size(), 36u);
}

TEST_F(TableOpsTest, TheLookupTableIsReadBackByPart)
{
    const LookupImage image;
    m_drive.SetPage(0, 0x100B000, image.Image());

    ZSP::LookupTableHeader header = {};
    ASSERT_EQ(ZSP::ReadLookupTableHeader(m_connection, header), 0);
    EXPECT_EQ(ToBytes(header, sizeof header), ToBytes(image.header, sizeof image.header));
    ASSERT_EQ(Exchanges().size(), 1u);
    EXPECT_EQ(Exchanges()[0].where, 0x100B000u);
    EXPECT_EQ(Exchanges()[0].count, 32u);

    struct Case {
        int code;
        uint32_t firstAddress;
        size_t pages;
        size_t pageSize;
        size_t dataOffset; // where the bytes of the first page land
    };
    // Codes 81 and 82 read 4 bytes each, codes 0, 9 and 78 a page of 32, and the others a block of
    // 1024 bytes in 16 pages. The data offset is the address less 0x100B020, so 0x100B128 lands at
    // 0x108. Code 78 departs from this: it reads 0xE0 bytes further on than code 9, but its page
    // lands at the same offset 8.
    const Case cases[] = {
        {81, 0x100B020, 1, 4, 0},    {82, 0x100B024, 1, 4, 4},     {0, 0x100B028, 1, 32, 8},
        {9, 0x100B028, 1, 32, 8},    {78, 0x100B108, 1, 32, 8},    {100, 0x100B128, 16, 64, 0x108},
        {356, 0x100B128, 16, 64, 0x108}, {400, 0x100B528, 16, 64, 0x508}, {656, 0x100B528, 16, 64, 0x508},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        m_drive.ClearLog();
        ZSP::LookupTableData data = {};
        ASSERT_EQ(ZSP::ReadLookupTablePart(m_connection, c.code, data), 0);
        const std::vector<Exchange> exchanges = Exchanges();
        ASSERT_EQ(exchanges.size(), c.pages);
        for (size_t k = 0; k < c.pages; ++k) {
            EXPECT_EQ(exchanges[k].op, 'R');
            EXPECT_EQ(exchanges[k].where, c.firstAddress + k * c.pageSize);
            EXPECT_EQ(exchanges[k].count, c.pageSize);
        }
        const size_t total = c.pages * c.pageSize;
        const Bytes drive = m_drive.Page(0, c.firstAddress, total);
        EXPECT_EQ(ToBytes(data + c.dataOffset, total), drive);
        Bytes untouched = ToBytes(data, sizeof data);
        // Blanks the part that was read in a copy of the data. Whatever is then not 0 was written
        // outside the part.
        std::fill(untouched.begin() + static_cast<long>(c.dataOffset),
                  untouched.begin() + static_cast<long>(c.dataOffset + total), 0);
        EXPECT_EQ(untouched, Bytes(sizeof data, 0)) << "bytes outside the part were written";
    }

    // These lie just outside the valid codes, such as 79, 99, 357 and 399, or in the gaps between
    // them. They give 1, and the drive is not asked.
    for (int code : {79, 90, 99, 357, 399, 657, -1, 83}) {
        SCOPED_TRACE(code);
        m_drive.ClearLog();
        ZSP::LookupTableData data = {};
        EXPECT_EQ(ZSP::ReadLookupTablePart(m_connection, code, data), 1);
        EXPECT_TRUE(Exchanges().empty());
    }
}

TEST_F(TableOpsTest, AFailingMiddlePageOfALookupBlockIsReportedAndSkipped)
{
    const LookupImage image;
    m_drive.SetPage(0, 0x100B000, image.Image());
    // Page 5 of the 16 fails. A block read goes on after a failure, where a lookup table write
    // stops, but it still returns the error.
    m_connection.failure.address = 0x100B128 + 64 * 5;
    ZSP::LookupTableData data;
    std::memset(data, 0xEE, sizeof data);
    EXPECT_EQ(ZSP::ReadLookupTablePart(m_connection, 100, data), 33);
    EXPECT_EQ(Exchanges().size(), 15u) << "the other pages are still read";
    // The block begins at data offset 0x108, and page 5 starts 320 bytes later. Its 64 bytes keep
    // what the buffer held before the call, so after an error the data is a mix of new and old.
    const size_t failed = 0x108 + 64 * 5;
    EXPECT_EQ(ToBytes(data + failed, 64), Bytes(64, 0xEE));
    EXPECT_EQ(ToBytes(data + 0x108, 64 * 5), ToBytes(image.data + 0x108, 64 * 5));
    // The 10 pages after the failed one land at their own offsets and do not close the gap.
    EXPECT_EQ(ToBytes(data + failed + 64, 64 * 10), ToBytes(image.data + failed + 64, 64 * 10));
}

// ---- Information words and scope transfers

TEST_F(TableOpsTest, InformationWordsComeFromTwoPages)
{
    // Bytes 0 to 127 make 64 little-endian words. Word 31 is bytes 62 and 63, 3E 3F, at the end of
    // the first page, and word 32 is 40 41 at the start of the second, so the checks cover both
    // sides of the border.
    m_drive.SetPage(0, 0x1007300, Sequence(128, 0));
    ZSP::InfoWords words;
    ASSERT_EQ(ZSP::ReadInfoWords(m_connection, words), 0);
    EXPECT_EQ(words[0], 0x0100);
    EXPECT_EQ(words[31], 0x3F3E);
    EXPECT_EQ(words[32], 0x4140);
    EXPECT_EQ(words[63], 0x7F7E);
    const std::vector<Exchange> exchanges = Exchanges();
    ASSERT_EQ(exchanges.size(), 2u);
    EXPECT_EQ(exchanges[0].where, 0x1007300u);
    EXPECT_EQ(exchanges[1].where, 0x1007340u);
    EXPECT_EQ(exchanges[1].count, 64u);

    // Only the second page fails here, and the call must report that although the first page was
    // read.
    m_connection.failure.address = 0x1007340;
    EXPECT_EQ(ZSP::ReadInfoWords(m_connection, words), 33);
}

TEST_F(TableOpsTest, ScopeTransfersUseTheTablesOfTheBoard)
{
    m_drive.SetTable(1, Sequence(200));
    m_drive.SetTable(197, Sequence(30, 9));
    ZSP::TransferBuffer buffer;
    // A leftover length that must have no effect: the samples are requested without a payload, and
    // the length becomes the 200 of the reply.
    buffer.SetLength(5);
    ASSERT_EQ(ZSP::ReadScopeSamples(m_connection, buffer), 0);
    EXPECT_EQ(ToBytes(buffer.Data(), buffer.GetLength()), Sequence(200));
    ASSERT_EQ(ZSP::ReadScopeSettingsTable(m_connection, buffer), 0);
    EXPECT_EQ(buffer.GetLength(), 30);
    // Sends the buffer just as the read left it, 30 bytes by its length.
    ASSERT_EQ(ZSP::WriteScopeSettingsTable(m_connection, buffer), 0);
    EXPECT_EQ(m_drive.Table(197), Sequence(30, 9));

    m_drive.SetPage(0x40, 0x2000, Sequence(16, 0x30));
    buffer.Clear();
    // For a page read the length is an input and tells how many bytes to fetch.
    buffer.SetLength(16);
    ASSERT_EQ(ZSP::ReadScopeInfoPage(m_connection, 0x2000, buffer), 0);
    EXPECT_EQ(ToBytes(buffer.Data(), 16), Sequence(16, 0x30));

    const std::vector<Exchange> exchanges = Exchanges();
    ASSERT_EQ(exchanges.size(), 4u);
    EXPECT_EQ(exchanges[0].Name(), "r1");
    EXPECT_TRUE(exchanges[0].payload.empty()) << "the samples are asked for without request bytes";
    EXPECT_EQ(exchanges[1].Name(), "r197");
    EXPECT_EQ(exchanges[2].Name(), "w197");
    EXPECT_EQ(exchanges[3].kind, 0x40);
    EXPECT_EQ(exchanges[3].count, 16u);
}

TEST(ScopeSettingsTable, BoardType2KeepsItsSettingsInTable80)
{
    DriveHarness drive;
    drive.StartDrive(2, 0x0400);
    drive.m_drive.SetTable(80, {1, 2, 3});
    TestConnection connection;
    drive.Connect(connection);
    ZSP::TransferBuffer buffer;
    // Board type 2 uses table 80 where the fixture's type 1 uses 197. Read and write have to pick
    // the same table, or settings would be written where they are not read.
    ASSERT_EQ(ZSP::ReadScopeSettingsTable(connection, buffer), 0);
    ASSERT_EQ(ZSP::WriteScopeSettingsTable(connection, buffer), 0);
    EXPECT_EQ(drive.ExchangeNames(), (std::vector<std::string>{"r80", "w80"}));
}

TEST_F(TableOpsTest, TheScopeSelectionIsAlwaysEightBytes)
{
    struct Case {
        Bytes selection;
        Bytes sent;
    };
    // Short selections are filled up with zeros and long ones cut: 3 bytes go out as 4, 5, 6 and
    // five zeros, and 11 bytes as their first 8.
    const Case cases[] = {
        {{}, Bytes(8, 0)},
        {{4, 5, 6}, {4, 5, 6, 0, 0, 0, 0, 0}},
        {Sequence(8), Sequence(8)},
        {Sequence(11), Sequence(8)},
    };
    for (const Case& c : cases) {
        ZSP::TransferBuffer buffer;
        // Leaves old contents behind the selection. If the operation sent the buffer as it stands,
        // 0xEE would go out in place of the zeros.
        buffer.Fill(0xEE);
        buffer.SetData(c.selection.data(), c.selection.size());
        buffer.SetLength(static_cast<uint8_t>(c.selection.size()));
        ASSERT_EQ(ZSP::WriteScopeSelection(m_connection, buffer), 0);
        EXPECT_EQ(m_drive.Table(1), c.sent);
    }
}

// ---- Single writes and actions

TEST_F(TableOpsTest, ActionsWriteTheirTables)
{
    struct Case {
        const char* name;
        std::function<int(ZSP::Connection&)> run;
        std::string exchange;
        Bytes payload;
    };
    // The remote word is 1119 for on and 1118 for off. A release sends 0 whatever the on argument
    // says, as the case with 1 and false shows.
    const Case cases[] = {
        {"setpoint", [](ZSP::Connection& c) { return ZSP::WriteSetpoint(c, 37.5f); }, "w108",
         LE32(ZSP::FloatToBits(37.5f))},
        {"remote on", [](ZSP::Connection& c) { return ZSP::WriteRemoteOnOff(c, 1, true); }, "w186", LE32(1119)},
        {"remote off", [](ZSP::Connection& c) { return ZSP::WriteRemoteOnOff(c, 0, true); }, "w186", LE32(1118)},
        {"remote released while on", [](ZSP::Connection& c) { return ZSP::WriteRemoteOnOff(c, 1, false); }, "w186",
         LE32(0)},
        {"error acknowledge", [](ZSP::Connection& c) { return ZSP::AcknowledgeErrors(c); }, "w133", {1}},
        {"delete error history", [](ZSP::Connection& c) { return ZSP::DeleteErrorHistory(c); }, "w196", {1}},
        {"self-commissioning", [](ZSP::Connection& c) { return ZSP::StartSelfCommissioning(c); }, "w121", {0xAA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_drive.ClearLog();
        ASSERT_EQ(c.run(m_connection), 0);
        const std::vector<Exchange> exchanges = Exchanges();
        ASSERT_EQ(exchanges.size(), 1u);
        EXPECT_EQ(exchanges[0].Name(), c.exchange);
        EXPECT_EQ(exchanges[0].payload, c.payload);
    }
}

TEST_F(TableOpsTest, IoStimulationWritesValuesWordThenFlagsAndStopsAtAFailure)
{
    ZSP::IoStimulationValues values;
    ZSP::IoStimulationWord word;
    for (size_t i = 0; i < sizeof values; ++i)
        values[i] = static_cast<uint8_t>(i + 1);
    for (size_t i = 0; i < sizeof word; ++i)
        word[i] = static_cast<uint8_t>(0x80 + i);
    // The flags go last, so the values and the word are in the drive before it gets them. They are
    // sent low byte first: 0x01020304 becomes 4, 3, 2, 1.
    ASSERT_EQ(ZSP::WriteIoStimulation(m_connection, 0x01020304, values, word), 0);
    EXPECT_EQ(ExchangeNames(), (std::vector<std::string>{"w154", "w155", "w153"}));
    EXPECT_EQ(m_drive.Table(154), ToBytes(values, sizeof values));
    EXPECT_EQ(m_drive.Table(155), ToBytes(word, sizeof word));
    EXPECT_EQ(m_drive.Table(153), (Bytes{4, 3, 2, 1}));

    // A failure at 154 leaves nothing sent and one at 155 only w154. Either way the flags of table
    // 153 are not written.
    for (uint16_t failing : {154, 155}) {
        m_drive.ClearLog();
        m_connection.failure.table = failing;
        EXPECT_EQ(ZSP::WriteIoStimulation(m_connection, 0, values, word), 33);
        EXPECT_EQ(ExchangeNames().size(), failing == 154 ? 0u : 1u) << failing;
    }
}

// A release to a drive that showed on this link that it holds no control
// would change nothing there, and on a drive whose control the program never
// got it gives back what was never taken: it is not sent. Whatever may give
// the drive control, or a new link, makes releases go out again.
TEST_F(TableOpsTest, ReleasesGoOnlyToADriveThatMayHoldControl)
{
    // Apart from its answer, this reading has an effect the test depends on: the connection
    // remembers it and decides by it whether later releases are sent.
    const auto readHeld = [&] {
        ZSP::HeldControl held;
        EXPECT_EQ(ZSP::ReadHeldControl(m_connection, held), 0);
        return held.HoldsAnything();
    };
    const std::vector<std::string> allReleases{"w108", "w186", "w154", "w155", "w153"};
    // Zero in the set point, the remote word and the stimulation flags means that the drive holds
    // no control.
    for (uint16_t table : {108, 186, 153})
        m_drive.SetTable(table, LE32(0));

    ASSERT_FALSE(readHeld());
    m_drive.ClearLog();
    ReleaseAll();
    EXPECT_TRUE(ExchangeNames().empty()) << "the drive showed nothing held";

    // Even an off command takes control, because it writes 1118 and not 0. What the reading showed
    // no longer holds.
    ASSERT_EQ(ZSP::WriteRemoteOnOff(m_connection, 0, true), 0);
    m_drive.ClearLog();
    ReleaseAll();
    EXPECT_EQ(ExchangeNames(), allReleases) << "control taken since the read";

    // The releases before this set the tables back to 0, so now only the set point is held. Still
    // all five writes must go out, not just the one to table 108.
    m_drive.SetTable(108, LE32(ZSP::FloatToBits(12.5f)));
    ASSERT_TRUE(readHeld());
    m_drive.ClearLog();
    ReleaseAll();
    EXPECT_EQ(ExchangeNames(), allReleases) << "the drive held a set point";

    // Nothing is held again after the releases. On the same link the next ones would therefore be
    // dropped, which makes the lost link the only reason for them to be sent.
    ASSERT_FALSE(readHeld());
    m_drive.SetFault({fakedrive::Fault::NoReply, 0, 1});
    ZSP::Table84Record record;
    EXPECT_NE(ZSP::ReadTable84Record(m_connection, record), 0);
    m_drive.ClearLog();
    ReleaseAll();
    // The link is opened again by the first release, and connecting may log exchanges of its own,
    // so only the last five entries are compared.
    std::vector<std::string> afterNewLink = ExchangeNames();
    EXPECT_EQ(std::vector<std::string>(afterNewLink.end() - 5, afterNewLink.end()), allReleases)
        << "a reading of an earlier link tells nothing of this one";
}

// A drive that took a release of each control table on this link holds
// nothing, as a reading of those tables would show: a release again changes
// nothing there and is not sent. Until each table took one, or once a write
// may have given control again, releases go out.
TEST_F(TableOpsTest, ADriveThatTookAReleaseOfEachControlTableGetsNoneAgain)
{
    const std::vector<std::string> allReleases{"w108", "w186", "w154", "w155", "w153"};
    for (uint16_t table : {108, 153})
        m_drive.SetTable(table, LE32(0));
    // The off word alone already counts as control, so the first round of releases is due.
    m_drive.SetTable(186, LE32(ZSP::kRemoteControlCode));
    ZSP::HeldControl held;
    ASSERT_EQ(ZSP::ReadHeldControl(m_connection, held), 0);
    ASSERT_TRUE(held.HoldsAnything());

    m_drive.ClearLog();
    ReleaseAll();
    EXPECT_EQ(ExchangeNames(), allReleases) << "the drive held the remote word";
    m_drive.ClearLog();
    // No new reading lies between the two rounds. The connection concludes from the accepted
    // writes alone that nothing is held.
    ReleaseAll();
    EXPECT_TRUE(ExchangeNames().empty()) << "the drive took each release";

    ASSERT_EQ(ZSP::WriteRemoteOnOff(m_connection, 0, true), 0);
    m_drive.ClearLog();
    // The set point and the remote word are released here but the stimulations are not. While one
    // control table is still open, a repeated release goes out as well, which explains the second
    // w186.
    EXPECT_EQ(ZSP::WriteSetpoint(m_connection, 0.0f), 0);
    EXPECT_EQ(ZSP::WriteRemoteOnOff(m_connection, 0, false), 0);
    EXPECT_EQ(ZSP::WriteRemoteOnOff(m_connection, 0, false), 0);
    EXPECT_EQ(ExchangeNames(), (std::vector<std::string>{"w108", "w186", "w186"}))
        << "control taken since, and the stimulation not yet released";
}

// The stop a give-up sends ahead of its releases goes where the program's
// run command may stand: a drive that showed on this link that it holds no
// control gets it no more than a release, nor one whose run word showed it
// stopped, while one that runs on the remote word, one that may since have
// been started, and any stop the user asks for to take control, get it.
TEST_F(TableOpsTest, AGiveUpsStopGoesOnlyToADriveThatMayHoldControl)
{
    const auto readHeld = [&] {
        ZSP::HeldControl held;
        EXPECT_EQ(ZSP::ReadHeldControl(m_connection, held), 0);
        return held.HoldsAnything();
    };
    for (uint16_t table : {108, 186, 153})
        m_drive.SetTable(table, LE32(0));
    ASSERT_FALSE(readHeld());
    m_drive.ClearLog();
    // The fourth argument marks the stop as that of a give-up. When it is held back the call still
    // returns 0, and the remote word stays 0; sending it would write 1118 and so take control from
    // a drive that held none.
    EXPECT_EQ(ZSP::WriteRemoteOnOff(m_connection, 0, true, true), 0);
    EXPECT_TRUE(ExchangeNames().empty()) << "the drive showed nothing held";
    EXPECT_EQ(m_drive.Table(186), LE32(0));
    EXPECT_EQ(ZSP::WriteRemoteOnOff(m_connection, 0, true), 0);
    EXPECT_EQ(ExchangeNames(), std::vector<std::string>{"w186"}) << "the user's stop takes control";

    // One above the control code is the on word, 1119. The reading thus shows a running drive, so
    // the stop is sent and leaves 1118 in the table.
    m_drive.SetTable(186, LE32(ZSP::kRemoteControlCode + 1));
    ASSERT_TRUE(readHeld());
    m_drive.ClearLog();
    EXPECT_EQ(ZSP::WriteRemoteOnOff(m_connection, 0, true, true), 0);
    EXPECT_EQ(ExchangeNames(), std::vector<std::string>{"w186"}) << "the drive runs on the remote word";
    EXPECT_EQ(m_drive.Table(186), LE32(ZSP::kRemoteControlCode));

    // The remote word is still the 1118 of the stop above. The set point makes the drive hold
    // control, but there is no run to end, so the stop is held back.
    m_drive.SetTable(108, LE32(ZSP::FloatToBits(12.5f)));
    ASSERT_TRUE(readHeld());
    m_drive.ClearLog();
    EXPECT_EQ(ZSP::WriteRemoteOnOff(m_connection, 0, true, true), 0);
    EXPECT_TRUE(ExchangeNames().empty()) << "the drive holds control with its run word stopped";
    // The start makes the reading's stopped run word out of date, and the stop goes out without a
    // new reading.
    ASSERT_EQ(ZSP::WriteRemoteOnOff(m_connection, 1, true), 0);
    m_drive.ClearLog();
    EXPECT_EQ(ZSP::WriteRemoteOnOff(m_connection, 0, true, true), 0);
    EXPECT_EQ(ExchangeNames(), std::vector<std::string>{"w186"}) << "started since the read";
}

TEST_F(TableOpsTest, ALostLinkDuringAnOperationIsItsResult)
{
    // A complete record, so that the first read can fail only through the fault and the second can
    // succeed.
    m_drive.SetTable(84, Sequence(12));
    m_drive.SetFault({fakedrive::Fault::NoReply, 0, 1});
    ZSP::Table84Record record;
    // The operation itself returns the 7 of the lost reply, and the link is already down when it
    // does.
    EXPECT_EQ(ZSP::ReadTable84Record(m_connection, record), 7);
    EXPECT_FALSE(m_connection.IsConnected());
    ASSERT_EQ(ZSP::ReadTable84Record(m_connection, record), 0) << "the next operation connects again";
    EXPECT_EQ(m_connection.TakeStateChanges(), (std::vector<bool>{false, true})) << "the loss, then the regain";
}

} // namespace
