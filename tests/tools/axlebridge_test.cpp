// The stand-in drive-support library as the program sees it: loaded from its
// file, its exports, its result codes, the bytes of its records and the
// behaviour of the simulated drives behind it.
#include "tests/tools/axlebridge_support.h"

#include "tools/axlebridge/axresult.h"

#include "tests/support/tempdir.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace {

using axtest::FreshRecord;
using axtest::kUntouched;
using axtest::RecordBuffer;
using axtest::RecordBytes;
using axtest::Word;

// Address and type cross over: the standard drive is address 1 with type 2, the E drive address 2
// with type 1. Swapping the two arguments of a call therefore reaches the other drive with a
// matching type and is not refused.
constexpr int32_t kStandard = 1; // bus address of the standard drive
constexpr int32_t kE = 2;        // bus address of the E drive
constexpr int32_t kStandardType = 2;
constexpr int32_t kEType = 1;

// The functions the program binds by name. Together with the AxSim_ entries below they have to
// make up the library's exports exactly, so a new export needs an entry in one of the two sets.
const std::set<std::string> kDriveFunctions = {
    "InitializeAxleassist", "EnableCommunication", "UpdateComms", "DisableCommunication",
    "ReadDLLVersionNumber", "ReadDriveID", "ReadDriveSerialNumber", "ReadDriveInfo", "ReadDriveStatus",
    "UpgradeDriveFirmware", "GetProgress", "ReadParameterListFromDrive", "WriteParameterListToDrive",
    "ReadUserParameterFromDrive", "ReadSingleParameterFromDrive", "WriteSingleParameterToDrive",
    "RestoreDefaultParamSet", "RunDrive", "StopDrive", "ResetDrive", "SetDriveSpeedRef", "ReadDriveVariables"};
const std::set<std::string> kTestEntries = {
    "AxSim_Reset", "AxSim_ForceResult", "AxSim_ForceResultAfter", "AxSim_Hold", "AxSim_HoldFor",
    "AxSim_WaitForHeldCall",
    "AxSim_SetDrivePresent", "AxSim_SetDriveId", "AxSim_SetSerialNumber", "AxSim_SetSerialCallbackCount",
    "AxSim_SetNextRecord", "AxSim_SetState", "AxSim_SetFault", "AxSim_SetInputs", "AxSim_SetOutputs",
    "AxSim_SetMeasurementFault", "AxSim_SetProgress", "AxSim_UseManualClock", "AxSim_AdvanceClock",
    "AxSim_UseProgramClock", "AxSim_GetCallCount", "AxSim_GetCallLog", "AxSim_ClearCallLog", "AxSim_GetActionLog",
    "AxSim_ClearActionLog", "AxSim_DropNextReplies", "AxSim_RepliesStillToDrop", "AxSim_LoseNextReplies"};

TEST(AxlebridgeFile, ExportsTheDriveFunctionsAndTestEntriesOnly)
{
    // Whole sets are compared, so a symbol exported by accident fails the test just as a missing
    // one does.
    std::set<std::string> expected = kDriveFunctions;
    expected.insert(kTestEntries.begin(), kTestEntries.end());
    EXPECT_EQ(lmtest::DefinedDynamicSymbols(lmtest::BesideTestProgram("libAxlebridge.so")), expected);

    // The second library is held to the same list less one name, which keeps the two builds from
    // drifting apart.
    expected.erase("GetProgress");
    EXPECT_EQ(lmtest::DefinedDynamicSymbols(lmtest::BesideTestProgram("libAxlebridgeIncomplete.so")), expected);
}

TEST(AxlebridgeFile, ResultCodesKeepTheirNumbers)
{
    using namespace axlebridge;
    // The left side is the constant, the right side the number as callers see it. Other tests here
    // compare with bare numbers such as 5, 15 or 92, so a renumbered constant has to show up here
    // first.
    const std::pair<int32_t, int32_t> codes[] = {
        {kOk, 0},           {kNoDrive, 5},         {kUnknownCoordinates, 8}, {kBadPortName, 9},
        {kNotCommunicating, 10}, {kSpeedOutOfRange, 14}, {kReadRefused, 15},       {kDriveTripped, 80},
        {kOutOfLimits, 92}, {kNotSupported, 111},
    };
    for (const auto& [code, number] : codes)
        EXPECT_EQ(code, number);
}

// Adds short readers for the two records the tests look at most. Each reader makes a real call to
// the drive, so it is counted and logged, and it can use up a reply that a test has set to be
// dropped. Status words used here are 0 state, 1 fault, 2 inputs, 3 outputs and 8 speed.
class Axlebridge : public axtest::LibraryTest {
protected:
    // Status word n of a drive.
    int32_t StatusWord(int32_t address, int32_t type, int index)
    {
        // If the read fails without writing, the word returned is made of the 0xCC marks
        // (-858993460), so it does not pass for a plausible state or speed of 0.
        RecordBuffer record = FreshRecord();
        EXPECT_EQ(AX(ReadDriveStatus)(address, type, record.data()), 0);
        return Word(record, index);
    }
    int32_t State(int32_t address = kStandard, int32_t type = kStandardType) { return StatusWord(address, type, 0); }
    int32_t Speed(int32_t address = kStandard, int32_t type = kStandardType) { return StatusWord(address, type, 8); }
    // Word n of a parameter record.
    int32_t ValueWord(int32_t address, int32_t a, int32_t b, int32_t c, int index = 0)
    {
        // The coordinates differ by drive: the standard drive takes the parameter number in a, the
        // E drive a menu in a and a number in b. With a = 0 both give actual values, numbered by
        // b. For the trip log c chooses between fault codes and times.
        RecordBuffer record = FreshRecord();
        EXPECT_EQ(AX(ReadSingleParameterFromDrive)(address, a, b, c, record.data()), 0);
        return Word(record, index);
    }
    // A read into a fresh buffer gives exactly these 44 bytes and nothing behind them.
    void ExpectRecord(const std::function<int32_t(uint8_t*)>& read, std::vector<uint8_t> golden, const char* what)
    {
        // A golden list may stop after its last interesting byte; the rest of the 44 bytes is then
        // expected to be zero, not merely untouched.
        golden.resize(kAxRecordSize, 0);
        RecordBuffer record = FreshRecord();
        // ASSERT_EQ leaves just this helper, not the calling test, so a table of cases goes on
        // with its next entry.
        ASSERT_EQ(read(record.data()), 0) << what;
        EXPECT_EQ(RecordBytes(record), golden) << what;
        for (size_t i = kAxRecordSize; i < record.size(); ++i)
            EXPECT_EQ(record[i], kUntouched) << what << ": nothing past the record";
    }
    std::string CallLog()
    {
        char buffer[4096];
        AX(AxSim_GetCallLog)(buffer, sizeof buffer);
        return buffer;
    }
};

