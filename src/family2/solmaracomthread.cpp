#include "src/family2/solmaracomthread.h"

wxIMPLEMENT_ABSTRACT_CLASS(SolmaraComThread, InverterComThread);

SolmaraComThread::SolmaraComThread() = default;

SolmaraComThread::~SolmaraComThread() = default;

void SolmaraComThread::GetDeviceIdentification(wxString& text) const
{
    // Without the drive-support library no drive is ever identified.
    text.clear();
}

int SolmaraComThread::StartInternalScope(uint32_t, uint32_t, bool, bool, bool)
{
    return Solmara::Connection::kResultNoLibrary;
}

void SolmaraComThread::Entry()
{
    while (!IsStopRequested()) {
        if (!ProcessNextItem())
            WaitForSignal(kIdleWaitMs);
    }
    m_connection.Close();
}
