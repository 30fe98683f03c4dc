// A drive document stand-in for tests of what borrows or suspends its
// connection: it owns a communication thread while online and counts how it
// was asked to give it up and take it back.
#pragma once

#include "src/comm/dravoncomthread.h"
#include "src/comm/inverterdocumentinterface.h"
#include "tests/src/comm/replyrecorder_support.h"

#include <gtest/gtest.h>

#include <atomic>

namespace zsptest {

// A first-family thread that counts the instances alive.
class CountedComThread : public DravonComThread {
public:
    CountedComThread() { ++Live(); }
    ~CountedComThread() override { --Live(); }
    static std::atomic<int>& Live()
    {
        static std::atomic<int> live{0};
        return live;
    }
};

class FakeDeviceDocument : public InverterDocumentInterface {
public:
    enum class Threads { Idle, Running };

    // portText: a device port, or a file path for a document bound to a file.
    FakeDeviceDocument(const wxString& portText, bool online, Threads threads = Threads::Idle)
        : m_port(portText), m_threads(threads)
    {
        if (online)
            m_thread = MakeThread();
    }
    ~FakeDeviceDocument() override { StopThread(); }

    void RegisterListener(wxEvtHandler*, int, uint32_t) override {}
    void UnregisterListener(wxEvtHandler*) override {}
    bool RequestValue(uint32_t) override { return false; }
    wxString GetPropertyText(uint32_t, const wxString&, const wxString& defaultText) override { return defaultText; }
    int SetParameterProperty(uint32_t, const wxString&, const lm::Variant&, bool, wxEvtHandler*, int) override
    {
        return 0;
    }
    wxString GetParameterErrorText(int, uint32_t) override { return wxString(); }
    bool HasFeature(const std::wstring&) override { return false; }

    bool HasDevicePort() const override { return m_port.IsDevicePort(); }
    DevicePort GetDevicePort() const override { return m_port; }
    bool IsOnline() const override { return m_thread != nullptr; }
    bool OpenDevice() override
    {
        ++opens;
        if (failOpen || m_thread != nullptr)
            return false;
        m_thread = MakeThread();
        return true;
    }
    bool Disconnect() override
    {
        ++disconnects;
        StopThread();
        return !stopNotDelivered;
    }
    InverterComThread* DetachComThread() override
    {
        ++detaches;
        InverterComThread* thread = m_thread;
        m_thread = nullptr;
        if (thread != nullptr) {
            thread->ClearQueues();
            thread->SetReplyHandler(nullptr);
        }
        return thread;
    }
    void AttachComThread(InverterComThread* thread) override
    {
        ++attaches;
        EXPECT_EQ(m_thread, nullptr) << "the document got a thread while its own was lent";
        thread->ClearQueues();
        m_thread = thread;
        thread->SetReplyHandler(&handler);
    }

    InverterComThread* Thread() const { return m_thread; }

    ReplyRecorder handler;
    bool failOpen = false;
    // The disconnect reports that the stop it sent did not reach the drive.
    bool stopNotDelivered = false;
    int opens = 0;
    int disconnects = 0;
    int detaches = 0;
    int attaches = 0;

private:
    InverterComThread* MakeThread()
    {
        auto* thread = new CountedComThread();
        thread->SetReplyHandler(&handler);
        if (m_threads == Threads::Running) {
            EXPECT_EQ(thread->Start(), wxTHREAD_NO_ERROR);
        }
        return thread;
    }
    void StopThread()
    {
        if (m_thread != nullptr)
            lmx::Thread::DeleteWhenStopped(m_thread, 100, 50);
        m_thread = nullptr;
    }

    DevicePort m_port;
    Threads m_threads;
    InverterComThread* m_thread = nullptr;
};

} // namespace zsptest
