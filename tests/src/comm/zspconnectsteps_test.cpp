// What a connect makes of a link that goes while it reads the drive's records,
// and which library wrapper a connection talks through.
#include "src/comm/zspconnection.h"

#include "tests/src/comm/zspdrive_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zsptest;

class ZspConnectSteps : public DriveTest {};

TEST_F(ZspConnectSteps, ALinkThatGoesWhileConnectingFailsTheConnect)
{
    struct Case {
        const char* name;
        uint8_t boardType;
        int table;     // a table whose requests fail with result, or -1
        uint8_t result;
        int passing;   // calls before the link goes for good, or -1
        int connectResult;
    };
    // The calls of a connect: the login, then tables 2, 89, 179, record 31 of
    // table 90, and on boards 2 and 3 tables 199 and 200.
    const Case cases[] = {
        {"record 31 unanswered on board 1", 1, 90, 7, -1, 7},
        {"record 31 unanswered on board 2", 2, 90, 7, -1, 7},
        {"record 31 cannot be sent on board 3", 3, 90, 4, -1, 4},
        {"the link goes before table 199", 3, -1, 0, 5, 7},
        {"the link goes before table 200", 2, -1, 0, 6, 7},
        {"record 31 refused by the drive", 2, 90, 33, -1, 0},
    };
    StartDrive(1, 0x0390);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes identification(32, 0);
        identification[28] = c.boardType;
        m_drive.SetTable(2, identification);
        TestConnection connection;
        connection.failure.table = c.table;
        connection.failure.result = c.result;
        connection.failure.passing = c.passing;
        EXPECT_EQ(connection.ConnectTo(DevicePort(wxString::Format(wxT("serial.zsp:COM%d"), kComPort))),
                  c.connectResult);
        EXPECT_EQ(connection.IsConnected(), c.connectResult == 0);
        EXPECT_FALSE(connection.HasStateChanged()) << "a connect answers for itself";
    }
}

TEST_F(ZspConnectSteps, TheWrapperFollowsThePortKindOnEveryOpen)
{
    StartDrive(1, 0x0390);
    const wxString drive = wxString::Format(wxT("serial.zsp:COM%d"), kComPort);
    const wxString simulator = wxT("simulator.zsp:");
    struct Case {
        const char* name;
        wxString first;
        wxString second;
    };
    const Case cases[] = {
        {"simulator, then the drive", simulator, drive},
        {"the drive, then the simulator", drive, simulator},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZSP::Connection connection;
        ASSERT_EQ(connection.ConnectTo(DevicePort(c.first)), 0);
        connection.Close();
        m_drive.ClearLog();
        EXPECT_EQ(connection.ConnectTo(DevicePort(c.second)), 0);
        // Only a connection to the drive reaches it.
        EXPECT_EQ(ExchangeNames().empty(), c.second == simulator);
    }
}

} // namespace
