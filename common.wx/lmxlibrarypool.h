// The copies of one run-time loaded library that simultaneous connections use,
// since such a library keeps one connection state per loaded instance.
//
// The copies are real files (the system loads a file only once per process, so
// links would share one state): for "libX.so" they are "libX.so.1", "libX.so.2",
// ... beside the file, or in a private folder of this process when the file's
// folder cannot be written.
//
// The program's own pools are never destroyed: a communication thread that was
// let go may still be inside a copy as the program ends, and frees it after
// that. An EndOfProgram object ends such a pool with the program's static
// objects instead.
#pragma once

#include <wx/filename.h>
#include <wx/string.h>

#include <mutex>
#include <vector>

namespace lmx {

using ModuleHandle = void*;

class LibraryPool {
public:
    // Builds the pool from the file and the numbered copies found after it, up
    // to the first one missing. With copies > 0 that many copies are first made
    // (or refreshed when the file changed); a copy that cannot be made ends the
    // pool there. A numbered name that the file itself is reached through (a
    // link chain such as "libX.so" -> "libX.so.1" -> "libX.so.1.0") is the
    // file, not a copy: it is passed over, never replaced.
    explicit LibraryPool(wxFileName file, int copies = 0);
    // Frees every copy still loaded; copies made in a private folder are removed.
    ~LibraryPool();
    LibraryPool(const LibraryPool&) = delete;
    LibraryPool& operator=(const LibraryPool&) = delete;

    // Ends a pool as the program ends, which nothing may take copies from any
    // more: the copies made in a private folder are removed with their folder,
    // and no copy is loaded from then on. A copy still loaded stays loaded (the
    // system keeps a removed file's mapping), so that a call still inside it
    // comes back; freed later by its holder, it stays mapped until the process ends.
    void End();

    // Ends the pool (End) as it goes: made just after the pool, it goes with
    // the program's static objects while the pool itself stays.
    class EndOfProgram {
    public:
        explicit EndOfProgram(LibraryPool& pool) : m_pool(pool) {}
        ~EndOfProgram() { m_pool.End(); }
        EndOfProgram(const EndOfProgram&) = delete;
        EndOfProgram& operator=(const EndOfProgram&) = delete;

    private:
        LibraryPool& m_pool;
    };

    // Loads the first free copy; none when every copy is loaded or that load
    // failed (the copy then stays free), none when the copy turns out to be
    // the file of a loaded copy, whose state it would share, and none once
    // the pool ended.
    ModuleHandle Load();
    // Frees the copy loaded with this handle; false when no copy has it.
    bool Free(ModuleHandle module);
    int GetAvailableCount() const;
    int GetCount() const;
    // Whether the copy with exactly this path is loaded.
    bool IsLoaded(const wxString& path) const;
    // The folder that holds the numbered copies.
    wxString GetCopyFolder() const { return m_copyFolder; }

private:
    struct Entry {
        wxString path;
        ModuleHandle module = nullptr;
    };

    // Makes or refreshes that many copies, numbered from 1 on and passing over
    // the names the file itself is reached through; the number up to which
    // every copy is current.
    int MakeCopies(const wxString& source, int copies);
    // Whether an entry holds this handle.
    bool IsHeld(ModuleHandle module) const;
    bool ChooseCopyFolder(const wxString& fileFolder);
    // With m_mutex held: removes the copies made in a private folder, once.
    void RemovePrivateCopies();

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    wxString m_copyFolder;
    bool m_privateFolder = false;
    bool m_ended = false;
};

// Loads one library file by its full path, outside any pool; none on failure
// and for a path that is not absolute.
ModuleHandle LoadLibraryFile(const wxString& path);

// The address of the function or object a loaded library exports under that
// name; null when it exports none.
void* FindSymbol(ModuleHandle module, const char* name);

// Binds a function pointer to the function the library exports under that name
// (null when it exports none).
template <typename Function>
void BindFunction(ModuleHandle module, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(FindSymbol(module, name));
}

// The library file of that name for a program at this path: beside the program
// (a build tree), else in the installed program's "lib" folder, found as its
// data folder is. Never the working folder or the loader's path; the file
// beside the program when neither exists.
wxFileName FindProgramLibrary(const wxString& programPath, const wxString& fileName);

} // namespace lmx
