// Real file-system faults for the tests of the file writers.
#pragma once

#include <string>
#include <vector>

namespace lmtest {

// While it lives, writing a file beyond limit bytes fails with EFBIG, as a
// full disk would fail a write halfway.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long m_softLimit;
    void (*m_previousHandler)(int);
};

// Names in a folder, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);

} // namespace lmtest
