// The parameter vector of one drive, device file or motor file: the value
// setters that create a missing object, and the family-independent queries
// (which parameters to write, in which order to show them).
#pragma once

#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxparameterobjectvector.h"
#include "common.wx/lmxparametervariables.h"
#include "common.wx/lmxxmlparser.h"
#include "src/params/inverterparametertemplates.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <utility>
#include <vector>

class InverterParameterObjectVector : public lmx::ParameterObjectVector {
public:
    using Clock = std::function<uint64_t()>; // UTC milliseconds since 1970

    // Group names come from group-name parameters: ucsel times 32 plus the
    // group (0..31); a parameter without "ucsel" counts as ucsel 2, so the
    // numbers run to 95. Larger numbers from a drive or file are refused.
    static constexpr uint32_t kMaxGroupNames = 96;

    InverterParameterObjectVector();

    // Formula variables ("id:key") resolved in this vector.
    lmx::ParameterObjectRPNCalcVar& GetRPNCalcVar() { return m_rpnVariables; }

    // Not owned; set before the first Create. Without a set objects start empty.
    void SetTemplates(InverterParameterTemplates* templates) { m_templates = templates; }
    InverterParameterTemplates* GetTemplates() const { return m_templates; }
    // A new object starts with its template's properties (the observer hears of
    // the creation only); false for an id that is present.
    bool Create(lmx::ParameterId id, lmx::ParameterObjectObserver* observer) override;

    // What a drive family adds; empty or false here.
    virtual void UpdateInfoTexts(lmx::ParameterObjectObserver* /*observer*/) {}
    virtual void ApplyTemplateTexts(lmx::ParameterId /*id*/) {}
    virtual bool CreateParameter(uint32_t /*idType*/, uint32_t /*index*/, bool /*markModified*/) { return false; }
    virtual void CollectMissingLanguageData(wxArrayString& /*problems*/) const {}
    virtual void ApplyValueTables() {}
    // Recomputes what depends on the conversion parameters; the observer
    // learns every changed id.
    virtual void ApplyConversions(lmx::ParameterObjectObserver* /*observer*/) {}
    // Gives objects without a label their template's label; a family appends
    // one line per problem to errors.
    virtual void ApplyLabels(wxArrayString& errors);
    virtual bool IsSolmara() const { return false; }
    virtual bool IsDravon() const { return false; }
    virtual bool IsSolmaraStandard() const { return false; }
    virtual bool IsSolmaraE() const { return false; }

    const wxString& GetDeviceName() const { return m_deviceName; }
    void SetDeviceName(const wxString& name) { m_deviceName = name; }
    // The vector's own name of the group, else the template set's; empty for none.
    wxString GetGroupName(uint32_t group) const;
    // False (and nothing stored) for a group of kMaxGroupNames or above.
    bool SetGroupName(uint32_t group, const wxString& name);

    // Id group of an id: its upper 16 bits.
    static uint32_t IdGroup(lmx::ParameterId id) { return id >> 16; }
    // The group that stands for every group in CollectIdsToWrite.
    static constexpr uint32_t kAllGroups = 9999;

    // Each creates the object when missing and sets "value" converting or creating.
    bool SetValueBool(lmx::ParameterId id, bool value, lmx::ParameterObjectObserver* observer);
    bool SetValueULong(lmx::ParameterId id, uint32_t value, lmx::ParameterObjectObserver* observer);
    bool SetValueDouble(lmx::ParameterId id, double value, lmx::ParameterObjectObserver* observer);
    bool SetValueString(lmx::ParameterId id, const wxString& value, lmx::ParameterObjectObserver* observer);

    bool HasIdGroup(uint32_t group) const;
    bool IsGroupModified(uint32_t group) const;
    bool HasCompareValues() const;
    void CollectIdsOfGroup(uint32_t group, lmx::ParameterIdList& ids) const;

    // A parameter whose write commands an action of the drive: starting a
    // measurement, a reset, a save to its memory, a test. A file never starts
    // anything: such a parameter is never written from a file, a copy, a drop
    // or an import, and files store it at rest. The family knows its own.
    virtual bool CommandsAnAction(lmx::ParameterId /*id*/) const { return false; }
    // The value of such a parameter at rest (no action).
    static constexpr int32_t kActionAtRest = 0;

    // While it lives, the vector's action parameters among the ids show their
    // value at rest; the values and their states come back afterwards. A file
    // is written in its lifetime.
    class ActionsAtRest {
    public:
        ActionsAtRest(InverterParameterObjectVector& vector, const lmx::ParameterIdList& ids);
        ~ActionsAtRest();
        ActionsAtRest(const ActionsAtRest&) = delete;
        ActionsAtRest& operator=(const ActionsAtRest&) = delete;

