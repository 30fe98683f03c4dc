#include "src/comm/dravoncomthread.h"

#include "core/lmparse.h"
#include "src/comm/dravonreadvaluecommand.h"
#include "src/comm/dravonreplyevents.h"

#include <cstring>

wxIMPLEMENT_ABSTRACT_CLASS(DravonComThread, InverterComThread);

DravonComThread::DravonComThread() : DravonComThread(std::make_unique<ZSP::Connection>()) {}

DravonComThread::DravonComThread(std::unique_ptr<ZSP::Connection> connection)
    : m_connection(std::move(connection)), m_clock(lm::GetCurrentFileTime)
{
}

DravonComThread::~DravonComThread() = default;

int DravonComThread::OpenConnection(const wxString& portText)
{
    if (m_connection->HasPort(portText))
        return 0;
    if (m_connection->IsConnected())
        m_connection->Close();
    return m_connection->ConnectTo(DevicePort(portText));
}

int DravonComThread::CloseConnection()
{
    return m_connection->Close();
}

void DravonComThread::GetDeviceIdentification(wxString& text) const
{
    ZSP::GetSerialNumber(m_connection->GetBoardIdentification(), text);
}

wxString DravonComThread::GetDeviceBrand() const
{
    return wxString::FromAscii(m_connection->GetDeviceText());
}

int32_t DravonComThread::GetFirmwareVersion() const
{
    return m_connection->GetFirmwareVersion();
}

void DravonComThread::GetApplBoardTypeText(wxString& text) const
{
    ZSP::ApplBoardTypeToString(m_connection->GetApplBoardType(), text);
}

void DravonComThread::GetBoardInfo(uint8_t (&record)[ZSP::kBoardIdentificationSize]) const
{
    std::memcpy(record, m_connection->GetBoardIdentification(), sizeof record);
}

void DravonComThread::GetVersionInfo(uint8_t (&record)[ZSP::kVersionRecordSize]) const
{
    std::memcpy(record, m_connection->GetVersionRecord(), sizeof record);
}

int32_t DravonComThread::GetBoardFirmwareVersion() const
{
    return ZSP::GetVersionNumber(ZSP::GetLE16(m_connection->GetBoardIdentification() + 2));
}

bool DravonComThread::IsBaudRate115200() const
{
    return m_connection->GetPort().GetBaudRate(115200) == 115200;
}

void DravonComThread::OnStopRequested()
{
    SignalableThread::OnStopRequested();
}

bool DravonComThread::RunOnePass()
{
    if (ProcessNextCommand())
        return true;
    const uint64_t now = m_clock();
    if (m_pollingActive && now > m_nextPollTime) {
        PollInternalScope();
        return true;
    }
    if (ProcessNextHighPriorityRequest() || ProcessNextRequest())
        return true;
    const int waitMs = IdleWaitMs(m_pollingActive, m_clock(), m_nextPollTime);
    if (waitMs >= 0)
        WaitForSignal(static_cast<unsigned>(waitMs));
    return false;
}

void DravonComThread::Entry()
{
    while (!IsStopRequested())
        RunOnePass();
    m_connection->Close();
}

bool DravonComThread::ExecuteCommand(lmx::ThreadCommandProcessor* command)
{
    if (command == nullptr)
        return false;
    command->Execute(this);
    ReportConnectionChange();
    return true;
}

bool DravonComThread::ReadValueNow(uint32_t key)
{
    DravonReadValueCommand command(key, nullptr);
    command.ExecuteOn(this);
    ReportConnectionChange();
    return true;
}

void DravonComThread::ReportConnectionChange()
{
    if (m_connection->TakeStateChanged())
        DravonPostConnectInfo(this, m_connection->IsConnected());
}

void DravonPostConnectInfo(InverterComThread* thread, bool connected)
{
    if (thread == nullptr)
        return;
    DravonConnectInfoWxEvent event(connected ? DravonConnectInfoWxEvent::kConnected
                                             : DravonConnectInfoWxEvent::kNotConnected);
    thread->PostReplyTo(nullptr, event);
}

DravonComThread* CreateDravonComThread()
{
    return ZSP::Connection::IsLibraryLoaded() ? new DravonComThread() : nullptr;
}

DravonComThread* CreateDravonComThreadUnchecked()
{
    return new DravonComThread();
}

bool WaitForProtocolLibrary(int tries, int ms)
{
    for (int i = 0; i < tries; ++i) {
        if (ZSP::Connection::IsLibraryLoaded())
            return true;
        lmx::Thread::Sleep(static_cast<unsigned>(ms));
    }
    return false;
}

DravonComThread* WaitAndCreateDravonComThread(int tries, int ms)
{
    return WaitForProtocolLibrary(tries, ms) ? CreateDravonComThread() : nullptr;
}
