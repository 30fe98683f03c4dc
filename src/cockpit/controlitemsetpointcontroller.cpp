/*
 * Builds the item that adds a row of start and stop buttons to the set-point editing it inherits.
 * A click writes the run flag through the document and then shows the whole item again from the
 * document, so a button's pressed look follows the stored state and not the click. The constructor
 * makes the inherited windows first, then the buttons, and finishes with the step that shows the
 * parameter for the first time.
 */
#include "src/cockpit/controlitemsetpointcontroller.h"

#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlstateshown.h"
#include "src/documents/documentkeys.h"
#include "src/documents/inverterdocument.h"

#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxrestext.h"

#include <wx/sizer.h>
#include <wx/tglbtn.h>

namespace {

constexpr int kBorder = 5;

lmx::ResTextButton g_textStart(wxT("CtrlItemSetpointController"), wxT("start"));
lmx::ResTextButton g_textStop(wxT("CtrlItemSetpointController"), wxT("stop"));

// At most one error box of the set-point controller kind at a time.
bool g_errorBoxOpen = false;

const ControlItemFactoryOf<ControlItemSetpointController> g_controllerFactory(wxT("ItemSetpointController"));

} // namespace

wxIMPLEMENT_CLASS(ControlItemSetpointController, ControlItemWithSetpoint);

ControlItemSetpointController::ControlItemSetpointController(const lmx::PropertyMap& attributes,
                                                             InverterDocument* doc, wxWindow* parent,
                                                             wxWindowID id, const wxPoint& pos, const wxSize& size,
                                                             long style, const wxString& name)
    : ControlItemWithSetpoint(attributes, doc, parent, id, pos, size, style, name, g_errorBoxOpen)
{
    // False means that nothing was created, so there are no rows to lay out and the item gets no
    // buttons either.
    if (!CreateSetpointWindows())
        return;
    m_buttons.Create(this, kStartId, kStopId, g_textStart.GetText(), g_textStop.GetText());
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_buttons.AddTo(buttons, GetValueTextWidth(), GetLabelTextWidth());
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(CreateValueRow(wxLEFT | wxTOP | wxBOTTOM), 0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);
    column->Add(CreateSliderRow(wxEXPAND | wxTOP | wxBOTTOM), 0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);
    // Proportion 1 gives the button row the height that is left over, while the two rows above
    // keep their own.
    column->Add(buttons, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    Bind(wxEVT_TOGGLEBUTTON, &ControlItemSetpointController::OnStart, this, kStartId);
    Bind(wxEVT_TOGGLEBUTTON, &ControlItemSetpointController::OnStop, this, kStopId);
    // Comes last because it shows the parameter, and ShowFurtherState then needs the buttons.
    FinishCreation(column);
}

void ControlItemSetpointController::GetControlValue(lm::Variant& value) const
{
    value = lm::Variant(m_buttons.GetPressedMask());
}

void ControlItemSetpointController::ShowRunState(bool on)
{
    m_buttons.ShowRunState(on);
}

void ControlItemSetpointController::ShowFurtherState(InverterDocument& doc, const wxString& infoText)
{
    // The confirmed state is shown only when the helper has not already dealt with an unknown one.
    if (!manualcontrol::ShowRunUnknown(doc, GetParameterId(), m_buttons))
        ShowConfirmedRunState(m_buttons, lmx::kKeySpcIsStarted);
    m_buttons.SetToolTip(infoText);
}

void ControlItemSetpointController::OnStart(wxCommandEvent&)
{
    if (RefuseStartWithoutControl(m_buttons))
        return;
    WriteStarted(true);
    // With the focus on stop, a following press of the space bar operates stop and not start.
    m_buttons.GetStop()->SetFocus();
}

void ControlItemSetpointController::OnStop(wxCommandEvent&)
{
    // Stop is not checked for control as start is; WriteStarted alone decides whether the drive
    // hears of it.
    WriteStarted(false);
}

// The drive hears of it only while the document holds the PC's control of
// the value, whatever the box shows meanwhile; the buttons show what the
// drive confirmed.
void ControlItemSetpointController::WriteStarted(bool on)
{
    InverterDocument* doc = GetDocument();
    if (!doc)
        return;
    const bool toDevice = doc->GetPropertyBool(GetParameterId(), documentkeys::kManualOverride, false);
    const int result = manualcontrol::WriteRunFlag(*this, lmx::kKeySpcIsStarted, on, toDevice);
    // Comes before the error report, so a button that the click toggled no longer shows the click
    // while the error is reported.
    UpdateFromDocument();
    if (result != 0)
        ShowParameterError(result);
}
