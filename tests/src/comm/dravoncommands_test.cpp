#include "src/comm/dravoncommands.h"

#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonreplyevents.h"
#include "tests/src/comm/replyrecorder_support.h"
#include "tests/src/comm/zspdrive_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using namespace zsptest;

ZSP::ParameterRecord MakeParameter(unsigned index, const char* name, float value)
{
    ZSP::ParameterRecord record;
    record.Clear();
    record.SetIndexWord(index, 2, false);
    record.SetAccess(1, 2, 1);
    record.SetDefaultName(name);
    record.SetFloat(ZSP::RecordBase::kValue, value);
    record.SetFloat(ZSP::RecordBase::kValue2, value);
    return record;
}

ZSP::MMIRecord MakeMMI(unsigned index, const char* name)
{
    ZSP::MMIRecord record;
    record.Clear();
    record.SetIndexWord(index, 0, false);
    record.SetAccess(1, 1, 2);
    record.SetDefaultName(name);
    return record;
}

template <typename Record>
Bytes RecordBytes(const Record& record)
{
    return ToBytes(record.Bytes(), ZSP::RecordBase::kSize);
}

Bytes LeadingData(const ZSP::ValueBlock& block, size_t count)
{
    return ToBytes(block.Data(), count);
}

class DravonCommandsTest : public DriveTest {
protected:
    void SetUp() override
    {
        StartDrive(1, 0x0390);
        auto connection = std::make_unique<TestConnection>();
        m_connection = connection.get();
        Connect(*m_connection);
        m_thread = std::make_unique<DravonComThread>(std::move(connection));
        m_thread->SetReplyHandler(&m_document);
    }

    // Runs a command as the thread would and delivers what it posted.
    int Run(DravonCommandProcessor& command)
    {
        const int result = command.ExecuteOn(m_thread.get());
        m_document.Deliver();
        return result;
    }

    // Replies before this point belong to earlier cases.
    void Mark() { m_mark = m_document.Count(); }

    template <typename Event>
    const Event& OnlyReply()
    {
        EXPECT_EQ(m_document.Count(), m_mark + 1);
        return m_document.As<Event>(m_document.Count() - 1);
    }

    ReplyRecorder m_document;
    size_t m_mark = 0;
    TestConnection* m_connection = nullptr;
    std::unique_ptr<DravonComThread> m_thread;
};

// ---- Single writes answered with their result

