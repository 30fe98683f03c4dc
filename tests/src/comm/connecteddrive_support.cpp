/*
 * Fills the fake drive and a document from one parameter list, joins them through a running
 * communication thread, and reads back what reached the drive. The drive's tables are set before
 * the connection is made, and the document's parameters before the thread is attached. DriveRecord
 * looks at the table as it stands, while WrittenRecords goes through the logged exchanges and so
 * also shows writes that later ones replaced.
 */
#include "tests/src/comm/connecteddrive_support.h"

#include "src/base/appservices.h"
#include "src/comm/deviceport.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/zspvalueids.h"

#include <algorithm>
#include <map>

namespace zsptest {

void ConnectedDriveHarness::ConnectDocument(const std::vector<ConnectedParameter>& parameters, uint8_t boardType)
{
    // The plain table contents come from front(), which needs an element. A failed assertion
    // leaves only this function, so the caller still runs on.
    ASSERT_FALSE(parameters.empty());
    SetAccessLevel(4);
    StartDrive(boardType, 0x0390);
    // Keyed by the index's low byte: 0x0114 is stored under 0x14, and a later parameter with the
    // same low byte replaces the earlier one.
    std::map<uint8_t, Bytes> records;
    for (const ConnectedParameter& parameter : parameters)
        records[static_cast<uint8_t>(parameter.record.GetIndex())] = ToBytes(parameter.record.Bytes(), ZSP::RecordBase::kSize);
    m_drive.SetTable(kParameterTable, ToBytes(parameters.front().record.Bytes(), ZSP::RecordBase::kSize));
    m_drive.SetTableRecords(kParameterTable, records);

    auto connection = std::make_unique<TestConnection>();
    Connect(*connection);
    auto* thread = new DravonComThread(std::move(connection));
    ASSERT_EQ(thread->Start(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(thread->WaitUntilRunning(100, 10));
    m_document = std::make_unique<ConnectedDravonDocument>();
    for (const ConnectedParameter& parameter : parameters) {
        ASSERT_TRUE(m_document->Vector().ImportParameter(parameter.record, nullptr));
        const lmx::ParameterId id = ZSP::ParameterIndexToId(parameter.record.GetIndex());
        const std::pair<const wchar_t*, double> limits[] = {{L"limit_lo", parameter.limitLo},
                                                            {L"limit_hi", parameter.limitHi}};
        for (const auto& [key, limit] : limits)
            m_document->GetParameterVector()->SetProperty(id, key, lm::Variant(limit),
                                                         lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    }
    m_document->SetDevicePort(DevicePort(wxString::Format(wxT("serial.zsp:COM%d"), kComPort)));
    m_document->SetConnectionState(InverterDocument::StateReady);
    m_document->AttachComThread(thread);
    // Drops the exchanges made while connecting, so that WrittenRecords starts with the test's own
    // edits.
    m_drive.ClearLog();
}

void ConnectedDriveHarness::DisconnectDocument()
{
    m_document.reset();
    SetAccessLevel(2);
}

ZSP::ParameterRecord ConnectedDriveHarness::DriveRecord() const
{
    ZSP::ParameterRecord stored;
    stored.Clear();
    const Bytes table = m_drive.Table(kParameterTable);
    // A shorter table leaves the record cleared; bytes beyond kSize are ignored.
    if (table.size() >= ZSP::RecordBase::kSize)
        std::copy(table.begin(), table.begin() + ZSP::RecordBase::kSize, stored.Bytes());
    return stored;
}

std::vector<ZSP::ParameterRecord> ConnectedDriveHarness::WrittenRecords() const
{
    std::vector<ZSP::ParameterRecord> records;
    for (const Exchange& exchange : Exchanges()) {
        if (exchange.op != 'w' || exchange.where != kParameterTable ||
            exchange.payload.size() < ZSP::RecordBase::kSize)
            continue;
        ZSP::ParameterRecord record;
        std::copy(exchange.payload.begin(), exchange.payload.begin() + ZSP::RecordBase::kSize, record.Bytes());
        records.push_back(record);
    }
    return records;
}

} // namespace zsptest
