/*
 * Checks a list of recent texts together with the configuration group that backs it. Store lays
 * out a group with entries numbered from 1 and an optional limit, a list is then built on that
 * path, and Stored reads the group back, so memory and store can be compared separately.
 * Everything goes through the global wxConfigBase and one path, which is why the fixture deletes
 * the group before and after each test.
 */
#include "common.wx/lmxrecentlist.h"

#include <wx/config.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

const wxString kPath = wxT("/LastRun/RecentTest");

// Reads from Entry1 up to the first missing number, so an entry behind a gap is not returned. If
// number is given, it receives the stored limit, or -1 where none is stored; Store writes only
// limits above 0, so the two cannot be confused.
std::vector<wxString> Stored(long* number = nullptr)
{
    wxConfigBase* config = wxConfigBase::Get();
    if (number && !config->Read(kPath + wxT("/Number"), number))
        *number = -1;
    std::vector<wxString> entries;
    wxString entry;
    for (int i = 1; config->Read(wxString::Format(wxT("%s/Entry%d"), kPath, i), &entry); ++i)
        entries.push_back(entry);
    return entries;
}

// Deletes the whole group first, so that the tail of a longer earlier list cannot survive behind
// the new entries. A number of 0 or less leaves the limit unwritten, and the list then has to fall
// back on its default.
void Store(std::initializer_list<const wchar_t*> entries, long number = 0)
{
    wxConfigBase* config = wxConfigBase::Get();
    config->DeleteGroup(kPath);
    if (number > 0)
        config->Write(kPath + wxT("/Number"), number);
    int i = 1;
    for (const wchar_t* entry : entries)
        config->Write(wxString::Format(wxT("%s/Entry%d"), kPath, i++), wxString(entry));
}

class RecentListTest : public testing::Test {
protected:
    void SetUp() override { wxConfigBase::Get()->DeleteGroup(kPath); }
    void TearDown() override { wxConfigBase::Get()->DeleteGroup(kPath); }
};

TEST_F(RecentListTest, FirstAdditionStoresTheLimitAndTheEntry)
{
    lmx::RecentList list(kPath);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetMaxCount(), 10);
    EXPECT_EQ(list.Add(wxT("a")), 1);
    long number = 0;
    EXPECT_EQ(Stored(&number), std::vector<wxString>{wxT("a")});
    EXPECT_EQ(number, 10);
}

TEST_F(RecentListTest, AdditionMovesTheTextToTheFrontCaseSensitively)
{
    Store({L"a", L"b", L"c"});
    lmx::RecentList list(kPath);
    list.Add(wxT("b"));
    EXPECT_EQ(list.GetEntries(), (std::vector<wxString>{wxT("b"), wxT("a"), wxT("c")}));
    list.Add(wxT("B"));
    EXPECT_EQ(Stored(), (std::vector<wxString>{wxT("B"), wxT("b"), wxT("a"), wxT("c")}));
    // An empty text counts as an entry like the others: four become five.
    list.Add(wxEmptyString);
    EXPECT_EQ(list[0], wxString());
    EXPECT_EQ(list.GetCount(), 5);
}

TEST_F(RecentListTest, KeepsOnlyTheMostRecent)
{
    lmx::RecentList list(kPath);
    // Eleven additions against the default limit of 10 push out "1", so the last index, 9, holds
    // "2".
    for (int i = 1; i <= 11; ++i)
        list.Add(wxString::Format(wxT("%d"), i));
    EXPECT_EQ(list.GetCount(), 10);
    EXPECT_EQ(list[0], wxT("11"));
    EXPECT_EQ(list[9], wxT("2"));
}

TEST_F(RecentListTest, StoredLimitAndGapsBoundLoading)
{
    Store({L"1", L"2", L"3", L"4", L"5"}, 3);
    lmx::RecentList limited(kPath);
    EXPECT_EQ(limited.GetMaxCount(), 3);
    EXPECT_EQ(limited.GetCount(), 3);
    // The list is already full at 3, so the addition drops "3" from the end.
    limited.Add(wxT("new"));
    EXPECT_EQ(limited.GetEntries(), (std::vector<wxString>{wxT("new"), wxT("1"), wxT("2")}));

    Store({L"1", L"2"});
    // Entry3 is missing, so loading has to stop after "2" and ignore Entry4.
    wxConfigBase::Get()->Write(kPath + wxT("/Entry4"), wxT("4"));
    lmx::RecentList gap(kPath);
    EXPECT_EQ(gap.GetEntries(), (std::vector<wxString>{wxT("1"), wxT("2")}));
}

TEST_F(RecentListTest, ShrinkingRemovesTheStoredListUntilSaved)
{
    Store({L"1", L"2", L"3", L"4", L"5"});
    lmx::RecentList list(kPath);
    list.SetMaxCount(2);
    EXPECT_EQ(list.GetEntries(), (std::vector<wxString>{wxT("1"), wxT("2")}));
    EXPECT_FALSE(wxConfigBase::Get()->HasGroup(kPath));

    // The group is gone, so this second list starts empty and its first addition gives 1. That
    // addition stores "x", which the later Save of the first list has to replace completely.
    lmx::RecentList other(kPath);
    other.SetMaxCount(2);
    EXPECT_EQ(other.Add(wxT("x")), 1);

    EXPECT_EQ(list.Save(), 2);
    long number = 0;
    EXPECT_EQ(Stored(&number), (std::vector<wxString>{wxT("1"), wxT("2")}));
    EXPECT_EQ(number, 2);
}

TEST_F(RecentListTest, ClearRemovesTheStoreButKeepsTheLimit)
{
    Store({L"1"}, 4);
    lmx::RecentList list(kPath);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetMaxCount(), 4);
    EXPECT_FALSE(wxConfigBase::Get()->HasGroup(kPath));
}

// Entries are file names, read as they were stored: a "$" or "%" in a name is
// not an environment variable, neither when read nor when saved again.
TEST_F(RecentListTest, EntriesAreReadLiterally)
{
    const wchar_t* const names[] = {L"/data/$HOME/x.drv", L"/data/%HOME%/y.drv", L"/data/${PATH}/z.drv"};
    Store({names[0], names[1], names[2]}, 5);
    lmx::RecentList list(kPath);
    ASSERT_EQ(list.GetCount(), 3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(list[i], names[i]);

    list.Add(wxT("/new.drv"));
    wxConfigBase* config = wxConfigBase::Get();
    // wxConfigBase expands variables while reading, which would hide what was really written.
    // Expansion is off only for this read and is switched on again because the configuration
    // object is shared with the other tests.
    config->SetExpandEnvVars(false);
    const std::vector<wxString> stored = Stored();
    config->SetExpandEnvVars(true);
    EXPECT_EQ(stored, (std::vector<wxString>{wxT("/new.drv"), names[0], names[1], names[2]}));
}

} // namespace
