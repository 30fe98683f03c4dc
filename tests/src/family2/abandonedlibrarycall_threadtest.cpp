// A second-family communication thread that does not stop in time is let go
// while it sits in a call of the drive-support library, and the program may
// end before that call comes back. The library copy it is inside must stay
// loaded while the program's static objects go (the pool of copies among
// them): the call then comes back into code that is still there, and the
// thread ends and gives its copy back.
#include "src/family2/solmaracommands.h"
#include "src/family2/solmaracomthread.h"

#include "tests/support/loadedlibrary.h"
#include "tests/support/threadwait.h"
#include "tools/axlebridge/axsim.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// The call of a value read, made on a connection that stands: the connection
// is listed among the program's standing connections and leaves that list
// as the thread ends.
constexpr const char* kHeldCall = "ReadSingleParameterFromDrive";

// What the test sees of the thread after it deleted itself.
std::atomic<bool> g_threadDeleted{false};

class LetGoThread : public SolmaraComThread {
public:
    ~LetGoThread() override { g_threadDeleted = true; }
};

// The thread's owner: it hears the replies until it lets the thread go.
wxEvtHandler& Owner()
{
    static auto* owner = new wxEvtHandler;
    return *owner;
}

// Made before anything of the thread and the library, so destroyed after all
// of it as the program ends: only then does the held call come back, and the
// thread ends while the program's static objects are gone.
class ReleaseAtTheVeryEnd {
public:
    ReleaseAtTheVeryEnd() = default;
    ~ReleaseAtTheVeryEnd()
    {
        if (hold == nullptr)
            return;
        hold(kHeldCall, 0);
        lmtest::WaitForThreadUntil([] { return g_threadDeleted.load(); });
        // A thread that could not end makes the end visible.
        if (!g_threadDeleted.load())
            std::_Exit(3);
    }

    // The hold switch of the copy the thread is inside.
    decltype(&AxSim_Hold) hold = nullptr;
};

void LetAThreadGoInsideTheLibraryAndEndTheProgram()
{
    static ReleaseAtTheVeryEnd end;
    // The program's pool hands out the library file beside the program first:
    // the thread's connection gets the instance the test loads here. The test
    // lets go of its own share before the end, so that only the pool holds it.
    void* library = dlopen(lmtest::BesideTestProgram("libAxlebridge.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        std::_Exit(4);
    end.hold = reinterpret_cast<decltype(&AxSim_Hold)>(dlsym(library, "AxSim_Hold"));
    auto* waitForHeldCall = reinterpret_cast<decltype(&AxSim_WaitForHeldCall)>(dlsym(library, "AxSim_WaitForHeldCall"));
    if (end.hold == nullptr || waitForHeldCall == nullptr)
        std::_Exit(5);

    auto* thread = new LetGoThread;
    thread->SetReplyHandler(&Owner());
    if (thread->Start() != wxTHREAD_NO_ERROR)
        std::_Exit(6);
    if (!SolmaraSendConnect(thread, L"serial.axleassist:COM3[1]")
        || !lmtest::WaitForThreadUntil([thread] { return thread->GetConnection().PresentLink() != 0; }))
        std::_Exit(7);
    // A value read: the call waits inside the library.
    if (end.hold(kHeldCall, 1) != 0 || !SolmaraRequestParameterValue(thread, 0x20001)
        || waitForHeldCall(kHeldCall, 2000) != 1)
        std::_Exit(9);

    // Let go as a document does: it does not stop in time.
    thread->RevokeReplyHandler(&Owner());
    thread->SetReplyHandler(nullptr);
    if (lmx::Thread::DeleteWhenStopped(thread, 1, 1))
        std::_Exit(8);
    dlclose(library);
    std::exit(0);
}

TEST(AbandonedLibraryCall, ComesBackAfterTheProgramsStaticObjectsAreGone)
{
    // A fresh process, so that nothing of the thread or the library was made
    // before the object that lets the call come back.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LetAThreadGoInsideTheLibraryAndEndTheProgram(), testing::ExitedWithCode(0), "");
}

} // namespace
