// Temporary folders for tests, and a private HOME for every test process.
#pragma once

#include <string>

namespace lmtest {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Path of a name inside the folder.
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Points HOME and the XDG folders at a new temporary folder for the rest of the
// process, so that no test reads or writes the real user's settings.
void IsolateHome();

// Writes bytes to a file; returns false on failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// ASCII text as UTF-16LE with a byte-order mark, the form of the shipped text files.
std::string AsciiToUtf16LE(const std::string& text);
// Reads a whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

} // namespace lmtest
