/*
 * Checks on a real GTK file dialog that MatchFileTypesIgnoringCase makes the filters accept names
 * in any letter case. The test asks the chooser's current filter directly, so no dialog has to be
 * shown or operated.
 */
#include "common.wx/lmxwildcards.h"

#include <wx/filedlg.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// The few GTK calls needed to ask the dialog's own filter, looked up at run time.
struct GtkFilterInfo {
    // The order and types of these fields must match GTK's GtkFileFilterInfo, because GTK reads
    // the struct through a plain pointer.
    int contains;
    const char* filename;
    const char* uri;
    const char* displayName;
    const char* mimeType;
};
constexpr int kFilterDisplayName = 1 << 2;
using GetFilterFn = void* (*)(void*);
using FilterFn = int (*)(void*, const GtkFilterInfo*);

bool FilterMatches(void* chooser, const char* name)
{
    auto getFilter = reinterpret_cast<GetFilterFn>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_filter"));
    auto filter = reinterpret_cast<FilterFn>(dlsym(RTLD_DEFAULT, "gtk_file_filter_filter"));
    // A missing symbol counts as no match, so the positive expectations below would fail instead
    // of crashing.
    if (!getFilter || !filter)
        return false;
    GtkFilterInfo info{kFilterDisplayName, nullptr, nullptr, name, nullptr};
    return filter(getFilter(chooser), &info) != 0;
}

} // namespace

TEST(FileWildcardGtk, FilterAlsoMatchesUpperCaseNames)
{
    lmx::FileWildcard wildcard;
    wildcard.AddCsv();
    wildcard.AddAllFiles();
    wxFileDialog dialog(nullptr, wxT("Open"), wxEmptyString, wxEmptyString, wildcard, wxFD_OPEN);
    void* chooser = dialog.GetHandle();
    ASSERT_NE(chooser, nullptr);
    // Establishes the starting point; without it the later matches would prove nothing about the
    // call.
    EXPECT_FALSE(FilterMatches(chooser, "VALUES.CSV")) << "GTK matched case-insensitively on its own";
    lmx::MatchFileTypesIgnoringCase(dialog);
    EXPECT_TRUE(FilterMatches(chooser, "values.csv"));
    EXPECT_TRUE(FilterMatches(chooser, "VALUES.CSV"));
    EXPECT_TRUE(FilterMatches(chooser, "Values.Csv"));
    EXPECT_FALSE(FilterMatches(chooser, "values.txt"));
    EXPECT_EQ(dialog.GetWildcard(), wildcard.GetText());

    // Index 1 is the filter for all files, which must still accept other extensions.
    dialog.SetFilterIndex(1);
    EXPECT_TRUE(FilterMatches(chooser, "Report.PDF"));
}
