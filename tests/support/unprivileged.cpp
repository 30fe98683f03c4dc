/*
 * Runs a check in a forked child that gives up root first, and turns the child's end into a test
 * result. The child sends its explanation through a pipe and its verdict as exit status 0 or 1.
 * The parent reads the pipe to its end, then collects the child.
 */
#include "tests/support/unprivileged.h"

#include <filesystem>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lmtest {

namespace {

bool DropRights(std::string& why)
{
    if (geteuid() != 0)
        return true;
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups.
    if (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedId) != 0 || setuid(kUnprivilegedId) != 0) {
        why = "cannot drop to the unprivileged user";
        return false;
    }
    return true;
}

void WriteAll(int fd, const std::string& text)
{
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written <= 0)
            return;
        done += static_cast<size_t>(written);
    }
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    return text;
}

} // namespace

testing::AssertionResult RunUnprivileged(const std::function<bool(std::string& why)>& check)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return testing::AssertionFailure() << "no pipe";
    const pid_t child = fork();
    if (child < 0)
        return testing::AssertionFailure() << "cannot fork";
    if (child == 0) {
        close(pipeFds[0]);
        std::string why;
        const bool passed = DropRights(why) && check(why);
        WriteAll(pipeFds[1], why);
        // _exit: the parent's exit handlers (leak checks, toolkit clean-up) are not the child's.
        _exit(passed ? 0 : 1);
    }
    // While the parent holds a write end, read would not report the end and ReadAll would wait
    // forever.
    close(pipeFds[1]);
    // Reading comes before waitpid, because a child blocked on a full pipe could not exit.
    const std::string why = ReadAll(pipeFds[0]);
    close(pipeFds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return testing::AssertionFailure() << "lost the child";
    if (!WIFEXITED(status))
        return testing::AssertionFailure() << "the child ended abnormally: " << why;
    if (WEXITSTATUS(status) != 0)
        return testing::AssertionFailure() << "failed as an unprivileged user: " << why;
    return testing::AssertionSuccess();
}

void GiveToUnprivileged(const std::string& path)
{
    if (geteuid() != 0)
        return;
    namespace fs = std::filesystem;
    std::error_code ignored;
    // lchown changes a link itself, not the file it points to.
    lchown(path.c_str(), kUnprivilegedId, kUnprivilegedId);
    if (!fs::is_directory(fs::symlink_status(path, ignored)))
        return;
    for (const auto& entry : fs::recursive_directory_iterator(path, ignored))
        lchown(entry.path().c_str(), kUnprivilegedId, kUnprivilegedId);
}

} // namespace lmtest
