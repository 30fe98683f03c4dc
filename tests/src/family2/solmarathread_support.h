// A second-family communication thread on a pool of its own, with its replies
// going to a recorder and the stand-in library's copy in reach of the test.
#pragma once

#include "src/family2/solmaracomthread.h"
#include "tests/src/comm/comthreadprobe_support.h"
#include "tests/src/comm/replyrecorder_support.h"
#include "tests/src/family2/axlebridgesim_support.h"
#include "tests/support/loadedlibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace soltest {

// The standard drive sits at bus address 1, the E drive at 2.
inline wxString PortText(int address)
{
    return wxString::Format(wxT("serial.axleassist:COM3[%d]"), address);
}

class SolmaraThreadTest : public testing::Test {
protected:
    using Probe = zsptest::QueueProbe<SolmaraComThread>;

    void SetUp() override
    {
        ASSERT_TRUE(m_copy.IsLoaded()) << m_copy.Error();
        ASSERT_EQ(LMTEST_BIND(m_copy, AxSim_Reset)(), 0);
        m_thread = std::make_unique<Probe>(m_pool.Pool());
        m_thread->SetReplyHandler(&m_document);
    }

    // The thread goes (and lets go of its library copy) before the pool.
    void TearDown() override
    {
        if (m_thread && m_thread->IsRunning())
            m_thread->RequestStop();
        if (m_thread) {
            ASSERT_TRUE(m_thread->WaitUntilStopped(200, 10));
        }
        m_thread.reset();
    }

    // Connects the thread's connection on this test's thread and forgets the
    // calls and replies that took.
    void Connect(int address)
    {
        ASSERT_EQ(m_thread->OpenConnection(PortText(address)), 0);
        m_document.Deliver();
        ClearCallLog();
    }

    void ClearCallLog() { ASSERT_EQ(LMTEST_BIND(m_copy, AxSim_ClearCallLog)(), 0); }

    // The library calls since the log was last cleared, one "Name(arguments)" each.
    std::vector<std::string> CallLog()
    {
        std::string text(16384, '\0');
        LMTEST_BIND(m_copy, AxSim_GetCallLog)(text.data(), static_cast<int32_t>(text.size()));
        std::vector<std::string> lines;
        std::istringstream in(text.c_str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Delivers replies until the recorder holds count of them; the running
    // thread posts them in its own time.
    bool WaitForReplies(zsptest::ReplyRecorder& recorder, size_t count)
    {
        for (int i = 0; i < 2000 && recorder.Count() < count; ++i) {
            recorder.Deliver();
            if (recorder.Count() < count)
                lmx::Thread::Sleep(2);
        }
        return recorder.Count() >= count;
    }

    TempPool m_pool;
    lmtest::LoadedLibrary m_copy{m_pool.Folder() + "/libAxlebridge.so"};
    zsptest::ReplyRecorder m_document;
    std::unique_ptr<Probe> m_thread;
};

} // namespace soltest

// A test entry of this test's library copy.
#define COPY(name) LMTEST_BIND(m_copy, name)
