/*
 * Wraps one loaded copy of the drive-support library and turns its C functions into methods that
 * return the program's result codes. The constructor takes a copy from a pool and Bind looks up
 * the functions by name. Most methods then go through Call, which uses CallRaw to run the function
 * under the recursive lock and MapResult to translate its result. GetProgress skips the lock, and
 * ReadDLLVersionNumber skips the translation. The destructor ends communication before it gives
 * the copy back, because the bound pointers lead into that copy.
 */
#include "src/family2/axlebridge.h"

#include <wx/stdpaths.h>

namespace Solmara {

const wxString Axlebridge::kLibraryFileName = wxT("libAxlebridge.so");

namespace {

// The serial-number callback: the last text given wins.
void AssignText(void* context, const wchar_t* text)
{
    *static_cast<wxString*>(context) = text ? wxString(text) : wxString();
}

// Carries two vectors through the callback's single context pointer. It lives on the stack of
// ReadParameterListFromDrive, so it is valid only until that call returns.
struct PairLists {
    std::vector<int32_t>& first;
    std::vector<int32_t>& second;
};

// The parameter-list callback: both lists grow in step, in call order.
void AppendPair(void* context, int32_t first, int32_t second)
{
    PairLists& lists = *static_cast<PairLists*>(context);
    lists.first.push_back(first);
    lists.second.push_back(second);
}

} // namespace

Axlebridge::Axlebridge() : Axlebridge(GetLibraryPool()) {}

Axlebridge::Axlebridge(lmx::LibraryPool& pool) : m_pool(pool)
{
    // Without a copy nothing is bound, and the methods that return a result answer
    // kResultMissingFunction instead of failing here.
    m_module = m_pool.Load();
    if (m_module)
        Bind();
}

Axlebridge::~Axlebridge()
{
    // Tests m_enableCalled rather than m_communicationEnabled, so a failed enable is undone as
    // well. In a destructor the virtual call reaches this class's own DisableCommunication, not an
    // override.
    if (m_enableCalled)
        DisableCommunication();
    if (m_module)
        m_pool.Free(m_module);
}

// The names must match the library's exports exactly. A function added here also needs its pointer
// member and a term in IsComplete.
void Axlebridge::Bind()
{
    lmx::BindFunction(m_module, "InitializeAxleassist", m_initializeAxleassist);
    lmx::BindFunction(m_module, "EnableCommunication", m_enableCommunication);
    lmx::BindFunction(m_module, "UpdateComms", m_updateComms);
    lmx::BindFunction(m_module, "DisableCommunication", m_disableCommunication);
    lmx::BindFunction(m_module, "ReadDLLVersionNumber", m_readDLLVersionNumber);
    lmx::BindFunction(m_module, "ReadDriveID", m_readDriveID);
    lmx::BindFunction(m_module, "ReadDriveSerialNumber", m_readDriveSerialNumber);
    lmx::BindFunction(m_module, "ReadDriveInfo", m_readDriveInfo);
    lmx::BindFunction(m_module, "ReadDriveStatus", m_readDriveStatus);
    lmx::BindFunction(m_module, "UpgradeDriveFirmware", m_upgradeDriveFirmware);
    lmx::BindFunction(m_module, "GetProgress", m_getProgress);
    lmx::BindFunction(m_module, "ReadParameterListFromDrive", m_readParameterListFromDrive);
    lmx::BindFunction(m_module, "WriteParameterListToDrive", m_writeParameterListToDrive);
    lmx::BindFunction(m_module, "ReadUserParameterFromDrive", m_readUserParameterFromDrive);
    lmx::BindFunction(m_module, "ReadSingleParameterFromDrive", m_readSingleParameterFromDrive);
    lmx::BindFunction(m_module, "WriteSingleParameterToDrive", m_writeSingleParameterToDrive);
    lmx::BindFunction(m_module, "RestoreDefaultParamSet", m_restoreDefaultParamSet);
    lmx::BindFunction(m_module, "RunDrive", m_runDrive);
    lmx::BindFunction(m_module, "StopDrive", m_stopDrive);
    lmx::BindFunction(m_module, "ResetDrive", m_resetDrive);
    lmx::BindFunction(m_module, "SetDriveSpeedRef", m_setDriveSpeedRef);
    lmx::BindFunction(m_module, "ReadDriveVariables", m_readDriveVariables);
}

// The constructor does not demand completeness: a partly bound wrapper still serves the functions
// it has, so a caller that needs all of them asks here.
bool Axlebridge::IsComplete() const
{
    return m_module && m_initializeAxleassist && m_enableCommunication && m_updateComms && m_disableCommunication &&
           m_readDLLVersionNumber && m_readDriveID && m_readDriveSerialNumber && m_readDriveInfo && m_readDriveStatus &&
           m_upgradeDriveFirmware && m_getProgress && m_readParameterListFromDrive && m_writeParameterListToDrive &&
           m_readUserParameterFromDrive && m_readSingleParameterFromDrive && m_writeSingleParameterToDrive &&
           m_restoreDefaultParamSet && m_runDrive && m_stopDrive && m_resetDrive && m_setDriveSpeedRef &&
           m_readDriveVariables;
}

// Known codes become the program's own and the rest are shifted by 512, so 20 becomes 532. Codes 7
// and 15 share 518 with code 6 instead of becoming 519 and 527.
int Axlebridge::MapResult(int32_t libraryResult)
{
    switch (libraryResult) {
    case 0:
        return CommResult::kOk;
    case 5:
        return CommResult::kNoReply;
    case 6:
    case 7:
    case 15:
        return 518; // read access failed
    case 8:
        return 5; // invalid command
    case 9:
    case 10:
        return 2; // communication port not available
    default:
        // The library's own codes follow the program's from 512 on.
        return static_cast<int>(static_cast<int64_t>(libraryResult) + 512);
    }
}

// Returns the library's value untranslated. The lock is recursive, so methods that already hold
// it, and callers holding Lock(), can come through here without blocking themselves.
template <typename Function, typename... Args>
int32_t Axlebridge::CallRaw(Function function, Args... args)
{
    if (!function)
        return kResultMissingFunction;
    const std::lock_guard<std::recursive_mutex> lock(m_lock);
    return function(args...);
}

template <typename Function, typename... Args>
int Axlebridge::Call(Function function, Args... args)
{
    // Tested before CallRaw because its missing-function value would otherwise be mapped like a
    // library code, turning 112 into 624.
    if (!function)
        return kResultMissingFunction;
    return MapResult(CallRaw(function, args...));
}

int Axlebridge::InitializeAxleassist(const wxString& port, bool bluetooth)
{
    // Taken before Call so that the library call and the flag change as one step for anyone
    // holding Lock().
    const std::lock_guard<std::recursive_mutex> lock(m_lock);
    const int result = Call(m_initializeAxleassist, port.wc_str(), bluetooth ? 1 : 0);
    // Once set, the flag stays set: neither a later failure nor DisableCommunication clears it.
    m_initialised = m_initialised || result == CommResult::kOk;
    return result;
}

int Axlebridge::EnableCommunication()
{
    // Returns before m_enableCalled is set, so the destructor has nothing to undo when the
    // function is not bound.
    if (!m_enableCommunication)
        return kResultMissingFunction;
    const std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Even a failed enable may have left the port half open: disable it at the end.
    m_enableCalled = true;
    const int result = Call(m_enableCommunication);
    // A failed repeat does not clear an earlier success; only DisableCommunication does.
    m_communicationEnabled = m_communicationEnabled || result == CommResult::kOk;
    return result;
}

// Leaves the initialised and enabled flags as they are, whatever the result.
int Axlebridge::UpdateComms(const wxString& port, int32_t bluetooth)
{
    return Call(m_updateComms, port.wc_str(), bluetooth);
}

void Axlebridge::DisableCommunication()
{
    if (!m_disableCommunication)
        return;
    const std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Cleared here so that the destructor does not disable a second time after an explicit call.
    m_enableCalled = false;
    m_communicationEnabled = false;
    m_disableCommunication(); // its result tells nothing the program could act on
}

// Keeps the low 16 bits, so 0x00010100 is returned as 0x0100.
uint16_t Axlebridge::ReadDLLVersionNumber()
{
    // A version number, not a result: mapping it as one would report 0x0100 as 0x0300.
    return static_cast<uint16_t>(CallRaw(m_readDLLVersionNumber));
}

int Axlebridge::ReadDriveID(int32_t address, int32_t& driveId)
{
    return Call(m_readDriveID, address, &driveId);
}

int Axlebridge::ReadDriveSerialNumber(int32_t address, int32_t driveType, wxString& serialNumber)
{
    return Call(m_readDriveSerialNumber, address, driveType, &AssignText, static_cast<void*>(&serialNumber));
}

int Axlebridge::ReadDriveInfo(int32_t address, int32_t driveType, RecordData& record)
{
    // No length goes with the buffer, here or in the other calls that pass a record, so RecordData
    // must be large enough for whatever the library writes.
    return Call(m_readDriveInfo, address, driveType, record.data());
}

int Axlebridge::ReadDriveStatus(int32_t address, int32_t driveType, RecordData& record)
{
    return Call(m_readDriveStatus, address, driveType, record.data());
}

int Axlebridge::UpgradeDriveFirmware(int32_t address, int32_t driveType, const wxString& firmwareFile,
                                     const wxString& description, int32_t options)
{
    // The lock is held until the library returns, so other calls on this wrapper wait for the
    // whole upgrade. Progress has to be polled from another thread through GetProgress.
    return Call(m_upgradeDriveFirmware, address, driveType, firmwareFile.wc_str(), description.wc_str(), options);
}

int Axlebridge::GetProgress()
{
    // The progress of the call under way is polled while that call holds the
    // lock: waiting for the lock would only ever see the call's end.
    if (!m_getProgress)
        return kResultMissingFunction;
    return m_getProgress();
}

// The vectors are not cleared first: pairs go after what they already hold, and pairs received
// before a failure stay in them.
int Axlebridge::ReadParameterListFromDrive(int32_t address, int32_t driveType, std::vector<int32_t>& first,
                                           std::vector<int32_t>& second)
{
    PairLists lists{first, second};
    return Call(m_readParameterListFromDrive, address, driveType, &AppendPair, static_cast<void*>(&lists));
}

int Axlebridge::WriteParameterListToDrive(int32_t address, const std::vector<int32_t>& numbers,
                                          const std::vector<int32_t>& values, int32_t driveType, int32_t set,
                                          int32_t options)
{
    // The library only reads these lists.
    const AxIntList numberList{const_cast<int32_t*>(numbers.data()), static_cast<int32_t>(numbers.size())};
    const AxIntList valueList{const_cast<int32_t*>(values.data()), static_cast<int32_t>(values.size())};
    return Call(m_writeParameterListToDrive, address, &numberList, &valueList, driveType, set, options);
}

// The caller sizes the vector beforehand, and that size is the room offered. With room for 10, a
// returned count of 4 shortens it to 4, while 12 or -1 leaves it at 10. The count is applied even
// when the call reports an error.
int Axlebridge::ReadUserParameterFromDrive(int32_t address, int32_t driveType, std::vector<int32_t>& values)
{
    AxIntList list{values.data(), static_cast<int32_t>(values.size())};
    const int result = Call(m_readUserParameterFromDrive, address, driveType, &list);
    // Never more than the room it was given, whatever the library claims.
    if (list.count >= 0 && static_cast<size_t>(list.count) < values.size())
        values.resize(static_cast<size_t>(list.count));
    return result;
}

int Axlebridge::ReadSingleParameterFromDrive(int32_t address, int32_t a, int32_t b, int32_t c, RecordData& record)
{
    return Call(m_readSingleParameterFromDrive, address, a, b, c, record.data());
}

int Axlebridge::WriteSingleParameterToDrive(int32_t address, int32_t a, int32_t b, uint16_t value)
{
    // Checked here because the raw result is mapped below, where a missing function would look
    // like a library code.
    if (!m_writeSingleParameterToDrive)
        return kResultMissingFunction;
    const int32_t result = CallRaw(m_writeSingleParameterToDrive, address, a, b, value);
    // Library code 5 becomes 4252 here, where MapResult would give kNoReply. Other codes are
    // mapped as usual.
    return result == kLibraryNoDrive ? kResultWriteRejected : MapResult(result);
}

int Axlebridge::RestoreDefaultParamSet(int32_t address, int32_t set)
{
    return Call(m_restoreDefaultParamSet, address, set);
}

int Axlebridge::RunDrive(int32_t address, int32_t driveType)
{
    return Call(m_runDrive, address, driveType);
}

// Waits for the lock like the other calls, so a stop requested during a long call goes out only
// after that call returns.
int Axlebridge::StopDrive(int32_t address, int32_t driveType)
{
    return Call(m_stopDrive, address, driveType);
}

int Axlebridge::ResetDrive(int32_t address, int32_t driveType)
{
    return Call(m_resetDrive, address, driveType);
}

int Axlebridge::SetDriveSpeedRef(int32_t address, int32_t driveType, int32_t speedReference)
{
    return Call(m_setDriveSpeedRef, address, driveType, speedReference);
}

int Axlebridge::ReadDriveVariables(int32_t address, int32_t driveType, RecordData& record)
{
    return Call(m_readDriveVariables, address, driveType, record.data());
}

wxFileName Axlebridge::FindLibraryFile(const wxString& programPath)
{
    return lmx::FindProgramLibrary(programPath, kLibraryFileName);
}

lmx::LibraryPool& Axlebridge::GetLibraryPool()
{
    // Never destroyed: a communication thread that was let go may still be
    // inside a copy while the program ends, and frees it after that. It ends
    // with the program's static objects all the same.
    static auto* pool = new lmx::LibraryPool(FindLibraryFile(wxStandardPaths::Get().GetExecutablePath()), kLibraryCopies);
    // Must follow the pool, which it refers to. As a static object it is destroyed at program end,
    // while the pool object itself stays.
    static const lmx::LibraryPool::EndOfProgram end(*pool);
    return *pool;
}

// Creates the pool if no wrapper has done so yet.
int Axlebridge::GetAvailableLibraryCount()
{
    return GetLibraryPool().GetAvailableCount();
}

} // namespace Solmara
