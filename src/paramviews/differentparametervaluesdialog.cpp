#include "src/paramviews/differentparametervaluesdialog.h"

#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "src/documents/inverterdocument.h"

#include <wx/defs.h>

namespace {

lmx::ResText g_textTitle(wxT("DifferentValues"), wxT("title"), wxT("Different parameter values"));
lmx::ResText g_textMessage(wxT("DifferentValues"), wxT("message"),
                           wxT("These parameters hold different values in the two data sets:"));
lmx::ResText g_textLine(wxT("DifferentValues"), wxT("line"), wxT("$1: $2 / $3"));

} // namespace

int ShowDifferentParameterValuesDialog(InverterDocument* document, const lmx::ParameterIdList& ids,
                                       wxWindow* parent)
{
    wxString message = g_textMessage.GetText();
    for (lmx::ParameterId id : ids) {
        message << wxT("\n")
                << g_textLine.Format(document->GetParameterLabel(id),
                                     document->GetPropertyText(id, wxT("value"), wxString()),
                                     document->GetPropertyText(id, wxT("value_2"), wxString()));
    }
    const int answer = lmx::ShowMessageDialog(parent, message, g_textTitle.GetText(),
                                              lmx::MD_ICON_WARNING | lmx::MD_OK | lmx::MD_CANCEL);
    return answer == wxID_OK ? wxID_OK : wxID_CANCEL;
}
