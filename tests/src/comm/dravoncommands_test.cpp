/*
 * Runs drive commands against a simulated drive and compares what went over the wire, what the
 * drive's tables and pages then hold, and which reply events came back. Commands are either
 * executed directly on the thread object or queued through the DravonSend and DravonRequest
 * functions and worked off with RunOnePass. Replies stay in a recorder until Deliver is called, so
 * counts are read after it. Loops over cases share one drive and one document recorder, which is
 * why they clear the exchange log and mark the reply count before each case. A failure set on the
 * connection makes the matching transfer return 33.
 */
#include "src/comm/dravoncommands.h"

#include "src/comm/commresults.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/dravonreplyevents.h"
#include "core/lmscoperawdata.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/comm/scopenotifier_support.h"
#include "tests/src/comm/zspdrive_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using namespace zsptest;

// Takes only the first count bytes, so a comparison ignores whatever the block holds after them.
Bytes LeadingData(const ZSP::ValueBlock& block, size_t count)
{
    return ToBytes(block.Data(), count);
}

// Adds to the thread fixture a way to run one command and to pick out its reply. m_document
// collects what goes to the thread's own handler; a command given its own handler answers there
// instead, and that test has to deliver its own recorder.
class DravonCommandsTest : public DravonThreadTest {
protected:
    // Runs a command as the thread would and delivers what it posted.
    int Run(DravonCommandProcessor& command)
    {
        // Executes at once, bypassing the queue, so neither queue order nor replacement of waiting
        // commands plays a part here. Delivery must follow before the caller counts replies.
        const int result = command.ExecuteOn(m_thread.get());
        m_document.Deliver();
        return result;
    }

    // Replies before this point belong to earlier cases.
    void Mark() { m_mark = m_document.Count(); }

    // Requires exactly one reply since the last Mark and returns it as the given event type. A
    // test with a single case needs no Mark because m_mark starts at 0; a loop that forgets it
    // fails on the second case. The check is an EXPECT because GoogleTest's fatal assertions can't
    // be used in a function that returns a value.
    template <typename Event>
    const Event& OnlyReply()
    {
        EXPECT_EQ(m_document.Count(), m_mark + 1);
        return m_document.As<Event>(m_document.Count() - 1);
    }

    // Number of document replies that belong to earlier cases, not an index into the current one.
    size_t m_mark = 0;
};

// ---- Single writes answered with their result

