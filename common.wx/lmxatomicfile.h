// Writing files so that nothing a user saved is ever lost: the new content
// goes into a temporary file in the target's folder, is flushed to the disk
// and then renamed over the target in one step. A failure at any point leaves
// the old file as it was and no temporary file behind.
#pragma once

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>

namespace lmx {

// Deletes a half-written file unless released: armed when the name is not empty.
class FileRemoveGuard {
public:
    // file: the open file being written (not owned, may be null).
    FileRemoveGuard(const wxString& fileName, wxFile* file);
    FileRemoveGuard(const wxFileName& fileName, wxFile* file);
    ~FileRemoveGuard();
    FileRemoveGuard(const FileRemoveGuard&) = delete;
    FileRemoveGuard& operator=(const FileRemoveGuard&) = delete;

    // Forgets the file: the destructor leaves it alone.
    void Release();

private:
    wxFile* m_file;
    wxString m_fileName;
    bool m_armed;
};

class AtomicFile {
public:
    // What Commit does when the target exists.
    enum class Existing { Replace, Keep };

    AtomicFile();
    // Discards the temporary file unless Commit succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside target. A symbolic link is followed, so
    // that the file it names is replaced in its own folder. An existing target
    // that cannot be opened for writing fails here with that error; with Keep,
    // an existing target fails with EEXIST here and at Commit.
    bool Open(const wxString& target, Existing existing = Existing::Replace);
    // Writes all n bytes; a failure discards the temporary file.
    bool Write(const void* data, size_t n);
    // Flushes, closes and renames the temporary file over the target.
    bool Commit();

    // The system error code of the step that failed; 0 when none did.
    uint32_t GetLastError() const { return m_lastError; }

private:
    bool Fail();

    wxString m_target;
    wxString m_tempName;
    Existing m_existing = Existing::Replace;
    wxFile m_file;
    std::unique_ptr<FileRemoveGuard> m_guard;
    uint32_t m_lastError = 0;
};

} // namespace lmx
