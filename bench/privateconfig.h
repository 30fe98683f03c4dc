// A configuration folder of the benchmark's own for the length of a run: the COM
// alias that a fake drive makes on a pseudo-terminal goes there, never into the
// user's "dravonpc/ports" folder, where it would replace and then delete an alias
// of the same number.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

class PrivateConfigFolder {
public:
    PrivateConfigFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lmbench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        m_folder = pattern;
        setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
    }
    ~PrivateConfigFolder()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    PrivateConfigFolder(const PrivateConfigFolder&) = delete;
    PrivateConfigFolder& operator=(const PrivateConfigFolder&) = delete;

private:
    std::string m_folder;
};
