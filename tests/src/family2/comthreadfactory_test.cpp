/*
 * Checks the functions that pick a communication thread from a port text and then send it the
 * commands of its family. The first tests use up the free library copies of one family to see when
 * no thread is made. The next ones look into the queues of probe threads to see which command or
 * request key was put there, without running it. The last test runs queued commands through a
 * first-family thread against a simulated drive and follows the replies to the thread's handler.
 */
#include "src/family2/comthreadfactory.h"

#include "src/comm/dravoncommands.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/zsprm.h"
#include "src/family2/solmaracommands.h"
#include "tests/src/comm/comthreadprobe_support.h"
#include "tests/src/comm/replyrecorder_support.h"
#include "tests/src/comm/zspdrive_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace zsptest;

enum class Made { None, Dravon, Solmara };

// Made::None covers both a refused port and a thread of neither family. The thread is deleted on
// return, so one case leaves no thread behind for the next.
Made MadeFor(const wchar_t* portText)
{
    std::unique_ptr<InverterComThread> thread(CreateComThreadForPort(portText));
    if (!thread)
        return Made::None;
    if (dynamic_cast<DravonComThread*>(thread.get()) != nullptr)
        return Made::Dravon;
    return dynamic_cast<SolmaraComThread*>(thread.get()) != nullptr ? Made::Solmara : Made::None;
}

TEST(ComThreadFactory, EachPortGetsItsFamilysThreadWhileALibraryCopyIsFree)
{
    // Only the axleassist port leads to the second family; even a text that is no port at all gets
    // a first-family thread.
    struct Case {
        const wchar_t* portText;
        Made made;
    };
    // Both families' libraries lie beside the program.
    const Case cases[] = {
        {L"serial.zsp:COM3", Made::Dravon},  {L"tcp.zsp:?192.168.0.10", Made::Dravon},
        {L"serial.auto:COM4", Made::Dravon}, {L"simulator.zsp:", Made::Dravon},
        {L"not a port", Made::Dravon},       {L"serial.axleassist:COM3[1]", Made::Solmara},
    };
    // Without a free copy the first-family cases would get no thread, and the failures would point
    // at the wrong cause.
    ASSERT_GT(ZSP::ZSP_RM::GetFreeCopyCount(), 0);
    for (const Case& c : cases)
        EXPECT_EQ(MadeFor(c.portText), c.made) << wxString(c.portText);
}

TEST(ComThreadFactory, NoThreadWhileEveryProtocolLibraryCopyIsInUse)
{
    // Holding these objects is what keeps the copies in use; each one made lowers the free count
    // until the loop ends.
    std::vector<std::unique_ptr<ZSP::ZSP_RM>> copies;
    while (ZSP::ZSP_RM::GetFreeCopyCount() > 0)
        copies.push_back(std::make_unique<ZSP::ZSP_RM>());
    for (const wchar_t* portText : {L"serial.zsp:COM3", L"simulator.zsp:"})
        EXPECT_EQ(MadeFor(portText), Made::None) << wxString(portText);
    EXPECT_EQ(MadeFor(L"serial.axleassist:COM3[1]"), Made::Solmara) << "the other family's library is free";
    // Giving back a single copy is enough for the next thread to be made.
    copies.pop_back();
    EXPECT_EQ(MadeFor(L"simulator.zsp:"), Made::Dravon);
}

TEST(ComThreadFactory, NoSecondFamilyThreadWhileEveryDriveSupportLibraryCopyIsInUse)
{
    // These wrappers draw on the program's own pool, the one whose available count the loop
    // watches.
    std::vector<std::unique_ptr<Solmara::Axlebridge>> copies;
    while (Solmara::Axlebridge::GetAvailableLibraryCount() > 0)
        copies.push_back(std::make_unique<Solmara::Axlebridge>());
    EXPECT_EQ(MadeFor(L"serial.axleassist:COM3[1]"), Made::None);
    // The shortage stays within one family: the first family has its own library.
    EXPECT_EQ(MadeFor(L"serial.zsp:COM3"), Made::Dravon);
    copies.pop_back();
    EXPECT_EQ(MadeFor(L"serial.axleassist:COM3[1]"), Made::Solmara);
}

// ---- Connect and disconnect pick the family's command

template <typename Command>
bool Is(const lmx::ThreadCommandProcessor* command)
{
    // A null command gives false, so an empty queue fails the check instead of crashing it.
    return dynamic_cast<const Command*>(command) != nullptr;
}

