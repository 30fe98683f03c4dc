/*
 * Checks a pool that loads one shared library several times by giving each load a file of its own,
 * so that no two loads share static state. The fixture puts a fresh copy of a small test library
 * into a temporary folder, and the pool adds or finds numbered copies next to it, or in a private
 * folder when that one is read-only. A counter inside the library shows whether an instance is
 * new, shared or still alive. The tests cover counting, loading, freeing, ending, links in place
 * of copies, and use from several threads.
 */
#include "common.wx/lmxlibrarypool.h"
#include "tests/support/loadedlibrary.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The small test library that the build puts beside the test program.
std::string TestLibrarySource()
{
    return lmtest::BesideTestProgram("libLmTestLib.so");
}

using Next = int (*)();

// The count is kept inside the loaded instance: 1 means a fresh instance, and a higher number
// means that somebody has called this one before. A missing symbol gives -1, which matches no
// expected count.
int CallNext(lmx::ModuleHandle module)
{
    auto next = reinterpret_cast<Next>(dlsym(module, "LmTestLibNext"));
    return next ? next() : -1;
}

// A program folder holding one copy of the test library.
class LibraryFolder : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here keeps the test body from running, so a library that was not
        // built is reported by its path and not as a string of pool failures.
        ASSERT_TRUE(fs::exists(TestLibrarySource())) << TestLibrarySource();
        fs::copy_file(TestLibrarySource(), Library());
    }
    std::string Library() const { return m_dir.File("libLmTestLib.so"); }
    // Copies are numbered from 1, as in "libLmTestLib.so.1"; the library itself has no number but
    // counts as a member of the pool.
    std::string Copy(int k) const { return Library() + "." + std::to_string(k); }

    // Root writes into read-only folders: check runs as an unprivileged user,
    // with the program's folder read-only and a runtime folder of its own.
    bool InAReadOnlyProgramFolder(
        const std::function<bool(const std::string& library, const std::string& runtimePath, std::string& why)>& check)
    {
        lmtest::TempDir runtime;
        // Both folders change hands first, because only an owner may change a folder's
        // permissions, as the check does below.
        lmtest::GiveToUnprivileged(m_dir.Path());
        lmtest::GiveToUnprivileged(runtime.Path());
        const std::string library = Library();
        const std::string program = m_dir.Path();
        const std::string runtimePath = runtime.Path();
        return lmtest::RunUnprivileged([&](std::string& why) {
            // Set before check builds its pool, which is expected to place its private folder
            // under this path.
            setenv("XDG_RUNTIME_DIR", runtimePath.c_str(), 1);
            // Reading and entering stay allowed, so the library can still be found and loaded, but
            // no file can be created beside it.
            fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
            return check(library, runtimePath, why);
        });
    }

    lmtest::TempDir m_dir;
};

TEST_F(LibraryFolder, ThreeLoadsGiveThreeIndependentInstances)
{
    // The second argument is the number of copies besides the library itself, so 2 makes a pool of
    // 3.
    lmx::LibraryPool pool{wxFileName(Library()), 2};
    ASSERT_EQ(pool.GetCount(), 3);
    EXPECT_EQ(pool.GetCopyFolder(), wxString(m_dir.Path()));
    EXPECT_EQ(lmtest::ReadFileBytes(Copy(2)), lmtest::ReadFileBytes(Library())) << "a real copy";

    lmx::ModuleHandle first = pool.Load();
    lmx::ModuleHandle second = pool.Load();
    lmx::ModuleHandle third = pool.Load();
    ASSERT_TRUE(first && second && third);
    EXPECT_TRUE(pool.IsLoaded(Library()));
    EXPECT_TRUE(pool.IsLoaded(Copy(1)));
    EXPECT_TRUE(pool.IsLoaded(Copy(2)));
    EXPECT_EQ(CallNext(first), 1);
    EXPECT_EQ(CallNext(first), 2);
    EXPECT_EQ(CallNext(second), 1);
    EXPECT_EQ(CallNext(third), 1);

    EXPECT_EQ(pool.Load(), nullptr) << "every copy is in use";
    EXPECT_EQ(pool.GetAvailableCount(), 0);

    // The library file was the first one handed out. Once freed it is the only free member, so the
    // next load must take it again.
    ASSERT_TRUE(pool.Free(first));
    EXPECT_FALSE(pool.IsLoaded(Library()));
    EXPECT_EQ(pool.GetAvailableCount(), 1);
    lmx::ModuleHandle again = pool.Load();
    EXPECT_TRUE(pool.IsLoaded(Library()));
    EXPECT_EQ(CallNext(again), 1) << "a freed copy really unloaded; the new load starts afresh";
}

