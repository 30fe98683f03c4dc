// A first-family drive document of an operation's own, outside the document
// manager: it connects on a port, is used for the operation and is deleted
// with this object.
#pragma once

#include <wx/string.h>

#include <chrono>
#include <memory>

class DravonDeviceDocument;
class wxCommandEvent;
class wxWindow;

class TemporaryDrive {
public:
    // How long the connect may take before the operation gives up waiting.
    static constexpr std::chrono::milliseconds kConnectLimit {15000};

    TemporaryDrive();
    ~TemporaryDrive();
    TemporaryDrive(const TemporaryDrive&) = delete;
    TemporaryDrive& operator=(const TemporaryDrive&) = delete;

    enum class ConnectResult { Connected, NoReply, Refused, NotOpened };

    // Opens the port and handles events until the drive's connect reply is
    // there or the limit has passed. A connect that fails is reported
    // (console, and the error box unless quiet) over the parent.
    ConnectResult Connect(wxWindow* parent, const wxString& portText, std::chrono::milliseconds limit = kConnectLimit);
    // After Connect gave up waiting: a connect reply that came since and told
    // of a failure is reported as Connect reports one; true when it was.
    bool ReportLateConnectFailure(wxWindow* parent);
    // A connected drive that reported its firmware version.
    bool HasFirmwareVersion() const;
    // Sends the acknowledgement of the drive's error and waits for its reply;
    // true only when the drive confirmed it within the limit.
    bool AcknowledgeError(std::chrono::milliseconds limit = kConnectLimit);

    DravonDeviceDocument* GetDocument() const { return m_document.get(); }

private:
    void OnConnectInfo(wxCommandEvent& event);
    void OnErrorAck(wxCommandEvent& event);
    void ReportConnectFailure(wxWindow* parent) const;

    std::unique_ptr<DravonDeviceDocument> m_document;
    wxString m_portText;
    bool m_replied = false;
    int m_connectResult = -1;
    bool m_acknowledged = false;
    int m_acknowledgeResult = -1;
};
