// A list of recently used texts, newest first, kept in the configuration store
// under a path of its owner's choice ("Number" = the most entries kept,
// "Entry1", "Entry2", ... the entries). Several owners of one path share it:
// every addition reloads the stored list first and writes it back afterwards.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace lmx {

class RecentList {
public:
    explicit RecentList(const wxString& path);

    void Load();
    // The number of entries written.
    int Save();
    int Add(const wxString& text);
    // Removes the stored list; the most entries kept stays.
    void Clear();
    // Removes the stored list and keeps the n most recent entries in memory.
    void SetMaxCount(int32_t count);
    int32_t GetMaxCount() const { return m_maxCount; }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // 0 is the most recent.
    const wxString& operator[](size_t index) const { return m_entries[index]; }
    const std::vector<wxString>& GetEntries() const { return m_entries; }

private:
    void DropOldest();

    std::vector<wxString> m_entries;
    wxString m_path;
    int32_t m_maxCount = 10;
};

} // namespace lmx