    private:
        InverterParameterObjectVector& m_vector;
        std::vector<std::pair<lmx::ParameterId, lmx::Property>> m_held;
    };

    enum WriteSelection : int32_t { AllOfGroup = 0, AnyModified = 1, ValueModified = 3 };
    // Appends (without duplicates) the ids of the group that the access level may
    // write; a missing "pwl_wr" counts as 255, writable only at the highest level.
    // An action parameter is never among them.
    void CollectIdsToWrite(lmx::ParameterIdList& ids, uint32_t accessLevel, uint32_t group,
                           int32_t what) const;
    // The same, and appends (without duplicates) to leftOut what the selection
    // holds beyond the access level, which a download names instead of
    // dropping it unseen.
    void CollectIdsToWrite(lmx::ParameterIdList& ids, lmx::ParameterIdList& leftOut, uint32_t accessLevel,
                           uint32_t group, int32_t what) const;
    // Stable order by "filter_group" * 1000 + "group_index"; ids lacking either go first.
    void SortIdsByGroup(lmx::ParameterIdList& result, const lmx::ParameterIdList& ids) const;
    uint32_t GetSortKey(lmx::ParameterId id) const;

    // The text of the property's value in the object's "value_table"; the default without one.
    wxString GetValueTableText(lmx::ParameterId id, const wxString& key, const wxString& defaultText) const;
    // Names an object in lists of problems.
    wxString DescribeParameter(lmx::ParameterId id) const;

    // The one check of a value on its way to a drive, whatever brought it (typed,
    // a file, a compare column, a copy, a drop, an import, a table): a finite
    // number that the parameter's field holds, inside the parameter's limits here
    // and, where the drive's own parameters are known, in drive too. A value that
    // fails is refused whole, never replaced by another one.
    bool CanWriteValue(lmx::ParameterId id, const lm::Variant& value,
                       const InverterParameterObjectVector* drive = nullptr) const;
    // The parameter's limits: its value table, else its tolerable value or "limit_lo".."limit_hi",
    // read one way wherever a value is checked: a missing limit bounds nothing on its side,
    // equal limits (a pair of zeros too) leave one value, a NaN limit lets nothing through;
    // a parameter whose value is a text has no range of numbers. The value and the limits
    // are compared as the drive compares them: both in the drive's word, without tolerance.
    bool IsWithinLimits(lmx::ParameterId id, double value) const;
    // A whole number 0..4294967295, as the drives' unsigned 32-bit fields hold it.
    static bool IsUnsigned32(const lm::Variant& value);
    // The number a value stands for; false for text that is no number, for NaN and infinities.
    static bool ReadFiniteNumber(const lm::Variant& value, double& number);

    // Reads a parameter list, converts what older files held differently and
    // takes the device name from parameter 0x20101.
    bool ReadXML(const lmx::XmlNode& parent);
    // Reads the file and, like ReadXML, its parameter list; the list is read
    // while the file is parsed. read gets the file's result; returns whether
    // the list was read (false too when the file was not).
    bool ReadFile(lmxEncodedXMLFile& file, const wxString& path, lmxEncodedFile::Result& read);
    void ConvertLegacyProperties();
    // Older files held these times as plain seconds; they are shown as text now.
    void ConvertSecondsProperty(lmx::ParameterId id, const wxString& key);

    // Tests fix the time stamps of timestamped values.
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // The time that a value stamped now would carry.
    uint64_t Now() const { return m_clock(); }

protected:
    // Whether the family's field for the parameter holds value, a finite number:
    // here a whole number where the parameter takes only those ("int", a value table).
    virtual bool FieldHolds(lmx::ParameterId id, double value) const;
    // The parameter takes whole numbers only ("int", a value table).
    bool TakesWholeNumbers(lmx::ParameterId id) const;
    // A number as the word the family's drive holds it in, where it is
    // compared with the limits: here the number itself.
    virtual double InDriveWord(lmx::ParameterId id, double value) const;

    // "timestamp" := now; the observer (when given) hears that the id changed.
    void Stamp(lmx::ParameterId id, lmx::ParameterObjectObserver* observer);

    // The entry of the value of key in the table held in tableKey.
    wxString LookUpTableText(lmx::ParameterId id, const wxString& tableKey, const wxString& key,
                             const wxString& defaultText) const;

private:
    lmx::ParameterObjectRPNCalcVar m_rpnVariables;
    InverterParameterTemplates* m_templates = nullptr;
    wxString m_deviceName;
    std::vector<wxString> m_groupNames;
    Clock m_clock;

    bool SetValue(lmx::ParameterId id, const lm::Variant& value, lmx::ParameterObjectObserver* observer);
    // What follows reading a list: older forms converted, device name, value tables.
    void FinishReading();
    bool IsSelectedForWrite(const lmx::ParameterObject& object, int32_t what) const;
};
