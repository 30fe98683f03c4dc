// The numbered error texts of the application and the conversions from a
// device request's result code to what the windows show.
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"

#include "common.wx/lmxconsole.h"
#include "common.wx/lmxinternalerror.h"
#include "src/comm/commresults.h"

#include <array>
#include <cinttypes>

namespace {

// FindApplicationText searches this table by the second string, the key; the third is the text, in
// which $1, $2 and so on are the places Format fills. GetErrorText builds its keys from the
// numbers in kResultRows and kDirectValues and uses the entry it gets without a null test, so each
// number reachable there needs an entry here. Such a text may hold $1 but no higher place, because
// GetErrorText passes just the subject. E299 is the exception: it gets the value as $2.
lmx::ResTextError g_errorTexts[] = {
    {wxT("Application"), wxT("E100"), wxT("E100 Communication DLL hanging!")},
    {wxT("Application"), wxT("E121"), wxT("E121 File $1 is not a valid SREC file!")},
    {wxT("Application"), wxT("E122"), wxT("E122 Cannot load data from Device!")},
    {wxT("Application"), wxT("E130"), wxT("E130 Interface argument /i=? is missing!")},
    {wxT("Application"), wxT("E131"), wxT("E131 Batch mode without anything to do!")},
    {wxT("Application"), wxT("E132"), wxT("E132 Invalid file type. File '$1' not downloaded!")},
    {wxT("Application"), wxT("E133"), wxT("E133 Invalid version: '$1'!")},
    {wxT("Application"), wxT("E200"), wxT("E200 $1 Parameter is not writeable!")},
    {wxT("Application"), wxT("E201"), wxT("E201 $1 Invalid value!")},
    {wxT("Application"), wxT("E202"), wxT("E202 $1 Unknown parameter!")},
    {wxT("Application"), wxT("E211"), wxT("E211 $1 Communication thread error!")},
    {wxT("Application"), wxT("E212"), wxT("E212 $1 Communication offline!")},
    {wxT("Application"), wxT("E213"), wxT("E213 $1 Send failed!")},
    {wxT("Application"), wxT("E214"), wxT("E214 $1 No answer from device!")},
    {wxT("Application"), wxT("E215"), wxT("E215 $1 Undefined error!")},
    {wxT("Application"), wxT("E216"), wxT("E216 $1 Communication port not available!")},
    {wxT("Application"), wxT("E217"), wxT("E217 $1 Invalid command!")},
    {wxT("Application"), wxT("E218"), wxT("E218 $1 Invalid data length!")},
    {wxT("Application"), wxT("E219"), wxT("E219 $1 Invalid parameter!")},
    {wxT("Application"), wxT("E220"), wxT("E220 $1 Invalid frame!")},
    {wxT("Application"), wxT("E221"), wxT("E221 $1 CKS error!")},
    {wxT("Application"), wxT("E222"), wxT("E222 $1 Invalid format/data!")},
    {wxT("Application"), wxT("E223"), wxT("E223 $1 Invalid message length!")},
    {wxT("Application"), wxT("E224"), wxT("E224 $1 Invalid string length!")},
    {wxT("Application"), wxT("E225"), wxT("E225 $1 Port unknown!")},
    {wxT("Application"), wxT("E229"), wxT("E229 $1 Unknown communication error!")},
    {wxT("Application"), wxT("E230"), wxT("E230 $1 Address not accessible!")},
    {wxT("Application"), wxT("E231"), wxT("E231 $1 Command not supported!")},
    {wxT("Application"), wxT("E232"), wxT("E232 $1 Invalid request!")},
    {wxT("Application"), wxT("E233"), wxT("E233 $1 Flash erasing error!")},
    {wxT("Application"), wxT("E234"), wxT("E234 $1 Flash programming error!")},
    {wxT("Application"), wxT("E235"), wxT("E235 $1 Invalid login!")},
    {wxT("Application"), wxT("E236"), wxT("E236 $1 Invalid mode requested!")},
    {wxT("Application"), wxT("E237"), wxT("E237 $1 Can't change to requested mode!")},
    {wxT("Application"), wxT("E238"), wxT("E238 $1 Memory page not supported!")},
    {wxT("Application"), wxT("E239"), wxT("E239 $1 Message can't be processed!")},
    {wxT("Application"), wxT("E240"), wxT("E240 $1 login required!")},
    {wxT("Application"), wxT("E241"), wxT("E241 $1 Checksum error!")},
    {wxT("Application"), wxT("E242"), wxT("E242 $1 Wrong direction!")},
    {wxT("Application"), wxT("E243"), wxT("E243 $1 Bus addressing error!")},
    {wxT("Application"), wxT("E244"), wxT("E244 $1 Command size error!")},
    {wxT("Application"), wxT("E245"), wxT("E245 $1 Response buffer overflow!")},
    {wxT("Application"), wxT("E246"), wxT("E246 $1 Service is busy!")},
    {wxT("Application"), wxT("E247"), wxT("E247 $1 Service is not initialized!")},
    {wxT("Application"), wxT("E248"), wxT("E248 $1 Invalid write data size!")},
    {wxT("Application"), wxT("E249"), wxT("E249 $1 Address is write protected!")},
    {wxT("Application"), wxT("E260"), wxT("E260 Sending error acknowledge failed!")},
    {wxT("Application"), wxT("E261"), wxT("E261 Sending delete error history failed!")},
    {wxT("Application"), wxT("E290"), wxT("E290 $1 Received data size error!")},
    {wxT("Application"), wxT("E291"), wxT("E291 $1 No data buffer!")},
    {wxT("Application"), wxT("E292"), wxT("E292 $1 Wrong number of values received! Oscilloscope stopped.")},
    {wxT("Application"), wxT("E293"), wxT("E293 $1 Wrong number of bytes received! Oscilloscope stopped.")},
    {wxT("Application"), wxT("E294"), wxT("E294 $1 Unknown drive Id!")},
    {wxT("Application"), wxT("E295"), wxT("E295 $1 Write access rejected!")},
    {wxT("Application"), wxT("E296"), wxT("E296 $1 The built-in simulator does not offer this!")},
    {wxT("Application"), wxT("E299"), wxT("E299 $1 unknown error $2!")},
    {wxT("Application"), wxT("E300"), wxT("E300 Control can't be added because log is running!")},
    {wxT("Application"), wxT("E301"), wxT("E301 Control can't be changed because log is running!")},
    {wxT("Application"), wxT("E302"), wxT("E302 Can't insert this item into this sidebar!")},
    {wxT("Application"), wxT("E414"), wxT("E414 Invalid device!")},
    {wxT("Application"), wxT("E501"), wxT("E501 Invalid input!")},
    {wxT("Application"), wxT("E502"), wxT("E502 Index already exists!")},
    {wxT("Application"), wxT("E503"), wxT("E503 Invalid index!")},
    {wxT("Application"), wxT("E540"), wxT("E540 Error in device text!")},
    {wxT("Application"), wxT("E601"), wxT("E601 Invalid file format.\nFile '$1'!")},
    {wxT("Application"), wxT("E602"), wxT("E602 Invalid index '$1' in row '$2'")},
    {wxT("Application"), wxT("E603"), wxT("E603 Unable to detect start of data.\nFile '$1'!")},
    {wxT("Application"), wxT("E604"), wxT("E604 Error in line '$1', column '$2', index '$3', '$4'")},
    {wxT("Application"), wxT("E900"), wxT("E900 Invalid key!")},
    {wxT("Application"), wxT("E901"), wxT("E901 No files!")},
    {wxT("Application"), wxT("E902"), wxT("E902 Invalid file!")},
    {wxT("Application"), wxT("E903"), wxT("E903 Invalid settings!")},
    {wxT("Application"), wxT("E904"), wxT("E904 Read access failed!")},
    {wxT("Application"), wxT("E905"), wxT("E905 Badge mismatch!")},
    {wxT("Application"), wxT("E906"), wxT("E906 Control failed!")},
    {wxT("Application"), wxT("E907"), wxT("E907 Invalid counter!")},
    {wxT("Application"), wxT("E908"), wxT("E908 Set default failed!")},
    {wxT("Application"), wxT("E909"), wxT("E909 Get drive status failed!")},
    {wxT("Application"), wxT("E910"), wxT("E910 Drive is in terminal control mode!")},
    {wxT("Application"), wxT("E911"), wxT("E911 $1 Set speed reference failed!")},
    {wxT("Application"), wxT("E912"), wxT("E912 $1 Write parameter failed!")},
    {wxT("Application"), wxT("E913"), wxT("E913 Set user default failed!")},
    {wxT("Application"), wxT("E914"), wxT("E914 Drive is running, failed to progress!")},
    {wxT("Application"), wxT("E920"), wxT("E920 Drive is tripped!")},
    {wxT("Application"), wxT("E921"), wxT("E921 Drive is in standby mode!")},
    {wxT("Application"), wxT("E922"), wxT("E922 Drive is running!")},
    {wxT("Application"), wxT("E923"), wxT("E923 Checksum wrong!")},
    {wxT("Application"), wxT("E924"), wxT("E924 Parameter is locked!")},
    {wxT("Application"), wxT("E925"), wxT("E925 Hardware is not ready (not enabled)!")},
    {wxT("Application"), wxT("E926"), wxT("E926 Parameter index over limit!")},
    {wxT("Application"), wxT("E927"), wxT("E927 Speed reference over limit!")},
    {wxT("Application"), wxT("E928"), wxT("E928 Drive is busy processing parameter!")},
    {wxT("Application"), wxT("E929"), wxT("E929 Drive is in master/slave operation mode!")},
    {wxT("Application"), wxT("E930"), wxT("E930 Parameter list writing function is not completed!")},
    {wxT("Application"), wxT("E931"), wxT("E931 Value is out of range!")},
    {wxT("Application"), wxT("E932"), wxT("E932 Drive is in inhibit mode!")},
    {wxT("Application"), wxT("E933"), wxT("E933 Drive is in under voltage mode!")},
    {wxT("Application"), wxT("E934"), wxT("E934 Power rating mismatch!")},
    {wxT("Application"), wxT("E935"), wxT("E935 Parameter write error!")},
    {wxT("Application"), wxT("E936"), wxT("E936 Parameter read error!")},
    {wxT("Application"), wxT("E937"), wxT("E937 No valid data in internal memory!")},
    {wxT("Application"), wxT("E938"), wxT("E938 Incorrect Password!")},
    {wxT("Application"), wxT("E939"), wxT("E939 Drive is in external 24V mode!")},
    {wxT("Application"), wxT("E940"), wxT("E940 Command is not supported!")},
    {wxT("Application"), wxT("E950"), wxT("E950 Multiple drives are detected in the same network!")},
    {wxT("Application"), wxT("E951"), wxT("E951 Selected target drive does not support firmware upgrade function!")},
    {wxT("Application"), wxT("E952"), wxT("E952 Drive is not in inhibit mode (Eco drive) or Stop mode (other drive types)!")},
    {wxT("Application"), wxT("E953"), wxT("E953 Drive is in external 24V mode, it is not possible to update drive firmware!")},
    {wxT("Application"), wxT("E954"), wxT("E954 No firmware files are selected, both ioPath and psPath are invalid!")},
    {wxT("Application"), wxT("E955"), wxT("E955 Failed to upgrade selected firmware!")},
    {wxT("Application"), wxT("E956"), wxT("E956 Selected file is invalid!")},
    {wxT("Application"), wxT("E957"), wxT("E957 Incompatible file type or corrupted data in file!")},
    {wxT("Application"), wxT("E958"), wxT("E958 Could not decrypt the firmware file!")},
    {wxT("Application"), wxT("E959"), wxT("E959 No data in selected file!")},
    {wxT("Application"), wxT("E960"), wxT("E960 Firmware upgrade file has invalid content!")},
    {wxT("Application"), wxT("E961"), wxT("E961 No drive information in firmware file or drive information is not in correct format!")},
    {wxT("Application"), wxT("E962"), wxT("E962 Drive type mismatch!")},
    {wxT("Application"), wxT("E963"), wxT("E963 Drive size mismatch!")},
    {wxT("Application"), wxT("E964"), wxT("E964 Drive firmware version is out of range of version number file supports!")},
    {wxT("Application"), wxT("E965"), wxT("E965 Drive badge mismatch!")},
    {wxT("Application"), wxT("E966"), wxT("E966 Hardware mismatch!")},
    {wxT("Application"), wxT("E967"), wxT("E967 Serial number mismatch!")},
    {wxT("Application"), wxT("E968"), wxT("E968 Voltage mismatch!")},
    {wxT("Application"), wxT("E969"), wxT("E969 Power mismatch!")},
    {wxT("Application"), wxT("E970"), wxT("E970 Input phase mismatch!")},
    {wxT("Application"), wxT("E1001"), wxT("E1001 Error in line $2, column $3 in XML-File '$1':\n'$4'!")},
    {wxT("Application"), wxT("E1002"), wxT("E1002 Invalid control '$2'\nin XML-File '$1':\n  $3")},
    {wxT("Application"), wxT("E1003"), wxT("E1003 Can not open '$1'!")},
    {wxT("Application"), wxT("E1004"), wxT("E1004 Invalid bitmap file '$1'!")},
    {wxT("Application"), wxT("E1005"), wxT("E1005 Invalid tool '$1'!")},
    {wxT("Application"), wxT("E1006"), wxT("E1006 Control '$1' has invalid value for attribute '$2': '$3'!")},
    {wxT("Application"), wxT("E1007"), wxT("E1007 No document for control item!")},
    {wxT("Application"), wxT("E1008"), wxT("E1008 Unknown parameter '$1'!")},
    {wxT("Application"), wxT("E1009"), wxT("E1009 Missing mandatory attribute '$1'!")},
    {wxT("Application"), wxT("E1011"), wxT("E1011 Error in line $1 in developer\\tools.csv:\nname = '$2'\ntype = '$3'\ncommand = '$4'")},
    {wxT("Application"), wxT("E1101"), wxT("E1101 Tool '$1' ('$2') can not open bitmap file '$3'!")},
    {wxT("Application"), wxT("E1102"), wxT("E1102 Tool '$1' ('$2') invalid bitmap file '$3'!")},
    {wxT("Application"), wxT("E1201"), wxT("E1201 Parameter group $1 too high!")},
    {wxT("Application"), wxT("E1301"), wxT("E1301 Unable to get parameter data from file!")},
    {wxT("Application"), wxT("E1302"), wxT("E1302 Unable to get scope data from file!")},
    {wxT("Application"), wxT("E1401"), wxT("E1401 Unable to add parameters to XML data!")},
    {wxT("Application"), wxT("E1402"), wxT("E1402 EtherCAT template file '$1' is missing!")},
    {wxT("Application"), wxT("E1403"), wxT("E1403 Unknown EtherCAT data type, ID='$1', value='$2'.\nCheck file '$3'. !")},
    {wxT("Application"), wxT("E1501"), wxT("E1501 $1 Language text is missing!")},};

// Texts with words as keys, searched after g_errorTexts. "Parameter" and "MMI data" are looked up
// in this file and used at once without a null test, so renaming either key here means renaming it
// in ParameterSubject or GetParameterName too. A question's title has the key of the question with
// "title." in front.
lmx::ResText g_otherTexts[] = {
    {wxT("Application"), wxT("Parameter"), wxT("Parameter $1 $2:")},
    {wxT("Application"), wxT("MMI data"), wxT("MMI data $1:")},
    {wxT("Application"), wxT("title.writeParameterQuestion"), wxT("Write parameter")},
    {wxT("Application"), wxT("writeParameterQuestion"), wxT("No modified parameters found.\nWrite all parameters to device?")},
    {wxT("Application"), wxT("title.writeValuesQuestion"), wxT("Write parameter values")},
    {wxT("Application"), wxT("writeValuesQuestion"), wxT("No modified parameter values found.\nWrite all parameter values to device?")},
    {wxT("Application"), wxT("title.writeMMIQuestion"), wxT("Write parameter")},
    {wxT("Application"), wxT("writeMMIQuestion"), wxT("No modified MMI data found.\nWrite all MMI data to device?")},
    {wxT("Application"), wxT("DataSet1"), wxT("Dataset 1")},
    {wxT("Application"), wxT("DataSet2"), wxT("Dataset 2")},
    {wxT("Application"), wxT("noErr"), wxT("No error")},
    {wxT("Application"), wxT("ConnectDlgTitle"), wxT("Connect to Device")},
    {wxT("Application"), wxT("ConnectDlgComPort"), wxT("Select com port for device:")},
    {wxT("Application"), wxT("actualValuesTip"), wxT("Drag values to My Controls for cyclic update!")},
    // The label of the drive's device name: the value names the kind of drive, the label says so.
    {wxT("Application"), wxT("DriveType"), wxT("Drive type")},};

// A row of the mapping: the codes from..to give the values valueFrom on, and
// those values have the texts E<keyFrom> on (none when keyFrom is 0: the
// unknown-error text with the value).
struct ResultRow {
    // Both ends of the code range are inclusive; a row for a single code has the same number in
    // codeFrom and codeTo.
    int codeFrom;
    int codeTo;
    // The result for codeFrom; each following code gets the next value. ToParameterError casts the
    // sum straight to ParameterError, so these numbers must agree with that enumeration.
    int valueFrom;
    // The number behind the E, not the whole key. It counts up together with the value, so a row
    // needs an unbroken run of texts: {544, 564, 54, 950} covers 21 codes and uses E950 to E970.
    // Where the numbers do not run in step, the codes need separate rows, as 524 (E909) and 525
    // (E906) have.
    int keyFrom;
};

// Read in two directions: ToParameterError goes from code to value, TextNumberOfValue from value
// to text number. Code 36 lies in {30, 49, 20, 230} and becomes 20 + 36 - 30 = 26; value 26 then
// leads to 230 + 26 - 20 = 236, the text E236. The first matching row wins in both searches, so
// code ranges must not overlap. Two codes may share a value if both rows lead to the same text: 2
// and 4208 both give 10, and both reach E216.
constexpr std::array<ResultRow, 30> kResultRows{{
    {1, 2, 9, 215},        {3, 4, 5, 212},        {5, 6, 11, 217},       {7, 7, 8, 214},
    {8, 14, 13, 219},      {30, 49, 20, 230},     {513, 516, 40, 900},   {518, 518, 44, 904},
    {523, 523, 45, 905},   {524, 524, 46, 909},   {525, 525, 47, 906},   {526, 526, 48, 911},
    {528, 528, 49, 912},   {529, 530, 50, 907},   {531, 531, 52, 913},   {533, 533, 53, 914},
    {544, 564, 54, 950},   {592, 597, 75, 920},   {598, 598, 81, 910},   {599, 611, 82, 926},
    {614, 614, 95, 939},   {623, 623, 96, 940},   {4200, 4202, 97, 290}, {4203, 4204, 100, 0},
    {4205, 4205, 4, 211},  {4206, 4206, 103, 0},  {4207, 4207, 104, 293}, {4251, 4252, 105, 294},
    // No usable drive-support library for the port: the port cannot be used.
    {4208, 4208, 10, 216},
    // The simulator's answer for what it does not simulate.
    {CommResult::kNotSimulated, CommResult::kNotSimulated, 107, 296},
}};

// Values that the views and the document set directly, with their texts.
struct DirectValue {
    // Must stay outside the values that kResultRows produces. TextNumberOfValue looks here first,
    // so a number used in both tables would get the text from this one.
    int value;
    int key;
};
// No result code leads to these values through kResultRows, which leaves out 1, 2, 3 and 7; this
// table exists so that they have a text as well.
constexpr std::array<DirectValue, 4> kDirectValues{{{1, 201}, {2, 200}, {3, 202}, {7, 229}}};

// The number of the value's text; 0 when it has none.
int TextNumberOfValue(int value)
{
    // Works on values, not on result codes: code 2 becomes value 10 and has the text E216, while
    // value 2 is a direct one and has E200. Passing a raw code here would therefore find a wrong
    // text.
    for (const DirectValue& direct : kDirectValues) {
        if (direct.value == value)
            return direct.key;
    }
    for (const ResultRow& row : kResultRows) {
        // The distance between the ends, one less than the number of codes. For {30, 49, 20, 230}
        // it is 19, so the row covers the values 20 to 39.
        const int count = row.codeTo - row.codeFrom;
        // Rows with keyFrom 0 are passed over, so their values 100, 101 and 103 end at the return
        // of 0 below. Without this test, value 101 would give the number 1, and GetErrorText would
        // look for a text E1 that the table does not have.
        if (row.keyFrom != 0 && value >= row.valueFrom && value <= row.valueFrom + count)
            return row.keyFrom + value - row.valueFrom;
    }
    // Value 0 also ends here, since no row or direct value covers it. A caller that passes 0 to
    // GetErrorText gets the unknown-error text and not "No error".
    return 0;
}

wxString FormatNumber(int64_t value)
{
    // PRId64 is the platform's format letters for a 64-bit number, joined to the percent sign as
    // one literal. The int64_t parameter widens smaller integers on the call, so the argument
    // always fits the format.
    return wxString::Format(wxT("%") wxT(PRId64), value);
}

// "Parameter <number> <name>:". The first family's numbers carry a leading blank
// that lines them up in lists ("%2d.%03d"); in a sentence the number stands without
// it, and a parameter without a number has its name after one blank.
wxString ParameterSubject(const wxString& number, const wxString& label)
{
    wxString shown = number;
    // Works on a copy, first the right end and then the left: " 1.005" becomes "1.005".
    shown.Trim(true).Trim(false);
    wxString subject = FindApplicationText(wxT("Parameter"))->Format(shown, label);
    // With an empty number, "Parameter $1 $2:" leaves two blanks in a row, which become one here.
    // The replacement runs over the whole sentence, so a double blank inside the label shrinks as
    // well.
    subject.Replace(wxT("  "), wxT(" "));
    return subject;
}

// The index read as a signed 16-bit number.
wxString IndexText(lmx::ParameterId id)
{
    // The upper half of the id is cut off first, then the sign is taken from bit 15: a lower half
    // of 0x0005 gives "5", 0xFFFF gives "-1" and 0x8000 gives "-32768".
    return FormatNumber(static_cast<int16_t>(id & 0xFFFF));
}

} // namespace

