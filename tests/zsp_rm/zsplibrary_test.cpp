// The shared library file itself: its export table, and one connection per loaded copy.
#include "zsp_rm/zspresult.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string LibraryPath()
{
    return (fs::read_symlink("/proc/self/exe").parent_path() / "libZsp_RM.so").string();
}

std::set<std::string> DefinedDynamicSymbols(const std::string& library)
{
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        text.erase(text.find_last_not_of("\r\n") + 1);
        // "address type name"; lower-case types other than u, v and w are local
        // (instrumented builds list a few section markers that way).
        const size_t nameAt = text.find_last_of(' ');
        const char type = nameAt >= 1 ? text[nameAt - 1] : '?';
        if (std::islower(static_cast<unsigned char>(type)) && type != 'u' && type != 'v' && type != 'w')
            continue;
        names.insert(text.substr(nameAt + 1));
    }
    pclose(pipe);
    return names;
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
    explicit LoadedCopy(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (m_handle) {
            m_setComPort = reinterpret_cast<SetComPortFn>(dlsym(m_handle, "SetCOMPort"));
            m_readTable = reinterpret_cast<ReadTableFn>(dlsym(m_handle, "RD_Table"));
        }
    }
    ~LoadedCopy()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    LoadedCopy(const LoadedCopy&) = delete;
    LoadedCopy& operator=(const LoadedCopy&) = delete;

    bool Usable() const { return m_setComPort && m_readTable; }
    uint8_t SetComPort(int32_t port) { return m_setComPort(port, 19200); }
    uint8_t ReadTable()
    {
        uint8_t length = 0;
        uint8_t data[256];
        return m_readTable(9, &length, data);
    }

private:
    using SetComPortFn = uint8_t (*)(int32_t, int32_t);
    using ReadTableFn = uint8_t (*)(uint16_t, uint8_t*, uint8_t*);
    void* m_handle;
    SetComPortFn m_setComPort = nullptr;
    ReadTableFn m_readTable = nullptr;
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
        ASSERT_TRUE(a.Usable() && b.Usable()) << dlerror();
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
