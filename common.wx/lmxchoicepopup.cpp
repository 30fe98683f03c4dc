/*
 * Builds a choice box from a property map and turns the user's pick back into a value.
 * EntriesFromProperties selects the source of the entries, BuildControls puts them into a wxChoice
 * with buttons and help text, and SendResult passes the answer to Confirm. Opening the box's own
 * list is put off: BuildControls notes the wish, OnShow queues the call and OpenDropDownList
 * carries it out on GTK. The stored table and its mode flag must match the entries in the box,
 * since they decide what a selected position means.
 */
#include "common.wx/lmxchoicepopup.h"

#include "common.wx/lmxcsvstring.h"

#include <wx/choice.h>
#include <wx/sizer.h>

#include <limits>
#include <utility>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

namespace lmx {

namespace {

// Choice boxes lower than this get the small button pictures.
constexpr int kLargeButtonHeight = 23;

// An entry of another type than text counts as an empty text.
wxString TextOf(const PropertyMap& properties, const wxString& key)
{
    return properties.GetStringStrict(key, wxString());
}

// The first entry that begins with the prefix, or wxNOT_FOUND.
int FindPrefix(const wxArrayString& texts, const wxString& prefix, bool ignoreCase)
{
    // Ignoring case, "o" finds position 1 in "Auto", "Off". An empty prefix matches the first
    // entry.
    const wxString wanted = ignoreCase ? prefix.Upper() : prefix;
    for (size_t i = 0; i < texts.size(); ++i) {
        const wxString text = ignoreCase ? texts[i].Upper() : texts[i];
        if (text.StartsWith(wanted))
            return static_cast<int>(i);
    }
    return wxNOT_FOUND;
}

int SelectionIfValid(const wxArrayString& texts, int32_t position)
{
    // The sign is tested before the cast, which would turn a negative position into a huge one.
    return position >= 0 && static_cast<size_t>(position) < texts.size() ? position : wxNOT_FOUND;
}

#ifdef __WXGTK__
// GTK's headers are not part of the build; the toolkit has loaded GTK, so its
// functions are looked up by name. A choice box's handle is its GtkComboBox.
template <typename Function> Function GtkFunction(const char* name)
{
    // dlsym returns null for an unknown name, so callers must test the result before calling it.
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}
#endif

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ChoicePopupWindow, PopupWindow);

wxBEGIN_EVENT_TABLE(ChoicePopupWindow, FieldPopupWindow)
    EVT_SHOW(ChoicePopupWindow::OnShow)
    EVT_ACTIVATE(ChoicePopupWindow::OnActivate)
wxEND_EVENT_TABLE()

ChoicePopupWindow::Entries ChoicePopupWindow::EntriesFromProperties(const PropertyMap& properties)
{
    Entries entries;
    const int32_t value = properties.GetLong(wxT("value"), 0);
    if (properties.HasKey(wxT("value_table"))) {
        entries.fromValueTable = true;
        entries.valueTable.Parse(TextOf(properties, wxT("value_table")));
        // A missing limit falls back to the end of the int32_t range and so excludes nothing on
        // that side.
        entries.valueTable.Limit(properties.GetLong(wxT("limit_lo"), std::numeric_limits<int32_t>::min()),
                                 properties.GetLong(wxT("limit_hi"), std::numeric_limits<int32_t>::max()));
        // The current value is always offered, even outside the limits.
        entries.valueTable.Add(value, wxString());
        entries.valueTable.GetDisplayTexts(entries.texts, TextOf(properties, wxT("value_table_generate_template")));
        // Looked up after Limit and Add, because both can change which entries the table holds.
        entries.selection = entries.valueTable.GetIndex(value);
        return entries;
    }
    if (properties.HasKey(wxT("choice_list"))) {
        CsvString::Split(TextOf(properties, wxT("choice_list")), entries.texts, wxT(","), DefaultCsvQuote());
        int32_t position = value;
        // A matching start key overrides the value: with "Low", "Mid", "High" and value 0, the key
        // "m" selects 1, while "x" matches nothing and leaves 0.
        if (properties.HasKey(wxT("choice_start_key"))) {
            const int found = FindPrefix(entries.texts, TextOf(properties, wxT("choice_start_key")), true);
            if (found != wxNOT_FOUND)
                position = found;
        }
        entries.selection = SelectionIfValid(entries.texts, position);
        return entries;
    }
    entries.texts.Add(wxString(properties.GetValue(wxT("value")).ToString()));
    entries.selection = SelectionIfValid(entries.texts, value);
    return entries;
}

ChoicePopupWindow::ChoicePopupWindow() = default;

ChoicePopupWindow::ChoicePopupWindow(const PropertyMap& properties, wxWindow* parent, wxWindowID id,
                                     const wxPoint& position, const wxSize& size, long style, const wxString& name)
    : FieldPopupWindow(parent, id, position, style, name)
{
    // The controls must be built first, as LayOut returns without effect while there is no main
    // sizer. Called from this constructor, LayOut is this class's version even if a derived class
    // overrides it.
    BuildControls(properties, size);
    LayOut();
}

void ChoicePopupWindow::BuildControls(const PropertyMap& properties, const wxSize& size)
{
    Entries entries = EntriesFromProperties(properties);
    // Only the table is moved out; the texts and the selection in entries are still read below.
    m_valueTable = std::move(entries.valueTable);
    m_valueTableMode = entries.fromValueTable;

    m_choice = new wxChoice(this, ChoiceId, wxDefaultPosition, size, entries.texts,
                            wxBORDER_NONE | wxWANTS_CHARS | wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB,
                            wxDefaultValidator, wxT("choice"));
    // The box opens over its field, but an entry longer than the field is shown whole.
    const int entriesWidth = m_choice->GetBestSize().x;
    if (entriesWidth > m_choice->GetSize().x)
        m_choice->SetMinSize(wxSize(entriesWidth, m_choice->GetSize().y));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_choice, 0, wxLEFT, 1);
    row->AddSpacer(Gap);
    AddButtons(row, m_choice->GetSize().y, kLargeButtonHeight);
    // Bound on the box itself because it holds the focus and key events go to the focused window.
    m_choice->Bind(wxEVT_KEY_DOWN, &ChoicePopupWindow::OnChoiceKey, this);

