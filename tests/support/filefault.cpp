/*
 * Lowers the process's soft file-size limit for an object's lifetime, and lists a folder's entry
 * names in a stable order.
 */
#include "tests/support/filefault.h"

#include <algorithm>
#include <csignal>
#include <filesystem>

#include <sys/resource.h>

namespace lmtest {

FileSizeLimit::FileSizeLimit(unsigned long limit)
{
    // Without this the kernel ends the process instead of failing the write.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit current{};
    getrlimit(RLIMIT_FSIZE, &current);
    m_softLimit = current.rlim_cur;
    // The hard limit stays as read, so the destructor can raise the soft one again without
    // privileges.
    current.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &current);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit current{};
    getrlimit(RLIMIT_FSIZE, &current);
    current.rlim_cur = m_softLimit;
    setrlimit(RLIMIT_FSIZE, &current);
    // Restored last, so SIGXFSZ stays ignored while the lowered limit holds.
    std::signal(SIGXFSZ, m_previousHandler);
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace lmtest
