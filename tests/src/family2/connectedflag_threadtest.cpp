// Whether a drive's link is up: the communication thread sets and clears the
// flag as it closes the link and connects again, and windows ask for it at any
// time from the GUI thread. Both families share the flag.
#include "src/comm/zspconnection.h"
#include "src/family2/solmaraconnection.h"

#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/family2/axlebridgesim_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// The GUI thread asks for the flag over and over while the communication
// thread closes the link and lets the next transfer connect again.
void AskWhileReconnecting(::Connection& connection, const std::function<bool()>& transfer)
{
    std::atomic<bool> done{false};
    std::atomic<int> seenConnected{0};
    std::thread gui([&] {
        while (!done)
            seenConnected += connection.IsConnected() ? 1 : 0;
    });
    int failures = 0;
    for (int i = 0; i < 10; ++i) {
        connection.Close();
        if (!transfer())
            ++failures;
    }
    done = true;
    gui.join();
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(connection.IsConnected());
}

} // namespace

TEST(ConnectedFlagThreads, TheGuiAsksWhileAFirstFamilyLinkReconnects)
{
    zsptest::DriveHarness drive;
    drive.StartDrive(1, 0x0310);
    drive.m_drive.SetTable(77, {1, 2, 3, 4});
    ZSP::Connection connection;
    drive.Connect(connection);
    ZSP::TransferBuffer buffer;
    AskWhileReconnecting(connection, [&] { return connection.ReadTable(77, buffer) == 0; });
    connection.Close();
}

TEST(ConnectedFlagThreads, TheGuiAsksWhileASecondFamilyLinkReconnects)
{
    soltest::TempPool pool(1);
    Solmara::Connection connection(pool.Pool());
    ASSERT_EQ(connection.ConnectTo(DevicePort(wxT("serial.axleassist:COM5[1]"))), 0);
    Solmara::RecordData record{};
    AskWhileReconnecting(connection, [&] { return connection.ReadDriveStatus(record) == 0; });
    connection.Close();
}