// Returns a pointer into one of the two static tables, which the caller must not delete, or
// nullptr for an unknown key. The comparison is exact, including upper and lower case. A key
// present in both tables would yield the error text.
const lmx::ResText* FindApplicationText(const wxString& key)
{
    // The loop variable has to be a reference: its address is returned, and the address of a copy
    // would be dangling after the return.
    for (const lmx::ResText& text : g_errorTexts) {
        if (text.GetKey() == key)
            return &text;
    }
    for (const lmx::ResText& text : g_otherTexts) {
        if (text.GetKey() == key)
            return &text;
    }
    return nullptr;
}

// Stands outside both tables, so FindApplicationText does not find "link lost"; GetLinkLostText
// reads it directly.
lmx::ResTextStatus g_textLinkLost(wxT("ConnectionToolTip"), wxT("link lost"), wxT("Link to the drive lost"));

wxString GetLinkLostText()
{
    return g_textLinkLost.GetText();
}

// For texts without places to fill: the text comes back as it stands, with any $1 still in it.
// Texts with places go through FindApplicationText and Format instead.
wxString GetApplicationText(const wxString& key)
{
    const lmx::ResText* text = FindApplicationText(key);
    if (text == nullptr) {
        // An unknown key is reported and then returned as the text, so a window shows the key in
        // place of an empty label and the caller needs no test of its own.
        lmx::ReportInternalError(__FILE__, __LINE__);
        return key;
    }
    return text->GetText();
}

