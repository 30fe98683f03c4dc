// What the parameter grid's window tests share: a test document that can be
// of either family, parameters made from a few properties, and a frame with
// one grid that leaves no settings behind for the next test.
#pragma once

#include "src/paramviews/parametergrid.h"

#include "common.wx/lmxgridcelleditors.h"
#include "common.wx/lmxvalueeditpopup.h"
#include "src/base/appservices.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfamilydocument.h"

#include <wx/config.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <string>

namespace gridtest {

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

// A test document that can also be of the second family.
class GridDocument : public lmtest::TestFamilyDocument {
public:
    bool IsSolmara() const override { return solmara; }
    bool solmara = false;
};

struct Property {
    const wchar_t* key;
    lm::Variant value;
};

inline lm::Variant Text(const wchar_t* text)
{
    return lm::Variant(text);
}

inline void Set(GridDocument& doc, lmx::ParameterId id, std::initializer_list<Property> properties)
{
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    if (!vector.Exists(id))
        vector.Create(id, nullptr);
    for (const Property& p : properties)
        vector.SetProperty(id, p.key, p.value, kAssign, nullptr);
}

// A readable, writable parameter of filter group 1 with equal values in both data sets.
inline void AddParameter(GridDocument& doc, lmx::ParameterId id, const wchar_t* label, double value,
                         std::initializer_list<Property> more = {})
{
    Set(doc, id,
        {{L"filter_group", lm::Variant(int32_t(1))}, {L"group_index", lm::Variant(int32_t(id & 0xFF))},
         {L"index", lm::Variant(int32_t(id & 0xFF))}, {L"label", Text(label)}, {L"pwl_rd", lm::Variant(int32_t(1))},
         {L"pwl_wr", lm::Variant(int32_t(1))}, {L"value", lm::Variant(value)}, {L"value_2", lm::Variant(value)}});
    Set(doc, id, more);
}

inline void SetTwoDataSets(GridDocument& doc, bool two)
{
    Set(doc, InverterDocument::kIdDataSetSelector, {{L"value", lm::Variant(int32_t(two ? 1 : 0))}});
}

// Test programs sharing one X server take the focus from each other; a popup
// here must not cancel itself for that.
inline void KeepOpenWhenOthersTakeTheFocus(wxWindow* popup)
{
    popup->Bind(wxEVT_ACTIVATE, [](wxActivateEvent& event) {
        if (event.GetActive())
            event.Skip();
    });
}

// Types the text into the cell as the user would (its first character opens
// the editor) and presses Enter, leaving what that posted undelivered; false
// when no text popup opened.
inline bool TypeAndPressEnter(ParameterGrid* grid, int row, int col, const wxString& text)
{
    grid->SetGridCursor(row, col);
    wxKeyEvent first(wxEVT_CHAR);
    first.m_keyCode = static_cast<int>(text[0].GetValue());
    first.m_uniChar = text[0];
    first.SetEventObject(grid->GetGridWindow());
    grid->GetGridWindow()->ProcessWindowEvent(first);
    auto* editor = dynamic_cast<lmx::GridCellPopupEditor*>(grid->GetCellEditor(row, col));
    if (!editor)
        return false;
    auto* popup = wxDynamicCast(editor->GetOpenPopup(), lmx::TextEditWithUnitPopupWindow);
    editor->DecRef();
    if (!popup)
        return false;
    KeepOpenWhenOthersTakeTheFocus(popup);
    popup->GetTextCtrl()->ChangeValue(text);
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    enter.SetEventObject(popup->GetTextCtrl());
    popup->GetTextCtrl()->ProcessWindowEvent(enter);
    return true;
}

// TypeAndPressEnter, and what it posted delivered.
inline bool TypeAndEnter(ParameterGrid* grid, int row, int col, const wxString& text)
{
    const bool typed = TypeAndPressEnter(grid, row, col, text);
    if (typed)
        lmtest::Settle();
    return typed;
}

// One grid in a shown frame, over a test document.
class GridFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // Widths and sort criteria of earlier tests must not reach this one.
        wxConfigBase::Get()->DeleteGroup(wxT("/LastRun"));
        SetAccessLevel(2);
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("grid host"), wxDefaultPosition, wxSize(900, 400));
        m_grid = new ParameterGrid(m_frame, wxID_ANY);
        m_frame->Show();
    }
    void TearDown() override
    {
        // The frame goes at the next idle time, after the document.
        m_grid->SetDocument(nullptr);
        m_frame->Destroy();
        lmtest::DeliverPostedEvents();
        SetAccessLevel(2);
    }

    std::string Cell(lmx::ParameterId id, const wxString& key) const
    {
        return m_grid->GetCellValue(m_grid->FindRow(id), m_grid->FindColumn(key)).ToStdString();
    }
    wxColour Background(lmx::ParameterId id, const wxString& key) const
    {
        return m_grid->GetCellBackgroundColour(m_grid->FindRow(id), m_grid->FindColumn(key));
    }

    lmtest::MessageRecorder m_messages;
    GridDocument m_doc;
    wxFrame* m_frame = nullptr;
    ParameterGrid* m_grid = nullptr;
};

} // namespace gridtest
