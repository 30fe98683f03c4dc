/*
 * Turns a COM port number into a device path, trying the user's alias first and the fixed number
 * blocks after it. Both public functions write into the caller's buffer and report failure by
 * returning false. Nothing is opened here and no state is kept, so a changed environment variable
 * or alias takes effect at the next call.
 */
#include "zsp_rm/zspcomname.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace zspcom {

namespace {

struct Block {
    unsigned first;
    unsigned last;
    const char* prefix;
};

constexpr Block kBlocks[] = {
    {1, 9, "/dev/ttyS"},
    {10, 19, "/dev/ttyUSB"},
    {20, 29, "/dev/ttyACM"},
    {30, 39, "/dev/rfcomm"},
};

// Writes a formatted path; false when it does not fit.
template <typename... Args>
bool FormatPath(char* path, size_t size, const char* format, Args... args)
{
    const int written = std::snprintf(path, size, format, args...);
    // snprintf returns the length the whole text needs without its final zero, so a result equal
    // to size already means the text was cut.
    return written > 0 && static_cast<size_t>(written) < size;
}

const char* HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0')
        return home;
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

// Whether anything exists under the name, a link to nothing included.
bool Exists(const char* path)
{
    struct stat info {};
    // lstat looks at the link itself, where stat would follow it and miss a dangling alias.
    return lstat(path, &info) == 0;
}

} // namespace

bool AliasFolder(char* path, size_t size)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && *config != '\0')
        return FormatPath(path, size, "%s/dravonpc/ports", config);
    return FormatPath(path, size, "%s/.config/dravonpc/ports", HomeFolder());
}

bool ResolveComPort(unsigned number, char* path, size_t size)
{
    if (number == 0)
        return false;
    char folder[4096];
    if (AliasFolder(folder, sizeof folder) && FormatPath(path, size, "%s/COM%u", folder, number) && Exists(path))
        return true;
    for (const Block& block : kBlocks) {
        // COM12 falls in the block 10 to 19, so 12 - 10 = 2 gives /dev/ttyUSB2.
        if (number >= block.first && number <= block.last)
            return FormatPath(path, size, "%s%u", block.prefix, number - block.first);
    }
    return false;
}

} // namespace zspcom
