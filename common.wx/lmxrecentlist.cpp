/*
 * Keeps a bounded list of texts in step with a group of the global configuration object. Loading
 * replaces the list in memory, while saving writes the limit and the entries as they stand. An
 * addition runs load, move to front, cut and save in that order. Without a configuration object
 * nothing is stored, and an addition returns 0.
 */
#include "common.wx/lmxrecentlist.h"

#include "common.wx/lmxwindowpos.h"

#include <wx/config.h>

#include <algorithm>
#include <limits>

namespace lmx {

namespace {

wxString EntryKey(size_t number)
{
    return wxString::Format(wxT("Entry%zu"), number);
}

} // namespace

RecentList::RecentList(const wxString& path) : m_path(path)
{
    Load();
}

void RecentList::Load()
{
    wxConfigBase* config = wxConfigBase::Get();
    if (!config)
        return;
    config->SetPath(m_path);
    long stored = 0;
    if (config->Read(wxT("Number"), &stored))
        m_maxCount = static_cast<int32_t>(std::clamp<long>(stored, std::numeric_limits<int32_t>::min(),
                                                           std::numeric_limits<int32_t>::max()));
    m_entries.clear();
    wxString entry;
    // Reading ends at the first missing entry, so one gap hides the entries after it; a limit of 0
    // or less reads none.
    for (int32_t number = 1; number <= m_maxCount && ReadConfigText(*config, EntryKey(static_cast<size_t>(number)), entry);
         ++number)
        m_entries.push_back(entry);
}

int RecentList::Save()
{
    wxConfigBase* config = wxConfigBase::Get();
    if (!config)
        return 0;
    config->SetPath(m_path);
    config->Write(wxT("Number"), static_cast<long>(m_maxCount));
    for (size_t i = 0; i < m_entries.size(); ++i)
        config->Write(EntryKey(i + 1), m_entries[i]);
    return GetCount();
}

int RecentList::Add(const wxString& text)
{
    if (!wxConfigBase::Get())
        return 0;
    Load();
    // A text already listed moves instead of appearing twice: adding b to a, b, c gives b, a, c.
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), text), m_entries.end());
    m_entries.insert(m_entries.begin(), text);
    DropOldest();
    return Save();
}

void RecentList::Clear()
{
    wxConfigBase* config = wxConfigBase::Get();
    if (!config)
        return;
    config->DeleteGroup(m_path);
    m_entries.clear();
}

void RecentList::SetMaxCount(int32_t count)
{
    // Call Save afterwards: a Load before that finds no entries in the store and empties the list
    // in memory.
    if (wxConfigBase* config = wxConfigBase::Get())
        config->DeleteGroup(m_path);
    m_maxCount = count;
    DropOldest();
}

void RecentList::DropOldest()
{
    // A negative limit counts as 0; converted directly to size_t it would become a huge number and
    // cut nothing.
    const size_t keep = static_cast<size_t>(std::max<int32_t>(m_maxCount, 0));
    if (m_entries.size() > keep)
        m_entries.resize(keep);
}

} // namespace lmx