TEST(ComThreadFactory, ConnectAndDisconnectQueueOneCommandOfTheThreadsFamilyWithoutReplyHandler)
{
    using Check = bool (*)(const lmx::ThreadCommandProcessor*);
    struct Case {
        const char* name;
        ProbedThread (*make)();
        bool connect;
        // A plain function pointer lets each row name its expected command type through an
        // instance of the template above.
        Check isExpected;
    };
    const Case cases[] = {
        {"first family connect", MakeProbed<DravonProbe>, true, Is<DravonConnectCommand>},
        {"first family disconnect", MakeProbed<DravonProbe>, false, Is<DravonDisconnectCommand>},
        {"second family connect", MakeProbed<SolmaraProbe>, true, Is<SolmaraConnectCommand>},
        {"second family disconnect", MakeProbed<SolmaraProbe>, false, Is<SolmaraDisconnectCommand>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new thread, so the count of one below cannot include a command left by
        // an earlier case.
        ProbedThread probed = c.make();
        ASSERT_TRUE(c.connect ? SendConnect(probed.thread.get(), L"serial.zsp:COM3")
                              : SendDisconnect(probed.thread.get()));
        EXPECT_EQ(probed.commands->Count(50), 1u);
        // The popped command now belongs to the test, which must delete it.
        std::unique_ptr<lmx::ThreadCommandProcessor> command(probed.commands->Pop(50));
        EXPECT_TRUE(c.isExpected(command.get()));
        // The cast also yields null for a missing command, and the ASSERT then stops before the
        // pointer is used.
        auto* inverterCommand = dynamic_cast<InverterCommandProcessor*>(command.get());
        ASSERT_NE(inverterCommand, nullptr);
        // The command names no handler of its own; the last test shows the answers arriving at the
        // handler set on the thread.
        EXPECT_EQ(inverterCommand->GetReplyHandler(), nullptr);
    }
}

TEST(ComThreadFactory, AThreadOfNeitherFamilyGetsNoConnectOrDisconnect)
{
    ProbedThread probed = MakeProbed<ForeignComThread>();
    EXPECT_FALSE(SendConnect(probed.thread.get(), L"serial.zsp:COM3"));
    EXPECT_FALSE(SendDisconnect(probed.thread.get()));
    // A refusal must leave nothing behind in the queue, not merely return false.
    EXPECT_TRUE(probed.commands->IsEmpty(50));
}

TEST(ComThreadFactory, EveryOperationRefusesAMissingThread)
{
    // Null is a permitted argument for all four functions and is answered with false.
    EXPECT_FALSE(SendConnect(nullptr, L"serial.zsp:COM3"));
    EXPECT_FALSE(SendDisconnect(nullptr));
    EXPECT_FALSE(RequestParameterValue(nullptr, 0x20001));
    EXPECT_FALSE(RequestParameterValueHigh(nullptr, 0x20001));
}

// ---- Value requests

TEST(ComThreadFactory, ValueRequestsQueueTheIdsKeyOfTheThreadsFamilyInTheChosenQueue)
{
    struct Case {
        uint32_t id;
        uint32_t firstFamilyKey;
        uint32_t secondFamilyKey;
    };
    // In the first family 0x150011 becomes 0x150000, as 0x30005 becomes 0x30000: the low 16 bits
    // are cleared, so ids of one group share a key. The second family keeps 0x150011 as it is, yet
    // sends 0x70102 to 0x170000.
    const Case cases[] = {
        {0x30005, 0x30000, 0x70058},   // a group read as one record; the second family's state word
        {0x20001, 0x20001, 0x20001},   // a parameter on its own
        {0x100007, 0x20007, 0x100007}, // read through the parameter of its index in the first family only
        {0x150011, 0x150000, 0x150011},
        {0x70102, 0x70102, 0x170000}, // the second family reads it with the drive variables
    };
    struct Family {
        ProbedThread (*make)();
        bool secondFamily;
    };
    // The thread of neither family is expected to use the first family's keys. It is refused a
    // connect, but its value requests are still queued.
    const Family families[] = {
        {MakeProbed<DravonProbe>, false}, {MakeProbed<SolmaraProbe>, true}, {MakeProbed<ForeignComThread>, false}};
    for (const Family& family : families) {
        ProbedThread probed = family.make();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << c.id << " second family " << family.secondFamily);
            // For id 0x100007 this picks 0x100007 on a second-family thread and 0x20007 on the
            // others.
            const uint32_t key = family.secondFamily ? c.secondFamilyKey : c.firstFamilyKey;
            ASSERT_TRUE(RequestParameterValue(probed.thread.get(), c.id));
            EXPECT_TRUE(probed.normalRequests->Contains(key, 50));
            EXPECT_FALSE(probed.highRequests->Contains(key, 50));
            // The same thread serves all cases, so a key left here would make the check for an
            // untouched normal queue fail below.
            probed.normalRequests->Clear();

            ASSERT_TRUE(RequestParameterValueHigh(probed.thread.get(), c.id));
            EXPECT_TRUE(probed.highRequests->Contains(key, 50));
            EXPECT_FALSE(probed.normalRequests->Contains(key, 50));
            // Emptied for the next case, whose first half expects its key to be absent from this
            // queue.
            probed.highRequests->Clear();
        }
    }
}

// ---- The queued commands at work

class QueuedConnectTest : public DriveTest {};

TEST_F(QueuedConnectTest, FirstFamilyThreadConnectsAndDisconnectsAndAnswersItsOwnHandler)
{
    StartDrive(1, 0x0390);
    auto connection = std::make_unique<TestConnection>();
    // Taken before the move, because the thread owns the connection afterwards; the reference is
    // good for as long as the thread lives.
    TestConnection& link = *connection;
    DravonComThread thread(std::move(connection));
    ReplyRecorder dialog;
    thread.SetReplyHandler(&dialog);
    const std::wstring portText = wxString::Format(wxT("serial.zsp:COM%d"), kComPort).ToStdWstring();

    ASSERT_TRUE(SendConnect(&thread, portText));
    // The command was only queued so far; this pass carries it out in the test's own thread, so
    // the link can be checked straight afterwards.
    EXPECT_TRUE(thread.RunOnePass());
    EXPECT_TRUE(link.IsConnected());
    // The connection must keep the port text exactly as it was sent.
    EXPECT_TRUE(link.HasPort(portText));

    ASSERT_TRUE(SendDisconnect(&thread));
    EXPECT_TRUE(thread.RunOnePass());
    EXPECT_FALSE(link.IsConnected());

    dialog.Deliver();
    // One reply for each command, in the order sent: the connect result at 0 and the disconnect
    // result at 1.
    ASSERT_EQ(dialog.Count(), 2u);
    EXPECT_EQ(dialog.As<DravonConnectInfoWxEvent>(0).GetCode(), 0);
    EXPECT_EQ(dialog.As<DravonDisconnectInfoWxEvent>(1).GetResult(), 0);
}

} // namespace
