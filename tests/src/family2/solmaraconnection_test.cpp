/*
 * Tests how connections share ports, library copies and drive addresses, and how they lose and
 * regain a drive. A Connection takes a copy from a pool when it opens a port; further connections
 * on that port use the same wrapper, and the last one to close gives the copy back. The fixture
 * holds its own handle on the first copy, through which Force plants failures and Calls counts
 * what reached the library. The cases at the end build their own pools, or use the program's, to
 * run out of copies or to offer an unusable one.
 */
#include "src/family2/solmaraconnection.h"

#include "tests/src/family2/axlebridgesim_support.h"
#include "tests/support/loadedlibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Solmara::Connection;
using Solmara::RecordData;

// A pool of its own in a temporary folder, and a handle on the copy that the
// first port's wrapper takes (the library file itself), which keeps that copy
// and what it counted while the test runs.
class SolmaraConnectionTest : public testing::Test {
protected:
    // The pool holds the numbered copies plus the library file itself, so the default of 1 makes
    // two copies available.
    explicit SolmaraConnectionTest(int numberedCopies = 1) : m_pool(numberedCopies) {}

    void SetUp() override
    {
        // Without a loaded copy the functions bound below do not exist, so the test has to end
        // here.
        ASSERT_TRUE(m_firstCopy.IsLoaded()) << m_firstCopy.Error();
        ASSERT_EQ(LMTEST_BIND(m_firstCopy, AxSim_Reset)(), 0);
    }

    int Calls(const char* function) { return LMTEST_BIND(m_firstCopy, AxSim_GetCallCount)(function); }
    // The result is given for count calls. A count of -1 keeps it in force until another Force
    // with 0 and 0 withdraws it.
    void Force(const char* function, int32_t result, int32_t count = 1)
    {
        ASSERT_EQ(LMTEST_BIND(m_firstCopy, AxSim_ForceResult)(function, result, count), 0);
    }
    std::unique_ptr<Connection> Make() { return std::make_unique<Connection>(m_pool.Pool()); }

    // Declared before m_firstCopy, whose initializer asks it for the folder. Members go in reverse
    // order, so the handle is destroyed before the pool.
    soltest::TempPool m_pool;
    lmtest::LoadedLibrary m_firstCopy{m_pool.Folder() + "/libAxlebridge.so"};
};

const wxString kCom3First = wxT("serial.axleassist:COM3[1]");
const wxString kCom3Second = wxT("serial.axleassist:COM3[2]");

// ---- Drives on one bus share the port

TEST_F(SolmaraConnectionTest, TwoDrivesOnOnePortShareOneWrapper)
{
    auto first = Make();
    auto second = Make();
    ASSERT_EQ(first->ConnectTo(DevicePort(kCom3First)), 0);
    ASSERT_EQ(second->ConnectTo(DevicePort(kCom3Second)), 0);
    EXPECT_EQ(Calls("InitializeAxleassist"), 1);
    EXPECT_EQ(Calls("EnableCommunication"), 1);
    EXPECT_EQ(m_pool.Pool().GetAvailableCount(), 1) << "one copy for the port";
    EXPECT_EQ(Connection::GetPortsInUse(), std::vector<wxString>{wxT("COM3")});
    EXPECT_EQ(Connection::GetAddressesInUse(wxT("COM3")), (std::vector<unsigned>{1, 2}));
    EXPECT_TRUE(Connection::GetAddressesInUse(wxT("COM4")).empty());

    // Each drive was identified on its own.
    EXPECT_EQ(first->GetDriveId(), 0x0002);
    EXPECT_EQ(first->GetDriveType(), Connection::StandardDrive);
    EXPECT_EQ(first->GetSerialNumber(), wxT("S2-000123"));
    EXPECT_EQ(second->GetDriveId(), 0x1234);
    EXPECT_EQ(second->GetDriveType(), Connection::EDrive);
    EXPECT_EQ(second->GetSerialNumber(), wxT("E3-000456"));

    // The first close takes just address 1 off the port. Communication ends with the second close,
    // when no connection uses the wrapper any more.
    EXPECT_EQ(first->Close(), 0);
    EXPECT_EQ(Calls("DisableCommunication"), 0) << "the second drive still talks";
    EXPECT_EQ(Connection::GetAddressesInUse(wxT("COM3")), std::vector<unsigned>{2});
    RecordData record{};
    EXPECT_EQ(second->ReadDriveStatus(record), 0);

    EXPECT_EQ(second->Close(), 0);
    EXPECT_EQ(Calls("DisableCommunication"), 1);
    EXPECT_TRUE(Connection::GetPortsInUse().empty());
    EXPECT_EQ(m_pool.Pool().GetAvailableCount(), 2) << "the copy went back to the pool";
    EXPECT_EQ(second->Close(), 0) << "closing twice does nothing";
    EXPECT_EQ(Calls("DisableCommunication"), 1);
}

