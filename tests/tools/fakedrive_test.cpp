// The fake drive as a strict witness: it refuses what a real drive refuses
// (values past their stored limits, write-protected and missing records,
// wrong sizes, an update started outside the boot loader), makes the faults a
// test selects by table, index and command, and logs every exchange decoded.
#include "tests/support/tempdir.h"
#include "tests/tools/driveline_support.h"
#include "tools/fakedrive/fakedrive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>

namespace {

using drivetest::Bytes;
using drivetest::DriveLine;
using drivetest::Frame;
using fakedrive::Fault;
using fakedrive::FaultMatch;
using fakedrive::FaultRule;
using fakedrive::FakeDrive;
using fakedrive::kPanelTable;
using fakedrive::kParameterTable;

constexpr uint8_t kNoSuchRecord = 0x20;
constexpr uint8_t kInvalidRequest = 3;
constexpr uint8_t kAddressNotAccessible = 1;
constexpr uint8_t kCannotChangeMode = 8;
constexpr uint8_t kBusy = 0x86;
constexpr uint8_t kWrongWriteSize = 0x88;
constexpr uint8_t kWriteProtected = 0x89;
constexpr uint8_t kStartUpdate = 4;
constexpr uint8_t kRestart = 0x80;
constexpr uint8_t kFlashPageKind = 0x80;
// The largest float below 1450: a drive limit that 1450 lies just beyond.
const float kRatedSpeedLimit = std::nextafter(1450.0f, 0.0f);
// The online oscilloscope's table, and two tables it polls: the state word and the set point.
constexpr uint16_t kScopeTable = 1;
constexpr uint8_t kStateTable = 88;
constexpr uint8_t kSetpointTable = 108;
constexpr int kAnswerMs = 3000;
constexpr int kSilenceMs = 300;

// A drive with parameters 20 (0..400), 276 (0..10, the same low byte as 20),
// 257 (write protected) and 329 (0..kRatedSpeedLimit); panel entries 0 (write
// protected) and 1 (0..10); the stimulation tables; a boot loader.
void PrepareDrive(FakeDrive& drive, bool strict)
{
    drive.AddBusAddress({});
    drive.SetRecord(kParameterTable, drivetest::ParameterRecord(20, 0.0f, 400.0f, 9.0f, 9.0f));
    drive.SetRecord(kParameterTable, drivetest::ParameterRecord(276, 0.0f, 10.0f, 1.0f, 1.0f));
    drive.SetRecord(kParameterTable, drivetest::ParameterRecord(257, 0.0f, 10.0f, 1.0f, 1.0f));
    drive.SetRecord(kParameterTable, drivetest::ParameterRecord(329, 0.0f, kRatedSpeedLimit, 1000.0f, 1000.0f));
    drive.SetWriteProtected(kParameterTable, 257, true);
    drive.SetMissingRecordError(kParameterTable, kNoSuchRecord);
    drive.SetRecord(kPanelTable, drivetest::PanelRecord(0, 0, 1, 1));
    drive.SetRecord(kPanelTable, drivetest::PanelRecord(1, 0, 10, 5));
    drive.SetWriteProtected(kPanelTable, 0, true);
    drive.SetTable(153, Bytes(4, 0));
    drive.SetTable(154, Bytes(24, 0));
    drive.SetTable(155, Bytes(12, 0));
    drive.SetTable(fakedrive::kCommandTable, {0});
    drive.SetTable(kStateTable, {5, 0, 0, 0});
    drive.SetTable(kSetpointTable, drivetest::FloatBytes(12.5f));
    drive.SetScopeSelectionTable(kScopeTable);
    drive.SetBootLoader(true);
    drive.SetStrict(strict);
}

// The oscilloscope's selection of the tables, the rest of its bytes 0.
Bytes ScopeSelection(std::initializer_list<uint8_t> tables)
{
    Bytes selection(tables);
    selection.resize(FakeDrive::kScopeSelectionBytes, 0);
    return selection;
}

// What came back: "OK", "refused 0xNN", "garbled" or "lost".
std::string Outcome(DriveLine& line, const Frame& request, bool expectLost = false)
{
    const std::optional<Frame> reply = line.Exchange(request, expectLost ? kSilenceMs : kAnswerMs);
    if (!reply)
        return line.LastReplyBytes().empty() ? "lost" : "garbled";
    const std::optional<uint8_t> refusal = drivetest::RefusalOf(*reply);
    if (!refusal)
        return "OK";
    char text[16];
    std::snprintf(text, sizeof text, "refused 0x%02X", *refusal);
    return text;
}

class DriveOnALine : public testing::Test {
protected:
    void Start(bool strict)
    {
        ASSERT_TRUE(drive.StartPty(0));
        PrepareDrive(drive, strict);
        line = std::make_unique<DriveLine>(drive.SlavePath());
        ASSERT_TRUE(line->IsOpen());
        ASSERT_TRUE(line->LogIn());
    }

