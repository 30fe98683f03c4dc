#include "common.wx/lmxlibrarypool.h"

#include "common.wx/lmxrestext.h"

#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lmx {

namespace {

bool IsRegularFile(const wxString& path)
{
    struct stat info;
    return stat(path.fn_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A copy must be a file of its own: the system loads one file (inode) only once
// per process, so a symbolic or hard link to the original or to another copy
// would share that one's state.
class DistinctFiles {
public:
    // Whether path is a regular file itself (not a link to one) whose inode
    // was not taken yet.
    bool IsDistinct(const wxString& path) const
    {
        Id id;
        return Identify(path, id) && !IsTaken(id);
    }
    // IsDistinct, and the file's inode is then taken.
    bool Take(const wxString& path)
    {
        Id id;
        if (!Identify(path, id) || IsTaken(id))
            return false;
        m_taken.push_back(id);
        return true;
    }
    // The program's own library, which may be a link: the file it is loaded
    // from is taken, so that no copy name reaching that file counts as a copy.
    void TakeProgramLibrary(const wxString& path)
    {
        struct stat info;
        if (stat(path.fn_str(), &info) == 0)
            m_taken.push_back({info.st_dev, info.st_ino});
    }

private:
    using Id = std::pair<dev_t, ino_t>;

    bool IsTaken(const Id& id) const { return std::find(m_taken.begin(), m_taken.end(), id) != m_taken.end(); }

    static bool Identify(const wxString& path, Id& id)
    {
        struct stat info;
        if (lstat(path.fn_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return false;
        id = {info.st_dev, info.st_ino};
        return true;
    }

    std::vector<Id> m_taken;
};

// The name with its folder's real path: two names are one directory entry when
// these agree (a hard link is another entry, and may be replaced).
std::string EntryName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    char* folder = realpath(slash == 0 ? "/" : path.substr(0, slash).c_str(), nullptr);
    if (folder == nullptr)
        return std::string();
    std::string name(folder);
    std::free(folder);
    return name + path.substr(slash);
}

// Every name the program's library is reached through: the name itself, each
// link on its way and the file at its end. None of them is a copy: replacing
// one would change the program's library, loading one would load it twice.
class LinkChain {
public:
    explicit LinkChain(const wxString& path)
    {
        std::string name(path.fn_str());
        // The system gives up after as many links; so does the chain.
        for (int hop = 0; hop < 40; ++hop) {
            struct stat info;
            if (lstat(name.c_str(), &info) != 0)
                return;
            m_names.push_back(EntryName(name));
            if (!S_ISLNK(info.st_mode))
                return;
            std::string target(PATH_MAX, '\0');
            const ssize_t length = readlink(name.c_str(), target.data(), target.size());
            if (length <= 0 || static_cast<size_t>(length) >= target.size())
                return;
            target.resize(static_cast<size_t>(length));
            if (target[0] != '/')
                target = name.substr(0, name.rfind('/') + 1) + target;
            name = target;
        }
    }
    bool PassesThrough(const wxString& path) const
    {
        const std::string name = EntryName(std::string(path.fn_str()));
        return !name.empty() && std::find(m_names.begin(), m_names.end(), name) != m_names.end();
    }

private:
    std::vector<std::string> m_names;
};

bool IsDirectory(const wxString& path)
{
    struct stat info;
    return stat(path.fn_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ReadBytes(const wxString& path, std::string& bytes)
{
    std::ifstream in(static_cast<const char*>(path.fn_str()), std::ios::binary);
    if (!in)
        return false;
    // Read in one piece: a library is megabytes, too many for a character at a time.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    in.seekg(0, std::ios::beg);
    bytes.resize(static_cast<size_t>(size));
    in.read(bytes.data(), size);
    return in.gcount() == size && !in.bad();
}

bool WriteAll(int descriptor, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// Writes the copy beside its final name and renames it over that: a process
// that has the old copy loaded keeps its mapping intact.
bool WriteCopy(const wxString& target, const std::string& bytes, mode_t mode)
{
    std::string temporary = std::string(target.fn_str()) + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
        return false;
    const bool written = WriteAll(descriptor, bytes) && fchmod(descriptor, mode) == 0;
    const bool closed = close(descriptor) == 0;
    if (written && closed && rename(temporary.c_str(), target.fn_str()) == 0)
        return true;
    unlink(temporary.c_str());
    return false;
}

// A folder that only this user can reach: created with mode 0700, or an
// existing one that is a real folder owned by this user.
bool MakePrivateFolder(const wxString& path)
{
    if (mkdir(path.fn_str(), 0700) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    struct stat info;
    return lstat(path.fn_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid()
        && chmod(path.fn_str(), 0700) == 0;
}

// The runtime folder, else the user's cache folder.
wxString PrivateBaseFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && IsDirectory(runtime))
        return runtime;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return cache;
    return wxGetHomeDir() + "/.cache";
}

} // namespace

LibraryPool::LibraryPool(wxFileName file, int copies)
{
    if (!file.IsOk())
        return;
    file.MakeAbsolute();
    const wxString path = file.GetFullPath();
    if (!IsDirectory(file.GetPath()) || !IsRegularFile(path))
        return;
    m_entries.push_back({path, nullptr});
    m_copyFolder = file.GetPath();
    DistinctFiles files;
    files.TakeProgramLibrary(path);
    const LinkChain chain(path);

    int limit = -1; // without copies of our own, whatever lies on disk
    if (copies > 0) {
        limit = 0;
        if (ChooseCopyFolder(file.GetPath()))
            limit = MakeCopies(path, copies);
    }
    for (int k = 1; limit < 0 || k <= limit; ++k) {
        const wxString copy = m_copyFolder + "/" + file.GetFullName() + wxString::Format(".%d", k);
        if (chain.PassesThrough(copy))
            continue;
        if (!files.Take(copy))
            break;
        m_entries.push_back({copy, nullptr});
    }
}

LibraryPool::~LibraryPool()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Entry& entry : m_entries) {
        if (entry.module)
            dlclose(entry.module);
    }
    RemovePrivateCopies();
}

void LibraryPool::End()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ended = true;
    RemovePrivateCopies();
}

void LibraryPool::RemovePrivateCopies()
{
    if (!m_privateFolder)
        return;
    // A loaded copy's file may go: its mapping stays until it is freed.
    for (size_t i = 1; i < m_entries.size(); ++i)
        unlink(m_entries[i].path.fn_str());
    rmdir(m_copyFolder.fn_str());
    m_privateFolder = false;
}

bool LibraryPool::ChooseCopyFolder(const wxString& fileFolder)
{
    if (access(fileFolder.fn_str(), W_OK) == 0)
        return true;
    const wxString base = PrivateBaseFolder();
    mkdir(base.fn_str(), 0700); // the cache folder may not exist yet
    const wxString folder = base + wxString::Format("/dravonpc-libraries-%d", static_cast<int>(getpid()));
    if (!MakePrivateFolder(folder))
        return false;
    m_copyFolder = folder;
    m_privateFolder = true;
    return true;
}

int LibraryPool::MakeCopies(const wxString& source, int copies)
{
    std::string bytes;
    struct stat info;
    if (!ReadBytes(source, bytes) || stat(source.fn_str(), &info) != 0)
        return 0;
    const wxString name = wxFileName(source).GetFullName();
    DistinctFiles files;
    files.TakeProgramLibrary(source);
    const LinkChain chain(source);
    int made = 0;
    int k = 0;
    while (made < copies) {
        ++k;
        const wxString target = m_copyFolder + "/" + name + wxString::Format(".%d", k);
        // Such a name belongs to the program's library; the copies take the
        // names after it (the chain is short, so this ends).
        if (chain.PassesThrough(target))
            continue;
        std::string existing;
        // Anything but a current copy of its own is replaced (a link by a file).
        const bool current = files.IsDistinct(target) && ReadBytes(target, existing) && existing == bytes;
        if (!current && !WriteCopy(target, bytes, info.st_mode & 0777))
            return k - 1;
        if (!files.Take(target))
            return k - 1;
        ++made;
    }
    return k;
}

ModuleHandle LibraryPool::Load()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ended)
        return nullptr;
    for (Entry& entry : m_entries) {
        if (!entry.module) {
            ModuleHandle module = LoadLibraryFile(entry.path);
            // The system loads a file once: a copy that became another entry's
            // file on disk would hand out that connection's state a second time.
            if (module != nullptr && IsHeld(module)) {
                dlclose(module);
                return nullptr;
            }
            entry.module = module;
            return module;
        }
    }
    return nullptr;
}

bool LibraryPool::IsHeld(ModuleHandle module) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [module](const Entry& entry) { return entry.module == module; });
}