TEST_F(SolmaraConnectionTest, DriveTypeFollowsTheDriveId)
{
    struct Case {
        int32_t id;
        int type;
    };
    // The middle cases mark the borders of the types: 0x1000 and 0x1FFF both give 1, while 0x2002
    // gives 0 although it ends in 02 like the ids of type 2. 0x10002 gives 2 just as 0x0002 does.
    // The id -1, which a connection reports before it has identified a drive, gives 0.
    const Case cases[] = {{0x0002, 2}, {0x0302, 2}, {0x0F02, 2}, {0x10002, 2}, {0x1A05, 1},
                          {0x1000, 1}, {0x1FFF, 1}, {0x2002, 0}, {0x0003, 0}, {-1, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(LMTEST_BIND(m_firstCopy, AxSim_SetDriveId)(1, c.id), 0);
        // Lives for one turn of the loop, so the next case connects afresh and reads the id just
        // set.
        auto connection = Make();
        ASSERT_EQ(connection->ConnectTo(DevicePort(kCom3First)), 0) << std::hex << c.id;
        EXPECT_EQ(connection->GetDriveId(), c.id);
        EXPECT_EQ(connection->GetDriveType(), c.type) << std::hex << c.id;
        EXPECT_EQ(Connection::DriveTypeOf(c.id), c.type);
    }
}

TEST_F(SolmaraConnectionTest, WithoutIdentificationNothingIsRead)
{
    auto connection = Make();
    // Has to come before ConnectTo, which is where the id and serial number are read. The port is
    // registered all the same.
    connection->SetReadIdentification(false);
    ASSERT_EQ(connection->ConnectTo(DevicePort(kCom3First)), 0);
    EXPECT_EQ(Calls("ReadDriveID"), 0);
    EXPECT_EQ(Calls("ReadDriveSerialNumber"), 0);
    EXPECT_EQ(connection->GetDriveId(), -1);
    EXPECT_TRUE(connection->GetSerialNumber().empty());
    EXPECT_EQ(Connection::GetPortsInUse(), std::vector<wxString>{wxT("COM3")});
}

TEST_F(SolmaraConnectionTest, ProgressBeforeOpenIsZeroAndConnectsNothing)
{
    auto connection = Make();
    EXPECT_EQ(connection->GetProgress(), 0);
    EXPECT_FALSE(connection->IsConnected());
    // Still two copies: asking for the progress neither opens a port nor takes a copy from the
    // pool.
    EXPECT_EQ(m_pool.Pool().GetAvailableCount(), 2);

    ASSERT_EQ(connection->ConnectTo(DevicePort(kCom3First)), 0);
    ASSERT_EQ(LMTEST_BIND(m_firstCopy, AxSim_SetProgress)(37), 0);
    EXPECT_EQ(connection->GetProgress(), 37);
}

// ---- Losing and regaining the drive

TEST_F(SolmaraConnectionTest, AFailedDriveIdReadOnAStandingConnectionClosesIt)
{
    auto connection = Make();
    ASSERT_EQ(connection->ConnectTo(DevicePort(kCom3First)), 0);
    // The caller already has the result of its own connect, so that is not listed as a state
    // change.
    EXPECT_TRUE(connection->TakeStateChanges().empty());
    Force("ReadDriveID", 5);
    // The forced 5 comes back as 7, and the failed read takes the whole connection down. As the
    // sole user of COM3 it also ends communication on the port.
    EXPECT_EQ(connection->ReadDriveId(), 7);
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_EQ(connection->TakeStateChanges(), std::vector<bool>{false});
    EXPECT_TRUE(Connection::GetPortsInUse().empty());
    EXPECT_EQ(Calls("DisableCommunication"), 1);

    // The next service connects again and says so.
    RecordData record{};
    // The failure was forced for one call, so the id read during this reconnect succeeds.
    // TakeStateChanges empties the list, which is why the earlier false does not turn up again.
    EXPECT_EQ(connection->ReadDriveStatus(record), 0);
    EXPECT_TRUE(connection->IsConnected());
    EXPECT_EQ(connection->TakeStateChanges(), std::vector<bool>{true});
}

TEST_F(SolmaraConnectionTest, AFailedIdentificationFailsTheConnectAndRegistersNothing)
{
    struct Case {
        const char* function;
        int result;
    };
    // The same rule for both identification reads, with different results: the library's 5 becomes
    // 7 and its 15 becomes 518.
    const Case cases[] = {{"ReadDriveID", 7}, {"ReadDriveSerialNumber", 518}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        Force(c.function, c.function == std::string("ReadDriveID") ? 5 : 15);
        auto connection = Make();
        EXPECT_EQ(connection->ConnectTo(DevicePort(kCom3First)), c.result);
        EXPECT_FALSE(connection->IsConnected());
        EXPECT_TRUE(connection->TakeStateChanges().empty()) << "the connect's own failure";
        EXPECT_TRUE(Connection::GetPortsInUse().empty());
    }
}

TEST_F(SolmaraConnectionTest, DriveServicesPassTheLibrarysResultsAndKeepTheConnection)
{
    auto connection = Make();
    ASSERT_EQ(connection->ConnectTo(DevicePort(kCom3First)), 0);
    RecordData record{};
    EXPECT_EQ(connection->ReadSingleParameter(1, 0, 0, record), 0);
    EXPECT_EQ(connection->ReadDriveInfo(record), 0);
    EXPECT_EQ(connection->ReadDriveVariables(record), 0);
    // The entry already in the list shows that the read appends: -1 must still be in front and the
    // drive's parameters behind it.
    std::vector<int32_t> list{-1};
    EXPECT_EQ(connection->ReadParameterList(list), 0);
    EXPECT_GT(list.size(), 1u);
    EXPECT_EQ(list.front(), -1);
    // Refusals such as 4252 and 526 concern the request, not the link, so the connection stays up
    // and records no change.
    EXPECT_EQ(connection->WriteSingleParameter(48, 0, 1), 4252) << "a read-only parameter";
    EXPECT_EQ(connection->SetSpeedReference(100000), 526) << "beyond the maximum speed";
    EXPECT_EQ(connection->RestoreDefaults(1), 0);
    EXPECT_EQ(connection->RunStop(true), 0);
    EXPECT_EQ(connection->RunStop(false), 0);
    EXPECT_EQ(connection->ResetDrive(), 0);
    EXPECT_TRUE(connection->IsConnected());
    EXPECT_TRUE(connection->TakeStateChanges().empty());
}

// ---- Opening the port

TEST_F(SolmaraConnectionTest, OpenSucceedsOnlyWhenThePortReallyOpened)
{
    struct Case {
        const char* function;
        int32_t libraryResult;
    };
    const Case cases[] = {{"InitializeAxleassist", 9}, {"EnableCommunication", 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // Both cases use the same copy, so the counts of the first would otherwise run into the
        // second.
        ASSERT_EQ(LMTEST_BIND(m_firstCopy, AxSim_Reset)(), 0);
        // Forced without limit, because both ConnectTo and the Open after it have to fail.
        Force(c.function, c.libraryResult, -1);
        auto connection = Make();
        EXPECT_EQ(connection->ConnectTo(DevicePort(kCom3First)), 2);
        EXPECT_EQ(connection->Open(), 2) << "a port that never opened is not reported open";
        EXPECT_FALSE(connection->IsConnected());
        Force(c.function, 0, 0);
        EXPECT_EQ(connection->Open(), 0) << "the failed step is tried again";
        EXPECT_TRUE(connection->IsConnected());
        // The failing step runs three times: in ConnectTo, in the failed Open and in the good one.
        // The other step runs once. Communication is not enabled until initializing has worked,
        // and a successful initializing is not repeated when enabling fails.
        EXPECT_EQ(Calls("EnableCommunication"), c.function == std::string("EnableCommunication") ? 3 : 1);
        EXPECT_EQ(Calls("InitializeAxleassist"), c.function == std::string("InitializeAxleassist") ? 3 : 1);
    }
}

TEST_F(SolmaraConnectionTest, ABadPortNameIsNotAvailable)
{
    auto connection = Make();
    EXPECT_EQ(connection->ConnectTo(DevicePort(wxT("serial.axleassist:port3[1]"))), 2);
    // The same connection on a port the library knows uses a wrapper of that port.
    EXPECT_EQ(connection->ConnectTo(DevicePort(kCom3First)), 0);
    EXPECT_EQ(Connection::GetPortsInUse(), std::vector<wxString>{wxT("COM3")});
}

// The drive is the one the port text names: a bus address that is no whole
// number, or 0, reaches no drive, neither on connecting nor on a write on a
// connection that stood for another address; it is never taken as drive 1.
TEST_F(SolmaraConnectionTest, ABusAddressThatNamesNoDriveReachesNone)
{
    // A number with trailing text, zero, a value beyond 32 bits and a negative one. A lenient
    // conversion could turn some of these into a usable address, for example 2x into 2.
    for (const wxString text : {wxT("serial.axleassist:COM3[2x]"), wxT("serial.axleassist:COM3[0]"),
                                wxT("serial.axleassist:COM3[99999999999]"), wxT("serial.axleassist:COM3[-1]")}) {
        SCOPED_TRACE(text.ToStdString());
        ASSERT_EQ(LMTEST_BIND(m_firstCopy, AxSim_Reset)(), 0);
        auto connection = Make();
        EXPECT_EQ(connection->ConnectTo(DevicePort(text)), 2);
        EXPECT_FALSE(connection->IsConnected());
        // The write is tried although connecting failed, since a service may connect by itself.
        // The call count proves that nothing was sent, which the error result alone would not.
        EXPECT_NE(connection->WriteSingleParameter(1, 0, 5), 0);
        EXPECT_EQ(Calls("WriteSingleParameterToDrive"), 0);
        EXPECT_TRUE(Connection::GetAddressesInUse(wxT("COM3")).empty());

        // A standing connection that is pointed at such an address writes nowhere.
        ASSERT_EQ(connection->ConnectTo(DevicePort(kCom3First)), 0);
        // The failed change of port must also cut the old target off. Otherwise the write below
        // would go to drive 1, which the caller has just turned away from.
        EXPECT_EQ(connection->ConnectTo(DevicePort(text)), 2);
        EXPECT_NE(connection->WriteSingleParameter(1, 0, 5), 0);
        EXPECT_EQ(Calls("WriteSingleParameterToDrive"), 0);
        EXPECT_EQ(connection->Close(), 0);
    }
    EXPECT_EQ(DevicePort(wxT("serial.axleassist:COM3")).GetAddress(), 1) << "no address names the first drive";
    EXPECT_EQ(DevicePort(kCom3Second).GetAddress(), 2);
}

// A COM name is the same port in any case: drives on it share one wrapper.
TEST_F(SolmaraConnectionTest, APortNameInAnyCaseIsTheSamePort)
{
    auto upper = Make();
    ASSERT_EQ(upper->ConnectTo(DevicePort(kCom3First)), 0);
    for (const wxString text : {wxT("serial.axleassist:com3[2]"), wxT("serial.axleassist:Com3[2]")}) {
        SCOPED_TRACE(text.ToStdString());
        auto other = Make();
        EXPECT_EQ(other->ConnectTo(DevicePort(text)), 0);
        // The port is listed once and in capitals, however the second connection spelled it. Two
        // entries would mean two wrappers on one port.
        EXPECT_EQ(Connection::GetPortsInUse(), std::vector<wxString>{wxT("COM3")});
        EXPECT_EQ(Connection::GetAddressesInUse(wxT("COM3")), (std::vector<unsigned>{1, 2}));
        // Frees address 2, so the next spelling starts with drive 1 alone on the port again.
        EXPECT_EQ(other->Close(), 0);
    }
    EXPECT_EQ(Calls("InitializeAxleassist"), 1);
    EXPECT_EQ(m_pool.Pool().GetAvailableCount(), 1) << "one copy for the port";
}

TEST_F(SolmaraConnectionTest, BluetoothFlagReachesTheLibrary)
{
    auto connection = Make();
    ASSERT_EQ(connection->ConnectTo(DevicePort(wxT("serial.axleassist:COM3[1]#bluetooth"))), 0);
    // The string keeps its 4096 characters, with zeros after the log. The search copes with that,
    // and c_str in the message ends the output at the first zero.
    std::string log(4096, '\0');
    LMTEST_BIND(m_firstCopy, AxSim_GetCallLog)(log.data(), static_cast<int32_t>(log.size()));
    // The second argument is the flag: #bluetooth in the port text turns it to 1.
    EXPECT_NE(log.find("InitializeAxleassist(COM3,1)"), std::string::npos) << log.c_str();
}

// ---- Without a usable library

TEST(SolmaraConnectionLibrary, WithoutTheLibraryFileEveryServiceAnswers4208)
{
    lmtest::TempDir empty;
    // The path lies in an empty folder, so the pool has no file to load from.
    lmx::LibraryPool pool(wxFileName(wxString::FromUTF8(empty.File("libAxlebridge.so"))));
    Connection connection(pool);
    EXPECT_EQ(connection.ConnectTo(DevicePort(kCom3First)), 4208);
    EXPECT_EQ(connection.Open(), 4208);
    RecordData record{};
    EXPECT_EQ(connection.ReadDriveStatus(record), 4208);
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_TRUE(Connection::GetPortsInUse().empty());
}

TEST(SolmaraConnectionLibrary, AnIncompleteLibraryIsRefused)
{
    // With no numbered copies the pool holds a single file. The connection keeps it even though it
    // was refused, so the available count is 0.
    soltest::TempPool pool(0, "libAxlebridgeIncomplete.so");
    Connection connection(pool.Pool());
    EXPECT_EQ(connection.ConnectTo(DevicePort(kCom3First)), 4208);
    EXPECT_EQ(connection.Open(), 4208);
    EXPECT_EQ(pool.Pool().GetAvailableCount(), 0) << "it keeps its share until it goes";
}

TEST(SolmaraConnectionLibrary, ASecondPortNeedsASecondCopy)
{
    // COM3 takes the library file itself. With 0 numbered copies nothing is left for COM4, which
    // answers 4208; with 1 the second port gets that copy.
    for (int copies : {0, 1}) {
        SCOPED_TRACE(copies);
        soltest::TempPool pool(copies);
        Connection first(pool.Pool());
        Connection second(pool.Pool());
        ASSERT_EQ(first.ConnectTo(DevicePort(kCom3First)), 0);
        EXPECT_EQ(second.ConnectTo(DevicePort(wxT("serial.axleassist:COM4[1]"))), copies == 0 ? 4208 : 0);
    }
}

TEST(SolmaraConnectionLibrary, NoFurtherPortWhileEveryCopyOfTheProgramsLibraryIsInUse)
{
    // This case uses the program's own library instead of a temporary pool, so it needs at least
    // one free copy to start from.
    ASSERT_TRUE(Connection::IsLibraryLoaded());
    std::vector<std::unique_ptr<Solmara::Axlebridge>> copies;
    // Each wrapper takes one copy for as long as it lives, so the loop ends when the last is
    // handed out. Keeping them in the vector holds them.
    while (Solmara::Axlebridge::GetAvailableLibraryCount() > 0)
        copies.push_back(std::make_unique<Solmara::Axlebridge>());
    EXPECT_FALSE(Connection::IsLibraryLoaded());
    Connection connection;
    EXPECT_EQ(connection.ConnectTo(DevicePort(wxT("serial.axleassist:COM9[1]"))), 4208);
    // Destroying one wrapper gives its copy back at once, and a single free copy is enough for the
    // library to count as loaded.
    copies.pop_back();
    EXPECT_TRUE(Connection::IsLibraryLoaded());
}

} // namespace
