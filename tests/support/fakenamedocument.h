// Shared by the tests of the name dialogs.
#pragma once

#include "src/comm/inverterdocumentinterface.h"

#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace lmtest {

// A drive's document as a name dialog sees it: records what is asked of it
// and answers with the name the drive holds in one property of one parameter.
class FakeNameDocument : public InverterDocumentInterface {
public:
    FakeNameDocument(uint32_t nameId, const wxString& key) : nameParameterId(nameId), nameKey(key) {}

    void RegisterListener(wxEvtHandler* handler, int eventId, uint32_t parameterId) override
    {
        listener = handler;
        listenerEventId = eventId;
        listenerParameterId = parameterId;
    }
    void UnregisterListener(wxEvtHandler* handler) override
    {
        if (handler == listener)
            listener = nullptr;
        ++unregisterCount;
    }
    bool RequestValue(uint32_t parameterId) override
    {
        requested.push_back(parameterId);
        return true;
    }
    wxString GetPropertyText(uint32_t parameterId, const wxString& key, const wxString& defaultText) override
    {
        return parameterId == nameParameterId && key == nameKey ? driveName : defaultText;
    }
    int SetParameterProperty(uint32_t parameterId, const wxString& key, const lm::Variant& value, bool writeToDevice,
                             wxEvtHandler* replyHandler, int replyId) override
    {
        written.push_back({parameterId, key, wxString(value.ToString()), writeToDevice, replyHandler, replyId});
        return writeResult;
    }
    wxString GetParameterErrorText(int error, uint32_t parameterId) override
    {
        return wxString::Format(wxT("error %d of parameter %#x"), error, parameterId);
    }
    bool HasFeature(const std::wstring& name) override { return features.count(name) != 0; }

    // The drive answered a read: the document tells its listener.
    void Notify(uint32_t parameterId)
    {
        wxCommandEvent event(wxEVT_TEXT_ENTER, listenerEventId);
        event.SetInt(static_cast<int>(parameterId));
        ASSERT_NE(listener, nullptr);
        listener->ProcessEvent(event);
    }

    struct Write {
        uint32_t parameterId;
        wxString key;
        wxString value;
        bool writeToDevice;
        wxEvtHandler* replyHandler;
        int replyId;
    };

    uint32_t nameParameterId;
    wxString nameKey;
    wxEvtHandler* listener = nullptr;
    int listenerEventId = 0;
    uint32_t listenerParameterId = 0;
    int unregisterCount = 0;
    std::vector<uint32_t> requested;
    std::vector<Write> written;
    int writeResult = 0;
    wxString driveName;
    std::set<std::wstring> features;
};

} // namespace lmtest