// Code 0 is success, a code inside a row of kResultRows is shifted to that row's values, and the
// rest becomes ErrorUnknownCommunication. For example, 604 lies in {599, 611, 82, 926} and gives
// 82 + 604 - 599 = 87. The set belongs to the caller and remembers the unknown codes already
// reported; with nullptr nothing is remembered and each unknown code is reported on every call.
InverterDocument::ParameterError InverterDocument::ToParameterError(int resultCode, std::set<int>* reportedCodes)
{
    if (resultCode == 0)
        return ErrorNone;
    for (const ResultRow& row : kResultRows) {
        if (resultCode >= row.codeFrom && resultCode <= row.codeTo)
            return static_cast<ParameterError>(row.valueFrom + resultCode - row.codeFrom);
    }
    // A drive that keeps answering with a code we do not know would otherwise
    // open the box on every refresh.
    if (reportedCodes == nullptr || reportedCodes->insert(resultCode).second) {
        lmx::ReportDefaultCase(resultCode, __FILE__, __LINE__);
    } else {
        // A repeated code still leaves a line on the console, with the same text and arguments in
        // kind as the report, so it can be traced without a box.
        lmx::ConsoleError(lmx::g_textDefaultCase.Format(FormatNumber(resultCode), wxString::FromUTF8(__FILE__),
                                                        FormatNumber(__LINE__)));
    }
    return ErrorUnknownCommunication;
}