    FakeDrive drive;
    std::unique_ptr<DriveLine> line;
};

struct WriteCase {
    const char* name;
    uint16_t table;
    Bytes payload;
    uint8_t strictAnswer;  // 0: taken
    uint8_t lenientAnswer; // 0: taken
};

std::vector<WriteCase> WriteCases()
{
    using drivetest::PanelRecord;
    using drivetest::ParameterWrite;
    return {
        {"a value within its limits", kParameterTable, ParameterWrite(329, 1000.5f, 1000.5f), 0, 0},
        {"a value on its float limit", kParameterTable, ParameterWrite(329, kRatedSpeedLimit, kRatedSpeedLimit), 0, 0},
        {"the next float past the limit", kParameterTable, ParameterWrite(329, 1450.0f, 1450.0f), kInvalidRequest, 0},
        {"a second-set value past the limit", kParameterTable, ParameterWrite(329, 1000.0f, 1450.0f), kInvalidRequest, 0},
        {"a value below the lower limit", kParameterTable, ParameterWrite(329, -0.5f, -0.5f), kInvalidRequest, 0},
        {"no number", kParameterTable, ParameterWrite(329, std::nanf(""), std::nanf("")), kInvalidRequest, 0},
        // 276 shares its low byte with 20, whose limits would let 50 through.
        {"a parameter beside another of its low byte", kParameterTable, ParameterWrite(276, 50.0f, 50.0f),
         kInvalidRequest, 0},
        {"a parameter the drive does not have", kParameterTable, ParameterWrite(21, 1.0f, 1.0f), kNoSuchRecord, 0},
        {"a write-protected parameter", kParameterTable, ParameterWrite(257, 2.0f, 2.0f), kWriteProtected,
         kWriteProtected},
        {"a parameter record without its access byte", kParameterTable,
         drivetest::ParameterRecord(329, 0.0f, 0.0f, 5.0f, 5.0f), kWrongWriteSize, 0},
        {"a panel value within its limits", kPanelTable, PanelRecord(1, 0, 10, 10), 0, 0},
        {"a panel value past its limits", kPanelTable, PanelRecord(1, 0, 10, 11), kInvalidRequest, 0},
        {"a write-protected panel entry", kPanelTable, PanelRecord(0, 0, 1, 0), kWriteProtected, kWriteProtected},
        {"a panel entry the drive does not have", kPanelTable, PanelRecord(5, 0, 1, 0), kAddressNotAccessible, 0},
        {"stimulated inputs", 154, Bytes(24, 1), 0, 0},
        {"stimulated inputs a byte short", 154, Bytes(23, 1), kWrongWriteSize, 0},
        {"stimulated outputs", 155, Bytes(12, 1), 0, 0},
        {"a stimulation mask", 153, drivetest::LE32(0x20), 0, 0},
        {"a table the drive does not hold", 77, {1}, kAddressNotAccessible, 0},
        {"a scope selection of tables the drive holds", kScopeTable, ScopeSelection({kStateTable, kSetpointTable}), 0, 0},
        {"a scope selection naming a table the drive does not hold", kScopeTable, ScopeSelection({kStateTable, 77}),
         kAddressNotAccessible, 0},
        {"a scope selection a byte short", kScopeTable, Bytes {kStateTable, 0, 0, 0, 0, 0, 0}, kWrongWriteSize, 0},
        {"the start of an update outside the boot loader", fakedrive::kCommandTable, {kStartUpdate},
         kCannotChangeMode, 0},
    };
}

// A strict drive answers each write as a real one does and carries out only
// what it took; a lenient one takes all but what is write protected.
TEST(FakeDriveWrites, AreAnsweredAsARealDriveAnswersThem)
{
    for (const bool strict : {true, false}) {
        for (const WriteCase& c : WriteCases()) {
            SCOPED_TRACE(std::string(c.name) + (strict ? ", strict" : ", lenient"));
            FakeDrive drive;
            ASSERT_TRUE(drive.StartPty(0));
            PrepareDrive(drive, strict);
            DriveLine line(drive.SlavePath());
            ASSERT_TRUE(line.LogIn());
            const bool recordTable = c.table == kParameterTable || c.table == kPanelTable;
            const uint16_t index = fakedrive::RecordIndex(c.payload);
            const Bytes recordBefore = recordTable ? drive.Record(c.table, index) : Bytes();
            const Bytes tableBefore = drive.Table(c.table);
            const std::optional<Frame> reply = line.Exchange(drivetest::TableWrite(c.table, c.payload), kAnswerMs);
            ASSERT_TRUE(reply);
            const uint8_t expected = strict ? c.strictAnswer : c.lenientAnswer;
            EXPECT_EQ(drivetest::RefusalOf(*reply).value_or(0), expected);
            if (expected != 0) {
                EXPECT_EQ(drive.Table(c.table), tableBefore);
                if (recordTable) {
                    EXPECT_EQ(drive.Record(c.table, index), recordBefore);
                }
            } else if (recordTable && !recordBefore.empty()) {
                EXPECT_EQ(drive.Record(c.table, index), Bytes(c.payload.begin(), c.payload.begin() + 60));
            }
        }
    }
}

// The oscilloscope's table answers the current first word of each table the
// last selection it took names, in that order; a refused selection leaves
// the one before in force.
TEST_F(DriveOnALine, TheScopeTableAnswersTheSelectedTablesValues)
{
    Start(true);
    std::optional<Frame> reply = line->Exchange(drivetest::TableRead(kScopeTable), kAnswerMs);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->data, Bytes()) << "nothing selected yet";