TEST_F(LibraryFolder, FreeingAHandleNotInThePoolChangesNothing)
{
    // Without a number of copies the pool takes what is on disk, here the library alone, so a
    // single load uses it up.
    lmx::LibraryPool pool{wxFileName(Library())};
    ASSERT_NE(pool.Load(), nullptr);
    // Its address is valid and not null, yet was never handed out, so Free has to look the handle
    // up before acting on it.
    int other = 0;
    EXPECT_FALSE(pool.Free(nullptr));
    EXPECT_FALSE(pool.Free(&other));
    EXPECT_EQ(pool.GetAvailableCount(), 0);
    EXPECT_FALSE(pool.IsLoaded("/no/such/path"));
}

TEST_F(LibraryFolder, FindsCopiesOnDiskUpToTheFirstMissingOne)
{
    struct Case {
        const char* name;
        bool withFile;
        std::vector<int> copies;
        int expectedCount;
    };
    // Counting starts at the file and goes up by one until a name is missing: with copies 1 and 3
    // it finds the file and copy 1, stops at 2 and gives 2. Without the file the count is 0,
    // whatever copies there are.
    const Case cases[] = {
        {"file alone", true, {}, 1},
        {"file and two copies", true, {1, 2}, 3},
        {"a missing copy hides the ones after it", true, {1, 3}, 2},
        {"no file, no pool", false, {1, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lmtest::TempDir dir;
        const std::string file = dir.File("libX.so");
        // One byte is enough, because building and counting a pool does not load its files.
        if (c.withFile)
            lmtest::WriteFileBytes(file, "x");
        for (int k : c.copies)
            lmtest::WriteFileBytes(file + "." + std::to_string(k), "x");
        lmx::LibraryPool pool{wxFileName(file)};
        EXPECT_EQ(pool.GetCount(), c.expectedCount);
        EXPECT_EQ(pool.GetAvailableCount(), c.expectedCount);
        if (c.expectedCount == 0) {
            EXPECT_EQ(pool.Load(), nullptr);
        }
    }
}

TEST_F(LibraryFolder, StaleCopiesAreRefreshedAndExtraOnesIgnored)
{
    // Copy 1 exists with the wrong contents and must be overwritten. Copy 3 lies beyond the two
    // requested, so the count stays at 3 although four files are there.
    lmtest::WriteFileBytes(Copy(1), "an older build");
    lmtest::WriteFileBytes(Copy(3), "left from a larger pool");
    lmx::LibraryPool pool{wxFileName(Library()), 2};
    EXPECT_EQ(pool.GetCount(), 3);
    EXPECT_EQ(lmtest::ReadFileBytes(Copy(1)), lmtest::ReadFileBytes(Library()));
    struct stat info;
    ASSERT_EQ(stat(Copy(1).c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IXUSR, 0u);
    // The final dot matters: the finished copy ends in ".so.1" and does not match, while a name
    // with something added after it does.
    for (const auto& entry : fs::directory_iterator(m_dir.Path()))
        EXPECT_EQ(entry.path().string().find(".so.1."), std::string::npos) << "temporary file left: " << entry.path();
}

TEST_F(LibraryFolder, ACopyThatDoesNotLoadStaysFree)
{
    // The name alone makes this file count as a member; that it is no library shows only when it
    // is loaded.
    lmtest::WriteFileBytes(Copy(1), "not a library");
    lmx::LibraryPool pool{wxFileName(Library())};
    ASSERT_EQ(pool.GetCount(), 2);
    EXPECT_NE(pool.Load(), nullptr);
    EXPECT_EQ(pool.Load(), nullptr);
    // The failed load must not mark the copy as used, or the pool would shrink with each attempt.
    EXPECT_EQ(pool.GetAvailableCount(), 1);
    EXPECT_EQ(pool.Load(), nullptr) << "the same copy is tried again";
}

TEST_F(LibraryFolder, CopiesGoToAPrivateFolderWhenTheProgramFolderIsReadOnly)
{
    const auto check = [](const std::string& library, const std::string& runtimePath, std::string& why) {
        // Declared outside the block, so that the folder can still be looked up after the pool is
        // gone.
        wxString folder;
        {
            lmx::LibraryPool pool{wxFileName(library), 2};
            folder = pool.GetCopyFolder();
            struct stat info;
            // The folder must lie under the runtime path and be open to its owner alone, mode
            // 0700.
            if (!folder.StartsWith(runtimePath) || stat(folder.fn_str(), &info) != 0 || (info.st_mode & 0777) != 0700) {
                why = "copy folder " + folder.ToStdString();
                return false;
            }
            if (pool.GetCount() != 3) {
                why = "count " + std::to_string(pool.GetCount());
                return false;
            }
            // The first load takes the library in the program folder and the second takes copy 1
            // in the private folder, so both places are tried.
            lmx::ModuleHandle first = pool.Load();
            lmx::ModuleHandle second = pool.Load();
            if (!pool.IsLoaded(folder + "/libLmTestLib.so.1") || CallNext(first) != 1 || CallNext(second) != 1) {
                why = "the private copies are not independent";
                return false;
            }
        }
        // Set ahead of the result, so that a false return already carries its reason.
        why = "the private copies stay behind the pool";
        return !fs::exists(std::string(folder.fn_str()));
    };
    EXPECT_TRUE(InAReadOnlyProgramFolder(check));
}

// The program's pool ends with the program while a thread that was let go may
// still be inside a copy: the private copies go with their folder, but the
// loaded one stays loaded, freed by its holder or not, and nothing more loads.
TEST_F(LibraryFolder, AnEndedPoolRemovesItsPrivateCopiesAndKeepsTheLoadedOneUntilFreed)
{
    EXPECT_TRUE(InAReadOnlyProgramFolder([](const std::string& library, const std::string&, std::string& why) {
        lmx::LibraryPool pool{wxFileName(library), 2};
        const wxString folder = pool.GetCopyFolder();
        lmx::ModuleHandle first = pool.Load();
        lmx::ModuleHandle second = pool.Load();
        // Freeing the first handle leaves two members unused, the library and copy 2, so a refused
        // load after the end cannot be blamed on a full pool.
        if (!pool.IsLoaded(folder + "/libLmTestLib.so.1") || CallNext(second) != 1 || !pool.Free(first)) {
            why = "the private copy did not load";
            return false;
        }
        // The library file itself is free and stays: only the end keeps it from loading.
        pool.End();
        if (fs::exists(std::string(folder.fn_str()))) {
            why = "the private copies stay behind the pool's end";
            return false;
        }
        // Removing a file does not unmap it: the counter goes on from 1 to 2, and the pool still
        // knows the copy by its old path.
        if (CallNext(second) != 2 || !pool.IsLoaded(folder + "/libLmTestLib.so.1")) {
            why = "the loaded copy went with its file";
            return false;
        }
        if (pool.Load() != nullptr) {
            why = "a copy loaded after the end";
            return false;
        }
        // Freed after the end, the copy stays mapped until the process ends.
        why = "the copy loaded before the end cannot be freed";
        // The order counts: the handle is freed first and then called, and the count of 3 shows
        // the same instance still in place.
        return pool.Free(second) && CallNext(second) == 3;
    }));
}

// A link, symbolic or hard, would load the one file it names a second time,
// sharing that instance's state: every copy must be a file of its own.
TEST_F(LibraryFolder, LinksAreReplacedByCopiesOfTheirOwn)
{
    const struct {
        const char* name;
        std::function<void(const std::string& source, const std::string& copy)> make;
    } cases[] = {
        {"symbolic link to the original", [](const std::string& s, const std::string& c) { fs::create_symlink(s, c); }},
        {"hard link to the original", [](const std::string& s, const std::string& c) { fs::create_hard_link(s, c); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case leaves a link and a copy under these names, and creating a link fails
        // if its name exists. Removing a link leaves its target alone.
        fs::remove(Copy(1));
        fs::remove(Copy(2));
        c.make(Library(), Copy(1));
        // The second copy links to the first: only one of them may stay.
        fs::create_symlink(Copy(1), Copy(2));
        {
            lmx::LibraryPool pool{wxFileName(Library()), 2};
            ASSERT_EQ(pool.GetCount(), 3);
            // Device and inode together identify a file, so three different pairs prove that no
            // two names are hard links to one file.
            std::set<std::pair<dev_t, ino_t>> inodes;
            for (const std::string& path : {Library(), Copy(1), Copy(2)}) {
                struct stat info;
                // Unlike stat, lstat does not follow a symbolic link, so a link left in place
                // fails the regular file check.
                ASSERT_EQ(lstat(path.c_str(), &info), 0);
                EXPECT_TRUE(S_ISREG(info.st_mode)) << path;
                inodes.insert({info.st_dev, info.st_ino});
            }
            EXPECT_EQ(inodes.size(), 3u);
            lmx::ModuleHandle modules[] = {pool.Load(), pool.Load(), pool.Load()};
            for (lmx::ModuleHandle module : modules)
                EXPECT_EQ(CallNext(module), 1) << "each load has a state of its own";
        }
        // Without copies of its own the pool takes what lies on disk, but no link.
        fs::remove(Copy(1));
        fs::create_symlink(Library(), Copy(1));
        lmx::LibraryPool existing{wxFileName(Library())};
        // The link at copy 1 is not accepted and ends the search, so the real file still lying at
        // copy 2 is not counted either.
        EXPECT_EQ(existing.GetCount(), 1);
    }
}

// The program's library may itself be reached through a chain of links that
// passes through copy names (as "libX.so" -> "libX.so.1" -> "libX.so.1.0" is
// installed): those names are the program's library, neither replaced nor
// loaded a second time, and the copies take the names after them.
TEST_F(LibraryFolder, AProgramLibraryLinkedThroughCopyNamesKeepsItsChainAndGetsCopiesOfItsOwn)
{
    const std::string twoLevel = Library() + ".1.0";
    const struct {
        const char* name;
        // Links are created in this order, so the first may point to a name that does not exist
        // yet, which a symbolic link allows.
        std::vector<std::pair<std::string, std::string>> links; // name, target
        std::string file;
    } cases[] = {
        {"one link to the first copy name", {{Library(), Copy(1)}}, Copy(1)},
        {"two links, the first copy name in the middle", {{Library(), Copy(1)}, {Copy(1), twoLevel}}, twoLevel},
        {"two relative links", {{Library(), "libLmTestLib.so.1"}, {Copy(1), "libLmTestLib.so.1.0"}}, twoLevel},
        {"the file itself under the second copy name", {{Library(), Copy(2)}}, Copy(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(m_dir.Path()))
            fs::remove(entry.path());
        // The real file goes to the end of the chain, and the library's own name becomes a link to
        // it.
        fs::copy_file(TestLibrarySource(), c.file);
        for (const auto& [name, target] : c.links)
            fs::create_symlink(target, name);
        const auto chainIsUntouched = [&] {
            for (const auto& [name, target] : c.links) {
                EXPECT_TRUE(fs::is_symlink(name)) << name;
                // read_symlink returns the target as written, so a relative link rewritten as an
                // absolute one would be noticed too.
                EXPECT_EQ(fs::read_symlink(name).string(), target) << name;
            }
            EXPECT_EQ(lmtest::ReadFileBytes(c.file), lmtest::ReadFileBytes(TestLibrarySource()));
        };
        {
            // Without copies of its own the pool has the library alone: a
            // second connection is refused rather than given the same state.
            lmx::LibraryPool pool{wxFileName(Library())};
            EXPECT_EQ(pool.GetCount(), 1);
            lmx::ModuleHandle only = pool.Load();
            ASSERT_NE(only, nullptr);
            EXPECT_EQ(pool.Load(), nullptr);
            EXPECT_EQ(CallNext(only), 1);
        }
        // The first round creates two copies. The second asks for none but finds those two still
        // on disk, so the count is 3 both times.
        for (const int copies : {2, 0}) {
            SCOPED_TRACE(copies);
            lmx::LibraryPool pool{wxFileName(Library()), copies};
            ASSERT_EQ(pool.GetCount(), 3);
            std::set<lmx::ModuleHandle> modules;
            for (int k = 0; k < 3; ++k) {
                lmx::ModuleHandle module = pool.Load();
                ASSERT_NE(module, nullptr);
                // The loader returns the same handle when one file is opened twice, so a repeated
                // handle means that two members led to one file.
                EXPECT_TRUE(modules.insert(module).second) << "load " << k << " got a handle handed out before";
                EXPECT_EQ(CallNext(module), 1) << "each load has a state of its own";
            }
            EXPECT_EQ(pool.Load(), nullptr);
            chainIsUntouched();
        }
    }
}

// Copies can change on disk after the pool was built: a copy that has become
// a link to a loaded file is refused instead of sharing that state.
TEST_F(LibraryFolder, ACopyThatBecameTheFileOfALoadedCopyIsRefused)
{
    lmx::LibraryPool pool{wxFileName(Library()), 2};
    ASSERT_EQ(pool.GetCount(), 3);
    // The pool has already counted this copy, so only a check at load time can notice the
    // exchange.
    fs::remove(Copy(1));
    fs::create_symlink(Library(), Copy(1));
    lmx::ModuleHandle first = pool.Load();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CallNext(first), 1);
    // The load stops at the refused copy and does not move on to copy 2, although that one is
    // free: both are counted as available below.
    EXPECT_EQ(pool.Load(), nullptr);
    EXPECT_EQ(pool.GetAvailableCount(), 2) << "the refused copy stays free";
    EXPECT_EQ(CallNext(first), 2) << "the loaded copy keeps its state";
    EXPECT_TRUE(pool.Free(first));
}

TEST_F(LibraryFolder, LoadLibraryFileTakesOnlyFullPaths)
{
    lmx::ModuleHandle module = lmx::LoadLibraryFile(Library());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(CallNext(module), 1);
    // The handle came from no pool, so it is closed directly.
    dlclose(module);
    // The loader would look for a bare name in its own search path and might open some other file,
    // so such names are refused.
    EXPECT_EQ(lmx::LoadLibraryFile("libLmTestLib.so"), nullptr);
    EXPECT_EQ(lmx::LoadLibraryFile(m_dir.File("missing.so")), nullptr);
}

TEST_F(LibraryFolder, SeveralThreadsShareThePoolWithoutHandingOutACopyTwice)
{
    lmx::LibraryPool pool{wxFileName(Library()), 2};
    ASSERT_EQ(pool.GetCount(), 3);
    std::mutex mutex;
    std::set<lmx::ModuleHandle> inUse;
    bool handedOutTwice = false;
    std::vector<std::thread> users;
    // Four threads compete for three copies, so a load may find none free; that round is then
    // skipped.
    for (int t = 0; t < 4; ++t) {
        users.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                lmx::ModuleHandle module = pool.Load();
                if (!module)
                    continue;
                {
                    // The lock guards only the test's own records. The pool is called outside it,
                    // so that the threads really meet inside the pool.
                    std::lock_guard<std::mutex> lock(mutex);
                    handedOutTwice |= !inUse.insert(module).second;
                }
                // The result does not matter here; the call makes counting run alongside loads and
                // frees in other threads.
                pool.GetAvailableCount();
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    // Must come before Free: once freed, the copy may go to another thread at
                    // once, and a handle still listed here would look handed out twice.
                    inUse.erase(module);
                }
                pool.Free(module);
            }
        });
    }
    for (auto& user : users)
        user.join();
    EXPECT_FALSE(handedOutTwice);
    // Every successful load was matched by a Free, so after the threads have joined all three
    // members must be available again.
    EXPECT_EQ(pool.GetAvailableCount(), 3);
}

} // namespace
