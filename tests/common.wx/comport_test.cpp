/*
 * Tests how a COM number becomes a device path and how that device is judged usable. Resolving
 * looks for a link in the alias folder first and then falls back to fixed ranges of device names;
 * probing takes the resulting path and tells missing, busy, forbidden and non-serial devices
 * apart. The fixture opens a pseudo-terminal as the device, and tests link COM numbers to it or to
 * targets that must fail.
 */
#include "common.wx/lmxcomport.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A pseudo-terminal reached through a COM alias, as a test's serial port.
class ComAliasTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(openpty(&m_master, &m_slave, nullptr, nullptr, nullptr), 0);
        m_slavePath = ttyname(m_slave);
        fs::create_directories(lmx::GetComAliasDir().ToStdString());
    }
    void TearDown() override
    {
        // The form with an error code does not throw, so the descriptors below are closed even if
        // the folder cannot be removed.
        std::error_code ignored;
        fs::remove_all(lmx::GetComAliasDir().ToStdString(), ignored);
        close(m_master);
        close(m_slave);
    }
    // Links COMn to the target, which need not exist. The call throws if the link is already
    // there, so a number can be used once per test.
    std::string Alias(unsigned n, const std::string& target)
    {
        const std::string alias = lmx::GetComAliasDir().ToStdString() + "/COM" + std::to_string(n);
        fs::create_symlink(target, alias);
        return alias;
    }

    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

TEST_F(ComAliasTest, AliasFolderComesFirstThenTheFixedBlocks)
{
    EXPECT_TRUE(lmx::GetComAliasDir().EndsWith(wxT("/dravonpc/ports")));
    const std::string alias = Alias(3, m_slavePath);
    EXPECT_EQ(lmx::ResolveComPort(3), wxString(alias));

    struct Case {
        unsigned short n;
        const char* device;
    };
    // Each block counts from its first number: 9 is ttyS8 (9 - 1), 19 is ttyUSB9 (19 - 10), 29 is
    // ttyACM9 and 39 is rfcomm9. Numbers outside the blocks give an empty path.
    const Case cases[] = {{1, "/dev/ttyS0"},    {9, "/dev/ttyS8"},    {10, "/dev/ttyUSB0"}, {19, "/dev/ttyUSB9"},
                          {20, "/dev/ttyACM0"}, {29, "/dev/ttyACM9"}, {30, "/dev/rfcomm0"}, {39, "/dev/rfcomm9"},
                          {40, ""},             {0, ""},              {99, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(lmx::ResolveComPort(c.n), c.device) << c.n;

    wxString path;
    lmx::FormatDevicePath(wxT("COM3"), path);
    EXPECT_EQ(path, wxString(alias));
    lmx::FormatDevicePath(wxT("/dev/null"), path);
    EXPECT_EQ(path, wxT("/dev/null"));
    lmx::GetComPortName(12, path);
    EXPECT_EQ(path, wxT("COM12"));
}

TEST_F(ComAliasTest, ProbingTellsWhyADeviceCannotBeUsed)
{
    Alias(4, m_slavePath);
    EXPECT_EQ(lmx::ProbeComDevice(lmx::ResolveComPort(4)), lmx::ComDeviceState::Available);
    EXPECT_TRUE(lmx::ComPortExists(4));

    Alias(5, "/nonexistent/tty");
    EXPECT_EQ(lmx::ProbeComDevice(lmx::ResolveComPort(5)), lmx::ComDeviceState::Missing);
    EXPECT_FALSE(lmx::ComPortExists(5));

    Alias(6, "/dev/null"); // a character device that is no terminal
    EXPECT_EQ(lmx::ProbeComDevice(lmx::ResolveComPort(6)), lmx::ComDeviceState::NotSerial);

    EXPECT_EQ(lmx::ProbeComDevice(wxString()), lmx::ComDeviceState::Missing);
}

TEST_F(ComAliasTest, APortHeldByAnotherProgramCountsAsAbsent)
{
    Alias(7, m_slavePath);
    // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal.
    const int holder = open(m_slavePath.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    // The lock belongs to this opening of the device, so a second opening conflicts with it even
    // within the same process, just as another program's would.
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(lmx::ProbeComDevice(lmx::ResolveComPort(7)), lmx::ComDeviceState::Busy);
    EXPECT_FALSE(lmx::ComPortExists(7));
    close(holder);
    EXPECT_TRUE(lmx::ComPortExists(7));
}

// Root may open any device: the check runs as an unprivileged user, who
// reaches the alias folder but not the device behind it.
TEST_F(ComAliasTest, AnUnreadableDeviceIsReportedAsMissingRights)
{
    // A plain file is enough here: the missing right is expected to be reported ahead of the fact
    // that it is no terminal.
    const std::string file = lmx::GetComAliasDir().ToStdString() + "/locked";
    { std::FILE* f = std::fopen(file.c_str(), "w"); std::fclose(f); }
    Alias(8, file);
    lmtest::GiveToUnprivileged(std::getenv("HOME"));
    // With no permission bits set, even the file's owner is refused, as long as it is not root.
    fs::permissions(file, fs::perms::none);
    EXPECT_TRUE(lmtest::RunUnprivileged([](std::string& why) {
        const lmx::ComDeviceState state = lmx::ProbeComDevice(lmx::ResolveComPort(8));
        why = "state " + std::to_string(static_cast<int>(state));
        return state == lmx::ComDeviceState::NoAccess;
    }));
}

} // namespace
