// COM names, rates and the exclusive raw open of a serial port.
#include "zsp_rm/zspserialport.h"

#include "zsp_rm/zsp_rm.h"
#include "zsp_rm/zspresult.h"

#include "tests/support/tempdir.h"
#include "tests/zsp_rm/zspdrive.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// A failed resolve becomes an empty string, so the tests can write "" for a COM number that has no
// device.
std::string Resolve(int32_t comPort)
{
    char device[PATH_MAX];
    return ZspResolveComPort(comPort, device, sizeof device) ? device : "";
}

TEST(ZspSerialPort, FixedBlocksWithoutAnAlias)
{
    // The rows take both ends of each fixed block: 1 to 9 count from ttyS0, so 9 gives ttyS8,
    // while the blocks from 10, 20 and 30 start at their own 0, so 19 gives ttyUSB9. From 40 on,
    // and at 0 or below, nothing resolves without an alias.
    const struct {
        int32_t com;
        const char* device;
    } cases[] = {
        {1, "/dev/ttyS0"}, {9, "/dev/ttyS8"}, {10, "/dev/ttyUSB0"}, {19, "/dev/ttyUSB9"},
        {20, "/dev/ttyACM0"}, {29, "/dev/ttyACM9"}, {30, "/dev/rfcomm0"}, {39, "/dev/rfcomm9"},
        {40, ""}, {99, ""}, {0, ""}, {-3, ""}, {100, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolve(c.com), c.device) << c.com;
}

TEST(ZspSerialPort, AliasInTheConfigFolderComesFirst)
{
    fakedrive::FakeDrive drive;
    ASSERT_TRUE(drive.StartPty(3));
    const std::string alias = std::string(std::getenv("XDG_CONFIG_HOME")) + "/dravonpc/ports/COM3";
    EXPECT_EQ(Resolve(3), alias);
    // Resolve gives the path of the alias itself, so both sides are made canonical to show that
    // the link ends at the pty.
    EXPECT_EQ(fs::canonical(Resolve(3)), fs::canonical(drive.SlavePath()));
    // COM51 has no block; its alias names it, and a link to a plain file is no device.
    lmtest::TempDir folder;
    ASSERT_TRUE(lmtest::WriteFileBytes(folder.File("plain"), "x"));
    const std::string plainAlias = std::string(std::getenv("XDG_CONFIG_HOME")) + "/dravonpc/ports/COM51";
    fs::create_symlink(folder.File("plain"), plainAlias);
    EXPECT_EQ(Resolve(51), plainAlias);
    // Resolving does not look at what the alias leads to; the refusal comes only when the port is
    // opened.
    EXPECT_EQ(ZspOpenSerialPort(Resolve(51).c_str(), 19200, 0, 0), -1);
    fs::remove(plainAlias);
}

// COM5 also has a fixed block device, /dev/ttyS4. An alias that exists but leads nowhere useful
// must still win, so that Online reports the port as missing and does not talk to some other
// device.
TEST(ZspSerialPort, AnAliasThatLeadsToNoDeviceMakesThePortMissingNeverAFixedBlockDevice)
{
    lmtest::TempDir folder;
    ASSERT_TRUE(lmtest::WriteFileBytes(folder.File("plain"), "x"));
    const std::string ports = std::string(std::getenv("XDG_CONFIG_HOME")) + "/dravonpc/ports";
    fs::create_directories(ports);
    const std::string alias = ports + "/COM5";
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a link whose device is gone", [&] { fs::create_symlink(folder.File("gone"), alias); }},
        {"a link to a plain file", [&] { fs::create_symlink(folder.File("plain"), alias); }},
        {"a plain file", [&] { ASSERT_TRUE(lmtest::WriteFileBytes(alias, "x")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        EXPECT_EQ(Resolve(5), alias);
        EXPECT_EQ(SetCOMPort(5, 19200), kZspOk);
        EXPECT_EQ(Online(), kZspPortNotAvailable);
        Offline();
        // Removes the link or file itself, not what a link points to. The next case needs the path
        // free, because create_symlink throws when the name is taken.
        fs::remove(alias);
    }
    // With the alias gone, the same number falls back to its fixed block.
    EXPECT_EQ(Resolve(5), "/dev/ttyS4");
}

TEST(ZspSerialPort, UnsupportedRatesFallBackTo9600)
{
    const struct {
        int32_t given;
        int32_t used;
    } cases[] = {
        {110, 110}, {14400, 14400}, {19200, 19200}, {56000, 56000}, {115200, 115200},
        {128000, 128000}, {256000, 256000}, {9600, 9600}, {230400, 9600}, {0, 9600}, {-1, 9600},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZspEffectiveBaudRate(c.given), c.used) << c.given;
}

TEST(ZspSerialPort, OpensExclusivelyRawAtOddRates)
{
    fakedrive::FakeDrive drive;
    ASSERT_TRUE(drive.StartPty(0));
    for (int32_t rate : {14400, 38400, 256000}) {
        const int fd = ZspOpenSerialPort(drive.SlavePath().c_str(), rate, 0, 0);
        ASSERT_GE(fd, 0) << rate;
        // termios2 carries the rate as a plain number in c_ospeed, so rates without a B constant,
        // such as 14400 and 256000, can be compared directly.
        struct termios2 settings {};
        ASSERT_EQ(ioctl(fd, TCGETS2, &settings), 0);
        EXPECT_EQ(settings.c_ospeed, static_cast<speed_t>(rate));
        EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_EQ(settings.c_iflag & (IXON | ICRNL), 0u);
        // A second opener is kept out while the first holds the port.
        EXPECT_EQ(ZspOpenSerialPort(drive.SlavePath().c_str(), rate, 0, 0), -1);
        // The open is exclusive, so the port must be free again before the next rate is tried.
        close(fd);
    }
}

} // namespace