bool LibraryPool::Free(ModuleHandle module)
{
    if (!module)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Entry& entry : m_entries) {
        if (entry.module == module) {
            // Once the program ends, a copy a thread let go frees stays mapped:
            // the end of the process unmaps it, while unloading it now could
            // take code from under the exit's own handlers.
            if (!m_ended && dlclose(module) != 0)
                return false;
            entry.module = nullptr;
            return true;
        }
    }
    return false;
}

int LibraryPool::GetAvailableCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int available = 0;
    for (const Entry& entry : m_entries) {
        if (!entry.module)
            ++available;
    }
    return available;
}

int LibraryPool::GetCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_entries.size());
}

bool LibraryPool::IsLoaded(const wxString& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Entry& entry : m_entries) {
        if (entry.path == path)
            return entry.module != nullptr;
    }
    return false;
}

ModuleHandle LoadLibraryFile(const wxString& path)
{
    // A bare name would be searched along the system's library path and a
    // relative one in the working folder; only a full path names one file.
    if (!path.StartsWith("/"))
        return nullptr;
    return dlopen(path.fn_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindSymbol(ModuleHandle module, const char* name)
{
    return module ? dlsym(module, name) : nullptr;
}

wxFileName FindProgramLibrary(const wxString& programPath, const wxString& fileName)
{
    const wxFileName beside(wxFileName(programPath).GetPath(), fileName);
    if (beside.FileExists())
        return beside;
    // Installed the way the data folder is, under "lib" instead of "share".
    const wxString installedFolder = GetInstalledProgramFolder(programPath, wxT("lib"));
    if (!installedFolder.empty()) {
        const wxFileName installed(installedFolder, fileName);
        if (installed.FileExists())
            return installed;
    }
    return beside;
}

} // namespace lmx
