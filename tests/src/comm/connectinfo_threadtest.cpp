// Every command of several transfers tells its window once per loss and once
// per regain of the link, wherever in the command the link went or came back.
#include "src/comm/dravoncommands.h"

#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/zspvalueids.h"
#include "tests/src/comm/dravonthreadtest_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zsptest;

constexpr int kConnected = 0;
constexpr int kNotConnected = 3;

ZSP::TransferBuffer FlashRecord()
{
    ZSP::TransferBuffer record;
    for (uint8_t i = 0; i < 16; ++i)
        record.Data()[i] = static_cast<uint8_t>(0x10 + i);
    record.SetLength(16);
    return record;
}

struct Case {
    const char* name;
    // Runs the command on the thread as one pass would.
    std::function<void(DravonComThread&)> run;
    // Whether the command goes on with its next transfer after one failed.
    bool goesOnAfterAFailure;
};

void Execute(DravonComThread& thread, DravonCommandProcessor* command)
{
    // ExecuteCommand reports the connection's changes after the command, as the loop does.
    std::unique_ptr<DravonCommandProcessor> owned(command);
    thread.ExecuteCommand(owned.get());
}

void ReadValue(DravonComThread& thread, uint32_t id)
{
    thread.ReadValueNow(ZSP::GetValueRequestKey(id));
}

const Case kCases[] = {
    {"parameter write with read-back",
     [](DravonComThread& t) { Execute(t, new DravonSetParameterCommand(MakeParameter(20, "Speed", 1.5f), 0, 1)); }, false},
    {"name write", [](DravonComThread& t) { Execute(t, new DravonSetNameCommand(0x20014, L"Name")); }, false},
    {"operating-panel write kind 1",
     [](DravonComThread& t) { Execute(t, new DravonSetMMIDataCommand(MakeMMI(7, "Panel"), 1)); }, false},
    // An unanswered page write is made again, the link first.
    {"flash write with verify",
     [](DravonComThread& t) { Execute(t, new DravonWriteFlashRecordCommand(0x3000, true, FlashRecord())); }, true},
    {"I/O stimulation",
     [](DravonComThread& t) {
         const ZSP::IoStimulationValues values{};
         const ZSP::IoStimulationWord word{};
         Execute(t, new DravonWriteIOStimulationCommand(values, word, 1, nullptr));
     },
     false},
    {"lookup-table write",
     [](DravonComThread& t) {
         const ZSP::LookupTableData data{};
         const ZSP::LookupTableHeader header{};
         Execute(t, new DravonSetSendLUTCommand(data, header));
     },
     false},
    {"lookup-table read (value type 25)", [](DravonComThread& t) { ReadValue(t, 0x190064); }, true},
    {"information words (value type 19)", [](DravonComThread& t) { ReadValue(t, 0x130000); }, false},
    {"PROFINET name (value type 22)", [](DravonComThread& t) { ReadValue(t, 0x160001); }, false},
};

// The codes of the connect-info replies delivered since mark; moves mark on.
std::vector<int32_t> NewConnectInfoCodes(ReplyRecorder& document, size_t& mark)
{
    document.Deliver();
    std::vector<int32_t> codes;
    for (size_t i = mark; i < document.Count(); ++i)
        if (auto* info = dynamic_cast<const DravonConnectInfoWxEvent*>(&document.At(i)))
            codes.push_back(info->GetCode());
    mark = document.Count();
    return codes;
}

struct Scenario {
    const char* name;
    bool closedBefore;
    int passing; // calls that still reach the drive in the command
    int failing; // calls that then fail as on a gone link (-1: all)
};

const Scenario kScenarios[] = {
    {"the link was closed before and comes back with the first transfer", true, -1, -1},
    {"the link goes after the first transfer and stays away", false, 1, -1},
    {"the link misses one transfer after the first", false, 1, 1},
};

class ConnectInfoOfCommands : public DravonThreadTest {
protected:
    void SetUp() override
    {
        DravonThreadTest::SetUp();
        m_drive.SetTable(9, RecordBytes(MakeParameter(20, "Speed", 1.5f)));
        m_drive.SetTable(90, RecordBytes(MakeMMI(7, "Panel")));
        // An unusable first label makes the name read fall back to the compact block.
        m_drive.SetPage(0, 0x1007CF0, Bytes(16, 0xFF));
    }

    std::vector<int32_t> ConnectInfoCodes() { return NewConnectInfoCodes(m_document, m_mark); }

    size_t m_mark = 0;
};

TEST_F(ConnectInfoOfCommands, EveryLossAndEveryRegainIsReportedExactlyOnce)
{
    for (const Scenario& scenario : kScenarios) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + ": " + scenario.name);
            // Each case starts connected and with nothing left to report.
            m_connection->failure = InjectedFailure();
            ASSERT_EQ(m_connection->EnsureConnected(), 0);
            ConnectInfoCodes();
            m_connection->TakeStateChanges();

            if (scenario.closedBefore)
                m_connection->Close();
            m_connection->failure.passing = scenario.passing;
            m_connection->failure.failing = scenario.failing;
            c.run(*m_thread);

            std::vector<int32_t> expected;
            if (scenario.closedBefore)
                expected = {kConnected};
            else if (scenario.failing < 0 || !c.goesOnAfterAFailure)
                expected = {kNotConnected};
            else
                expected = {kNotConnected, kConnected};
            EXPECT_EQ(ConnectInfoCodes(), expected);
            EXPECT_EQ(m_connection->IsConnected(), expected.back() == kConnected);
        }
    }
}

class ConnectInfoOfReboot : public DravonThreadTest {};

TEST_F(ConnectInfoOfReboot, TheDrivesEndIsReportedOnceAfterWhatCameBefore)
{
    struct RebootCase {
        const char* name;
        bool closedBefore;
        int commandByteResult; // 0: the drive takes the byte
        std::vector<int32_t> codes;
    };
    const RebootCase cases[] = {
        {"the drive takes the byte", false, 0, {kNotConnected}},
        {"the byte finds the link gone", false, 7, {kNotConnected}},
        {"the byte cannot be sent", false, 4, {kNotConnected}},
        {"the link comes back for the byte", true, 0, {kConnected, kNotConnected}},
    };
    size_t mark = 0;
    for (const RebootCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_connection->failure = InjectedFailure();
        ASSERT_EQ(m_connection->EnsureConnected(), 0);
        m_connection->TakeStateChanges();
        if (c.closedBefore)
            m_connection->Close();
        if (c.commandByteResult != 0) {
            m_connection->failure.table = 3;
            m_connection->failure.result = static_cast<uint8_t>(c.commandByteResult);
        }
        auto reboot = std::make_unique<DravonRebootCommand>(0, nullptr);
        reboot->SetSleeper([](unsigned) {});
        m_thread->ExecuteCommand(reboot.get());

        EXPECT_EQ(NewConnectInfoCodes(m_document, mark), c.codes);
        EXPECT_FALSE(m_connection->IsConnected());
    }
}

} // namespace
