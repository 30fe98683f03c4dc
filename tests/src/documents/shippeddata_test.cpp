// The data files that ship beside the program: the first family's device
// texts and value descriptions, and the built-in simulator's device file.
#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxlanguage.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxvaluetable.h"
#include "src/comm/dravonsimulator.h"
#include "src/documents/dravonfileformat.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/params/dravonparametertemplates.h"
#include "tests/support/messagerecorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

wxString SimulatorFile()
{
    return lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv");
}

class ShippedData : public testing::Test {
protected:
    void SetUp() override
    {
        lmx::SetLanguageId(wxT("en_US"));
        DravonParameterTemplates::Invalidate();
    }
    void TearDown() override { DravonParameterTemplates::Invalidate(); }

    lmtest::MessageRecorder m_messages;
};

// Every value the templates must describe has its text: loading shows no box.
TEST_F(ShippedData, DeviceTextsAndValueDescriptionsLoadWithoutComplaint)
{
    DravonParameterTemplates templates;
    for (const auto& box : m_messages.Messages())
        ADD_FAILURE() << box.message << " " << box.details.size() << " lines, first: "
                      << (box.details.empty() ? wxString() : box.details[0]);
    const lmx::ParameterObjectVector& vector = templates.GetTemplateVector();
    ASSERT_NE(vector.Find(0x60049), nullptr);
    EXPECT_EQ(vector.Find(0x60049)->GetString(wxT("label"), wxString()), wxT("Output frequency"));
    EXPECT_EQ(vector.Find(0x60049)->GetString(wxT("unit"), wxString()), wxT("Hz"));
    EXPECT_EQ(vector.Find(0x6004C)->GetString(wxT("unit"), wxString()), wxString::FromUTF8("\xC2\xB0" "C"));
    EXPECT_EQ(templates.GetIndexText(3), wxT("Running"));
    // The device state's value table names each state as the status bar does.
    const lmx::ValueTable states(vector.GetPropertyText(0x70058, wxT("value_table"), wxString()));
    EXPECT_EQ(states.GetCount(), 7u);
    for (uint32_t state = 0; state < 7; ++state)
        EXPECT_EQ(states.GetText(int32_t(state), wxT("?")), templates.GetIndexText(state)) << state;
    EXPECT_EQ(templates.GetGroupName(33), wxT("Motor data"));
    // The device name's group 0 has a name too, never the stand-in "group 0".
    EXPECT_EQ(templates.GetGroupName(0), wxT("General"));
    EXPECT_EQ(templates.GetDeviceErrorText(5), wxT("General error"));
}

// The simulator's file is a first-family device file that holds every value the simulator reads.
TEST_F(ShippedData, SimulatorFileIsADeviceFileWithTheSimulatedMotor)
{
    lmxEncodedFile format;
    wxString error;
    ASSERT_TRUE(DetectDravonFileFormat(SimulatorFile(), format, &error)) << error;
    EXPECT_EQ(format.GetHeaderText(), wxString(kDravonDeviceFileMarker));

    lmxEncodedXMLFile file{DravonDeviceFileFormat()};
    ASSERT_EQ(file.Read(SimulatorFile()).code, lmxEncodedFile::CodeOk);
    DravonParameterTemplates templates;
    DravonParameterObjectVector parameters;
    parameters.SetTemplates(&templates);
    ASSERT_TRUE(parameters.ReadXML(file.GetDocument()));
    EXPECT_EQ(parameters.GetDeviceName(), wxT("DE"));
    // The language of the default names is no setting of the drive: only the highest level lists it.
    EXPECT_EQ(parameters.GetPropertyLong(0x20101, wxT("pwl_rd"), 0), 5);
    for (lmx::ParameterId id : {0x20001u, 0x20144u, 0x20146u, 0x20147u, 0x20148u, 0x20149u, 0x2014Au, 0x20170u,
                                0x20173u, 0x70058u, 0xD005Bu, 0xD005Du, 0xD005Eu, 0x50006u, 0x5000Cu})
        EXPECT_TRUE(parameters.Exists(id)) << std::hex << id;
    EXPECT_EQ(parameters.GetPropertyText(0x5000C, wxT("value"), wxString()), wxT("GA/GB"));
    EXPECT_EQ(parameters.GetPropertyText(0x20144, wxT("label"), wxString()), wxT("Rated voltage"));
    EXPECT_DOUBLE_EQ(parameters.GetPropertyDouble(0x20147, wxT("value"), 0), 1500);
    // Every word the simulator shows is there: the button that ends manual control has its text.
    EXPECT_EQ(parameters.GetPropertyText(0xD005C, wxT("button_label"), wxString()), wxT("Manual control off"));
    EXPECT_EQ(parameters.GetPropertyText(0xD005C, wxT("label"), wxString()), wxT("Manual control off"));

    // The simulated drive runs its demonstration cycle up to the rated frequency.
    uint64_t now = 0;
    DravonSimulator simulator([&now] { return now; });
    simulator.InitFromParameters(parameters);
    for (int tick = 0; tick < 200; ++tick) {
        now += 50 * 10000;
        simulator.Tick();
    }
    EXPECT_EQ(simulator.GetState(), DravonSimulator::Running);
    EXPECT_NE(simulator.GetValue(73), 0.0f);
    EXPECT_LE(std::fabs(simulator.GetValue(73)), 50.0f);
    EXPECT_EQ(m_messages.Count(), 0u);
}

} // namespace