// Builds the sentence for a value, with the subject naming what the error concerns; an empty
// subject is allowed. A value without a text of its own gets E299 with the number in it: value 100
// with the subject "Parameter 1.005 Ramp:" gives "E299 Parameter 1.005 Ramp: unknown error 100!".
wxString InverterDocument::GetErrorText(ParameterError error, const wxString& subject)
{
    const int number = TextNumberOfValue(error);
    const lmx::ResText* found = FindApplicationText(number == 0 ? wxString(wxT("E299"))
                                                                : wxString::Format(wxT("E%d"), number));
    const wxString text =
        number == 0 ? found->Format(subject, FormatNumber(error)) : found->Format(subject);
    // A drive's refusal whose text has no place for the subject ("E931 Value
    // is out of range!") still names the parameter, after its number as the
    // texts with a place do: several values may be on their way at once, and
    // a transfer's question must say which one it asks about.
    if (subject.empty() || found->GetText().Contains(wxT("$1")))
        return text;
    // In "E931 Value is out of range!" the first blank is at position 4. Left(5) keeps "E931 " and
    // Mid(4) starts with that same blank, so it serves on both sides of the subject: "E931
    // Parameter 1.005 Ramp: Value is out of range!".
    const int afterNumber = text.Find(wxT(' '));
    if (afterNumber == wxNOT_FOUND)
        return subject + wxT(" ") + text;
    return text.Left(afterNumber + 1) + subject + text.Mid(afterNumber);
}

