/*
 * Checks on a real file system that a save either replaces the whole target or leaves it as it
 * was, with no temporary file beside it. Save drives lmx::AtomicFile through open, write and
 * commit; the last test reaches the same behaviour through the CSV writer. Each case works in a
 * temporary folder of its own, and the folder's listing is compared as well as the file's content,
 * since a leftover file would show only there. The cases cover symbolic links, read-only targets,
 * files that appear during the write and writers that are given up.
 */
#include "common.wx/lmxatomicfile.h"
#include "common.wx/lmxcsvfile.h"
#include "common.wx/lmxcsvstring.h"

#include "tests/support/filefault.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::string>;

// The chain stops at the first step that fails. The error is read while the file object still
// exists, and on success too.
bool Save(const std::string& target, const std::string& bytes, uint32_t* error = nullptr)
{
    lmx::AtomicFile file;
    const bool saved = file.Open(wxString::FromUTF8(target)) && file.Write(bytes.data(), bytes.size()) && file.Commit();
    if (error)
        *error = file.GetLastError();
    return saved;
}

// The mask drops the file type and keeps the permission bits together with setuid, setgid and
// sticky. A path that cannot be read gives 0. stat follows links, so a link would give the mode of
// its target.
mode_t ModeOf(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// A save through a symbolic link replaces the file the link names, in that
// file's own folder and with its mode; the link stays a link.
TEST(AtomicFile, SavingThroughALinkReplacesTheFileItNames)
{
    // The temporary folder is not known when the table is built, so "<data>" and "<links>" stand
    // for its two subfolders until the loop fills them in.
    const struct {
        const char* name;
        std::string linkTarget; // as the link holds it
        bool targetExists;
    } cases[] = {
        {"absolute link", "<data>/doc.xml", true},
        {"relative link", "../data/doc.xml", true},
        {"link to a link", "<links>/second", true},
        {"link to a file not made yet", "../data/doc.xml", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lmtest::TempDir dir;
        const std::string data = dir.File("data");
        const std::string links = dir.File("links");
        fs::create_directories(data);
        fs::create_directories(links);
        const std::string real = data + "/doc.xml";
        if (c.targetExists) {
            ASSERT_TRUE(lmtest::WriteFileBytes(real, "old"));
            // 0640 differs from the 0644 that a new file gets under the common umask 022, so a
            // replacement that lost the old mode would be noticed.
            ASSERT_EQ(chmod(real.c_str(), 0640), 0);
        }
        // Made in every case, though only "link to a link" goes through it, so that the expected
        // listing of the links folder is the same for all.
        fs::create_symlink(real, links + "/second");
        std::string linkTarget = c.linkTarget;
        // rfind with position 0 tests for a prefix: "<data>/doc.xml" becomes the data folder plus
        // "/doc.xml". A relative target has no mark and stays as it is; the system resolves it
        // from the folder of the link.
        for (const auto& [mark, folder] : {std::pair{"<data>", data}, std::pair{"<links>", links}})
            if (linkTarget.rfind(mark, 0) == 0)
                linkTarget = folder + linkTarget.substr(std::string(mark).size());
        const std::string link = links + "/doc.xml";
        fs::create_symlink(linkTarget, link);

        ASSERT_TRUE(Save(link, "new"));
        EXPECT_TRUE(fs::is_symlink(link)) << "the link stays";
        // Compared as text, so a relative link must not have become an absolute one.
        EXPECT_EQ(fs::read_symlink(link).string(), linkTarget);
        EXPECT_EQ(lmtest::ReadFileBytes(real), "new");
        if (c.targetExists) {
            EXPECT_EQ(ModeOf(real), 0640u) << "the file keeps its mode";
        }
        EXPECT_EQ(lmtest::FolderEntries(data), Entries{"doc.xml"}) << "no temporary file left";
        EXPECT_EQ(lmtest::FolderEntries(links), (Entries{"doc.xml", "second"}));
    }
}

// Root may write anything: the check runs as an unprivileged user.
TEST(AtomicFile, AReadOnlyFileIsNotReplaced)
{
    lmtest::TempDir dir;
    const std::string target = dir.File("locked.xml");
    ASSERT_TRUE(lmtest::WriteFileBytes(target, "old"));
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    lmtest::GiveToUnprivileged(dir.Path());
    // On POSIX a rename needs write permission for the folder, not for the file it replaces, so
    // mode 0444 alone would not stop the replacement: the refusal has to come from a check of the
    // target.
    EXPECT_TRUE(lmtest::RunUnprivileged([&](std::string& why) {
        uint32_t error = 0;
        const bool saved = Save(target, "new", &error);
        // Filled before the verdict, so the text describes what this user saw whichever condition
        // fails.
        why = "saved " + std::to_string(saved) + ", error " + std::to_string(error) + ", content " +
              lmtest::ReadFileBytes(target) + ", mode " + std::to_string(ModeOf(target));
        return !saved && error == EACCES && lmtest::ReadFileBytes(target) == "old" && ModeOf(target) == 0444 &&
               lmtest::FolderEntries(dir.Path()) == Entries{"locked.xml"};
    }));
}

// Writers that must never replace a file: a file that appears while they
// write is left alone, and so is every file when the writer is given up.
TEST(AtomicFile, KeepModeAndAbandonedWritersLeaveEveryFileAlone)
{
    // "closed" says whether the case calls Close at all, "closes" whether creating and closing
    // together succeed. When a file appears meanwhile, Close is called, the expected result is
    // false and "theirs" must survive.
    const struct {
        const char* name;
        bool keep;
        bool closed;
        std::string before;     // "<none>": no file before
        std::string appearing;  // written while the writer writes; "<none>": nothing
        bool closes;
        std::string after;      // "<new>": what the writer wrote
    } cases[] = {
        {"replace an existing file", false, true, "old", "<none>", true, "<new>"},
        {"keep: a new file", true, true, "<none>", "<none>", true, "<new>"},
        {"keep: an existing file", true, true, "old", "<none>", false, "old"},
        {"keep: a file that appears meanwhile", true, true, "<none>", "theirs", false, "theirs"},
        {"abandoned over an existing file", false, false, "old", "<none>", false, "old"},
        {"abandoned, nothing before", false, false, "<none>", "<none>", false, "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lmtest::TempDir dir;
        const std::string target = dir.File("out.csv");
        if (c.before != "<none>") {
            ASSERT_TRUE(lmtest::WriteFileBytes(target, c.before));
        }
        bool closed = false;
        {
            // The block ends the writer before the checks; in the abandoned cases its destructor
            // runs without a Close.
            lmx::CsvFileSequential writer(wxT(","), lmx::DefaultCsvQuote());
            writer.SetKeepExisting(c.keep);
            const bool created = writer.Create(wxString::FromUTF8(target));
            // Also runs when Create failed, so the writer has to bear fields without an open file.
            writer.AddField(wxT("x"));
            writer.NewLine();
            if (c.appearing != "<none>") {
                ASSERT_TRUE(lmtest::WriteFileBytes(target, c.appearing));
            }
            if (c.closed)
                closed = created && writer.Close();
        }
        EXPECT_EQ(closed, c.closes);
        // The length is given because the text holds zero bytes: the mark FF FE, then x, CR and LF
        // as two bytes each, low byte first, 8 in all.
        const std::string written("\xFF\xFEx\0\r\0\n\0", 8);
        if (c.after == "<none>") {
            EXPECT_FALSE(fs::exists(target));
        } else {
            EXPECT_EQ(lmtest::ReadFileBytes(target), c.after == "<new>" ? written : c.after);
        }
        const Entries left = lmtest::FolderEntries(dir.Path());
        EXPECT_EQ(left, c.after == "<none>" ? Entries{} : Entries{"out.csv"}) << "no temporary file left";
    }
}

} // namespace
