/*
 * Steps the communication thread by hand and checks where its replies go, in what order its queues
 * are served and what each value read returns. Commands run directly through ExecuteOn or from the
 * queue through RunOnePass, and a ReplyRecorder collects what they post; the tests call Deliver
 * before they count. The routing tests need no drive. The fixture tests fill tables of a fake
 * drive first, then read its exchange log to see which transfers a request caused. The recorder
 * keeps earlier replies, so a helper that looks for a new one has to search from a mark.
 */
#include "src/comm/dravoncomthread.h"

#include "common.wx/lmxcommandevent.h"
#include "src/comm/dravonreadvaluecommand.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/invertercommand.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/comm/zspdrive_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace zsptest;

// Answers with its own marker as result, so tests see which command ran.
class MarkerCommand : public DravonCommandProcessor {
public:
    // A null handler is allowed: the reply then falls back to the reply handler of the thread that
    // runs the command.
    MarkerCommand(int32_t marker, wxEvtHandler* handler) : DravonCommandProcessor(handler), m_marker(marker) {}

protected:
    // The marker leaves by two ways, as the return value and inside the reply. A test can
    // therefore tell that the command ran even when its reply is dropped.
    int DoExecute(DravonComThread* thread) override
    {
        DravonErrorAckReplyWxEvent event(m_marker);
        PostReply(thread, event);
        return m_marker;
    }

private:
    int32_t m_marker;
};

// ---- Reply routing (no drive needed)

