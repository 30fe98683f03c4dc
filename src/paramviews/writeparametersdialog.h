// The dialog that writes a parameter set to a drive, as the documents call it.
#pragma once

#include "common.wx/lmxparameterobject.h"
#include "src/documents/documentdialogs.h"
#include "src/family2/solmararecords.h"
#include "src/kit/accessparametersdialog.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class ConnectionSuspender;
class DravonComThread;
class DravonParameterObjectVector;
class InverterDocument;
class InverterParameterObjectVector;
namespace Solmara {
class ValueRecord;
}
class wxWindow;

namespace writeparameters {

// Which version values a second-family drive is asked for before a write.
enum class VersionKind { Standard, E, Neither };

// Below access level 3 removes the parameters that a second-family drive of
// the version values (in the order read) does not take; true when done.
// Too few values for the kind, or a kind that has none, give false.
bool FilterIdsByVersion(std::vector<uint32_t>& ids, const std::vector<int32_t>& versions, VersionKind kind,
                        int accessLevel);

// Asks for the port of a write when none is given (the document's own when
// bound, else the port dialog offering family); empty when none is chosen.
// An unattended run asks nobody: it says so on the console and gets none.
std::wstring ChoosePort(ConnectionSuspender& suspender, wxWindow* parent, int family);

// What a write that ended before its plan was written left on the drive
// unwritten: the name of each value, and how many values the plan held.
struct Unwritten {
    wxArrayString names;
    size_t planned = 0;
};

// Tells the user which values a write that ended early left unwritten, each
// by name and how many of the plan's, so that a drive left half written is
// never taken for one that holds the file: on the console in batch mode,
// else in a box over parent that lists the names under its message.
// Nothing when no name is given.
void NameUnwritten(wxWindow* parent, const Unwritten& unwritten);

} // namespace writeparameters

// Writes the listed parameters, operating-panel entries and the lookup table
// of a first-family vector, or the parameters of a second-family vector, into
// a drive, over a document's borrowed thread or a connection of its own on a
// port. Every download of the program passes through it, and it decides
// everything it can know before the first write, as a plan:
// - built: what the drive does not take is left out (the parameters a
//   second-family drive's version does not take; the operating-panel entries
//   the write kind of the download's level cannot write, which are named
//   with what the caller left out for that level);
// - read against the drive: the drive's own record of everything written
//   (the connected document's when it read them over the present link, else
//   read first; a failed read is asked for again a few times; a read that
//   still fails, or a record the drive does not have, refuses the whole
//   download);
// - checked whole: every value against its own limits and the drive's, as
//   the drive compares them; one refusal writes nothing and names it;
// - then written. Successful replies go on to the document when there is one.
class WriteParametersDialog : public AccessParametersDialog {
public:
    WriteParametersDialog(wxWindow* parent, InverterParameterObjectVector* source, const std::wstring& portText,
                          int32_t writeFlag, int32_t recordKind);
    WriteParametersDialog(wxWindow* parent, InverterParameterObjectVector* source, InverterDocument* document,
                          InverterComThread* thread, int32_t writeFlag, int32_t recordKind);

    // Entries the caller left out of the id list because the download's level
    // cannot write them: named with what the dialog leaves out, before the
    // first write.
    void NameAsLeftOut(const std::vector<uint32_t>& ids);
    // Names what was left out: on the console in batch mode, else in a box.
    void NameLeftOut();

