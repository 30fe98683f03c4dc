// The drive operations of a second-family document. Those this family does not
// offer yet answer "not available" (1, or false) and send nothing, and the
// derived rules leave the values as they were read.
#include "src/documents/solmaradocument.h"

#include "src/family2/solmaracommands.h"
#include "src/family2/solmaracomthread.h"

#include <cstring>

namespace {

constexpr int kNotAvailable = 1;
// The parameters that start the self-commissioning of a standard and of an E drive.
constexpr uint32_t kSelfCommissioningStandardId = 0x20034;
constexpr uint32_t kSelfCommissioningEId = 0x20192;

} // namespace

// The values a self-commissioning run changes, read again when it has ended.
bool SolmaraDocument::RequestListedValues()
{
    if (IsSolmaraStandard()) {
        for (lmx::ParameterId id : {0x20037u, 0x20038u, 0x20039u}) {
            if (!RequestValue(id))
                return false;
        }
        return true;
    }
    return IsSolmaraE() && RequestValue(0x60011);
}

bool SolmaraDocument::RequestErrorHistory()
{
    return false;
}

bool SolmaraDocument::SendLUT(LookupTable /*table*/)
{
    return false;
}

bool SolmaraDocument::AcknowledgeError(wxEvtHandler* /*replyHandler*/)
{
    return false;
}

bool SolmaraDocument::DeleteErrorHistory(wxEvtHandler* /*replyHandler*/)
{
    return false;
}

bool SolmaraDocument::Reboot(int /*mode*/, wxEvtHandler* /*replyHandler*/)
{
    return false;
}

int SolmaraDocument::SendManualControl(wxEvtHandler* /*replyHandler*/)
{
    return kNotAvailable;
}

int SolmaraDocument::SendSetpoint(wxEvtHandler* /*replyHandler*/)
{
    return kNotAvailable;
}

int SolmaraDocument::SendRemoteOnOff(wxEvtHandler* /*replyHandler*/)
{
    return kNotAvailable;
}

int SolmaraDocument::WriteIOStimulation(wxEvtHandler* /*replyHandler*/)
{
    return kNotAvailable;
}

void SolmaraDocument::GetDeviceInfoBlock(uint8_t (&block)[kDeviceInfoBlockSize])
{
    std::memset(block, 0, sizeof block);
}

// The drive starts its motor identification when its start parameter is set to 1;
// the parameter-set reply goes to the handler.
bool SolmaraDocument::StartSelfCommissioning(wxEvtHandler* replyHandler)
{
    const uint32_t id = IsSolmaraStandard() ? kSelfCommissioningStandardId : IsSolmaraE() ? kSelfCommissioningEId : 0;
    if (id == 0)
        return false;
    const int16_t start = 1;
    return SolmaraSendSetParameter(m_comThread, id, &start, replyHandler);
}

int SolmaraDocument::SendScopeCommand(ScopeCommand /*command*/, int32_t /*a1*/, int32_t /*a2*/, int32_t /*a3*/,
                                      int32_t /*a4*/, int32_t /*a5*/)
{
    return kNotAvailable;
}

int SolmaraDocument::SendScopeCommandTimed(ScopeCommand /*command*/, int32_t /*panel*/, int32_t /*a*/, double /*x*/,
                                           int32_t /*b*/)
{
    return kNotAvailable;
}

int SolmaraDocument::StartInternalScope(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/)
{
    return kNotAvailable;
}

int SolmaraDocument::WriteParameterValue(lmx::ParameterId /*id*/, const wxString& /*key*/,
                                         wxEvtHandler* /*replyHandler*/, int /*replyId*/)
{
    return kNotAvailable;
}

bool SolmaraDocument::WriteEtherCatFile(const wxString& /*path*/)
{
    return false;
}

void SolmaraDocument::GetIdentificationIds(lmx::ParameterIdList& /*ids*/) {}

void SolmaraDocument::ShowActualState(wxTextCtrl* /*stateField*/) {}

void SolmaraDocument::ResetManualControl(wxEvtHandler* /*panel*/, int /*replyId*/) {}