    EXPECT_EQ(Outcome(*line, drivetest::TableWrite(kScopeTable, ScopeSelection({kStateTable, kSetpointTable, 153}))),
              "OK");
    drive.SetTable(153, drivetest::LE32(0x12345678));
    reply = line->Exchange(drivetest::TableRead(kScopeTable), kAnswerMs);
    ASSERT_TRUE(reply);
    Bytes expected = drivetest::LE32(5);
    for (const Bytes& word : {drivetest::FloatBytes(12.5f), drivetest::LE32(0x12345678)})
        expected.insert(expected.end(), word.begin(), word.end());
    EXPECT_EQ(reply->data, expected);

    EXPECT_EQ(Outcome(*line, drivetest::TableWrite(kScopeTable, ScopeSelection({kStateTable, 77}))), "refused 0x01");
    drive.SetTable(kStateTable, drivetest::LE32(7));
    reply = line->Exchange(drivetest::TableRead(kScopeTable), kAnswerMs);
    ASSERT_TRUE(reply);
    EXPECT_EQ(Bytes(reply->data.begin(), reply->data.begin() + 4), drivetest::LE32(7));
    EXPECT_EQ(reply->data.size(), 12u);
}

// Reads of records are answered by their whole index, so that two indexes of
// one low byte are two records; one the drive lacks answers its missing code.
TEST_F(DriveOnALine, RecordsAreReadByTheirWholeIndex)
{
    Start(true);
    const struct {
        uint16_t index;
        float value;
    } cases[] = {{20, 9.0f}, {276, 1.0f}, {329, 1000.0f}};
    for (const auto& c : cases) {
        const std::optional<Frame> reply =
            line->Exchange(drivetest::TableRead(kParameterTable, drivetest::RecordSelector(c.index)), kAnswerMs);
        ASSERT_TRUE(reply) << c.index;
        EXPECT_EQ(fakedrive::RecordIndex(reply->data), c.index);
        EXPECT_EQ(drivetest::RecordValue(reply->data), c.value) << c.index;
    }
    EXPECT_EQ(Outcome(*line, drivetest::TableRead(kParameterTable, drivetest::RecordSelector(21))), "refused 0x20");
}

