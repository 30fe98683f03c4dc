// A first-family document connected to the fake drive on a pseudo-terminal:
// the drive and the document hold the same parameter records, the document is
// ready and writes its edits through the drive's communication thread.
#pragma once

#include "src/comm/zspdatatypes.h"
#include "src/documents/dravondocument.h"
#include "src/params/dravonparameterobjectvector.h"
#include "tests/src/comm/zspdrive_support.h"

#include <memory>
#include <vector>

namespace zsptest {

class ConnectedDravonDocument : public DravonDocument {
public:
    using InverterDocument::SetConnectionState;
    DravonParameterObjectVector& Vector() { return Parameters(); }
};

// One parameter both sides hold, with the limits the document gives it (the
// editors refuse what lies outside them).
struct ConnectedParameter {
    ZSP::ParameterRecord record;
    double limitLo = 0.0;
    double limitHi = 1000.0;
};

class ConnectedDriveHarness : public DriveHarness {
public:
    static constexpr uint16_t kParameterTable = 9;

    // Starts the drive and a document connected to it at access level 4. A
    // read of the drive's parameter table answers the record whose index has
    // the request's low byte; the table's plain contents are the first record.
    // Check HasFatalFailure() afterwards. The board type 2 is a "GD" drive.
    void ConnectDocument(const std::vector<ConnectedParameter>& parameters, uint8_t boardType = 1);
    // Closes the document and its thread, and returns to access level 2.
    void DisconnectDocument();

    // The record the drive last took for its parameter table (cleared when none).
    ZSP::ParameterRecord DriveRecord() const;
    float DriveValue() const { return DriveRecord().GetFloat(ZSP::RecordBase::kValue); }
    // The parameter records written to the drive since its log was cleared, in order.
    std::vector<ZSP::ParameterRecord> WrittenRecords() const;

    std::unique_ptr<ConnectedDravonDocument> m_document;
};

} // namespace zsptest
