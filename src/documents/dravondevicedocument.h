// The document the device template creates for a first-family drive: opened
// with a device-port text it connects the drive; opened with a device file it
// shows the file; opened with the simulator's file (a name beginning with
// "@SIMULATOR@") it becomes the built-in simulated drive.
#pragma once

#include "src/documents/dravondocument.h"

class DravonDeviceDocument;

// A one-shot hook run by the next simulated device document that opens.
class DravonDocumentProcessor {
public:
    virtual ~DravonDocumentProcessor() = default;
    virtual void Process(DravonDeviceDocument* document) = 0;
};

class DravonDeviceDocument : public DravonDocument {
public:
    DravonDeviceDocument() = default;
    ~DravonDeviceDocument() override;

    bool OnSaveDocument(const wxString& path) override;
    bool OnOpenDocument(const wxString& path) override;
    // Before a connected drive's document closes: write changed values to the drive?
    bool OnSaveModified() override;
    bool IsDeviceDocument() const override { return true; }

    // The hook belongs to whoever installs it; the slot empties when it runs.
    static void SetDocumentProcessor(DravonDocumentProcessor* processor);
    // A file name (without folder) that begins with "@SIMULATOR@", in any letter case.
    static bool IsSimulatorFileName(const wxString& path);

private:
    void BecomeSimulator();

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(DravonDeviceDocument);
};
