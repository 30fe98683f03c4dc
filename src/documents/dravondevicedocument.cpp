/*
 * Opens a path as a live port, a stored device file or the simulated drive. A port text goes to
 * OpenOnline and the answer arrives later by event; other paths are read as files first. A
 * simulator file then goes through BecomeSimulator, which starts a connection on top of the values
 * just read.
 */
#include "src/documents/dravondevicedocument.h"

#include "src/comm/dravonsimulator.h"
#include "src/documents/dravonfileformat.h"

#include <wx/filename.h>

wxIMPLEMENT_DYNAMIC_CLASS(DravonDeviceDocument, DravonDocument);

namespace {

const wxString kSimulatorName = wxT("@SIMULATOR@");

DravonDocumentProcessor*& ProcessorSlot()
{
    static DravonDocumentProcessor* processor = nullptr;
    return processor;
}

} // namespace

DravonDeviceDocument::~DravonDeviceDocument()
{
    if (IsSimulator())
        DravonSimulator::GetInstance().Detach();
}

void DravonDeviceDocument::SetDocumentProcessor(DravonDocumentProcessor* processor)
{
    ProcessorSlot() = processor;
}

bool DravonDeviceDocument::IsSimulatorFileName(const wxString& path)
{
    return wxFileName(path).GetFullName().Upper().StartsWith(kSimulatorName);
}

bool DravonDeviceDocument::OnOpenDocument(const wxString& path)
{
    const DevicePort port(path);
    if (port.IsAuto() || port.IsZsp()) {
        if (!OpenOnline(path.ToStdWstring()))
            return false;
        UpdateAllViews();
        return true;
    }
    SetFilename(path, true);
    SetConnectionState(StateOpening);
    Modify(false);
    if (!ReadDeviceFile(path, DravonDeviceFileFormat()))
        return false;
    if (IsSimulatorFileName(path)) {
        BecomeSimulator();
    } else {
        LoadCustomParameters(nullptr, wxFileName(wxT("resources/customParameter.xml")));
        LoadCustomParameters(nullptr, wxFileName(wxT("resources/customParameter.file.xml")));
        CompileFormulas();
    }
    UpdateAllViews();
    return true;
}

void DravonDeviceDocument::BecomeSimulator()
{
    // The port comes first because OpenDevice sends its text with the connect command.
    SetDevicePort(DevicePort(DevicePort::Simulator, wxString(), wxString(), wxString(), wxString(), wxString(),
                             wxString()));
    DravonSimulator::GetInstance().Attach();
    OpenDevice();
    CreateControlValues();
    for (lmx::ParameterId id : {0x20147u, 0x20149u, 0x20146u, 0x20144u})
        UpdateParameterProperties(id);
    LoadCustomParameters(nullptr, wxFileName(wxT("resources/customParameter.xml")));
    LoadCustomParameters(nullptr, wxFileName(wxT("resources/customParameter.simulator.xml")));
    CompileFormulas();
    UpdateSchematicFile();
    if (DravonDocumentProcessor* processor = ProcessorSlot()) {
        // Emptied before the hook runs, so a document opened inside Process does not run it again
        // and a hook installed there is kept.
        ProcessorSlot() = nullptr;
        processor->Process(this);
    }
    UpdateFeatures();
    // Comes last so that the simulator starts from values the custom parameters and the hook have
    // already changed.
    DravonSimulator::GetInstance().InitFromParameters(*GetParameterVector());
}

bool DravonDeviceDocument::OnSaveDocument(const wxString& path)
{
    return SaveDeviceDocument(path, DravonDeviceFileFormat());
}

bool DravonDeviceDocument::OnSaveModified()
{
    return SaveModifiedConnectedDrive();
}
