#include "common.wx/lmxlibrarypool.h"

#include "common.wx/lmxrestext.h"

#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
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

bool IsLink(const wxString& path)
{
    struct stat info;
    return lstat(path.fn_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The file a path reaches through every link; empty when it does not exist.
std::string RealPath(const wxString& path)
{
    char* resolved = realpath(path.fn_str(), nullptr);
    if (resolved == nullptr)
        return std::string();
    const std::string text(resolved);
    std::free(resolved);
    return text;
}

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
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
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

    int limit = -1; // without copies of our own, whatever lies on disk
    if (copies > 0) {
        limit = 0;
        if (ChooseCopyFolder(file.GetPath()))
            limit = MakeCopies(path, copies);
    }
    for (int k = 1; limit < 0 || k <= limit; ++k) {
        const wxString copy = m_copyFolder + "/" + file.GetFullName() + wxString::Format(".%d", k);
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
    if (m_privateFolder) {
        for (size_t i = 1; i < m_entries.size(); ++i)
            unlink(m_entries[i].path.fn_str());
        rmdir(m_copyFolder.fn_str());
    }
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
    const std::string programLibrary = RealPath(source);
    DistinctFiles files;
    files.TakeProgramLibrary(source);
    for (int k = 1; k <= copies; ++k) {
        const wxString target = m_copyFolder + "/" + name + wxString::Format(".%d", k);
        // The name is the very file the program's library links to (not a link
        // itself, which a copy replaces): replacing it would change the
        // program's library, keeping it would load it twice.
        if (IsRegularFile(target) && !IsLink(target) && RealPath(target) == programLibrary)
            return k - 1;
        std::string existing;
        // Anything but a current copy of its own is replaced (a link by a file).
        const bool current = files.IsDistinct(target) && ReadBytes(target, existing) && existing == bytes;
        if (!current && !WriteCopy(target, bytes, info.st_mode & 0777))
            return k - 1;
        if (!files.Take(target))
            return k - 1;
    }
    return copies;
}

ModuleHandle LibraryPool::Load()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Entry& entry : m_entries) {
        if (!entry.module) {
            entry.module = LoadLibraryFile(entry.path);
            return entry.module;
        }
    }
    return nullptr;
}

bool LibraryPool::Free(ModuleHandle module)
{
    if (!module)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Entry& entry : m_entries) {
        if (entry.module == module) {
            if (dlclose(module) != 0)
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