    StartRows(row);
    const wxString helpText = TextOf(properties, wxT("helptext"));
    if (!helpText.empty())
        AddHelpText(helpText);

    // Set before the popup is shown, so that it appears with the starting entry already selected.
    m_choice->SetSelection(entries.selection);
    // Only remembered here; the popup is not on the screen yet, and OnShow acts on it.
    m_openDropDownList = properties.GetBool(wxT("show_drop_down_list"), false);
    FinishRows();
}

ChoicePopupWindow* ChoicePopupWindow::Popup(const PropertyMap& properties, wxWindow* parent,
                                            const wxPoint& position, const wxSize& size)
{
    return Popup(nullptr, properties, parent, wxID_ANY, position, size, wxBORDER_NONE,
                 wxT("lmxChoicePopupWindowNameStr"));
}

ChoicePopupWindow* ChoicePopupWindow::Popup(wxEvtHandler* resultHandler, const PropertyMap& properties,
                                            wxWindow* parent, wxWindowID id, const wxPoint& position,
                                            const wxSize& size, long style, const wxString& name)
{
    auto* popup = new ChoicePopupWindow(properties, parent, id, position, size, style, name);
    // The caller gets a pointer to a popup that has already been passed on for showing; nothing
    // here deletes it.
    ShowWithResultHandler(popup, resultHandler);
    return popup;
}

void ChoicePopupWindow::HandleStartingKey(const wxKeyEvent& event)
{
    const wxChar c = event.GetUnicodeKey();
    // Keys that produce no character, such as the arrows, give WXK_NONE and leave the selection
    // alone.
    if (c == WXK_NONE || !m_choice)
        return;
    // Case counts here, unlike for "choice_start_key". Without a match the selection stays as it
    // was.
    const int found = FindPrefix(m_choice->GetStrings(), wxString(c), false);
    if (found != wxNOT_FOUND)
        m_choice->SetSelection(found);
}

wxWindow* ChoicePopupWindow::GetField() const
{
    return m_choice;
}

void ChoicePopupWindow::FocusField()
{
    if (m_choice)
        m_choice->SetFocus();
}

void ChoicePopupWindow::LayOut()
{
    if (!MainSizer())
        return;
    FitOverAnchor();
    Refresh();
}

void ChoicePopupWindow::SendResult(int32_t closingCode)
{
    const int position = m_choice ? m_choice->GetSelection() : 0;
    // Picking the second entry of a table with the values 10, 20 and 30 answers 20; in a plain
    // list the same pick answers 1.
    const int32_t value = m_valueTableMode ? m_valueTable.GetValue(static_cast<size_t>(position)) : position;
    Confirm(lm::Variant(value), closingCode);
}

// Does nothing on platforms other than GTK, or when the function or the native handle is not
// there.
void ChoicePopupWindow::OpenDropDownList()
{
#ifdef __WXGTK__
    using PopupFunction = void (*)(void*);
    auto popup = GtkFunction<PopupFunction>("gtk_combo_box_popup");
    if (popup && m_choice && m_choice->GetHandle())
        popup(m_choice->GetHandle());
#endif
}

bool ChoicePopupWindow::IsListShown() const
{
#ifdef __WXGTK__
    using GetProperties = void (*)(void*, const char*, ...);
    auto get = GtkFunction<GetProperties>("g_object_get");
    int shown = 0; // a gboolean
    // g_object_get takes pairs of property name and address, and the closing null ends that list.
    // If the call is not made, shown stays 0 and the list counts as closed.
    if (get && m_choice && m_choice->GetHandle())
        get(m_choice->GetHandle(), "popup-shown", &shown, nullptr);
    return shown != 0;
#else
    return false;
#endif
}

// Returning without Skip ends the handling here, so the base classes never learn of that
// deactivation. Where IsListShown is false, as it is on platforms other than GTK, the event is
// passed on.
void ChoicePopupWindow::OnActivate(wxActivateEvent& event)
{
    // GTK's list takes the keyboard while it is open, which deactivates the
    // popup; the popup stays, as a native list's opening leaves it on Windows.
    if (!event.GetActive() && IsListShown())
        return;
    event.Skip();
}

void ChoicePopupWindow::OnShow(wxShowEvent& event)
{
    // The event also arrives when the popup is hidden, and then the focus must not be moved.
    if (event.IsShown() && m_choice) {
        m_choice->SetFocus();
        if (m_openDropDownList) {
            // Cleared at once, so that showing the same popup again does not reopen the list.
            m_openDropDownList = false;
            // The list opens only after the popup has appeared on the screen.
            CallAfter(&ChoicePopupWindow::OpenDropDownList);
        }
    }
    event.Skip();
}

void ChoicePopupWindow::OnChoiceKey(wxKeyEvent& event)
{
    HandleFieldKey(event, false);
}

} // namespace lmx
