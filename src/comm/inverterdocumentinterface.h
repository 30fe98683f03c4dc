// What windows that edit single parameters of a drive ask of its document:
// watching a parameter, reading it from the drive, writing it, feature flags
// read at connect and error texts; and what dialogs that talk to the drive on
// their own ask of it: its port, and its connection given up for a while or
// its communication thread lent out. The inverter document implements it.
#pragma once

#include "core/lmvariant.h"
#include "src/comm/deviceport.h"

#include <wx/string.h>

#include <cstdint>
#include <string>

class InverterComThread;
class wxEvtHandler;

class InverterDocumentInterface {
public:
    virtual ~InverterDocumentInterface() = default;

    // The handler then gets a posted command-enter event with eventId, carrying
    // the parameter id as its int, whenever the parameter changes.
    virtual void RegisterListener(wxEvtHandler* handler, int eventId, uint32_t parameterId) = 0;
    // Removes every registration and pending write reply of the handler.
    virtual void UnregisterListener(wxEvtHandler* handler) = 0;
    // Queues a read of the parameter from the drive; the value arrives as a
    // change. False when the read was not queued.
    virtual bool RequestValue(uint32_t parameterId) = 0;
    virtual wxString GetPropertyText(uint32_t parameterId, const wxString& key, const wxString& defaultText) = 0;
    // Sets the property and, when asked, queues the write to the drive; its reply
    // is posted to replyHandler as a command-enter event with replyId carrying
    // the result (0 success). Returns 0 or the error that refused the value at once.
    virtual int SetParameterProperty(uint32_t parameterId, const wxString& key, const lm::Variant& value,
                                     bool writeToDevice, wxEvtHandler* replyHandler, int replyId) = 0;
    virtual wxString GetParameterErrorText(int error, uint32_t parameterId) = 0;
    // A device feature flag read at connect; false when unset.
    virtual bool HasFeature(const std::wstring& name) = 0;

    // The connection operations answer as a document bound to a file does: no
    // port, never online, nothing to open or lend. A drive's document overrides them.

    // Bound to a device port (serial, TCP, drive-support library or simulator).
    virtual bool HasDevicePort() const { return false; }
    virtual DevicePort GetDevicePort() const { return DevicePort(); }
    // Has a communication thread.
    virtual bool IsOnline() const { return false; }
    // Creates and starts the communication thread and queues the connect
    // command; false when the thread cannot be created or started.
    virtual bool OpenDevice() { return false; }
    // Stops a running oscilloscope and stops and deletes the communication
    // thread; false when a stop or release it sent did not reach the drive.
    virtual bool Disconnect() { return true; }
    // Clears the thread's queues and reply handler and hands the running thread
    // over; the document no longer owns it.
    virtual InverterComThread* DetachComThread() { return nullptr; }
    // Clears the thread's queues, owns it again, becomes its reply handler and
    // updates the views.
    virtual void AttachComThread(InverterComThread* /*thread*/) {}
};
