#include "common.wx/lmxatomicfile.h"

#include <wx/log.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lmx {

FileRemoveGuard::FileRemoveGuard(const wxString& fileName, wxFile* file)
    : m_file(file), m_fileName(fileName), m_armed(!fileName.empty())
{
}

FileRemoveGuard::FileRemoveGuard(const wxFileName& fileName, wxFile* file)
    : FileRemoveGuard(fileName.IsOk() ? fileName.GetFullPath() : wxString(), file)
{
}

FileRemoveGuard::~FileRemoveGuard()
{
    if (!m_armed)
        return;
    wxLogNull quiet; // the caller reports the failure that got us here
    if (m_file && m_file->IsOpened())
        m_file->Close();
    ::unlink(m_fileName.fn_str());
}

void FileRemoveGuard::Release()
{
    m_file = nullptr;
    m_armed = false;
}

namespace {

// A name beside the target that no other writer uses at the same time.
wxString TempNameFor(const wxString& target)
{
    static std::atomic<unsigned> counter{0};
    return wxString::Format(wxT("%s.%d.%u.tmp"), target, static_cast<int>(::getpid()), counter++);
}

// The file a chain of symbolic links ends at (that file need not exist yet);
// any other path as it is. A loop ends after as many steps as the system allows.
std::string ResolveLinks(std::string path)
{
    for (int step = 0; step < 40; ++step) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<size_t>(length) >= target.size())
            break;
        target.resize(static_cast<size_t>(length));
        if (target[0] != '/') {
            const size_t slash = path.rfind('/');
            target = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
        path = target;
    }
    return path;
}

// Whether an existing file may be written, asked the way writing it would ask.
bool CanOpenForWriting(const char* path)
{
    const int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Renames from over to, or with keep only when to does not exist yet.
bool RenameInto(const char* from, const char* to, bool keep)
{
    if (!keep)
        return ::rename(from, to) == 0;
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename: a hard link refuses an existing name too.
    if (::link(from, to) != 0)
        return false;
    ::unlink(from);
    return true;
}

} // namespace

AtomicFile::AtomicFile() = default;

AtomicFile::~AtomicFile() = default;

bool AtomicFile::Fail()
{
    m_lastError = static_cast<uint32_t>(errno);
    m_guard.reset(); // closes and deletes the temporary file
    return false;
}

bool AtomicFile::Open(const wxString& target, Existing existing)
{
    m_target = wxString(ResolveLinks(std::string(target.fn_str())).c_str(), *wxConvFileName);
    m_existing = existing;
    m_lastError = 0;
    // A folder in the way is left to the rename, the last step that can fail.
    struct stat info;
    if (::stat(m_target.fn_str(), &info) == 0) {
        if (existing == Existing::Keep)
            errno = EEXIST;
        if (existing == Existing::Keep || (S_ISREG(info.st_mode) && !CanOpenForWriting(m_target.fn_str()))) {
            m_lastError = static_cast<uint32_t>(errno);
            return false;
        }
    }
    int fd = -1;
    do {
        m_tempName = TempNameFor(m_target);
        fd = ::open(m_tempName.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EEXIST);
    if (fd < 0) {
        m_lastError = static_cast<uint32_t>(errno);
        return false;
    }
    m_file.Attach(fd);
    m_guard = std::make_unique<FileRemoveGuard>(m_tempName, &m_file);
    return true;
}

bool AtomicFile::Write(const void* data, size_t n)
{
    if (!m_guard)
        return false;
    const auto* bytes = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t written = ::write(m_file.fd(), bytes, n);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return Fail();
        }
        bytes += written;
        n -= static_cast<size_t>(written);
    }
    return true;
}

bool AtomicFile::Commit()
{
    if (!m_guard)
        return false;
    // A replaced file keeps its permissions.
    struct stat old;
    if (::stat(m_target.fn_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(m_file.fd(), old.st_mode & 07777);
    if (::fsync(m_file.fd()) != 0)
        return Fail();
    if (::close(m_file.Detach()) != 0)
        return Fail();
    if (!RenameInto(m_tempName.fn_str(), m_target.fn_str(), m_existing == Existing::Keep))
        return Fail();
    m_guard->Release();
    m_guard.reset();
    return true;
}

} // namespace lmx
