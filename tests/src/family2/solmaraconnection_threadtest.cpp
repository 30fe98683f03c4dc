// Second-family connections on their communication threads, with the GUI thread
// asking which ports and addresses are in use. A call held inside the library
// shows who waits for whom.
#include "src/family2/solmaraconnection.h"

#include "tests/src/family2/axlebridgesim_support.h"
#include "tests/support/loadedlibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Solmara::Connection;
using Solmara::RecordData;

// Long enough for a started thread to reach the lock it waits for; the tests
// hold whatever the outcome, the pause only makes the wait likelier to be seen.
void LetOthersRun()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

std::vector<unsigned> Sorted(std::vector<unsigned> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

// A reconnect on the communication thread reads the drive's id and serial
// number anew and may replace the library wrapper, while the GUI thread shows
// the identity and the library's progress.
TEST(SolmaraConnectionThreads, TheGuiReadsTheIdentityAndProgressWhileAReconnectRewritesThem)
{
    soltest::TempPool pool(1);
    Connection connection(pool.Pool());
    ASSERT_EQ(connection.ConnectTo(DevicePort(wxT("serial.axleassist:COM5[1]"))), 0);
    const wxString serial = connection.GetSerialNumber();
    const int32_t driveId = connection.GetDriveId();
    std::atomic<int> failures{0};
    std::atomic<bool> done{false};

    std::thread gui([&] {
        while (!done) {
            if (connection.GetSerialNumber() != serial || connection.GetDriveId() != driveId)
                ++failures;
            if (connection.GetProgress() < 0)
                ++failures;
        }
    });
    std::thread drive([&] {
        RecordData record{};
        for (int i = 0; i < 20; ++i) {
            connection.Close();
            if (connection.ReadDriveStatus(record) != 0)
                ++failures;
        }
    });
    drive.join();
    done = true;
    gui.join();
    connection.Close();
    EXPECT_EQ(failures.load(), 0);
}

TEST(SolmaraConnectionThreads, ConnectionsOnTwoPortsFromThreeThreadsWhileTheGuiAsks)
{
    // One copy per port: a second wrapper for a port would leave the other port without one.
    soltest::TempPool pool(1);
    const wxString ports[] = {wxT("serial.axleassist:COM5[1]"), wxT("serial.axleassist:COM5[2]"),
                              wxT("serial.axleassist:COM6[1]")};
    std::atomic<int> failures{0};
    std::atomic<bool> done{false};

    std::thread gui([&] {
        while (!done) {
            for (const wxString& port : Connection::GetPortsInUse()) {
                if (port != wxT("COM5") && port != wxT("COM6"))
                    ++failures;
            }
            for (unsigned address : Connection::GetAddressesInUse(wxT("COM5"))) {
                if (address != 1 && address != 2)
                    ++failures;
            }
            Connection::IsLibraryLoaded();
        }
    });
    std::vector<std::thread> drives;
    for (const wxString& port : ports) {
        drives.emplace_back([&pool, &failures, port] {
            Connection connection(pool.Pool());
            if (connection.ConnectTo(DevicePort(port)) != 0)
                ++failures;
            RecordData record{};
            for (int i = 0; i < 30; ++i) {
                // Every few reads the link goes and the next read connects again.
                if (i % 5 == 4)
                    connection.Close();
                if (connection.ReadDriveStatus(record) != 0)
                    ++failures;
            }
        });
    }
    for (std::thread& drive : drives)
        drive.join();
    done = true;
    gui.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(Connection::GetPortsInUse().empty());
    EXPECT_EQ(pool.Pool().GetAvailableCount(), 2);
}

TEST(SolmaraConnectionThreads, ASecondDriveFindsThePortWhileTheFirstIsStillIdentifying)
{
    // The port's only copy: a wrapper of its own would get none (4208).
    soltest::TempPool pool(0);
    lmtest::LoadedLibrary copy(pool.Folder() + "/libAxlebridge.so");
    ASSERT_TRUE(copy.IsLoaded()) << copy.Error();
    ASSERT_EQ(LMTEST_BIND(copy, AxSim_Reset)(), 0);
    ASSERT_EQ(LMTEST_BIND(copy, AxSim_Hold)("ReadDriveID", 1), 0);

    Connection first(pool.Pool());
    Connection second(pool.Pool());
    std::atomic<int> firstResult{-1};
    std::atomic<int> secondResult{-1};
    std::thread firstThread([&] { firstResult = first.ConnectTo(DevicePort(wxT("serial.axleassist:COM4[1]"))); });
    ASSERT_EQ(LMTEST_BIND(copy, AxSim_WaitForHeldCall)("ReadDriveID", 10000), 1);
    // Not registered yet: the port is not listed as in use.
    EXPECT_TRUE(Connection::GetPortsInUse().empty());

    std::thread secondThread(
        [&] { secondResult = second.ConnectTo(DevicePort(wxT("serial.axleassist:COM4[2]"))); });
    LetOthersRun();
    EXPECT_EQ(secondResult.load(), -1) << "waits for the port's wrapper";
    ASSERT_EQ(LMTEST_BIND(copy, AxSim_Hold)("ReadDriveID", 0), 0);
    firstThread.join();
    secondThread.join();

    EXPECT_EQ(firstResult.load(), 0);
    EXPECT_EQ(secondResult.load(), 0);
    EXPECT_EQ(LMTEST_BIND(copy, AxSim_GetCallCount)("InitializeAxleassist"), 1);
    EXPECT_EQ(LMTEST_BIND(copy, AxSim_GetCallCount)("EnableCommunication"), 1);
    EXPECT_EQ(Connection::GetPortsInUse(), std::vector<wxString>{wxT("COM4")});
    EXPECT_EQ(Sorted(Connection::GetAddressesInUse(wxT("COM4"))), (std::vector<unsigned>{1, 2}));
    EXPECT_EQ(second.GetDriveId(), 0x1234);
}

TEST(SolmaraConnectionThreads, AHeldCallHoldsUpCallersOnTheSamePortOnly)
{
    soltest::TempPool pool(1);
    Connection held(pool.Pool());
    Connection samePort(pool.Pool());
    Connection otherPort(pool.Pool());
    // The first port's wrapper takes the library file itself.
    ASSERT_EQ(held.ConnectTo(DevicePort(wxT("serial.axleassist:COM5[1]"))), 0);
    ASSERT_EQ(samePort.ConnectTo(DevicePort(wxT("serial.axleassist:COM5[2]"))), 0);
    ASSERT_EQ(otherPort.ConnectTo(DevicePort(wxT("serial.axleassist:COM6[1]"))), 0);
    lmtest::LoadedLibrary copy(pool.Folder() + "/libAxlebridge.so");
    ASSERT_TRUE(copy.IsLoaded()) << copy.Error();
    ASSERT_EQ(LMTEST_BIND(copy, AxSim_Hold)("ReadDriveStatus", 1), 0);

    std::atomic<int> heldResult{-1};
    std::atomic<int> samePortResult{-1};
    std::thread heldThread([&] {
        RecordData record{};
        heldResult = held.ReadDriveStatus(record);
    });
    ASSERT_EQ(LMTEST_BIND(copy, AxSim_WaitForHeldCall)("ReadDriveStatus", 10000), 1);
    std::thread samePortThread([&] {
        RecordData record{};
        samePortResult = samePort.ReadDriveInfo(record);
    });

    // Another port and the GUI's questions go on.
    RecordData record{};
    EXPECT_EQ(otherPort.ReadDriveInfo(record), 0);
    EXPECT_EQ(Connection::GetPortsInUse().size(), 2u);
    EXPECT_EQ(Sorted(Connection::GetAddressesInUse(wxT("COM5"))), (std::vector<unsigned>{1, 2}));
    LetOthersRun();
    EXPECT_EQ(samePortResult.load(), -1) << "a caller on the same port waits";
    EXPECT_EQ(heldResult.load(), -1);

    ASSERT_EQ(LMTEST_BIND(copy, AxSim_Hold)("ReadDriveStatus", 0), 0);
    heldThread.join();
    samePortThread.join();
    EXPECT_EQ(heldResult.load(), 0);
    EXPECT_EQ(samePortResult.load(), 0);
}

TEST(AxlebridgeThreads, EveryCallOfAWrapperButTheProgressWaitsForTheCallUnderWay)
{
    soltest::TempPool pool;
    Solmara::Axlebridge wrapper(pool.Pool());
    ASSERT_EQ(wrapper.InitializeAxleassist(wxT("COM3"), false), 0);
    ASSERT_EQ(wrapper.EnableCommunication(), 0);
    ASSERT_EQ(SIM(wrapper, AxSim_SetSerialCallbackCount)(2), 0);
    ASSERT_EQ(SIM(wrapper, AxSim_Hold)("ReadDriveSerialNumber", 1), 0);

    wxString serial;
    std::atomic<int> serialResult{-1};
    std::atomic<int> idResult{-1};
    int32_t driveId = 0;
    std::thread reader([&] { serialResult = wrapper.ReadDriveSerialNumber(1, 2, serial); });
    ASSERT_EQ(SIM(wrapper, AxSim_WaitForHeldCall)("ReadDriveSerialNumber", 10000), 1);
    std::thread asker([&] { idResult = wrapper.ReadDriveID(1, driveId); });
    LetOthersRun();
    EXPECT_EQ(idResult.load(), -1) << "another function of the same wrapper waits";
    // The progress tells how far the call under way is, so it does not wait for it.
    ASSERT_EQ(SIM(wrapper, AxSim_SetProgress)(40), 0);
    EXPECT_EQ(wrapper.GetProgress(), 40);
    ASSERT_EQ(SIM(wrapper, AxSim_Hold)("ReadDriveSerialNumber", 0), 0);
    reader.join();
    asker.join();
    EXPECT_EQ(serialResult.load(), 0);
    EXPECT_EQ(serial, wxT("S2-000123"));
    EXPECT_EQ(idResult.load(), 0);
    EXPECT_EQ(driveId, 2);
}

} // namespace