    // The ids written, each once, in the order they succeeded.
    const std::vector<uint32_t>& GetWrittenIds() const { return m_doneIds; }
    // What of the plan the drive did not take (refused, skipped or never
    // reached), once each in the plan's order, when some of it was written;
    // nothing to name when none was (the drive holds what it held).
    writeparameters::Unwritten GetUnwritten();

protected:
    bool PrepareTransfer() override;
    lmx::ParameterObjectVector* GetParameterVector() override;
    bool DoTransferStep() override;
    wxString GetTitleText() override;

private:
    void BindReplies();
    writeparameters::VersionKind GetVersionKind() const;
    // Whether the drive at the other end of the own connection takes the source's values.
    bool IsDriveSuitable() const;
    // False while the version values are awaited, or when the transfer ended.
    bool RequestVersionValues();
    // Takes out the operating-panel entries the download's write kind cannot
    // write, to be named once the plan holds.
    void LeaveOutWhatTheLevelCannotWrite();
    // Takes out the panel entries whose records on the drive (the connected
    // document's or those read ahead) give a write level above the
    // download's: the drive would refuse them. Named with what the level
    // cannot write.
    void LeaveOutWhatTheDriveProtects();
    bool IsProtectedByDrive(uint32_t id) const;
    // Moves what cannot go from the plan to what is named as left out.
    void LeaveOut(const std::function<bool(uint32_t)>& cannotGo);
    // On a connection of its own, or on a document's link made since the
    // document read its records, the drive's records of everything to write
    // are read first, so that their values are checked against the drive's
    // own limits and types too. False while a read is in work, or when the
    // transfer ended.
    bool ReadDriveRecords();
    bool ReadsRecordsAhead() const;
    bool RequestNextDriveRecord();
    void OnDravonDriveRecord(wxCommandEvent& event);
    void OnSolmaraDriveRecord(const Solmara::ValueRecord& record);
    // Moves on after the reply to a record's read.
    void ContinueAfterDriveRecord();
    // A read whose reply failed (result, the drive's refusal included, or a
    // record of another entry) is asked for again, as a failed write is; a
    // read that keeps failing refuses the whole download.
    void RetryOrRefuseDriveRecord(int result);
    // The name of what a record read stands for: the first id written through it.
    wxString NameOfRecord(uint32_t recordId);
    // Whether the connected document, which read the drive's records, has id's.
    bool DriveHas(uint32_t id) const;
    // The drive's own records of the parameters to write, where known: the
    // connected document's, else those read ahead; null for none.
    const InverterParameterObjectVector* GetDriveRecords() const;
    // Every value is checked before the first write: when one is refused,
    // nothing is written, each refused value is named and the transfer fails.
    bool CheckValuesBeforeWriting();
    // The error text naming what of the id's entry a drive must not get; empty when all may go.
    wxString RefusalOf(uint32_t id);
    // Whether the source's values of a parameter or panel entry pass the check of values for a drive.
    bool IsValueHeld(uint32_t id) const;
    // Ends the transfer as failed, reporting the refusals together.
    bool FailRefusedValues(const wxArrayString& refusals);
    bool WriteDravonParameter(uint32_t id);
    // A second-family parameter goes as the word of the parameter the drive
    // is sent: a packed parameter's word once, with all its fields; whether
    // id is a field of a word that went.
    bool WriteSolmaraParameter(uint32_t id);
    bool IsWordWritten(uint32_t id) const;
    // Whether the drive took id: itself, or in the word that carries it.
    bool WentToTheDrive(uint32_t id) const;
    // The names of ids, as the messages of the write give them.
    wxArrayString NamesOf(const std::vector<uint32_t>& ids);
    // Every field of the word still to be written goes into the connected
    // document; false, the transfer ended, when the document refuses one.
    bool PutWordIntoDocument(uint32_t driveId);
    bool WriteMMIEntry(uint32_t id);
    // The lookup-table block built from the source; a block the drive cannot
    // hold is not sent and ends the transfer naming the refused value.
    bool SendLookupTable(uint32_t id);
    void OnDravonParameterSet(wxCommandEvent& event);
    void OnSolmaraParameterSet(wxCommandEvent& event);
    void OnSolmaraVersionValue(wxCommandEvent& event);

    InverterParameterObjectVector* m_source;
    InverterDocument* m_document = nullptr;
    // The dialog writes over a connection it made itself on a port.
    bool m_ownConnection = false;
    bool m_driveRecordsRead = false;
    bool m_readingDriveRecords = false;
    std::vector<uint32_t> m_recordIds;
    size_t m_recordPosition = 0;
    // Consecutive failed reads of the record in work.
    unsigned m_recordFailures = 0;
    // The drive takes every operating-panel record as given.
    bool m_simulator = false;
    bool m_planBuilt = false;
    // What the download's level cannot write, or the drive's records protect
    // from it, named before the first write.
    std::vector<uint32_t> m_leftOut;
    std::unique_ptr<DravonParameterObjectVector> m_driveRecords;
    // A second-family drive's own records of what is written, by the id of the
    // parameter the drive is asked for (a packed field's whole parameter).
    std::map<uint32_t, Solmara::ParameterRecord> m_solmaraDriveRecords;
    // The words a second-family drive took, by the id of the parameter sent.
    std::set<uint32_t> m_wordsWritten;
    // The download's access level, sent as the flag byte of each parameter record.
    int32_t m_writeFlag;
    int32_t m_recordKind;
    bool m_firstStep = true;
    bool m_valuesChecked = false;
    bool m_awaitingVersions = false;
    std::vector<int32_t> m_versions;
};

// Writes over the document's connection when it is connected, else over the
// request's port, else over a port the user chooses; wxID_OK when written.
int ShowWriteParametersDialog(InverterDocument* document, wxWindow* parent, const WriteParametersRequest& request);

using WriteParametersDialogFunction = documentdialogs::WriteParameters;
// Replaces the dialog of every later ShowWriteParametersDialog; empty restores the real one.
void SetWriteParametersDialog(WriteParametersDialogFunction dialog);