// The boot loader takes the start of an update only after a restart; a
// restart the drive refuses leaves it running its firmware, and the start
// that follows is refused too.
TEST_F(DriveOnALine, TheBootLoaderTakesTheStartOnlyAfterARestart)
{
    Start(true);
    using State = FakeDrive::FirmwareState;
    drive.SetCommandFault(kRestart, {Fault::DeviceError, kBusy, 1});
    const struct {
        const char* name;
        uint8_t command;
        const char* outcome;
        State state;
        int restarts;
    } steps[] = {
        {"a start while running", kStartUpdate, "refused 0x08", State::Running, 0},
        {"a refused restart", kRestart, "refused 0x86", State::Running, 0},
        {"a start after the refused restart", kStartUpdate, "refused 0x08", State::Running, 0},
        {"a restart", kRestart, "OK", State::BootLoader, 1},
        {"the start in the boot loader", kStartUpdate, "OK", State::AwaitingUpdate, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(Outcome(*line, drivetest::CommandWrite(step.command)), step.outcome);
        EXPECT_EQ(drive.GetFirmwareState(), step.state);
        EXPECT_EQ(drive.Restarts(), step.restarts);
        // The boot loader answers at its own rate only, to a login of its own.
        if (step.command == kRestart && drive.InBootMode()) {
            line->SetBaudRate(FakeDrive::kBootBaudRate);
            ASSERT_TRUE(line->LogIn());
        }
    }
    EXPECT_EQ(Outcome(*line, drivetest::PageWrite(kFlashPageKind, 0x1000, {1, 2, 3, 4})), "OK");
    EXPECT_EQ(drive.WrittenMemory(kFlashPageKind).size(), 4u);
}

FaultRule Rule(Fault kind, int value, FaultMatch match, int count = -1, int skip = 0)
{
    return {match, {kind, value, count}, skip};
}

FaultMatch Selecting(int table, int index = -1, FaultMatch::Operation operation = FaultMatch::Operation::Any)
{
    FaultMatch match;
    match.table = table;
    match.index = index;
    match.operation = operation;
    return match;
}

FaultMatch BySelector(int table, int selector)
{
    FaultMatch match = Selecting(table, -1, FaultMatch::Operation::Read);
    match.selector = selector;
    return match;
}

// A fault reaches the requests its rule selects, after its skip and for its
// count, and no others.
TEST(FakeDriveFaults, ReachTheRequestsTheirRuleSelects)
{
    using drivetest::RecordSelector;
    using drivetest::TableRead;
    FaultMatch restart;
    restart.command = kRestart;
    const Frame read20 = TableRead(kParameterTable, RecordSelector(20));
    const Frame read329 = TableRead(kParameterTable, RecordSelector(329));
    const Frame write154 = drivetest::TableWrite(154, Bytes(24, 0));
    const struct {
        const char* name;
        FaultRule rule;
        std::vector<std::pair<Frame, const char*>> exchanges;
    } cases[] = {
        {"lost once, by table and index",
         Rule(Fault::NoReply, 0, Selecting(kParameterTable, 20), 1),
         {{read20, "lost"}, {read329, "OK"}, {read20, "OK"}}},
        {"lost after a skip",
         Rule(Fault::NoReply, 0, Selecting(kParameterTable), 1, 1),
         {{read20, "OK"}, {read329, "lost"}, {read20, "OK"}}},
        {"refused by command", Rule(Fault::DeviceError, kBusy, restart), {{read20, "OK"}, {drivetest::CommandWrite(kRestart), "refused 0x86"}}},
        {"garbled writes only",
         Rule(Fault::BadChecksum, 0, Selecting(154, -1, FaultMatch::Operation::Write)),
         {{write154, "garbled"}, {TableRead(154), "OK"}}},
        {"refused by panel index",
         Rule(Fault::DeviceError, kWriteProtected, Selecting(kPanelTable, 1)),
         {{TableRead(kPanelTable, RecordSelector(1)), "refused 0x89"}, {TableRead(kPanelTable, RecordSelector(0)), "OK"}}},
        {"late, then answered", Rule(Fault::LateReply, 50, Selecting(kParameterTable), 1), {{read20, "OK"}}},
        {"the scope selection refused, its samples read",
         Rule(Fault::DeviceError, kBusy, Selecting(kScopeTable, -1, FaultMatch::Operation::Write), 1),
         {{drivetest::TableWrite(kScopeTable, ScopeSelection({kStateTable})), "refused 0x86"},
          {drivetest::TableWrite(kScopeTable, ScopeSelection({kStateTable})), "OK"},
          {TableRead(kScopeTable), "OK"}}},
        {"a sample set lost, then answered",
         Rule(Fault::NoReply, 0, Selecting(kScopeTable, -1, FaultMatch::Operation::Read), 1),
         {{TableRead(kScopeTable), "lost"}, {TableRead(kScopeTable), "OK"}}},
        {"a sample set late", Rule(Fault::LateReply, 50, Selecting(kScopeTable), 1), {{TableRead(kScopeTable), "OK"}}},
        // 276's low byte is 20's.
        {"lost by the selector byte, whatever the rest of the index",
         Rule(Fault::NoReply, 0, BySelector(kParameterTable, 20)),
         {{read20, "lost"}, {TableRead(kParameterTable, RecordSelector(276)), "lost"}, {read329, "OK"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDrive drive;
        ASSERT_TRUE(drive.StartPty(0));
        PrepareDrive(drive, true);
        DriveLine line(drive.SlavePath());
        ASSERT_TRUE(line.LogIn());
        drive.AddFault(c.rule);
        for (const auto& [request, outcome] : c.exchanges)
            EXPECT_EQ(Outcome(line, request, std::string(outcome) == "lost"), outcome);
    }
}

// A refusal is the drive's answer: it carries out nothing of the request,
// where a lost reply's request was carried out.
TEST_F(DriveOnALine, ARefusedRequestChangesNothingALostReplysRequestDoes)
{
    Start(false);
    drive.AddFault(Rule(Fault::DeviceError, kBusy, Selecting(154), 1));
    EXPECT_EQ(Outcome(*line, drivetest::TableWrite(154, Bytes(24, 7))), "refused 0x86");
    EXPECT_EQ(drive.Table(154), Bytes(24, 0));
    drive.AddFault(Rule(Fault::NoReply, 0, Selecting(154), 1));
    EXPECT_EQ(Outcome(*line, drivetest::TableWrite(154, Bytes(24, 7)), true), "lost");
    EXPECT_EQ(drive.Table(154), Bytes(24, 7));
}

// A narrower rule is asked before the one for every request, a rule for the
// same requests replaces the earlier one, and ClearFaults takes them all away.
TEST_F(DriveOnALine, NarrowRulesComeFirstAndTheSameSelectionReplaces)
{
    Start(true);
    const Frame read20 = drivetest::TableRead(kParameterTable, drivetest::RecordSelector(20));
    drive.SetFault({Fault::NoReply, 0, -1});
    drive.AddFault(Rule(Fault::DeviceError, kBusy, Selecting(kParameterTable)));
    EXPECT_EQ(Outcome(*line, read20), "refused 0x86");
    EXPECT_EQ(Outcome(*line, drivetest::TableRead(154), true), "lost");
    drive.AddFault(Rule(Fault::DeviceError, kWriteProtected, Selecting(kParameterTable)));
    EXPECT_EQ(Outcome(*line, read20), "refused 0x89");
    drive.ClearFaults();
    EXPECT_EQ(Outcome(*line, drivetest::TableRead(154)), "OK");
}

// A link that goes silent answers nothing until its time is up or the faults
// are taken away, and the log says why.
TEST_F(DriveOnALine, ASilentLinkAnswersNothing)
{
    Start(true);
    drive.AddFault(Rule(Fault::Silence, 60000, Selecting(kParameterTable, 20), 1));
    EXPECT_EQ(Outcome(*line, drivetest::TableRead(kParameterTable, drivetest::RecordSelector(20)), true), "lost");
    EXPECT_EQ(Outcome(*line, drivetest::TableRead(154), true), "lost");
    const std::vector<std::string> log = drive.DecodedLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "read table 9 index 20 -> lost, then silent for 60000 ms");
    EXPECT_EQ(log.back(), "read table 154 -> unanswered, the link is silent");
    drive.ClearFaults();
    EXPECT_EQ(Outcome(*line, drivetest::TableRead(154)), "OK");
}

std::string ReadLines(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every exchange is one decoded line, in the drive's terms, the same in the
// log file as in-process; the pass phrase never shows.
TEST_F(DriveOnALine, EachExchangeIsLoggedDecoded)
{
    lmtest::TempDir folder;
    const std::string logPath = folder.File("wire.log");
    ASSERT_TRUE(drive.SetLogFile(logPath));
    Start(true);
    drive.SetCommandFault(kRestart, {Fault::DeviceError, kBusy, 1});
    drive.AddFault(Rule(Fault::NoReply, 0, Selecting(kParameterTable, 20, FaultMatch::Operation::Read), 1));
    Bytes inputs(24, 0);
    inputs[0] = 5;
    const Bytes analog = drivetest::FloatBytes(2.5f);
    std::copy(analog.begin(), analog.end(), inputs.begin() + 8);
    Bytes outputs(12, 0);
    outputs[1] = 2;
    outputs[3] = 1;
    const struct {
        Frame request;
        const char* line;
    } cases[] = {
        {drivetest::TableRead(kParameterTable, drivetest::RecordSelector(329)), "read table 9 index 329 -> OK"},
        {drivetest::TableRead(kParameterTable, drivetest::RecordSelector(20)), "read table 9 index 20 -> lost"},
        {drivetest::TableWrite(kParameterTable, drivetest::ParameterWrite(329, 1450.0f, 1450.0f)),
         "write table 9 index 329 value 1450 second 1450 -> refused 0x03"},
        {drivetest::TableWrite(kParameterTable, drivetest::ParameterWrite(329, kRatedSpeedLimit, 1000.0f)),
         "write table 9 index 329 value 1449.99988 second 1000 -> OK"},
        {drivetest::TableWrite(kPanelTable, drivetest::PanelRecord(0, 0, 1, 0)),
         "write table 90 index 0 value 0 -> refused 0x89"},
        {drivetest::CommandWrite(kRestart), "command 0x80 -> refused 0x86"},
        {drivetest::TableWrite(154, inputs), "write table 154 digital inputs 0x5 analog 1 2.5 analog 2 0 -> OK"},
        {drivetest::TableWrite(155, outputs),
         "write table 155 relays 0x2 digital outputs 0 1 analog output 0 -> OK"},
        {drivetest::TableWrite(153, drivetest::LE32(0x100020)), "write table 153 override mask 0x00100020 -> OK"},
        {drivetest::TableWrite(77, {0xAB, 0x01}), "write table 77 AB 01 -> refused 0x01"},
        {drivetest::PageWrite(kFlashPageKind, 0x1000, {1, 2}), "page write kind 0x80 address 0x1000 count 2 -> OK"},
    };
    std::vector<std::string> expected = {"login -> OK"};
    for (const auto& c : cases) {
        line->Exchange(c.request, std::string(c.line).find("lost") != std::string::npos ? kSilenceMs : kAnswerMs);
        expected.push_back(c.line);
    }
    EXPECT_EQ(drive.DecodedLog(), expected);
    std::string file;
    for (const std::string& entry : expected)
        file += entry + "\n";
    EXPECT_EQ(ReadLines(logPath), file);
    EXPECT_EQ(file.find(fakedrive::kDrivePassphrase), std::string::npos);
    drive.ClearLog();
    EXPECT_TRUE(drive.DecodedLog().empty());
}

// The command line's faults: every kind with its value and every selection,
// and texts that name no fault.
TEST(FakeDriveFaults, AreReadFromTheCommandLine)
{
    using Operation = FaultMatch::Operation;
    const struct {
        const char* text;
        Fault kind;
        int value;
        int table;
        int index;
        int command;
        Operation operation;
        int count;
        int skip;
    } cases[] = {
        {"lost", Fault::NoReply, 0, -1, -1, -1, Operation::Any, -1, 0},
        {"garbled,op=read,table=9,index=329", Fault::BadChecksum, 0, 9, 329, -1, Operation::Read, -1, 0},
        {"refuse=0x86,command=0x80", Fault::DeviceError, 0x86, -1, -1, 0x80, Operation::Any, -1, 0},
        {"late=300,count=2,skip=5", Fault::LateReply, 300, -1, -1, -1, Operation::Any, 2, 5},
        {"silence=12000,op=write", Fault::Silence, 12000, -1, -1, -1, Operation::Write, -1, 0},
        {"close,op=page", Fault::PeerClose, 0, -1, -1, -1, Operation::Page, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<FaultRule> rule = fakedrive::ParseFaultRule(c.text);
        ASSERT_TRUE(rule.has_value());
        EXPECT_EQ(rule->fault.kind, c.kind);
        EXPECT_EQ(rule->fault.value, c.value);
        EXPECT_EQ(rule->fault.count, c.count);
        EXPECT_EQ(rule->skip, c.skip);
        EXPECT_EQ(rule->match.table, c.table);
        EXPECT_EQ(rule->match.index, c.index);
        EXPECT_EQ(rule->match.command, c.command);
        EXPECT_EQ(rule->match.operation, c.operation);
    }
    for (const char* text : {"", "lost=3", "refuse", "refuse=0", "refuse=0x100", "late=soon", "lost,table=9x",
                             "lost,op=erase", "lost,count=0", "lost,colour=red", "vanish"})
        EXPECT_FALSE(fakedrive::ParseFaultRule(text).has_value()) << text;
}

} // namespace

namespace {

// A drive with a late reply on its way is busy until the reply left: a test's
// wait for the line to settle trusts it.
TEST_F(DriveOnALine, IsIdleOnlyWithNoReplyOnItsWay)
{
    Start(false);
    EXPECT_TRUE(drive.Idle());
    drive.AddFault(Rule(Fault::LateReply, 2000, Selecting(kParameterTable), 1));
    const size_t before = drive.ExchangeCount();
    EXPECT_EQ(Outcome(*line, drivetest::TableRead(kParameterTable, drivetest::RecordSelector(20)), true), "lost");
    EXPECT_EQ(drive.ExchangeCount(), before + 1);
    EXPECT_FALSE(drive.Idle()) << "the late reply waits to leave";
    EXPECT_TRUE(drive.WaitForReplies(drive.RepliesSent() + 1, kAnswerMs));
    EXPECT_TRUE(drive.Idle());
}

} // namespace
