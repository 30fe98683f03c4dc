#include "tests/src/shell/viewframes_support.h"

#include "src/kit/mainpanel.h"

#include "common.wx/lmxparameterkeys.h"
#include <wx/textctrl.h>

namespace lmtest {

namespace {

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
// Binding and registration must use the same id, or the frame's count stays at zero.
constexpr int kCountingEventId = 77;

} // namespace

void AddValue(TestFamilyDocument& doc, lmx::ParameterId id, double value, int groupIndex)
{
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    vector.Create(id, nullptr);
    vector.SetProperty(id, lmx::kKeyValue, lm::Variant(value), kAssign, nullptr);
    vector.SetProperty(id, lmx::kKeyUnit, lm::Variant(L"Hz"), kAssign, nullptr);
    vector.SetProperty(id, wxT("group_index"), lm::Variant(static_cast<int32_t>(groupIndex)), kAssign, nullptr);
}

void AddActualValues(TestFamilyDocument& doc, int count)
{
    // Counts from 1, so a count of 3 gives 0x60001 to 0x60003 with values and group indexes 1, 2
    // and 3; zero adds nothing.
    for (int i = 1; i <= count; ++i)
        AddValue(doc, 0x60000 + static_cast<lmx::ParameterId>(i), i, i);
}

RegisteredStandIns::RegisteredStandIns() : m_programSideBar(MainFrame::GetSideBarMaker())
{
    using Kind = MainFrame::PageKind;
    for (Kind kind : {Kind::Parameter, Kind::ErrorState, Kind::Control, Kind::LookupTable}) {
        // Saved before the replacement is registered; the other way round, the destructor would
        // put back a lambda pointing to a destroyed object.
        m_programPages[kind] = MainFrame::GetPageMaker(kind);
        MainFrame::RegisterPageMaker(kind, [this, kind](InverterDocument* doc, wxWindow* parent, int argument) {
            record.pages.emplace_back(kind, argument);
            return new MainPanel(doc, parent, wxT("panel"));
        });
    }
    for (auto kind : {MainFrame::DialogKind::Parameter, MainFrame::DialogKind::Schematic}) {
        m_programDialogs[kind] = MainFrame::GetDialogRunner(kind);
        MainFrame::RegisterDialogRunner(kind, [this, kind](wxWindow*, InverterDocument*, const wxString& argument) {
            record.dialogs.emplace_back(kind, argument);
        });
    }
    MainFrame::RegisterSideBarMaker(
        {[this](MainFrame* frame, InverterDocument*) {
             ++record.sideBarsMade;
             return new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, wxT("panel"));
         },
         [this](wxWindow*, lmx::ParameterId id) { record.sideBarIds.push_back(id); }, nullptr, nullptr});
}

RegisteredStandIns::~RegisteredStandIns()
{
    // The reference is not const, so each maker can be moved out; the map is not used again.
    for (auto& [kind, maker] : m_programPages)
        MainFrame::RegisterPageMaker(kind, std::move(maker));
    for (auto& [kind, runner] : m_programDialogs)
        MainFrame::RegisterDialogRunner(kind, std::move(runner));
    MainFrame::RegisterSideBarMaker(std::move(m_programSideBar));
}

int CountingViewFrame::alive = 0;

CountingViewFrame::CountingViewFrame(InverterDocument* doc, wxView* view, wxWindow* parent, lmx::ParameterId watched)
    : InverterDocViewFrame(doc, view, parent, wxID_ANY, wxT("Counting"))
{
    ++alive;
    // Bound before registering, so a notification sent at once would be counted too. Without a
    // document nothing is registered.
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { ++notifications; }, kCountingEventId);
    if (doc)
        doc->RegisterListener(this, kCountingEventId, watched);
}

CountingViewFrame::~CountingViewFrame()
{
    --alive;
}

lmx::DocViewFrame* MakeCountingFrame(InverterDocument* doc, wxView* view, wxWindow* parent, const wxString&)
{
    return new CountingViewFrame(doc, view, parent, 0x20001);
}

} // namespace lmtest
