/*
 * Checks, with a fake document and a scripted port dialog, how a ConnectionSuspender takes a drive
 * connection from a document and gives it back when the suspender is destroyed. Passing the
 * document to the constructor or to Disconnect closes the connection and opens it again later,
 * while TakeComThread lends out the running thread and attaches the same one again. Many tests put
 * the suspender in an inner block and read the fake's counters inside and after it, so the
 * document is declared first and outlives the suspender. The port tests cover GetPortText and
 * SelectPort, which ask the dialog only if the document gives no port.
 */
#include "src/kit/connectionsuspender.h"

#include "tests/src/comm/fakedocument_support.h"
#include "tests/src/comm/scriptedportdialog_support.h"

#include <wx/defs.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using namespace zsptest;

// The port tests expect this text back whole, the bracketed suffix included.
const wxString kPort = wxT("serial.zsp:COM3[1]");
const wxString kFile = wxT("/home/user/drive.dvp");

// None stands for a null document pointer, so the tables cover that input along with the real
// documents.
enum class Doc { None, File, Offline, Online };

std::unique_ptr<FakeDeviceDocument> MakeDocument(Doc kind)
{
    switch (kind) {
    case Doc::None:
        return nullptr;
    case Doc::File:
        // Even a file document that claims a thread has no drive to give up.
        return std::make_unique<FakeDeviceDocument>(kFile, true);
    case Doc::Offline:
        return std::make_unique<FakeDeviceDocument>(kPort, false);
    case Doc::Online:
        return std::make_unique<FakeDeviceDocument>(kPort, true);
    }
    // Reached only by a value outside the four enumerators, as each case above returns.
    return nullptr;
}

// The flag suspended says whether the suspender has a connection to take. Some tests use it as the
// expected result, others skip the rows where it is set.
struct KindCase {
    const char* name;
    Doc kind;
    bool suspended;
};

const KindCase kKinds[] = {
    {"no document", Doc::None, false},
    {"file document", Doc::File, false},
    {"offline drive", Doc::Offline, false},
    {"online drive", Doc::Online, true},
};

// ---- Suspend: disconnect now, reconnect at the end

TEST(ConnectionSuspender, DisconnectsOnlyAnOnlineDriveAndReopensItAtTheEnd)
{
    // For the online drive the counters go from one disconnect and no opening inside the block to
    // one opening after it. The other kinds must stay at zero throughout.
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        auto document = MakeDocument(c.kind);
        {
            ConnectionSuspender suspender(document.get());
            // Leaving the block here still runs the suspender's destructor, so the null document
            // is tested at both ends; the checks below would dereference it.
            if (!document)
                continue;
            EXPECT_EQ(document->disconnects, c.suspended ? 1 : 0);
            // The file document was made with a thread and keeps it, so it is the one kind still
            // online here. The drive that was online has just been disconnected.
            EXPECT_EQ(document->IsOnline(), c.kind == Doc::File);
            EXPECT_EQ(document->opens, 0);
        }
        EXPECT_EQ(document->opens, c.suspended ? 1 : 0);
        EXPECT_EQ(document->IsOnline(), c.suspended || c.kind == Doc::File);
        // Detaching and attaching belong to borrowing a thread; a plain suspension must not use
        // them.
        EXPECT_EQ(document->detaches + document->attaches, 0);
    }
}

