/*
 * Decides which manual-control parameters a document gets and lays them out as a grid of sizers.
 * LayoutGroups only works out lists of entries, BuildLayout turns them into boxes and leaves the
 * making of each item to the caller's addItem. ShowLinkState is separate from both and can be
 * called whenever the link may have changed.
 */
#include "src/cockpit/manualcontrollayout.h"

#include "src/cockpit/controlitem.h"
#include "src/documents/inverterdocument.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace manualcontrol {

namespace {

constexpr lmx::ParameterId kManualControl = 852059;
constexpr lmx::ParameterId kManualReset = 852060;
constexpr lmx::ParameterId kSetpoint = 852061;
constexpr lmx::ParameterId kRemoteOnOff = 852062;
constexpr int kSetpointSpace = 20;
constexpr int kGroupBorder = 10;

// The control-mode parameter of the document's family; 0 for none.
lmx::ParameterId ControlModeId(const InverterDocument& doc)
{
    if (doc.IsDravon())
        return 0x20005;
    if (doc.IsSolmaraStandard())
        return 0x2000C;
    if (doc.IsSolmaraE())
        return 0x20070;
    // 0 doubles as the mark of a spacer in LayoutEntry, so the caller must test for it and not add
    // it as a parameter.
    return 0;
}

} // namespace

std::vector<LayoutGroup> LayoutGroups(const InverterDocument& doc, int textHeight,
                                      const std::function<void()>& reportNoFamily)
{
    // For a document where IsDravon holds and both optional parameters exist, group 1 becomes
    // 852059, 0x20005, 852061, a gap of 20, 0x20007, 852062.
    LayoutGroup first{{kManualControl, 0}};
    if (doc.ParameterExists(kSetpoint)) {
        // An unknown family loses only the control mode; the set-point and its gap are still
        // added. The callback may be empty.
        if (const lmx::ParameterId mode = ControlModeId(doc))
            first.push_back({mode, 0});
        else if (reportNoFamily)
            reportNoFamily();
        first.push_back({kSetpoint, 0});
        first.push_back({0, kSetpointSpace});
    }
    if (doc.ParameterExists(kRemoteOnOff)) {
        if (doc.IsDravon())
            first.push_back({0x20007, 0});
        first.push_back({kRemoteOnOff, 0});
    }
    return {
        first,
        {{0xD000B, 0}, {0xD000C, 0}, {0xD000D, 0}, {0xD000E, 0}},
        {{0xD0001, 0}, {0xD0002, 0}, {0, textHeight + 10}, {0xD0015, 0}},
        {{0xD001F, 0}, {0xD0020, 0}, {0xD0029, 0}, {0xD002A, 0}},
        {{kManualReset, 0}},
    };
}

int SingleLineTextHeight(wxWindow* parent)
{
    // A throwaway control is measured because its default height depends on the platform and font.
    // The height must be read before Destroy.
    auto* probe = new wxTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, wxT("text"));
    const int height = probe->GetSize().y;
    probe->Destroy();
    return height;
}

wxFlexGridSizer* BuildLayout(wxWindow* parent, const InverterDocument& doc, const AddItem& addItem,
                             const std::function<void()>& reportNoFamily)
{
    // The grid takes over each group added to it, and the caller must give the returned grid to a
    // window or another sizer.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    for (const LayoutGroup& entries : LayoutGroups(doc, SingleLineTextHeight(parent), reportNoFamily)) {
        auto* group = new wxBoxSizer(wxVERTICAL);
        for (const LayoutEntry& entry : entries) {
            if (entry.id == 0)
                group->AddSpacer(entry.space);
            else
                addItem(group, entry.id);
        }
        grid->Add(group, 0, wxALL | wxEXPAND, kGroupBorder);
    }
    return grid;
}

void ShowLinkState(const std::vector<ControlItem*>& items, InverterDocument* doc)
{
    const bool linked = doc != nullptr && doc->IsConnected();
    for (ControlItem* item : items) {
        // IsThisEnabled reads the item's own flag, whereas IsEnabled would also be false under a
        // disabled parent. Items already in the right state are left alone.
        if (item->IsThisEnabled() != linked)
            item->Enable(linked);
    }
}

} // namespace manualcontrol
