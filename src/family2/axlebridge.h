// The second family's drive-support library "libAxlebridge.so", loaded at run time.
//
// One wrapper serves one serial port and loads its own copy of the library from a
// process-wide pool (the file beside the program, then its numbered copies), since
// a loaded copy holds the state of one port. The 22 functions are bound by name;
// every call, callbacks included, runs under the wrapper's recursive lock (apart
// from GetProgress, which reports on the call under way), and the library's
// result codes are translated into the program's.
#pragma once

#include "common.wx/lmxlibrarypool.h"
#include "src/comm/commresults.h"
#include "src/family2/axlebridgeapi.h"
#include "src/family2/solmararecords.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace Solmara {

class Axlebridge {
public:
    static const wxString kLibraryFileName;
    // How many numbered copies the program makes beside the file: with the file
    // itself, eight serial ports can be open at once (as for the first family).
    static constexpr int kLibraryCopies = 7;
    // The program's result for a function that the loaded copy does not export.
    static constexpr int kResultMissingFunction = CommResult::kNoLibraryFunction;
    // The library's code for an absent drive, which a single-parameter write
    // reports as a rejected write instead.
    static constexpr int kLibraryNoDrive = 5;
    static constexpr int kResultWriteRejected = 4252;

    // Takes a copy from the program's pool.
    Axlebridge();
    // Takes a copy from the given pool (tests, other library files).
    explicit Axlebridge(lmx::LibraryPool& pool);
    // Ends communication when it was enabled and gives the copy back to the pool.
    virtual ~Axlebridge();
    Axlebridge(const Axlebridge&) = delete;
    Axlebridge& operator=(const Axlebridge&) = delete;

    virtual int InitializeAxleassist(const wxString& port, bool bluetooth);
    virtual int EnableCommunication();
    virtual int UpdateComms(const wxString& port, int32_t bluetooth);
    virtual void DisableCommunication();
    // The library's version in its low 16 bits, as the library gives it (112 when missing).
    virtual uint16_t ReadDLLVersionNumber();
    virtual int ReadDriveID(int32_t address, int32_t& driveId);
    // The last text the library gives becomes serialNumber; none leaves it as it was.
    virtual int ReadDriveSerialNumber(int32_t address, int32_t driveType, wxString& serialNumber);
    virtual int ReadDriveInfo(int32_t address, int32_t driveType, RecordData& record);
    virtual int ReadDriveStatus(int32_t address, int32_t driveType, RecordData& record);
    virtual int UpgradeDriveFirmware(int32_t address, int32_t driveType, const wxString& firmwareFile,
                                     const wxString& description, int32_t options);
    // The library's value unchanged.
    virtual int GetProgress();
    // Every pair the library reports is appended, first to first and second to second.
    virtual int ReadParameterListFromDrive(int32_t address, int32_t driveType, std::vector<int32_t>& first,
                                           std::vector<int32_t>& second);
    virtual int WriteParameterListToDrive(int32_t address, const std::vector<int32_t>& numbers,
                                          const std::vector<int32_t>& values, int32_t driveType, int32_t set,
                                          int32_t options);
    // The library fills as many of the list's items as it has; the list keeps those.
    virtual int ReadUserParameterFromDrive(int32_t address, int32_t driveType, std::vector<int32_t>& values);
    virtual int ReadSingleParameterFromDrive(int32_t address, int32_t a, int32_t b, int32_t c, RecordData& record);
    virtual int WriteSingleParameterToDrive(int32_t address, int32_t a, int32_t b, uint16_t value);
    virtual int RestoreDefaultParamSet(int32_t address, int32_t set);
    virtual int RunDrive(int32_t address, int32_t driveType);
    virtual int StopDrive(int32_t address, int32_t driveType);
    virtual int ResetDrive(int32_t address, int32_t driveType);
    virtual int SetDriveSpeedRef(int32_t address, int32_t driveType, int32_t speedReference);
    virtual int ReadDriveVariables(int32_t address, int32_t driveType, RecordData& record);

    // True when a copy is loaded and all 22 functions are bound.
    bool IsComplete() const;
    // The loaded copy; null when none could be loaded.
    lmx::ModuleHandle GetModule() const { return m_module; }

    // Held around a test of the flags below and the call that sets them, so
    // two users of one port never prepare it twice.
    std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock<std::recursive_mutex>(m_lock); }
    // Whether InitializeAxleassist succeeded through this wrapper.
    bool IsInitialised() const { return m_initialised; }
    // Whether EnableCommunication succeeded and communication was not disabled since.
    bool IsCommunicationEnabled() const { return m_communicationEnabled; }

    // The library's result as the program's result code.
    static int MapResult(int32_t libraryResult);

    // The library file of a program at this path (see lmx::FindProgramLibrary).
    static wxFileName FindLibraryFile(const wxString& programPath);
    // The program's pool of library copies, made on first use.
    static lmx::LibraryPool& GetLibraryPool();
    // The pool's copies that no wrapper holds.
    static int GetAvailableLibraryCount();

private:
    void Bind();
    // Calls a bound function under the lock; 112 for an unbound one.
    template <typename Function, typename... Args>
    int32_t CallRaw(Function function, Args... args);
    template <typename Function, typename... Args>
    int Call(Function function, Args... args);

    lmx::LibraryPool& m_pool;
    lmx::ModuleHandle m_module = nullptr;
    // The types come from the library's own declarations: a signature that
    // drifts there does not compile here.
    decltype(&::InitializeAxleassist) m_initializeAxleassist = nullptr;
    decltype(&::EnableCommunication) m_enableCommunication = nullptr;
    decltype(&::UpdateComms) m_updateComms = nullptr;
    decltype(&::DisableCommunication) m_disableCommunication = nullptr;
    decltype(&::ReadDLLVersionNumber) m_readDLLVersionNumber = nullptr;
    decltype(&::ReadDriveID) m_readDriveID = nullptr;
    decltype(&::ReadDriveSerialNumber) m_readDriveSerialNumber = nullptr;
    decltype(&::ReadDriveInfo) m_readDriveInfo = nullptr;
    decltype(&::ReadDriveStatus) m_readDriveStatus = nullptr;
    decltype(&::UpgradeDriveFirmware) m_upgradeDriveFirmware = nullptr;
    decltype(&::GetProgress) m_getProgress = nullptr;
    decltype(&::ReadParameterListFromDrive) m_readParameterListFromDrive = nullptr;
    decltype(&::WriteParameterListToDrive) m_writeParameterListToDrive = nullptr;
    decltype(&::ReadUserParameterFromDrive) m_readUserParameterFromDrive = nullptr;
    decltype(&::ReadSingleParameterFromDrive) m_readSingleParameterFromDrive = nullptr;
    decltype(&::WriteSingleParameterToDrive) m_writeSingleParameterToDrive = nullptr;
    decltype(&::RestoreDefaultParamSet) m_restoreDefaultParamSet = nullptr;
    decltype(&::RunDrive) m_runDrive = nullptr;
    decltype(&::StopDrive) m_stopDrive = nullptr;
    decltype(&::ResetDrive) m_resetDrive = nullptr;
    decltype(&::SetDriveSpeedRef) m_setDriveSpeedRef = nullptr;
    decltype(&::ReadDriveVariables) m_readDriveVariables = nullptr;

    std::recursive_mutex m_lock;
    // Set only when the call succeeded: a failed one is tried again by the next user.
    bool m_initialised = false;
    bool m_communicationEnabled = false;
    // EnableCommunication was called (whatever its result) and not yet undone.
    bool m_enableCalled = false;
};

} // namespace Solmara