TEST_F(DravonCommandsTest, SingleWritesSendTheirTableAndAnswerWithTheResult)
{
    struct Case {
        const char* name;
        std::function<DravonCommandProcessor*(wxEvtHandler*)> make;
        std::string exchange;
        Bytes payload;
        std::function<int32_t(const wxEvent&)> resultOf;
    };
    const auto resultOf = [](auto tag) {
        using Event = decltype(tag);
        return [](const wxEvent& e) { return dynamic_cast<const Event&>(e).GetResult(); };
    };
    const Case cases[] = {
        {"setpoint", [](wxEvtHandler* h) { return new DravonSendSetpointCommand(37.5, h); }, "w108",
         LE32(ZSP::FloatToBits(37.5f)), resultOf(DravonSendSetpointReplyWxEvent(0))},
        {"remote on", [](wxEvtHandler* h) { return new DravonSendRemoteOnOffCommand(true, true, h); }, "w186",
         LE32(ZSP::kRemoteControlCode + 1), resultOf(DravonSendRemoteOnOffReplyWxEvent(0))},
        {"remote off", [](wxEvtHandler* h) { return new DravonSendRemoteOnOffCommand(false, true, h); }, "w186",
         LE32(ZSP::kRemoteControlCode), resultOf(DravonSendRemoteOnOffReplyWxEvent(0))},
        {"on without manual control sends no run word",
         [](wxEvtHandler* h) { return new DravonSendRemoteOnOffCommand(true, false, h); }, "w186", LE32(0),
         resultOf(DravonSendRemoteOnOffReplyWxEvent(0))},
        {"error acknowledge", [](wxEvtHandler* h) { return new DravonErrorAckCommand(h); }, "w133", {1},
         resultOf(DravonErrorAckReplyWxEvent(0))},
        {"delete error history", [](wxEvtHandler* h) { return new DravonDeleteErrorHistoryCommand(h); }, "w196",
         {1}, resultOf(DravonDeleteErrorHistoryReplyWxEvent(0))},
        {"self-commissioning", [](wxEvtHandler* h) { return new DravonStartSelfComCommand(h); }, "w121",
         {ZSP::kSelfCommissioningStartCode}, resultOf(DravonStartSelfComReplyWxEvent(0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string table = c.exchange.substr(1);
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(fails ? "failing" : "succeeding");
            ReplyRecorder own;
            m_drive.ClearLog();
            m_connection->failure.table = fails ? std::stoi(table) : -1;
            std::unique_ptr<DravonCommandProcessor> command(c.make(&own));
            const int expected = fails ? 33 : 0;
            EXPECT_EQ(command->ExecuteOn(m_thread.get()), expected);
            own.Deliver();
            ASSERT_EQ(own.Count(), 1u);
            EXPECT_EQ(c.resultOf(own.At(0)), expected);
            EXPECT_EQ(m_document.Count(), 0u) << "the command's own handler answers";
            if (fails) {
                EXPECT_TRUE(Exchanges().empty());
                continue;
            }
            const std::vector<Exchange> exchanges = Exchanges();
            ASSERT_EQ(exchanges.size(), 1u);
            EXPECT_EQ(exchanges[0].Name(), c.exchange);
            EXPECT_EQ(exchanges[0].payload, c.payload);
        }
    }
}

// ---- Parameter records

TEST_F(DravonCommandsTest, SetParameterReadsModifiesAndWritesByKind)
{
    struct Case {
        const char* name;
        int32_t kind;
        std::vector<std::string> wire;
        bool keepsDriveName;
    };
    const Case cases[] = {
        {"kind 0: only the values change", 0, {"r9", "w9"}, true},
        {"kind 2: written as given", 2, {"w9"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mark();
        const ZSP::ParameterRecord drive = MakeParameter(0x45, "DriveName", 5.0f);
        m_drive.SetTable(9, RecordBytes(drive));
        m_drive.ClearLog();
        const ZSP::ParameterRecord given = MakeParameter(0x45, "Mine", 42.0f);

        DravonSetParameterCommand command(given, c.kind, 0x21);
        EXPECT_EQ(Run(command), 0);
        EXPECT_EQ(ExchangeNames(), c.wire);

        ZSP::ParameterRecord expected = c.keepsDriveName ? drive : given;
        std::memcpy(expected.Bytes() + ZSP::RecordBase::kValue2, given.Bytes() + ZSP::RecordBase::kValue2, 8);
        Bytes sent = RecordBytes(expected);
        sent.push_back(0x21);
        EXPECT_EQ(m_drive.Table(9), sent);

        const auto& reply = OnlyReply<DravonParameterSetWxEvent>();
        EXPECT_EQ(reply.GetKind(), c.kind);
        EXPECT_EQ(reply.GetValueBlock().GetId(), 0x20045u);
        EXPECT_EQ(reply.GetValueBlock().GetResult(), 0);
        EXPECT_EQ(LeadingData(reply.GetValueBlock(), ZSP::RecordBase::kSize), RecordBytes(expected));
    }
}

TEST_F(DravonCommandsTest, SetParameterForAnotherIndexWritesNothing)
{
    m_drive.SetTable(9, RecordBytes(MakeParameter(12, "Other", 1.0f)));
    m_drive.ClearLog();
    DravonSetParameterCommand command(MakeParameter(13, "Mine", 2.0f), 0, 5);
    EXPECT_EQ(Run(command), 4206);
    EXPECT_EQ(ExchangeNames(), std::vector<std::string>{"r9"});
    const auto& reply = OnlyReply<DravonParameterSetWxEvent>();
    EXPECT_EQ(reply.GetValueBlock().GetResult(), 4206);
    EXPECT_EQ(reply.GetValueBlock().GetId(), 0x2000Du);
}

TEST_F(DravonCommandsTest, OperatingPanelWritesByKind)
{
    struct Case {
        const char* name;
        int32_t kind;
        int result;
        std::vector<std::string> wire;
    };
    const Case cases[] = {
        {"kind 2 writes as given", 2, 0, {"w90"}},
        {"kind 0 is refused without a transfer", 0, 49, {}},
        {"an unknown kind is refused", 7, 49, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mark();
        m_drive.ClearLog();
        const ZSP::MMIRecord given = MakeMMI(7, "Panel");
        DravonSetMMIDataCommand command(given, c.kind);
        EXPECT_EQ(Run(command), c.result);
        EXPECT_EQ(ExchangeNames(), c.wire);
        const auto& reply = OnlyReply<DravonParameterSetWxEvent>();
        EXPECT_EQ(reply.GetKind(), c.kind);
        EXPECT_EQ(reply.GetValueBlock().GetId(), 0xE0007u);
        EXPECT_EQ(reply.GetValueBlock().GetResult(), c.result);
        if (c.result == 0) {
            EXPECT_EQ(m_drive.Table(90), RecordBytes(given));
        }
    }
}

// ---- Names

TEST_F(DravonCommandsTest, NamesAreWrittenByIdType)
{
    m_drive.SetTable(9, RecordBytes(MakeParameter(20, "Old", 9.0f)));
    struct Case {
        const char* name;
        uint32_t id;
        std::wstring text;
        int result;
        std::vector<std::string> wire;
    };
    const Case cases[] = {
        {"parameter name", 0x20014, L"Sixteen chars ok", 0, {"r9", "w9"}},
        {"17 characters", 0x20014, L"Seventeen chars!!", 4200, {}},
        {"panel name of 17 characters", 0xE0007, L"Seventeen chars!!", 4200, {}},
        {"unknown id type", 0x70014, L"Name", 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mark();
        m_drive.ClearLog();
        DravonSetNameCommand command(c.id, c.text);
        EXPECT_EQ(Run(command), c.result);
        EXPECT_EQ(ExchangeNames(), c.wire);
        const auto& reply = OnlyReply<DravonParameterSetWxEvent>();
        EXPECT_EQ(reply.GetKind(), 3);
        EXPECT_EQ(reply.GetValueBlock().GetId(), c.id);
        EXPECT_EQ(reply.GetValueBlock().GetResult(), c.result);
    }
    const Bytes written = m_drive.Table(9);
    ASSERT_EQ(written.size(), 61u);
    EXPECT_EQ(written[60], 5) << "a name write carries access byte 5";
    EXPECT_EQ(std::string(written.begin() + 4, written.begin() + 20), "Sixteen chars ok");
}

// ---- Lookup table

TEST_F(DravonCommandsTest, LookupTableGoesOutInPiecesAndStopsAtTheFirstFailure)
{
    ZSP::LookupTableHeader header;
    ZSP::LookupTableData data;
    for (size_t i = 0; i < sizeof header; ++i)
        header[i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < sizeof data; ++i)
        data[i] = static_cast<uint8_t>(i * 7);

    DravonSetSendLUTCommand complete(data, header);
    EXPECT_EQ(Run(complete), 0);
    const std::vector<Exchange> exchanges = Exchanges();
    ASSERT_EQ(exchanges.size(), 37u);
    EXPECT_EQ(exchanges.front().Name(), "W100B000");
    EXPECT_EQ(exchanges[35].Name(), "W100B8C0");
    EXPECT_EQ(exchanges.back().Name(), "W100B900");
    EXPECT_EQ(exchanges.back().count, 40u);
    Bytes image = ToBytes(header, sizeof header);
    const Bytes dataBytes = ToBytes(data, sizeof data);
    image.insert(image.end(), dataBytes.begin(), dataBytes.end());
    EXPECT_EQ(m_drive.Page(0, 0x100B000, image.size()), image);
    const auto& reply = OnlyReply<DravonParameterSetWxEvent>();
    EXPECT_EQ(reply.GetKind(), 1);
    EXPECT_EQ(reply.GetValueBlock().GetId(), 0x180001u);
    EXPECT_EQ(reply.GetValueBlock().GetResult(), 0);

    Mark();
    m_drive.ClearLog();
    m_connection->failure.address = 0x100B080;
    DravonSetSendLUTCommand broken(data, header);
    EXPECT_EQ(Run(broken), 33);
    EXPECT_EQ(ExchangeNames(), (std::vector<std::string>{"W100B000", "W100B040"}));
    EXPECT_EQ(OnlyReply<DravonParameterSetWxEvent>().GetValueBlock().GetResult(), 33);
}

// ---- Flash records and command bytes

TEST_F(DravonCommandsTest, FlashRecordIsWrittenAndReadBackWhenVerified)
{
    ZSP::TransferBuffer record;
    for (uint8_t i = 0; i < 16; ++i)
        record.Data()[i] = static_cast<uint8_t>(0x10 + i);
    record.SetLength(16);
    struct Case {
        bool verify;
        std::vector<std::string> wire;
    };
    const Case cases[] = {{false, {"W2000"}}, {true, {"W2000", "R2000"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verify);
        Mark();
        m_drive.ClearLog();
        DravonWriteFlashRecordCommand command(0x2000, c.verify, record);
        EXPECT_EQ(Run(command), 0);
        EXPECT_EQ(ExchangeNames(), c.wire);
        EXPECT_EQ(m_drive.Page(0x80, 0x2000, 16), ToBytes(record.Data(), 16));
        const auto& reply = OnlyReply<DravonWriteFlashRecordReplyWxEvent>();
        EXPECT_EQ(reply.GetResult(), 0);
        EXPECT_EQ(reply.GetAddress(), 0x2000);
    }
}

TEST_F(DravonCommandsTest, CommandByteIsSentAndHandedBackWithTheArgument)
{
    DravonSendCommandCommand command(0x12, 77);
    EXPECT_EQ(Run(command), 0);
    const std::vector<Exchange> exchanges = Exchanges();
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(exchanges[0].Name(), "w3");
    EXPECT_EQ(exchanges[0].payload, Bytes{0x12});
    const auto& reply = OnlyReply<DravonCommandReplyWxEvent>();
    EXPECT_EQ(reply.GetResult(), 0);
    EXPECT_EQ(reply.GetArgument(), 77);
    EXPECT_EQ(reply.GetCommandByte(), 0x12);
}

// ---- I/O stimulation and the connection

TEST_F(DravonCommandsTest, IoStimulationWritesBothBlocksThenTheWord)
{
    ZSP::IoStimulationValues first;
    ZSP::IoStimulationWord second;
    for (size_t i = 0; i < sizeof first; ++i)
        first[i] = static_cast<uint8_t>(i + 1);
    for (size_t i = 0; i < sizeof second; ++i)
        second[i] = static_cast<uint8_t>(0x80 + i);
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        Mark();
        m_drive.ClearLog();
        m_connection->failure.table = fails ? 155 : -1;
        DravonWriteIOStimulationCommand command(first, second, 0x01020304, nullptr);
        const int expected = fails ? 33 : 0;
        EXPECT_EQ(Run(command), expected);
        EXPECT_EQ(ExchangeNames(), fails ? std::vector<std::string>{"w154"}
                                         : (std::vector<std::string>{"w154", "w155", "w153"}));
        const auto& reply = OnlyReply<DravonParameterSetWxEvent>();
        EXPECT_EQ(reply.GetKind(), 0);
        EXPECT_EQ(reply.GetValueBlock().GetId(), 0xD0000u);
        EXPECT_EQ(reply.GetValueBlock().GetResult(), expected);
    }
    EXPECT_EQ(m_drive.Table(153), (Bytes{4, 3, 2, 1}));
}

TEST_F(DravonCommandsTest, DisconnectClosesAndAnswersWithTheResult)
{
    DravonDisconnectCommand command;
    EXPECT_EQ(Run(command), 0);
    EXPECT_FALSE(m_connection->IsConnected());
    ASSERT_GE(m_document.Count(), 1u);
    EXPECT_EQ(m_document.As<DravonDisconnectInfoWxEvent>(0).GetResult(), 0);
}

TEST_F(DravonCommandsTest, ConnectAnswersWithTheOpeningsCode)
{
    ReplyRecorder own;
    DravonConnectCommand command(L"not a port", &own);
    const int result = command.ExecuteOn(m_thread.get());
    EXPECT_NE(result, 0);
    own.Deliver();
    ASSERT_EQ(own.Count(), 1u);
    EXPECT_EQ(own.As<DravonConnectInfoWxEvent>(0).GetCode(), result);
}

// ---- Reboot

TEST_F(DravonCommandsTest, RebootAnswersAfterTwelveSeconds)
{
    ReplyRecorder own;
    DravonRebootCommand command(9, &own);
    unsigned slept = 0;
    command.SetSleeper([&](unsigned ms) { slept += ms; });
    EXPECT_EQ(Run(command), 0);
    EXPECT_EQ(slept, 12000u);
    EXPECT_EQ(ExchangeNames(), std::vector<std::string>{"w3"});
    EXPECT_EQ(Exchanges()[0].payload, Bytes{0x80});
    EXPECT_FALSE(m_connection->IsConnected());

    ASSERT_EQ(m_document.Count(), 1u);
    EXPECT_EQ(m_document.As<DravonConnectInfoWxEvent>(0).GetCode(), DravonConnectInfoWxEvent::kNotConnected);
    own.Deliver();
    ASSERT_EQ(own.Count(), 1u);
    const auto& reply = own.As<DravonCommandReplyWxEvent>(0);
    EXPECT_EQ(reply.GetResult(), 0);
    EXPECT_EQ(reply.GetArgument(), 9);
    EXPECT_EQ(reply.GetCommandByte(), 0x80);
}

TEST_F(DravonCommandsTest, RebootStoppedDuringTheWaitAnswersNothing)
{
    ReplyRecorder own;
    DravonRebootCommand command(9, &own);
    int naps = 0;
    command.SetSleeper([&](unsigned) {
        if (++naps == 5)
            m_thread->RequestStop();
    });
    EXPECT_EQ(Run(command), 4205);
    EXPECT_EQ(naps, 5);
    own.Deliver();
    EXPECT_EQ(own.Count(), 0u);
}

// ---- Queueing

TEST_F(DravonCommandsTest, QueuedCommandsRunOnTheThreadAndAnswerItsHandler)
{
    ASSERT_TRUE(DravonSendSetpoint(m_thread.get(), nullptr, 10.0));
    ASSERT_TRUE(DravonSendCommand(m_thread.get(), 0x12, 3));
    for (int i = 0; i < 10 && m_thread->RunOnePass(); ++i) {
    }
    m_document.Deliver();
    EXPECT_EQ(ExchangeNames(), (std::vector<std::string>{"w108", "w3"}));
    ASSERT_EQ(m_document.Count(), 2u);
    EXPECT_EQ(m_document.As<DravonSendSetpointReplyWxEvent>(0).GetResult(), 0);
    EXPECT_EQ(m_document.As<DravonCommandReplyWxEvent>(1).GetArgument(), 3);
}

TEST_F(DravonCommandsTest, ValueListsAskForTheErrorHistoryAndEveryParameter)
{
    struct Case {
        const char* name;
        std::function<bool(DravonComThread*)> request;
        uint32_t firstId;
        size_t count;
    };
    const Case cases[] = {
        {"error history", DravonRequestValueList, 0xB0000, 20},
        {"parameters", DravonRequestParameterList, 0x20000, 0x1E1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mark();
        ASSERT_TRUE(c.request(m_thread.get()));
        for (size_t i = 0; i < 2 * c.count && m_thread->RunOnePass(); ++i) {
        }
        m_document.Deliver();
        std::vector<uint32_t> ids;
        for (size_t i = m_mark; i < m_document.Count(); ++i)
            if (auto* value = dynamic_cast<const DravonValueWxEvent*>(&m_document.At(i)))
                ids.push_back(value->GetValueBlock().GetId());
        ASSERT_EQ(ids.size(), c.count);
        EXPECT_EQ(ids.front(), c.firstId);
        EXPECT_EQ(ids.back(), c.firstId + c.count - 1);
    }
}

TEST_F(DravonCommandsTest, AHighRequestIsServedBeforeANormalOne)
{
    m_drive.SetTable(108, LE32(0));
    m_drive.SetTable(109, LE32(0));
    ASSERT_TRUE(DravonRequestParameterValue(m_thread.get(), 0x6006C));
    ASSERT_TRUE(DravonRequestParameterValueHigh(m_thread.get(), 0x7006D));
    for (int i = 0; i < 10 && m_thread->RunOnePass(); ++i) {
    }
    EXPECT_EQ(ExchangeNames(), (std::vector<std::string>{"r109", "r108"}));
}

TEST(DravonCommandQueueing, EveryFunctionRefusesAMissingThread)
{
    ZSP::LookupTableData data{};
    ZSP::LookupTableHeader header{};
    ZSP::IoStimulationValues first{};
    ZSP::IoStimulationWord second{};
    const std::function<bool()> calls[] = {
        [] { return DravonSendConnect(nullptr, L"COM1", nullptr); },
        [] { return DravonSendDisconnect(nullptr); },
        [&] { return DravonSendIOStimulation(nullptr, 0, first, second, nullptr); },
        [] { return DravonSendSetParameter(nullptr, ZSP::ParameterRecord(), 0, 0); },
        [] { return DravonSendSetMMIData(nullptr, ZSP::MMIRecord(), 2); },
        [&] { return DravonSendLookupTable(nullptr, data, header); },
        [] { return DravonSendErrorAck(nullptr, nullptr); },
        [] { return DravonSendDeleteErrorHistory(nullptr, nullptr); },
        [] { return DravonSendCommand(nullptr, 1, 0); },
        [] { return DravonSendWriteFlashRecord(nullptr, 0, ZSP::TransferBuffer(), true); },
        [] { return DravonSendStartSelfCom(nullptr, nullptr); },
        [] { return DravonSendReboot(nullptr, 0, nullptr); },
        [] { return DravonSendSetpoint(nullptr, nullptr, 1.0); },
        [] { return DravonSendRemoteOnOff(nullptr, true, true, nullptr); },
        [] { return DravonSendSetName(nullptr, 0x20001, L"Name"); },
        [] { return DravonRequestParameterValue(nullptr, 0x20001); },
        [] { return DravonRequestParameterValueHigh(nullptr, 0x20001); },
        [] { return DravonRequestValueList(nullptr); },
        [] { return DravonRequestParameterList(nullptr); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(calls[i]());
    }
}

} // namespace
