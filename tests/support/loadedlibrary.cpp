/*
 * Holds a shared library open for an object's lifetime and looks up its symbols, and separately
 * collects a library file's exported names by parsing what nm prints.
 */
#include "tests/support/loadedlibrary.h"

#include <cctype>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>

namespace lmtest {

std::string BesideTestProgram(const std::string& name)
{
    namespace fs = std::filesystem;
    return (fs::read_symlink("/proc/self/exe").parent_path() / name).string();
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
        // In "0000000000001139 T ReadDriveID" the last space is at index 18, so the type is the
        // 'T' at 17 and the name starts at 19.
        const char type = nameAt >= 1 ? text[nameAt - 1] : '?';
        if (std::islower(static_cast<unsigned char>(type)) && type != 'u' && type != 'v' && type != 'w')
            continue;
        names.insert(text.substr(nameAt + 1));
    }
    pclose(pipe);
    return names;
}

// RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL keeps
// the library's names out of later lookups by others.
LoadedLibrary::LoadedLibrary(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (!m_handle) {
        const char* error = dlerror();
        m_error = error ? error : "dlopen failed";
    }
}

LoadedLibrary::~LoadedLibrary()
{
    // Pointers got through Bind must not be used after this.
    if (m_handle)
        dlclose(m_handle);
}

void* LoadedLibrary::Symbol(const char* name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

} // namespace lmtest
