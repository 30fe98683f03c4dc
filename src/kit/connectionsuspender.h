// Keeps a drive's document off its connection while a dialog talks to the
// drive on its own. Either the document is disconnected for the while and
// reconnected afterwards, or its running communication thread is borrowed and
// handed back; both happen when the suspender goes out of scope, also when the
// dialog failed. Without a connected document the user chooses a port.
//
// Used within one function on the GUI thread; it must not outlive the document.
#pragma once

#include <wx/string.h>

#include <functional>
#include <string>

class InverterComThread;
class InverterDocumentInterface;
class wxWindow;

class ConnectionSuspender {
public:
    // How a borrowed thread that is still held at the end is waited for.
    static constexpr int kStopTries = 100;
    static constexpr int kStopIntervalMs = 50;

    // Stands for the port dialog: parent, title, message, port (in: the start
    // text, out: the choice), device type index, extra port, serial only;
    // returns wxID_OK or another ending.
    using PortDialog = std::function<int(wxWindow*, const wxString&, const wxString&, wxString&, int,
                                         const wxString&, int)>;
    // Replaces the port dialog of every later SelectPort; empty restores the real one.
    static void SetPortDialog(PortDialog dialog);

    // Disconnects the document when it is connected; null is allowed.
    explicit ConnectionSuspender(InverterDocumentInterface* document);
    // Restores the document's connection; a thread still held is stopped.
    ~ConnectionSuspender();
    ConnectionSuspender(const ConnectionSuspender&) = delete;
    ConnectionSuspender& operator=(const ConnectionSuspender&) = delete;

    // Both first restore what an earlier call suspended, then remember the new
    // document. Disconnect stops the document's thread; TakeComThread takes it
    // over, running and connected, for GetComThread. Disconnect answers false
    // when a stop or release that the document sent as it let go of the link
    // did not reach the drive: whatever was to be done to the drive next must
    // not follow, since it may still be running.
    bool Disconnect(InverterDocumentInterface* document);
    void TakeComThread(InverterDocumentInterface* document);
    InverterComThread* GetComThread() const { return m_takenThread; }

    // Hands a borrowed thread back (true) or reopens the document's connection
    // (its result); false when nothing was suspended.
    bool Resume();
    // Reopens the document's connection; false when nothing was suspended.
    bool Reconnect();
    // Stops and deletes a held thread; one that does not stop in time is abandoned.
    void StopComThread();
    void SetStopWait(int tries, int intervalMs);

    // The remembered document's port without asking; otherwise the port dialog
    // runs with the text last chosen over this parent ("FilterSelect") and the
    // choice is kept there after OK. Empty after any other ending.
    std::wstring SelectPort(wxWindow* parent, const wxString& title, const wxString& message, int deviceTypeIndex,
                            int serialOnly);
    // The remembered document's port text; empty when it has no port.
    std::wstring GetPortText() const;

private:
    // Ends a suspension as the destructor does.
    void Release();
    // Remembers the document; true when it is connected to a drive.
    bool Remember(InverterDocumentInterface* document);

    bool m_wasConnected = false;
    InverterDocumentInterface* m_document = nullptr;
    InverterComThread* m_takenThread = nullptr;
    int m_stopTries = kStopTries;
    int m_stopIntervalMs = kStopIntervalMs;
};
