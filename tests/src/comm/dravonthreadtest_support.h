// A first-family communication thread connected to the fake drive, with its
// replies going to a recorder; tests run its passes on the test's own thread.
#pragma once

#include "src/comm/dravoncomthread.h"
#include "tests/src/comm/replyrecorder_support.h"
#include "tests/src/comm/zspdrive_support.h"

#include <memory>

namespace zsptest {

using fakedrive::MakeParameter;

inline ZSP::MMIRecord MakeMMI(unsigned index, const char* name)
{
    ZSP::MMIRecord record;
    record.Clear();
    record.SetIndexWord(index, 0, false);
    record.SetAccess(1, 1, 2);
    record.SetDefaultName(name);
    return record;
}

using fakedrive::RecordBytes;

class DravonThreadTest : public DriveTest {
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

    // The thread goes before anything a derived fixture lent it.
    void TearDown() override { m_thread.reset(); }

    ReplyRecorder m_document;
    TestConnection* m_connection = nullptr;
    std::unique_ptr<DravonComThread> m_thread;
};

} // namespace zsptest
