// A window and a test-family document for the display items' window tests:
// parameters that a test adds and changes as a drive would report them, and
// a state word that the document shows as text and colour.
#pragma once

#include "src/cockpit/controlitemfactory.h"
#include "src/base/appservices.h"
#include "tests/support/eventpump.h"
#include "tests/support/testfamilydocument.h"

#include "common.wx/lmxparameterkeys.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace lmtest {

// Shows the state word as "State <n>", green while it is 2 and red otherwise.
class StateWordDocument : public TestFamilyDocument {
public:
    static const wxColour kRunning;
    static const wxColour kStopped;

    void ShowActualState(wxTextCtrl* field) override
    {
        TestFamilyDocument::ShowActualState(field);
        const int32_t state = GetPropertyLong(0x70058, lmx::kKeyValue, 0);
        field->SetValue(wxString::Format(wxT("State %d"), state));
        field->SetBackgroundColour(state == 2 ? kRunning : kStopped);
    }
};

inline const wxColour StateWordDocument::kRunning(0, 160, 0);
inline const wxColour StateWordDocument::kStopped(200, 0, 0);

class DisplayItemTest : public testing::Test {
protected:
    static constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

    DisplayItemTest() : doc(std::make_unique<StateWordDocument>())
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxT("display items"), wxPoint(40, 40), wxSize(640, 360));
        panel = new wxPanel(frame, wxID_ANY);
        panel->SetBackgroundColour(wxColour(230, 236, 242));
        frame->Show();
        Settle();
    }
    ~DisplayItemTest() override
    {
        frame->Destroy();
        Settle();
        SetAccessLevel(2);
    }

    static lmx::PropertyMap With(std::initializer_list<std::pair<const wchar_t*, lm::Variant>> entries)
    {
        lmx::PropertyMap attributes;
        for (const auto& entry : entries)
            attributes.Set(entry.first, entry.second, kAssign);
        return attributes;
    }
    static lm::Variant Long(int32_t value) { return lm::Variant(value); }
    static lm::Variant Id(uint32_t id) { return lm::Variant(id); }

    // A readable parameter with a value, unit and precision, unmodified.
    void Add(lmx::ParameterId id, double value, const wchar_t* unit = L"A", int32_t precision = 1)
    {
        InverterParameterObjectVector& vector = *doc->GetParameterVector();
        vector.Create(id, nullptr);
        vector.SetProperty(id, lmx::kKeyValue, lm::Variant(value), kAssign, nullptr);
        vector.SetProperty(id, lmx::kKeyUnit, lm::Variant(unit), kAssign, nullptr);
        vector.SetProperty(id, wxT("prec"), lm::Variant(precision), kAssign, nullptr);
        vector.SetProperty(id, wxT("pwl_rd"), lm::Variant(static_cast<int32_t>(0)), kAssign, nullptr);
        vector.MarkUnmodified(id);
    }
    // A property as the drive reports it: stored unmodified, then notified.
    void Report(lmx::ParameterId id, const wxString& key, const lm::Variant& value)
    {
        InverterParameterObjectVector& vector = *doc->GetParameterVector();
        vector.SetProperty(id, key, value, kAssign, nullptr);
        vector.MarkPropertyUnmodified(id, key);
        Notify(id);
    }
    void Notify(lmx::ParameterId id)
    {
        doc->NotifyParameterChanged(id);
        Settle();
    }

    ControlItem* Make(const wxString& key, const lmx::PropertyMap& attributes, InverterDocument* document)
    {
        return CreateControlItem(key, attributes, document, panel, wxID_ANY, wxPoint(10, 10), wxSize(200, 150), 0,
                                 wxT("ControlItem"));
    }
    ControlItem* Make(const wxString& key, const lmx::PropertyMap& attributes)
    {
        return Make(key, attributes, doc.get());
    }

    std::unique_ptr<StateWordDocument> doc;
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
};

} // namespace lmtest