// What the document's disconnect says of the stop it sent is passed on:
// whoever suspends a drive under control to restart it must know.
TEST(ConnectionSuspender, DisconnectTellsWhetherTheStopTheDocumentSentReachedTheDrive)
{
    // The result is false only for a stop that was sent and lost. With nothing to disconnect it is
    // true, even if the fake is set to report a lost stop, as in the offline row.
    struct Case {
        const char* name;
        Doc kind;
        bool stopNotDelivered;
        bool delivered;
    };
    const Case cases[] = {
        {"no document", Doc::None, false, true},
        {"offline drive", Doc::Offline, true, true}, // nothing to disconnect, nothing sent
        {"online drive, stop delivered", Doc::Online, false, true},
        {"online drive, stop not delivered", Doc::Online, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = MakeDocument(c.kind);
        if (document)
            document->stopNotDelivered = c.stopNotDelivered;
        // Starts empty so that the test can call Disconnect itself and see its result, which a
        // constructor could not return.
        ConnectionSuspender suspender(nullptr);
        EXPECT_EQ(suspender.Disconnect(document.get()), c.delivered);
    }
}

// Resume and Reconnect must act alike here, so one table runs both through a member pointer, each
// with an opening that works and one that fails.
TEST(ConnectionSuspender, ResumingOrReconnectingReopensOnceAndReportsTheOpening)
{
    using Call = bool (ConnectionSuspender::*)();
    struct Case {
        const char* name;
        Call call;
        bool openFails;
    };
    const Case cases[] = {
        {"resume", &ConnectionSuspender::Resume, false},
        {"resume, opening fails", &ConnectionSuspender::Resume, true},
        {"reconnect", &ConnectionSuspender::Reconnect, false},
        {"reconnect, opening fails", &ConnectionSuspender::Reconnect, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDeviceDocument document(kPort, true);
        document.failOpen = c.openFails;
        {
            ConnectionSuspender suspender(&document);
            EXPECT_EQ((suspender.*c.call)(), !c.openFails);
            // The first call used up the suspension whatever its outcome, so a repeat returns
            // false even after a successful opening.
            EXPECT_FALSE((suspender.*c.call)());
            EXPECT_FALSE(suspender.Resume());
        }
        // Neither a second call nor the end tries again, even after a failure.
        EXPECT_EQ(document.opens, 1);
        EXPECT_EQ(document.IsOnline(), !c.openFails);
    }
}

// False here means that there was nothing to reopen, not that an opening failed: the opening count
// stays 0.
TEST(ConnectionSuspender, NothingToResumeWithoutASuspendedDocument)
{
    for (const KindCase& c : kKinds) {
        if (c.suspended)
            continue;
        SCOPED_TRACE(c.name);
        auto document = MakeDocument(c.kind);
        ConnectionSuspender suspender(document.get());
        EXPECT_FALSE(suspender.Resume());
        EXPECT_FALSE(suspender.Reconnect());
        if (document) {
            EXPECT_EQ(document->opens, 0);
        }
    }
}

// ---- Borrow: take the running thread, hand it back at the end

TEST(ConnectionSuspender, LendsAnOnlineDrivesThreadAndHandsTheSameThreadBack)
{
    FakeDeviceDocument document(kPort, true);
    // Kept to compare identity later: the document must get this very thread back, not a new one.
    InverterComThread* const thread = document.Thread();
    ReplyRecorder dialog;
    {
        ConnectionSuspender suspender(nullptr);
        suspender.TakeComThread(&document);
        ASSERT_EQ(suspender.GetComThread(), thread);
        EXPECT_FALSE(document.IsOnline());
        // The document's handler is taken off along with the thread, so replies don't go to the
        // document while the thread is lent. The borrower sets its own handler next.
        EXPECT_EQ(thread->GetReplyHandler(), nullptr);
        thread->SetReplyHandler(&dialog);
    }
    EXPECT_EQ(document.Thread(), thread);
    // The borrower never removed its handler; handing the thread back has to replace it with the
    // document's.
    EXPECT_EQ(thread->GetReplyHandler(), &document.handler);
    EXPECT_EQ(document.attaches, 1);
    EXPECT_EQ(document.opens + document.disconnects, 0);
}

TEST(ConnectionSuspender, HandsTheThreadBackWhenTheBorrowerFails)
{
    FakeDeviceDocument document(kPort, true);
    InverterComThread* const thread = document.Thread();
    try {
        // Declared inside the try block so that unwinding destroys it, and so returns the thread,
        // before the checks below run.
        ConnectionSuspender suspender(nullptr);
        suspender.TakeComThread(&document);
        throw std::runtime_error("the transfer broke off");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(document.Thread(), thread);
    EXPECT_EQ(thread->GetReplyHandler(), &document.handler);
}

TEST(ConnectionSuspender, LendsNothingButAnOnlineDrivesThread)
{
    for (const KindCase& c : kKinds) {
        if (c.suspended)
            continue;
        SCOPED_TRACE(c.name);
        auto document = MakeDocument(c.kind);
        {
            ConnectionSuspender suspender(nullptr);
            suspender.TakeComThread(document.get());
            // A borrower has to be ready for a null thread, since taking one from these documents
            // yields nothing and reports no error.
            EXPECT_EQ(suspender.GetComThread(), nullptr);
        }
        if (document) {
            EXPECT_EQ(document->detaches + document->attaches + document->opens, 0);
        }
    }
}

TEST(ConnectionSuspender, AThreadStillHeldAtTheEndIsStoppedAndDeleted)
{
    FakeDeviceDocument document(kPort, true);
    // Counted with the document's first thread already there. After Reconnect that thread is held
    // and a new one runs, giving live + 1; once the suspender is gone only the new one is left,
    // giving live again.
    const int live = CountedComThread::Live();
    {
        ConnectionSuspender suspender(nullptr);
        suspender.TakeComThread(&document);
        // The document opens a thread of its own; the borrowed one is no longer wanted.
        EXPECT_TRUE(suspender.Reconnect());
        EXPECT_EQ(CountedComThread::Live(), live + 1);
    }
    EXPECT_EQ(CountedComThread::Live(), live);
    // The document already has a thread of its own, so the borrowed one must not be attached over
    // it.
    EXPECT_EQ(document.attaches, 0);
    EXPECT_TRUE(document.IsOnline());
}

// ---- A suspender used again

TEST(ConnectionSuspender, ASecondSuspensionFirstRestoresTheFirstDocument)
{
    using Suspend = void (*)(ConnectionSuspender&, InverterDocumentInterface*);
    // Lambdas without captures convert to one function pointer type, which lets a row pair
    // Disconnect, whose result is dropped, with TakeComThread.
    const Suspend disconnect = [](ConnectionSuspender& s, InverterDocumentInterface* d) { s.Disconnect(d); };
    const Suspend borrow = [](ConnectionSuspender& s, InverterDocumentInterface* d) { s.TakeComThread(d); };
    struct Case {
        const char* name;
        Suspend first;
        Suspend second;
    };
    const Case cases[] = {
        {"disconnect, then borrow", disconnect, borrow},
        {"borrow, then disconnect", borrow, disconnect},
        {"borrow twice", borrow, borrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDeviceDocument first(kPort, true);
        FakeDeviceDocument second(wxT("serial.zsp:COM4"), true);
        InverterComThread* const firstThread = first.Thread();
        {
            ConnectionSuspender suspender(nullptr);
            c.first(suspender, &first);
            c.second(suspender, &second);
            // Checked while the suspender still lives: the second call itself restored the first
            // document, without waiting for the end of the block.
            EXPECT_TRUE(first.IsOnline());
            EXPECT_FALSE(second.IsOnline());
            // A borrowed document is restored by attaching, and must then hold its old thread; a
            // disconnected one is restored by one opening.
            if (first.attaches == 1) {
                EXPECT_EQ(first.Thread(), firstThread);
            } else {
                EXPECT_EQ(first.opens, 1);
            }
        }
        EXPECT_TRUE(second.IsOnline());
        // One restoration in total, by whichever way the second document was suspended.
        EXPECT_EQ(second.opens + second.attaches, 1);
    }
}

// ---- Port choice

TEST(ConnectionSuspenderPort, ADocumentOnAPortGivesItsPortWithoutAsking)
{
    // Would answer with another port than the document's, so a wrongly asked dialog shows in the
    // result as well as in the recorded calls.
    ScriptedPortDialog dialog(wxID_OK, wxT("serial.zsp:COM9"));
    // With the offline document no thread is taken, yet its port must still be known afterwards.
    for (bool online : {true, false}) {
        FakeDeviceDocument document(kPort, online);
        ConnectionSuspender suspender(nullptr);
        suspender.TakeComThread(&document);
        EXPECT_EQ(suspender.GetPortText(), kPort.ToStdWstring());
        EXPECT_EQ(suspender.SelectPort(nullptr, wxT("Title"), wxT("Message"), 0, 0), kPort.ToStdWstring());
    }
    EXPECT_TRUE(dialog.calls.empty());
}

TEST(ConnectionSuspenderPort, OtherwiseTheDialogChoosesAndOnlyOkGivesAPort)
{
    struct Case {
        const char* name;
        Doc kind;
        // The ending -1 is neither OK nor Cancel and must also give an empty result, although the
        // dialog has a port set.
        int ending;
        std::wstring result;
    };
    const Case cases[] = {
        {"no document, ok", Doc::None, wxID_OK, L"serial.zsp:COM9"},
        {"file document, ok", Doc::File, wxID_OK, L"serial.zsp:COM9"},
        {"no document, cancel", Doc::None, wxID_CANCEL, L""},
        {"file document, closed", Doc::File, -1, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPortDialog dialog(c.ending, wxT("serial.zsp:COM9"));
        auto document = MakeDocument(c.kind);
        ConnectionSuspender suspender(document.get());
        // A file path is not a port, so the file document gives the same empty text as no
        // document.
        EXPECT_EQ(suspender.GetPortText(), L"");
        EXPECT_EQ(suspender.SelectPort(nullptr, wxT("Read parameters"), wxT("Select the drive:"), 2, 1), c.result);
        // Stops the test if no call was recorded, because the next line reads the first one.
        ASSERT_EQ(dialog.calls.size(), 1u);
        const DialogCall& call = dialog.calls[0];
        EXPECT_EQ(call.parent, nullptr);
        EXPECT_EQ(call.title, wxT("Read parameters"));
        EXPECT_EQ(call.message, wxT("Select the drive:"));
        EXPECT_EQ(call.startPort, wxString());
        // The last two arguments of SelectPort are 2 and 1, different values, so swapping them on
        // the way to the dialog would be noticed.
        EXPECT_EQ(call.deviceTypeIndex, 2);
        EXPECT_EQ(call.extraPort, wxString());
        EXPECT_EQ(call.serialOnly, 1);
    }
}

} // namespace