// Every code of the table, each from a real condition of the simulated bus.
TEST_F(Axlebridge, EachResultCodeComesFromItsCondition)
{
    using namespace axlebridge;
    RecordBuffer record = FreshRecord();
    int32_t id = 0;
    AxIntList list = {nullptr, 0};
    // These two calls have to come before StartCommunication: the first needs a bus that is not
    // enabled, the second a library that has not been given a port.
    EXPECT_EQ(AX(ReadDriveID)(kStandard, &id), kNotCommunicating) << "before EnableCommunication";
    EXPECT_EQ(AX(EnableCommunication)(), kNotCommunicating) << "without a port";
    // A port name is COM in capitals and a number: COM0 and COM100 are refused while COM99 is
    // taken below, and neither trailing letters nor device paths pass.
    for (const wchar_t* port : {L"ttyS0", L"COM", L"COM0", L"COM100", L"COM1x", L"com3", L"/dev/ttyS0"})
        EXPECT_EQ(AX(InitializeAxleassist)(port, 0), kBadPortName) << port;
    EXPECT_EQ(AX(InitializeAxleassist)(nullptr, 0), kBadPortName);
    StartCommunication();
    EXPECT_EQ(AX(UpdateComms)(L"COM", 1), kBadPortName);
    EXPECT_EQ(AX(UpdateComms)(L"COM99", 1), kOk) << "a new port as InitializeAxleassist takes it";

    struct Case {
        const char* condition;
        std::function<int32_t()> call;
        int32_t expected;
    };
    // The lambdas are only stored here and run in the loop below, in this order. They refer to the
    // same id, record and list by reference, which lets one comparison after the loop cover all
    // the refused reads.
    const Case cases[] = {
        {"a drive answers", [&] { return AX(ReadDriveID)(kStandard, &id); }, kOk},
        {"no drive at the address", [&] { return AX(ReadDriveID)(3, &id); }, kNoDrive},
        {"read-only parameter", [&] { return AX(WriteSingleParameterToDrive)(kStandard, 48, 0, 1); }, kNoDrive},
        {"unknown parameter", [&] { return AX(ReadSingleParameterFromDrive)(kStandard, 61, 0, 0, record.data()); },
         kUnknownCoordinates},
        {"unknown actual value", [&] { return AX(ReadSingleParameterFromDrive)(kE, 0, 99, 0, record.data()); },
         kUnknownCoordinates},
        {"unknown parameter set", [&] { return AX(RestoreDefaultParamSet)(kStandard, 2); }, kUnknownCoordinates},
        {"speed beyond the maximum", [&] { return AX(SetDriveSpeedRef)(kStandard, kStandardType, 3001); },
         kSpeedOutOfRange},
        {"drive type of the other variant", [&] { return AX(ReadDriveStatus)(kStandard, kEType, record.data()); },
         kReadRefused},
        {"nowhere to put the record", [&] { return AX(ReadDriveInfo)(kE, kEType, nullptr); }, kReadRefused},
        {"value outside the limits", [&] { return AX(WriteSingleParameterToDrive)(kStandard, 5, 0, 4); },
         kOutOfLimits},
        {"firmware upgrade", [&] { return AX(UpgradeDriveFirmware)(kStandard, kStandardType, L"a", L"b", 0); },
         kNotSupported},
        {"parameter list write", [&] { return AX(WriteParameterListToDrive)(kStandard, &list, &list, 2, 1, 0); },
         kNotSupported},
        {"user parameter read", [&] { return AX(ReadUserParameterFromDrive)(kStandard, kStandardType, &list); },
         kNotSupported},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.condition;
    // Holds because no call in the table that is expected to succeed fills the record; the one
    // success writes to id.
    EXPECT_EQ(record, FreshRecord()) << "a failed read writes nothing";

    // Comes last because a tripped drive would change what the calls above meet.
    ASSERT_EQ(AX(AxSim_SetFault)(kStandard, 7), 0);
    EXPECT_EQ(AX(RunDrive)(kStandard, kStandardType), kDriveTripped);
}

TEST_F(Axlebridge, ForcedResultsAnswerInsteadOfTheDrive)
{
    StartCommunication();
    const int32_t codes[] = {5, 8, 9, 10, 14, 15, 80, 92, 111};
    for (int32_t code : codes) {
        // The last argument counts the calls to be answered this way. With 1, the first read
        // returns the code and leaves the buffer alone, and the second reaches the drive again.
        ASSERT_EQ(AX(AxSim_ForceResult)("ReadDriveInfo", code, 1), 0);
        RecordBuffer record = FreshRecord();
        EXPECT_EQ(AX(ReadDriveInfo)(kStandard, kStandardType, record.data()), code);
        EXPECT_EQ(record, FreshRecord()) << code;
        EXPECT_EQ(AX(ReadDriveInfo)(kStandard, kStandardType, record.data()), 0) << "only the next call";
    }

    // A count of -1 keeps the result in force from call to call; the entry with count 0 further
    // down takes it away.
    ASSERT_EQ(AX(AxSim_ForceResult)("RunDrive", 80, -1), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(AX(RunDrive)(kStandard, kStandardType), 80);
    EXPECT_EQ(State(), 0) << "a forced result does not act";
    ASSERT_EQ(AX(AxSim_ForceResult)("RunDrive", 0, 0), 0);
    EXPECT_EQ(AX(RunDrive)(kStandard, kStandardType), 0);
    EXPECT_EQ(State(), 1);

    EXPECT_EQ(AX(AxSim_ForceResult)("NoSuchFunction", 5, 1), 8);

    // Forced after the next calls, which act as usual: the later of two is refused.
    ASSERT_EQ(AX(StopDrive)(kStandard, kStandardType), 0);
    // The arguments are the calls to let through, the code, and how many calls get it: of three
    // runs the first acts, the second returns 92 and the third acts again.
    ASSERT_EQ(AX(AxSim_ForceResultAfter)("RunDrive", 1, 92, 1), 0);
    EXPECT_EQ(AX(RunDrive)(kStandard, kStandardType), 0);
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(AX(RunDrive)(kStandard, kStandardType), 92);
    EXPECT_EQ(AX(RunDrive)(kStandard, kStandardType), 0) << "only the one after them";

    // The replies to the next calls to any drive, whichever they are, are
    // lost after the time-out; calls that stay on the PC are not counted.
    ASSERT_EQ(AX(StopDrive)(kStandard, kStandardType), 0);
    // The drive was stopped first, so that state 0 at the end can show that neither run reached
    // it. Two replies are to be dropped, each after 30 ms. GetProgress takes none of them, which
    // is why the counter still reads 1 after the first run.
    ASSERT_EQ(AX(AxSim_DropNextReplies)(2, 30), 0);
    EXPECT_EQ(AX(GetProgress)(), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(AX(RunDrive)(kStandard, kStandardType), 5);
    EXPECT_EQ(AX(AxSim_RepliesStillToDrop)(), 1);
    EXPECT_EQ(AX(RunDrive)(kStandard, kStandardType), 5);
    // Two time-outs of 30 ms make at least 60 ms. There is just a lower bound, since a busy
    // machine may take any time longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60)) << "each waited its time-out";
    EXPECT_EQ(AX(AxSim_RepliesStillToDrop)(), 0);
    // State() is itself a call to the drive. Asked any earlier, it would have used up one of the
    // two drops and returned no state.
    EXPECT_EQ(State(), 0) << "the dropped runs did not act; the next call goes through";

    // The reply to the next call of one function is lost after the drive acted on it.
    ASSERT_EQ(AX(AxSim_LoseNextReplies)("RunDrive", 1, 30), 0);
    // Leaves the drive stopped without using up the entry for RunDrive, so state 1 further down
    // can come only from the run whose reply is lost.
    EXPECT_EQ(AX(StopDrive)(kStandard, kStandardType), 0) << "another function answers";
    const auto lostAt = std::chrono::steady_clock::now();
    EXPECT_EQ(AX(RunDrive)(kStandard, kStandardType), 5);
    EXPECT_GE(std::chrono::steady_clock::now() - lostAt, std::chrono::milliseconds(30)) << "it waited its time-out";
    EXPECT_EQ(State(), 1) << "the drive took the run whose reply was lost";
    EXPECT_EQ(AX(StopDrive)(kStandard, kStandardType), 0);
    EXPECT_EQ(AX(RunDrive)(kStandard, kStandardType), 0) << "only the next call";
    EXPECT_EQ(AX(AxSim_LoseNextReplies)("NoSuchFunction", 1, 30), 8);
}

TEST_F(Axlebridge, ReportsItsVersionInTheLowBits)
{
    // Needs neither a port nor an enabled bus, so the version can be asked for before anything
    // else.
    EXPECT_EQ(AX(ReadDLLVersionNumber)(), 0x0100);
}

TEST_F(Axlebridge, BusHoldsAStandardAndAnEDrive)
{
    StartCommunication();
    struct Case {
        int32_t address;
        int32_t id;
        int32_t result;
    };
    // The id starts at -1 in each round, so the expected -1 for absent drives proves that a failed
    // read leaves the caller's variable alone.
    const Case cases[] = {{1, 0x0002, 0}, {2, 0x1234, 0}, {0, -1, 5}, {3, -1, 5}, {247, -1, 5}};
    for (const Case& c : cases) {
        int32_t id = -1;
        EXPECT_EQ(AX(ReadDriveID)(c.address, &id), c.result) << c.address;
        EXPECT_EQ(id, c.id) << c.address;
    }

    ASSERT_EQ(AX(AxSim_SetDriveId)(kStandard, 0x2002), 0);
    int32_t id = 0;
    ASSERT_EQ(AX(ReadDriveID)(kStandard, &id), 0);
    EXPECT_EQ(id, 0x2002);
    RecordBuffer record = FreshRecord();
    EXPECT_EQ(AX(ReadDriveStatus)(kStandard, 0, record.data()), 0) << "drive type 0 is this drive's own";

    // Absence hides the drive but does not reset it: put back, it answers with the id it had
    // before.
    ASSERT_EQ(AX(AxSim_SetDrivePresent)(kE, 0), 0);
    EXPECT_EQ(AX(ReadDriveID)(kE, &id), 5);
    ASSERT_EQ(AX(AxSim_SetDrivePresent)(kE, 1), 0);
    EXPECT_EQ(AX(ReadDriveID)(kE, &id), 0);
    EXPECT_EQ(id, 0x1234);
    // The switch refuses address 248 with 8, while a read at 247 above gets 5, the answer for an
    // address without a drive.
    EXPECT_EQ(AX(AxSim_SetDriveId)(248, 0x0002), 8);
}

// The context is the vector a test passed along with the callback. push_back builds a wstring of
// its own, so the text does not have to outlive the call.
void CollectText(void* context, const wchar_t* text)
{
    static_cast<std::vector<std::wstring>*>(context)->push_back(text);
}

TEST_F(Axlebridge, SerialNumberComesThroughTheCallbackBeforeReturning)
{
    StartCommunication();
    struct Case {
        int32_t calls;
        std::vector<std::wstring> texts;
    };
    ASSERT_EQ(AX(AxSim_SetSerialNumber)(kE, L"E3-777"), 0);
    // The number of callbacks can be set so that a caller's handling of odd answers can be tried.
    // With 0 no text arrives although the result is 0, and with 2 a "-" comes before the real
    // number, so the last text is the one that counts.
    const Case cases[] = {{1, {L"E3-777"}}, {0, {}}, {2, {L"-", L"E3-777"}}};
    for (const Case& c : cases) {
        // Three callbacks are refused further down, so 0 to 2 are the counts a test can ask for
        // here.
        ASSERT_EQ(AX(AxSim_SetSerialCallbackCount)(c.calls), 0);
        std::vector<std::wstring> texts;
        EXPECT_EQ(AX(ReadDriveSerialNumber)(kE, kEType, CollectText, &texts), 0);
        EXPECT_EQ(texts, c.texts) << c.calls;
    }
    EXPECT_EQ(AX(AxSim_SetSerialCallbackCount)(3), 8);
    std::vector<std::wstring> texts;
    // Without a callback there is nowhere to deliver the text, and the call is refused with 15
    // like a record read without a buffer.
    EXPECT_EQ(AX(ReadDriveSerialNumber)(kStandard, kStandardType, nullptr, &texts), 15);
}

// Golden bytes: each record is written at its little-endian offsets.
TEST_F(Axlebridge, DriveInfoRecordsHoldSixteenBitWords)
{
    // The full 44 bytes are spelled out for each drive, so a field that moves shows up both at its
    // old and at its new place.
    StartCommunication();
    const std::vector<uint8_t> standard = {
        0x12, 0x03, 0x03, 0x00, 0x96, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x2B, 0x1A, 0x31, 0x01,
        0xC1, 0x00, 0x70, 0x00, 0xEF, 0xBE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const std::vector<uint8_t> e = {
        0x56, 0x04, 0x02, 0x00, 0x64, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x3D, 0x2C, 0xD2, 0x00,
        0xE4, 0x00, 0x68, 0x00, 0xFE, 0xCA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    ExpectRecord([&](uint8_t* r) { return AX(ReadDriveInfo)(kStandard, kStandardType, r); }, standard, "standard");
    ExpectRecord([&](uint8_t* r) { return AX(ReadDriveInfo)(kE, kEType, r); }, e, "E");
}

TEST_F(Axlebridge, StatusAndVariablesRecordsOfARunningDrive)
{
    StartCommunication();
    // The manual clock has to be on before the motor starts. From then on the ramp depends on
    // AxSim_AdvanceClock alone, and the bytes do not vary with the speed of the machine.
    ASSERT_EQ(AX(AxSim_UseManualClock)(1), 0);
    ASSERT_EQ(AX(AxSim_SetOutputs)(kStandard, 2), 0);
    ASSERT_EQ(AX(SetDriveSpeedRef)(kStandard, kStandardType, -1500), 0);
    ASSERT_EQ(AX(RunDrive)(kStandard, kStandardType), 0);
    // The ramp covers 3000 in 5 s, or 600 a second, so after 2.5 s the speed has just reached the
    // reference of -1500. As a 32-bit word that is 0xFFFFFA24, stored low byte first as 24 FA FF
    // FF in word 8, the one Speed() reads.
    ASSERT_EQ(AX(AxSim_AdvanceClock)(2500), 0); // 5 s from standstill to 3000

    const std::vector<uint8_t> status = {
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x24, 0xFA, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    ExpectRecord([&](uint8_t* r) { return AX(ReadDriveStatus)(kStandard, kStandardType, r); }, status, "status");

    // Motor current 2.0 A in tenths, energy, hours, measurements, last fault, temperatures.
    const std::vector<uint8_t> variables = {
        0x14, 0x00, 0x00, 0x00, 0xD2, 0x04, 0x00, 0x00, 0xD2, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0xC7, 0x01, 0x00, 0x00};
    ExpectRecord([&](uint8_t* r) { return AX(ReadDriveVariables)(kStandard, kStandardType, r); }, variables,
                 "variables");
}

// Parameter records: six 32-bit words (value, maximum, minimum, decimals, extra, unit).
TEST_F(Axlebridge, ParameterRecordsCarryTheSpecialForms)
{
    StartCommunication();
    struct Case {
        const char* what;
        int32_t address, a, b, c;
        std::vector<uint8_t> bytes; // the first 24; the rest are zero
    };
    // The case names give the values to look for. The run time's 1510 s, for example, is 0x05E6
    // and stands in the second word as E6 05 00 00, and the minimum of P2-01 is -30000, or
    // 0xFFFF8AD0, in the third word as D0 8A FF FF.
    const Case cases[] = {
        {"packed standard P-30", kStandard, 30, 0, 0,
         {0x03, 0x12, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"E P1-13 with unit code 109", kE, 1, 13, 0,
         {0x0C, 0, 0, 0, 0x64, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x6D, 0, 0, 0}},
        {"E P2-01 with a negative minimum", kE, 2, 1, 0,
         {0x2C, 0x01, 0, 0, 0x30, 0x75, 0, 0, 0xD0, 0x8A, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"time text: run time of 3 h and 1510 s", kStandard, 0, 10, 0,
         {0x03, 0, 0, 0, 0xE6, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"four words of P00-21", kStandard, 0, 21, 0,
         {0x02, 0x01, 0, 0, 0x4F, 0x3A, 0, 0, 0x00, 0x02, 0, 0, 0x12, 0, 0, 0, 0x03, 0, 0, 0, 0x45, 0, 0, 0}},
        {"analog input in 512ths", kStandard, 0, 1, 0,
         {0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"E minutes and seconds", kE, 0, 73, 0,
         {0x7D, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // Each case is read in its own fresh buffer, so no bytes are carried over from one case to the
    // next.
    for (const Case& c : cases)
        ExpectRecord([&](uint8_t* r) { return AX(ReadSingleParameterFromDrive)(c.address, c.a, c.b, c.c, r); },
                     c.bytes, c.what);
}

TEST_F(Axlebridge, RawBytesReplaceTheNextRecordOnly)
{
    StartCommunication();
    const uint8_t raw[] = {0xFF, 0xFF, 0xFF, 0x7F, 9};
    // Five bytes are handed over, and the library fills the remaining 39 with zeros, as
    // ExpectRecord demands by padding its golden bytes.
    ASSERT_EQ(AX(AxSim_SetNextRecord)(raw, sizeof raw), 0);
    ExpectRecord([&](uint8_t* r) { return AX(ReadDriveStatus)(kStandard, kStandardType, r); },
                 std::vector<uint8_t>(raw, raw + sizeof raw), "raw bytes");
    // The replacement was used up by the read above. State 0 therefore comes from the drive and no
    // longer from the raw bytes.
    EXPECT_EQ(State(), 0) << "the drive's own record again";
    // A record holds 44 bytes, so a length of 45 is refused.
    EXPECT_EQ(AX(AxSim_SetNextRecord)(raw, 45), 8);
}

TEST_F(Axlebridge, TripLogListsTheLatestFaultsFirst)
{
    StartCommunication();
    ASSERT_EQ(AX(AxSim_UseManualClock)(1), 0);
    // 7261000 ms are 7261 s: two full hours, 7200 s, and 61 s more. Both parts are looked for
    // below.
    ASSERT_EQ(AX(AxSim_AdvanceClock)(7261000), 0); // 2 h 1 min 1 s
    // Each trip is cleared with fault 0 before the next one. The clearing is not a trip and leaves
    // no entry in the log, so just 3 and 14 are expected.
    for (int32_t fault : {3, 0, 14, 0})
        ASSERT_EQ(AX(AxSim_SetFault)(kE, fault), 0);
    // Two fault codes share a word, the later one in the low byte. The shift binds before the or,
    // so the expected value is 14 + 3 * 256 = 782.
    EXPECT_EQ(ValueWord(kE, 0, 13, 0, 0), 14 | 3 << 8);
    EXPECT_EQ(ValueWord(kE, 0, 13, 0, 1), 0);
    EXPECT_EQ(ValueWord(kE, 0, 13, 1, 0), 1236) << "hours of the latest trip";
    // The seconds count from the last full hour: 7261 - 7200 = 61. The two full hours are part of
    // the 1236 in the word before.
    EXPECT_EQ(ValueWord(kE, 0, 13, 1, 1), 61) << "seconds of its hour";
}

// Like CollectText, with the vector of pairs as context; the list read calls it once for each
// parameter with the number and the flag.
void CollectPair(void* context, int32_t first, int32_t second)
{
    static_cast<std::vector<std::pair<int32_t, int32_t>>*>(context)->emplace_back(first, second);
}

TEST_F(Axlebridge, ParameterListsNameEveryParameterWithItsFlag)
{
    StartCommunication();
    std::vector<std::pair<int32_t, int32_t>> standard;
    ASSERT_EQ(AX(ReadParameterListFromDrive)(kStandard, kStandardType, CollectPair, &standard), 0);
    // The size is asserted before front(), back() and the indexed entries are used, since those
    // must not touch a vector that is too short.
    ASSERT_EQ(standard.size(), 60u);
    EXPECT_EQ(standard.front(), std::make_pair(1, 0));
    // Parameter n stands at index n - 1. The pair 14 and 15 marks the border at which the flag
    // changes from 0 to 1.
    EXPECT_EQ(standard[13], std::make_pair(14, 0));
    EXPECT_EQ(standard[14], std::make_pair(15, 1)) << "extended parameters need a raised level";
    EXPECT_EQ(standard.back(), std::make_pair(60, 1));

    std::vector<std::pair<int32_t, int32_t>> e;
    ASSERT_EQ(AX(ReadParameterListFromDrive)(kE, kEType, CollectPair, &e), 0);
    ASSERT_EQ(e.size(), 248u);
    // The E drive's numbers are menu * 100 + number, so 126 is P1-26. Most entries picked are the
    // first of a menu: a parameter added or lost earlier in the list moves them to another index.
    // Menu 1, for example, fills indexes 1 to 26, and menu 2 follows at 27.
    const std::pair<size_t, std::pair<int32_t, int32_t>> entries[] = {
        {0, {0, 0}}, {1, {101, 0}}, {26, {126, 0}}, {27, {201, 0}}, {68, {301, 0}}, {131, {601, 1}},
        {162, {701, 1}}, {183, {801, 0}}, {204, {901, 1}}, {247, {944, 1}}};
    for (const auto& [index, pair] : entries)
        EXPECT_EQ(e.at(index), pair) << index;

    std::vector<std::pair<int32_t, int32_t>> refused;
    // The refusal comes before the first callback, so a caller does not get half a list for the
    // wrong drive type.
    EXPECT_EQ(AX(ReadParameterListFromDrive)(kE, kStandardType, CollectPair, &refused), 15);
    EXPECT_TRUE(refused.empty());
}

TEST_F(Axlebridge, WrittenParametersReadBackWithinTheirLimits)
{
    StartCommunication();
    struct Case {
        int32_t address, a, b;
        uint16_t word;
        int32_t result;
        int32_t readBack;
    };
    // The order of the cases matters, because drives keep their values from one to the next.
    // 0x8AD0 is 35536 - 65536 = -30000, just at the minimum of P2-01, and is taken. 0x8ACF is
    // -30001 and is refused, so the value read back is still the one written before it.
    const Case cases[] = {
        {kStandard, 3, 0, 75, 0, 75},
        {kStandard, 17, 0, 3, 92, 8},          // below the minimum of 4
        {kStandard, 30, 0, 0xFFFF, 0, 0xFFFF}, // packed word, unsigned
        {kE, 2, 1, 0xFFF6, 0, -10},            // may be negative: two's complement
        {kE, 2, 1, 0x8AD0, 0, -30000},
        {kE, 2, 1, 0x8ACF, 92, -30000},
        {kE, 1, 1, 30001, 92, 3000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AX(WriteSingleParameterToDrive)(c.address, c.a, c.b, c.word), c.result) << c.a << "-" << c.b;
        // Read back after refused writes too: a value outside the limits is not clipped to the
        // nearest limit, the old one stays.
        EXPECT_EQ(ValueWord(c.address, c.a, c.b, 0), c.readBack) << c.a << "-" << c.b;
    }
    // Number 0 does not exist in menu 1. The answer is 8 for unknown coordinates, not 92 for a bad
    // value.
    EXPECT_EQ(AX(WriteSingleParameterToDrive)(kE, 1, 0, 1), 8) << "E parameters have a menu and a number";

    // P-03 was set to 75 above, so 50 shows that the restore did its work. The value of -30000 on
    // the E drive shows that it stayed with the drive addressed.
    ASSERT_EQ(AX(RestoreDefaultParamSet)(kStandard, 1), 0);
    EXPECT_EQ(ValueWord(kStandard, 3, 0, 0), 50);
    EXPECT_EQ(ValueWord(kE, 2, 1, 0), -30000) << "the other drive keeps its values";
}

TEST_F(Axlebridge, RunAndStopRampTheSpeed)
{
    StartCommunication();
    ASSERT_EQ(AX(AxSim_UseManualClock)(1), 0);
    // Both ends of the range are accepted, in either direction; 3001 is the first value refused,
    // as the result code test shows.
    EXPECT_EQ(AX(SetDriveSpeedRef)(kStandard, kStandardType, 3000), 0);
    EXPECT_EQ(AX(SetDriveSpeedRef)(kStandard, kStandardType, -3000), 0);
    ASSERT_EQ(AX(SetDriveSpeedRef)(kStandard, kStandardType, 1500), 0);
    // A speed reference alone does not start the motor; it takes RunDrive.
    EXPECT_EQ(State(), 0);
    ASSERT_EQ(AX(RunDrive)(kStandard, kStandardType), 0);
    EXPECT_EQ(State(), 1);
    // The rise is 600 a second, so 1 s gives 600. Another 5 s would lead to 3600, but the ramp
    // ends at the reference of 1500.
    ASSERT_EQ(AX(AxSim_AdvanceClock)(1000), 0);
    EXPECT_EQ(Speed(), 600);
    ASSERT_EQ(AX(AxSim_AdvanceClock)(5000), 0);
    EXPECT_EQ(Speed(), 1500) << "stops at the reference";
    EXPECT_EQ(ValueWord(kStandard, 0, 3, 0), 1500) << "speed reference as an actual value";
    EXPECT_EQ(ValueWord(kStandard, 0, 20, 0), 250) << "25.0 Hz";

    ASSERT_EQ(AX(StopDrive)(kStandard, kStandardType), 0);
    // The way down has the same slope: 1500 - 600 = 900 after 1 s, with state 4 while it lasts.
    // The remaining 900 need 1.5 s, so the 2 s that follow bring the drive to standstill and back
    // to state 0.
    ASSERT_EQ(AX(AxSim_AdvanceClock)(1000), 0);
    EXPECT_EQ(State(), 4) << "ramping down";
    EXPECT_EQ(Speed(), 900);
    ASSERT_EQ(AX(AxSim_AdvanceClock)(2000), 0);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Speed(), 0);

    ASSERT_EQ(AX(SetDriveSpeedRef)(kE, kEType, -600), 0);
    ASSERT_EQ(AX(RunDrive)(kE, kEType), 0);
    // The clock belongs to the whole bus and takes no address. One second is enough for the E
    // drive to reach -600, and its status word and its actual value have to agree on the sign.
    ASSERT_EQ(AX(AxSim_AdvanceClock)(1000), 0);
    EXPECT_EQ(Speed(kE, kEType), -600);
    EXPECT_EQ(ValueWord(kE, 0, 6, 0), -600);
}

TEST_F(Axlebridge, TripStopsTheMotorUntilReset)
{
    StartCommunication();
    ASSERT_EQ(AX(AxSim_UseManualClock)(1), 0);
    ASSERT_EQ(AX(SetDriveSpeedRef)(kStandard, kStandardType, 3000), 0);
    ASSERT_EQ(AX(RunDrive)(kStandard, kStandardType), 0);
    // 5 s bring the motor to its full 3000. The trip below therefore has to take away a speed that
    // was really there, and does so at once, without the ramp of a normal stop.
    ASSERT_EQ(AX(AxSim_AdvanceClock)(5000), 0);
    ASSERT_EQ(AX(AxSim_SetFault)(kStandard, 7), 0);
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(StatusWord(kStandard, kStandardType, 1), 7);
    EXPECT_EQ(Speed(), 0);
    EXPECT_EQ(AX(RunDrive)(kStandard, kStandardType), 80);

    // The reset clears both the state and the fault code; until then RunDrive is refused with 80.
    ASSERT_EQ(AX(ResetDrive)(kStandard, kStandardType), 0);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(StatusWord(kStandard, kStandardType, 1), 0);
    // Had the earlier run command survived the trip, 5 s would be enough for the ramp to reach
    // 3000 again.
    ASSERT_EQ(AX(AxSim_AdvanceClock)(5000), 0);
    EXPECT_EQ(Speed(), 0) << "a reset does not start the motor again";
}

TEST_F(Axlebridge, SelfCommissioningMeasuresForAWhile)
{
    StartCommunication();
    ASSERT_EQ(AX(AxSim_UseManualClock)(1), 0);
    struct Case {
        int32_t address, type, a, b;
        int32_t measuredA, measuredB, before;
    };
    // Each case names the parameter that starts the measurement and the one that receives the
    // result: P-52 and P-55 on the standard drive, P4-02 and the actual value 17 on the E drive.
    // The last number is the result before measuring.
    const Case cases[] = {{kStandard, kStandardType, 52, 0, 55, 0, 320}, {kE, kEType, 4, 2, 0, 17, 290}};
    for (const Case& c : cases) {
        ASSERT_EQ(AX(WriteSingleParameterToDrive)(c.address, c.a, c.b, 1), 0);
        EXPECT_EQ(State(c.address, c.type), 5);
        EXPECT_EQ(ValueWord(c.address, c.a, c.b, 0), 1);
        // The measurement lasts 4000 ms. One millisecond before its end nothing has changed yet:
        // state 5, and the old result still in place.
        ASSERT_EQ(AX(AxSim_AdvanceClock)(3999), 0);
        EXPECT_EQ(State(c.address, c.type), 5);
        EXPECT_EQ(ValueWord(c.address, c.measuredA, c.measuredB, 0), c.before);
        ASSERT_EQ(AX(AxSim_AdvanceClock)(1), 0);
        EXPECT_EQ(State(c.address, c.type), 0);
        // The starting parameter goes back to 0 by itself, which is how a caller that reads it can
        // tell the end of the measurement.
        EXPECT_EQ(ValueWord(c.address, c.a, c.b, 0), 0);
        // A new measurement adds 11 to the old result, 320 to 331 and 290 to 301, so it cannot be
        // mistaken for a value left from before.
        EXPECT_EQ(ValueWord(c.address, c.measuredA, c.measuredB, 0), c.before + 11) << "measured anew";
    }

    // Set before the measurement starts; the trip then comes at its end, after the same 4000 ms,
    // in place of a result.
    ASSERT_EQ(AX(AxSim_SetMeasurementFault)(kE, 21), 0);
    ASSERT_EQ(AX(WriteSingleParameterToDrive)(kE, 4, 2, 1), 0);
    ASSERT_EQ(AX(AxSim_AdvanceClock)(4000), 0);
    EXPECT_EQ(State(kE, kEType), 2);
    EXPECT_EQ(StatusWord(kE, kEType, 1), 21);
    EXPECT_EQ(AX(WriteSingleParameterToDrive)(kE, 4, 2, 1), 80) << "no measurement while tripped";

    // The standard drive is used here because the E drive is still tripped and would refuse with
    // 80, whatever its motor does.
    ASSERT_EQ(AX(RunDrive)(kStandard, kStandardType), 0);
    EXPECT_EQ(AX(WriteSingleParameterToDrive)(kStandard, 52, 0, 1), 92) << "no measurement while running";
    // State 1 and not 5: the refused write neither began a measurement nor stopped the motor.
    EXPECT_EQ(State(), 1);
}

TEST_F(Axlebridge, TestSwitchesSetWhatTheStatusShows)
{
    StartCommunication();
    // The three values differ from each other, so two status words that changed places would be
    // noticed.
    ASSERT_EQ(AX(AxSim_SetState)(kE, 7), 0);
    ASSERT_EQ(AX(AxSim_SetInputs)(kE, 6), 0);
    ASSERT_EQ(AX(AxSim_SetOutputs)(kE, 3), 0);
    EXPECT_EQ(State(kE, kEType), 7);
    EXPECT_EQ(StatusWord(kE, kEType, 2), 6);
    EXPECT_EQ(StatusWord(kE, kEType, 3), 3);
    ASSERT_EQ(AX(AxSim_SetFault)(kE, 9), 0);
    // The trip lies over the set state 7 without replacing it as a setting, so a test that wants
    // the drive's own state back has to clear the fault and also set -1.
    EXPECT_EQ(State(kE, kEType), 2) << "a trip shows whatever state was set";
    ASSERT_EQ(AX(AxSim_SetFault)(kE, 0), 0);
    ASSERT_EQ(AX(AxSim_SetState)(kE, -1), 0);
    EXPECT_EQ(State(kE, kEType), 0);
    EXPECT_EQ(AX(AxSim_SetState)(5, 1), 5) << "no drive there";
}

TEST_F(Axlebridge, ProgressIsWhatTheTestSet)
{
    // No communication is started here: progress is kept in the library and can be asked for
    // without a bus.
    EXPECT_EQ(AX(GetProgress)(), 0);
    ASSERT_EQ(AX(AxSim_SetProgress)(37), 0);
    EXPECT_EQ(AX(GetProgress)(), 37);
}

TEST_F(Axlebridge, CountsAndLogsEveryCall)
{
    StartCommunication();
    int32_t id = 0;
    // The results are left unchecked on purpose: address 9 has no drive, yet the call is counted
    // and logged like the one that succeeds.
    AX(ReadDriveID)(1, &id);
    AX(ReadDriveID)(9, &id);
    AX(WriteSingleParameterToDrive)(2, 1, 3, 65535);
    AX(DisableCommunication)();
    EXPECT_EQ(AX(AxSim_GetCallCount)("ReadDriveID"), 2);
    // A known function that was not called gives 0, and an unknown name gives -1, so a misspelt
    // name is not taken for a function that was not called.
    EXPECT_EQ(AX(AxSim_GetCallCount)("RunDrive"), 0);
    EXPECT_EQ(AX(AxSim_GetCallCount)("Nothing"), -1);
    // The port set-up of StartCommunication is part of the log, while the AxSim_ calls made in
    // between are not.
    EXPECT_EQ(CallLog(), "InitializeAxleassist(COM3,0)\n"
                         "EnableCommunication()\n"
                         "ReadDriveID(1)\n"
                         "ReadDriveID(9)\n"
                         "WriteSingleParameterToDrive(2,1,3,65535)\n"
                         "DisableCommunication()\n");
    // Refused before it reaches a drive, but still counted: this is the third ReadDriveID in the
    // count below.
    EXPECT_EQ(AX(ReadDriveID)(1, &id), 10) << "communication ended";

    char small[8];
    // The result is the length of the whole log, not of the part copied. Eight bytes hold seven
    // characters and the closing zero, hence "Initial"; a caller can compare the length with its
    // buffer to see that text was cut off.
    const int32_t length = AX(AxSim_GetCallLog)(small, sizeof small);
    EXPECT_EQ(length, int32_t(CallLog().size()));
    EXPECT_STREQ(small, "Initial");

    // Clearing the log keeps the counts.
    ASSERT_EQ(AX(AxSim_ClearCallLog)(), 0);
    EXPECT_EQ(CallLog(), "");
    EXPECT_EQ(AX(AxSim_GetCallCount)("ReadDriveID"), 3);

    // A reset goes further than clearing the log, as the counts start again from 0 too.
    ASSERT_EQ(AX(AxSim_Reset)(), 0);
    EXPECT_EQ(AX(AxSim_GetCallCount)("ReadDriveID"), 0);
    EXPECT_EQ(CallLog(), "");
}

// Calls that act on a drive, and those that make a link, are logged with
// their results: the drive's own refusal (48 is read-only), a result a test
// forced, which the drive never acted on, and the drive's answer to a call
// whose reply was lost; reads are not in this log.
TEST_F(Axlebridge, LogsWhatActsOnADriveWithItsResult)
{
    StartCommunication();
    RecordBuffer record = FreshRecord();
    // Its absence from the expected text below is the check; State() further down is a read as
    // well and leaves no line either.
    AX(ReadSingleParameterFromDrive)(kStandard, 30, 0, 0, record.data());
    AX(WriteSingleParameterToDrive)(kStandard, 30, 0, 7);
    AX(WriteSingleParameterToDrive)(kStandard, 48, 0, 1);
    ASSERT_EQ(AX(AxSim_ForceResult)("RunDrive", 80, 1), 0);
    AX(RunDrive)(kStandard, kStandardType);
    EXPECT_EQ(State(), 0) << "the forced run did not start the drive";
    // A time-out of 0 ms keeps the test from waiting. The log shows the drive's own result 0,
    // although the caller got no reply.
    ASSERT_EQ(AX(AxSim_LoseNextReplies)("SetDriveSpeedRef", 1, 0), 0);
    AX(SetDriveSpeedRef)(kStandard, kStandardType, 0);
    char buffer[4096];
    const int32_t length = AX(AxSim_GetActionLog)(buffer, sizeof buffer);
    // Lines stand in the order of the calls. Of the two calls in StartCommunication only
    // EnableCommunication appears, being the one that makes the link. The endings "forced" and
    // "reply lost" mark results that differ from a plain answer of the drive.
    const std::string log = "EnableCommunication() -> 0\n"
                            "WriteSingleParameterToDrive(1,30,0,7) -> 0\n"
                            "WriteSingleParameterToDrive(1,48,0,1) -> 5\n"
                            "RunDrive(1,2) -> 80 forced\n"
                            "SetDriveSpeedRef(1,2,0) -> 0 reply lost\n";
    EXPECT_EQ(std::string(buffer), log);
    EXPECT_EQ(length, int32_t(log.size()));

    ASSERT_EQ(AX(AxSim_ClearActionLog)(), 0);
    EXPECT_EQ(AX(AxSim_GetActionLog)(buffer, sizeof buffer), 0);
    EXPECT_NE(CallLog(), "") << "the call log stays";
    // Puts a new line into the emptied log, so that the length of 0 after the reset is the work of
    // the reset and not of the clearing above.
    AX(StopDrive)(kStandard, kStandardType);
    ASSERT_EQ(AX(AxSim_Reset)(), 0);
    EXPECT_EQ(AX(AxSim_GetActionLog)(buffer, sizeof buffer), 0);
}

TEST_F(Axlebridge, ResetReturnsToTheLoadTimeBus)
{
    StartCommunication();
    // Each of these settings differs from its value at load time, and each is looked at again
    // after the reset: the id, the progress and the number of serial callbacks.
    ASSERT_EQ(AX(AxSim_SetDriveId)(kStandard, 0x1A05), 0);
    ASSERT_EQ(AX(AxSim_SetProgress)(5), 0);
    ASSERT_EQ(AX(AxSim_SetSerialCallbackCount)(0), 0);
    ASSERT_EQ(AX(AxSim_Reset)(), 0);
    int32_t id = 0;
    // The reset takes the port and the link away, so a test that resets in its middle has to call
    // StartCommunication again before it talks to a drive.
    EXPECT_EQ(AX(ReadDriveID)(kStandard, &id), 10) << "communication ends too";
    StartCommunication();
    ASSERT_EQ(AX(ReadDriveID)(kStandard, &id), 0);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(AX(GetProgress)(), 0);
    std::vector<std::wstring> texts;
    ASSERT_EQ(AX(ReadDriveSerialNumber)(kStandard, kStandardType, CollectText, &texts), 0);
    EXPECT_EQ(texts, std::vector<std::wstring>{L"S2-000123"});
}

// Two file copies are two buses, as two ports need two copies.
TEST(AxlebridgeCopies, EachLoadedFileHoldsItsOwnBus)
{
    // Declared before the two libraries and so destroyed after them; the copies stay on disk while
    // they are loaded.
    lmtest::TempDir folder;
    const std::string built = lmtest::BesideTestProgram("libAxlebridge.so");
    // The loader recognises a file it has already loaded and returns the same handle with the same
    // variables. Two real copies are needed to get two separate sets of drives.
    std::filesystem::copy_file(built, folder.File("libAxlebridge.so"));
    std::filesystem::copy_file(built, folder.File("libAxlebridge.so.1"));
    lmtest::LoadedLibrary first(folder.File("libAxlebridge.so"));
    lmtest::LoadedLibrary second(folder.File("libAxlebridge.so.1"));
    ASSERT_TRUE(first.IsLoaded() && second.IsLoaded()) << first.Error() << second.Error();
    ASSERT_NE(first.Handle(), second.Handle());

    // Changes the id in the first copy alone. At the end the second copy still has to answer 2 and
    // the first 0x0302, which could not both hold if they shared their variables.
    ASSERT_EQ(LMTEST_BIND(first, AxSim_SetDriveId)(1, 0x0302), 0);
    ASSERT_EQ(LMTEST_BIND(first, InitializeAxleassist)(L"COM1", 0), 0);
    ASSERT_EQ(LMTEST_BIND(first, EnableCommunication)(), 0);
    int32_t id = 0;
    // The first copy is already enabled at this point, so code 10 shows that the link is not
    // shared either.
    EXPECT_EQ(LMTEST_BIND(second, ReadDriveID)(1, &id), 10) << "the second copy has no port yet";
    ASSERT_EQ(LMTEST_BIND(second, InitializeAxleassist)(L"COM2", 1), 0);
    ASSERT_EQ(LMTEST_BIND(second, EnableCommunication)(), 0);
    ASSERT_EQ(LMTEST_BIND(second, ReadDriveID)(1, &id), 0);
    EXPECT_EQ(id, 2);
    ASSERT_EQ(LMTEST_BIND(first, ReadDriveID)(1, &id), 0);
    EXPECT_EQ(id, 0x0302);
}

TEST(AxlebridgeIncomplete, LacksGetProgressOnly)
{
    lmtest::LoadedLibrary library(lmtest::BesideTestProgram("libAxlebridgeIncomplete.so"));
    ASSERT_TRUE(library.IsLoaded()) << library.Error();
    // Binding a name that is not there gives a null pointer to test for. AX would throw instead,
    // which is why this test binds from the library directly.
    EXPECT_EQ(LMTEST_BIND(library, GetProgress), nullptr);
    // A function that is present has to bind and answer, otherwise the null pointer above might
    // come from a library in which nothing can be found.
    auto readVersion = LMTEST_BIND(library, ReadDLLVersionNumber);
    ASSERT_NE(readVersion, nullptr);
    EXPECT_EQ(readVersion(), 0x0100);
}

} // namespace
