/*
 * Gives tests throwaway folders, a home folder of their own and whole-file access to raw bytes. A
 * TempDir makes its folder on construction and removes it on destruction; IsolateHome keeps one in
 * a static, so the environment variables point at folders that exist until the process exits.
 */
#include "tests/support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace lmtest {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    // mkdtemp replaces the six X characters in place, so pattern holds the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "lmtest-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    // With an error code remove_all reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

void IsolateHome()
{
    // Lives until the process ends; the folder goes with it.
    static TempDir home;
    const std::string config = home.File(".config");
    const std::string cache = home.File(".cache");
    const std::string runtime = home.File("run");
    for (const std::string& dir : {config, cache, runtime})
        fs::create_directories(dir);
    // The XDG rules want the runtime folder open to its owner alone.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string AsciiToUtf16LE(const std::string& text)
{
    std::string bytes = "\xFF\xFE";
    // "A" gives the bytes FF FE 41 00.
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace lmtest
