// A first-family document connected to the fake drive on a pseudo-terminal,
// holding one parameter (0x20045, "Drive", 5.0) that the drive keeps in its
// table 9; shared by the window tests that write to a drive.
#pragma once

#include "src/comm/deviceport.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/zspdatatypes.h"
#include "src/documents/dravondocument.h"
#include "src/params/dravonparameterobjectvector.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/comm/zspdrive_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace drivetest {

constexpr lmx::ParameterId kDrive = 0x20045;

class ConnectedDocument : public DravonDocument {
public:
    using InverterDocument::SetConnectionState;
    DravonParameterObjectVector& Vector() { return Parameters(); }
};

// Starts the drive and returns a ready document on its own thread to it; null on failure.
inline std::unique_ptr<ConnectedDocument> ConnectDocument(zsptest::DriveHarness& harness)
{
    harness.StartDrive(1, 0x0390);
    harness.m_drive.SetTable(9, zsptest::RecordBytes(zsptest::MakeParameter(0x45, "Drive", 5.0f)));
    auto connection = std::make_unique<zsptest::TestConnection>();
    harness.Connect(*connection);
    auto* thread = new DravonComThread(std::move(connection));
    if (thread->Start() != wxTHREAD_NO_ERROR || !thread->WaitUntilRunning(100, 10)) {
        ADD_FAILURE() << "the communication thread did not start";
        return nullptr;
    }
    auto document = std::make_unique<ConnectedDocument>();
    EXPECT_TRUE(document->Vector().ImportParameter(zsptest::MakeParameter(0x45, "Drive", 5.0f), nullptr));
    document->SetDevicePort(DevicePort(wxString::Format(wxT("serial.zsp:COM%d"), zsptest::DriveHarness::kComPort)));
    document->SetConnectionState(InverterDocument::StateReady);
    document->AttachComThread(thread);
    return document;
}

// The value the drive holds for the parameter; -1 before it holds one.
inline float DriveValue(const fakedrive::FakeDrive& drive)
{
    const fakedrive::Bytes table = drive.Table(9);
    ZSP::ParameterRecord stored;
    if (table.size() < ZSP::RecordBase::kSize)
        return -1.0f;
    std::copy(table.begin(), table.begin() + ZSP::RecordBase::kSize, stored.Bytes());
    return stored.GetFloat(ZSP::RecordBase::kValue);
}

} // namespace drivetest
