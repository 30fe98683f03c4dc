// Shared libraries that tests load at run time: one loaded copy with its
// functions bound by name, the folder of the test program, and the names a
// library file exports.
#pragma once

#include <set>
#include <string>

namespace lmtest {

// The path of a file beside the running test program (where the build puts
// the libraries the program loads).
std::string BesideTestProgram(const std::string& name);

// The names of the functions and objects a library file exports (nm -D).
std::set<std::string> DefinedDynamicSymbols(const std::string& library);

class LoadedLibrary {
public:
    explicit LoadedLibrary(const std::string& path);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool IsLoaded() const { return m_handle != nullptr; }
    void* Handle() const { return m_handle; }
    // Why loading failed.
    const std::string& Error() const { return m_error; }
    // The exported function of that name as a pointer of type F*, or null.
    template <typename F>
    F* Bind(const char* name) const
    {
        return reinterpret_cast<F*>(Symbol(name));
    }

private:
    void* Symbol(const char* name) const;

    void* m_handle;
    std::string m_error;
};

} // namespace lmtest

// The function a loaded library exports under the name of a declared C function,
// typed as that declaration: LMTEST_BIND(library, ReadDriveID)(1, &id).
#define LMTEST_BIND(library, name) (library).Bind<decltype(name)>(#name)
