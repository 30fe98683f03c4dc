// A second-family drive reached through the drive-support library.
//
// Several drives on one RS-485 bus are several connections on one serial port,
// told apart by their bus addresses. They share one library wrapper: a wrapper
// is found by its port name while any connection holds it, and the last
// connection that lets go destroys it (communication ends, the library copy goes
// back to the pool). A process-wide registry lists the connections that stand,
// so the port dialog and the documents can ask which ports and addresses are in
// use. Every drive service first makes sure the connection stands.
#pragma once

#include "src/comm/commresults.h"
#include "src/comm/connection.h"
#include "src/family2/axlebridge.h"
#include "src/family2/solmararecords.h"

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Solmara {

class Connection : public ::Connection {
public:
    // No usable copy of the drive-support library for the port.
    static constexpr int kResultNoLibrary = CommResult::kNoDriveSupportLibrary;
    // This many calls in a row that the drive did not answer mean the link is
    // gone: the connection closes and the next call connects anew. A single
    // lost reply on a shared bus is no reason to drop the link.
    static constexpr int kNoAnswersForLostLink = 3;

    enum DriveType : int { OtherDrive = 0, EDrive = 1, StandardDrive = 2 };

    // Takes its library copies from the program's pool.
    Connection();
    // Takes its library copies from the given pool (tests, other library files).
    explicit Connection(lmx::LibraryPool& pool);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int Open() override;
    // Opens, reads the drive's id and serial number, and registers the connection.
    int Connect() override;
    int Close() override;
    // The library's progress of a long operation; 0 without a wrapper. Never connects.
    int GetProgress() override;

    int ReadDriveId();
    int ReadSerialNumber();
    int ReadDriveInfo(RecordData& record);
    int ReadDriveStatus(RecordData& record);
    int ReadDriveVariables(RecordData& record);
    int ReadSingleParameter(int32_t a, int32_t b, int32_t c, RecordData& record);
    // Appends the drive's parameter numbers to values.
    int ReadParameterList(std::vector<int32_t>& values);
    int WriteSingleParameter(int32_t a, int32_t b, uint16_t value);
    int SetSpeedReference(int32_t value);
    int RestoreDefaults(int32_t set);
    int RunStop(bool run);
    int ResetDrive();

    // The link this connection stands on: a new number for every connect that
    // succeeds, 0 while it is closed. The GUI thread asks as it queues.
    uint64_t PresentLink() const { return m_presentLink; }

    // The identity a connect read; the GUI thread asks while a reconnect on
    // the communication thread may rewrite it.
    int32_t GetDriveId() const;
    int GetDriveType() const;
    wxString GetSerialNumber() const;

    // The drive type that a drive id stands for.
    static DriveType DriveTypeOf(int32_t driveId);

    // Whether a further second-family port can be opened.
    static bool IsLibraryLoaded();
    // The port names of all standing second-family connections, each once.
    static std::vector<wxString> GetPortsInUse();
    // The bus addresses of the standing connections on that port, in order.
    static std::vector<unsigned> GetAddressesInUse(const wxString& port);

private:
    // Takes a share of the port's wrapper, or makes one; under the registry mutex.
    void AcquireWrapper();
    // Lets go of the wrapper; the last share destroys it. Under the registry mutex.
    void ReleaseWrapper();
    // Prepares the port and enables communication once per wrapper.
    int OpenCommunication();
    int Identify();
    void Register();
    // EnsureConnected, then the call with the bus address; its result.
    template <typename Call>
    int Service(Call call);
    // Counts the calls in a row that the drive did not answer; a run of them
    // closes the link, and the thread reports the loss.
    void FollowAnswer(int result);

    // The wrapper as the GUI thread may read it (for the progress).
    std::shared_ptr<Axlebridge> SharedWrapper() const;
    void SetWrapper(std::shared_ptr<Axlebridge> wrapper);

    lmx::LibraryPool& m_pool;
    // Held while the wrapper and the identity change on the communication
    // thread and while the GUI thread reads them.
    mutable std::mutex m_sharedLock;
    std::shared_ptr<Axlebridge> m_wrapper;
    // The port the wrapper serves.
    wxString m_wrapperPort;
    int m_noAnswerRun = 0;
    uint64_t m_linksMade = 0;
    std::atomic<uint64_t> m_presentLink{0};
    int32_t m_driveId = -1;
    int m_driveType = OtherDrive;
    wxString m_serialNumber;
};

} // namespace Solmara