// Needs m_parameters to be set, as it is used without a test. A parameter without a number is
// named by its label alone here, whereas GetParameterName puts the index in the number's place.
wxString InverterDocument::GetParameterErrorText(int error, uint32_t id)
{
    const wxString subject = ParameterSubject(m_parameters->GetPropertyText(id, wxT("dravon_id"), wxString()),
                                              m_parameters->GetPropertyText(id, wxT("label"), wxT("???")));
    return GetErrorText(static_cast<ParameterError>(error), subject);
}

// m_parameters may be empty here, since the overload below accepts a null pointer.
wxString InverterDocument::GetParameterName(lmx::ParameterId id) const
{
    return GetParameterName(m_parameters.get(), id);
}

// Takes the parameter list as an argument, so it works without a document and even without a list.
// The id's group decides the form of the name, and the list is read for group 2 alone.
wxString InverterDocument::GetParameterName(const lmx::ParameterObjectVector* parameters, lmx::ParameterId id)
{
    switch (InverterParameterObjectVector::IdGroup(id)) {
    case 2:
        if (parameters == nullptr)
            return ParameterSubject(IndexText(id), wxT("???"));
        return ParameterSubject(parameters->GetPropertyText(id, wxT("dravon_id"), IndexText(id)),
                                parameters->GetPropertyText(id, wxT("label"), wxT("???")));
    case 14: return FindApplicationText(wxT("MMI data"))->Format(IndexText(id));
    // An id of another group is shown whole, as eight hexadecimal digits with leading zeros:
    // 0x30010 would read "#00030010". The cast gives %X the unsigned type it expects.
    default: return wxString::Format(wxT("#%08X"), static_cast<unsigned>(id));
    }
}

// Passes the document's own set, so an unknown code is reported in full once per document and goes
// to the console after that. The set grows on such a call, which is why this method cannot be
// const.
InverterDocument::ParameterError InverterDocument::ConvertResultCode(int resultCode)
{
    return ToParameterError(resultCode, &m_reportedResultCodes);
}
