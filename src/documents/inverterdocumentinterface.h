// What windows that edit single parameters of a drive ask of its document:
// watching a parameter, reading it from the drive, writing it, feature flags
// read at connect and error texts. The inverter document implements it.
#pragma once

#include "core/lmvariant.h"

#include <wx/string.h>

#include <cstdint>
#include <string>

class wxEvtHandler;

class InverterDocumentInterface {
public:
    virtual ~InverterDocumentInterface() = default;

    // The handler then gets a posted command-enter event with eventId, carrying
    // the parameter id as its int, whenever the parameter changes.
    virtual void RegisterListener(wxEvtHandler* handler, int eventId, uint32_t parameterId) = 0;
    // Removes every registration and pending write reply of the handler.
    virtual void UnregisterListener(wxEvtHandler* handler) = 0;
    // Queues a read of the parameter from the drive; the value arrives as a change.
    virtual void RequestValue(uint32_t parameterId) = 0;
    virtual wxString GetPropertyText(uint32_t parameterId, const wxString& key, const wxString& defaultText) = 0;
    // Sets the property and, when asked, queues the write to the drive; its reply
    // is posted to replyHandler as a command-enter event with replyId carrying
    // the result (0 success). Returns 0 or the error that refused the value at once.
    virtual int SetParameterProperty(uint32_t parameterId, const wxString& key, const lm::Variant& value,
                                     bool writeToDevice, wxEvtHandler* replyHandler, int replyId) = 0;
    virtual wxString GetParameterErrorText(int error, uint32_t parameterId) = 0;
    // A device feature flag read at connect; false when unset.
    virtual bool HasFeature(const std::wstring& name) = 0;
};
