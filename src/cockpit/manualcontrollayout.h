// The manual-control layout shared by the control frame and the main frame's
// control page: five groups of the document's manual-control values in a grid
// of two columns, row by row (groups 1 and 2, 3 and 4, then 5 alone).
#pragma once

#include "common.wx/lmxparameterobject.h"

#include <functional>
#include <vector>

class ControlItem;
class InverterDocument;
class wxFlexGridSizer;
class wxSizer;
class wxWindow;

namespace manualcontrol {

// One entry of a group: a parameter's item, or a vertical space of that height.
struct LayoutEntry {
    lmx::ParameterId id = 0;
    int space = 0;
};
using LayoutGroup = std::vector<LayoutEntry>;

// The five groups for the document. Group 1 holds the control mode of the
// document's family only when the document has the PC set-point;
// textHeight is the height of a single-line text control (the space in
// group 3). reportNoFamily runs when the document has the set-point but
// belongs to no family the layout knows.
std::vector<LayoutGroup> LayoutGroups(const InverterDocument& doc, int textHeight,
                                      const std::function<void()>& reportNoFamily);

// The height of a default single-line text control on the parent.
int SingleLineTextHeight(wxWindow* parent);

// The grid of the five groups, each a vertical box with a border of 10; addItem
// puts the item of a parameter into its group (nothing when none fits).
using AddItem = std::function<void(wxSizer* group, lmx::ParameterId id)>;
wxFlexGridSizer* BuildLayout(wxWindow* parent, const InverterDocument& doc, const AddItem& addItem,
                             const std::function<void()>& reportNoFamily);

// The items can be worked only while the document reaches its drive: without
// a link a tick or a click could only fail, or wait for a later connect to
// act. Without one they are shown greyed.
void ShowLinkState(const std::vector<ControlItem*>& items, InverterDocument* doc);

} // namespace manualcontrol