TEST_F(DravonCommandsTest, SingleWritesSendTheirTableAndAnswerWithTheResult)
{
    struct Case {
        const char* name;
        // Returns a raw pointer that the loop below takes over in a unique_ptr. A factory is
        // needed because each case runs twice and each run gets a fresh command with its own
        // handler.
        std::function<DravonCommandProcessor*(wxEvtHandler*)> make;
        // A direction letter and the target: lower-case w and r with a decimal table number,
        // upper-case W and R with a hexadecimal address. "w108" is a write to table 108.
        std::string exchange;
        Bytes payload;
        std::function<int32_t(const wxEvent&)> resultOf;
    };
    // The argument is used only for its type. The returned function casts by reference, so a reply
    // of another type throws std::bad_cast and fails the test instead of yielding a wrong number.
    const auto resultOf = [](auto tag) {
        using Event = decltype(tag);
        return [](const wxEvent& e) { return dynamic_cast<const Event&>(e).GetResult(); };
    };
    // The set point arrives as a double but goes out as the four bytes of a 32-bit float. Remote
    // control has three outcomes in table 186: the code plus 1 for on, the bare code for off, and
    // 0 when manual control is not asked for, even with "on".
    const Case cases[] = {
        {"setpoint", [](wxEvtHandler* h) { return new DravonSendSetpointCommand(37.5, 0xD005D, h); }, "w108",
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
        // Drops the direction letter, so "w108" gives 108, the table whose transfer is made to
        // fail in the second round.
        const std::string table = c.exchange.substr(1);
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(fails ? "failing" : "succeeding");
            ReplyRecorder own;
            m_drive.ClearLog();
            // -1 matches no table and so switches the failure off again for the succeeding round.
            m_connection->failure.table = fails ? std::stoi(table) : -1;
            std::unique_ptr<DravonCommandProcessor> command(c.make(&own));
            const int expected = fails ? 33 : 0;
            EXPECT_EQ(command->ExecuteOn(m_thread.get()), expected);
            own.Deliver();
            ASSERT_EQ(own.Count(), 1u);
            EXPECT_EQ(c.resultOf(own.At(0)), expected);
            EXPECT_EQ(m_document.Count(), 0u) << "the command's own handler answers";
            // The failing transfer never shows up in the drive's log, so the list is empty and
            // there is no payload to compare.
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
    // Kind 0 is a read-modify-write: the record is fetched first so that fields other than the
    // values survive. Kind 2 sends the caller's record whole and needs no read.
    const Case cases[] = {
        {"kind 0: only the values change", 0, {"r9", "w9"}, true},
        {"kind 2: written as given", 2, {"w9"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mark();
        const ZSP::ParameterRecord drive = MakeParameter(0x45, "DriveName", 5.0f);
        // Set again for each case because the previous one has overwritten table 9. The log is
        // cleared afterwards so that only the command's own exchanges are compared.
        m_drive.SetTable(9, RecordBytes(drive));
        m_drive.ClearLog();
        const ZSP::ParameterRecord given = MakeParameter(0x45, "Mine", 42.0f);

        DravonSetParameterCommand command(given, c.kind, 0x21);
        EXPECT_EQ(Run(command), 0);
        EXPECT_EQ(ExchangeNames(), c.wire);

        // For kind 0 this is the drive's record with eight bytes from kValue2 on taken from the
        // given one: the name stays "DriveName" while the value moves from 5 to 42. For kind 2 the
        // copy changes nothing, as source and target are already equal.
        ZSP::ParameterRecord expected = c.keepsDriveName ? drive : given;
        std::memcpy(expected.Bytes() + ZSP::RecordBase::kValue2, given.Bytes() + ZSP::RecordBase::kValue2, 8);
        Bytes sent = RecordBytes(expected);
        // The access byte follows the record on the wire; the reply block is compared without it.
        sent.push_back(0x21);
        EXPECT_EQ(m_drive.Table(9), sent);

        const auto& reply = OnlyReply<DravonParameterSetWxEvent>();
        EXPECT_EQ(reply.GetKind(), c.kind);
        // The id joins the type and the record's index: 0x20000 + 0x45.
        EXPECT_EQ(reply.GetValueBlock().GetId(), 0x20045u);
        EXPECT_EQ(reply.GetValueBlock().GetResult(), 0);
        EXPECT_EQ(LeadingData(reply.GetValueBlock(), ZSP::RecordBase::kSize), RecordBytes(expected));
    }
}

TEST_F(DravonCommandsTest, SetParameterForAnotherIndexWritesNothing)
{
    // The read returns the record of index 12 while the command carries 13. Writing then would put
    // the values into the wrong parameter, so the command has to stop with 4206 after the read.
    m_drive.SetTable(9, RecordBytes(MakeParameter(12, "Other", 1.0f)));
    m_drive.ClearLog();
    DravonSetParameterCommand command(MakeParameter(13, "Mine", 2.0f), 0, 5);
    EXPECT_EQ(Run(command), 4206);
    EXPECT_EQ(ExchangeNames(), std::vector<std::string>{"r9"});
    const auto& reply = OnlyReply<DravonParameterSetWxEvent>();
    EXPECT_EQ(reply.GetValueBlock().GetResult(), 4206);
    // 0x2000D holds 13, the index that was asked for, not the 12 that was read. A listener can so
    // match the failure to its own request.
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
    // Unlike parameter records, panel records have no read-modify-write: kind 0 gives 49 just like
    // an unknown kind, and nothing is sent. The refusal is still answered, with the kind and id of
    // the request.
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
        // Table 90 is compared only after a successful write, since a refused command leaves it as
        // it was.
        if (c.result == 0) {
            EXPECT_EQ(m_drive.Table(90), RecordBytes(given));
        }
    }
}

// ---- Names

TEST_F(DravonCommandsTest, NamesAreWrittenByIdType)
{
    // Filled once, outside the loop. Index 20 is 0x14, the low part of the id 0x20014 used below,
    // so the read before the name write finds the matching record.
    m_drive.SetTable(9, RecordBytes(MakeParameter(20, "Old", 9.0f)));
    struct Case {
        const char* name;
        uint32_t id;
        std::wstring text;
        int result;
        std::vector<std::string> wire;
    };
    // Names may have at most 16 characters. Both the length and the id type are checked before any
    // transfer, which is why the refused rows have an empty wire list. The id's upper part selects
    // the kind of name: 0x2 a parameter, 0xE a panel.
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
        // Name writes are reported as kind 3, including those that were refused.
        EXPECT_EQ(reply.GetKind(), 3);
        EXPECT_EQ(reply.GetValueBlock().GetId(), c.id);
        EXPECT_EQ(reply.GetValueBlock().GetResult(), c.result);
    }
    // Only the first row wrote anything, so its bytes are still there after the loop. 61 bytes are
    // the 60-byte record plus the access byte, and the name fills offsets 4 to 19 completely,
    // without a terminator.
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
    // Header and data get different running patterns, so a piece sent twice, left out or put at
    // the wrong address changes the image compared below.
    for (size_t i = 0; i < sizeof header; ++i)
        header[i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < sizeof data; ++i)
        data[i] = static_cast<uint8_t>(i * 7);

    DravonSetSendLUTCommand complete(data, header);
    EXPECT_EQ(Run(complete), 0);
    const std::vector<Exchange> exchanges = Exchanges();
    // Pieces start 0x40 apart: 36 of 64 bytes and a last one of 40, together 2344 bytes. Piece 35,
    // counted from 0, starts at 35 * 64 = 0x8C0, and the last at 36 * 64 = 0x900.
    ASSERT_EQ(exchanges.size(), 37u);
    EXPECT_EQ(exchanges.front().Name(), "W100B000");
    EXPECT_EQ(exchanges[35].Name(), "W100B8C0");
    EXPECT_EQ(exchanges.back().Name(), "W100B900");
    EXPECT_EQ(exchanges.back().count, 40u);
    // The header comes first and the data follows without a gap, as one continuous image on the
    // drive.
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
    // This is the start of the third piece. The two before it go out, the third returns 33, and
    // the remaining 34 must not be tried; the single reply carries the 33.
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
    // Verification adds a read of the same address after the write. Without it the command is a
    // single write.
    const Case cases[] = {{false, {"W2000"}}, {true, {"W2000", "R2000"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verify);
        Mark();
        m_drive.ClearLog();
        DravonWriteFlashRecordCommand command(0x2000, c.verify, record);
        EXPECT_EQ(Run(command), 0);
        EXPECT_EQ(ExchangeNames(), c.wire);
        // Flash records are kept under page kind 0x80, while the lookup table's image is read from
        // kind 0.
        EXPECT_EQ(m_drive.Page(0x80, 0x2000, 16), ToBytes(record.Data(), 16));
        const auto& reply = OnlyReply<DravonWriteFlashRecordReplyWxEvent>();
        EXPECT_EQ(reply.GetResult(), 0);
        EXPECT_EQ(reply.GetAddress(), 0x2000);
    }
}

TEST_F(DravonCommandsTest, AFlashRecordThatReadsBackDifferentlyGives9)
{
    ZSP::TransferBuffer record;
    record.Fill(0x5A);
    record.SetLength(8);
    m_drive.SetPage(0x80, 0x3000, Bytes(8, 0xFF));
    // The drive still accepts the write but keeps its 0xFF bytes, so the read-back can't match the
    // 0x5A record.
    m_drive.SetPageKindReadOnly(0x80, true);
    struct Case {
        bool verify;
        int result;
        std::vector<std::string> wire;
    };
    // The same write gives 0 without verification and 9 with it: an unverified result says only
    // that the transfer went through, not that the flash holds the record.
    const Case cases[] = {{false, 0, {"W3000"}}, {true, 9, {"W3000", "R3000"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verify);
        Mark();
        m_drive.ClearLog();
        DravonWriteFlashRecordCommand command(0x3000, c.verify, record);
        EXPECT_EQ(Run(command), c.result);
        EXPECT_EQ(ExchangeNames(), c.wire);
        const auto& reply = OnlyReply<DravonWriteFlashRecordReplyWxEvent>();
        EXPECT_EQ(reply.GetResult(), c.result);
        EXPECT_EQ(reply.GetAddress(), 0x3000);
    }
}

TEST_F(DravonCommandsTest, CommandByteIsSentAndHandedBackWithTheArgument)
{
    // Only the byte 0x12 goes to the drive. The 77 stays on this side and comes back in the reply,
    // so a caller can tell which of its requests was answered.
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
    // The succeeding round has to come first: the check of table 153 after the loop relies on the
    // word it wrote, since the failing round never gets that far.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        Mark();
        m_drive.ClearLog();
        m_connection->failure.table = fails ? 155 : -1;
        // With no handler given, the reply goes to the thread's own handler and so reaches
        // m_document.
        DravonWriteIOStimulationCommand command(first, second, 0x01020304, nullptr);
        const int expected = fails ? 33 : 0;
        EXPECT_EQ(Run(command), expected);
        // The word in table 153 goes last, after both value blocks are in place. When the second
        // block fails, the word is not sent, so the drive isn't told to act on half-written
        // values.
        EXPECT_EQ(ExchangeNames(), fails ? std::vector<std::string>{"w154"}
                                         : (std::vector<std::string>{"w154", "w155", "w153"}));
        const auto& reply = OnlyReply<DravonParameterSetWxEvent>();
        EXPECT_EQ(reply.GetKind(), 0);
        EXPECT_EQ(reply.GetValueBlock().GetId(), 0xD0000u);
        EXPECT_EQ(reply.GetValueBlock().GetResult(), expected);
    }
    // The word is sent with its low byte first, so 0x01020304 appears as 4, 3, 2, 1.
    EXPECT_EQ(m_drive.Table(153), (Bytes{4, 3, 2, 1}));
}

TEST_F(DravonCommandsTest, DisconnectClosesAndAnswersWithTheResult)
{
    DravonDisconnectCommand command;
    EXPECT_EQ(Run(command), 0);
    EXPECT_FALSE(m_connection->IsConnected());
    // Pins only the first reply as the command's own; further events after it are allowed.
    ASSERT_GE(m_document.Count(), 1u);
    EXPECT_EQ(m_document.As<DravonDisconnectInfoWxEvent>(0).GetResult(), 0);
}

TEST_F(DravonCommandsTest, ConnectAnswersWithTheOpeningsCode)
{
    ReplyRecorder own;
    // The text names no port, so opening fails. The test doesn't fix the code; it requires that
    // the reply carries the same non-zero code the command returned.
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
    // Replaces the real wait, so the test runs at once and can add up how long the command meant
    // to sleep. It must be set before the command runs.
    command.SetSleeper([&](unsigned ms) { slept += ms; });
    EXPECT_EQ(Run(command), 0);
    EXPECT_EQ(slept, 12000u);
    // Rebooting uses the same table 3 as ordinary command bytes, with 0x80 as the byte.
    EXPECT_EQ(ExchangeNames(), std::vector<std::string>{"w3"});
    EXPECT_EQ(Exchanges()[0].payload, Bytes{0x80});
    EXPECT_FALSE(m_connection->IsConnected());

    // Two listeners are told different things: the thread's handler learns that the link is gone,
    // while the command's own handler gets the command reply with its argument 9.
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
    // The wait is made of many short naps with a look at the stop request between them. A stop
    // during the fifth nap ends it there: the count stays at 5, the result is 4205, and the
    // handler, which may be on its way out too, gets no reply.
    command.SetSleeper([&](unsigned) {
        if (++naps == 5)
            m_thread->RequestStop();
    });
    EXPECT_EQ(Run(command), 4205);
    EXPECT_EQ(naps, 5);
    own.Deliver();
    EXPECT_EQ(own.Count(), 0u);
}

// ---- Oscilloscope

class DravonScopeCommandsTest : public DravonCommandsTest {
protected:
    // Gives the thread a sample store and a notifier on top of the base set-up. The two channel
    // ids show up again in the start request: the low byte of 0x7006C is 108 and the second id is
    // 12; the channels left at the invalid id 0 are sent as 0.
    void SetUp() override
    {
        DravonCommandsTest::SetUp();
        m_data.SetInvalidId(0);
        m_data.SetChannelId(0, 0x7006C);
        m_data.SetChannelId(1, 12);
        m_thread->SetScope(m_store, m_sharedNotifier);
    }

    std::shared_ptr<lm::ScopeRawData> m_store = std::make_shared<lm::ScopeRawData>(10, 4, true);
    std::shared_ptr<RecordingScopeNotifier> m_sharedNotifier = std::make_shared<RecordingScopeNotifier>();
    // A reference into *m_store, so it must stay declared after it: members are initialised in the
    // order of declaration. The store and the notifier are shared pointers because the thread is
    // given them as well.
    lm::ScopeRawData& m_data = *m_store;
    RecordingScopeNotifier& m_notifier = *m_sharedNotifier;
};

TEST_F(DravonScopeCommandsTest, OscilloscopeCommandsStartAndStopPollingAndAnswerWithTheirKind)
{
    struct Case {
        const char* name;
        int32_t mode;
        bool withStore;
        std::vector<std::string> wire;
        int32_t kind;
        int result;
        ScopeCalls said;
    };
    // Stopping needs no transfer; it only ends the polling and tells the notifier. A start without
    // a store is answered as kind 1 with 4201 and sends nothing. An unknown mode still gets a
    // reply, with kind 0 and result 0, but has no other effect.
    const Case cases[] = {
        {"start", 0, true, {"w1"}, 1, 0, {{"started", 0}}},
        {"stop", 1, true, {}, 2, 0, {{"stopped", 0}}},
        {"start without sample store", 0, false, {}, 1, 4201, {}},
        {"unknown mode", 5, true, {}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mark();
        m_drive.ClearLog();
        m_notifier.calls.clear();
        // Set for each case, because the row without a store takes it away and the next row needs
        // it back.
        m_thread->SetScope(c.withStore ? m_store : nullptr, m_sharedNotifier);
        DravonOscilloscopeCommand command(c.mode, 100, 10, false, false, false);
        EXPECT_EQ(Run(command), c.result);
        EXPECT_EQ(ExchangeNames(), c.wire);
        EXPECT_EQ(m_notifier.calls, c.said);
        const auto& reply = OnlyReply<DravonOscilloscopeWxEvent>();
        EXPECT_EQ(reply.GetKind(), c.kind);
        EXPECT_EQ(reply.GetResult(), c.result);
    }
    // Written by the first row, the only one that sends w1. Bytes 1 and 2 are the channels from
    // SetUp, 108 and 12.
    EXPECT_EQ(m_drive.Table(1), (Bytes{88, 108, 12, 0, 0, 0, 0, 0}));
}

TEST_F(DravonScopeCommandsTest, InternalScopeCommandsReachTheDrivesOwnScopeWithoutAReply)
{
    m_drive.SetTable(197, Bytes(48, 0));
    struct Case {
        const char* name;
        int32_t mode;
        std::vector<std::string> wire;
        uint32_t startWord; // word 0 of a settings write
        ScopeCalls said;
    };
    // Modes 0 to 2 write the same settings table and all report "started"; only mode 0 puts 1 into
    // the start word. Modes 3 and 4 only read, and an unknown mode does nothing and still returns
    // 0.
    const Case cases[] = {
        {"write and start", 0, {"w197"}, 1, {{"started", 0}}},
        {"write without start", 1, {"w197"}, 0, {{"started", 0}}},
        {"settings only", 2, {"w197"}, 0, {{"started", 0}}},
        {"status", 3, {"r197"}, 0, {{"status", 0}}},
        {"information", 4, {"R30000"}, 0, {{"info", 0}}},
        {"unknown mode", 9, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mark();
        m_drive.ClearLog();
        m_notifier.calls.clear();
        // The values can be traced into the checks below: 3 becomes the word at offset 4, 1.5 the
        // float at offset 28, and 0x30000 the address read in the information row.
        DravonInternalScopeCommand command(c.mode, 3, 6, 1.5, 8, 0x30000, 0, 0);
        EXPECT_EQ(Run(command), 0);
        EXPECT_EQ(ExchangeNames(), c.wire);
        EXPECT_EQ(m_notifier.calls, c.said);
        // Results of these commands reach the notifier only; the document must not receive an
        // event.
        EXPECT_EQ(m_document.Count(), m_mark);
        if (c.wire == std::vector<std::string>{"w197"}) {
            const Bytes written = m_drive.Table(197);
            ASSERT_EQ(written.size(), 36u);
            EXPECT_EQ(ZSP::GetLE32(written.data()), c.startWord);
            EXPECT_EQ(ZSP::GetLE32(written.data() + 4), 3u);
            EXPECT_EQ(ZSP::GetLE32(written.data() + 28), ZSP::FloatToBits(1.5f));
        }
    }
}

// Uses its own harness instead of the fixture because it needs a drive with two controllers. The
// drive's own scope has to be addressed at 2, and the polled oscilloscope at 1, over the same
// connection.
TEST(DravonScopeCommandTargets, TheDrivesOwnScopeIsOnTheSecondController)
{
    DriveHarness harness;
    harness.StartDrive(2, 0x0390);
    auto connection = std::make_unique<TestConnection>();
    harness.Connect(*connection);
    // The thread takes ownership of the connection, so it has to be connected before it is moved
    // in.
    DravonComThread thread(std::move(connection));
    auto store = std::make_shared<lm::ScopeRawData>(10, 4, true);
    thread.SetScope(store, nullptr);
    // The last request: its exchange and the bus address it went to.
    const auto last = [&] {
        const std::vector<fakedrive::Frame> requests = harness.m_drive.Requests();
        const std::vector<std::string> names = harness.ExchangeNames();
        return requests.empty() ? std::make_pair(std::string(), Bytes())
                                : std::make_pair(names.back(), requests.back().address);
    };

    DravonInternalScopeCommand status(DravonInternalScopeCommand::kReadStatus, 0, 0, 0.0, 0);
    status.ExecuteOn(&thread);
    // This drive answers status requests in table 80, whereas the fixture's drive in the test
    // above is read in table 197.
    EXPECT_EQ(last(), std::make_pair(std::string("r80"), Bytes{2}));
    DravonOscilloscopeCommand start(DravonOscilloscopeCommand::kStart, 100, 10, false, false, false);
    start.ExecuteOn(&thread);
    EXPECT_EQ(last(), std::make_pair(std::string("w1"), Bytes{1}));
}

// ---- Queueing

// Keeps the lock time-out each queueing function asks for.
class TimeoutRecordingThread : public DravonComThread {
public:
    using DravonComThread::DravonComThread;

    // Records the time-out and then calls the real function, so queueing and its return value stay
    // as they are.
    bool RequestValue(uint32_t key, int queue, unsigned timeoutMs) override
    {
        timeouts.push_back(timeoutMs);
        return DravonComThread::RequestValue(key, queue, timeoutMs);
    }
    // A whole list of keys adds one entry, which is how a request for hundreds of parameters can
    // be seen to wait just once.
    bool RequestValues(const std::vector<uint32_t>& keys, int queue, unsigned timeoutMs) override
    {
        timeouts.push_back(timeoutMs);
        return DravonComThread::RequestValues(keys, queue, timeoutMs);
    }
    bool AddCommand(lmx::ThreadCommandProcessor* command, unsigned timeoutMs) override
    {
        timeouts.push_back(timeoutMs);
        return DravonComThread::AddCommand(command, timeoutMs);
    }

    std::vector<unsigned> timeouts;
};

TEST_F(DravonScopeCommandsTest, QueuedScopeCommandsBuildTheirModes)
{
    m_drive.SetTable(197, Bytes(48, 0));
    struct Case {
        const char* name;
        std::function<bool(DravonComThread*)> queue;
        std::vector<std::string> wire;
        int32_t replyKind; // -1: no reply
        uint32_t startWord;
    };
    // Only a start argument of exactly 1 sets the start word; both 0 and 2 give 0. "Settings only"
    // writes the same table without starting.
    const Case cases[] = {
        {"start", [](DravonComThread* t) { return DravonSendScopeStart(t, 100, 10, true, false, false); }, {"w1"}, 1,
         0},
        {"stop", DravonSendScopeStop, {}, 2, 0},
        {"settings with start 1",
         [](DravonComThread* t) { return DravonSendScopeSettings(t, 1, 0, 0.0, 0, 1); }, {"w197"}, -1, 1},
        {"settings with start 0",
         [](DravonComThread* t) { return DravonSendScopeSettings(t, 1, 0, 0.0, 0, 0); }, {"w197"}, -1, 0},
        {"settings with start 2",
         [](DravonComThread* t) { return DravonSendScopeSettings(t, 1, 0, 0.0, 0, 2); }, {"w197"}, -1, 0},
        {"settings only", [](DravonComThread* t) { return DravonSendScopeSettingsOnly(t, 1, 0, 0.0, 0); }, {"w197"},
         -1, 0},
        {"status", [](DravonComThread* t) { return DravonSendReadScopeStatus(t, 1, 0, 0.0, 0); }, {"r197"}, -1, 0},
        {"information", [](DravonComThread* t) { return DravonSendReadScopeInfo(t, 0x1000, 1, 2); }, {"R2FC0"}, -1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mark();
        m_drive.ClearLog();
        // Queueing must not send anything by itself; the single pass that follows takes the
        // command off the queue and executes it.
        ASSERT_TRUE(c.queue(m_thread.get()));
        EXPECT_TRUE(m_thread->RunOnePass());
        // Stopped after each row, so that a scope begun by a settings row is not still active when
        // the next row runs.
        m_thread->StopInternalScope();
        m_document.Deliver();
        EXPECT_EQ(ExchangeNames(), c.wire);
        // Rows with -1 must leave the document untouched, as their outcome goes to the scope
        // notifier instead.
        if (c.replyKind >= 0) {
            EXPECT_EQ(OnlyReply<DravonOscilloscopeWxEvent>().GetKind(), c.replyKind);
        } else {
            EXPECT_EQ(m_document.Count(), m_mark);
        }
        if (c.wire == std::vector<std::string>{"w197"}) {
            EXPECT_EQ(ZSP::GetLE32(m_drive.Table(197).data()), c.startWord);
        }
    }
}

TEST(DravonCommandQueueing, EveryFunctionRefusesAMissingThreadAndWaitsForTheQueueOnce)
{
    // Has no connection and is never run: the commands are only put in its queue, so the test sees
    // queueing alone.
    TimeoutRecordingThread thread;
    ZSP::LookupTableData data{};
    ZSP::LookupTableHeader header{};
    ZSP::IoStimulationValues first{};
    ZSP::IoStimulationWord second{};
    const std::function<bool(DravonComThread*)> calls[] = {
        [](DravonComThread* t) { return DravonSendConnect(t, L"COM1", nullptr); },
        [](DravonComThread* t) { return DravonSendDisconnect(t); },
        [&](DravonComThread* t) { return DravonSendIOStimulation(t, 0, first, second, nullptr); },
        [](DravonComThread* t) { return DravonSendSetParameter(t, ZSP::ParameterRecord(), 0, 0); },
        [](DravonComThread* t) { return DravonSendSetMMIData(t, ZSP::MMIRecord(), 2); },
        [&](DravonComThread* t) { return DravonSendLookupTable(t, data, header); },
        [](DravonComThread* t) { return DravonSendErrorAck(t, nullptr); },
        [](DravonComThread* t) { return DravonSendDeleteErrorHistory(t, nullptr); },
        [](DravonComThread* t) { return DravonSendCommand(t, 1, 0); },
        [](DravonComThread* t) { return DravonSendWriteFlashRecord(t, 0, ZSP::TransferBuffer(), true); },
        [](DravonComThread* t) { return DravonSendStartSelfCom(t, nullptr); },
        [](DravonComThread* t) { return DravonSendReboot(t, 0, nullptr); },
        [](DravonComThread* t) { return DravonSendSetpoint(t, nullptr, 1.0, 0xD005D); },
        [](DravonComThread* t) { return DravonSendRemoteOnOff(t, true, true, nullptr); },
        [](DravonComThread* t) { return DravonSendSetName(t, 0x20001, L"Name"); },
        [](DravonComThread* t) { return DravonSendScopeStart(t, 100, 10, false, false, false); },
        [](DravonComThread* t) { return DravonSendScopeStop(t); },
        [](DravonComThread* t) { return DravonSendScopeSettings(t, 1, 2, 3.0, 4, 1); },
        [](DravonComThread* t) { return DravonSendScopeSettingsOnly(t, 1, 2, 3.0, 4); },
        [](DravonComThread* t) { return DravonSendReadScopeStatus(t, 1, 2, 3.0, 4); },
        [](DravonComThread* t) { return DravonSendReadScopeInfo(t, 0, 0, 0); },
        [](DravonComThread* t) { return DravonRequestParameterValue(t, 0x20001); },
        [](DravonComThread* t) { return DravonRequestParameterValueHigh(t, 0x20001); },
        [](DravonComThread* t) { return DravonRequestValueList(t); },
        [](DravonComThread* t) { return DravonRequestParameterList(t); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        // Cleared before both calls: the call with a null thread can't add an entry, so the single
        // 50 at the end comes from the second call.
        thread.timeouts.clear();
        EXPECT_FALSE(calls[i](nullptr));
        // With a thread, every function waits at most one timed lock wait, also
        // for a list of 481 parameters.
        EXPECT_TRUE(calls[i](&thread));
        // One entry of 50 ms, not merely a total within a limit. A function that queued its
        // parameters one by one would leave an entry for each of them.
        EXPECT_EQ(thread.timeouts, std::vector<unsigned>{50u});
    }
}

TEST_F(DravonCommandsTest, QueuedCommandsRunOnTheThreadAndAnswerItsHandler)
{
    ASSERT_TRUE(DravonSendSetpoint(m_thread.get(), nullptr, 10.0, 0xD005D));
    ASSERT_TRUE(DravonSendCommand(m_thread.get(), 0x12, 3));
    // Works the queue until a pass reports nothing more to do. The limit of ten keeps a thread
    // that never gets idle from hanging the test.
    for (int i = 0; i < 10 && m_thread->RunOnePass(); ++i) {
    }
    m_document.Deliver();
    // Both are ordinary commands for different tables, so they go out in the order they were
    // queued, and the replies follow in that order too.
    EXPECT_EQ(ExchangeNames(), (std::vector<std::string>{"w108", "w3"}));
    ASSERT_EQ(m_document.Count(), 2u);
    EXPECT_EQ(m_document.As<DravonSendSetpointReplyWxEvent>(0).GetResult(), 0);
    EXPECT_EQ(m_document.As<DravonCommandReplyWxEvent>(1).GetArgument(), 3);
}

// Set-points that wait together: a later one for the same value takes the
// earlier one's place, so a fast drag sends only the last; one for another value
// waits behind it, so each value's listener hears its own reply.
TEST_F(DravonCommandsTest, OnlyASetpointForTheSameValueTakesAWaitingOnesPlace)
{
    ASSERT_TRUE(DravonSendSetpoint(m_thread.get(), nullptr, 10.0, 0xD005D));
    ASSERT_TRUE(DravonSendSetpoint(m_thread.get(), nullptr, 20.0, 0xD0070));
    ASSERT_TRUE(DravonSendSetpoint(m_thread.get(), nullptr, 30.0, 0xD005D));
    for (int i = 0; i < 10 && m_thread->RunOnePass(); ++i) {
    }
    m_document.Deliver();
    const std::vector<Exchange> exchanges = Exchanges();
    ASSERT_EQ(ExchangeNames(), (std::vector<std::string>{"w108", "w108"}));
    // The 30 is sent first because it took over the waiting place of the 10, ahead of the 20. Had
    // it been added at the end instead, 20 would come first and two values would reach the drive
    // for one drag.
    EXPECT_EQ(exchanges[0].payload, LE32(ZSP::FloatToBits(30.0f)));
    EXPECT_EQ(exchanges[1].payload, LE32(ZSP::FloatToBits(20.0f)));
    // Two replies for three requests: the set point that was replaced gets none. The extra long
    // carries the value's id, by which a listener recognises its own reply.
    ASSERT_EQ(m_document.Count(), 2u);
    EXPECT_EQ(m_document.As<DravonSendSetpointReplyWxEvent>(0).GetExtraLong(), 0xD005D);
    EXPECT_EQ(m_document.As<DravonSendSetpointReplyWxEvent>(1).GetExtraLong(), 0xD0070);
}

// ---- Starts and the link they were asked on

// A set point other than 0, the run command and a stimulation go only over the
// link they were asked on: one that waited while the link went, or was asked
// while it was down, is answered "offline" and never goes out over a link that
// came back. A stop or a release goes whatever became of the link.
TEST_F(DravonCommandsTest, AStartGoesOnlyOverTheLinkItWasAskedOn)
{
    const ZSP::IoStimulationValues first{};
    const ZSP::IoStimulationWord second{};
    // Reads the result from whichever of the three reply types the command produced. The first two
    // casts give null on a mismatch; the last is by reference and throws for an event that is none
    // of the three.
    const auto replyResult = [](const wxEvent& e) {
        if (const auto* set = dynamic_cast<const DravonParameterSetWxEvent*>(&e))
            return set->GetValueBlock().GetResult();
        if (const auto* setpoint = dynamic_cast<const DravonSendSetpointReplyWxEvent*>(&e))
            return setpoint->GetResult();
        return dynamic_cast<const DravonSendRemoteOnOffReplyWxEvent&>(e).GetResult();
    };
    struct Request {
        const char* name;
        std::function<bool(DravonComThread*)> queue;
        // The exchange that makes the request take effect. For a stimulation that is the word in
        // table 153, not the blocks sent before it.
        std::string write;
        bool starts;
    };
    // The same functions appear on both sides, and their arguments decide: set point 10 against 0,
    // run against stop or release, stimulation word 1 against 0.
    const Request requests[] = {
        {"set point 10", [](DravonComThread* t) { return DravonSendSetpoint(t, nullptr, 10.0, 0xD005D); }, "w108",
         true},
        {"run command", [](DravonComThread* t) { return DravonSendRemoteOnOff(t, true, true, nullptr); }, "w186",
         true},
        {"stimulation", [&](DravonComThread* t) { return DravonSendIOStimulation(t, 1, first, second, nullptr); },
         "w153", true},
        {"set point 0", [](DravonComThread* t) { return DravonSendSetpoint(t, nullptr, 0.0, 0xD005D); }, "w108",
         false},
        {"stop", [](DravonComThread* t) { return DravonSendRemoteOnOff(t, false, true, nullptr); }, "w186", false},
        {"release", [](DravonComThread* t) { return DravonSendRemoteOnOff(t, false, false, nullptr); }, "w186",
         false},
        {"stimulations cleared",
         [&](DravonComThread* t) { return DravonSendIOStimulation(t, 0, first, second, nullptr); }, "w153", false},
    };
    struct Story {
        const char* name;
        bool downWhenAsked;
        bool backBeforeItsTurn;
    };
    // In the first story the link is still closed when the command's turn comes. Requests that
    // don't start anything must be written even then, so the thread has to open the link again for
    // them.
    const Story stories[] = {
        {"the link went while it waited", false, false},
        {"the link went and came back while it waited", false, true},
        {"it was asked while the link was down, and the link came back", true, true},
    };
    for (const Story& story : stories) {
        for (const Request& request : requests) {
            SCOPED_TRACE(std::string(request.name) + ": " + story.name);
            // Every combination begins with an open link. The log is cleared after connecting, so
            // the exchanges of that connection are not taken for the command's.
            ASSERT_EQ(m_connection->EnsureConnected(), 0);
            m_drive.ClearLog();
            Mark();
            if (story.downWhenAsked)
                m_connection->Close();
            ASSERT_TRUE(request.queue(m_thread.get()));
            m_connection->Close();
            // Reopening before the first pass is the critical case: the link is up again when the
            // command is executed, so looking only at its present state would let an old start
            // through.
            if (story.backBeforeItsTurn) {
                ASSERT_EQ(m_connection->EnsureConnected(), 0);
            }
            for (int i = 0; i < 10 && m_thread->RunOnePass(); ++i) {
            }
            m_document.Deliver();
            const std::vector<std::string> names = ExchangeNames();
            // Searches the names instead of comparing the whole list, because opening the link may
            // add exchanges of its own and a stimulation writes more than one table.
            const bool written = std::find(names.begin(), names.end(), request.write) != names.end();
            EXPECT_EQ(written, !request.starts);
            // The command's own reply; the link's comings and goings are told apart.
            std::vector<int> results;
            for (size_t i = m_mark; i < m_document.Count(); ++i)
                if (dynamic_cast<const DravonConnectInfoWxEvent*>(&m_document.At(i)) == nullptr)
                    results.push_back(replyResult(m_document.At(i)));
            // Exactly one answer per request: a start that was held back is reported as
            // kPortNotOpen, not silently dropped, and the others succeed with 0.
            EXPECT_EQ(results, std::vector<int>{request.starts ? CommResult::kPortNotOpen : 0});
        }
    }
}

TEST_F(DravonCommandsTest, ValueListsAskForTheErrorHistoryAndEveryParameter)
{
    struct Case {
        const char* name;
        std::function<bool(DravonComThread*)> request;
        uint32_t firstId;
        size_t count;
    };
    // The counts give the last ids as well: 0xB0000 + 20 - 1 = 0xB0013, and 0x20000 + 0x1E1 - 1 =
    // 0x201E0, the 481st parameter.
    const Case cases[] = {
        {"error history", DravonRequestValueList, 0xB0000, 20},
        {"parameters", DravonRequestParameterList, 0x20000, 0x1E1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mark();
        ASSERT_TRUE(c.request(m_thread.get()));
        // Allows two passes per value, so a few passes without a value don't cut the list short,
        // yet the loop ends even if the thread always finds work.
        for (size_t i = 0; i < 2 * c.count && m_thread->RunOnePass(); ++i) {
        }
        m_document.Deliver();
        std::vector<uint32_t> ids;
        // Keeps only value events; other events that the thread posts meanwhile don't count
        // towards the list.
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
    // Both tables are filled so that the reads find four bytes. The ids lead to them through their
    // low part: 0x6C is 108 and 0x6D is 109.
    m_drive.SetTable(108, LE32(0));
    m_drive.SetTable(109, LE32(0));
    ASSERT_TRUE(DravonRequestParameterValue(m_thread.get(), 0x6006C));
    ASSERT_TRUE(DravonRequestParameterValueHigh(m_thread.get(), 0x7006D));
    for (int i = 0; i < 10 && m_thread->RunOnePass(); ++i) {
    }
    // The normal request for 108 was queued first, yet 109 is read before it, so the order comes
    // from the priority and not from the time of asking.
    EXPECT_EQ(ExchangeNames(), (std::vector<std::string>{"r109", "r108"}));
}

} // namespace
