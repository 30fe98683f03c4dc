// A vertical bar of collapsible groups. Each group has a caption button and a
// list of entries (picture and text) shown only while it is expanded; at most
// one group is expanded. Clicking an entry sends a menu command with the
// entry's id to the bar's parent; expanding or collapsing a group sends one
// with the group's window id.
#pragma once

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <vector>

class wxFlexGridSizer;
class wxGradientButton;
class wxStaticBitmap;
class wxStaticText;

namespace lmx {

// Sizes of one entry's text and picture.
struct TaskBarEntrySize {
    wxSize text;
    wxSize picture;
};

// A group is as wide as its widest line (caption or entry) plus 20 and as high
// as its caption plus every entry's taller part, expanded or not.
wxSize TaskBarGroupBestSize(const wxSize& caption, const std::vector<TaskBarEntrySize>& entries);
// The bar is as wide as its widest item and as high as all items together.
wxSize TaskBarBestSize(const std::vector<wxSize>& items);

class TaskBarItem : public wxPanel {
public:
    TaskBarItem();
    TaskBarItem(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxPanelNameStr);

    // A plain item cannot be expanded.
    virtual bool Expand() { return false; }
    virtual void Collapse() { m_expanded = false; }

    bool IsExpanded() const { return m_expanded; }
    int GetNumber() const { return m_number; }
    void SetNumber(int number) { m_number = number; }

protected:
    bool m_expanded = false;

private:
    int m_number = 0;

    wxDECLARE_DYNAMIC_CLASS(TaskBarItem);
};

class TaskBar : public wxPanel {
public:
    TaskBar() = default;
    explicit TaskBar(wxWindow* parent);

    // Adds an item of that kind ("group" is the only one) and returns its number, 0 for an unknown kind.
    int AddItem(int id, const wxString& kind, const wxString& caption);
    bool ExpandItem(int number);
    void CollapseItem(int number);
    int GetExpandedItem() const { return m_expandedItem; }
    TaskBarItem* FindItem(int number) const;
    int FindItemByName(const wxString& name) const;
    int GetFirstItem(int& cookie) const;
    int GetNextItem(int& cookie) const;
    void LayoutWithParent();

protected:
    wxSize DoGetBestSize() const override;

private:
    void FitAndLayoutParent();

    int m_itemCounter = 0;
    int m_expandedItem = 0;
    std::vector<TaskBarItem*> m_items;

    wxDECLARE_DYNAMIC_CLASS(TaskBar);
};

class TaskBarItemGroup : public TaskBarItem {
public:
    // The caption button's fixed window id.
    static constexpr int kCaptionButtonId = 6001;

    TaskBarItemGroup() = default;
    TaskBarItemGroup(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                     const wxString& caption);

    int AddEntry(int id, const wxString& text, const wxBitmap& bitmap);
    void SetEntryText(int index, const wxString& text);
    void SetEntryBitmap(int index, const wxBitmap& bitmap);
    bool RemoveEntry(size_t index);
    void SetEntryId(int index, int id);
    bool HasEntry(int id) const;
    // The entry's click area in the group's client coordinates; empty until the group is expanded.
    wxRect GetEntryHitRect(size_t index) const;
    size_t GetEntryCount() const { return m_entries.size(); }
    wxGradientButton* GetCaptionButton() const { return m_captionButton; }

    void SetLabel(const wxString& text) override;
    bool Expand() override;
    void Collapse() override;

protected:
    wxSize DoGetBestSize() const override;

private:
    struct Entry {
        int id;
        wxStaticBitmap* picture;
        wxStaticText* text;
        wxRect hitRect;
    };

    TaskBar* GetBar() const;
    void ShowEntries(bool show);
    void FitGroupAndBar();
    void PostCommand(int id);
    int EntryAt(const wxPoint& position) const;
    void OnToggle(wxCommandEvent& event);
    void OnEntryClick(wxMouseEvent& event);
    void OnMouse(wxMouseEvent& event);

    wxGradientButton* m_captionButton = nullptr;
    wxFlexGridSizer* m_entrySizer = nullptr;
    std::vector<Entry> m_entries;
    int m_pressedEntry = -1;

    wxDECLARE_DYNAMIC_CLASS(TaskBarItemGroup);
    wxDECLARE_EVENT_TABLE();
};

} // namespace lmx