TEST(InverterCommandReply, GoesToTheCommandsHandlerElseTheThreads)
{
    // The last two fields are the number of replies expected at each recorder, so a reply that
    // goes to both or to the wrong one fails the case.
    struct Case {
        const char* name;
        bool commandHasHandler;
        bool threadHasHandler;
        int commandReceives;
        int threadReceives;
    };
    const Case cases[] = {
        {"both: the command's own wins", true, true, 1, 0},
        {"only the command's", true, false, 1, 0},
        {"only the thread's", false, true, 0, 1},
        {"neither: dropped", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both recorders exist in each case and only the pointers handed over differ; a misrouted
        // reply is thus counted instead of lost.
        ReplyRecorder commandHandler;
        ReplyRecorder threadHandler;
        DravonComThread thread;
        thread.SetReplyHandler(c.threadHasHandler ? &threadHandler : nullptr);
        MarkerCommand command(42, c.commandHasHandler ? &commandHandler : nullptr);

        // The result is 42 in the "neither" case too: having nobody to answer is no failure of the
        // command.
        EXPECT_EQ(command.ExecuteOn(&thread), 42);
        commandHandler.Deliver();
        threadHandler.Deliver();
        EXPECT_EQ(static_cast<int>(commandHandler.Count()), c.commandReceives);
        EXPECT_EQ(static_cast<int>(threadHandler.Count()), c.threadReceives);
    }
}

// The result 1 comes from Execute itself, as DoExecute would have returned the marker. The marker
// must therefore differ from 1 for this check to mean anything.
TEST(InverterCommandReply, WithoutAThreadNothingRunsAndNothingIsPosted)
{
    ReplyRecorder handler;
    MarkerCommand command(42, &handler);
    command.Execute(nullptr);
    EXPECT_EQ(command.GetResult(), 1);
    handler.Deliver();
    EXPECT_EQ(handler.Count(), 0u);
}

// Both routes to a window are closed by one revocation: the handler a command carries and the
// handler the thread falls back on. The commands still run and return their markers, 1 and 2; only
// their replies are dropped.
TEST(InverterCommandReply, ARevokedHandlerNeverReceivesAgain)
{
    DravonComThread thread;
    auto window = std::make_unique<ReplyRecorder>();
    thread.SetReplyHandler(window.get());
    MarkerCommand ownHandler(1, window.get());
    MarkerCommand threadsHandler(2, nullptr);

    // The revocation has to come before the window is destroyed, since both the thread and the
    // first command hold a bare pointer to it.
    thread.RevokeReplyHandler(window.get());
    EXPECT_EQ(thread.GetReplyHandler(), nullptr);
    // The window is gone now; under ASan any post to it would be a use after free.
    window.reset();
    EXPECT_EQ(ownHandler.ExecuteOn(&thread), 1);
    EXPECT_EQ(threadsHandler.ExecuteOn(&thread), 2);
}

// Revoking puts no lasting ban on an address. The revocation comes first here, for a handler that
// was not even set, and both the handler and the command made afterwards work as usual.
TEST(InverterCommandReply, AHandlerSetAgainAfterARevocationReceives)
{
    DravonComThread thread;
    ReplyRecorder window;
    thread.RevokeReplyHandler(&window);
    thread.SetReplyHandler(&window);
    MarkerCommand command(5, &window);
    command.ExecuteOn(&thread);
    window.Deliver();
    EXPECT_EQ(window.Count(), 1u);
}

// What counts is when a command was made, not when it runs. Both commands run after the first
// revocation with the same handler address, yet marker 1 is dropped and marker 2 arrives.
TEST(InverterCommandReply, ARevocationHitsOnlyTheRequestsMadeBeforeIt)
{
    DravonComThread thread;
    // One object stands for a window and for a new one later made at its address.
    ReplyRecorder window;
    MarkerCommand askedBefore(1, &window);
    thread.RevokeReplyHandler(&window);
    MarkerCommand askedAfter(2, &window);

    askedBefore.ExecuteOn(&thread);
    askedAfter.ExecuteOn(&thread);
    window.Deliver();
    // Asserted, not just expected, because the next line reads entry 0.
    ASSERT_EQ(window.Count(), 1u);
    EXPECT_EQ(window.As<DravonErrorAckReplyWxEvent>(0).GetResult(), 2);

    // Revoked again, the new window's earlier request is dropped too.
    MarkerCommand askedBeforeSecond(3, &window);
    // The recorder still holds the reply with marker 2, so a count that stays at 1 means marker 3
    // was dropped.
    thread.RevokeReplyHandler(&window);
    askedBeforeSecond.ExecuteOn(&thread);
    window.Deliver();
    EXPECT_EQ(window.Count(), 1u);
}

// A window that asks for replies holds a revoker: when the window goes, no
// reply reaches it on any thread, whether it named itself in a command or was
// the reply handler of a thread it borrowed, and whether the reply goes out
// on that thread or another.
TEST(InverterCommandReply, AWindowThatIsGoneGetsNoReplyFromAnyThread)
{
    // A window that holds a revoker as every window asking for replies does.
    struct Window : ReplyRecorder {
        // As a member of the derived struct, the revoker is destroyed before the ReplyRecorder
        // base. Its destructor therefore runs while the event handler part of the window is still
        // whole.
        ReplyReceiverRevoker revoker{this};
    };
    struct Case {
        const char* name;
        bool commandNamesWindow;
        bool threadHandler; // the window is the reply handler of the thread that posts
        bool otherThread;   // the window asked another thread than the one that posts
    };
    const Case cases[] = {
        {"a command names it", true, false, false},
        {"it is the handler of a borrowed thread", false, true, false},
        {"a command on another thread names it", true, false, true},
        {"it is the handler of another thread too", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DravonComThread posting;
        DravonComThread asked;
        auto window = std::make_unique<Window>();
        if (c.threadHandler)
            posting.SetReplyHandler(window.get());
        if (c.otherThread)
            asked.SetReplyHandler(window.get());
        // Made while the window exists, as a request is in practice. Without a named window the
        // command carries null and its reply would go to the handler of the posting thread.
        MarkerCommand command(7, c.commandNamesWindow ? window.get() : nullptr);
        // The window is destroyed while its reply is on the way; under ASan a
        // post to it now would be a use after free.
        window.reset();
        EXPECT_EQ(command.ExecuteOn(&posting), 7);
        // Destroying the window also cleared the handler of each thread that had it, without a
        // call on either thread by the test. A thread that had none reads null from the start.
        EXPECT_EQ(posting.GetReplyHandler(), nullptr);
        EXPECT_EQ(asked.GetReplyHandler(), nullptr);
    }
}

// Each command is sent as a text event made of a word and its argument in parentheses; without an
// argument the parentheses stay, empty. Five calls yield three events, since the two with a null
// frame post nothing.
TEST(TextCommands, PostTheWordWithItsArgument)
{
    ReplyRecorder frame;
    PostAddToSideBarCommand(&frame, 7);
    PostTextCommand(&frame, TextCommand::kDeviceConnect, wxT("serial.zsp:COM3"));
    PostTextCommandNoArgument(&frame, TextCommand::kErrorWindow);
    PostAddToSideBarCommand(nullptr, 7);
    PostTextCommand(nullptr, TextCommand::kDeviceConnect, wxT("x"));
    frame.Deliver();
    ASSERT_EQ(frame.Count(), 3u);
    const wxString expected[] = {wxT("add2sidebar(7)"), wxT("deviceconnect(serial.zsp:COM3)"), wxT("errorwindow()")};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(frame.At(i).GetEventType(), lmxEVT_COMMAND_TEXT);
        EXPECT_EQ(frame.As<lmxCommandEvent>(i).GetString(), expected[i]);
    }
}

// ---- The idle wait

TEST(InverterComThreadWait, DependsOnWhenTheNextScopePollIsDue)
{
    // Times are in units of 100 nanoseconds, so 10000 of them make a millisecond.
    constexpr uint64_t ms = 10000;
    constexpr uint64_t now = 1000000 * ms;
    struct Case {
        bool polling;
        uint64_t nextPoll;
        int waitMs;
    };
    // The expected wait is the time left in whole milliseconds plus one, at most 50. For 15 ms
    // that is 16, for one unit less than 20 ms it is 19 + 1 = 20, and for 2000 ms the limit of 50
    // applies. The extra millisecond makes the sleep end after the due time, not just before it. A
    // poll whose time has passed gives -1, and without polling the wait is the full 50.
    const Case cases[] = {
        {false, now + 15 * ms, 50},
        // A poll due soon is slept for, never spun for.
        {true, now + 1, 1},
        {true, now + 15 * ms, 16},
        {true, now + 20 * ms - 1, 20},
        {true, now + 35 * ms, 36},
        {true, now + 49 * ms, 50},
        {true, now + 2000 * ms, 50},
        {true, now - 1, -1},
        // A poll runs once its time has passed, not at it.
        {true, now, 1},
    };
    // The difference is printed as a signed number, so that a poll one unit in the past shows as
    // -1 and not as a huge unsigned value.
    for (const Case& c : cases)
        EXPECT_EQ(InverterComThread::IdleWaitMs(c.polling, now, c.nextPoll), c.waitMs)
            << c.polling << " " << static_cast<int64_t>(c.nextPoll - now);
}

// ---- The thread against the fake drive

class DravonComThreadTest : public DravonThreadTest {
protected:
    // Runs passes until one finds nothing to do.
    void RunUntilIdle()
    {
        // RunOnePass in the loop condition does the work, so the body is empty. The limit of 100
        // passes ends the loop even if a thread keeps finding something to do.
        for (int i = 0; i < 100 && m_thread->RunOnePass(); ++i) {
        }
        m_document.Deliver();
    }

    // Reads at once, without going through the queues, and picks the value reply out of what was
    // posted. If none came, the test is marked as failed but goes on; the block returned then is
    // static because the caller gets a reference that must outlive this call.
    const ZSP::ValueBlock& ReadValue(uint32_t key)
    {
        // Replies of earlier reads stay in the recorder, so the search starts behind them.
        const size_t before = m_document.Count();
        m_thread->ReadValueNow(key);
        m_document.Deliver();
        // A connection report may follow the value.
        for (size_t i = before; i < m_document.Count(); ++i)
            if (auto* value = dynamic_cast<const DravonValueWxEvent*>(&m_document.At(i)))
                return value->GetValueBlock();
        ADD_FAILURE() << "no value reply";
        static const ZSP::ValueBlock none;
        return none;
    }

};

// What a reply stands for: a command's marker, or the id of a value.
int64_t Describe(const wxEvent& event)
{
    // Markers are negated to keep them apart from value ids, which are positive here: marker 1
    // becomes -1. An event of neither type makes the reference cast throw, which fails the test.
    if (auto* ack = dynamic_cast<const DravonErrorAckReplyWxEvent*>(&event))
        return -ack->GetResult();
    return dynamic_cast<const DravonValueWxEvent&>(event).GetValueBlock().GetId();
}

TEST_F(DravonComThreadTest, EachPassServesACommandThenTheHighThenTheNormalQueue)
{
    // The low part of a key names its table: 0x6C is 108, 0x6D is 109 and 0x6E is 110.
    m_drive.SetTable(108, LE32(0));
    m_drive.SetTable(109, LE32(0));
    m_drive.SetTable(110, LE32(0));
    // Queued in the reverse of the order of service: normal requests first, then the high one, the
    // command last. The normal two are asked with the larger key first, which tells order of
    // arrival from order of key.
    ASSERT_TRUE(m_thread->RequestValue(0x7006E, 0, 50));
    ASSERT_TRUE(m_thread->RequestValue(0x7006D, 0, 50));
    ASSERT_TRUE(m_thread->RequestValue(0x7006C, lmx::DeviceComThread::kHighPriority, 50));
    ASSERT_TRUE(m_thread->AddCommand(new MarkerCommand(1, nullptr), 50));

    // One pass serves one entry, so three requests are still waiting after it.
    EXPECT_TRUE(m_thread->RunOnePass());
    m_document.Deliver();
    ASSERT_EQ(m_document.Count(), 1u);
    EXPECT_EQ(Describe(m_document.At(0)), -1);

    RunUntilIdle();
    std::vector<int64_t> order;
    for (size_t i = 0; i < m_document.Count(); ++i)
        order.push_back(Describe(m_document.At(i)));
    EXPECT_EQ(order, (std::vector<int64_t>{-1, 0x7006C, 0x7006E, 0x7006D}));
}

TEST_F(DravonComThreadTest, ValueReadsPlaceWhatEachTypeReads)
{
    // The exchanges field lists the transfers expected, "r88" being a read of table 88. An empty
    // list demands that the request is answered without asking the drive.
    struct Case {
        const char* name;
        uint32_t key;
        uint16_t table; // 0: nothing stored
        Bytes stored;
        uint32_t id;
        int result;
        Bytes data; // the leading bytes of the data area
        uint16_t format;
        std::vector<std::string> exchanges;
    };
    // Group records come in 16 or 24 bytes. The short form is expected with eight zero bytes
    // behind it, and 20 bytes fit neither form.
    const Bytes seq16 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Bytes seq24(seq16);
    seq24.insert(seq24.end(), {17, 18, 19, 20, 21, 22, 23, 24});
    Bytes short66(seq24.begin(), seq24.begin() + 20);
    Bytes seq16zero8(seq16);
    seq16zero8.insert(seq16zero8.end(), 8, 0);
    // -12.25 is exact both as float and as double, so the widened value can be compared byte by
    // byte.
    const double minusTwelve = -12.25;
    Bytes doubleBytes(8);
    std::memcpy(doubleBytes.data(), &minusTwelve, 8);

    // Record types answer with the index removed from the id, as 0x30004 becomes 0x30000, while
    // single values keep their key. The format tells the group layouts apart: 1 for 16 bytes, 2
    // for 24. Small values are widened without a sign, so the byte 0xFE arrives as 0x000000FE.
    // Result 8 stands for types without a read, and 4200, 4203 and 4204 for the rejected length,
    // range and reserved entry.
    const Case cases[] = {
        {"status table", 0x10002, 88, LE32(0x11223344), 0x10002, 0, LE32(0x11223344), 0, {"r88"}},
        {"other type-1 keys read nothing", 0x10005, 0, {}, 0x10005, 0, LE32(0), 0, {}},
        {"short group record", 0x30004, 66, seq16, 0x30000, 0, seq16zero8, 1, {"r66"}},
        {"long group record", 0x30001, 66, seq24, 0x30000, 0, seq24, 2, {"r66"}},
        {"group record of neither length", 0x30001, 66, short66, 0x30000, 4200, {}, 0, {"r66"}},
        {"float widened", 0x6006C, 108, LE32(ZSP::FloatToBits(-12.25f)), 0x6006C, 0, doubleBytes, 0, {"r108"}},
        {"dword", 0x7006D, 109, LE32(0xCAFE), 0x7006D, 0, LE32(0xCAFE), 0, {"r109"}},
        {"status flags of the newer layout", 0x80003, 187, {1, 0x80, 0, 0x40}, 0x80000, 0, {1, 0x80, 0, 0x40}, 0,
         {"r187"}},
        {"table 84", 0xA0001, 84, Bytes(seq16.begin(), seq16.begin() + 12), 0xA0000, 0,
         Bytes(seq16.begin(), seq16.begin() + 12), 0, {"r84"}},
        {"byte widened", 0x1400B5, 181, {0xFE}, 0x1400B5, 0, LE32(0xFE), 0, {"r181"}},
        {"table 188", 0x150002, 188, LE32(77), 0x150000, 0, LE32(77), 0, {"r188"}},
        {"type without a read", 0xD0000, 0, {}, 0xD0000, 8, {}, 0, {}},
        {"type 0", 0x00005, 0, {}, 0x00005, 8, {}, 0, {}},
        {"type 26", 0x1A0000, 0, {}, 0x1A0000, 8, {}, 0, {}},
        {"reserved panel entry", 0xE001F, 0, {}, 0xE001F, 4204, {}, 0, {}},
        {"panel entry out of range", 0xE0400, 0, {}, 0xE0400, 4203, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.table != 0)
            m_drive.SetTable(c.table, c.stored);
        // Cleared directly before the read, so the log holds only the transfers of this case.
        m_drive.ClearLog();
        const ZSP::ValueBlock& block = ReadValue(c.key);
        EXPECT_EQ(block.GetId(), c.id);
        EXPECT_EQ(block.GetResult(), c.result);
        EXPECT_EQ(block.GetFormat(), c.format);
        EXPECT_EQ(ToBytes(block.Data(), c.data.size()), c.data);
        EXPECT_EQ(ExchangeNames(), c.exchanges);
    }
}

TEST_F(DravonComThreadTest, RecordReadsCopyTheWholeRecord)
{
    Bytes board(32);
    // Running byte values make a shifted or shortened copy visible.
    for (size_t i = 0; i < board.size(); ++i)
        board[i] = static_cast<uint8_t>(i + 1);
    board[28] = 1;
    m_drive.SetTable(2, board);
    const ZSP::ValueBlock& identification = ReadValue(0x50003);
    // The index 3 in the key is not part of the answer, because the record is read as a whole.
    EXPECT_EQ(identification.GetId(), 0x50000u);
    EXPECT_EQ(ToBytes(identification.Data(), 32), board);

    Bytes version(40, 0x42);
    m_drive.SetTable(89, version);
    const ZSP::ValueBlock& versionBlock = ReadValue(0xC0000);
    EXPECT_EQ(versionBlock.GetFormat(), 1);
    EXPECT_EQ(ToBytes(versionBlock.Data(), 40), version);
}

TEST_F(DravonComThreadTest, AnErrorHistoryEntryOfAnOlderBoardEndsInZerosAndOne)
{
    Bytes reply;
    // Sixteen numbered words, 100 to 115, show which part of the reply is kept. The first twelve
    // are expected unchanged, whereas the word at offset 48 must be 0 although the drive sent 112
    // there.
    for (uint32_t i = 0; i < 16; ++i) {
        const Bytes word = LE32(100 + i);
        reply.insert(reply.end(), word.begin(), word.end());
    }
    m_drive.SetTable(116, reply);
    const ZSP::ValueBlock& block = ReadValue(0xB0003);
    EXPECT_EQ(block.GetResult(), 0);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(ZSP::GetLE32(block.Data() + 4 * i), 100 + i) << i;
    EXPECT_EQ(ZSP::GetLE32(block.Data() + 48), 0u);
    EXPECT_EQ(ZSP::GetLE32(block.Data() + 56), 0u);
    EXPECT_EQ(ZSP::GetLE32(block.Data() + 60), 1u);
}

TEST_F(DravonComThreadTest, AFailedParameterReadClearsTheRecord)
{
    // Only table 9 fails. 33 is the result the test connection gives unless a test sets another
    // one.
    m_connection->failure.table = 9;
    const ZSP::ValueBlock& block = ReadValue(0x20005);
    EXPECT_EQ(block.GetResult(), 33);
    EXPECT_EQ(ToBytes(block.Data(), 60), Bytes(60, 0));
}

TEST_F(DravonComThreadTest, ALostAndRegainedLinkIsReportedOnceEach)
{
    m_drive.SetTable(109, LE32(1));
    // The -1 keeps the fault in force until it is replaced, so both of the next reads go
    // unanswered.
    m_drive.SetFault({fakedrive::Fault::NoReply, 0, -1});
    EXPECT_NE(ReadValue(0x7006D).GetResult(), 0);
    EXPECT_FALSE(m_connection->IsConnected());
    EXPECT_NE(ReadValue(0x7006D).GetResult(), 0);

    // The first read after this makes the link again and the second finds it standing. Two failed
    // and two good reads must therefore give one report each, 3 for the loss and 0 for the return.
    m_drive.SetFault({});
    EXPECT_EQ(ReadValue(0x7006D).GetResult(), 0);
    EXPECT_EQ(ReadValue(0x7006D).GetResult(), 0);

    std::vector<int32_t> codes;
    for (size_t i = 0; i < m_document.Count(); ++i)
        if (auto* info = dynamic_cast<const DravonConnectInfoWxEvent*>(&m_document.At(i)))
            codes.push_back(info->GetCode());
    EXPECT_EQ(codes, (std::vector<int32_t>{3, 0}));
}

// An open means a working link: the same port is left alone while its link
// stands, and a link that went down is made again.
TEST_F(DravonComThreadTest, OpeningTheSamePortAgainLeavesAStandingLinkAndRemakesALostOne)
{
    const wxString port = wxString::Format(wxT("serial.zsp:COM%d"), kComPort);
    ASSERT_TRUE(m_connection->IsConnected());
    EXPECT_EQ(m_thread->OpenConnection(port), 0);
    // No exchange at all shows that the second open did not even ask the drive for its records
    // again.
    EXPECT_TRUE(ExchangeNames().empty());
    m_connection->Close();
    EXPECT_EQ(m_thread->OpenConnection(port), 0);
    EXPECT_TRUE(m_connection->IsConnected());
    EXPECT_FALSE(ExchangeNames().empty());
}

// A port that failed to open is tried again, not taken as open because its
// text is the one tried before.
TEST_F(DravonComThreadTest, AFailedOpenOfThePortIsNoOpenTheNextTime)
{
    const wxString port = wxT("serial.zsp:COM98");
    // With the fixture's link closed first, the final check on IsConnected speaks for the two
    // failed opens alone.
    m_connection->Close();
    EXPECT_NE(m_thread->OpenConnection(port), 0);
    EXPECT_NE(m_thread->OpenConnection(port), 0);
    EXPECT_FALSE(m_connection->IsConnected());
}

// The missing handler silences only the answer. The request is still taken from the queue and the
// table is read once.
TEST_F(DravonComThreadTest, AThreadWithoutReplyHandlerAnswersSilently)
{
    m_thread->SetReplyHandler(nullptr);
    m_drive.SetTable(109, LE32(1));
    ASSERT_TRUE(m_thread->RequestValue(0x7006D, 0, 50));
    RunUntilIdle();
    EXPECT_EQ(m_document.Count(), 0u);
    EXPECT_EQ(ExchangeNames(), (std::vector<std::string>{"r109"}));
}

TEST_F(DravonComThreadTest, IdentificationAccessorsReadWhatTheConnectRead)
{
    wxString board;
    m_thread->GetApplBoardTypeText(board);
    EXPECT_EQ(board, wxT("GA/GB"));
    // The upper half holds 3 and the lower half 0x5A, which is 90: firmware 3.90.
    EXPECT_EQ(m_thread->GetFirmwareVersion(), 0x3005A);
    EXPECT_TRUE(m_thread->IsBaudRate115200());
}

} // namespace
