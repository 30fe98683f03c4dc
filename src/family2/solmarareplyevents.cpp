/*
 * Implements the reply events that carry a drive's answers from the communication thread to the
 * window code. Each class has its own event type and a Clone that copies the whole payload,
 * because wxPostEvent queues a clone and the sender's object may be gone before a handler runs.
 * Results start at 1 in the records and must be set to 0 by the sender to report success.
 */
#include "src/family2/solmarareplyevents.h"

// The numbers are handed out at program start and can differ between runs, so they must not be
// stored or compared with fixed values.
const wxEventType SolmaraValueWxEvent::EventType = wxNewEventType();
const wxEventType SolmaraValueListWxEvent::EventType = wxNewEventType();
const wxEventType SolmaraConnectInfoWxEvent::EventType = wxNewEventType();
const wxEventType SolmaraParameterSetWxEvent::EventType = wxNewEventType();

SolmaraValueWxEvent::SolmaraValueWxEvent() : wxCommandEvent(EventType, 0) {}
SolmaraValueWxEvent::SolmaraValueWxEvent(wxEventType type, int id) : wxCommandEvent(type, id) {}
SolmaraValueWxEvent::~SolmaraValueWxEvent() = default;
wxEvent* SolmaraValueWxEvent::Clone() const
{
    // Without this override the base class would clone a plain wxCommandEvent, and the record
    // would be lost on the way to the handler.
    return new SolmaraValueWxEvent(*this);
}

SolmaraValueListWxEvent::SolmaraValueListWxEvent() : wxCommandEvent(EventType, 0) {}
SolmaraValueListWxEvent::SolmaraValueListWxEvent(wxEventType type, int id) : wxCommandEvent(type, id) {}
SolmaraValueListWxEvent::~SolmaraValueListWxEvent() = default;
wxEvent* SolmaraValueListWxEvent::Clone() const
{
    // Copies the vector too, so the queued event shares no list with the sender.
    return new SolmaraValueListWxEvent(*this);
}

// The abstract form gives the class run-time type information without creation by name, which
// would need a default constructor that this class does not have.
wxIMPLEMENT_ABSTRACT_CLASS(SolmaraConnectInfoWxEvent, wxCommandEvent);

SolmaraConnectInfoWxEvent::SolmaraConnectInfoWxEvent(int32_t result) : wxCommandEvent(EventType, 0), m_result(result)
{
}
SolmaraConnectInfoWxEvent::SolmaraConnectInfoWxEvent(wxEventType type, int id)
    : wxCommandEvent(type, id), m_result(1)
{
}
SolmaraConnectInfoWxEvent::~SolmaraConnectInfoWxEvent() = default;
wxEvent* SolmaraConnectInfoWxEvent::Clone() const
{
    return new SolmaraConnectInfoWxEvent(*this);
}

SolmaraParameterSetWxEvent::SolmaraParameterSetWxEvent() : wxCommandEvent(EventType, 0) {}
SolmaraParameterSetWxEvent::SolmaraParameterSetWxEvent(wxEventType type, int id) : wxCommandEvent(type, id) {}
SolmaraParameterSetWxEvent::SolmaraParameterSetWxEvent(wxEventType type, int id, uint32_t parameterId,
                                                       int32_t result)
    : wxCommandEvent(type, id)
{
    // Only the id and the result are filled in; the data bytes stay zero and the request number
    // stays 0 until SetRequest.
    m_record.SetId(parameterId);
    m_record.SetResult(result);
}
SolmaraParameterSetWxEvent::SolmaraParameterSetWxEvent(wxEventType type, int id, int32_t kind)
    : wxCommandEvent(type, id), m_kind(kind)
{
}
SolmaraParameterSetWxEvent::~SolmaraParameterSetWxEvent() = default;
wxEvent* SolmaraParameterSetWxEvent::Clone() const
{
    return new SolmaraParameterSetWxEvent(*this);
}

void SolmaraPostValueNotice(wxEvtHandler* target, uint32_t id)
{
    SolmaraValueWxEvent notice(SolmaraValueWxEvent::EventType, 0);
    notice.GetValueRecord().SetId(id);
    // A fresh record starts with result 1, so success has to be set explicitly. The data bytes
    // stay zero.
    notice.SetResult(0);
    // The notice may live on the stack, since the queue receives its own clone.
    wxPostEvent(target, notice);
}
