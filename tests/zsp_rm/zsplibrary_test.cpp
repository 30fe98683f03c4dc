// The shared library file itself: its export table, and one connection per loaded copy.
#include "zsp_rm/zspresult.h"

#include "tests/support/loadedlibrary.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using lmtest::DefinedDynamicSymbols;

std::string LibraryPath()
{
    return lmtest::BesideTestProgram("libZsp_RM.so");
}

TEST(ZspLibrary, ExportsExactlyItsSixteenFunctions)
{
    const std::string library = LibraryPath();
    ASSERT_TRUE(fs::exists(library)) << library << " missing: build the Zsp_RM target";
    const std::set<std::string> expected = {
        "SetCOMPort", "SetCOMPortEx", "SetTCPPort", "SetTCPPortEx", "OpenCOMport", "SetBusAdr",
        "SetContrDataFormat", "Online", "Offline", "CloseCOMport", "Login", "RD_Page",
        "WR_Page", "RD_Table", "WR_Table", "WR_RD_Table"};
    EXPECT_EQ(DefinedDynamicSymbols(library), expected);
}

// A loaded copy of the library file, and two of its functions.
class LoadedCopy {
public:
    explicit LoadedCopy(const std::string& path)
        : m_library(path), m_setComPort(m_library.Bind<SetComPortFn>("SetCOMPort")),
          m_readTable(m_library.Bind<ReadTableFn>("RD_Table"))
    {
    }

    bool Usable() const { return m_setComPort && m_readTable; }
    const std::string& Error() const { return m_library.Error(); }
    uint8_t SetComPort(int32_t port) { return m_setComPort(port, 19200); }
    uint8_t ReadTable()
    {
        uint8_t length = 0;
        uint8_t data[256];
        return m_readTable(9, &length, data);
    }

private:
    using SetComPortFn = uint8_t(int32_t, int32_t);
    using ReadTableFn = uint8_t(uint16_t, uint8_t*, uint8_t*);
    lmtest::LoadedLibrary m_library;
    SetComPortFn* m_setComPort;
    ReadTableFn* m_readTable;
};

TEST(ZspLibrary, EveryLoadedCopyHoldsItsOwnConnection)
{
    const std::string library = LibraryPath();
    ASSERT_TRUE(fs::exists(library));
    lmtest::TempDir folder;
    const std::string first = folder.File("libZsp_RM.so");
    const std::string second = folder.File("libZsp_RM.so.1");
    fs::copy_file(library, first);
    fs::copy_file(library, second);

    {
        LoadedCopy a(first);
        LoadedCopy b(second);
        ASSERT_TRUE(a.Usable() && b.Usable()) << a.Error() << b.Error();
        ASSERT_EQ(a.SetComPort(98), kZspOk);
        // A chose a port that is not open; B has no transport at all.
        EXPECT_EQ(a.ReadTable(), kZspPortNotOpen);
        EXPECT_EQ(b.ReadTable(), kZspNoTransport);
    }
    // Unloading really unloads: a copy loaded again starts from scratch.
    LoadedCopy again(first);
    ASSERT_TRUE(again.Usable());
    EXPECT_EQ(again.ReadTable(), kZspNoTransport);
}

} // namespace
