/*
 * Gives the reply events their type numbers, constructors and clones. Each Clone copies the whole
 * object, payload included, because the sender's event may be gone by the time the queued copy is
 * handled. Constructors with a type parameter leave the type to the caller; the others use the
 * class's own.
 */
#include "src/comm/dravonreplyevents.h"

// These numbers are handed out at run time during static initialisation, so they must not be
// stored between runs or used by static objects that may be built earlier.
const wxEventType DravonValueWxEvent::EventType = wxNewEventType();
const wxEventType DravonParameterSetWxEvent::EventType = wxNewEventType();
const wxEventType DravonConnectInfoWxEvent::EventType = wxNewEventType();
const wxEventType DravonCommandReplyWxEvent::EventType = wxNewEventType();
const wxEventType DravonWriteFlashRecordReplyWxEvent::EventType = wxNewEventType();

namespace {
// The id an I/O stimulation write answers for.
constexpr uint32_t kIoStimulationId = 0xD0000;
} // namespace

DravonValueWxEvent::DravonValueWxEvent() : wxCommandEvent(EventType, 0) {}
DravonValueWxEvent::~DravonValueWxEvent() = default;
wxEvent* DravonValueWxEvent::Clone() const
{
    return new DravonValueWxEvent(*this);
}

DravonParameterSetWxEvent::DravonParameterSetWxEvent() : wxCommandEvent(EventType, 0) {}
DravonParameterSetWxEvent::DravonParameterSetWxEvent(int32_t kind, wxEventType type, int id)
    : wxCommandEvent(type, id), m_kind(kind)
{
}
DravonParameterSetWxEvent::DravonParameterSetWxEvent(int32_t result) : wxCommandEvent(EventType, 0)
{
    // Only the result and the id carry meaning here; the request number stays 0.
    m_block.SetResult(result);
    m_block.SetId(kIoStimulationId);
}
DravonParameterSetWxEvent::~DravonParameterSetWxEvent() = default;
wxEvent* DravonParameterSetWxEvent::Clone() const
{
    return new DravonParameterSetWxEvent(*this);
}

wxIMPLEMENT_ABSTRACT_CLASS(DravonConnectInfoWxEvent, wxCommandEvent);

DravonConnectInfoWxEvent::DravonConnectInfoWxEvent(int32_t code) : wxCommandEvent(EventType, 0), m_code(code) {}
// Code 1 is neither kConnected nor kNotConnected, so an event whose code was not set cannot pass
// for either.
DravonConnectInfoWxEvent::DravonConnectInfoWxEvent(wxEventType type, int id) : wxCommandEvent(type, id), m_code(1) {}
DravonConnectInfoWxEvent::~DravonConnectInfoWxEvent() = default;
wxEvent* DravonConnectInfoWxEvent::Clone() const
{
    return new DravonConnectInfoWxEvent(*this);
}

DravonCommandReplyWxEvent::DravonCommandReplyWxEvent(int32_t result, int32_t argument, int32_t commandByte)
    : wxCommandEvent(EventType, 0), m_result(result), m_argument(argument), m_commandByte(commandByte)
{
}
// The result starts at 1, as in ValueBlock, so that an unfilled reply does not read as 0.
DravonCommandReplyWxEvent::DravonCommandReplyWxEvent(wxEventType type, int id)
    : wxCommandEvent(type, id), m_result(1), m_argument(0), m_commandByte(0)
{
}
DravonCommandReplyWxEvent::~DravonCommandReplyWxEvent() = default;
wxEvent* DravonCommandReplyWxEvent::Clone() const
{
    return new DravonCommandReplyWxEvent(*this);
}

DravonWriteFlashRecordReplyWxEvent::DravonWriteFlashRecordReplyWxEvent(int32_t result, int32_t address)
    : wxCommandEvent(EventType, 0), m_result(result), m_address(address)
{
}
DravonWriteFlashRecordReplyWxEvent::~DravonWriteFlashRecordReplyWxEvent() = default;
wxEvent* DravonWriteFlashRecordReplyWxEvent::Clone() const
{
    return new DravonWriteFlashRecordReplyWxEvent(*this);
}
