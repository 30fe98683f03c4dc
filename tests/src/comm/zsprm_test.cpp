/*
 * Checks how wrappers of the protocol library share a pool of library copies. A wrapper takes one
 * copy when it is built and gives it back when it is destroyed, so the pool's free count follows
 * the lifetimes of the wrappers. A wrapper that gets no copy can still be called and answers with
 * a fixed code. The last test uses the program's own pool, so its counts hold only while no other
 * wrapper is alive.
 */
#include "src/comm/zsprm.h"

#include "tests/support/tempdir.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kNoTransport = 14;

// The protocol library built beside the test program, copied into a folder of
// the test so that its numbered copies do not touch the build tree.
class ZspLibraryTest : public testing::Test {
protected:
    std::string LibraryCopy()
    {
        // Found from the executable's folder, so the test does not depend on the working
        // directory.
        const wxString exeDir = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
        const std::string built = (exeDir + wxT("/libZsp_RM.so")).ToStdString();
        const std::string copy = m_dir.File("libZsp_RM.so");
        // Throws if the target already exists, so call this once per test.
        fs::copy_file(built, copy);
        return copy;
    }

    lmtest::TempDir m_dir;
};

TEST_F(ZspLibraryTest, EachWrapperGetsItsOwnCopyUntilNoneIsFree)
{
    lmx::LibraryPool pool(wxFileName(LibraryCopy()), 1);
    // One extra copy was asked for, and the library file itself counts too, which gives 2.
    ASSERT_EQ(pool.GetCount(), 2);

    auto first = std::make_unique<ZSP::ZSP_RM>(pool);
    auto second = std::make_unique<ZSP::ZSP_RM>(pool);
    EXPECT_TRUE(first->IsComplete());
    EXPECT_TRUE(second->IsComplete());
    EXPECT_EQ(pool.GetAvailableCount(), 0);

    ZSP::ZSP_RM third(pool);
    EXPECT_FALSE(third.HasLibrary());
    uint8_t length = 0;
    uint8_t data[256] = {};
    EXPECT_EQ(third.RD_Table(77, &length, data), ZSP::kResultNoLibraryFunction);
    EXPECT_EQ(third.Online(), ZSP::kResultNoLibraryFunction);
    third.Offline(); // does nothing without a library

    // The copies share no state: a transport chosen on one is unknown to the other.
    EXPECT_EQ(second->Online(), kNoTransport);
    EXPECT_EQ(first->SetTCPPortEx(1, "127.0.0.1", 50), 0);
    EXPECT_NE(first->Online(), kNoTransport);
    EXPECT_EQ(second->Online(), kNoTransport);

    // The first wrapper still holds its copy, so exactly one becomes free, and the next wrapper
    // can take it.
    second.reset();
    EXPECT_EQ(pool.GetAvailableCount(), 1);
    ZSP::ZSP_RM again(pool);
    EXPECT_TRUE(again.HasLibrary());
}

TEST_F(ZspLibraryTest, AMissingLibraryAnswersEveryCallWithTheMissingFunctionCode)
{
    // The folder is still empty, as LibraryCopy() was not called, so there is nothing to load.
    lmx::LibraryPool pool(wxFileName(m_dir.File("libZsp_RM.so")), 0);
    ZSP::ZSP_RM wrapper(pool);
    EXPECT_FALSE(wrapper.HasLibrary());
    EXPECT_FALSE(wrapper.IsComplete());
    uint8_t length = 4;
    uint8_t data[256] = {};
    const uint8_t address[4] = {};
    EXPECT_EQ(wrapper.SetCOMPort(3, 38400), 0x70);
    EXPECT_EQ(wrapper.SetBusAdr(1, address), 0x70);
    EXPECT_EQ(wrapper.Login("x"), 0x70);
    EXPECT_EQ(wrapper.WR_RD_Table(9, 1, &length, data), 0x70);
    EXPECT_EQ(wrapper.RD_Page(0, 0x1007300, 4, data), 0x70);
    wrapper.Offline();
}

TEST(ZspLibrary, TheProgramsPoolLiesBesideTheProgram)
{
    const int free = ZSP::ZSP_RM::GetFreeCopyCount();
    EXPECT_EQ(free, ZSP::kLibraryCopies + 1);
    {
        ZSP::ZSP_RM wrapper;
        EXPECT_TRUE(wrapper.IsComplete());
        EXPECT_EQ(ZSP::ZSP_RM::GetFreeCopyCount(), free - 1);
    }
    EXPECT_EQ(ZSP::ZSP_RM::GetFreeCopyCount(), free);
}

} // namespace
