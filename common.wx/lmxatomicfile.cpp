#include "common.wx/lmxatomicfile.h"

#include <wx/log.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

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

} // namespace

AtomicFile::AtomicFile() = default;

AtomicFile::~AtomicFile() = default;

bool AtomicFile::Fail()
{
    m_lastError = static_cast<uint32_t>(errno);
    m_guard.reset(); // closes and deletes the temporary file
    return false;
}

bool AtomicFile::Open(const wxString& target)
{
    m_target = target;
    m_lastError = 0;
    int fd = -1;
    do {
        m_tempName = TempNameFor(target);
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
    if (::rename(m_tempName.fn_str(), m_target.fn_str()) != 0)
        return Fail();
    m_guard->Release();
    m_guard.reset();
    return true;
}

} // namespace lmx
